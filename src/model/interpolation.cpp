/*
 * Picks the half of a calibration range that holds a frequency and evaluates the straight line
 * through that half's two points. InterpolateRadSpecs gathers the three point frequencies from
 * RadSpecsTable and leaves the arithmetic to Interpolate3Point.
 */
#include "model/interpolation.h"

#include "model/conversions.h"
#include "model/radspecs.h"

#include <algorithm>

namespace zelt {

int16_t Interpolate3Point(int32_t frequency, const std::array<int16_t, kPointCount>& values,
                          const std::array<int32_t, kPointCount>& frequencies)
{
    // The segment: below the mid point the lower one, from the mid point on the upper one.
    const int low = frequency < frequencies[1] ? 0 : 1;
    const int64_t a = frequencies[low];
    const int64_t b = frequencies[low + 1];
    const int64_t ya = values[low];
    const int64_t yb = values[low + 1];

    double result = 0;
    // Coinciding points have no slope to divide by, so the mean of their values stands in. Three
    // points at 0 Hz end here.
    if (a == b) {
        result = RoundHalfEven((ya + yb) / 2.0);
    } else {
        const int64_t df = b - a;
        int64_t f = frequency;
        // With points at 100 and 200 and values 10 and 20, f is held to 0..300, so the result runs
        // from 0 to 30.
        if (f < a - df) {
            f = a - df;
        } else if (f > b + df) {
            f = b + df;
        }
        // 64-bit: at most 65535 x 2^33, far inside the range.
        const int64_t product = (yb - ya) * (f - a);
        result = RoundHalfEven(static_cast<double>(product) / static_cast<double>(df) + static_cast<double>(ya));
    }
    return static_cast<int16_t>(std::clamp(result, 0.0, 255.0));
}

int16_t InterpolateRadSpecs(int32_t frequency, int32_t board, int32_t range, bool transmit,
                            const std::array<int16_t, kPointCount>& values)
{
    std::array<int32_t, kPointCount> points{};
    for (int point = 0; point < kPointCount; ++point) {
        const int index = RangeTableIndex(board, range, point);
        // The point keeps its initial 0 Hz.
        if (index < 0) continue;
        const RadSpecsPoint& entry = RadSpecsTable[static_cast<size_t>(index)];
        points[point] = transmit ? entry.TxHz : entry.RxHz;
    }
    return Interpolate3Point(frequency, values, points);
}

} // namespace zelt
