/*
 * Converts between a box's text and the double it stands for, with NumType choosing the path.
 * NumberTextToValue and ValueToNumberText branch to the hex, letter and address conversions; the
 * remaining kinds go through ReadNumberText and FormatWithPattern. Addresses are cut into bytes by
 * LowBytes and rebuilt from the pieces that ForEachAddressPiece hands out. RewriteInKind sends a
 * value through both directions in turn, so a change to one direction has to be matched in the
 * other.
 */
#include "valtrix/numbertext.h"

#include "core/corehelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zelt {

using valtrix::ByteToHex2;
using valtrix::DoubleToHex8;
using valtrix::GetLongBE;
using valtrix::HexByteValue;
using valtrix::HexLongValue;
using valtrix::IdToLetters;
using valtrix::LettersToId;
using valtrix::ToHex4;

namespace {

// The place counts and the write loops of FormatWithPattern share this test. Both index the digit
// strings by place, so they must agree on what a place is.
bool IsPlace(char c)
{
    return c == '0' || c == '#';
}

// Plain ranges keep the result independent of the C locale and of whether char is signed. A
// Latin-1 letter such as 0xE9 does not count, so LocaliseStored replaces it.
bool IsAsciiLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Fixed notation of a finite value: the shortest exact form, or rounded to the
// given decimals (halves to even).
std::string FixedDigits(double value, int decimals)
{
    // A double has at most 309 digits before the point, and a tiny one needs about 324 after it in
    // shortest form, but not both at once. 340 plus the requested decimals therefore leaves room
    // for sign and point too.
    std::string buffer(340 + static_cast<size_t>(std::max(decimals, 0)), '\0');
    char* first = buffer.data();
    char* last = first + buffer.size();
    const auto result = decimals < 0 ? std::to_chars(first, last, value, std::chars_format::fixed)
                                     : std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return "0";
    buffer.resize(static_cast<size_t>(result.ptr - first));
    return buffer;
}

// The -1 passed to FixedDigits asks for the shortest digits that read back as the same double. Its
// "." and "-" are then swapped for the locale's strings, which may be longer than one character.
std::string ShortestForm(double value, const LocaleStrings& locale)
{
    if (value == 0) value = 0; // no "-0"
    std::string out;
    for (char c : FixedDigits(value, -1)) {
        if (c == '.') out += locale.LocaleDecimalSeparator;
        else if (c == '-') out += locale.LocaleNegativeSign;
        else out += c;
    }
    return out;
}

// The low N bytes of the value rounded as a whole, highest first;
// negative values give the bytes of their two's complement.
template <size_t N>
std::array<int, N> LowBytes(double value)
{
    // NaN and infinity count as 0, because fmod would turn them into NaN and casting that to int
    // is undefined.
    const double whole = std::isfinite(value) ? std::nearbyint(value) : 0;
    std::array<int, N> bytes{};
    double power = 1;
    for (size_t k = 0; k < N; ++k) {
        // floor rather than truncation carries the borrow into the higher bytes: -1 stays -1 at
        // each division, and adding 256 to the remainder makes each byte 255. For -256 the lowest
        // byte is 0 and the ones above it are 255.
        double r = std::fmod(std::floor(whole / power), 256.0);
        if (r < 0) r += 256.0;
        bytes[N - 1 - k] = static_cast<int>(r);
        power *= 256.0;
    }
    return bytes;
}

// The leading decimal digits of an address piece; 0 when there are none or
// when the number does not fit a 32-bit integer.
int PieceValue(std::string_view piece)
{
    double value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Tested after each digit, so a long run of digits ends here and the cast below stays
        // within int. The result is then 0, not the digits read so far.
        if (value > 2147483647.0) return 0;
    }
    return static_cast<int>(value);
}

// Walks the pieces of an address text between separators, after appending one
// more separator: calls store(group index, piece) for groups first..last, and
// stops early when the separators run out.
template <typename Store>
void ForEachAddressPiece(std::string_view text, std::string_view separator, int first, int last, Store store)
{
    // An empty separator would match without moving on and hand out empty pieces for each group.
    if (separator.empty()) return;
    // The added separator closes the last piece, so the loop needs no special case for it. With
    // "." and groups 0 to 3, "1.2" stores "1" in group 0 and "2" in group 1, then stops; groups 2
    // and 3 keep the caller's zeros. Pieces beyond the last group are ignored.
    const std::string padded = std::string(text) + std::string(separator);
    size_t position = 0;
    for (int i = first; i <= last; ++i) {
        const size_t found = padded.find(separator, position);
        if (found == std::string::npos) return;
        store(i, std::string_view(padded).substr(position, found - position));
        position = found + separator.size();
    }
}

// The array's size caps the count, so a text with more matches than K reports K. Entries past the
// count are left as the caller set them.
template <size_t K>
int FindAll(std::string_view text, std::string_view what, std::array<int, K>& positions)
{
    if (what.empty()) return 0;
    int count = 0;
    size_t from = 0;
    while (static_cast<size_t>(count) < K) {
        const size_t at = text.find(what, from);
        if (at == std::string_view::npos) break;
        // Stored 1-based, so that 0 can mean "none"; KeyContext compares these positions with the
        // caret on that footing.
        positions[static_cast<size_t>(count++)] = static_cast<int>(at + 1);
        from = at + 1;
    }
    return count;
}

// The stored-text rewrite: keeps the locale's separator, ":", the negative sign
// (when it may stand) and ASCII letters and digits; the rest becomes the
// separator, or the sign at either end when signAtEnds.
std::string LocaliseStored(std::string_view text, const LocaleStrings& locale, bool signAtEnds)
{
    const std::string& separator = locale.LocaleDecimalSeparator;
    const std::string& sign = locale.LocaleNegativeSign;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Without signAtEnds the sign gets no exemption and turns into the separator like other
        // punctuation. With the separator ",", the format "0.00" becomes "0,00".
        const bool keep = IsAsciiLetterOrDigit(c) || c == ':' || (separator.size() == 1 && c == separator[0]) ||
                          (signAtEnds && sign.size() == 1 && c == sign[0]);
        if (keep) out += c;
        else if (signAtEnds && (i == 0 || i + 1 == text.size())) out += sign;
        else out += separator;
    }
    return out;
}

} // namespace

// Works in double until the last step, so a value far outside int64_t is reduced before the cast.
// With 16 bits, 40000 becomes -25536 and 65535 becomes -1.
int64_t WrapToWhole(double value, int bits)
{
    if (!std::isfinite(value)) return 0;
    const double modulus = std::ldexp(1.0, bits);
    // fmod keeps the sign of the value, so the remainder is first lifted into 0..modulus and then
    // its upper half is moved below zero.
    double r = std::fmod(std::nearbyint(value), modulus);
    if (r < 0) r += modulus;
    if (r >= modulus / 2) r -= modulus;
    return static_cast<int64_t>(r);
}

bool ReadNumberText(std::string_view text, const LocaleStrings& locale, double& value)
{
    return valtrix::TextToDouble(text, locale.LocaleDecimalSeparator, locale.LocaleNegativeSign, value);
}

// The value is first written with as many decimals as the pattern has places after the point, and
// the pattern is then walked twice, once on each side of the point, taking digits from that
// string. With "0.00", 1234.5 gives the digits "1234" and "50" and the text "1234.50".
std::string FormatWithPattern(double value, std::string_view pattern, const LocaleStrings& locale)
{
    if (!std::isfinite(value)) value = 0;
    if (pattern.empty()) return ShortestForm(value, locale);

    const size_t point = pattern.find('.');
    const std::string_view intPattern = pattern.substr(0, point);
    const std::string_view fracPattern = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    const size_t intPlaces = static_cast<size_t>(std::count_if(intPattern.begin(), intPattern.end(), IsPlace));
    const size_t fracPlaces = static_cast<size_t>(std::count_if(fracPattern.begin(), fracPattern.end(), IsPlace));
    const bool showValue = intPlaces + fracPlaces > 0;

    std::string intDigits;
    std::string fracDigits(fracPlaces, '0');
    bool negative = false;
    if (showValue) {
        const std::string fixed = FixedDigits(std::fabs(value), static_cast<int>(fracPlaces));
        const size_t dot = fixed.find('.');
        intDigits = fixed.substr(0, dot);
        if (dot != std::string::npos) fracDigits = fixed.substr(dot + 1);
        if (intDigits == "0") intDigits.clear(); // a "#" shows no leading zero
        // Decided on the rounded digits, not on the value alone: -0.001 with "0.00" leaves just
        // zeros and is written without a sign.
        negative = value < 0 && (intDigits + fracDigits).find_first_not_of('0') != std::string::npos;
    }

    std::string out = negative ? locale.LocaleNegativeSign : std::string();
    // Integer places take the digits from the right; digits beyond the places
    // go in front of the first place.
    size_t place = 0;
    for (char c : intPattern) {
        if (!IsPlace(c)) {
            out += c;
            continue;
        }
        // The first place also takes the overflow: 1234 in the single place of "0" writes "123"
        // here and "4" below.
        if (place == 0 && intDigits.size() > intPlaces) out += intDigits.substr(0, intDigits.size() - intPlaces);
        // Counts how many places still follow this one, which is the digit's index from the right.
        // With "000" and 7 the first two places find no digit and write "0", giving "007"; with
        // "###" they write nothing.
        const size_t fromRight = intPlaces - 1 - place++;
        if (fromRight < intDigits.size()) out += intDigits[intDigits.size() - 1 - fromRight];
        else if (c == '0') out += '0';
    }
    // A pattern such as ".00" has no integer place to carry the digits, so 12.5 gets its "12"
    // here.
    if (intPlaces == 0) out += intDigits;
    if (point == std::string_view::npos) return out;

    // A "#" place after the point is written up to the last digit that counts.
    size_t needed = 0; // places written: those up to the last "0" place or non-zero digit
    for (size_t k = 0, j = 0; k < fracPattern.size(); ++k) {
        if (!IsPlace(fracPattern[k])) continue;
        // A "0" place or a non-zero digit also forces out the "#" places before it, since dropping
        // one would shift the later digits. With "0.##", 2.05 needs both places, 2.5 needs one and
        // 2 needs none.
        if (fracPattern[k] == '0' || fracDigits[j] != '0') needed = j + 1;
        ++j;
    }
    // With "0.##" the value 2 is written as "2", without a dangling separator. A pattern that ends
    // in its point, such as "0.", has no places there and keeps the separator.
    if (needed > 0 || fracPlaces == 0) out += locale.LocaleDecimalSeparator;
    place = 0;
    for (char c : fracPattern) {
        if (!IsPlace(c)) {
            out += c;
            continue;
        }
        if (place < needed) out += fracDigits[place];
        ++place;
    }
    return out;
}

double NumberTextToValue(std::string_view text, const NumberSettings& settings, bool inHz,
                         const LocaleStrings& locale)
{
    switch (settings.NumType) {
    case HexByte:
    case HexInteger:
    case HexLong:
        return HexLongValue(text);
    case AlphaAddress:
        return LettersToId(text);
    case IPAddress:
        return TextToIpAddress(text, AddressGroupCount(settings), locale);
    case MACAddress:
        return TextToMacAddress(text, AddressGroupCount(settings));
    default:
        break;
    }
    double value = 0;
    // The result is ignored on purpose: a text that does not convert leaves value at 0.
    ReadNumberText(text, locale, value);
    if (settings.NumType == RadioFrequency && inHz) value *= 1000000.0;
    return value;
}

std::string ValueToNumberText(double value, const NumberSettings& settings, bool inHz,
                              const LocaleStrings& locale)
{
    switch (settings.NumType) {
    case HexByte:
        // Wrapping comes before the cast because converting a double that is out of int's range is
        // undefined.
        return ByteToHex2(static_cast<int>(WrapToWhole(value, 16)));
    case HexInteger:
        return ToHex4(static_cast<int32_t>(WrapToWhole(value, 32)));
    case HexLong:
        return DoubleToHex8(value);
    case AlphaAddress:
        return IdToLetters(value);
    case IPAddress:
        return IpAddressToText(value, AddressGroupCount(settings), locale);
    case MACAddress:
        return MacAddressToText(value, AddressGroupCount(settings));
    case RadioFrequency:
        // The pattern works in MHz, so 100500000 Hz is formatted as 100.5. NumberTextToValue
        // multiplies by the same factor on the way back.
        if (inHz) value /= 1000000.0;
        break;
    default:
        break;
    }
    return FormatWithPattern(value, NumFormatPattern(settings, locale), locale);
}

// scratch is a copy, so the box keeps its own kind and format while its MaxLength still sets the
// group count of an address. Both passes use inHz false, which keeps a RadioFrequency limit in
// MHz. With UserFloat and "0.00", 100.126 comes back as 100.13.
double RewriteInKind(double value, NumberSettings scratch, int16_t kind, const std::string& pattern,
                     const LocaleStrings& locale)
{
    scratch.NumType = kind;
    scratch.NumFormat = pattern;
    return NumberTextToValue(ValueToNumberText(value, scratch, false, locale), scratch, false, locale);
}

std::string NumFormatPattern(const NumberSettings& settings, const LocaleStrings& locale)
{
    const std::string& separator = locale.LocaleDecimalSeparator;
    // The early return is needed for the empty separator, which would match at each position below
    // without moving i on, and the loop would not end.
    if (separator.empty() || separator == ".") return settings.NumFormat;
    std::string out;
    for (size_t i = 0; i < settings.NumFormat.size();) {
        if (std::string_view(settings.NumFormat).substr(i).starts_with(separator)) {
            out += '.';
            i += separator.size();
        } else {
            // A "." already in the format is copied as it is, so with the separator "," both
            // "0,00" and "0.00" give "0.00".
            out += settings.NumFormat[i++];
        }
    }
    return out;
}

SeparatorInfo AnalyseSeparators(std::string_view text, const LocaleStrings& locale)
{
    SeparatorInfo info;
    info.DecimalCount = FindAll(text, locale.LocaleDecimalSeparator, info.DecimalPos);
    info.ColonCount = FindAll(text, ":", info.ColonPos);
    info.NegativeCount = FindAll(text, locale.LocaleNegativeSign, info.NegativePos);
    return info;
}

std::string LocaliseStoredText(std::string_view text, const LocaleStrings& locale)
{
    return LocaliseStored(text, locale, true);
}

std::string LocaliseStoredFormat(std::string_view text, const LocaleStrings& locale)
{
    return LocaliseStored(text, locale, false);
}

std::string IpAddressToText(double value, int groups, const LocaleStrings& locale)
{
    const std::array<int, 4> octets = LowBytes<4>(value);
    const int n = std::clamp(groups, 1, 4);
    std::string text = std::to_string(octets[3]);
    // Built from the last octet backwards, so fewer groups drop the highest octets: with 2 groups,
    // 258 is written as octets 1 and 2.
    for (int i = 2; i >= 4 - n; --i) text = std::to_string(octets[static_cast<size_t>(i)]) + locale.LocaleDecimalSeparator + text;
    return text;
}

double TextToIpAddress(std::string_view text, int groups, const LocaleStrings& locale)
{
    // Groups that the text does not fill stay 0. The pieces start at index 4 - groups, so with 2
    // groups they land in the two lowest octets.
    std::array<int16_t, 4> octets{};
    ForEachAddressPiece(text, locale.LocaleDecimalSeparator, 4 - std::min(groups, 4), 3,
                        [&](int i, std::string_view piece) {
                            // A piece above 255 keeps its low eight bits, so 300 is stored as 44.
                            octets[static_cast<size_t>(i)] = static_cast<int16_t>(PieceValue(piece) & 255);
                        });
    return GetLongBE(octets, 0);
}

std::string MacAddressToText(double value, int groups)
{
    const std::array<int, 6> bytes = LowBytes<6>(value);
    const int n = std::clamp(groups, 1, 6);
    std::string text = ByteToHex2(bytes[5]);
    for (int i = 4; i >= 6 - n; --i) text = ByteToHex2(bytes[static_cast<size_t>(i)]) + ":" + text;
    return text;
}

// Joined with ":" whatever the locale. The bytes are summed in double because 48 bits exceed a
// 32-bit int but fit a double exactly; "01:02" with 2 groups gives 1 * 256 + 2 = 258.
double TextToMacAddress(std::string_view text, int groups)
{
    std::array<int, 6> bytes{};
    ForEachAddressPiece(text, ":", 6 - std::min(groups, 6), 5,
                        [&](int i, std::string_view piece) { bytes[static_cast<size_t>(i)] = HexByteValue(piece); });
    double value = 0;
    for (int b : bytes) value = value * 256.0 + b;
    return value;
}

} // namespace zelt
