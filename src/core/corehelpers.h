// The few helpers that the program and the Valtrix library each carry a copy of.
// One source set, compiled into each deliverable under its own namespace: the
// program builds it as zelt::, the library defines ZELT_HELPERS_NS=valtrix.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#ifndef ZELT_HELPERS_NS
#define ZELT_HELPERS_NS zelt
#endif

namespace ZELT_HELPERS_NS {

// Locale information types asked of the OS.
inline constexpr int kLocaleDecimalSeparator = 14;
inline constexpr int kLocaleNegativeSign = 81;

// The text the OS gives for a locale and an information type. The locale is a
// locale name ("de_DE.UTF-8", "C"); the empty name means the locale the user's
// environment chooses. Types 14 and 81 always give exactly one byte ("." and "-"
// when the locale has nothing usable); any other type gives the empty text.
std::string ReadLocaleInfo(const std::string& localeName, int infoType);

// Byte image: one byte value per 16-bit element. Reads outside the array count as 0.
double GetLongBE(std::span<const int16_t> image, int index);

std::string ByteToHex2(int value);
// Eight hex digits of the value rounded to a whole number (halves to even), as
// a 32-bit number: negative values give their two's complement.
std::string DoubleToHex8(double value);

// Hex text read at a fixed width: the first 1, 2, 4 or 8 characters, padded on
// the left with "0"; either case; a character that is no hex digit counts as 0.
int HexDigitValue(std::string_view text);
int HexByteValue(std::string_view text);
int32_t HexWordValue(std::string_view text);
double HexLongValue(std::string_view text);

// The low 3, 4 or 6 hex digits, upper case, of the quotients truncated toward zero.
std::string ToHex3(int32_t value);
std::string ToHex4(int32_t value);
std::string ToHex6(int32_t value);

// Text to double with the given separators, without the C locale: blanks around
// it, an optional sign (the negative sign given, "-" or "+"), digits with at most
// one decimal separator, an optional exponent ("E", sign, digits). Returns false,
// leaving the value alone, for anything else (empty text, a lone sign or
// separator, letters) or a result out of range.
bool TextToDouble(std::string_view text, std::string_view decimalSeparator, std::string_view negativeSign,
                  double& value);

// VKP address letters of a unit ID and back.
std::string IdToLetters(double id);
double LettersToId(std::string_view letters);

bool IsLowerChar(std::string_view text);
bool IsUpperChar(std::string_view text);
bool IsDigitChar(std::string_view text);

} // namespace ZELT_HELPERS_NS
