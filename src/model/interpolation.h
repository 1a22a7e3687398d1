// Calibration values between the three calibration points of a range:
// straight lines through the low/mid and mid/high points, extended at most one
// segment width beyond them, limited to one byte.
#pragma once

#include "model/configrecord.h"

#include <array>
#include <cstdint>

namespace zelt {

// The value at the frequency for values and ascending point frequencies of
// the low, mid and high point; 0..255.
int16_t Interpolate3Point(int32_t frequency, const std::array<int16_t, kPointCount>& values,
                          const std::array<int32_t, kPointCount>& frequencies);

// The same over the receive (transmit false) or transmit points of one board
// and range of RadSpecsTable. A board or range outside the table has no points
// and is taken as three points at 0 Hz, like a table no file has filled.
int16_t InterpolateRadSpecs(int32_t frequency, int32_t board, int32_t range, bool transmit,
                            const std::array<int16_t, kPointCount>& values);

} // namespace zelt
