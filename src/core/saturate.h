// Conversions of computed figures to whole-number fields that saturate instead
// of overflowing: a value beyond the field's range gives its nearest bound, NaN
// gives 0. The value is rounded first by the caller as its rule says.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace zelt {

template <std::integral T>
T SaturatingCast(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

} // namespace zelt
