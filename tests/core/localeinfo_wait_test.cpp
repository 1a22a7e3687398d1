/*
 * Checks the locale lookups, number text and the Wait function. Separators, date order, wait clock
 * and event hook are state shared by the process, so the tests that change them put them back.
 * Locales that may not be installed are tried first and skipped when absent.
 */
#include "core/localeinfo.h"
#include "core/numtext.h"
#include "core/wait.h"
#include "support/fakeclock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <utility>

namespace zelt {
namespace {

TEST(LocaleInfo, AlwaysOneByteForTheTwoKnownTypes)
{
    EXPECT_EQ(ReadLocaleInfo("C", kLocaleDecimalSeparator), ".");
    EXPECT_EQ(ReadLocaleInfo("C", kLocaleNegativeSign), "-"); // "C" has none: falls back
    EXPECT_EQ(ReadLocaleInfo("C", 9999), "");
    EXPECT_EQ(ReadLocaleInfo("no_SUCH.locale", kLocaleDecimalSeparator), ".");
    EXPECT_EQ(ReadThreadLocaleInfo(kLocaleDecimalSeparator).size(), 1u);
    EXPECT_EQ(ReadThreadLocaleInfo(kLocaleNegativeSign).size(), 1u);
    // Where a comma locale is installed, it is read as such.
    if (locale_t de = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", nullptr)) {
        // The handle only proves that the locale exists; ReadLocaleInfo is given the name, so it
        // can be freed at once.
        freelocale(de);
        EXPECT_EQ(ReadLocaleInfo("de_DE.UTF-8", kLocaleDecimalSeparator), ",");
    }
}

TEST(LocaleInfo, SeparatorsAreNeverEmpty)
{
    SetLocaleSeparators("", "");
    EXPECT_EQ(LocaleDecimalSeparator, ".");
    EXPECT_EQ(LocaleNegativeSign, "-");
    SetLocaleSeparators(",", "-");
    EXPECT_EQ(LocaleDecimalSeparator, ",");
    SetLocaleSeparators(".", "-");
}

TEST(LocaleInfo, DateOrderFromTheLocalesShortDate)
{
    EXPECT_EQ(ReadLocaleDateOrder("C"), "MDY"); // "%m/%d/%y"
    EXPECT_EQ(ReadLocaleDateOrder("no_SUCH.locale"), "MDY");
    for (const auto& [name, order] : {std::pair{"de_DE.UTF-8", "DMY"}, std::pair{"en_GB.UTF-8", "DMY"},
                                      std::pair{"sv_SE.UTF-8", "YMD"}, std::pair{"en_US.UTF-8", "MDY"}}) {
        if (locale_t loc = newlocale(LC_TIME_MASK, name, nullptr)) {
            freelocale(loc);
            EXPECT_EQ(ReadLocaleDateOrder(name), order) << name;
        }
    }
    SetLocaleDateOrder("YMD");
    EXPECT_EQ(LocaleDateOrder(), "YMD");
    // A value that is no valid order drops the override set before it.
    SetLocaleDateOrder("DM"); // not an order: the process locale again
    EXPECT_EQ(LocaleDateOrder(), ReadLocaleDateOrder(""));
    SetLocaleDateOrder("");
}

TEST(NumberText, ConvertsInTheGivenLocaleOnly)
{
    struct Case { const char* text; const char* dec; bool ok; double value; };
    const Case cases[] = {
        {"-0,25", ",", true, -0.25}, {" 12.5 ", ".", true, 12.5}, {"+5", ".", true, 5},
        {"1E+20", ".", true, 1e20}, {"1E,20", ",", false, 0}, {"12,5", ".", false, 0},
        {"", ".", false, 0}, {"abc", ".", false, 0}, {"1.2.3", ".", false, 0},
        {"1e999", ".", false, 0}, {".5", ".", true, 0.5}, {"-", ".", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 42 marks an untouched output: a failed conversion must leave the caller's value alone.
        // Overflow such as 1e999 counts as a failure too.
        double v = 42;
        EXPECT_EQ(TextToDouble(c.text, c.dec, "-", v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 42);
    }
    EXPECT_EQ(FormatWholeNumber(2.5), "2");
    EXPECT_EQ(FormatWholeNumber(3.5), "4");
    EXPECT_EQ(FormatWholeNumber(-0.4), "0");
}

// From 86399.95 a wait of 0.1 s ends 0.05 s into the next day. The clock starts again at 0, so a
// plain comparison with 86400.05 would never be met.
TEST(Wait, CountsOnAcrossMidnight)
{
    test::FakeClock clock(86400 - 0.05, 0.001);
    test::ScopedWaitClock use(clock);
    Wait(0.1, false);
    EXPECT_NEAR(clock.SecondsSinceMidnight(), 0.05, 0.0025);
}

TEST(Wait, ProcessesEventsOnlyWhenAsked)
{
    test::FakeClock clock(1000, 0.01);
    test::ScopedWaitClock use(clock);
    int ticks = 0;
    // The hook refers to the local ticks, so it has to be cleared before the test returns.
    SetProcessEventsHook([&] { ++ticks; });
    Wait(0.1, false);
    EXPECT_EQ(ticks, 0);
    Wait(0.1, true);
    EXPECT_GT(ticks, 0);
    ticks = 0;
    // A wait of zero or less returns without processing events, even when asked to.
    Wait(0, true);
    Wait(-1, true);
    EXPECT_EQ(ticks, 0);
    SetProcessEventsHook({});
}

} // namespace
} // namespace zelt
