// The number conversions every part of the data model shares: whole numbers
// with halves to even, narrowing that refuses what does not fit, and the
// "number text" of a double. Nothing here follows the C or Qt locale.
#pragma once

#include "core/textutil.h"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zelt {

// The decimal separator of every number the modem sends or receives.
inline constexpr std::string_view kModemDecimalSeparator = ".";

// The nearest whole number, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

// True when the double lies in the range of T (bounds included; NaN never does).
template <std::integral T>
bool FitsIn(double value)
{
    return value >= static_cast<double>(std::numeric_limits<T>::min()) &&
           value <= static_cast<double>(std::numeric_limits<T>::max());
}

// Stores the value taken to the nearest whole number (halves to even) into the
// field and returns true; a value whose whole number does not fit the field's
// type, or that is not finite, leaves the field alone and returns false.
template <std::integral T>
bool StoreWhole(double value, T& field)
{
    const double whole = RoundHalfEven(value);
    if (!FitsIn<T>(whole)) return false;
    field = static_cast<T>(whole);
    return true;
}

// The same for a single-precision field (no rounding to whole numbers).
inline bool StoreSingle(double value, float& field)
{
    if (std::isnan(value) || std::fabs(value) > std::numeric_limits<float>::max()) return false;
    field = static_cast<float>(value);
    return true;
}

// Number text: the double in decimal digits with at most 15 significant digits,
// no leading blank, no trailing zeros in the fraction and no separator for a
// whole number ("173.8", "85", "-0.25"); never an exponent. The separator is
// "." for modem text; display and files pass the locale's (LocaleDecimalSeparator).
// A value that is not finite gives the empty text.
std::string NumberText(double value, std::string_view decimalSeparator = kModemDecimalSeparator);

// A number for display and files with a fixed count of places after the
// separator and at least one digit before it (the patterns "0.0", "##0.000000"):
// the nearest such text, the locale's separator and negative sign, never a
// minus sign on a text of zeros. A value that is not finite gives the empty text.
std::string FixedText(double value, int places);

// A number as the modem writes it: blanks around it allowed, "." as separator,
// "-" or "+" in front, an optional exponent. Returns false, leaving the value
// alone, for text that is not a number.
bool ReadModemNumber(std::string_view text, double& value);

// A truth value as the modem writes it: a number (any number but 0 is true) or
// the word true or false in any letter case. Returns false, leaving the flag
// alone, for anything else.
bool ReadModemTruth(std::string_view text, bool& flag);


// A whole number in decimal digits with a leading "-" when negative.
std::string DecimalText(int64_t value);

// The radio link rate in baud of a RADIO_RATE setting: 0 is 4800, 2 and 3 are
// 19200, 4 is 38400 and any other value 9600.
int32_t RadioRateBaud(int32_t radioRate);

} // namespace zelt
