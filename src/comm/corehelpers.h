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
std::string DoubleToHex8(double value);

// VKP address letters of a unit ID and back.
std::string IdToLetters(double id);
double LettersToId(std::string_view letters);

bool IsLowerChar(std::string_view text);
bool IsUpperChar(std::string_view text);
bool IsDigitChar(std::string_view text);

} // namespace ZELT_HELPERS_NS
