// The receive dispatch over chunks that hold messages of several kinds: the
// windows get them in the order in which they end in the received bytes, so
// the calls never depend on how the bytes were split into reads.
#include "comm/classcomm.h"
#include "comm/srecord.h"
#include "comm/syncescframe.h"
#include "comm/vkpframe.h"
#include "portfixture.h"
#include "support/decodedrecorder.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {
namespace {

using Calls = std::vector<std::string>;

std::string SyncEscFrame(std::vector<int16_t> message)
{
    const SyncEscFormat format = MakeSyncEscFormat(8, 186, 218, false);
    std::vector<int16_t> frame(SyncEscFrameCapacity(static_cast<int>(message.size())));
    const int n = BuildSyncEscFrame(format, frame, message, false, 0);
    std::string text;
    for (int i = 0; i < n; ++i) text += static_cast<char>(frame[static_cast<size_t>(i)]);
    return text;
}

std::string SRecordLine(int32_t address, std::vector<int16_t> data)
{
    return "S1" + BuildSRecordBody(address, data, static_cast<int16_t>(data.size())) + "\r\n";
}

// Messages of every kind in random order, now and then with noise between:
// sync/escape frames, frames laid out as RS-485 frames from station 3 (which
// the plain decoder takes too), VKP frames and bare ACKs, lines, reply records
// and S-records.
std::string MixedStream(std::mt19937& random, int messages)
{
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::string stream;
    for (int m = 0; m < messages; ++m) {
        std::vector<int16_t> values;
        for (int k = pick(6); k > 0; --k) values.push_back(static_cast<int16_t>(pick(256)));
        std::string text;
        for (int k = pick(12) + 1; k > 0; --k) text += static_cast<char>(' ' + pick(95));
        switch (pick(9)) {
        case 0: values.insert(values.begin(), static_cast<int16_t>(pick(256))); stream += SyncEscFrame(values); break;
        case 1: {
            std::vector<int16_t> message = {static_cast<int16_t>(pick(256)), 255, static_cast<int16_t>(254 + pick(2)), 0, 3};
            message.insert(message.end(), values.begin(), values.end());
            stream += SyncEscFrame(message);
            break;
        }
        case 2: stream += BuildVkpFrame(text, 1 + pick(5000), "wrs"[pick(3)], static_cast<int16_t>(pick(10))); break;
        case 3: stream += "\x06\x15"[pick(2)]; break;
        case 4: stream += text + "\r\n"; break;
        case 5: stream += text + "\r"; break;
        case 6: stream += "R80200FD\r\n"; break;
        case 7: stream += SRecordLine(0x0100 * pick(200), values); break;
        default:
            for (int k = pick(4); k > 0; --k) stream += static_cast<char>(pick(256));
            break;
        }
    }
    return stream;
}

using test::ReceiveInPieces;
using test::Reception;

std::vector<std::string_view> Whole(std::string_view stream) { return {stream}; }

std::vector<std::string_view> ByteByByte(std::string_view stream)
{
    std::vector<std::string_view> pieces;
    for (size_t i = 0; i < stream.size(); ++i) pieces.push_back(stream.substr(i, 1));
    return pieces;
}

std::vector<std::string_view> RandomPieces(std::string_view stream, std::mt19937& random)
{
    std::vector<std::string_view> pieces;
    size_t from = 0;
    while (from < stream.size()) {
        const size_t n = 1 + random() % 200;
        pieces.push_back(stream.substr(from, n));
        from += std::min(n, stream.size() - from);
    }
    return pieces;
}

TEST(ReceiveDispatch, MessagesOfSeveralKindsInOneReadGoInTheOrderTheyEnd)
{
    struct Case {
        const char* what;
        std::string chunk;
        Calls calls;
    };
    const std::string frame = SyncEscFrame({16, 1, 186});
    const std::string vkp = BuildVkpFrame("HELLO", 1, 's', 3);
    const Case cases[] = {
        {"an acknowledgement record, then the lines after it",
         "R80200FD\r\n          ASCII DATA TEST\r\nLINE 1\r\n",
         {"record:R8@0", "line:R80200FD\r\n", "line:          ASCII DATA TEST\r\n", "line:LINE 1\r\n"}},
        {"a line, a frame, a VKP message, a record",
         "OK\r\n" + frame + vkp + "\x06" + SRecordLine(0x1000, {1, 2}),
         {"line:OK\r\n", "frame:16/2 1 186", "line:HELLO\r\n", "vkp:1.3.115:HELLO\r", "vkp:-1.-1.6:",
          "record:S1@4096 1 2", "line:S1" + BuildSRecordBody(0x1000, std::vector<int16_t>{1, 2}, 2) + "\r\n"}},
        {"a record cut by a line end that ends a line too",
         "X\rS10500000102F7\r", {"line:X\r\n", "record:S1@0 1 2", "line:S10500000102F7\r\n"}},
    };
    for (const Case& c : cases) {
        const Reception whole = ReceiveInPieces(Whole(c.chunk));
        EXPECT_EQ(whole.calls, c.calls) << c.what;
        EXPECT_EQ(ReceiveInPieces(ByteByByte(c.chunk)).calls, whole.calls) << c.what;
    }
}

// More messages of each kind than a ring has slots, interleaved in one read:
// each is delivered before its slot is used again, in the order of the bytes.
TEST(ReceiveDispatch, MoreMessagesThanSlotsOfTwoKindsInOneRead)
{
    std::string chunk;
    Calls expected;
    for (int i = 0; i < 45; ++i) {
        const std::string record = SRecordLine(i, {static_cast<int16_t>(i)});
        chunk += "L" + std::to_string(i) + "\r\n" + record;
        expected.push_back("line:L" + std::to_string(i) + "\r\n");
        expected.push_back("record:S1@" + std::to_string(i) + " " + std::to_string(i));
        expected.push_back("line:" + record);
    }
    auto linesAndRecords = [](classComm& port, test::DecodedRecorder& w) {
        w.SubscribeTo(port, false, false, false, true, true);
    };
    EXPECT_EQ(ReceiveInPieces(Whole(chunk), linesAndRecords).calls, expected);
}

// Whole, byte by byte or cut anywhere, a stream gives the same calls in the
// same order, and each kind's calls are those its decoder alone gives.
TEST(ReceiveDispatch, HowTheBytesAreSplitNeverChangesTheCalls)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const std::string stream = MixedStream(random, 150);
        const Reception whole = ReceiveInPieces(Whole(stream));
        const Reception bytes = ReceiveInPieces(ByteByByte(stream));
        const Reception pieces = ReceiveInPieces(RandomPieces(stream, random));
        ASSERT_GT(whole.calls.size(), 100u) << seed;
        EXPECT_EQ(bytes.calls, whole.calls) << seed;
        EXPECT_EQ(pieces.calls, whole.calls) << seed;
        EXPECT_EQ(bytes.sent, whole.sent) << seed;
        EXPECT_EQ(pieces.sent, whole.sent) << seed;
        for (const auto& [prefix, subscribe] : test::EachKindAlone()) {
            const Calls own = ReceiveInPieces(Whole(stream), subscribe).calls;
            EXPECT_FALSE(own.empty()) << seed << " " << prefix;
            EXPECT_EQ(test::CallsOf(whole.calls, prefix), own) << seed << " " << prefix;
        }
    }
}

class ReceiveDispatchOnAPort : public test::PortFixture {};

// A window that waits in its callback lets a nested dispatch run: the
// messages of the outer read still to come keep their contents.
TEST_F(ReceiveDispatchOnAPort, ANestedDispatchLeavesTheOuterReadsOtherKindsAsDecoded)
{
    struct Nesting : test::DecodedRecorder {
        classCommTestPeer* peer = nullptr;
        bool nested = false;
        void RxCrLfData(std::string line) override
        {
            DecodedRecorder::RxCrLfData(line);
            if (nested) return;
            nested = true;
            std::string many;
            for (int i = 0; i < 32; ++i) many += SRecordLine(0x2000 + i, {9});
            peer->ProcessRx(many);
        }
    } window;
    window.peer = &peer;
    window.SubscribeTo(port, false, false, false, true, true);
    const std::string record = SRecordLine(0x1000, {1, 2});
    peer.ProcessRx("A\r\n" + record + "B\r\n");
    ASSERT_EQ(window.calls.size(), 1u + 64u + 3u);
    EXPECT_EQ(window.calls[0], "line:A\r\n");
    EXPECT_EQ(window.calls[1], "record:S1@8192 9");
    EXPECT_EQ(window.calls[65], "record:S1@4096 1 2");
    EXPECT_EQ(window.calls[66], "line:" + record);
    EXPECT_EQ(window.calls[67], "line:B\r\n");
}

} // namespace
} // namespace zelt
