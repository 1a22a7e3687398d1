// The radio specifications table: for every point of every board and range a
// receive and a transmit frequency and the production settings of each
// direction (CN, FC 8, FC 5), and the names its file sections and keys use.
#pragma once

#include "model/transceiverrecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zelt {

struct RadSpecsPoint {
    int32_t RxHz = 0;
    int16_t RxCn = 0;
    int16_t RxFc8 = 0;
    int16_t RxFc5 = 0;
    int32_t TxHz = 0;
    int16_t TxCn = 0;
    int16_t TxFc8 = 0;
    int16_t TxFc5 = 0;

    bool operator==(const RadSpecsPoint&) const = default;
};

// Indexed like a range table (RangeTableIndex): board fastest, then range, then point.
using RadSpecsArray = std::array<RadSpecsPoint, kRangeTableSize>;

// The table the production windows use (all zero until the file is read), and
// the factory defaults the radio specifications editor resets to: the
// installed factory file, read at start-up; none when no such file is installed.
extern RadSpecsArray RadSpecsTable;
extern std::optional<RadSpecsArray> RadSpecsDefaults;

// "7204 Range " or "7214 Range " and the range in decimal; "UnKnown" for any
// other board.
std::string RadioRangeName(int16_t board, int16_t range);

// "Low  ", "Mid  ", "High "; "UnKnown" for any other point.
std::string PointName(int16_t point);

} // namespace zelt
