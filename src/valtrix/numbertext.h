// A Valtrix box's text and its value: the conversions of each number kind, the
// address forms, the pattern formatter and the locale helpers of stored texts.
// Texts are byte strings (one Latin-1 character per byte). Nothing here keeps
// state or fails outward: a text that does not convert gives 0.
#pragma once

#include "valtrix/numbertypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// Where the separators and signs stand in a text; 1-based positions, 0 = none.
struct SeparatorInfo {
    int DecimalCount = 0; // LocaleDecimalSeparator strings, at most 4
    std::array<int, 4> DecimalPos{};
    int ColonCount = 0;   // ":" characters, at most 6
    std::array<int, 6> ColonPos{};
    int NegativeCount = 0; // LocaleNegativeSign strings, at most 3
    std::array<int, 3> NegativePos{};
};

// A decimal text in the locale's form (digits, one decimal separator, a leading
// negative sign, blanks around it). False, leaving the value alone, for an empty
// text, a lone sign or separator, letters, or a number out of range.
bool ReadNumberText(std::string_view text, const LocaleStrings& locale, double& value);

// The value written with a pattern: "0" is a digit always written, "#" a digit
// written only when it counts, the first "." the decimal point (written as the
// locale's separator); any other character is written as it stands. The value is
// rounded to as many decimals as the pattern has places after the point, halves
// to even. A pattern without digit places writes only its own characters; the
// empty pattern writes the value's shortest exact form.
std::string FormatWithPattern(double value, std::string_view pattern, const LocaleStrings& locale);

// The text's value of the box's kind; RadioFrequency texts are MHz and give Hz when inHz.
double NumberTextToValue(std::string_view text, const NumberSettings& settings, bool inHz,
                         const LocaleStrings& locale);
// The value rounded to a whole number (halves to even) and wrapped into a
// signed integer of the given width (16 or 32 bits): its low bits.
int64_t WrapToWhole(double value, int bits);

// The value in the box's kind's text form; a RadioFrequency value in Hz when inHz.
std::string ValueToNumberText(double value, const NumberSettings& settings, bool inHz,
                              const LocaleStrings& locale);

// A property's new value written as a number of the given kind and pattern
// (on a copy of the box's settings) and read back: what the property keeps,
// for instance a limit rounded to the decimals of its pattern.
double RewriteInKind(double value, NumberSettings scratch, int16_t kind, const std::string& pattern,
                     const LocaleStrings& locale);

// NumFormat with each locale decimal separator turned into ".".
std::string NumFormatPattern(const NumberSettings& settings, const LocaleStrings& locale);

SeparatorInfo AnalyseSeparators(std::string_view text, const LocaleStrings& locale);

// A stored Text or NumFormat rewritten for the current locale: any punctuation
// that is not the locale's separator, ":" or the negative sign becomes the
// separator (in a text, the negative sign at the first or last position).
std::string LocaliseStoredText(std::string_view text, const LocaleStrings& locale);
std::string LocaliseStoredFormat(std::string_view text, const LocaleStrings& locale);

// The last `groups` groups of an address (at most 4 octets, 6 bytes), the
// highest written first. IPv4 octets are joined by the locale's separator.
std::string IpAddressToText(double value, int groups, const LocaleStrings& locale);
double TextToIpAddress(std::string_view text, int groups, const LocaleStrings& locale);
std::string MacAddressToText(double value, int groups);
double TextToMacAddress(std::string_view text, int groups);

} // namespace zelt
