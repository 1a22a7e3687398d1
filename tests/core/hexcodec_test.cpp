/*
 * Checks the conversions between numbers, hex text, byte images and address letters. Unsigned
 * 32-bit values travel as double, which holds 4294967295 exactly, and an image is an int16_t
 * vector with one byte per element. Functions that write into an image take a start index and
 * return the index where the next item would go; nothing is stored outside the image.
 */
#include "core/hexcodec.h"
#include "core/localeinfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelt {
namespace {

std::vector<int16_t> Values(const std::vector<int16_t>& image, int count)
{
    return std::vector<int16_t>(image.begin(), image.begin() + count);
}

// Short text is filled up with zeros on the left, long text is cut after the width: "ABC" as a
// byte reads AB, 171, but as a word 0ABC, 2748. A character that is no hex digit counts as 0, so
// "G1" is 1.
TEST(HexDecoders, ReadOnlyTheirWidthPaddedOnTheLeft)
{
    struct Case { const char* text; double byte, word, lng; };
    const Case cases[] = {
        {"A", 10, 10, 10},
        {"ABC", 171, 2748, 2748},
        {"", 0, 0, 0},
        {"G1", 1, 1, 1},
        {"ff", 255, 255, 255},
        {"FFFFFFFF", 255, 65535, 4294967295.0},
        {"12345678AB", 0x12, 0x1234, 0x12345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HexByteValue(c.text), c.byte);
        EXPECT_EQ(HexWordValue(c.text), c.word);
        EXPECT_EQ(HexLongValue(c.text), c.lng);
    }
    EXPECT_EQ(HexDigitValue("z"), 0);
    EXPECT_EQ(HexDigitValue("e"), 14);
}

TEST(HexEncoders, FixedDigitsUpperCaseLowDigitsOfLargerValues)
{
    EXPECT_EQ(ByteToHex2(255), "FF");
    EXPECT_EQ(ByteToHex2(256), "00");
    EXPECT_EQ(ByteToHex2(15), "0F");
    EXPECT_EQ(ByteToHex2(-1), "0F");
    EXPECT_EQ(ToHex3(384), "180");
    EXPECT_EQ(ToHex3(4096), "000");
    EXPECT_EQ(ToHex4(0xBEEF), "BEEF");
    EXPECT_EQ(ToHex6(0x12345678), "345678");
    EXPECT_EQ(DoubleToHex8(4294967295.0), "FFFFFFFF");
    EXPECT_EQ(DoubleToHex8(-1), "FFFFFFFF");
    // Negative values come out as 32-bit two's complement, so -1 and 4294967295 share the same
    // eight digits.
    EXPECT_EQ(DoubleToHex8(-2147483648.0), "80000000");
    EXPECT_EQ(DoubleToHex8(16), "00000010");
    EXPECT_EQ(DoubleToHex8(180150000), "0ABCDEF0");
    // A fraction is rounded with the whole value, halves to even.
    EXPECT_EQ(DoubleToHex8(255.7), "00000100");
    EXPECT_EQ(DoubleToHex8(15.5), "00000010");
    EXPECT_EQ(DoubleToHex8(14.5), "0000000E");
    EXPECT_EQ(DoubleToHex8(-0.7), "FFFFFFFF");
    EXPECT_EQ(TextToHexDump("AB"), "41 42 ");
    // The explicit length keeps the NUL byte, at which a plain C string would end.
    EXPECT_EQ(TextToHexDump(std::string("\xff\0", 2)), "FF 00 ");
    EXPECT_EQ(TextToHexDump(""), "");
}

// A comma or space ends a single digit, while CR and LF are skipped without ending it: "1\r\n2"
// joins to 0x12, 18, but "1 2" gives 1 and 2. In "123" the pair 12 is followed by a lone 3.
TEST(HexTextToBytes, ReadsPairsSingleDigitsAndSkipsTheRest)
{
    struct Case { const char* text; std::vector<int16_t> values; };
    const Case cases[] = {
        {" a,b c0ffee 1", {10, 11, 192, 255, 238, 1}},
        {"01 2 ab,C", {1, 2, 171, 12}},
        {"0102", {1, 2}},
        {"1 2 3", {1, 2, 3}},
        {"123", {18, 3}},
        {"1\r\n2", {18}},
        {"xyz!", {}},
        {"1,,2", {1, 2}},
        {"1  2", {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int16_t> image(16, -1);
        const int32_t end = HexTextToBytes(image, c.text, 3);
        ASSERT_EQ(end, 3 + static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(std::vector<int16_t>(image.begin() + 3, image.begin() + end), c.values);
        EXPECT_EQ(image[2], -1);
    }
}

TEST(HexTextToBytes, CountsButDoesNotStoreValuesPastTheEnd)
{
    std::vector<int16_t> image(2, 0);
    // The result can lie past the image: four values from index 1 give 5, though only element 1
    // exists to take one. SplitHexList stops counting at the end instead.
    EXPECT_EQ(HexTextToBytes(image, "01 02 03 04", 1), 5);
    EXPECT_EQ(image, (std::vector<int16_t>{0, 1}));
}

TEST(SplitHexList, StopsAtTheArrayEndAndHandlesSingleAndEmptyItems)
{
    std::vector<int16_t> two(2, 0);
    EXPECT_EQ(SplitHexList(two, "01,02,03", 0, ","), 2);
    EXPECT_EQ(two, (std::vector<int16_t>{1, 2}));

    std::vector<int16_t> image(6, 9);
    EXPECT_EQ(SplitHexList(image, "7F", 2, ","), 3);
    EXPECT_EQ(image[2], 127);
    EXPECT_EQ(SplitHexList(image, "", 4, ","), 4);
    EXPECT_EQ(image[4], 9);
    // A trailing delimiter gives one more, empty, item that stores 0.
    EXPECT_EQ(SplitHexList(image, "AA,", 4, ","), 6);
    EXPECT_EQ(Values(image, 6), (std::vector<int16_t>{9, 9, 127, 9, 170, 0}));
}

TEST(SplitNumberList, UsesTheLocaleAndKeepsElementsThatDoNotConvert)
{
    // With a decimal comma the items need another delimiter. The empty item and "x" leave their 7
    // in place but still use up an index. The separators are shared state, so the point is put
    // back below.
    SetLocaleSeparators(",", "-");
    std::vector<double> values{7, 7, 7, 7};
    EXPECT_EQ(SplitNumberList(values, "1,5;;-2;x", 0, ";"), 4);
    EXPECT_EQ(values, (std::vector<double>{1.5, 7, -2, 7}));
    SetLocaleSeparators(".", "-");
    EXPECT_EQ(SplitNumberList(values, "2.25", 3, ","), 4);
    EXPECT_EQ(values[3], 2.25);
}

TEST(JoinLists, WriteTheRangeCutAtTheArrayEnd)
{
    const std::vector<int16_t> image{1, 171, 5};
    EXPECT_EQ(JoinHexList(image, 2, 0, ","), "01,AB");
    EXPECT_EQ(JoinHexList(image, 10, 1, ","), "AB,05");
    EXPECT_EQ(JoinHexList(image, 0, 0, ","), "");
    const std::vector<double> numbers{2.5, 3.5, -1.2, 4294967295.0};
    // Numbers are written whole, halves going to even: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(JoinNumberList(numbers, 4, 0, ","), "2,4,-1,4294967295");
}

// 4660 is 0x1234 and is stored as 18, 52. Negative values are stored as two's complement and read
// back unsigned, so -2 returns as 4294967294. The returned index moves on by the full width even
// when stores are skipped.
TEST(BigEndianPacking, StoresHighByteFirstAndSkipsOutsideStores)
{
    std::vector<int16_t> image(16, 0);
    EXPECT_EQ(PutWordBE(image, 4660, 10), 12);
    EXPECT_EQ(image[10], 18);
    EXPECT_EQ(image[11], 52);
    EXPECT_EQ(PutWordBE(image, -1, 0), 2);
    EXPECT_EQ(GetWordBE(image, 0), 65535);

    EXPECT_EQ(PutLongBE(image, 4294967295.0, 4), 8);
    EXPECT_EQ(Values(image, 8), (std::vector<int16_t>{255, 255, 0, 0, 255, 255, 255, 255}));
    EXPECT_EQ(GetLongBE(image, 4), 4294967295.0);
    PutLongBE(image, -2, 4);
    EXPECT_EQ(GetLongBE(image, 4), 4294967294.0);
    PutLongBE(image, 0x12345678, 4);
    EXPECT_EQ(GetLongBE(image, 4), 0x12345678);
    PutLongBE(image, 255.7, 4); // a fraction is rounded as a whole before its bytes are taken
    EXPECT_EQ(GetLongBE(image, 4), 256);
    PutLongBE(image, 65535.5, 4);
    EXPECT_EQ(GetLongBE(image, 4), 65536);

    // Half inside, half outside: the inside stores happen, the rest count as 0.
    EXPECT_EQ(PutLongBE(image, 0x01020304, 14), 18);
    EXPECT_EQ(image[14], 1);
    EXPECT_EQ(image[15], 2);
    EXPECT_EQ(GetLongBE(image, 14), 0x01020000);
    EXPECT_EQ(GetWordBE(image, -1), 255); // element -1 reads as 0, element 0 is 255
    EXPECT_EQ(PutWordBE(image, 7, -5), -3);
}

// The letters are hex digits with P for 0 and A to O for 1 to 15: 16 is 0x10, hence "AP". A
// negative id has no letters, and no letters read as 0, so -1 does not survive the round trip.
TEST(AddressLetters, TableAndRoundTrip)
{
    struct Case { double id; const char* letters; };
    const Case cases[] = {
        {0, "P"}, {1, "A"}, {15, "O"}, {16, "AP"}, {255, "OO"}, {4096, "APPP"},
        {4294967295.0, "OOOOOOOO"}, {180150000, "JKLMNOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IdToLetters(c.id), c.letters);
        EXPECT_EQ(LettersToId(c.letters), c.id);
    }
    EXPECT_EQ(IdToLetters(-1), "");
    EXPECT_EQ(LettersToId(""), 0);
    EXPECT_EQ(LettersToId("a"), 1);
    EXPECT_EQ(LettersToId("AAAAAAAAA"), 0x11111111); // only the first eight count
    for (double id = 0; id < 4294967295.0; id = id * 3 + 7) EXPECT_EQ(LettersToId(IdToLetters(id)), id) << id;
}

} // namespace
} // namespace zelt
