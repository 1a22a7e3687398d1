/*
 * Checks number conversions in both directions: doubles to text, doubles into narrower fields, and
 * modem text to numbers and truth values. The tests run tables of cases through the functions. The
 * store and read functions report a refusal through their result and leave the target alone, which
 * is why targets start from a marker value such as 99 or 5. The locale separators outlast a test,
 * so a test that changes them sets them back before it ends.
 */
#include "model/conversions.h"

#include "core/localeinfo.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelt {
namespace {

TEST(NumberTextTest, FifteenSignificantDigitsWithoutExponent)
{
    struct Case { double value; const char* text; };
    // Digits past the fifteenth are rounded away and refilled with zeros: 123456789012345678 keeps
    // 123456789012346 and gains three zeros. Negative zero loses its sign.
    const Case cases[] = {
        {173.8, "173.8"},
        {85, "85"},
        {150.00625, "150.00625"},
        {150.0125, "150.0125"},
        {-0.25, "-0.25"},
        {0.1 + 0.2, "0.3"},             // the binary tail lies beyond 15 digits
        {2.0 / 3.0, "0.666666666666667"},
        {9.99999999999999999, "10"},    // a carry into a new digit
        {999999999999999.9, "1000000000000000"},
        {4294967295.0, "4294967295"},
        {123456789012345678.0, "123456789012346000"},
        {1e20, "100000000000000000000"},
        {-1.5e17, "-150000000000000000"},
        {1e-7, "0.0000001"},
        {-1.5e-10, "-0.00000000015"},
        {0, "0"},
        {-0.0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.text;

    EXPECT_EQ(NumberText(std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(NumberText(std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(NumberText(-173.8, ","), "-173,8");
    EXPECT_EQ(NumberText(85, ","), "85");
}

TEST(FixedTextTest, FixedPlacesInTheLocaleForm)
{
    struct Case { double value; int places; const char* text; };
    // Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. A negative value that
    // rounds to zero, such as -0.04 at one place, shows no sign.
    const Case cases[] = {
        {406.1, 6, "406.100000"}, {0, 6, "0.000000"}, {0.25, 0, "0"}, {2.5, 0, "2"}, {3.5, 0, "4"},
        {13.7, 1, "13.7"}, {-1.25, 1, "-1.2"}, {-0.04, 1, "0.0"}, {-0.0, 2, "0.00"}, {-56, 0, "-56"},
        {1234567.891, 2, "1234567.89"},
    };
    for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, c.places), c.text) << c.text;
    EXPECT_EQ(FixedText(std::numeric_limits<double>::infinity(), 1), "");
    SetLocaleSeparators(",", "~");
    EXPECT_EQ(FixedText(-13.7, 1), "~13,7");
    SetLocaleSeparators(".", "-");
}

TEST(StoreWholeTest, HalvesToEvenAndRefusesWhatDoesNotFit)
{
    struct Case { double value; bool stored; int16_t field; };
    // Rounding comes before the range check: 32767.5 goes to the even 32768 and is refused, while
    // -32768.5 goes to the even -32768 and still fits.
    const Case cases[] = {
        {2.5, true, 2}, {3.5, true, 4}, {-2.5, true, -2}, {0.4, true, 0},
        {32767.4, true, 32767}, {32767.5, false, 99}, {-32768.5, true, -32768}, {-32769, false, 99},
        {std::numeric_limits<double>::quiet_NaN(), false, 99},
        {std::numeric_limits<double>::infinity(), false, 99},
    };
    for (const Case& c : cases) {
        int16_t field = 99;
        EXPECT_EQ(StoreWhole(c.value, field), c.stored) << c.value;
        EXPECT_EQ(field, c.field) << c.value;
    }

    uint32_t id = 7;
    EXPECT_TRUE(StoreWhole(4294967295.0, id));
    EXPECT_EQ(id, 4294967295u);
    EXPECT_FALSE(StoreWhole(4294967296.0, id));
    EXPECT_FALSE(StoreWhole(-1.0, id));
    // Rounding gives 0 first, so an unsigned field accepts this negative value although it refuses
    // -1.
    EXPECT_TRUE(StoreWhole(-0.4, id));
    EXPECT_EQ(id, 0u);

    float single = 1;
    EXPECT_FALSE(StoreSingle(1e300, single));
    EXPECT_EQ(single, 1.0f);
    EXPECT_TRUE(StoreSingle(12345.5, single));
    EXPECT_EQ(single, 12345.5f);
}

TEST(ModemTextTest, ReadsWithPointWhateverTheLocale)
{
    // With a comma as the locale separator, "150,5" must still be refused below.
    SetLocaleSeparators(",", "-");
    double value = 5;
    EXPECT_TRUE(ReadModemNumber(" 150.500000 ", value));
    EXPECT_EQ(value, 150.5);
    EXPECT_TRUE(ReadModemNumber("-12", value));
    EXPECT_EQ(value, -12);
    value = 5;
    for (const char* text : {"150,5", "", "abc", "1.2.3", "12 34"}) {
        EXPECT_FALSE(ReadModemNumber(text, value)) << text;
        EXPECT_EQ(value, 5);
    }
    SetLocaleSeparators(".", "-");

    struct Case { const char* text; bool read; bool flag; };
    const Case cases[] = {
        {"1", true, true}, {"0", true, false}, {"-1", true, true}, {"0.0", true, false}, {"2.5", true, true},
        {"True", true, true}, {" FALSE ", true, false}, {"true", true, true}, {"yes", false, true}, {"", false, true},
    };
    for (const Case& c : cases) {
        // Starting from true shows both that an accepted false clears the flag and that refused
        // text leaves it set.
        bool flag = true;
        EXPECT_EQ(ReadModemTruth(c.text, flag), c.read) << c.text;
        EXPECT_EQ(flag, c.flag) << c.text;
    }

    EXPECT_EQ(DecimalText(-32768), "-32768");
    EXPECT_EQ(DecimalText(4294967295), "4294967295");
}

} // namespace
} // namespace zelt
