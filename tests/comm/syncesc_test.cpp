/*
 * Checks the SYNC/ESC framing in both directions, with 7 and 8 data bits, one or two length
 * values, and with or without RS-485 addresses. Expected frames are either written out or made by
 * a helper that shares nothing with the port's builder. Received bytes enter through a fake
 * control, are decoded into the shared record tables and reach a window that copies what it is
 * given. The characters outside good frames are counted as dribble. The last tests send through an
 * open port and compare the bytes on the fake wire.
 */
#include "comm/commclient.h"
#include "comm/rxtables.h"
#include "comm/syncescframe.h"
#include "portfixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zelt {
namespace {

using Values = std::vector<int16_t>;

// Turns frame values into the characters on the line, one per value, keeping the low 8 bits.
std::string Bytes(const Values& values)
{
    std::string text;
    for (int16_t v : values) text += static_cast<char>(v & 0xFF);
    return text;
}

// A frame made here from the values after SYNC (length, opcode, addresses,
// data), independently of the port's builder: checksum appended, SYNC and ESC
// values escaped.
std::string Frame(const std::vector<int>& values, int sync = 0xBA, int esc = 0xDA, int mask = 0xFF)
{
    std::string text(1, static_cast<char>(sync));
    int sum = 0;
    // Everything after the opening SYNC passes through here, the length and the checksum too, so
    // an unescaped SYNC can only be the start of a frame.
    auto put = [&](int v) {
        if (v == sync || v == esc) text += static_cast<char>(esc);
        text += static_cast<char>(v);
    };
    for (int v : values) {
        put(v);
        // Each value is summed once, without the ESC put before it.
        sum += v;
    }
    // The checksum brings the sum to zero within the mask: for the values 2 and 5 it is 0xF9, as 2
    // + 5 + 0xF9 = 0x100.
    put((0 - sum) & mask);
    return text;
}

// A window that keeps every decoded frame it receives.
struct FrameWindow : CommClient {
    struct Got {
        int16_t op;
        int16_t length;
        Values data; // the values the record holds
        // Stays -1 for frames that come without addresses, which keeps them distinct from RS-485
        // ones in a comparison.
        int32_t src = -1;
        bool operator==(const Got&) const = default;
    };
    std::vector<Got> got;

    static Values Held(std::span<int16_t> data, int16_t length)
    {
        // The length can exceed the values stored, as a very long frame keeps its full count, so
        // the copy stops at the end of the span. A negative length copies nothing.
        const size_t n = std::min(static_cast<size_t>(std::max<int16_t>(length, 0)), data.size());
        return Values(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void RxDecodedData(int16_t& op, int16_t& length, std::span<int16_t> data) override
    {
        got.push_back({op, length, Held(data, length)});
    }
    void RxDecodedDataRS485(int16_t& op, int16_t& length, std::span<int16_t> data, int32_t& src) override
    {
        got.push_back({op, length, Held(data, length), src});
    }
};

class SyncEscFrames : public test::PortFixture {
protected:
    // The line format in force, as an opening would leave it.
    void Format(int bits, bool extended = false)
    {
        // Set through the test peer, so the builder can be tried with any bit count without
        // opening the port.
        peer.workingDataBits() = static_cast<int16_t>(bits);
        port.SetExtendedLengthMode(extended);
    }
    Values Build(const Values& message, int32_t dstAddr = -1)
    {
        // The buffer has room for a frame with its values escaped. The filler -7 is no character
        // value, so a slot counted as written but left alone would show in the comparison.
        Values frame(SyncEscFrameCapacity(static_cast<int>(message.size())), -7);
        const int16_t n = static_cast<int16_t>(message.size());
        const int16_t written = dstAddr < 0 ? port.MessSyncEsc(frame, message, n)
                                            : port.MessSyncEscRS485(frame, dstAddr, message, n);
        // Cuts the buffer to what the builder wrote; a refused message becomes an empty frame.
        frame.resize(static_cast<size_t>(std::max<int16_t>(written, 0)));
        return frame;
    }

    FrameWindow window;
};

// ---- Building ----------------------------------------------------------------

TEST_F(SyncEscFrames, BuildsTheFrameBytes)
{
    struct Case {
        int bits;
        bool extended;
        int32_t dst;
        Values message;
        Values frame;
    };
    // In the first case the length 4 counts three message values and the checksum. The escaped
    // 0xBA adds an ESC to the frame but nothing to the length, and 0x04 + 0x10 + 0x01 + 0xBA =
    // 0xCF gives the checksum 0x31. The RS-485 frames carry the destination and then the source
    // after the opcode, high byte first, so destination 186 puts a value equal to SYNC into the
    // address and it is escaped.
    const Case cases[] = {
        {8, false, -1, {0x10, 0x01, 0xBA}, {0xBA, 0x04, 0x10, 0x01, 0xDA, 0xBA, 0x31}},
        {8, false, -1, {0x05}, {0xBA, 0x02, 0x05, 0xF9}},
        {8, false, -1, {0xDA, 0xBA, 0x00}, {0xBA, 0x04, 0xDA, 0xDA, 0xDA, 0xBA, 0x00, 0x68}},
        {8, true, -1, {0x01, 0x02, 0x03}, {0xBA, 0x00, 0x04, 0x01, 0x02, 0x03, 0xF6}},
        // RS-485: the placeholders are not read; this station's address is the source.
        {8, false, 1, {0x10, 9, 9, 9, 9}, {0xBA, 0x06, 0x10, 0x00, 0x01, 0xFF, 0xFE, 0xEC}},
        {8, false, 65535, {0x10, 0, 0, 0, 0}, {0xBA, 0x06, 0x10, 0xFF, 0xFF, 0xFF, 0xFE, 0xEF}},
        {8, false, 186, {0x10, 0, 0, 0, 0}, {0xBA, 0x06, 0x10, 0x00, 0xDA, 0xBA, 0xFF, 0xFE, 0x33}},
        {8, false, 65535, {0x10, 0, 0, 0, 0, 1, 2}, {0xBA, 0x08, 0x10, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0xEA}},
        // 7 data bits: SYNC 58 and ESC 90, the checksum in 7 bits.
        {7, false, -1, {0x05, 0x3A}, {0x3A, 0x03, 0x05, 0x5A, 0x3A, 0x3E}},
    };
    for (const Case& c : cases) {
        Format(c.bits, c.extended);
        EXPECT_EQ(Build(c.message, c.dst), c.frame) << "opcode " << c.message[0] << " to " << c.dst;
    }
}

TEST_F(SyncEscFrames, AMessageLongerThanAFrameCarriesIsCut)
{
    const Values message(20000, 1);
    struct Case {
        int bits;
        bool extended;
        size_t count; // message values framed
    };
    // The length includes the checksum, so one length value allows 255 - 1 = 254 message values
    // with 8 bits and 127 - 1 = 126 with 7. Two 7-bit length values reach 16383, hence 16382; with
    // 8 bits the cut comes at 16383 although two values could express more.
    const Case cases[] = {{8, false, 254}, {8, true, 16383}, {7, false, 126}, {7, true, 16382}};
    for (const Case& c : cases) {
        Format(c.bits, c.extended);
        const Values shortMessage(message.begin(), message.begin() + 300);
        const Values frame = Build(c.extended ? message : shortMessage);
        // The high length value weighs 2 to the power of the data bits, 128 or 256.
        const int length = c.extended ? (frame[1] << c.bits) + frame[2] : frame[1];
        EXPECT_EQ(length, static_cast<int>(c.count) + 1) << c.bits << (c.extended ? " extended" : "");
        // Beside the message there are SYNC, the checksum and one or two length values. No value
        // here equals SYNC or ESC, so no escapes add to the size.
        EXPECT_EQ(frame.size(), c.count + 3u + (c.extended ? 1u : 0u));
    }
    Format(8, true);
    const Values frame = Build(Values(300, 1));
    // 300 values and the checksum make 301, which is 0x012D.
    EXPECT_EQ(Values(frame.begin() + 1, frame.begin() + 3), (Values{0x01, 0x2D}));
}

TEST_F(SyncEscFrames, RefusesMessagesAndBuffersThatDoNotFit)
{
    Format(8);
    Values frame(20, -7);
    const Values message{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(port.MessSyncEsc(frame, message, 0), 0);
    EXPECT_EQ(port.MessSyncEsc(frame, message, -3), 0);
    EXPECT_EQ(port.MessSyncEsc(frame, message, 7), 0);                // more than the message holds
    // The room asked for is that of the worst case: six values need 19 slots even when the frame
    // takes only 9, as the last check shows.
    EXPECT_EQ(port.MessSyncEsc(std::span(frame).first(18), message, 6), 0); // less than all escaped
    // An RS-485 message holds the opcode and four address places before its data, so it needs at
    // least five values.
    EXPECT_EQ(port.MessSyncEscRS485(frame, 1, message, 4), 0);        // no room for the addresses
    // The filler is intact, so a refusal writes nothing at all.
    EXPECT_EQ(frame, Values(20, -7));
    EXPECT_EQ(port.MessSyncEsc(std::span(frame).first(19), message, 6), 9);
}

TEST_F(SyncEscFrames, CompensatedSyncAndEscAlwaysDiffer)
{
    struct Case {
        int bits;
        int16_t sync;
        int16_t esc;
        int16_t wantSync;
        int16_t wantEsc;
    };
    // Both values are first masked to the data bits, and if they are then equal, SYNC goes up by
    // one and ESC down by one, within the range. With 7 bits 228 becomes 100, so 100/100 turns
    // into 101/99. At the edges only one of them can move: 0/0 gives 1/0 and 255/255 gives
    // 255/254. With 1 bit, 4 and 6 both mask to 0 and give 1/0; with 0 bits nothing is masked.
    const Case cases[] = {
        {8, 186, 218, 186, 218}, {7, 186, 218, 58, 90}, {8, 100, 100, 101, 99}, {7, 228, 100, 101, 99},
        {8, 0, 0, 1, 0},         {8, 255, 255, 255, 254}, {1, 4, 6, 1, 0},      {0, 186, 218, 186, 218},
    };
    for (const Case& c : cases) {
        Format(c.bits);
        port.syncChar = c.sync;
        port.escChar = c.esc;
        EXPECT_EQ(port.GetCompensatedSyncChar(), c.wantSync) << c.bits << " bits, " << c.sync << "/" << c.esc;
        EXPECT_EQ(port.GetCompensatedEscChar(), c.wantEsc) << c.bits << " bits, " << c.sync << "/" << c.esc;
    }
}

// ---- Building and decoding ---------------------------------------------------

template <typename Record>
void ExpectRoundTrip(const SyncEscFormat& format, const Values& frame, const Values& message, int32_t dst)
{
    // The ring is made on the heap, as its records have room for thousands of values each.
    auto ring = std::make_unique<std::array<Record, kRxRingSize>>();
    SyncEscDecoder<Record> decoder;
    size_t used = 0;
    size_t dribble = 0;
    const std::string bytes = Bytes(frame);
    // The result 256 means one record, in slot 0.
    EXPECT_EQ(decoder.Decode(bytes, used, format, *ring, dribble), 256);
    EXPECT_EQ(used, bytes.size());
    EXPECT_EQ(dribble, 0u);
    const Record& r = (*ring)[0];
    // The opcode and, for RS-485, the four address values come before the data; the record's
    // length leaves them out.
    const size_t head = SyncEscDecoder<Record>::kRs485 ? 5 : 1;
    EXPECT_EQ(r.rxOpCode, message[0]);
    EXPECT_EQ(r.rxLength, static_cast<int16_t>(message.size() - head));
    EXPECT_TRUE(std::equal(message.begin() + static_cast<std::ptrdiff_t>(head), message.end(), r.rxData.begin()));
    // Only the RS-485 record has address fields, so this part must not be compiled for the other
    // type.
    if constexpr (SyncEscDecoder<Record>::kRs485) {
        EXPECT_EQ(r.dstAddr, dst);
        EXPECT_EQ(r.srcAddr, kOwnRs485Address);
    }
}

TEST_F(SyncEscFrames, FramesDecodeToTheMessageTheyWereBuiltFrom)
{
    for (int bits : {8, 7}) {
        for (bool extended : {false, true}) {
            Format(bits, extended);
            const SyncEscFormat format = MakeSyncEscFormat(bits, 186, 218, extended);
            const int mask = (1 << bits) - 1;
            for (size_t size : {1u, 5u, 6u, 40u, 120u, 3000u}) {
                // The builder would cut a message over the format's limit, and it could not come
                // back whole: 3000 values do not fit under a single length value.
                if (size > static_cast<size_t>(MaxSyncEscMessage(format))) continue;
                Values message(size);
                // The step 37 scatters the values, so longer messages meet the special ones: with
                // both bit counts value 32 equals ESC, and value 128 equals SYNC.
                for (size_t i = 0; i < size; ++i) message[i] = static_cast<int16_t>((i * 37 + 58) & mask);
                message[0] = static_cast<int16_t>(format.esc); // opcode equal to ESC
                SCOPED_TRACE(std::to_string(bits) + " bits" + (extended ? " extended, " : ", ") +
                             std::to_string(size) + " values");
                ExpectRoundTrip<RxMessage>(format, Build(message), message, -1);
                if (size >= 5) {
                    // The address splits into 0xBA and 0xDA, which are SYNC and ESC with 8 data
                    // bits, so both halves are escaped.
                    ExpectRoundTrip<RxMessageRS485>(format, Build(message, 0xBADA), message, 0xBADA);
                    ExpectRoundTrip<RxMessageRS485>(format, Build(message, 7), message, 7);
                }
            }
        }
    }
}

// ---- Decoding on the receive path -----------------------------------------

TEST_F(SyncEscFrames, DribbleCountsTheCharactersOutsideGoodFrames)
{
    const std::string good = Frame({4, 0x10, 1, 0xBA});
    std::string badChecksum = good;
    // One more than the right checksum, 0x31, is 0x32, which needs no escape, so only the checksum
    // is wrong.
    badChecksum.back() = static_cast<char>(badChecksum.back() + 1);
    struct Case {
        const char* what;
        std::string bytes;
        double dribble;
        size_t frames;
    };
    // A frame given up before its end adds one for the character that broke it, not for those
    // already taken in; a frame read to its end with a wrong checksum adds nothing. Lengths 0 and
    // 1 break a frame at once, as the opcode and the checksum already make 2.
    const Case cases[] = {
        {"garbage before a frame", "xyz" + good, 3, 1},
        {"a wrong checksum", badChecksum, 0, 0},
        {"SYNC inside a frame opens a new one", "\xBA\x04" + good, 1, 1},
        {"ESC before another value", "\xBA\x04\xDA\x41\x10" + good, 2, 1}, // 0x10: hunting again
        {"length 1", "\xBA\x01" + good, 1, 1},
        {"length 0", std::string("\xBA\x00", 2) + good, 1, 1},
        {"an escaped SYNC and ESC are values", Frame({4, 0xDA, 0xBA, 0xDA}), 0, 1},
    };
    for (const Case& c : cases) {
        test::FakeCommControl control; // outlives the port bound to it
        test::FakeTickTimer tick;
        // A new port for each case starts with a dribble count of zero and no half-read frame.
        classComm fresh;
        fresh.InitCommCtrl(control, 0, 1, tick);
        FrameWindow w;
        ASSERT_TRUE(fresh.RegisterForDecodedData(w));
        control.Receive(c.bytes);
        EXPECT_EQ(fresh.GetDribbleBytes(), c.dribble) << c.what;
        EXPECT_EQ(w.got.size(), c.frames) << c.what;
        fresh.ResetCommState();
    }
}

TEST_F(SyncEscFrames, Rs485CountsLengthsBelowSixAndBothDecodersCountTheirDribble)
{
    ASSERT_TRUE(port.RegisterForDecodedDataRS485(window));
    // The opcode, four address values and the checksum make 6, the smallest length an RS-485 frame
    // can have.
    fake.Receive("\xBA\x05"); // a length below 6
    EXPECT_EQ(port.GetDribbleBytes(), 1);
    EXPECT_TRUE(window.got.empty());

    ASSERT_TRUE(port.RegisterForDecodedData(window));
    fake.Receive("ab");
    // With both kinds of window registered, each decoder counts "a" and "b" for itself: 1 + 2 + 2
    // = 5.
    EXPECT_EQ(port.GetDribbleBytes(), 5);
}

TEST_F(SyncEscFrames, AFrameSplitAcrossChunksIsCompleted)
{
    ASSERT_TRUE(port.RegisterForDecodedData(window));
    for (bool extended : {false, true}) {
        port.SetExtendedLengthMode(extended);
        const std::string frame = Bytes(Build({0x10, 0x01, 0xBA, 0xDA, 0x02}));
        // The cuts also fall between an ESC and the value it escapes, so the decoder has to
        // remember a pending ESC from one chunk to the next.
        for (size_t cut = 1; cut < frame.size(); ++cut) {
            window.got.clear();
            fake.Receive(frame.substr(0, cut));
            EXPECT_TRUE(window.got.empty());
            fake.Receive(frame.substr(cut));
            EXPECT_EQ(window.got, (std::vector<FrameWindow::Got>{{0x10, 4, {0x01, 0xBA, 0xDA, 0x02}}}))
                << "cut after " << cut << (extended ? ", extended" : "");
        }
    }
    // The unfinished halves were kept and completed, not counted as dribble.
    EXPECT_EQ(port.GetDribbleBytes(), 0);
}

TEST_F(SyncEscFrames, SevenDataBitsUseTheMaskedSyncAndEsc)
{
    port.dataBits = 7;
    ASSERT_TRUE(port.RegisterForDecodedData(window));
    // 0xBA is an ordinary value with 7 data bits; 0x3A (SYNC) and 0x5A (ESC) are escaped.
    fake.Receive(Frame({5, 0x11, 0xBA, 0x3A, 0x5A}, 0x3A, 0x5A, 0x7F));
    // The value 0xBA arrives whole: the 7-bit mask applies to SYNC, ESC and the checksum, not to
    // the data.
    EXPECT_EQ(window.got, (std::vector<FrameWindow::Got>{{0x11, 3, {0xBA, 0x3A, 0x5A}}}));
    EXPECT_EQ(port.GetDribbleBytes(), 0);
}

TEST_F(SyncEscFrames, EveryFrameOfALongChunkIsDeliveredInTheRing)
{
    ASSERT_TRUE(port.RegisterForDecodedData(window));
    std::string chunk;
    std::vector<FrameWindow::Got> want;
    // Seventy frames go round the 32 slots more than twice, so each must be delivered before its
    // slot is written again.
    for (int k = 0; k < 70; ++k) {
        chunk += Frame({3, k, 0xBA});
        want.push_back({static_cast<int16_t>(k), 1, {0xBA}});
    }
    fake.Receive(chunk);
    EXPECT_EQ(window.got, want);
    EXPECT_EQ(RxMessageTable[5].rxOpCode, 69); // the 70th frame went to ring position 5
    // Slot 6 was last written in the second round, by frame 6 + 32 = 38.
    EXPECT_EQ(RxMessageTable[6].rxOpCode, 38);

    // The secondary port writes its own half of the table.
    test::FakeCommControl control;
    test::FakeTickTimer tick;
    classComm secondary;
    secondary.InitCommCtrl(control, 1, 2, tick);
    FrameWindow other;
    ASSERT_TRUE(secondary.RegisterForDecodedData(other));
    control.Receive(Frame({2, 0x77}));
    EXPECT_EQ(other.got.size(), 1u);
    EXPECT_EQ(RxMessageTable[32].rxOpCode, 0x77);
    // The first port's slot 0 still holds frame 64, the first of its third round.
    EXPECT_EQ(RxMessageTable[0].rxOpCode, 64);
    secondary.ResetCommState();
}

TEST_F(SyncEscFrames, LongFramesKeepTheirCountAndStoreAtMostTheTablesValues)
{
    port.SetExtendedLengthMode(true);
    ASSERT_TRUE(port.RegisterForDecodedData(window));
    const int count = 10300;
    // The length counts the opcode, the data and the checksum: 10300 + 2 = 10302, sent as 40 and
    // 62.
    std::vector<int> values{(count + 2) >> 8, (count + 2) & 255, 0x42};
    for (int i = 0; i < count; ++i) values.push_back(i & 0x7F);
    fake.Receive(Frame(values));
    ASSERT_EQ(window.got.size(), 1u);
    EXPECT_EQ(window.got[0].length, count);
    ASSERT_EQ(window.got[0].data.size(), static_cast<size_t>(kRxMessageDataSize));
    // The last value stored has index 10240, so the table keeps 10241 of the 10300 values; the
    // reported length does not shrink with them.
    EXPECT_EQ(window.got[0].data.back(), 10240 & 0x7F);

    // A high length character that would take the length past 16 bits adds
    // nothing; it still enters the checksum.
    window.got.clear();
    // Only the low length value 3 counts here: the opcode, one data value and the checksum.
    fake.Receive(Frame({0x80, 3, 0x07, 0x01}));
    EXPECT_EQ(window.got, (std::vector<FrameWindow::Got>{{0x07, 1, {0x01}}}));
}

TEST_F(SyncEscFrames, Rs485FramesReachOnlyWindowsTheyAreForAndNotFromThisStation)
{
    ASSERT_TRUE(port.RegisterForDecodedDataRS485(window));
    struct Case {
        int src;
        int dst;
    };
    // Address 65535 is for every station and 65534 is this station's own. The first and last
    // frames are delivered; the second comes from this station and the third is for station 7.
    const Case cases[] = {{3, 65535}, {65534, 65535}, {3, 7}, {9, 65534}};
    std::string chunk;
    for (const Case& c : cases) chunk += Frame({7, 0x21, c.dst >> 8, c.dst & 255, c.src >> 8, c.src & 255, 0x55});
    fake.Receive(chunk);
    EXPECT_EQ(window.got, (std::vector<FrameWindow::Got>{{0x21, 1, {0x55}, 3}, {0x21, 1, {0x55}, 9}}));
    // All four are decoded into the table.
    for (size_t k = 0; k < 4; ++k) {
        // The addresses are checked at delivery, after decoding, so frames that no window gets
        // still take up ring slots.
        EXPECT_EQ(RxMessageRS485Table[k].srcAddr, cases[k].src);
        EXPECT_EQ(RxMessageRS485Table[k].dstAddr, cases[k].dst);
    }
}

// ---- Framed-message senders --------------------------------------------------

TEST_F(SyncEscFrames, SendersFrameTheOpcodeAndItsData)
{
    Open();
    struct Case {
        void (*send)(classComm&, int32_t dst);
        int32_t dst;
        Values wire;
    };
    // A destination of -1 gives a plain frame, while 0 is already an RS-485 address. Numbers go
    // out high byte first: 258 as 01 02, and 16909060 as 01 02 03 04. The long value is passed as
    // a floating-point number, so 4294967295 arrives as four FF bytes.
    const Case cases[] = {
        {[](classComm& p, int32_t d) { p.SendOpcodeOnlyMessage(5, 1, d); }, -1, {0xBA, 0x02, 0x05, 0xF9}},
        {[](classComm& p, int32_t d) { p.SendOpcodeOnlyMessage(0x10, 1, d); }, 1,
         {0xBA, 0x06, 0x10, 0x00, 0x01, 0xFF, 0xFE, 0xEC}},
        {[](classComm& p, int32_t d) { p.SendOpcodeAndByteMessage(0x10, 0x42, 1, d); }, -1,
         {0xBA, 0x03, 0x10, 0x42, 0xAB}},
        {[](classComm& p, int32_t d) { p.SendOpcodeAndIntegerMessage(0x10, 258, 1, d); }, -1,
         {0xBA, 0x04, 0x10, 0x01, 0x02, 0xE9}},
        {[](classComm& p, int32_t d) { p.SendOpcodeAndIntegerMessage(0x10, 258, 1, d); }, 65535,
         {0xBA, 0x08, 0x10, 0xFF, 0xFF, 0xFF, 0xFE, 0x01, 0x02, 0xEA}},
        {[](classComm& p, int32_t d) { p.SendOpcodeAndLongMessage(0x10, 16909060.0, 1, d); }, -1,
         {0xBA, 0x06, 0x10, 0x01, 0x02, 0x03, 0x04, 0xE0}},
        {[](classComm& p, int32_t d) { p.SendOpcodeAndLongMessage(0x10, 4294967295.0, 1, d); }, 0,
         {0xBA, 0x0A, 0x10, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xED}},
    };
    for (const Case& c : cases) {
        fake.wire.clear();
        c.send(port, c.dst);
        EXPECT_EQ(fake.wire, Bytes(c.wire)) << "to " << c.dst;
    }
}

TEST_F(SyncEscFrames, SendOpcodeAndDataMessageRefusesMoreDataThanItsBuffer)
{
    port.SetExtendedLengthMode(true);
    Open();
    const Values data{1, 2, 0xBA};
    // The answer counts the characters of the frame, including the ESC before 0xBA.
    EXPECT_EQ(port.SendOpcodeAndDataMessage(0x30, data, 3, 1, -1), 9);
    EXPECT_EQ(fake.wire, Bytes({0xBA, 0x00, 0x05, 0x30, 0x01, 0x02, 0xDA, 0xBA, 0x0E}));

    const Values big(10300, 1);
    struct Case {
        int16_t dataLen;
        int32_t dst;
        bool sent;
    };
    // Either way the message may hold 10240 values: an opcode and 10239 data values, or an opcode,
    // four address values and 10235 data values. The source has 10300 values, so it is not what
    // limits these cases.
    const Case cases[] = {{10239, -1, true},  {10240, -1, false}, {10235, 2, true}, {10236, 2, false},
                          {-1, -1, false},    {4, -1, true}};
    for (const Case& c : cases) {
        fake.wire.clear();
        // The output count and the pending text are emptied so that one large frame cannot affect
        // the next case.
        fake.outputBufferCount = 0;
        peer.pendingTxStr().clear();
        const int16_t sent = port.SendOpcodeAndDataMessage(0x30, big, c.dataLen, 1, c.dst);
        EXPECT_EQ(sent > 0, c.sent) << c.dataLen << " values to " << c.dst;
        EXPECT_EQ(fake.wire.empty(), !c.sent) << c.dataLen << " values to " << c.dst;
    }
    fake.wire.clear();
    EXPECT_EQ(port.SendOpcodeAndDataMessage(0x30, data, 4, 1, -1), 0); // more than the data holds
    EXPECT_TRUE(fake.wire.empty());
}

} // namespace
} // namespace zelt
