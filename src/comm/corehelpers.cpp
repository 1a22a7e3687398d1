#include "comm/corehelpers.h"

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
    double power = 268435456.0; // 16^7
    for (int k = 0; k < 7; ++k) {
        out[static_cast<size_t>(k)] = kHexDigits[LowNibble(std::floor(value / power))];
        power /= 16.0;
    }
    const double fraction = value / 16.0 - std::floor(value / 16.0);
    out[7] = kHexDigits[LowNibble(std::nearbyint(fraction * 16.0))];
    return out;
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
