// The locale's decimal separator and negative sign, read once at start-up.
#pragma once

#include "core/corehelpers.h"

#include <string>

namespace zelt {

// Set once by the program's entry routine (and by tests); read by the number
// conversions of settings and parameter files. Always exactly one byte each.
extern std::string LocaleDecimalSeparator;
extern std::string LocaleNegativeSign;

// ReadLocaleInfo for the locale this process runs under (the user's environment).
std::string ReadThreadLocaleInfo(int infoType);

// Sets both texts; an empty or longer text falls back to "." and "-".
void SetLocaleSeparators(const std::string& decimalSeparator, const std::string& negativeSign);

// Reads both texts from the process locale (what the entry routine does).
void LoadLocaleSeparators();

// The order of day, month and year in a locale's short dates: "DMY", "MDY" or
// "YMD" ("MDY" when the locale or its date format cannot be read).
std::string ReadLocaleDateOrder(const std::string& localeName);

// The order for the user's locale: read from the process locale on first use,
// or as set (an empty order reads the locale again).
std::string LocaleDateOrder();
void SetLocaleDateOrder(const std::string& order);

} // namespace zelt
