// The configuration of the older K58 modem family in its own layout, the
// header of its memory image, and the merges that take a kept configuration
// across onto a unit's own before it is copied.
//
// Fields marked carried are never read from a file or an image and never
// interpreted: the merges copy them from one record to another, and a new
// record holds zeros in them.
#pragma once

#include "core/hexcodec.h"
#include "model/calendardate.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelt {

inline constexpr int kConfigV1ImageSize = 384;
inline constexpr int kV1RateCount = 5;     // per data rate index 0..4 (0..3 used)
inline constexpr int kV1ChannelCount = 8;

// One channel, copied as one unit.
struct ChannelV1 {
    int32_t TxHz = 0;
    int32_t RxHz = 0;
    int32_t Extra = 0; // carried

    bool operator==(const ChannelV1&) const = default;
};

using V1RateArray = std::array<int16_t, kV1RateCount>;
using V1ChannelArray = std::array<int16_t, kV1ChannelCount>;
using V1PointArray = std::array<int16_t, 3>; // low, mid, high

struct ConfigV1Record {
    // Identity.
    int32_t HalfChannel = 0; // channel variant 0, 1 or 2
    bool LowestFreqAboveRange = false;
    int16_t EepromVersion = 0;    // image element 0
    int16_t ProductModel = 0;     // image element 1: 4, 6 or 12
    int16_t CodeVersionMajor = 0; // image element 2: whole part of the code version
    int16_t CodeVersionMinor = 0; // image element 3: fraction of the code version x 10000
    int32_t EepromWrites = 0;
    double IdNumber = 0;

    // Radio.
    int16_t RadioExtra1 = 0;                  // carried
    std::array<uint8_t, 24> RadioBlock{};     // carried
    int16_t RadioExtra2 = 0;                  // carried
    int16_t RadioExtra3 = 0;                  // carried
    int16_t RadioExtra4 = 0;                  // carried
    int32_t RadioType = 0;                    // board 0 or 1
    int16_t RadioExtra5 = 0;                  // carried
    int16_t RadioExtra6 = 0;                  // carried
    int32_t RadioRange = 0;                   // 0..9
    int16_t RadioExtra7 = 0;                  // carried
    int16_t RadioExtra8 = 0;                  // carried
    V1PointArray PointValuesA{};              // carried
    V1PointArray PointValuesB{};              // carried
    V1PointArray PointValuesC{};              // carried

    // Data.
    int16_t CompatMode = 0;   // 0, 1 or 2
    int16_t DataBaudCode = 0; // index into the product model's rate list
    bool BtFilterHalf = false;
    bool NineDataBits = false;
    bool RepeaterMode = false;
    bool PttWatchdog = false;
    bool DiagnosticGateway = false;
    int16_t DataExtra1 = 0; // carried
    bool ExtendedTurnoff = false;
    bool DataLevelChanged = false;
    bool TwoStopBits = false;
    bool DynamicRssi = false;
    bool XtalCompatibility = false;
    bool TransmitterDisabled = false; // receive-only unit
    bool ReceiverDisabled = false;    // transmit-only unit
    float PttTimeoutSec = 0;
    V1RateArray T1Time{};
    V1RateArray ExtendedT1Time{};
    V1RateArray T2Time{};
    V1RateArray ExtendedT2Time{};
    V1RateArray ClampingTime{};
    std::array<int16_t, 11> RateExtra{}; // carried
    std::array<ChannelV1, kV1ChannelCount> Channels{};
    V1ChannelArray ChannelExtraA{}; // carried
    V1ChannelArray TxPower{};
    V1ChannelArray ChannelExtraB{}; // carried
    V1RateArray RateExtraA{};       // carried
    V1RateArray RateExtraB{};       // carried
    bool K58SHBaseConfig = false;
    bool K58SBackCompat = false;
    int16_t DataExtra2 = 0;         // carried
    int16_t DataExtra3 = 0;         // carried
    int32_t DataExtra4 = 0;         // carried
    V1ChannelArray ChannelExtraC{}; // carried
    V1ChannelArray ChannelExtraD{}; // carried
    int16_t RssiLowRaw = 0;  // dBm + 130, 0..85
    int16_t RssiHighRaw = 0; // dBm + 130, 0..85
    CalendarDate SetupDate;
    std::string Comment;

    // Tail.
    std::array<uint8_t, 404> TailBlock{}; // carried

    bool operator==(const ConfigV1Record&) const = default;
};

// The configuration of the last imported older-family file, and the copy of
// it that Read All and Copy All take.
extern ConfigV1Record LoadedConfigV1;
extern ConfigV1Record CurrentConfigV1;

// True for the (EEPROM version, product model) pairs the program knows:
// (2, 4), (3, 4), (6 or more, 6) and (6 or more, 12).
bool IsKnownConfigV1Model(int16_t eepromVersion, int16_t productModel);

// Clears the image's first 384 elements and writes the four header values,
// unmasked, into elements 0 to 3; an unknown model is reported with "Modem
// Type is not correct!". A shorter image is filled as far as it reaches.
void PackConfigV1Image(ByteImage image, const ConfigV1Record& record);

// Sets the four header fields from elements 0 to 3 (those the image has) and
// reports an unknown model the same way; nothing else of the record changes.
void UnpackConfigV1Image(ConfigV1Record& record, ConstByteImage image);

// The merges: each builds the compatibility alert from the records as they
// stand (empty when nothing stands in the way, else one message and CR LF per
// finding, worded by ProductionMode), then copies its share of the source
// into the target. The source is never changed.
//
// The user data part; the identity and EEPROM write count only in production
// mode; the data rate code when both have the same EEPROM version, and the
// per-rate times when both that holds and production mode is on.
std::string MergeCopyParms(ConfigV1Record& target, const ConfigV1Record& source);
// The identity, the radio part and the tail.
std::string MergeCopyCurrentParms(ConfigV1Record& target, const ConfigV1Record& source);
// Everything except the image header, the setup date and the last index of
// the per-rate arrays; the data rate code and per-rate times only when both
// have the same EEPROM version.
std::string MergeCopyAllParms(ConfigV1Record& target, const ConfigV1Record& source);

} // namespace zelt
