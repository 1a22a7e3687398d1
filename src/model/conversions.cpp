/*
 * Formats numbers with std::to_chars and reads modem text back, so the C locale plays no part.
 * Both text builders for doubles print into a local buffer, give empty text for a non-finite value
 * and put the separator in afterwards. The truth reader tries the words first and leaves all other
 * text to the number reader.
 */
#include "model/conversions.h"

#include "core/localeinfo.h"
#include "core/numtext.h"

#include <algorithm>
#include <charconv>

namespace zelt {

std::string NumberText(double value, std::string_view decimalSeparator)
{
    if (!std::isfinite(value)) return {};
    if (value == 0) return "0"; // also for -0

    // Fifteen significant digits fix the decimal exponent; printing with that
    // many places after the point rounds at the same digit. A carry into a new
    // leading digit only adds a trailing zero, which goes below.
    char buffer[400];
    const auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    if (scientific.ec != std::errc()) return {};
    const char* e = std::find(buffer, scientific.ptr, 'e');
    int exponent = 0;
    // std::from_chars takes no plus sign, so it is skipped: "1.73800000000000e+02" gives exponent
    // 2.
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), scientific.ptr, exponent);
    if (exponent > 14) {
        // A whole number past 15 digits: the rounded digits, then zeros.
        std::string text(static_cast<const char*>(buffer), e);
        // Without its point, 1.23456789012346e+20 leaves 15 digits, and 20 - 14 = 6 zeros complete
        // the 21.
        text.erase(text.find('.'), 1);
        return text + std::string(static_cast<size_t>(exponent - 14), '0');
    }
    // 173.8 has exponent 2 and gets 12 places; 0.05 has exponent -2 and gets 16. The smallest
    // doubles, near 5e-324, need 338, which still fits the buffer.
    const int places = 14 - exponent;
    const auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    if (fixed.ec != std::errc()) return {};

    std::string text(buffer, fixed.ptr);
    const size_t point = text.find('.');
    // Only a text with a point is trimmed, or 100000000000000 would lose its own zeros.
    if (point != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") return "0";
    // For a whole number the point is already trimmed off, and its old position equals the text's
    // length.
    if (point != std::string::npos && point < text.size()) text.replace(point, 1, decimalSeparator);
    return text;
}

std::string FixedText(double value, int places)
{
    if (!std::isfinite(value)) return {};
    // The largest double has 309 whole digits, so with 30 places the text stays within the buffer.
    places = std::clamp(places, 0, 30);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    if (result.ec != std::errc()) return {};
    std::string text;
    bool nonZero = false;
    for (const char* c = buffer; c != result.ptr; ++c) {
        if (*c == '.') {
            text += LocaleDecimalSeparator;
        } else if (*c != '-') {
            nonZero = nonZero || *c != '0';
            text += *c;
        }
    }
    // -0.04 at one place prints as "-0.0" and comes back without the sign.
    return buffer[0] == '-' && nonZero ? LocaleNegativeSign + text : text;
}

bool ReadModemNumber(std::string_view text, double& value)
{
    return TextToDouble(text, kModemDecimalSeparator, "-", value);
}

bool ReadModemTruth(std::string_view text, bool& flag)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (SameTextIgnoringCase(text, "true") || SameTextIgnoringCase(text, "false")) {
        flag = SameTextIgnoringCase(text, "true");
        return true;
    }
    // Read into a local so that a failed read leaves the flag untouched.
    double number = 0;
    if (!ReadModemNumber(text, number)) return false;
    flag = number != 0;
    return true;
}

std::string DecimalText(int64_t value)
{
    // The longest int64_t text has 20 characters, so the conversion cannot run out of room.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

int32_t RadioRateBaud(int32_t radioRate)
{
    switch (radioRate) {
    case 0: return 4800;
    case 2:
    case 3: return 19200;
    case 4: return 38400;
    default: return 9600;
    }
}

} // namespace zelt
