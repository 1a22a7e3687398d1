// The self-quieter sweep's plain parts: the RSSI reading of a text reply, the
// frequency steps and progress, and the block each completed sweep appends to
// "quieters.txt".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

inline constexpr const char* kQuietersFileName = "quieters.txt";

// The number at the start of a text as the modem's replies and the boxes'
// texts are read: blanks skipped, an optional sign, digits with at most one
// "." and digits after it; what follows is ignored. 0 when the text starts
// with no number.
double LeadingNumberValue(std::string_view text);

// The RSSI of a reply line (cleaned of its blanks and line end) that holds
// "rssi voltage:": its last three characters read as a number, divided by
// 100, in volts ("... 085" gives 0.85). None for any other line.
std::optional<float> RssiVoltsReading(std::string_view line);

// The next frequency of a sweep: the step added, rounded to whole hertz
// (halves to even).
int64_t NextSweepFrequency(int64_t current, float step);

// The progress in per cent at `current` of a sweep from `start` over `span`
// hertz, rounded (halves to even) and held to 0..100; none for a span of 0
// (a sweep of one frequency).
std::optional<int32_t> SweepPercent(int64_t current, int64_t start, int64_t span);

// What the report of one sweep holds.
struct QuietersReport {
    std::string startTimeText;
    std::string modelNumber;
    std::string serialNumber;
    std::vector<std::string> results; // one entry per hit, in sweep order
    int64_t elapsedSeconds = 0;
};

// "Model Number: " and the model, and "Serial Number: " and the serial in
// column 55: on the same line, padded, when the first part leaves room,
// otherwise on a line of its own after 54 blanks. Lines end in CR LF.
std::string ModelSerialLines(std::string_view modelNumber, std::string_view serialNumber);
// "Total test time was" and the hours, minutes and seconds, leaving out
// leading zero units (no line end).
std::string TestTimeLine(int64_t elapsedSeconds);
// The whole block, each line ended by CR LF.
std::string QuietersReportText(const QuietersReport& report);

} // namespace zelt
