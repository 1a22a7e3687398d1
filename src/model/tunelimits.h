// The limits of a radio tuning run, kept in "tune.ini" in the program's
// folder: the transmitter and receiver tuning limits and the tolerances of the
// verification tests, each under its own key with its default and the form
// the file holds it in.
#pragma once

#include <cstdint>
#include <string>

namespace zelt {

struct TuneLimits {
    // "Tx Tuning"
    int16_t TcxoToleranceHz = 200;
    float TcxoDcLevelVolts = 2.5f;
    float TcxoDcLevelToleranceVolts = 0.5f;
    float PowerCalToleranceWatts = 0.01f;
    float PowerWatts = 5.0f;
    float PowerToleranceWatts = 0.1f;
    float DeviationWideKhz = 4.0f;
    int16_t DeviationWideToleranceHz = 100;
    float DeviationNarrowKhz = 2.5f;
    int16_t DeviationNarrowToleranceHz = 50;

    // "Rx Tuning": the signal generator levels are raw RSSI readings (dBm + 130
    // for negative dBm); the file holds them in dBm.
    int16_t FrontEndSigGenLevel = 40;
    int16_t RxFcSigGenLevel = 80;
    float RxGainAudioGenLevelVrms = 1.414f;
    float RxGainAudioGenFreqKhz = 1.2f;
    int16_t RxGainSigGenLevel = 50;
    float RxGainSigGenLevelWideKhz = 4.0f;
    float RxGainSigGenLevelNarrowKhz = 2.5f;
    float RxGainTestPointVoltsPp = 2.0f;

    // "Verification Tests"
    int16_t RssiCalVerifyToleranceDbm = 3;
    int16_t RssiCalVerifyOnToleranceDbm = 5;
    int16_t RssiCalVerifyOffToleranceDbm = 5;
    float PowerCalVerifyWatts = 5.0f;
    float PowerCalVerifyToleranceWatts = 0.2f;

    bool operator==(const TuneLimits&) const = default;
};

// "tune.ini" in the program's folder.
std::string TuneLimitsPath();

// Every key of the file into the limits: a missing key (or file) gives the
// key's default, a value that does not convert to the field's type leaves the
// field as it was.
void ReadTuneLimits(TuneLimits& limits, const std::string& fileName);

// Every key to the file, in its written form, keeping whatever else the file
// holds; false when the file could not be written.
bool WriteTuneLimits(const TuneLimits& limits, const std::string& fileName);

} // namespace zelt
