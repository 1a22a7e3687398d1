// Shared pieces of the number engine tests: the two locales every table runs
// under, and texts written with "." turned into the locale's form.
#pragma once

#include "valtrix/numbertypes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace zelt {

inline const LocaleStrings kFullStop{".", "-"};
inline const LocaleStrings kComma{",", "-"};

// A text written with "." as the decimal (and IPv4) separator, in the locale's form.
inline std::string InLocale(std::string_view text, const LocaleStrings& locale)
{
    std::string out;
    for (char c : text) {
        if (c == '.') out += locale.LocaleDecimalSeparator;
        else out += c;
    }
    return out;
}

// The settings a box of the kind gets when its NumType is set.
inline NumberSettings DefaultsOf(int16_t kind, const LocaleStrings& locale)
{
    NumberSettings settings;
    settings.NumType = kind;
    SetNumTypeDefaults(settings, locale);
    return settings;
}

inline void PrintTo(const LocaleStrings& locale, std::ostream* os)
{
    *os << '"' << locale.LocaleDecimalSeparator << "\" " << '"' << locale.LocaleNegativeSign << '"';
}

// Tests that run under the full-stop and the comma locale derive a fixture of
// their own file from this and instantiate it with ZELT_IN_BOTH_LOCALES.
class BothLocales : public ::testing::TestWithParam<LocaleStrings> {};

inline std::string LocaleName(const ::testing::TestParamInfo<LocaleStrings>& info)
{
    return info.param.LocaleDecimalSeparator == "," ? "Comma" : "FullStop";
}

#define ZELT_IN_BOTH_LOCALES(fixture) \
    INSTANTIATE_TEST_SUITE_P(Locales, fixture, ::testing::Values(kFullStop, kComma), LocaleName)

} // namespace zelt
