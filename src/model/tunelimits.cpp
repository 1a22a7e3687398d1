/*
 * Reads and writes the tuning limits through one key list, VisitTuneKeys, so both directions agree
 * on section, key, field and form. The list hands each visitor a pointer to a member, and the
 * visitor applies it to the caller's limits and, when reading, to kDefaults as well. The Convert
 * and WrittenText overloads then go by the field's type, int16_t or float. Signal generator levels
 * change between raw readings and dBm on the way in and out.
 */
#include "model/tunelimits.h"

#include "core/appfolders.h"
#include "core/settingsfile.h"
#include "model/conversions.h"
#include "model/diagconv.h"

#include <type_traits>

namespace zelt {

namespace {

// How a key's value is written: the number formats "0", "0.0" and "0.000",
// the shortest text that reads back as the same number, or a raw RSSI reading
// as whole dBm.
enum class Written { Whole, Plain, OneDecimal, ThreeDecimals, Dbm };

// Every key of the file in its order: section, key, field and written form.
template <typename Visit>
void VisitTuneKeys(Visit&& visit)
{
    constexpr const char* tx = "Tx Tuning";
    visit(tx, "TCXO Tolerance (Hz)", &TuneLimits::TcxoToleranceHz, Written::Whole);
    visit(tx, "TCXO DC Level (V)", &TuneLimits::TcxoDcLevelVolts, Written::Plain);
    visit(tx, "TCXO DC Level Tolerance(V)", &TuneLimits::TcxoDcLevelToleranceVolts, Written::Plain);
    // Below a tenth of a watt: written with the places it needs, so that 0.01
    // reads back as 0.01 and not as 0.
    visit(tx, "Power Cal Tolerance (Watts)", &TuneLimits::PowerCalToleranceWatts, Written::Plain);
    // One decimal rounds on writing: a limit of 5.25 does not read back as 5.25.
    visit(tx, "Power (Watts)", &TuneLimits::PowerWatts, Written::OneDecimal);
    visit(tx, "Power Tolerance (Watts)", &TuneLimits::PowerToleranceWatts, Written::OneDecimal);
    visit(tx, "Deviation Wide (kHz)", &TuneLimits::DeviationWideKhz, Written::OneDecimal);
    visit(tx, "Deviation Wide Tolerance (Hz)", &TuneLimits::DeviationWideToleranceHz, Written::Whole);
    visit(tx, "Deviation Narrow (kHz)", &TuneLimits::DeviationNarrowKhz, Written::OneDecimal);
    visit(tx, "Deviation Narrow Tolerance (Hz)", &TuneLimits::DeviationNarrowToleranceHz, Written::Whole);

    constexpr const char* rx = "Rx Tuning";
    // The Dbm form belongs to int16_t fields only: for a float, reading and writing would both
    // skip the dBm conversion.
    visit(rx, "Front End Sig Gen Level (dBm)", &TuneLimits::FrontEndSigGenLevel, Written::Dbm);
    visit(rx, "Rx FC Sig Gen Level (dBm)", &TuneLimits::RxFcSigGenLevel, Written::Dbm);
    // The default 1.414 needs all three places; with one it would come back as 1.4.
    visit(rx, "Rx Gain Audio Gen Level (Vrms)", &TuneLimits::RxGainAudioGenLevelVrms, Written::ThreeDecimals);
    visit(rx, "Rx Gain Audio Gen Freq (kHz)", &TuneLimits::RxGainAudioGenFreqKhz, Written::OneDecimal);
    visit(rx, "Rx Gain Sig Gen Level (dBm)", &TuneLimits::RxGainSigGenLevel, Written::Dbm);
    visit(rx, "Rx Gain Sig Gen Level Wide (kHz)", &TuneLimits::RxGainSigGenLevelWideKhz, Written::OneDecimal);
    visit(rx, "Rx Gain Sig Gen Level Narrow (kHz)", &TuneLimits::RxGainSigGenLevelNarrowKhz, Written::OneDecimal);
    visit(rx, "Rx Gain Test Point Voltage (Vp-p)", &TuneLimits::RxGainTestPointVoltsPp, Written::OneDecimal);

    constexpr const char* verify = "Verification Tests";
    // These tolerances are differences in dBm, not levels, so they take Plain: a 3 stays 3,
    // without the offset of 130.
    visit(verify, "RSSI Cal Verify Tolerance (dBm)", &TuneLimits::RssiCalVerifyToleranceDbm, Written::Plain);
    visit(verify, "RSSI Cal Verify On Tolerance (dBm)", &TuneLimits::RssiCalVerifyOnToleranceDbm, Written::Plain);
    visit(verify, "RSSI Cal Verify Off Tolerance (dBm)", &TuneLimits::RssiCalVerifyOffToleranceDbm, Written::Plain);
    visit(verify, "Power Cal Verify (Watts)", &TuneLimits::PowerCalVerifyWatts, Written::OneDecimal);
    visit(verify, "Power Cal Verify Tolerance (Watts)", &TuneLimits::PowerCalVerifyToleranceWatts, Written::OneDecimal);
}

// Takes its values from the member initialisers of TuneLimits, so changing one there also changes
// what a missing key reads as.
const TuneLimits kDefaults{};

bool Convert(const std::string& text, int16_t& field) { return ConvertToInt16(text, field); }
bool Convert(const std::string& text, float& field) { return ConvertToSingle(text, field); }

// Any form other than Dbm and Plain, the decimal ones included, is written as a whole number.
std::string WrittenText(int16_t value, Written form)
{
    switch (form) {
    case Written::Dbm:
        return FormatRssiNumber(value);
    case Written::Plain:
        return FormatLocaleInteger(value);
    default:
        return FixedText(value, 0);
    }
}

std::string WrittenText(float value, Written form)
{
    switch (form) {
    case Written::OneDecimal:
        return FixedText(value, 1);
    case Written::ThreeDecimals:
        return FixedText(value, 3);
    case Written::Whole:
        return FixedText(value, 0);
    default:
        return FormatLocaleSingle(value);
    }
}

} // namespace

std::string TuneLimitsPath() { return ProgramFolder() + "/tune.ini"; }

void ReadTuneLimits(TuneLimits& limits, const std::string& fileName)
{
    // A named object, so it lives until the function returns and spans every read below.
    const ProfileReading reading;
    VisitTuneKeys([&](const char* section, const char* key, auto member, Written form) {
        auto& field = limits.*member;
        const auto defaultValue = kDefaults.*member;
        // The const is part of the match: defaultValue is declared const, so a comparison with
        // plain int16_t would fail and dBm values would be stored as raw readings.
        if constexpr (std::is_same_v<decltype(defaultValue), const int16_t>) {
            if (form == Written::Dbm) {
                // A whole number of dBm; the default is the default reading in dBm.
                int16_t dbm = 0;
                // A default reading of 40 is offered as 40 - 130 = -90 dBm, and a -90 from the
                // file becomes 40 again.
                const IniValue defaultDbm(static_cast<int16_t>(defaultValue - 130));
                // Converted into a local first, so text that is not a number leaves the field
                // untouched.
                if (ConvertToInt16(GetIniValue(fileName, section, key, defaultDbm), dbm)) field = RssiDbmToRaw(dbm);
                return;
            }
        }
        Convert(GetIniValue(fileName, section, key, IniValue(defaultValue)), field);
    });
}

bool WriteTuneLimits(const TuneLimits& limits, const std::string& fileName)
{
    IniWriter writer(fileName);
    VisitTuneKeys([&](const char* section, const char* key, auto member, Written form) {
        writer.Write(section, key, WrittenText(limits.*member, form));
    });
    // Commit's result is the only sign of failure the caller gets.
    return writer.Commit();
}

} // namespace zelt
