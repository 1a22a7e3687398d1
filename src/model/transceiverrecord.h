// What production and calibration know about one transceiver: its board
// identity, the frequency points of every board and range, the band edges,
// the adjust tables, the deviation calibration and the RSSI data.
#pragma once

#include "model/configrecord.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelt {

// Boards: 0 = UHF board (model 7204), 1 = VHF board (model 7214); ranges 0..9
// within a board; points 0 = low, 1 = mid, 2 = high.
inline constexpr int kBoardCount = 2;
inline constexpr int kRangeCount = 10;
inline constexpr int kRangeTableSize = kBoardCount * kRangeCount * kPointCount;

struct RangePoint {
    int32_t RxHz = 0;
    int32_t TxHz = 0;

    bool operator==(const RangePoint&) const = default;
};

// Indexed by (board, range, point) with the board varying fastest.
using RangeTableArray = std::array<RangePoint, kRangeTableSize>;

// The element number of (board, range, point), or -1 when any of them lies
// outside its table: callers skip the step then.
int RangeTableIndex(int32_t board, int32_t range, int point);
RangePoint* RangeTableEntry(RangeTableArray& table, int32_t board, int32_t range, int point);
const RangePoint* RangeTableEntry(const RangeTableArray& table, int32_t board, int32_t range, int point);

struct DeviationPoint {
    int32_t DeviationAdj = 0;
    int32_t DeviationFreq = 0;

    bool operator==(const DeviationPoint&) const = default;
};

inline constexpr int kRssiPointCount = 6;

struct TransceiverRecord {
    std::string SerialNumber;
    int16_t EepromMapRevision = 0;
    int16_t BoardRevision = 0;
    int16_t SynthesizerType = 0;
    int16_t OvervoltageSet = 0;
    int32_t RadioType = 0;
    int32_t RadioRange = 0;
    RangeTableArray RangeTable{};
    int32_t MinFrequency = 0; // Hz
    int32_t MaxFrequency = 0; // Hz
    int16_t FreqOffset = 0;
    int16_t TxTime = 0;
    std::array<int16_t, kPointCount> FrontEndAdj{};
    std::array<int16_t, kPointCount> ModAdj{};
    std::array<int16_t, kPointCount> PowerAdj{};
    std::array<int16_t, 4> HundredsSettings{}; // 100..1600 in steps of 100; 0 = not set
    std::array<DeviationPoint, kPointCount> Deviation{};
    std::array<int16_t, kRssiPointCount> RssiPoint{};
    std::array<int16_t, kRssiTableSize> RssiLookup{};
    int32_t RssiTempTableId = 0;
    std::array<int16_t, kRssiPointCount> RssiTempDbmPoint{};
    std::array<int16_t, kRssiPointCount> RssiTempPoint{};                 // degrees Celsius
    std::array<int16_t, kRssiPointCount * kRssiPointCount> RssiTempA2D{}; // level d + 6 x temperature t
    std::array<int16_t, kRssiTableSize> RssiTempTable{};                  // byte values

    bool operator==(const TransceiverRecord&) const = default;
};

// The start-up defaults, their copy (never changed after start-up) and the
// working record of production.
extern TransceiverRecord DefaultTransceiver;
extern TransceiverRecord DefaultTransceiverCopy;
extern TransceiverRecord TransceiverParms;

} // namespace zelt
