// The link test's time table and block lines, and the array test's patterns,
// cut into bursts and stamped.
#include "linkpacket/linktestdata.h"

#include "comm/textcommands.h"
#include "core/randomsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelt {
namespace {

// One row of the table: the three inputs and the whole result, compared as one value.
struct TimingCase {
    int32_t baud;
    int16_t blocks;
    int32_t delayMs;
    LinkTestTiming expected;
};

TEST(LinkTestTimes, FollowTheTableWithHalvesToEven)
{
    // In these rows the third value is the sum of the first two and the sixth is the delay in half
    // seconds. The eighth is the larger of the delay and the fourth plus the fifth; the ninth is
    // the larger of the fifth and the sixth. For 9600 baud, 10 blocks and 5.0 s: 2390 + 810 =
    // 3200, the delay is 10, max(6 + 7, 10) = 13 and max(7, 10) = 10.
    const TimingCase cases[] = {
        // 9600, 10 blocks, 2.0 s: the worked example.
        {9600, 10, 2000, {2390, 810, 3200, 6, 7, 4, true, 13, 7}},
        // 4800: 312.5 ms of blocks is 312, 937.5 is 938.
        {4800, 2, 0, {2580, 312, 2892, 6, 7, 0, true, 13, 7}},
        {4800, 6, 0, {2580, 938, 3518, 6, 8, 0, true, 14, 8}},
        // A long delay decides both limits.
        {9600, 10, 120000, {2390, 810, 3200, 6, 7, 240, false, 240, 240}},
        {19200, 200, 5000, {2290, 8104, 10394, 6, 22, 10, true, 28, 22}},
        // 38400 and a rate never read take the 9600 row.
        {38400, 10, 2000, {2390, 810, 3200, 6, 7, 4, true, 13, 7}},
        {0, 10, 2000, {2390, 810, 3200, 6, 7, 4, true, 13, 7}},
        // A delay between the two limits: the delay lets the next request go.
        {9600, 10, 5000, {2390, 810, 3200, 6, 7, 10, false, 13, 10}},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, " + std::to_string(c.blocks) + " blocks, " +
                     std::to_string(c.delayMs) + " ms");
        EXPECT_EQ(LinkTestTimes(c.baud, c.blocks, c.delayMs), c.expected);
    }
}

TEST(BlockLines, CountOnlyLinesHoldingTheWholePattern)
{
    const std::string pattern(BlockTestPattern);
    EXPECT_EQ(pattern.size(), 64u);
    EXPECT_TRUE(IsBlockLine(" 010  " + pattern + "\r\n")); // the simulator's form
    EXPECT_TRUE(IsBlockLine(pattern));
    EXPECT_TRUE(IsBlockLine("x" + pattern + "junk"));
    EXPECT_FALSE(IsBlockLine("          ASCII DATA TEST\r\n"));
    EXPECT_FALSE(IsBlockLine(pattern.substr(1)));
    // The length stays 64 and one character differs, so a check of length or of the beginning
    // alone would not pass.
    EXPECT_FALSE(IsBlockLine(pattern.substr(0, 40) + "?" + pattern.substr(41)));
    EXPECT_FALSE(IsBlockLine(""));

    // The accepted case comes first; each refusal after it changes just one of the three
    // arguments.
    EXPECT_TRUE(IsBlockTestAck('R', 8, 0));
    EXPECT_FALSE(IsBlockTestAck('R', 8, 128));
    EXPECT_FALSE(IsBlockTestAck('R', 9, 0));
    EXPECT_FALSE(IsBlockTestAck('S', 8, 0));

    EXPECT_EQ(LinkQualityText(9, 10), "90.000 %");
    // Three decimals, rounded rather than cut: 66.6666 becomes 66.667.
    EXPECT_EQ(LinkQualityText(2, 3), "66.667 %");
}

// Turns array entries, one byte in each int16_t, into a string. The range from + count must lie
// within the array, as nothing here checks it.
std::string Bytes(const std::vector<int16_t>& array, size_t from, size_t count)
{
    std::string text;
    for (size_t i = from; i < from + count; ++i) text += static_cast<char>(array[i]);
    return text;
}

TEST(TestArray, PatternsAreBuiltRowByRow)
{
    // -1 is no byte value, so an entry the build did not write can be told from one it did.
    std::vector<int16_t> array(kTestArraySize, -1);
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(BuildTestArray(array, kAsciiPattern), 58);
    EXPECT_EQ(Bytes(array, 0, 58), "000 " + letters + "\r\n");
    // Row 69 is the last: 70 rows take 4060 entries, and the 36 left of 4096 are too few for
    // another.
    EXPECT_EQ(Bytes(array, 69 * 58, 58), "000 " + letters + "\r\n") << "70 rows";
    EXPECT_EQ(array[70 * 58], -1) << "nothing behind the last row";

    EXPECT_EQ(BuildTestArray(array, kNumberPattern), 54);
    const std::string numbers = "000 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF \r\n";
    EXPECT_EQ(Bytes(array, 0, 54), numbers);
    EXPECT_EQ(Bytes(array, 74 * 54, 54), numbers) << "75 rows";
    // 75 rows of 54 end at 4050. That entry lies 48 into the last ASCII row, which began at 4002;
    // behind the four stamp characters it is letter 44, an 's'.
    EXPECT_EQ(array[75 * 54], 's') << "what the ASCII rows left behind stays";

    EXPECT_EQ(BuildTestArray(array, kBinaryPattern), 16);
    // 4080 is the start of row 255, the last one. The first byte of a row is still 0 here, because
    // the stamp comes only with StampBurst.
    for (size_t at : {size_t{0}, size_t{4080}})
        for (int k = 0; k < 16; ++k) EXPECT_EQ(array[at + static_cast<size_t>(k)], k * 17);

    std::vector<int16_t> untouched(kTestArraySize, 7);
    // Random data has a packet size but nothing to build: the array stays as it was until
    // StampBurst fills the burst.
    EXPECT_EQ(BuildTestArray(untouched, kRandomData), 16);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](int16_t b) { return b == 7; }));

    // A type of no pattern builds the first one.
    EXPECT_EQ(ValidArrayType(4), kAsciiPattern);
    EXPECT_EQ(ValidArrayType(-1), kAsciiPattern);
    EXPECT_EQ(ValidArrayType(3), kRandomData);
    EXPECT_EQ(BuildTestArray(array, 17), 58);
}

TEST(TestArray, BurstShapeCapsThePacketsAndIsNeverEmpty)
{
    struct Case {
        int16_t size;
        int32_t bar;
        BurstShape expected;
    };
    // The cap is 4096 divided by the packet size, rounded down, and the bar is held between 1 and
    // that cap. A bar of 0 still sends one packet, and a size of 0 counts as 1, which avoids a
    // division by zero.
    const Case cases[] = {
        {58, 200, {58, 70, 70}}, {54, 200, {54, 75, 75}}, {16, 256, {16, 256, 256}},
        {58, 4, {58, 70, 4}},    {16, 0, {16, 256, 1}},   {0, 5, {1, 4096, 5}},
    };
    for (const Case& c : cases) {
        const BurstShape shape = ArrayBurstShape(c.size, c.bar);
        EXPECT_EQ(shape.packetSize, c.expected.packetSize);
        EXPECT_EQ(shape.maxPacketsPerBurst, c.expected.maxPacketsPerBurst);
        EXPECT_EQ(shape.packetsPerBurst, c.expected.packetsPerBurst);
    }
}

// Draws from a list, over and over.
class ListRandom : public RandomSource {
public:
    explicit ListRandom(std::vector<double> draws) : draws_(std::move(draws)) {}
    // The position carries over from call to call and wraps at the end of the list, which must not
    // be empty because its size is the divisor.
    double Next() override { return draws_[next_++ % draws_.size()]; }

private:
    std::vector<double> draws_;
    size_t next_ = 0;
};

TEST(TestArray, StampsNumberEachPacketAndWrap)
{
    // The ASCII and binary bursts below draw nothing, so the random burst at the end still begins
    // with the first number of this list.
    ListRandom random({0.0, 0.99999, 0.5});
    std::vector<int16_t> array(kTestArraySize, 0);

    BuildTestArray(array, kAsciiPattern);
    // The packets are numbers 998, 999 and 1000; the stamp shows the last three digits, so the
    // third reads 000 while the counter itself goes on to 1001.
    int64_t counter = 998;
    StampBurst(array, kAsciiPattern, ArrayBurstShape(58, 3), counter, random);
    EXPECT_EQ(counter, 1001);
    EXPECT_EQ(Bytes(array, 0, 4), "998 ");
    EXPECT_EQ(Bytes(array, 58, 4), "999 ");
    EXPECT_EQ(Bytes(array, 116, 4), "000 ");

    BuildTestArray(array, kBinaryPattern);
    // The binary stamp is the low byte of the count: 255 stays 255 and 256 becomes 0.
    counter = 255;
    StampBurst(array, kBinaryPattern, ArrayBurstShape(16, 2), counter, random);
    EXPECT_EQ(counter, 257);
    EXPECT_EQ(array[0], 255);
    EXPECT_EQ(array[1], 0x11);
    EXPECT_EQ(array[16], 0);

    counter = 10;
    StampBurst(array, kRandomData, ArrayBurstShape(16, 2), counter, random);
    EXPECT_EQ(counter, 12) << "a burst of random data counts its packets";
    for (size_t i = 0; i < 32; ++i) EXPECT_TRUE(array[i] >= 1 && array[i] <= 255) << i;
    // The bytes fit 1 plus the whole part of 255 times the draw: 0.0 gives 1, 0.99999 gives 255
    // and 0.5 gives 127 + 1 = 128. A zero byte therefore does not occur.
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1], 255);
    EXPECT_EQ(array[2], 128);
    // The array was not rebuilt after the binary pattern, so the second byte of its third row must
    // still be there behind the 32 random ones.
    EXPECT_EQ(array[33], 0x11) << "only the burst is filled";
}

} // namespace
} // namespace zelt
