// The simulated modem's answers to the text commands, line by line, and the
// raw diagnostic packets of its online test.
#include "diagnostics/modemsimulator.h"

#include "comm/textcommands.h"
#include "model/configv1record.h"
#include "support/recordingmessages.h"
#include "support/scriptedmodem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

using Lines = std::vector<std::string>;
using test::ReplyRecordLine;

// The two lines that close most answers. In these records the last byte is the ones' complement of
// the sum of the bytes after the type digit: 02 + 00 gives FD, and 03 + 00 + 00 gives FC.
const std::string kAck = "R80200FD\r\n";
const std::string kEnd = "R9030000FC\r\n";

std::string Line(const std::string& text) { return text + "\r\n"; }

// The data bytes of a data record line, after checking its address.
std::vector<uint8_t> RecordData(const std::string& line, int32_t address)
{
    // A line is "R1", a two-digit count, a four-digit address, the data and a checksum, all in
    // hex. The count includes two address bytes and the checksum, hence count - 3 data bytes: 0x13
    // = 19 means 16.
    EXPECT_EQ(line.substr(0, 2), "R1") << line;
    const int count = std::stoi(line.substr(2, 2), nullptr, 16);
    EXPECT_EQ(std::stoi(line.substr(4, 4), nullptr, 16), address) << line;
    std::vector<uint8_t> data;
    for (int i = 0; i < count - 3; ++i)
        data.push_back(static_cast<uint8_t>(std::stoi(line.substr(8 + 2 * static_cast<size_t>(i), 2), nullptr, 16)));
    // Building the line again from the decoded data and comparing it checks the count and checksum
    // without working them out here.
    EXPECT_EQ(Line(ReplyRecordLine(1, address, data)), line) << "count and checksum";
    return data;
}

// Drives the simulator without a port or a window. Command lines go in through RxCrLfData,
// completed transmissions through TxComplete, and the callbacks collect the lines sent and count
// replies and stop requests. It starts in the offline test state, because most commands are
// answered only there.
class SimulatorReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.sendLine = [this](const std::string& text) { sent.push_back(text); };
        sim.replied = [this] { ++replies; };
        sim.stopRequested = [this] { ++stops; };
        sim.diagTestState = kDiagTestOffline;
        // The readings of the worked example.
        SetReading(sim.battery, 10, 200);
        SetReading(sim.temperature, 20, 200);
        SetReading(sim.rssi, 60, 200);
        SetReading(sim.forwardPower, 40, 200);
        SetReading(sim.reversePower, 5, 200);
        // Comes after the ranges are set so that the readings begin at the new start values. Tests
        // that change a range call it again for the same reason.
        sim.ResetTestValues();
    }

    static void SetReading(SteppedReading& reading, int16_t start, int16_t end)
    {
        reading.startValue = start;
        reading.endValue = end;
    }

    // What one command line brings, the port's CR LF appended.
    Lines Answer(const std::string& command)
    {
        // Emptying the list first means that the result holds only the lines this command caused.
        // Answers come during the call itself, so there is nothing to wait for.
        sent.clear();
        sim.RxCrLfData(command + "\r\n");
        return sent;
    }

    // The pattern lines that `count` transmit-completes bring.
    Lines Drain(int count)
    {
        sent.clear();
        // Each completed transmission brings at most one pattern line, so fewer lines than count
        // come back when the block test runs out.
        for (int i = 0; i < count; ++i) sim.TxComplete();
        return sent;
    }

    // The 144 station bytes of an "NS" answer.
    std::vector<uint8_t> Stations()
    {
        const Lines lines = Answer("NS");
        // Nine records of 16 bytes carry 16 stations of 9 bytes each, 144 in all; the end line and
        // the acknowledgement make eleven lines. A shorter answer gives fewer bytes, so callers
        // check the size before indexing.
        EXPECT_EQ(lines.size(), 11u);
        std::vector<uint8_t> bytes;
        for (int k = 0; k < 9 && k < static_cast<int>(lines.size()); ++k) {
            const std::vector<uint8_t> data = RecordData(lines[static_cast<size_t>(k)], 5000 + 16 * k);
            EXPECT_EQ(data.size(), 16u);
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
        return bytes;
    }

    ModemSimulator sim;
    Lines sent;
    int replies = 0;
    int stops = 0;
};

TEST(BlockTestPattern, IsTheSixtyFourCharacterLine)
{
    EXPECT_EQ(BlockTestPattern.size(), 64u);
    EXPECT_EQ(BlockTestPattern, "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789");
}

TEST_F(SimulatorReplies, DiagnosticsReplyIsTheWorkedExample)
{
    // The first two records hold 30 bytes from address 4000, split 16 and 14: a group of ten bytes
    // three times over. The third, at 6000 (hex 1770), holds the packet count three times, four
    // bytes each.
    const Lines expected = {"R1130FA01E140A320032143C28051E140A32003280\r\n",
                            "R1110FB0143C28051E140A320032143C280595\r\n",
                            "R10F177000000001000000010000000166\r\n", kEnd, kAck};
    EXPECT_EQ(Answer("AS"), expected);
    EXPECT_EQ(sim.packetsTxed, 1);

    // The readings stepped once, the count is 2, three times, high byte first.
    const Lines second = Answer("AT");
    ASSERT_EQ(second.size(), 5u);
    // Only the five stepped readings move: 10 to 11, 20 to 21, 60 to 61, 40 to 41 and 5 to 6. The
    // other bytes of the group (30, 20, 50, 0, 50) stay as they were.
    EXPECT_EQ(RecordData(second[0], 4000),
              (std::vector<uint8_t>{30, 20, 11, 50, 0, 50, 21, 61, 41, 6, 30, 20, 11, 50, 0, 50}));
    EXPECT_EQ(RecordData(second[2], 6000), (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2}));
}

TEST_F(SimulatorReplies, EachCommandGetsItsAnswer)
{
    const Lines ack = {kEnd, kAck};
    const Lines version = {Line(ModemSimulator::VersionLine()), kAck};
    struct Case {
        const char* command;
        Lines lines;
    };
    // Some commands are accepted with text after them, such as "CHANNEL 3", while "CSWITCH" must
    // match exactly, so a trailing space leaves it unanswered. "REM" and the eight characters
    // after it are removed before matching: "REM0000ABCDAR" is handled as "AR".
    const Case cases[] = {
        {"AR", ack},
        {"NR", ack},
        {"T0", ack},
        {"CHANNEL 3", ack},
        {"BALANCE+12", ack},
        {"TONE1200", ack},
        {"T1", ack}, // once
        {"S1", ack},
        {"S1 anything after it", ack},
        {"S9", ack},
        {"T1CHANNEL", ack},
        {"CSWITCH", {"R803800775\r\n"}},
        {"?", version},
        {"REM0000ABCDAR", ack},
        {"REM12345678CSWITCH", {"R803800775\r\n"}},
        {"S2", {}},
        {"T2", {}},
        {"ar", {}},
        {"as", {}},
        {"CSWITCH ", {}},
        {" AS", {}},
        {"XYZ", {}},
        {"", {}},
        // Fewer than eight characters after "REM": the command keeps "REM".
        {"REM1234AS", {}},
        // "REM" and eight characters only: an empty command.
        {"REM12345678", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Answer(c.command), c.lines) << '"' << c.command << '"';
    EXPECT_EQ(sim.packetsTxed, 0) << "none of these counts";

    // The version line names the maker, as the version banners do.
    EXPECT_EQ(ModemSimulator::VersionLine().rfind("K-58SR: V2.00  ", 0), 0u);
    EXPECT_NE(ModemSimulator::VersionLine().find("Quarvonix"), std::string::npos);
}

TEST_F(SimulatorReplies, ALineWithoutCarriageReturnIsNoCommand)
{
    // The command is what stands before the first CR. A lone LF does not end it, and text after
    // the CR is ignored, so only the third line brings an answer.
    sent.clear();
    sim.RxCrLfData("AR");
    sim.RxCrLfData("AR\n");
    EXPECT_TRUE(sent.empty());
    sim.RxCrLfData("AR\rjunk after the CR\r\n");
    EXPECT_EQ(sent, (Lines{kEnd, kAck}));
}

TEST_F(SimulatorReplies, ARemoteCommandIsAnsweredAsTheLocalOne)
{
    const Lines local = Answer("AS");
    // Without this reset the second "AS" would carry stepped readings and a count of 2, and could
    // not equal the first answer.
    sim.ResetTestValues();
    EXPECT_EQ(Answer("REM12345678AS"), local);
    sim.ResetTestValues();
    EXPECT_EQ(Answer("remREM000004D2AS"), local) << "whatever stands before REM";
    EXPECT_EQ(Answer("rem000004D2AS"), Lines{}) << "REM is compared with case";
}

TEST_F(SimulatorReplies, RssiStepsThroughItsRangeAndStartsAgain)
{
    SetReading(sim.rssi, 3, 5);
    sim.ResetTestValues();
    Lines all;
    for (int i = 0; i < 5; ++i) {
        const Lines lines = Answer("RSSI");
        all.insert(all.end(), lines.begin(), lines.end());
    }
    Lines expected;
    // Values run from start to end inclusive and then begin again, so five requests on 3 to 5 give
    // 3, 4, 5, 3, 4. Each answer is a single record with no end line or acknowledgement.
    for (int value : {3, 4, 5, 3, 4}) expected.push_back(Line(ReplyRecordLine(8, 128, {static_cast<uint8_t>(value)})));
    EXPECT_EQ(all, expected);

    SetReading(sim.rssi, 50, 50);
    sim.ResetTestValues();
    // With equal limits the reading stays at 50, hex 32. The checksum is the complement of 03 + 80
    // + 32 = B5, which is 4A.
    EXPECT_EQ(Answer("RSSI"), Lines{"R80380324A\r\n"});
    EXPECT_EQ(sim.packetsTxed, 0);
}

TEST_F(SimulatorReplies, StationsReportTheMasterThenTheRemoteRangeInTurn)
{
    sim.masterId = 1500; // truncated: flags 255, short ID 476
    sim.startId = 10;
    sim.endId = 12;
    SetReading(sim.rssi, 60, 62);
    sim.ResetTestValues();

    const std::vector<uint8_t> first = Stations();
    ASSERT_EQ(first.size(), 144u);
    // The short ID 476 is sent high byte first: 1 * 256 + 220. The master takes the first set of
    // readings, which is why the remotes' RSSI below begins at 61.
    EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + 9),
              (std::vector<uint8_t>{255, 1, 220, 60, 20, 10, 0, 40, 5}));
    for (int s = 1; s < 16; ++s) {
        const auto at = static_cast<size_t>(9 * s);
        EXPECT_EQ(first[at], 127) << s;
        EXPECT_EQ(first[at + 1], 0) << s;
        EXPECT_EQ(first[at + 2], 10 + (s - 1) % 3) << s;
        EXPECT_EQ(first[at + 3], 60 + s % 3) << "the readings step after every station " << s;
        EXPECT_EQ(first[at + 4], 20 + s) << s;
    }
    // A station answer counts as one packet, although it steps the readings sixteen times.
    EXPECT_EQ(sim.packetsTxed, 1);

    // The next answer goes on from where the first stopped, 15 IDs on.
    sim.endId = 13;
    sim.ResetTestValues();
    Stations();
    const std::vector<uint8_t> second = Stations();
    ASSERT_EQ(second.size(), 144u);
    // The first answer used 15 remote IDs from the range 10 to 13. The next is at offset 15 % 4 =
    // 3, so it is ID 13, and the station after it wraps round to 10.
    EXPECT_EQ(second[9 + 2], 10 + 15 % 4);
    EXPECT_EQ(second[2 * 9 + 2], 10);
    EXPECT_EQ(sim.packetsTxed, 2);

    // A range whose start lies above its end stays at the start.
    sim.startId = 900;
    sim.endId = 800;
    sim.ResetTestValues();
    const std::vector<uint8_t> fixed = Stations();
    ASSERT_EQ(fixed.size(), 144u);
    for (int s = 1; s < 16; ++s) {
        // 900 is 3 * 256 + 132, so these two bytes are 3 and 132 in every remote station.
        EXPECT_EQ(fixed[static_cast<size_t>(9 * s + 1)], 900 / 256) << s;
        EXPECT_EQ(fixed[static_cast<size_t>(9 * s + 2)], 900 % 256) << s;
    }
}

TEST_F(SimulatorReplies, BlockTestLinesCountDownOnTransmitComplete)
{
    const Lines head = {kAck, "          ASCII DATA TEST\r\n\r\n"};
    EXPECT_EQ(Answer("REM12345678PSUDO0A"), head);
    // The count after "PSUDO" is hex, so "0A" means ten lines. Nothing but the heading goes out at
    // once; each pattern line waits for a completed transmission.
    EXPECT_EQ(sim.psudoLinesLeft, 10);

    sim.paused = true; // the pattern lines do not wait for the pause box
    // Twelve completions for ten lines: the last two must bring nothing.
    const Lines lines = Drain(12);
    ASSERT_EQ(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], " " + PatternNumber(10 - static_cast<int>(i), 3) + "  " + std::string(BlockTestPattern) + "\r\n");
        // A space, three digits, two spaces, 64 pattern characters and CR LF make 1 + 3 + 2 + 64 +
        // 2 = 72.
        EXPECT_EQ(lines[i].size(), 72u);
    }
    EXPECT_EQ(lines.front().substr(0, 6), " 010  ");
    EXPECT_EQ(lines.back().substr(0, 6), " 001  ");
    sim.paused = false;

    // No count: the banner alone. A single digit is the low one.
    EXPECT_EQ(Answer("PSUDO"), head);
    EXPECT_TRUE(Drain(3).empty());
    Answer("PSUDOa");
    EXPECT_EQ(sim.psudoLinesLeft, 10);
    Answer("xxPSUDOff");
    EXPECT_EQ(sim.psudoLinesLeft, 255);
    EXPECT_EQ(Drain(1), Lines{" 255  " + std::string(BlockTestPattern) + "\r\n"});

    // Lines left over go out only in the offline test.
    sim.diagTestState = kDiagTestIdle;
    EXPECT_TRUE(Drain(3).empty());
    // Outside the offline test the remaining lines are held back, not used up: 255 less the one
    // sent is still 254.
    EXPECT_EQ(sim.psudoLinesLeft, 254);
}

TEST_F(SimulatorReplies, StartDropsTheLinesAStoppedTestLeft)
{
    Answer("PSUDO05");
    Drain(2);
    sim.diagTestState = kDiagTestIdle; // Stop
    sim.ResetTestValues();             // Clear keeps them
    EXPECT_EQ(sim.psudoLinesLeft, 3);
    // PrepareTest is what clears the three lines left from five. Without it they would go out on
    // the first completions of the new test.
    sim.PrepareTest();
    sim.diagTestState = kDiagTestOffline;
    EXPECT_TRUE(Drain(3).empty());
}

TEST_F(SimulatorReplies, OnlineTestAnswersOnlyAcknowledgementsAndTheEeprom)
{
    // "DE" can report an unknown modem type through the message service, so a recording one stands
    // in for it during this test.
    test::RecordingMessageService messages;
    sim.diagTestState = kDiagTestOnline;
    EXPECT_EQ(Answer("AR"), (Lines{kEnd, kAck}));
    EXPECT_EQ(Answer("S1"), (Lines{kEnd, kAck}));
    EXPECT_EQ(Answer("DE").size(), 18u);
    EXPECT_GT(replies, 0) << "an answer stops the generator's retry timer";
    replies = 0;
    for (const char* command : {"AS", "AT", "NS", "?", "RSSI", "CSWITCH", "PSUDO05"})
        EXPECT_EQ(Answer(command), Lines{}) << command;
    EXPECT_EQ(sim.psudoLinesLeft, 0);
    EXPECT_EQ(replies, 0) << "a command not answered leaves it";

    int onlineTxCompletes = 0;
    // In the online test a completed transmission is passed on to this callback, not used for
    // pattern lines. Once the simulator is idle it is not called, so the count stays at 1.
    sim.onlineTxComplete = [&] { ++onlineTxCompletes; };
    sim.TxComplete();
    EXPECT_EQ(onlineTxCompletes, 1);

    sim.diagTestState = kDiagTestIdle;
    for (const char* command : {"AR", "DE", "AS", "?"}) EXPECT_EQ(Answer(command), Lines{}) << command;
    sim.TxComplete();
    EXPECT_EQ(onlineTxCompletes, 1);
    EXPECT_EQ(replies, 0);
}

TEST_F(SimulatorReplies, PausedCommandsAreNotAnsweredNorRemembered)
{
    sim.paused = true;
    for (const char* command : {"AR", "AS", "NS", "DE", "?", "RSSI", "CSWITCH", "PSUDO05", "S1", "TONE"})
        EXPECT_EQ(Answer(command), Lines{}) << command;
    EXPECT_EQ(sim.psudoLinesLeft, 0);
    EXPECT_EQ(sim.packetsTxed, 0);
    EXPECT_EQ(replies, 0);
    sim.paused = false;
    sent.clear();
    // A command kept back during the pause would show up here, either as a late answer or as a
    // pattern line from "PSUDO05".
    sim.TxComplete();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Answer("AR"), (Lines{kEnd, kAck}));
}

TEST_F(SimulatorReplies, TheLastCountStopsTheTestInsteadOfAnswering)
{
    // One below 4294967295, the largest 32-bit count, which a double holds exactly. One more
    // answer reaches it; after that a counted command asks for a stop and leaves the count alone.
    sim.packetsTxed = 4294967294.0;
    EXPECT_EQ(Answer("AS").size(), 5u);
    EXPECT_EQ(sim.packetsTxed, 4294967295.0);
    for (const char* command : {"AS", "AT", "NS"}) {
        EXPECT_EQ(Answer(command), Lines{}) << command;
    }
    // This fixture's callback only counts and does not change the test state, so each of the three
    // commands finds the offline test still on and asks again.
    EXPECT_EQ(stops, 3);
    EXPECT_EQ(sim.packetsTxed, 4294967295.0);

    // Without a window to stop it, the simulator goes idle itself.
    sim.stopRequested = nullptr;
    Answer("AS");
    EXPECT_EQ(sim.diagTestState, kDiagTestIdle);
}

TEST_F(SimulatorReplies, EepromAnswerPacksTheOlderFamilyHeader)
{
    test::RecordingMessageService messages;
    sim.configSnapshot.EepromVersion = 6;
    sim.configSnapshot.ProductModel = 12;
    sim.configSnapshot.CodeVersionMajor = 2;
    sim.configSnapshot.CodeVersionMinor = 200;
    const Lines lines = Answer("DE");
    ASSERT_EQ(lines.size(), 18u);
    // The image goes out as 16 records of 24 bytes, 384 in all, at addresses 0, 24, 48 and so on.
    // Only its first four bytes are filled here, in the order version, model, major, minor.
    for (int k = 0; k < 16; ++k) {
        std::vector<uint8_t> expected(24, 0);
        if (k == 0) expected[0] = 6, expected[1] = 12, expected[2] = 2, expected[3] = 200;
        EXPECT_EQ(RecordData(lines[static_cast<size_t>(k)], 24 * k), expected) << k;
    }
    EXPECT_EQ(lines[16], kEnd);
    EXPECT_EQ(lines[17], kAck);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(sim.packetsTxed, 0);

    // An unknown type is reported, and the image goes out all the same.
    sim.configSnapshot = ConfigV1Record{};
    EXPECT_EQ(Answer("DE").size(), 18u);
    // The single message comes from the second request; the first, with a known version and model,
    // gave none.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Modem Type is not correct!"});
}

TEST(RawDiagPacket, IsTheWorkedExampleAndSumsToZero)
{
    // In the first byte, 16 marks an ID above 1023, and 32 and 64 are bits 8 and 9 of the short
    // ID. For 1500 the short ID is 476 = 256 + 220, giving 1 + 16 + 32 = 0x31 and a low byte of
    // 0xDC. The first eight bytes sum to 404, so the checksum is 512 - 404 = 108 = 0x6C.
    EXPECT_EQ(ModemSimulator::MakeRawDiagPacket(1500, 60, 20, 10, 40, 5),
              (RawDiagPacket{0x31, 0xDC, 0x3C, 0x14, 0x0A, 0x00, 0x28, 0x05, 0x6C}));
    struct Case {
        double id;
        uint8_t flags;
        uint8_t low;
    };
    // The IDs sit on both sides of each change in the flag bits: 255 and 256, then 512, then 1023
    // and 1024, where the short ID returns to 0 and the truncation bit comes on.
    const Case cases[] = {{0, 0x01, 0}, {255, 0x01, 255}, {256, 0x21, 0}, {512, 0x41, 0},
                          {1023, 0x61, 255}, {1024, 0x11, 0}, {4294967295.0, 0x71, 255}};
    for (const Case& c : cases) {
        const RawDiagPacket packet = ModemSimulator::MakeRawDiagPacket(c.id, 255, 255, 255, 255, 255);
        EXPECT_EQ(packet[0], c.flags) << c.id;
        EXPECT_EQ(packet[1], c.low) << c.id;
        unsigned sum = 0;
        for (uint8_t b : packet) sum += b;
        EXPECT_EQ(sum % 256, 0u) << c.id;
    }
}

TEST(RawDiagPacket, IdsRunThroughTheRangeAndTheLimitStopsTheTest)
{
    ModemSimulator sim;
    int stops = 0;
    sim.stopRequested = [&] { ++stops; };
    sim.startId = 1020;
    sim.endId = 1030;
    sim.ResetTestValues();
    sim.diagTestState = kDiagTestOnline;
    std::vector<std::pair<int, int>> seen; // (truncated, short ID)
    RawDiagPacket packet{};
    for (int i = 0; i < 12; ++i) {
        // A limit of 0 means no limit, so all twelve calls give a packet. The range has eleven
        // IDs, which makes the twelfth packet 1020 again.
        ASSERT_TRUE(sim.TakeTestPacket(0, packet));
        seen.emplace_back((packet[0] & 16) != 0, ((packet[0] & 32) != 0 ? 256 : 0) + ((packet[0] & 64) != 0 ? 512 : 0) + packet[1]);
    }
    const std::vector<std::pair<int, int>> expected = {{0, 1020}, {0, 1021}, {0, 1022}, {0, 1023}, {1, 0}, {1, 1},
                                                       {1, 2},    {1, 3},    {1, 4},    {1, 5},    {1, 6}, {0, 1020}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(sim.packetsTxed, 12);

    sim.ResetTestValues();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(sim.TakeTestPacket(5, packet));
    // The sixth call meets the limit of five: it returns false, asks for one stop and does not
    // raise the count. The reset above is needed because the count still stood at 12.
    EXPECT_FALSE(sim.TakeTestPacket(5, packet));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(sim.packetsTxed, 5);
}

} // namespace
} // namespace zelt
