#include "core/corehelpers.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>

namespace ZELT_HELPERS_NS {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The 4-bit group of a whole number held in a double, floored so that negative
// values give the digits of their two's complement.
int LowNibble(double wholeValue)
{
    if (!std::isfinite(wholeValue)) return 0;
    double r = std::fmod(wholeValue, 16.0);
    if (r < 0) r += 16.0;
    return static_cast<int>(r) & 15;
}

int HexDigitOf(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// One byte of the locale's answer, or the fallback when it has none.
std::string SingleByte(const char* answer, std::string_view fallback, bool negativeSign)
{
    std::string_view s = answer ? std::string_view(answer) : std::string_view();
    if (s.size() == 1) return std::string(s);
    if (negativeSign) {
        // A Unicode minus, or a sign wrapped in direction marks, is a hyphen-minus.
        if (s == "\xE2\x88\x92" || s.find('-') != std::string_view::npos) return "-";
    }
    return std::string(fallback);
}

// The first n characters of the text, padded on the left with "0".
std::string Field(std::string_view text, size_t n)
{
    std::string_view head = text.substr(0, n);
    return std::string(n - head.size(), '0') + std::string(head);
}

std::string ToHexN(int32_t value, int n)
{
    std::string out(static_cast<size_t>(n), '0');
    int64_t v = value;
    for (int k = n - 1; k >= 0; --k) {
        // Quotient truncated toward zero, low four bits: the low n digits.
        out[static_cast<size_t>(n - 1 - k)] = kHexDigits[(v / (int64_t{1} << (4 * k))) & 15];
    }
    return out;
}

} // namespace

std::string ReadLocaleInfo(const std::string& localeName, int infoType)
{
    if (infoType != kLocaleDecimalSeparator && infoType != kLocaleNegativeSign) return {};
    const bool wantSign = infoType == kLocaleNegativeSign;
    const std::string_view fallback = wantSign ? "-" : ".";
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_MONETARY_MASK, localeName.c_str(), nullptr);
    if (loc == nullptr) return std::string(fallback);
    // POSIX keeps the negative sign with the monetary category only.
    const char* answer = nl_langinfo_l(wantSign ? NEGATIVE_SIGN : RADIXCHAR, loc);
    std::string result = SingleByte(answer, fallback, wantSign);
    freelocale(loc);
    return result;
}

double GetLongBE(std::span<const int16_t> image, int index)
{
    auto at = [&](long long i) -> double {
        return (i >= 0 && i < static_cast<long long>(image.size())) ? image[static_cast<size_t>(i)] : 0;
    };
    const long long i = index;
    return at(i) * 16777216.0 + at(i + 1) * 65536.0 + at(i + 2) * 256.0 + at(i + 3);
}

std::string ByteToHex2(int value)
{
    // High digit from the quotient truncated toward zero, as the modem tools do:
    // -1 gives "0F".
    std::string out(2, '0');
    out[0] = kHexDigits[(value / 16) & 15];
    out[1] = kHexDigits[value & 15];
    return out;
}

std::string DoubleToHex8(double value)
{
    std::string out(8, '0');
    if (!std::isfinite(value)) return out;
    // Rounded as a whole first, so that 255.7 gives 00000100 and not 000000F0.
    const double whole = std::nearbyint(value);
    double power = 268435456.0; // 16^7
    for (size_t k = 0; k < 8; ++k) {
        out[k] = kHexDigits[LowNibble(std::floor(whole / power))];
        power /= 16.0;
    }
    return out;
}

int HexDigitValue(std::string_view text)
{
    return HexDigitOf(Field(text, 1)[0]);
}

int HexByteValue(std::string_view text)
{
    const std::string f = Field(text, 2);
    return 16 * HexDigitValue(f.substr(0, 1)) + HexDigitValue(f.substr(1, 1));
}

int32_t HexWordValue(std::string_view text)
{
    const std::string f = Field(text, 4);
    return 256 * HexByteValue(f.substr(0, 2)) + HexByteValue(f.substr(2, 2));
}

double HexLongValue(std::string_view text)
{
    const std::string f = Field(text, 8);
    return 65536.0 * HexWordValue(f.substr(0, 4)) + HexWordValue(f.substr(4, 4));
}

std::string ToHex3(int32_t value) { return ToHexN(value, 3); }
std::string ToHex4(int32_t value) { return ToHexN(value, 4); }
std::string ToHex6(int32_t value) { return ToHexN(value, 6); }

bool TextToDouble(std::string_view text, std::string_view decimalSeparator, std::string_view negativeSign,
                  double& value)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

    bool negative = false;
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
    size_t pointAt = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
            ++i;
        } else if (!point && !decimalSeparator.empty() && text.substr(i).starts_with(decimalSeparator)) {
            point = true;
            pointAt = i;
            i += decimalSeparator.size();
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < text.size()) {
        if (text[i] != 'E' && text[i] != 'e') return false;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0 || i != text.size()) return false;
    }

    // What is left is digits, the point and an exponent, as from_chars reads
    // them once the point is a "."; a copy only where the locale's is another.
    std::string copy;
    std::string_view plain = text;
    if (point && decimalSeparator != ".") {
        copy.append(text.substr(0, pointAt)).append(1, '.').append(text.substr(pointAt + decimalSeparator.size()));
        plain = copy;
    }
    double parsed = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(parsed)) return false;
    value = negative ? -parsed : parsed;
    return true;
}

std::string IdToLetters(double id)
{
    if (!(id >= 0)) return {};
    const std::string hex = DoubleToHex8(id);
    const size_t first = hex.find_first_not_of('0');
    if (first == std::string::npos) return "P";
    std::string letters;
    for (size_t i = first; i < hex.size(); ++i) {
        const int digit = HexDigitOf(hex[i]);
        letters += digit == 0 ? 'P' : static_cast<char>(64 + digit);
    }
    return letters;
}

double LettersToId(std::string_view letters)
{
    // Each character stands for the hex digit of its low four bits; the first
    // eight count and fewer are read as if padded with zeros on the left.
    const std::string_view used = letters.substr(0, 8);
    double id = 0;
    for (char c : used) id = id * 16.0 + (static_cast<unsigned char>(c) & 15);
    return id;
}

bool IsLowerChar(std::string_view text)
{
    return !text.empty() && text[0] >= 'a' && text[0] <= 'z';
}

bool IsUpperChar(std::string_view text)
{
    return !text.empty() && text[0] >= 'A' && text[0] <= 'Z';
}

bool IsDigitChar(std::string_view text)
{
    return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

} // namespace ZELT_HELPERS_NS
