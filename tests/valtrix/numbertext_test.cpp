/*
 * Checks the conversions between a box's text and its value, and the smaller text helpers they
 * lean on. Most cases are written with a full stop and passed through InLocale, so the same table
 * holds for a comma locale. Reading goes from text to a double by the rules of the kind, and
 * writing goes back through the kind's format or, for hex and address kinds, through the low bits
 * of the value. The two directions are not exact inverses: reading keeps a number that is too
 * large for the kind, while writing a hex kind cuts it to the digits that fit.
 */
#include "enginecases.h"

#include "valtrix/numbertext.h"

#include <cmath>
#include <limits>

namespace zelt {
namespace {

class TextsInBothLocales : public BothLocales {};

TEST(NumberReader, ReadsLocaleDecimalsAndRefusesTheRest)
{
    struct Case { const char* text; bool ok; double value; };
    // At least one digit is needed, on either side of the separator: ".5" and "12." are read,
    // while "-", "." and "-." are refused. Blanks around the number are ignored, but a sign or
    // letter after a digit spoils the whole text.
    const Case cases[] = {
        {"12", true, 12},      {"-12.5", true, -12.5}, {".5", true, 0.5},  {"12.", true, 12},
        {" 7 ", true, 7},      {"", false, 0},         {"-", false, 0},    {".", false, 0},
        {"-.", false, 0},      {"abc", false, 0},      {"1.2.3", false, 0}, {"12a", false, 0},
        {"1-2", false, 0},     {"--5", false, 0},
    };
    for (const LocaleStrings& locale : {kFullStop, kComma}) {
        for (const Case& c : cases) {
            const std::string text = InLocale(c.text, locale);
            SCOPED_TRACE(text);
            // The odd starting value shows that a refused text leaves the caller's variable as it
            // was.
            double value = -99;
            EXPECT_EQ(ReadNumberText(text, locale, value), c.ok);
            EXPECT_EQ(value, c.ok ? c.value : -99);
        }
    }
    // A full stop is no separator under a comma locale.
    double value = 0;
    EXPECT_FALSE(ReadNumberText("1.5", kComma, value));
}

TEST(PatternFormatter, PlacesRoundingAndLiterals)
{
    struct Case { double value; const char* pattern; const char* text; };
    // A "0" place is written even when empty, a "#" place only when it has a digit: 0.5 under
    // "#.00" gives ".50", and 0 under "#" gives nothing. 0.125 and 0.375 are exact in binary and
    // so are true halves, going to the even neighbours 0.12 and 0.38. The sign is decided after
    // rounding, so -0.001 under two places loses it. NaN and infinity are written as zero would
    // be.
    const Case cases[] = {
        {433.9250004, "0.000000", "433.925000"},
        {433.925, "0.000000", "433.925000"},
        {150.01, "0.000000", "150.010000"},
        {0.125, "0.00", "0.12"},       // halves to even
        {0.375, "0.00", "0.38"},
        {2.5, "0", "2"},
        {3.5, "0", "4"},
        {-0.001, "0.00", "0.00"},      // no negative zero
        {-5, "0.00", "-5.00"},
        {4294967295.0, "0", "4294967295"},
        {1e20, "0", "100000000000000000000"},
        {7, "000", "007"},
        {1234, "00", "1234"},
        {0.5, "#.00", ".50"},
        {0, "#", ""},
        {5.5, ".00", "5.50"},
        {1.5, "0.0#", "1.5"},
        {1.25, "0.0#", "1.25"},
        {5, "0.##", "5"},
        {433.925, "0.000 MHz", "433.925 MHz"},
        {12, "(0)", "(12)"},
        {5, "a", "a"},                 // no digit place: only the pattern's own characters
        {-5, "a", "a"},
        {2.5, "", "2.5"},
        {-0.1, "", "-0.1"},
        {std::numeric_limits<double>::quiet_NaN(), "0.0", "0.0"},
        {std::numeric_limits<double>::infinity(), "0", "0"},
    };
    for (const LocaleStrings& locale : {kFullStop, kComma}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.value));
            // The pattern keeps its full stop under either locale; only the written number takes
            // the locale's separator.
            EXPECT_EQ(FormatWithPattern(c.value, c.pattern, locale), InLocale(c.text, locale));
        }
    }
    // The locale's own negative sign.
    EXPECT_EQ(FormatWithPattern(-3, "0", LocaleStrings{".", "~"}), "~3");
    // A pattern asking for many decimals is written in full.
    EXPECT_EQ(FormatWithPattern(1, "0." + std::string(400, '0'), kFullStop), "1." + std::string(400, '0'));
}

TEST_P(TextsInBothLocales, TextsAndValuesOfEachKind)
{
    const LocaleStrings& locale = GetParam();
    struct Case { int16_t kind; const char* text; double value; const char* written; };
    // text read gives value; value written gives `written`.
    const Case cases[] = {
        {DecimalByte, "", 0, "0"},
        {DecimalByte, "-", 0, "0"},
        {SignedDecimalInteger, "-123", -123, "-123"},
        {HexByte, "FF", 255, "FF"},
        {HexByte, "1ff", 511, "FF"},
        {HexInteger, "abc", 2748, "0ABC"},
        {HexLong, "FFFFFFFF", 4294967295.0, "FFFFFFFF"},
        {RadioFrequency, "433.500000", 433.5, "433.500000"},
        {UserFloat, "12.345", 12.345, "12.35"},  // 12.345 lies just above the half
        {ASCII, "65", 65, "a"},
        {ASCII, "ab", 0, "a"},
        {AlphaAddress, "P", 0, "P"},
        {AlphaAddress, "AP", 16, "AP"},
        {IPAddress, "192.168.0.10", 192 * 16777216.0 + 168 * 65536.0 + 10, "192.168.0.10"},
        {IPAddress, "1.2", 16777216.0 + 2 * 65536.0, "1.2.0.0"},
        {IPAddress, "256.1.1.1", 65536 + 256 + 1, "0.1.1.1"},
        {IPAddress, "300.0.0.0", 44 * 16777216.0, "44.0.0.0"},
        {IPAddress, "99999999999.1.2.3", 65536 + 2 * 256 + 3, "0.1.2.3"},
        {IPAddress, "x.y.1", 256, "0.0.1.0"},
        {MACAddress, "ff:ff:ff:ff:ff:ff", 281474976710655.0, "FF:FF:FF:FF:FF:FF"},
        {MACAddress, "1:2:3", 0x010203000000, "01:02:03:00:00:00"},
        {MACAddress, "G1:2", 0x010200000000, "01:02:00:00:00:00"},
        {20, "12.5", 12.5, "12"},  // an unknown kind reads and writes like UserDecimal with "0"
    };
    for (const Case& c : cases) {
        const std::string text = InLocale(c.text, locale);
        SCOPED_TRACE(c.kind);
        SCOPED_TRACE(text);
        NumberSettings s = DefaultsOf(c.kind, locale);
        // An unknown kind has no default format, so the case must supply one.
        if (c.kind == 20) s.NumFormat = "0";
        EXPECT_EQ(NumberTextToValue(text, s, false, locale), c.value);
        EXPECT_EQ(ValueToNumberText(c.value, s, false, locale), InLocale(c.written, locale));
    }
}

TEST_P(TextsInBothLocales, FrequencyValuesInHertz)
{
    const LocaleStrings& locale = GetParam();
    const NumberSettings s = DefaultsOf(RadioFrequency, locale);
    // With inHz set, the text stays in MHz and the value is a million times larger: 433.5 becomes
    // 433500000.
    EXPECT_EQ(NumberTextToValue(InLocale("433.500000", locale), s, true, locale), 433500000.0);
    EXPECT_EQ(ValueToNumberText(433500000.0, s, true, locale), InLocale("433.500000", locale));
    // Six decimals of a MHz reach down to one hertz, so the 0.4 Hz is rounded away.
    EXPECT_EQ(ValueToNumberText(433925000.4, s, true, locale), InLocale("433.925000", locale));
    // Without inHz the same number is taken as MHz.
    EXPECT_EQ(ValueToNumberText(433.5, s, false, locale), InLocale("433.500000", locale));
}

TEST_P(TextsInBothLocales, AddressesKeepTheirLowestGroups)
{
    const LocaleStrings& locale = GetParam();
    const double address = 192 * 16777216.0 + 168 * 65536.0 + 10;
    // Two groups mean the two lowest octets, here 0 and 10; the 192 and 168 are left out of the
    // text.
    EXPECT_EQ(IpAddressToText(address, 2, locale), InLocale("0.10", locale));
    // 5 * 256 + 6 = 1286.
    EXPECT_EQ(TextToIpAddress(InLocale("5.6", locale), 2, locale), 1286);
    EXPECT_EQ(IpAddressToText(address, 1, locale), "10");
    // A group count above four still writes the four octets an IPv4 address has.
    EXPECT_EQ(IpAddressToText(address, 9, locale), InLocale("192.168.0.10", locale));
    // -1 is taken as 32 bits that are all set, which makes every octet 255.
    EXPECT_EQ(IpAddressToText(-1, 4, locale), InLocale("255.255.255.255", locale));
    // A fraction is rounded with the whole value before the octets are taken.
    EXPECT_EQ(IpAddressToText(255.7, 4, locale), InLocale("0.0.1.0", locale));
    EXPECT_EQ(MacAddressToText(0x0A0B, 2), "0A:0B");
    // 255.7 rounds to 256 first, and that carries into the fifth group; rounding the last group by
    // itself would lose the carry.
    EXPECT_EQ(MacAddressToText(255.7, 6), "00:00:00:00:01:00");
    EXPECT_EQ(TextToMacAddress("0A:0B", 2), 0x0A0B);
    EXPECT_EQ(TextToMacAddress("", 0), 0);
}

TEST(NumberText, AnIpTextWithTheOtherSeparatorIsOnePiece)
{
    // Under a comma locale a text with full stops reads as one leading number.
    EXPECT_EQ(TextToIpAddress("192.168.0.10", 4, kComma), 192 * 16777216.0);
}

TEST(NumberText, HexKindsWriteTheLowBitsOfLargeValues)
{
    NumberSettings s = DefaultsOf(HexByte, kFullStop);
    // 300 is 0x12C, and two digits keep the 2C.
    EXPECT_EQ(ValueToNumberText(300, s, false, kFullStop), "2C");
    // A double this large is a multiple of a high power of two, so its low bits really are zero.
    // It fits no integer type, so it has to be reduced before any cast.
    EXPECT_EQ(ValueToNumberText(1e300, s, false, kFullStop), "00");
    s = DefaultsOf(HexInteger, kFullStop);
    EXPECT_EQ(ValueToNumberText(65536, s, false, kFullStop), "0000");
    // 255.5 is rounded before the digits are taken, giving 256, which is 0x0100.
    EXPECT_EQ(ValueToNumberText(255.5, s, false, kFullStop), "0100");
    EXPECT_EQ(ValueToNumberText(-1e30, s, false, kFullStop), "0000");
    s = DefaultsOf(HexLong, kFullStop);
    EXPECT_EQ(ValueToNumberText(255.7, s, false, kFullStop), "00000100");
    s = DefaultsOf(AlphaAddress, kFullStop);
    EXPECT_EQ(ValueToNumberText(-1, s, false, kFullStop), "");
}

TEST(NumberText, SeparatorPositions)
{
    // Positions count from 1, so a 0 in the arrays marks an unused slot and cannot be mistaken for
    // the first character.
    SeparatorInfo info = AnalyseSeparators("1.2.3.4.5", kFullStop);
    EXPECT_EQ(info.DecimalCount, 4);
    EXPECT_EQ(info.DecimalPos, (std::array<int, 4>{2, 4, 6, 8}));
    EXPECT_EQ(info.ColonCount, 0);
    EXPECT_EQ(info.ColonPos, (std::array<int, 6>{}));

    info = AnalyseSeparators("--a:b-:-", kComma);
    EXPECT_EQ(info.DecimalCount, 0);
    EXPECT_EQ(info.ColonCount, 2);
    EXPECT_EQ(info.ColonPos, (std::array<int, 6>{4, 7, 0, 0, 0, 0}));
    // The text holds four minus signs, but there are three slots, and the count stops with them;
    // the sign at position 8 is not reported.
    EXPECT_EQ(info.NegativeCount, 3);
    EXPECT_EQ(info.NegativePos, (std::array<int, 3>{1, 2, 6}));

    // Empty locale strings are never found.
    info = AnalyseSeparators("1.2-", LocaleStrings{"", ""});
    EXPECT_EQ(info.DecimalCount + info.NegativeCount, 0);
}

TEST(NumberText, StoredTextsFollowTheLocale)
{
    struct Case { const char* stored; const LocaleStrings& locale; const char* text; const char* format; };
    // In a stored text a foreign mark at either end becomes the minus sign and one in between
    // becomes the locale's separator: "a b!" turns into "a.b-". In a stored format the separator
    // is used at the ends too, since a format carries no sign. Letters, digits and colons are
    // kept.
    const Case cases[] = {
        {"-12,5", kFullStop, "-12.5", ".12.5"},
        {"-5", kFullStop, "-5", ".5"},
        {"1 000", kFullStop, "1.000", "1.000"},
        {"100.000000", kComma, "100,000000", "100,000000"},
        {"0.00", kComma, "0,00", "0,00"},
        {"~7~", kFullStop, "-7-", ".7."},
        {"a b!", kFullStop, "a.b-", "a.b."},
        {"0A:1B", kComma, "0A:1B", "0A:1B"},
        {"", kFullStop, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LocaliseStoredText(c.stored, c.locale), c.text);
        EXPECT_EQ(LocaliseStoredFormat(c.stored, c.locale), c.format);
    }
}

TEST(NumberText, NumFormatPatternUsesAFullStop)
{
    NumberSettings s;
    s.NumFormat = "0,00";
    // The comma is replaced because it is this locale's separator. Under a full-stop locale the
    // same comma is just a character of the format and stays.
    EXPECT_EQ(NumFormatPattern(s, kComma), "0.00");
    EXPECT_EQ(NumFormatPattern(s, kFullStop), "0,00");
    s.NumFormat = "0.00";
    EXPECT_EQ(NumFormatPattern(s, kFullStop), "0.00");
}

ZELT_IN_BOTH_LOCALES(TextsInBothLocales);

} // namespace
} // namespace zelt
