/*
 * Checks the VKP frame format in both directions, then its way through a port object. MessVkp
 * builds a frame; a VkpDecoder takes bytes in chunks, keeps its state between them and writes
 * messages into a ring the caller owns. Feed drains a chunk batch by batch into Message values,
 * which the tests compare. The port tests push bytes into a fake control and record, through
 * VkpWindow, each message together with what had been sent by then.
 */
#include "comm/commclient.h"
#include "comm/rxtables.h"
#include "comm/vkpframe.h"
#include "portfixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace zelt {
namespace {

using Bytes = std::vector<int>;

Bytes BytesOf(const std::string& text)
{
    Bytes bytes;
    for (char c : text) bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

std::string TextOf(const Bytes& bytes)
{
    std::string text;
    for (int b : bytes) text += static_cast<char>(b);
    return text;
}

// Comparable copy of a ring slot. An id or port of -1 means the frame carried none; a lone control
// character has both at -1, empty data and its own code as func.
struct Message {
    double id;
    int port;
    int func;
    bool transparent;
    std::string data;
    bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Message& m)
{
    return os << "{id " << m.id << ", port " << m.port << ", func " << m.func << ", transparent " << m.transparent
              << ", data " << ::testing::PrintToString(m.data) << "}";
}

using Messages = std::vector<Message>;

// Feeds a chunk as the dispatch does: after each batch the rest again.
Messages Feed(VkpDecoder& decoder, std::array<RxVkpMessage, kRxRingSize>& ring, std::string_view chunk)
{
    Messages out;
    size_t offset = 0;
    // The loop ends only if each Decode call uses at least one character of what is left.
    while (offset < chunk.size()) {
        size_t used = 0;
        const int result = decoder.Decode(chunk.substr(offset), used, ring);
        // result is the message count times 256 plus the slot of the first: 2051 is 8 messages
        // from slot 3. Slots wrap at 32, so a batch from slot 30 goes 30, 31, 0. They are copied
        // now because a later batch reuses them.
        for (int k = 0; k < result / 256; ++k) {
            const RxVkpMessage& m = ring[static_cast<size_t>(((result & 255) + k) & 31)];
            out.push_back({m.id, m.port, m.func, m.transparent, m.data});
        }
        offset += used;
    }
    return out;
}

Messages Decode(std::string_view chunk)
{
    VkpDecoder decoder;
    std::array<RxVkpMessage, kRxRingSize> ring{};
    return Feed(decoder, ring, chunk);
}

// A full frame is SOH, station letters, a dot and the port digit, function, STX, data, CR, EOT and
// a block check: the XOR of the bytes before it, SOH and EOT included. In the first row
// 01^50^2E^35^71^02^5A^0D^04 gives 6A. Data holding EOT or DLE goes transparent: STX and the
// closing EOT get a DLE in front, and no CR is added.
TEST(VkpFrame, BuildsFramesToTheByte)
{
    struct Case { std::string data; double id; int func; int port; Bytes frame; };
    const Case cases[] = {
        {"Z", 0, 'q', 5, {0x01, 0x50, 0x2E, 0x35, 0x71, 0x02, 0x5A, 0x0D, 0x04, 0x6A}},
        {"HELLO", 1, 's', 3, {0x01, 0x41, 0x2E, 0x33, 0x73, 0x02, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x0D, 0x04, 0x67}},
        {"", 1, 'r', 0, {0x01, 0x41, 0x2E, 0x30, 0x72, 0x02, 0x04, 0x2A}}, // no CR for "r"
        {"A\x04" "B", 418, 'w', 1,
         {0x01, 0x41, 0x4A, 0x42, 0x2E, 0x31, 0x77, 0x10, 0x02, 0x41, 0x04, 0x42, 0x10, 0x04, 0x21}},
        {"", 1, 'q', 10, {0x01, 0x41, 0x71, 0x0D, 0x04, 0x38}},       // no port: no ".", digit or STX
        {"", -1, 'r', -1, {0x01, 0x72, 0x04, 0x01 ^ 0x72 ^ 0x04}},     // no letters for a negative id
        // Transparent: each of the control characters behind a DLE, which the
        // block check leaves out; EOT itself goes plain.
        {TextOf({0x04, 0x00, 0x10, 0x15, 0x03}), -1, 'w', 2,
         {0x01, 0x2E, 0x32, 0x77, 0x10, 0x02, 0x04, 0x10, 0x00, 0x10, 0x10, 0x10, 0x15, 0x03, 0x10, 0x04,
          0x01 ^ 0x2E ^ 0x32 ^ 0x77 ^ 0x02 ^ 0x04 ^ 0x00 ^ 0x10 ^ 0x15 ^ 0x03 ^ 0x04}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.data) + " port " + std::to_string(c.port));
        EXPECT_EQ(BytesOf(classComm::MessVkp(c.data, c.id, static_cast<int16_t>(c.func), static_cast<int16_t>(c.port))),
                  c.frame);
    }
}

TEST(VkpFrame, BuiltFramesDecodeToTheirFields)
{
    std::string allBytes; // holds EOT, so the frame is transparent
    for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
    struct Case { std::string data; double id; int func; int port; Message decoded; };
    const Case cases[] = {
        {"HELLO", 1, 's', 3, {1, 3, 's', false, "HELLO\r"}},
        {"", 1, 'r', 0, {1, 0, 'r', false, ""}},
        {"A\x04" "B", 418, 'w', 1, {418, 1, 'w', true, "A\x04" "B"}},
        {"A\x10" "B", 418, 'w', 1, {418, 1, 'w', true, "A\x10" "B"}}, // a DLE alone makes it transparent too
        {"x", 4294967295.0, 'g', 9, {4294967295.0, 9, 'g', false, "x\r"}}, // eight letters
        {"\x01\x02\x05\x06\x13\x15", 0, 't', 0, {0, 0, 't', false, "\x01\x02\x05\x06\x13\x15\r"}},
        {allBytes, 180150000, 'z', 7, {180150000, 7, 'z', true, allBytes}},
        {"", 2, 'r', -1, {2, -1, 'r', false, ""}}, // no port, no STX, no data
        {std::string(1024, 'd'), 5, 'q', 4, {5, 4, 'q', false, std::string(1024, 'd') + "\r"}}, // 1025 with CR
        {std::string(1025, 'e'), 5, 'r', 4, {5, 4, 'r', false, std::string(1025, 'e')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 16) + " port " + std::to_string(c.port));
        const std::string frame =
            classComm::MessVkp(c.data, c.id, static_cast<int16_t>(c.func), static_cast<int16_t>(c.port));
        EXPECT_EQ(Decode(frame), Messages{c.decoded});
        // The same frame a character at a time, between other traffic.
        VkpDecoder decoder;
        std::array<RxVkpMessage, kRxRingSize> ring{};
        Messages pieces;
        // Each view covers one local character, so the decoder has to keep its own copy of what it
        // needs. The junk yields no message; the closing 0x15, decimal 21, comes out as a bare
        // control.
        for (char ch : "junk" + frame + "\x15") {
            for (const Message& m : Feed(decoder, ring, std::string_view(&ch, 1))) pieces.push_back(m);
        }
        EXPECT_EQ(pieces, (Messages{c.decoded, {-1, -1, 21, false, ""}}));
    }
}

TEST(VkpFrame, BrokenFramesGiveNothingAndTheNextFrameStillComes)
{
    const std::string good = classComm::MessVkp("OK", 1, 's', 3);
    std::string badCheck = good;
    badCheck.back() = static_cast<char>(badCheck.back() ^ 1);
    std::string dleInPlainData = classComm::MessVkp("ab", 1, 's', 3);
    // Index 7 lies between a and b, behind SOH, A, the dot, 3, s, STX and a.
    dleInPlainData.insert(7, 1, '\x10');
    const Message ok{1, 3, 's', false, "OK\r"};
    struct Case { const char* name; std::string chunk; Messages messages; };
    // Literals are split after \x01 because a following A would count as another digit of the hex
    // escape. Two rejected frames come straight from MessVkp: 'q' without a port has CR where STX
    // or EOT must follow, and 1025 characters plus CR make 1026, one more than the decoder takes.
    const Case cases[] = {
        {"bad block check", badCheck, {}},
        {"nine letters", classComm::MessVkp("", 1, 's', 3).insert(1, "ABCDEFGH"), {}},
        {"no STX or EOT after the function", classComm::MessVkp("", 1, 'q', -1), {}},
        {"port not a digit", "\x01" "A.xs\x02\r\x04", {}},
        {"upper-case function", "\x01" "A.3S\x02\r\x04", {}},
        {"DLE in plain data", dleInPlainData, {}},
        {"1026 data characters", classComm::MessVkp(std::string(1025, 'd'), 5, 'q', 4), {}},
        {"bytes between frames", "\x02\x04\r\x10zz" + good, {ok}},
        // A frame cut short by the start of the next: the next still decodes.
        {"SOH in the station", "\x01" "AB" + good, {ok}},
        {"SOH after the port digit", "\x01" "A.3" + good, {ok}},
        {"SOH after the function", "\x01" "A.3s" + good, {ok}},
        {"ENQ after the dot", "\x01" "A.\x05", {{-1, -1, 5, false, ""}}},
        {"bare controls", "\x06\x15\x13\x05",
         {{-1, -1, 6, false, ""}, {-1, -1, 21, false, ""}, {-1, -1, 19, false, ""}, {-1, -1, 5, false, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.chunk), c.messages);
    }
}

// One call hands out at most a ring full. Three messages fill slots 0 to 2, so the 40 ENQs start
// at slot 3: the first call takes 32 and wraps back to 3, the second takes the other 8 and ends at
// 11.
TEST(VkpFrame, StopsAfterARingOfMessagesAndTellsWhereItStopped)
{
    VkpDecoder decoder;
    std::array<RxVkpMessage, kRxRingSize> ring{};
    size_t used = 0;
    EXPECT_EQ(decoder.Decode(std::string(3, '\x06'), used, ring), 256 * 3 + 0);
    const std::string chunk = std::string(40, '\x05');
    EXPECT_EQ(decoder.Decode(chunk, used, ring), 256 * 32 + 3);
    EXPECT_EQ(used, 32u);
    EXPECT_EQ(decoder.Decode(std::string_view(chunk).substr(used), used, ring), 256 * 8 + 3);
    EXPECT_EQ(decoder.RingPosition(), 11);
    EXPECT_EQ(decoder.Decode("no frame here", used, ring), 0);
    EXPECT_EQ(used, 13u);
}

// ---- Through the port object ------------------------------------------------

struct VkpWindow : CommClient {
    const test::FakeCommControl* control = nullptr;
    std::vector<std::string> calls;
    void RxVkpData(int16_t slot) override
    {
        const RxVkpMessage& m = RxVkpMessageTable[static_cast<size_t>(slot)];
        // What the port had sent when the window saw the message.
        calls.push_back(std::to_string(slot) + ":" + std::to_string(m.func) + ":" + m.data + ":" + control->wire);
    }
};

class VkpPort : public test::PortFixture {
protected:
    void SetUp() override
    {
        PortFixture::SetUp();
        window.control = &fake;
        ASSERT_TRUE(port.RegisterForVkpData(window));
    }
    VkpWindow window;
};

// Function 'q' (113) and a bare ENQ (5) each put an ACK on the wire before the window is called;
// NAK (21) and 'r' (114) add none. So the wire grows only at the first and fourth messages.
TEST_F(VkpPort, AcknowledgesQueriesBeforeTheWindowSeesThem)
{
    fake.Receive(classComm::MessVkp("Z", 0, 'q', 5) + "\x15" + classComm::MessVkp("r", 1, 'r', 0) + "\x05");
    EXPECT_EQ(window.calls, (std::vector<std::string>{"0:113:Z\r:\x06", "1:21::\x06", "2:114:r:\x06",
                                                      "3:5::\x06\x06"}));
}

// Simulated chunks bypass the frame decoder and arrive with id 1, port 1 and the function given to
// OverrideHandshaking, even a lone ENQ. The half frame up to HAL stays in the decoder meanwhile.
TEST_F(VkpPort, SimulatedModeTakesEachChunkWholeAndAcknowledgesNothing)
{
    fake.Receive("\x01" "A.3s\x02" "HAL"); // a frame under way
    port.OverrideHandshaking(7, true, 's');
    fake.Receive("any text\r\n");
    fake.Receive("\x05");
    ASSERT_EQ(window.calls, (std::vector<std::string>{"0:115:any text\r\n:", "1:115:\x05:"}));
    EXPECT_EQ(RxVkpMessageTable[0].id, 1);
    EXPECT_EQ(RxVkpMessageTable[0].port, 1);
    EXPECT_FALSE(RxVkpMessageTable[0].transparent);

    port.RestoreHandshaking();
    port.OverrideHandshaking(7, false, 0);
    fake.Receive("LO\r\x04");
    // The block check arrives in a chunk of its own, so EOT alone does not deliver the message. It
    // covers the bytes from both before and after the simulated phase.
    fake.Receive(std::string(1, static_cast<char>(0x01 ^ 'A' ^ '.' ^ '3' ^ 's' ^ 0x02 ^ 'H' ^ 'A' ^ 'L' ^ 'L' ^ 'O' ^ '\r' ^ 0x04)));
    ASSERT_EQ(window.calls.size(), 3u);
    EXPECT_EQ(window.calls[2], "2:115:HALLO\r:\x06"); // the frame under way was kept
}

// The secondary port's slots start at 32, past the 32 of the primary, so the two do not overwrite
// each other's messages in the shared table.
TEST(VkpPortSlots, TheSecondaryPortUsesTheUpperHalf)
{
    test::FakeCommControl control;
    test::FakeTickTimer timer;
    classComm secondary;
    secondary.InitCommCtrl(control, 1, 2, timer);
    VkpWindow window;
    window.control = &control;
    ASSERT_TRUE(secondary.RegisterForVkpData(window));
    control.Receive(classComm::MessVkp("ab", 7, 'w', 2));
    EXPECT_EQ(window.calls, std::vector<std::string>{"32:119:ab\r:"});
    EXPECT_EQ(RxVkpMessageTable[32].id, 7);
}

} // namespace
} // namespace zelt
