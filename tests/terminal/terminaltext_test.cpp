// The terminals' text work: hex line editing, typed S-records and the lines
// shown for VKP frames and S-records.
#include "terminal/terminaltext.h"

#include "comm/srecord.h"
#include "core/corehelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace zelt {
namespace {

// Each blank put in or taken out shifts the caret by one, so the expected carets can be counted.
// ABCDEF with the caret at 6 gains three blanks and ends at 9; AB and CD with three blanks between
// them lose two and gain one, so 7 becomes 6. A lone last digit waits for its partner, which is
// why "AB C" stays as typed.
TEST(HexLine, RegroupsIntoPairsEachFollowedByOneBlank)
{
    struct Case { std::string text; long caret; HexLineEdit after; };
    const Case cases[] = {
        {"A", 1, {"A", 1}},
        {"AB", 2, {"AB ", 3}},
        {"AB C", 4, {"AB C", 4}},
        {"AB CD", 5, {"AB CD ", 6}},
        {"ABCDEF", 6, {"AB CD EF ", 9}},
        {"AB   CD", 7, {"AB CD ", 6}},   // blanks closed up over passes
        {"ABCD", 1, {"AB CD ", 3}},      // the caret moves with every change
        {"AB  ", 4, {"AB  ", 4}},      // a trailing double blank is left to the next key
        {"  ", 0, {"  ", 0}},            // too short for the pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RegroupHexLineFully(c.text, c.caret), c.after);
    }
}

TEST(HexLine, BackspaceTakesAPairBackAndFiltersKeys)
{
    // At the end of the line the closing blank and the digit before it go together, taking the
    // caret from 6 to 4, so the second digit can be typed again at once.
    EXPECT_EQ(HexBackspace("AB CD ", 6), (HexLineEdit{"AB C", 4}));
    // Just after an inner blank: the digit before the blank goes, the caret
    // stands before the blank.
    EXPECT_EQ(HexBackspace("AB CD ", 3), (HexLineEdit{"A CD ", 1}));
    EXPECT_EQ(HexBackspace("AB CD ", 5), std::nullopt); // after a digit: as usual
    // With no digit before the blank, only the blank goes and the caret stops at 0.
    EXPECT_EQ(HexBackspace(" ", 1), (HexLineEdit{"", 0}));

    // Small letters are raised to capitals, blanks pass, and an empty optional means the key is
    // refused.
    EXPECT_EQ(FilterHexKey('a'), 'A');
    EXPECT_EQ(FilterHexKey('7'), '7');
    EXPECT_EQ(FilterHexKey(' '), ' ');
    EXPECT_EQ(FilterHexKey('g'), std::nullopt);
    EXPECT_EQ(FilterHexKey(','), std::nullopt);
}

TEST(HexLine, BytesAreReadWithinTheBuffer)
{
    // A digit standing alone counts as a whole byte, so A reads as 10.
    EXPECT_EQ(HexLineBytes("01 A F0"), (std::vector<int16_t>{1, 10, 0xF0}));
    EXPECT_TRUE(HexLineBytes("xyz").empty());
    std::string huge;
    // A hundred pairs more than the buffer holds: reading has to stop at the limit.
    for (int k = 0; k < kTerminalTxBufferSize + 100; ++k) huge += "7F ";
    EXPECT_EQ(HexLineBytes(huge).size(), static_cast<size_t>(kTerminalTxBufferSize));

    // The 33 bytes form blocks starting at 0, 16 and 32. The counter overwrites the first byte of
    // each block and wraps from 255 to 0, so the starts become 255, 0 and 1, the other bytes keep
    // their 9, and the counter is left at 2 for the next line.
    std::vector<int16_t> bytes(33, 9);
    int32_t counter = 255;
    NumberHexBlocks(bytes, counter);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[16], 0);
    EXPECT_EQ(bytes[32], 1);
    EXPECT_EQ(bytes[1], 9);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(PacketNumberText(5), "005 ");
}

TEST(TypedSRecord, TwoOrThreeByteAddressAndRefusalBeyondOneRecord)
{
    // The count covers address, data and checksum: 2 + 2 + 1 = 05. The checksum is the complement
    // of the sum's low byte: 05 + 12 + 34 + AA + BB = 1B0, and B0 inverted is 4F.
    EXPECT_EQ(BuildTypedSRecord("1234AABB").line, "S1051234AABB4F");
    EXPECT_EQ(BuildTypedSRecord("1234AAB").line, "S1051234AA0BFF"); // a lone last digit is the low one
    // A short address is filled with zeros on the left; without data the count is 2 + 1 = 03.
    EXPECT_EQ(BuildTypedSRecord("12").line, "S1030012EA");

    // Data that run past address FFFF need the three-byte address: type 2.
    const std::string wide = BuildTypedSRecord("FFF0" + std::string(64, '1')).line;
    // 32 bytes from FFF0 would end at 1000F. The count is 3 + 32 + 1 = 36, hex 24.
    EXPECT_EQ(wide.substr(0, 10), "S22400FFF0");
    EXPECT_EQ(wide.size(), 2 + 2 * (1 + 3 + 32 + 1u));

    struct Case { std::string address; size_t bytes; bool sent; };
    // The count byte can hold at most 255. A two-byte address leaves room for 255 - 2 - 1 = 252
    // data bytes, a three-byte one for 251, so 252 bytes fit from 0000 but not from FF10, where
    // the data cross FFFF.
    const Case cases[] = {
        {"0000", 252, true}, {"0000", 253, false}, {"FF04", 251, true}, {"FF05", 251, true},
        {"FF10", 251, true}, {"FF10", 252, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " " + std::to_string(c.bytes));
        const SRecordSend record = BuildTypedSRecord(c.address + std::string(2 * c.bytes, 'A'));
        // Either the line or the refusal is filled, never both, so a caller can test either one.
        EXPECT_EQ(record.line.empty(), !c.sent);
        EXPECT_EQ(record.refusal.empty(), c.sent) << record.refusal;
    }
    EXPECT_EQ(BuildTypedSRecord("0000" + std::string(2 * 253, 'A')).refusal,
              "The line holds 253 data bytes; one S-record carries at most 252 from this address.");
}

TEST(VkpLines, EchoAndReceiveForms)
{
    // The address is set right in eight columns, and id 0 shows as P. The type may come as a
    // number: 103 prints as g.
    EXPECT_EQ(VkpEchoLine(0, 0, 's', "HELLO"), "       P 0 s HELLO");
    EXPECT_EQ(VkpEchoLine(0, 0, 's', ""), "       P 0 s ");
    EXPECT_EQ(VkpEchoLine(0, 3, 103, "x"), "       P 3 g x");

    RxVkpMessage ack{LettersToId("AB"), -1, 6, false, ""};
    int32_t counter = 5;
    // The number is shown first and then advanced. Without numbering this message leaves just a
    // line end and the counter stays put.
    EXPECT_EQ(VkpReceiveLine(ack, true, counter), "005 ->       AB   A \r\n");
    EXPECT_EQ(counter, 6);
    EXPECT_EQ(VkpReceiveLine(ack, false, counter), "\r\n");
    EXPECT_EQ(counter, 6);
    // Three digits are all the column has, so 999 is followed by 0.
    counter = 999;
    VkpReceiveLine(ack, true, counter);
    EXPECT_EQ(counter, 0);

    struct Case { RxVkpMessage message; bool numbered; std::string shown; };
    // Strings holding a zero byte are built with an explicit length, since a plain literal would
    // end at that byte. The numbered form drops the control bytes 00 and 10 but keeps the line
    // end; the unnumbered form passes the text through unchanged.
    const Case cases[] = {
        {{0, -1, 114, false, ""}, false, "!ReStart! \r\n"},
        {{0, 2, 103, false, std::string("\x01\x02\xFF", 3)}, false, "       P Online Diags = 001 002 255 \r\n"},
        {{0, 2, 103, false, std::string("\x01", 1)}, true, "000 ->        P 2 G 001 \r\n"},
        {{1, 4, 'q', false, "HI\r"}, true, "000 ->        A 4 q HI\r"},
        {{1, 4, 'q', true, std::string("H\x00\x10I\r\n", 6)}, true, "000 ->        A 4 q HI\r\n"},
        {{1, 4, 'q', true, std::string("H\x00I", 3)}, false, std::string("H\x00I", 3)},
        {{-1, -1, 21, false, ""}, true, "000 ->            N \r\n"},
    };
    for (const Case& c : cases) {
        // A fresh counter for each row, so every numbered line begins with 000.
        int32_t rx = 0;
        EXPECT_EQ(VkpReceiveLine(c.message, c.numbered, rx), c.shown);
    }
}

TEST(SRecordLines, ReceivedRecordsInHex)
{
    RxSRecord record{'S', 1, 2, 0x1234, {}};
    record.data[0] = 0xAA;
    record.data[1] = 0xBB;
    EXPECT_EQ(SRecordReceiveLine(record), "S1 02 1234  AA BB");
    record.type = 8;
    record.address = 5;
    // The data bytes set above are still in the record; the count alone keeps them from being
    // shown.
    record.count = 0;
    EXPECT_EQ(SRecordReceiveLine(record), "S8 00 05 ");
    record.type = 2;
    record.address = 0x12345;
    EXPECT_EQ(SRecordReceiveLine(record), "S2 00 012345 ");
    record.count = -3; // a count smaller than its address shows no data
    EXPECT_EQ(SRecordReceiveLine(record).substr(0, 6), "S2 0D ");
}

} // namespace
} // namespace zelt
