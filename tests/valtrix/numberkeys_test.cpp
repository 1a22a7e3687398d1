/*
 * Checks FilterNumberKey, which turns one pressed key into the character a number box takes, or
 * into 0 when the key is refused. The answer depends on the text, the selection the key would
 * replace, the number settings and the locale strings. The Filter helper builds a kind's default
 * settings and puts text and key into the locale's form, so one table of cases can serve different
 * separators. The plain tests further down call the filter directly, because they need a hand-set
 * character range, a format letter or a key that must not be translated.
 */
#include "enginecases.h"

#include "valtrix/numberkeys.h"

namespace zelt {
namespace {

class KeysInBothLocales : public BothLocales {};

int16_t Filter(int16_t kind, std::string_view text, int selStart, int selLength, int key, const LocaleStrings& locale,
               int16_t maxLength = -1)
{
    NumberSettings s = DefaultsOf(kind, locale);
    // A negative maxLength keeps the kind's default. For an address kind the length also sets the
    // number of groups: 3 leaves an IPAddress box with one octet.
    if (maxLength >= 0) s.MaxLength = maxLength;
    const std::string localText = InLocale(text, locale);
    // The key has to follow the text into the locale. Under a comma locale an untranslated '.'
    // would be refused as an ordinary character.
    const int localKey = key == '.' ? locale.LocaleDecimalSeparator[0] : key;
    return FilterNumberKey({localText, selStart, selLength}, static_cast<int16_t>(localKey), s, locale);
}

TEST_P(KeysInBothLocales, EditingKeysPassAndControlKeysDropInEveryKind)
{
    // The range runs past the known kinds 0 to 17 at both ends, so unknown kinds must obey the
    // same rule.
    for (int16_t kind = -1; kind <= 20; ++kind) {
        SCOPED_TRACE(kind);
        for (int key : {8, 9, 13}) EXPECT_EQ(Filter(kind, "12", 2, 0, key, GetParam()), key);
        // The ASCII kind passes this as well because its default range starts at 32; a range
        // reaching lower would let 22 through.
        for (int key : {3, 22, 24, 27, 0}) EXPECT_EQ(Filter(kind, "12", 2, 0, key, GetParam()), 0);
    }
}

TEST_P(KeysInBothLocales, RulesOfEachKind)
{
    const LocaleStrings& locale = GetParam();
    const int sep = locale.LocaleDecimalSeparator[0];
    // A "." key or text stands for the locale's separator; result -1: the key itself.
    struct Case { int16_t kind; const char* text; int selStart, selLength; int key; int result; int16_t maxLength = -1; };
    const Case cases[] = {
        {HexByte, "", 0, 0, 'a', 'A'},
        {HexByte, "", 0, 0, 'f', 'F'},
        {HexByte, "", 0, 0, 'g', 0},
        {HexByte, "", 0, 0, '-', 0},
        {HexLong, "", 0, 0, '7', '7'},
        {DecimalByte, "1", 1, 0, '5', '5'},
        {DecimalByte, "1", 1, 0, '-', 0},
        {DecimalByte, "1", 1, 0, '.', 0},
        {DecimalByte, "1", 1, 0, 'a', 0},
        {UserDecimal, "1", 1, 0, '-', 0},
        {UserDecimal, "1", 1, 0, '.', 0},
        {20, "1", 1, 0, '5', '5'},  // an unknown kind takes digits only
        {20, "1", 1, 0, '-', 0},
        {-3, "1", 1, 0, '.', 0},
        // Rule S
        {SignedDecimalInteger, "12", 0, 0, '-', '-'},
        {SignedDecimalInteger, "12", 1, 0, '-', 0},
        {SignedDecimalInteger, "-12", 0, 0, '-', 0},
        {SignedDecimalInteger, "-12", 0, 2, '-', '-'},
        {SignedDecimalByte, "", 0, 0, '-', '-'},
        {SignedUserDecimal, "5", 0, 0, '-', '-'},
        {SignedDecimalLong, "5", 0, 1, '-', '-'},
        // Rule D
        {UserFloat, "12", 2, 0, '.', sep},
        {UserFloat, "12", 0, 0, '.', sep},
        {UserFloat, "12.5", 0, 0, '.', 0},
        {UserFloat, "12.5", 2, 0, '.', 0},
        {UserFloat, "12.5", 4, 0, '.', 0},
        {UserFloat, "12.5", 2, 2, '.', sep},
        {UserFloat, "12.5", 1, 2, '.', sep},
        {UserFloat, "12.5", 3, 1, '.', 0},
        {RadioFrequency, "433", 3, 0, '.', sep},
        {RadioFrequency, "433", 3, 0, '-', 0},
        {SignedUserFloat, "-12", 3, 0, '.', sep},
        {SignedUserFloat, "12", 0, 0, '-', '-'},
        // Rule G, IPv4 with four octets
        {IPAddress, "192.168", 7, 0, '.', sep},
        {IPAddress, "192.168", 7, 0, ' ', sep},
        {IPAddress, "192.168", 0, 0, '.', 0},
        {IPAddress, "192.168", 4, 0, '.', 0},
        {IPAddress, "192.168", 3, 0, '.', 0},
        {IPAddress, "192.168", 7, 0, 'a', 0},
        {IPAddress, "192.168", 7, 0, '-', 0},
        {IPAddress, "12.34.56.78", 11, 0, '.', 0},
        {IPAddress, "12.34.56.78", 1, 3, '.', sep},
        {IPAddress, "12.34.56.78", 3, 4, '.', 0},
        // One octet: a separator only in place of a selected one.
        {IPAddress, "12", 2, 0, '.', 0, 3},
        {IPAddress, "12.3", 4, 0, '.', 0, 3},
        {IPAddress, "12.3", 1, 2, '.', sep, 3},
        // MAC
        {MACAddress, "", 0, 0, 'b', 'B'},
        {MACAddress, "0A", 2, 0, ' ', ':'},
        {MACAddress, "0A", 2, 0, ':', ':'},
        {MACAddress, "0A:", 3, 0, ':', 0},
        {MACAddress, "0A:0B:0C:0D:0E", 14, 0, ' ', ':'},
        {MACAddress, "0A:0B:0C:0D:0E:0F", 17, 0, ' ', 0},
        {MACAddress, "0A:0B:0C:0D:0E:0F", 1, 3, ':', ':'},
        {MACAddress, "0A", 2, 0, 'g', 0},
        // AlphaAddress
        {AlphaAddress, "", 0, 0, 'p', 'P'},
        {AlphaAddress, "", 0, 0, 'A', 'A'},
        {AlphaAddress, "", 0, 0, 'Q', 0},
        {AlphaAddress, "", 0, 0, '1', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " text " << c.text << " sel " << c.selStart << "+"
                                        << c.selLength << " key " << static_cast<char>(c.key));
        EXPECT_EQ(Filter(c.kind, c.text, c.selStart, c.selLength, c.key, locale, c.maxLength), c.result);
    }
}

ZELT_IN_BOTH_LOCALES(KeysInBothLocales);

TEST(KeyFilter, AsciiCaseFollowsNumFormatAndCodesFollowTheRange)
{
    // The default format here is "a", which lowers letters; "A" raises them and an empty format
    // leaves their case alone.
    NumberSettings s = DefaultsOf(ASCII, kFullStop);
    const TextBoxView box{"", 0, 0};
    EXPECT_EQ(FilterNumberKey(box, 'Q', s, kFullStop), 'q');
    EXPECT_EQ(FilterNumberKey(box, '.', s, kFullStop), '.');
    // 127 lies just above the default maximum of 126, and 22 below the default minimum of 32.
    EXPECT_EQ(FilterNumberKey(box, 127, s, kFullStop), 0);
    EXPECT_EQ(FilterNumberKey(box, 22, s, kFullStop), 0);
    s.NumFormat = "A";
    EXPECT_EQ(FilterNumberKey(box, 'q', s, kFullStop), 'Q');
    s.NumFormat = "";
    EXPECT_EQ(FilterNumberKey(box, 'q', s, kFullStop), 'q');
    EXPECT_EQ(FilterNumberKey(box, 'Q', s, kFullStop), 'Q');
    // 48 to 57 are the codes of '0' to '9', so this range makes a digits-only box of the ASCII
    // kind.
    s.NumMin = 48;
    s.NumMax = 57;
    EXPECT_EQ(FilterNumberKey(box, '5', s, kFullStop), '5');
    EXPECT_EQ(FilterNumberKey(box, 'a', s, kFullStop), 0);
    // A range that reaches below 32 lets the clipboard shortcuts through.
    s.NumMin = 0;
    s.NumMax = 255;
    EXPECT_EQ(FilterNumberKey(box, 22, s, kFullStop), 22);
    s.NumFormat = "A";
    EXPECT_EQ(FilterNumberKey(box, 0xE9, s, kFullStop), 0xC9); // e acute in Latin-1
}

TEST(KeyFilter, AFullStopIsNoSeparatorUnderACommaLocale)
{
    // The filter is called directly because the Filter helper would turn the '.' into a ','.
    const NumberSettings s = DefaultsOf(UserFloat, kComma);
    EXPECT_EQ(FilterNumberKey({"12", 2, 0}, '.', s, kComma), 0);
    EXPECT_EQ(FilterNumberKey({"12", 2, 0}, ',', s, kComma), ',');
}

TEST(KeyFilter, SelectionsReachingPastTheTextAreSafe)
{
    const NumberSettings s = DefaultsOf(IPAddress, kFullStop);
    // A selection starting behind the three characters acts like a caret at the end, where a
    // second separator is allowed.
    EXPECT_EQ(FilterNumberKey({"1.2", 40, 10}, '.', s, kFullStop), '.');
    EXPECT_EQ(FilterNumberKey({"1.2", -5, -5}, '5', s, kFullStop), '5');
}

} // namespace
} // namespace zelt
