/*
 * Checks how text typed into a number box is trimmed to its valid part, brought into range and
 * stepped up or down. Table rows are written with a full stop; input and expected text are both
 * turned into the locale's form before a routine is called with the default settings of the row's
 * kind. The parameterized tests run once per locale through the instantiation at the end, the
 * plain ones under the full stop alone. Limits are changed on settings local to a test, so no
 * state passes from one test to the next.
 */
#include "enginecases.h"

#include "valtrix/numbercheck.h"

#include <vector>

namespace zelt {
namespace {

// The parameter is the locale, read with GetParam(). The suite takes its name from this class, so
// the instantiation below must name the same one.
class CheckInBothLocales : public BothLocales {};

// One table row: the number kind, the text as typed and the text expected back.
struct TextCase {
    int16_t kind;
    const char* text;
    const char* result;
};

// Texts and results are written with "." for the locale's separator.
void ExpectEach(const std::vector<TextCase>& cases, const LocaleStrings& locale,
                std::string (*routine)(std::string_view, const NumberSettings&, const LocaleStrings&))
{
    // The check and format routines share one signature, so either can be passed in. The trace
    // names kind and text, because a failure would otherwise point at the same line for every row.
    for (const TextCase& c : cases) {
        const std::string text = InLocale(c.text, locale);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text \"" << text << '"');
        EXPECT_EQ(routine(text, DefaultsOf(c.kind, locale), locale), InLocale(c.result, locale));
    }
}

TEST_P(CheckInBothLocales, CheckKeepsTheValidLeadingPart)
{
    // Three outcomes are told apart. A valid start is kept as typed, without range or padding; an
    // empty decimal byte stays empty; and text with no usable start generally falls back to the
    // kind's lowest value, such as -128 for "--5" or 100.000000 for a frequency. A second
    // separator spoils a frequency altogether, while a stray letter after 150.5 is merely cut off.
    // Passing the check does not make a number: "1-2" is kept here.
    ExpectEach({
        {DecimalByte, "12a3", "12"},
        {DecimalByte, "a12", "0"},
        {DecimalByte, "", ""},
        {SignedDecimalByte, "--5", "-128"},
        {SignedDecimalByte, "1-2", "1-2"},
        {HexByte, "ab", "AB"},
        {HexByte, "xyz", "00"},
        {HexInteger, "x", "0000"},
        {HexLong, "q", "00000000"},
        {HexLong, "12g4", "12"},
        {RadioFrequency, "150.5.2", "100.000000"},
        {RadioFrequency, "150.5x", "150.5"},
        {UserDecimal, "x", "0"},
        {UserFloat, "1.2.3", "0.00"},
        {SignedUserFloat, "--1", "-4294967295.00"},
        {SignedUserFloat, "-1.5x", "-1.5"},
        {ASCII, "ab\tc", "ab"},
        {ASCII, "\tab", "a"},
        {AlphaAddress, "AB1", "AB"},
        {AlphaAddress, "ab", "P"},
        {IPAddress, "192.168.1.1x", "192.168.1.1"},
        {IPAddress, "1.2.3.4.5.6", "1.2.3.4.5.6"},
        {IPAddress, "x1", "0.0.0.0"},
        {MACAddress, "0a:1b", "0A:1B"},
        {MACAddress, "g", "00:00:00:00:00:00"},
        {20, "7.5", "7"},
    }, GetParam(), CheckNumberText);
}

TEST_P(CheckInBothLocales, FormatBringsEachKindIntoRangeAndForm)
{
    // Formatting finishes what the check leaves open: empty text becomes a value, numbers are held
    // to the range and short ones are padded. "999x" is first cut to 999 and then held to 255, and
    // "1-2", which the check keeps, becomes 0. Hex kinds differ when too long: 1FF is held to FF
    // as a byte, but nine digits in a HexLong lose the last one instead of becoming FFFFFFFF.
    ExpectEach({
        {DecimalByte, "300", "255"},
        {DecimalByte, " 42", "42"},
        {DecimalByte, "", "0"},
        {DecimalByte, "-5", "0"},
        {DecimalByte, "12abc", "12"},
        {DecimalByte, "a12", "0"},
        {DecimalByte, "999x", "255"},  // the checked part is held to the range too
        {SignedDecimalByte, "-200", "-128"},
        {SignedDecimalByte, "200", "127"},
        {SignedDecimalByte, "1-2", "0"},
        {HexByte, "1FF", "FF"},
        {HexByte, "F", "0F"},
        {HexByte, "", "00"},
        {HexByte, "zz", "00"},
        {DecimalInteger, "70000", "65535"},
        {DecimalInteger, "65535", "65535"},
        {SignedDecimalInteger, "-40000", "-32768"},
        {HexInteger, "1abcd", "FFFF"},
        {HexInteger, "ABC", "0ABC"},
        {DecimalLong, "4294967296", "4294967295"},
        {SignedDecimalLong, "-2147483649", "-2147483648"},
        {HexLong, "ABC", "00000ABC"},
        {HexLong, "12g4", "00000012"},
        {HexLong, "123456789", "12345678"},
        {RadioFrequency, "150.5", "150.500000"},
        {RadioFrequency, "1000", "999.000000"},
        {RadioFrequency, "99", "100.000000"},
        {RadioFrequency, "", "100.000000"},
        {RadioFrequency, "433.9250004", "433.925000"},
        {UserDecimal, "007", "7"},
        {UserDecimal, "5000000000", "4294967295"},
        {SignedUserDecimal, "-5", "-5"},
        {UserFloat, "3.14159", "3.14"},
        {UserFloat, "-1", "0.00"},
        {SignedUserFloat, "-1.5", "-1.50"},
        {ASCII, "  ab", "ab"},
        {ASCII, "", ""},
        {ASCII, "ab\tc", "ab"},
        {AlphaAddress, "ab", "P"},
        {AlphaAddress, "AB1", "AB"},
        {IPAddress, "", "0.0.0.0"},
        {IPAddress, "1.2", "1.2.0.0"},
        {IPAddress, "192.168.1.1x", "192.168.1.1"},
        {MACAddress, "1:2:3", "01:02:03:00:00:00"},
        {MACAddress, "", "00:00:00:00:00:00"},
        {MACAddress, "0a:1b", "0A:1B:00:00:00:00"},
    }, GetParam(), FormatNumberText);
}

TEST_P(CheckInBothLocales, FormatUsesTheBoxLimits)
{
    const LocaleStrings& locale = GetParam();
    NumberSettings s = DefaultsOf(UserDecimal, locale);
    // Empty text counts as a value below the minimum, so the raised limit shows instead of 0.
    s.NumMin = 5;
    EXPECT_EQ(FormatNumberText("", s, locale), "5");
    s.NumMin = 0;
    s.NumMax = 10;
    EXPECT_EQ(FormatNumberText("99x", s, locale), "10");
    // A pattern with words still formats the limit.
    s.NumFormat = "0 Hz";
    EXPECT_EQ(FormatNumberText("50", s, locale), "10 Hz");
    s = DefaultsOf(AlphaAddress, locale);
    s.NumMax = 15;
    // The letters work as base 16 digits with P as 0 and A to O as 1 to 15. AA is therefore 17,
    // above the limit of 15, and comes back as O.
    EXPECT_EQ(FormatNumberText("AA", s, locale), "O");
    // The fixed kinds keep their own range whatever the box holds.
    s = DefaultsOf(DecimalByte, locale);
    // 100 lies above this limit but inside the byte's own 0 to 255, so it must come back
    // unchanged.
    s.NumMax = 50;
    EXPECT_EQ(FormatNumberText("100", s, locale), "100");
}

TEST(NumberSteps, StopAtALimitThenWrap)
{
    NumberSettings s = DefaultsOf(DecimalByte, kFullStop);
    struct Case { double value, step, result; };
    // A step that would pass a limit first stops on it, and the next one wraps: 250 + 10 gives
    // 255, then 255 + 10 gives 0. A value a fraction short of the limit already wraps, so 254.8 +
    // 0.5 gives 0 and not 255.
    const Case cases[] = {
        {250, 10, 255}, {255, 10, 0}, {5, -10, 0}, {0, -10, 255}, {250, 5, 255}, {100, 0.5, 100.5},
        {255, 0.5, 0}, {0, -0.5, 255}, {254.8, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " + " << c.step);
        EXPECT_EQ(AddNumberStep(c.value, c.step, s), c.result);
    }
}

TEST_P(CheckInBothLocales, StepKeysWalkEachKind)
{
    const LocaleStrings& locale = GetParam();
    struct Case { int16_t kind; const char* start; double step; std::vector<const char*> results; };
    // Each row lists the results of repeated presses of one key, so stopping and wrapping can be
    // seen in turn: FE + 16 gives FF, then 00. Empty text steps from 0. An address carries into
    // the next group, and P stepped down wraps to eight O's, the highest value by default.
    const Case cases[] = {
        {DecimalByte, "254", 1, {"255", "0", "1"}},
        {DecimalByte, "", 1, {"1"}},
        {DecimalInteger, "65530", 10, {"65535", "0"}},
        {SignedDecimalByte, "-127", -1, {"-128", "127"}},
        {HexByte, "FE", 16, {"FF", "00"}},
        {HexInteger, "FFF0", 256, {"FFFF", "0000"}},
        {HexLong, "FFFFFFFE", 1, {"FFFFFFFF", "00000000"}},
        {RadioFrequency, "150.000000", 0.01, {"150.010000"}},
        {RadioFrequency, "999.000000", 0.01, {"100.000000"}},
        {RadioFrequency, "998.000000", 10, {"999.000000", "100.000000"}},
        {UserFloat, "1.25", 0.1, {"1.35"}},
        {AlphaAddress, "P", -1, {"OOOOOOOO"}},
        {AlphaAddress, "O", 1, {"AP"}},
        {IPAddress, "0.0.0.255", 1, {"0.0.1.0"}},
        {IPAddress, "255.255.255.255", 16777216, {"0.0.0.0"}},
        {MACAddress, "00:00:00:00:00:FF", 1, {"00:00:00:00:01:00"}},
    };
    for (const Case& c : cases) {
        std::string text = InLocale(c.start, locale);
        const NumberSettings s = DefaultsOf(c.kind, locale);
        for (const char* expected : c.results) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " from \"" << text << "\" by " << c.step);
            // The result becomes the next start, so a wrong form or separator in one step also
            // upsets those after it.
            text = StepNumberText(text, s, c.step, locale);
            EXPECT_EQ(text, InLocale(expected, locale));
        }
    }
}

TEST(NumberSteps, AlphaAddressStepsOverTheWholeStationRange)
{
    NumberSettings s = DefaultsOf(AlphaAddress, kFullStop);
    // Unlike formatting, stepping does not stop at this limit: O is 15, and one more gives AP,
    // which is 16.
    s.NumMax = 15;
    EXPECT_EQ(StepNumberText("O", s, 1, kFullStop), "AP");
}

// Without this line the TEST_P bodies above would have no locale to run with; it runs each of them
// twice, named FullStop and Comma.
ZELT_IN_BOTH_LOCALES(CheckInBothLocales);

} // namespace
} // namespace zelt
