/*
 * Checks the rules that hang on a box's number kind: the defaults SetNumTypeDefaults writes, and
 * the small functions that tell which properties may be set, in which kind their values are typed
 * and with which pattern they are written. NumType picks the rule, while MaxLength also matters
 * for the address kinds, whose group count is worked out from it. Kinds outside the known range
 * keep their settings and fall back to plain byte rules.
 */
#include "enginecases.h"

#include <vector>

namespace zelt {
namespace {

class TypesInBothLocales : public BothLocales {};

TEST_P(TypesInBothLocales, EachKindGetsItsDefaults)
{
    const LocaleStrings& locale = GetParam();
    struct Row { int16_t kind; int16_t maxLength; const char* format; double min, max; const char* text; double steps[4]; };
    // The default length fits the longest text in the range: -32768 needs 6 characters and
    // 4294967295 needs 10. The steps are listed in the order Up/Down, PageUp/PageDown, Ctrl with
    // Up/Down, Ctrl with PageUp/PageDown. For decimal kinds they grow by tens, for hex kinds by
    // sixteens, and for the two dotted or coloned address kinds by 256, so each step moves one
    // group further left. A step of 0 means that key combination does nothing, as with Ctrl in the
    // byte kinds.
    const Row rows[] = {
        {DecimalByte, 3, "0", 0, 255, "0", {1, 10, 0, 0}},
        {SignedDecimalByte, 4, "0", -128, 127, "0", {1, 10, 0, 0}},
        {HexByte, 2, "00", 0, 255, "00", {1, 16, 0, 0}},
        {DecimalInteger, 5, "0", 0, 65535, "0", {1, 10, 100, 1000}},
        {SignedDecimalInteger, 6, "0", -32768, 32767, "0", {1, 10, 100, 1000}},
        {HexInteger, 4, "0000", 0, 65535, "0000", {1, 16, 256, 4096}},
        {DecimalLong, 10, "0", 0, 4294967295.0, "0", {1, 10, 100, 1000}},
        {SignedDecimalLong, 11, "0", -2147483648.0, 2147483647.0, "0", {1, 10, 100, 1000}},
        {HexLong, 8, "00000000", 0, 4294967295.0, "00000000", {1, 16, 256, 4096}},
        {RadioFrequency, 10, "0.000000", 100, 999, "100.000000", {0.01, 0.1, 1, 10}},
        {UserDecimal, 10, "0", 0, 4294967295.0, "0", {1, 10, 100, 1000}},
        {SignedUserDecimal, 11, "0", -2147483648.0, 2147483647.0, "0", {1, 10, 100, 1000}},
        {UserFloat, 32, "0.00", 0, 4294967295.0, "0.00", {0.01, 0.1, 1, 10}},
        {SignedUserFloat, 33, "0.00", -4294967295.0, 4294967295.0, "0.00", {0.01, 0.1, 1, 10}},
        {ASCII, 256, "a", 32, 126, "a", {0, 0, 0, 0}},
        {AlphaAddress, 8, "P", 0, 4294967295.0, "P", {1, 16, 256, 4096}},
        {IPAddress, 15, "0.0.0.0", 0, 4294967295.0, "0.0.0.0", {1, 256, 65536, 16777216}},
        {MACAddress, 17, "00:00:00:00:00:00", 0, 281474976710655.0, "00:00:00:00:00:00", {1, 256, 65536, 16777216}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // Start from a box whose every field differs, as after an earlier kind.
        NumberSettings s = DefaultsOf(HexLong, locale);
        s.NumFormat = "junk";
        s.Text = "junk";
        s.NumType = r.kind;
        // NumType has to be set before this call, which reads it to choose the defaults and leaves
        // it unchanged.
        SetNumTypeDefaults(s, locale);
        EXPECT_EQ(s.NumType, r.kind);
        EXPECT_EQ(s.MaxLength, r.maxLength);
        EXPECT_EQ(s.NumFormat, InLocale(r.format, locale));
        EXPECT_EQ(s.NumMin, r.min);
        EXPECT_EQ(s.NumMax, r.max);
        EXPECT_EQ(s.Text, InLocale(r.text, locale));
        EXPECT_EQ(s.NumIncUpDn, r.steps[0]);
        EXPECT_EQ(s.NumIncPageUpDn, r.steps[1]);
        EXPECT_EQ(s.NumIncCtrlUpDn, r.steps[2]);
        EXPECT_EQ(s.NumIncCtrlPageUpDn, r.steps[3]);
    }
}

TEST_P(TypesInBothLocales, PropertyValueRulesPerKind)
{
    const LocaleStrings& locale = GetParam();
    struct Row { int16_t kind; bool limits, steps; int16_t limitType, stepType; const char* pattern; };
    // pattern: the limit and step pattern; "*" stands for the box's NumFormat.
    const Row rows[] = {
        {DecimalByte, false, true, DecimalByte, DecimalInteger, "0"},
        {HexByte, false, true, HexByte, HexByte, "00"},
        {SignedDecimalLong, false, true, SignedDecimalLong, DecimalLong, "0"},
        {HexLong, false, true, HexLong, HexLong, "00000000"},
        {RadioFrequency, true, true, RadioFrequency, RadioFrequency, "*"},
        {UserDecimal, true, true, UserDecimal, DecimalInteger, "0"},
        {SignedUserFloat, true, true, SignedUserFloat, UserFloat, "*"},
        {ASCII, true, false, DecimalByte, DecimalInteger, "0"},
        {AlphaAddress, true, true, HexLong, HexLong, "00000000"},
        {IPAddress, true, true, IPAddress, IPAddress, "0.0.0.0"},
        {MACAddress, true, true, MACAddress, MACAddress, "00:00:00:00:00:00"},
        {20, true, true, DecimalByte, DecimalByte, "0"},
        {-1, true, true, DecimalByte, DecimalByte, "0"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        const NumberSettings s = DefaultsOf(r.kind, locale);
        // The box's NumFormat is already in the locale's form, so only the patterns written out in
        // the table go through InLocale.
        const std::string pattern = std::string(r.pattern) == "*" ? s.NumFormat : InLocale(r.pattern, locale);
        EXPECT_EQ(LimitsSettable(s), r.limits);
        EXPECT_EQ(StepsSettable(s), r.steps);
        EXPECT_EQ(LimitValueType(s), r.limitType);
        EXPECT_EQ(StepValueType(s), r.stepType);
        EXPECT_EQ(LimitValuePattern(s, locale), pattern);
        EXPECT_EQ(StepValuePattern(s, locale), pattern);
        // The rows with kinds 20 and -1 lie just outside this test on purpose, to reach the
        // fallback values.
        const bool known = r.kind >= 0 && r.kind < kNumTypeCount;
        EXPECT_EQ(NumFormatValueType(s), known ? r.kind : 0);
        EXPECT_EQ(MaxLengthValueType(s), known ? DecimalInteger : DecimalByte);
        EXPECT_EQ(MaxLengthValuePattern(s), "0");
        const bool address = r.kind == IPAddress || r.kind == MACAddress;
        // An address box builds its format pattern from its group count, like the limit pattern;
        // other known kinds use their own NumFormat, and unknown kinds get "0".
        EXPECT_EQ(NumFormatValuePattern(s, locale), address ? pattern : known ? s.NumFormat : "0");
    }
}

ZELT_IN_BOTH_LOCALES(TypesInBothLocales);

TEST(NumberTypes, AnUnknownKindKeepsItsSettings)
{
    NumberSettings s;
    s.NumType = 20;
    s.NumMin = 7;
    s.NumFormat = "0.0";
    SetNumTypeDefaults(s, kFullStop);
    EXPECT_EQ(s.NumType, 20);
    EXPECT_EQ(s.NumMin, 7);
    EXPECT_EQ(s.NumFormat, "0.0");
    // Kinds without address groups report 0, which stays distinct from the smallest address box
    // with 1.
    EXPECT_EQ(AddressGroupCount(s), 0);
}

TEST(NumberTypes, AddressGroupsFollowMaxLength)
{
    // {MaxLength, IPv4 octets, MAC groups}
    const int rows[][3] = {{-5, 1, 1}, {0, 1, 1}, {2, 1, 1}, {3, 1, 2}, {4, 2, 2}, {5, 2, 2}, {7, 2, 3},
                           {8, 3, 3}, {11, 3, 4}, {12, 4, 5}, {14, 4, 5}, {15, 4, 6}, {17, 5, 6}, {32767, 8192, 10923}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        NumberSettings s;
        s.MaxLength = static_cast<int16_t>(r[0]);
        s.NumType = IPAddress;
        EXPECT_EQ(AddressGroupCount(s), r[1]);
        s.NumType = MACAddress;
        EXPECT_EQ(AddressGroupCount(s), r[2]);
        s.NumType = UserDecimal;
        EXPECT_EQ(AddressGroupCount(s), 0);
    }
    // The value pattern of a two-octet box, under a comma locale.
    NumberSettings ip = DefaultsOf(IPAddress, kComma);
    // 7 characters hold two octets, so the pattern has two places instead of four.
    ip.MaxLength = 7;
    EXPECT_EQ(LimitValuePattern(ip, kComma), "0,0");
}

} // namespace
} // namespace zelt
