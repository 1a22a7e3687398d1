/*
 * Checks the building of S-record bodies, their decoding, and their delivery through two ports.
 * Bodies come from the port's static builder, and most decoding tests push text through a decoder
 * and a ring of records, then compare plain copies of the results. The decoder keeps a half-read
 * record and its ring position between calls, so one decoder and one ring must stay together for a
 * whole stream. The last test goes through fake controls instead and looks at the record table
 * both ports share.
 */
#include "comm/commclient.h"
#include "core/corehelpers.h"
#include "comm/rxtables.h"
#include "comm/srecord.h"
#include "portfixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zelt {
namespace {

// A comparable copy of a decoded record that outlives its ring slot, which later records
// overwrite.
struct Record {
    char letter;
    int type;
    int count;
    int32_t address;
    std::vector<int16_t> data;
    bool operator==(const Record&) const = default;
};

// Lets a failed comparison show the fields of a record instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Record& r)
{
    return os << "{" << r.letter << r.type << " count " << r.count << " address " << r.address << " data "
              << ::testing::PrintToString(r.data) << "}";
}

using Records = std::vector<Record>;

Record Copy(const RxSRecord& r)
{
    // A record whose count is below its address length decodes with a negative count, such as -2.
    // The count is copied as it is, but no data is taken for it.
    const size_t stored = static_cast<size_t>(std::max<int>(r.count, 0));
    return {static_cast<char>(r.letter), r.type, r.count, r.address,
            std::vector<int16_t>(r.data.begin(), r.data.begin() + static_cast<std::ptrdiff_t>(stored))};
}

// Feeds a chunk as the dispatch does: after each batch the rest again.
Records Feed(SRecordDecoder& decoder, std::array<RxSRecord, kRxRingSize>& ring, std::string_view chunk)
{
    Records out;
    size_t offset = 0;
    while (offset < chunk.size()) {
        size_t used = 0;
        const int result = decoder.Decode(chunk.substr(offset), used, ring);
        // The result packs the number of records times 256 plus the first ring slot. For example,
        // 256 * 3 + 30 means three records in slots 30, 31 and 0, the mask doing the wrap. They
        // are copied before the next call can reuse the slots.
        for (int k = 0; k < result / 256; ++k) out.push_back(Copy(ring[static_cast<size_t>(((result & 255) + k) & 31)]));
        // The used count is relative to the piece just passed, so it is added to the offset. The
        // loop relies on each call using at least one character.
        offset += used;
    }
    return out;
}

Records Decode(std::string_view chunk)
{
    SRecordDecoder decoder;
    std::array<RxSRecord, kRxRingSize> ring{};
    return Feed(decoder, ring, chunk);
}

// A negative length stands for the size of the data, so a negative length proper has to be tested
// on the builder directly.
std::string Body(int32_t address, std::vector<int16_t> data, int length = -1)
{
    return classComm::MessSRecord(address, data, static_cast<int16_t>(length < 0 ? data.size() : length));
}

TEST(SRecord, BuildsRecordBodies)
{
    // The count 07 covers 2 address bytes, 4 data bytes and the checksum. The bytes from the count
    // on add up to 0x35F, and the checksum is the complement of the low byte: 0xFF - 0x5F = 0xA0.
    EXPECT_EQ(Body(0x2000, {0xDE, 0xAD, 0xBE, 0xEF}), "072000DEADBEEFA0");
    EXPECT_EQ(Body(4096, {1, 2}), "0510000102E7");
    EXPECT_EQ(Body(65535, {0xAB}), "0500FFFFAB51"); // 65535 + 1 needs a 3-byte address
    EXPECT_EQ(Body(0, {}), "030000" "FC");
    EXPECT_EQ(Body(0x123456, {0x100, -1}), "06123456" "00FF" "5E"); // the low byte of each value
    EXPECT_EQ(Body(0x10, {7}, 3), "06001007" "0000" "E2");           // beyond the buffer: 0
    EXPECT_EQ(classComm::MessSRecord(0x10, std::vector<int16_t>{7}, -5), "030010EC"); // a negative length: no data

    // At most 252 data bytes with a 2-byte address and 251 with a 3-byte one.
    const std::vector<int16_t> many(300, 0x11);
    // The count byte sets the limit: 2 + 252 + 1 and 3 + 251 + 1 both make 255, hence the FF at
    // the start.
    const std::string two = Body(0, many);
    EXPECT_EQ(two.substr(0, 6), "FF0000");
    EXPECT_EQ(two.size(), 2 + 4 + 2 * 252 + 2u);
    const std::string three = Body(65536, many);
    EXPECT_EQ(three.substr(0, 8), "FF010000");
    EXPECT_EQ(three.size(), 2 + 6 + 2 * 251 + 2u);
    EXPECT_EQ(Decode("S1" + two).size(), 1u);
    EXPECT_EQ(Decode("S2" + three).size(), 1u);
}

TEST(SRecord, DecodesRecordsAndReplyRecords)
{
    const Record s1{'S', 1, 2, 0, {1, 2}};
    struct Case { const char* name; std::string chunk; Records records; };
    // The expected count is the record's count byte less the address and checksum bytes: 5 - 2 - 1
    // = 2 for the first case. Type 8 has a 1-byte address, types 1, 3 and 9 have 2 bytes and type
    // 2 has 3.
    const Case cases[] = {
        {"S1", "S10500000102F7", {s1}},
        {"lower-case hex", "S10500000102f7", {s1}},
        {"lower-case letter", "s10500000102F7", {}},
        {"bad checksum", "S10500000102F6", {}},
        {"reply lines in one chunk", "R80200FD\r\nR9030000FC\r\n", {{'R', 8, 0, 0, {}}, {'R', 9, 0, 0, {}}}},
        {"3-byte address", "S2" + Body(0x123456, {0xAB}), {{'S', 2, 1, 0x123456, {0xAB}}}},
        {"any capital letter", "Q3" + Body(0xBEEF, {9, 8, 7}), {{'Q', 3, 3, 0xBEEF, {9, 8, 7}}}},
        {"text around records", "REPLY: S10500000102F7 ok\r\n", {s1}},
        // Where the layout breaks, the same character is looked at again.
        {"blank in a record", "S1 S10500000102F7", {s1}},
        {"letter in the count", "S1S10500000102F7", {s1}},
        {"letter in the data", "S10500S10500000102F7", {s1}},
        {"no type digit", "SS10500000102F7", {s1}},
        // A character that is not text drops the record and is not looked at again.
        {"control character", "S1050000\x07" "0102F7S10500000102F7", {s1}},
        {"high byte", "S10500000102\xF7" "F7", {}},
        // A count below the address length: the whole address, then the checksum.
        {"short count", "S1010000FE", {{'S', 1, -2, 0, {}}}},
        {"short count, type 8", "R8017F7F", {{'R', 8, -1, 0x7F, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.chunk), c.records);
    }
}

TEST(SRecord, ARecordSplitAcrossChunksIsCompleted)
{
    const std::string text = "junk R80200FD S1" + Body(0x0102, {3, 4, 5}) + "\r\n";
    const Records whole = Decode(text);
    ASSERT_EQ(whole.size(), 2u);
    for (size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Both halves go through the same decoder, which holds the unfinished record; a new one
        // for each cut keeps the cuts independent.
        SRecordDecoder decoder;
        std::array<RxSRecord, kRxRingSize> ring{};
        Records records = Feed(decoder, ring, std::string_view(text).substr(0, cut));
        for (const Record& r : Feed(decoder, ring, std::string_view(text).substr(cut))) records.push_back(r);
        EXPECT_EQ(records, whole);
    }
}

TEST(SRecord, StopsAfterARingOfRecordsAndTellsWhereItStopped)
{
    SRecordDecoder decoder;
    std::array<RxSRecord, kRxRingSize> ring{};
    std::string chunk;
    // Count 2 plus address k plus checksum 253 - k gives 255, so each record is valid.
    for (int k = 0; k < 40; ++k) chunk += "R802" + ByteToHex2(k) + ByteToHex2(253 - k) + "\r\n"; // address k
    ASSERT_EQ(chunk.substr(0, 10), "R80200FD\r\n");
    size_t used = 0;
    EXPECT_EQ(decoder.Decode(chunk, used, ring), 256 * 32 + 0);
    EXPECT_EQ(chunk.substr(used, 4), "\r\nR8"); // right after the 32nd record's checksum
    EXPECT_EQ(ring[31].address, 31);
    // After 32 records the ring position is back at 0, so the remaining eight fill slots 0 to 7,
    // and slot 7 holds address 32 + 7 = 39.
    EXPECT_EQ(decoder.Decode(std::string_view(chunk).substr(used), used, ring), 256 * 8 + 0);
    EXPECT_EQ(ring[7].address, 39);
    EXPECT_EQ(decoder.RingPosition(), 8);
}

TEST(SRecordPort, RecordsReachTheWindowsInThePortsHalf)
{
    struct Window : CommClient {
        std::vector<int> slots;
        void RxSRecordData(int16_t slot) override { slots.push_back(slot); }
    };
    test::FakeCommControl primaryControl, secondaryControl;
    test::FakeTickTimer primaryTimer, secondaryTimer;
    classComm primary, secondary;
    primary.InitCommCtrl(primaryControl, 0, 1, primaryTimer);
    secondary.InitCommCtrl(secondaryControl, 1, 2, secondaryTimer);
    Window a, b;
    ASSERT_TRUE(primary.RegisterForSRecord(a));
    ASSERT_TRUE(secondary.RegisterForSRecord(b));
    primaryControl.Receive("R80200FD\r\nR9030000FC\r\n");
    secondaryControl.Receive("R9030000FC\r\n");
    EXPECT_EQ(a.slots, (std::vector<int>{0, 1}));
    // The second port's half starts at slot 32, so its first record leaves the first port's slots
    // 0 and 1 alone.
    EXPECT_EQ(b.slots, std::vector<int>{32});
    EXPECT_EQ(RxSRecordTable[1].type, 9);
    EXPECT_EQ(RxSRecordTable[32].type, 9);
}

} // namespace
} // namespace zelt
