/*
 * Parses numbers with the stored locale separators and prints doubles as whole numbers
 * independently of any locale.
 */
#include "core/numtext.h"

#include "core/localeinfo.h"

#include <charconv>
#include <cmath>

namespace zelt {

bool LocaleTextToDouble(std::string_view text, double& value)
{
    return TextToDouble(text, LocaleDecimalSeparator, LocaleNegativeSign, value);
}

std::string FormatWholeNumber(double value)
{
    if (!std::isfinite(value)) return {};
    double whole = std::nearbyint(value);
    if (whole == 0) whole = 0; // no "-0"
    // The largest double has 309 digits, so it fits with its sign.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

} // namespace zelt
