/*
 * Parses and prints numbers without the C library's locale. Parsing strips blanks and one sign,
 * then copies digits, separator and exponent into a plain spelling. Only that copy reaches
 * std::from_chars, so words such as "inf" are turned away beforehand. The caller's value is
 * written only on success.
 */
#include "comm/numtext.h"

#include "comm/localeinfo.h"

#include <charconv>
#include <cmath>

namespace zelt {

bool TextToDouble(std::string_view text, std::string_view decimalSeparator, std::string_view negativeSign,
                  double& value)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

    std::string plain; // the same number with "-" and "." for from_chars
    bool negative = false;
    // The given sign goes first, as it may be several bytes long. One sign is taken: with "-", the
    // text "--5" stops at the second and fails for lack of digits.
    if (!negativeSign.empty() && text.starts_with(negativeSign)) {
        negative = true;
        text.remove_prefix(negativeSign.size());
    } else if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    } else if (text.starts_with('+')) {
        text.remove_prefix(1);
    }

    size_t digits = 0;
    bool point = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain += c;
            ++digits;
            ++i;
        } else if (!point && !decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
            plain += '.';
            point = true;
            i += decimalSeparator.size();
        } else {
            break;
        }
    }
    // Digits on either side of the separator count, so "5." and ".5" pass and a lone separator
    // fails.
    if (digits == 0) return false;
    if (i < text.size()) {
        if (text[i] != 'E' && text[i] != 'e') return false;
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            plain += text[i++];
            ++expDigits;
        }
        if (expDigits == 0 || i != text.size()) return false;
    }

    double parsed = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    // A number outside the range of double, such as "1e999", fails here.
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

bool LocaleTextToDouble(std::string_view text, double& value)
{
    return TextToDouble(text, LocaleDecimalSeparator, LocaleNegativeSign, value);
}

std::string FormatWholeNumber(double value)
{
    if (!std::isfinite(value)) return {};
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives "2", 3.5 gives
    // "4".
    double whole = std::nearbyint(value);
    if (whole == 0) whole = 0; // no "-0"
    // The largest double has 309 digits before the point, so sign and digits fit.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, whole, std::chars_format::fixed, 0);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

} // namespace zelt
