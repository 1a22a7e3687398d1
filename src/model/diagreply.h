// The modem's answers to the diagnostics command "AS" and the network
// statistics command "NS", decoded from the reply's data bytes.
#pragma once

#include "core/hexcodec.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zelt {

inline constexpr int kDiagnosticsReplySize = 42;
inline constexpr int kDiagnosticsTextReplySize = 31;
inline constexpr int kStationStatsSize = 9;
inline constexpr int kDiagnosticReadings = 10;
inline constexpr int16_t kAbsentValue = -1; // 65535 as a 16-bit signed value

struct DiagnosticsRecord {
    // Values[reading][set]: set 0 "Current", 1 "Low", 2 "High"; set 3 is never filled.
    std::array<std::array<int16_t, 4>, kDiagnosticReadings> Values{};
    int16_t Status = 0; // bit 0 transmitting, bit 1 synthesizer locked (text form)
    double PreambleGood = 0;
    double PreambleTotal = 0;
    double PreambleDcd = 0;

    bool operator==(const DiagnosticsRecord&) const = default;
};

struct StationStatsRecord {
    int16_t Truncated = -1; // 1, 0, or -1 when the entry has no unit ID
    int32_t UnitId = -1;    // the short ID, or -1 when absent
    int16_t Rssi = kAbsentValue;
    int16_t Temperature = kAbsentValue;
    int16_t Battery = kAbsentValue;
    int16_t FourthValue = kAbsentValue;
    int16_t ForwardPower = kAbsentValue;
    int16_t ReversePower = kAbsentValue;

    bool operator==(const StationStatsRecord&) const = default;
};

// Decodes an "AS" reply of byteCount data bytes (the 42-byte binary form or the
// 31-byte text form). The three counts are taken only when all 42 bytes were
// given. A reply whose current battery voltage is 0 is empty and changes
// nothing. True when the reply was taken into the record.
bool DecodeDiagnosticsReply(DiagnosticsRecord& destination, ConstByteImage image, int byteCount);
// The same with every element of the image given.
bool DecodeDiagnosticsReply(DiagnosticsRecord& destination, ConstByteImage image);
void CopyDiagnosticsRecord(DiagnosticsRecord& destination, const DiagnosticsRecord& decoded);

// The text that starts a status reply line.
inline constexpr std::string_view kStatusReplyMarker = "REPLY AS ";

// A status reply line, one that holds "REPLY AS ": the hex pairs after that
// text are read into `bytes` from index 0 (none is stored beyond its end).
// Exactly the 31 values of the text form are decoded into `record` and the
// answer is true; a line with more or fewer values, or without the text,
// leaves the record as it was and answers false.
bool DecodeStatusReplyLine(std::string_view line, ByteImage bytes, DiagnosticsRecord& record);

// Fills stations 0 .. count-1 from consecutive 9-byte entries; entries past the
// end of the array are dropped.
void DecodeStationStats(std::span<StationStatsRecord> stations, ConstByteImage image, int16_t count);

} // namespace zelt
