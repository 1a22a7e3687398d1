/*
 * Turns a settings text into a line format, checking its comma-separated fields from left to right
 * and answering the first fault with an error that quotes the whole text. The fields are views
 * into the caller's text, so they must not outlive it. The caller's format is written only after
 * all four fields have passed, so a failure leaves it unchanged.
 */
#include "comm/commcontrol.h"

#include "core/numtext.h"

#include <charconv>
#include <vector>

namespace zelt {

namespace {

// Empty fields are kept, so "9600,,8,1" still counts four and fails at the parity, while a
// trailing comma makes a fifth field.
std::vector<std::string_view> SplitFields(std::string_view text)
{
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

// A whole decimal number made of digits only.
bool ParseDigits(std::string_view field, int32_t& value)
{
    if (field.empty()) return false;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
    }
    // A number too large for int32_t, such as 2147483648, comes back as an error and does not
    // wrap.
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc() && end == field.data() + field.size();
}

CommStatus Invalid(std::string_view text, std::string_view why)
{
    return CommStatus::Failure("Invalid port settings \"" + std::string(text) + "\": " + std::string(why));
}

} // namespace

CommStatus ParseCommSettings(std::string_view text, CommLineFormat& format)
{
    const std::vector<std::string_view> fields = SplitFields(text);
    if (fields.size() != 4) return Invalid(text, "expected baud rate, parity, data bits and stop bits, e.g. 9600,n,8,1");

    CommLineFormat parsed;
    if (!ParseDigits(fields[0], parsed.baudRate) || parsed.baudRate <= 0) {
        return Invalid(text, "the baud rate must be a whole number above 0");
    }
    // Blanks are not trimmed: "9600, n,8,1" has a two-character parity field and fails here.
    if (fields[1].size() != 1) return Invalid(text, "the parity must be one of the letters n, e, o, m, s");
    const char p = fields[1][0];
    parsed.parity = (p >= 'A' && p <= 'Z') ? static_cast<char>(p - 'A' + 'a') : p;
    if (std::string_view("neoms").find(parsed.parity) == std::string_view::npos) {
        return Invalid(text, "the parity must be one of the letters n, e, o, m, s");
    }
    int32_t number = 0;
    if (!ParseDigits(fields[2], number) || number < 5 || number > 8) {
        return Invalid(text, "the data bits must be 5, 6, 7 or 8");
    }
    parsed.dataBits = static_cast<int>(number);
    if (!ParseDigits(fields[3], number) || number < 1 || number > 2) {
        return Invalid(text, "the stop bits must be 1 or 2");
    }
    parsed.stopBits = static_cast<int>(number);
    format = parsed;
    return {};
}

} // namespace zelt
