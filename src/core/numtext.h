// Numbers to and from text without the C or Qt locale: the program's own
// separator strings decide, so a number means the same on every PC.
#pragma once

#include "core/corehelpers.h"

#include <string>
#include <string_view>

namespace zelt {

// Text to double in the current locale's form: blanks around it, an optional
// sign (the locale's negative sign, "-" or "+"), digits with at most one
// LocaleDecimalSeparator, an optional exponent ("E", sign, digits). Returns false,
// leaving the value alone, for anything else or a result out of range.
bool LocaleTextToDouble(std::string_view text, double& value);

// A number with the pattern "0": the nearest whole number, halves to even.
std::string FormatWholeNumber(double value);

} // namespace zelt
