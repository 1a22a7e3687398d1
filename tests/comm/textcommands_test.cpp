/*
 * Checks the text commands sent through the primary port: the exact line, its transmit mode, and
 * what a builder answers when nothing can be sent. The fixture binds the port to a fake control
 * with the carrier signal on, so lines stay in the pending text, where the tests take them out and
 * compare them. Tests that need text on the wire switch the carrier check off first. The port
 * outlives each test, so its state is reset before and after.
 */
#include "comm/classcomm.h"
#include "core/localeinfo.h"
#include "comm/textcommands.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"

#include <functional>
#include <gtest/gtest.h>

namespace zelt {
namespace {

// PrimaryPort on a fake control, with DCD active and not ignored: every line a
// builder sends is held back, so the test sees the line and its transmit mode.
class TextCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the shared port before the new fake is bound to it.
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(fake, 0, 1, timer);
        PrimaryPort().ignoreDCD = false;
        fake.dcd = true;
        ASSERT_TRUE(PrimaryPort().OpenCommPort());
    }
    void TearDown() override
    {
        PrimaryPort().ResetCommState();
        // The fake and the timer are destroyed with the fixture, while the port lives on, so it
        // must let go of them here.
        PrimaryPort().ReleaseCommCtrl();
        // Puts back the separators for later tests, as one test here changes them.
        SetLocaleSeparators(".", "-");
    }

    // Takes what the last builder sent.
    std::pair<std::string, int32_t> Sent()
    {
        std::pair<std::string, int32_t> sent{peer.pendingTxStr(), peer.pendingTxMode()};
        // Emptied after the copy so that the next line is seen alone, and a builder that sends
        // nothing leaves an empty text.
        peer.pendingTxStr().clear();
        peer.pendingTxMode() = -1;
        return sent;
    }

    test::RecordingMessageService messages;
    test::FakeCommControl fake;
    test::FakeTickTimer timer;
    classCommTestPeer peer{PrimaryPort()};
};

TEST_F(TextCommands, LinesOnTheWire)
{
    // These are variables because their builders take them by reference and write back the value
    // used, which is checked after the loop.
    int16_t carrier = 150, carrier2 = 7, tone = 100, testMode = 2, testMode2 = 1, testMode3 = 5;
    struct Row { std::function<bool()> call; const char* line; int32_t mode; };
    // Remote commands put the address in eight hex digits, so 291 becomes 00000123, and go out in
    // mode 7, the others in mode 1. A byte argument keeps its low 8 bits: 300 is 0x12C and gives
    // 2C. Carrier and tone stop at 99. Padding sets a least width and cuts nothing, so 1234 stays
    // whole. Offsets are written in thousandths, 1500 as +001.500; the smallest 32-bit value is
    // included because its magnitude does not fit the same type.
    const Row rows[] = {
        {[] { return SendModemCommand("?"); }, "?", 1},
        {[] { return SendModemCommand("zmodem 3"); }, "zmodem 3", 1},
        {[] { return SendRemoteCommand(291, "AS"); }, "REM00000123AS", 7},
        {[] { return SendCommandByte("CHANNEL", 10); }, "CHANNEL0A", 1},
        {[] { return SendRemoteCommandByte(3735928559.0, "PSUDO", 300); }, "REMDEADBEEFPSUDO2C", 7},
        {[] { return SendGetAllCommand(); }, "GET *", 1},
        {[] { return SendSaveCommand(); }, "SAVE", 1},
        {[] { return SendMemReadCommand(384, 24); }, "MEMREAD 180 018", 1},
        {[] { return SendMemReadCommand(0, 384); }, "MEMREAD 000 180", 1},
        {[] { return SendDwcCommand(4095, 1); }, "DWC FFF 001", 1},
        {[] { return SendSelChanCommand(12); }, "SELCHAN 12", 1},
        {[] { return SendSelChanCommand(-3); }, "SELCHAN -3", 1},
        {[&] { return SendCarrierCommand(carrier); }, "CARRIER99", 1},
        {[&] { return SendCarrierCommand(carrier2); }, "CARRIER07", 1},
        {[&] { return SendToneCommand(tone); }, "TONE99", 1},
        {[] { return SendTxOnCommand(); }, "K", 1},
        {[] { return SendTxOffCommand(); }, "U", 1},
        {[&] { return SendRxTxTestCommand(2, true, testMode, 1200); }, "TXT2 03 1200", 1},
        {[&] { return SendRxTxTestCommand(2, true, testMode2, 800); }, "TXT2 01 0800", 1},
        {[&] { return SendRxTxTestCommand(2, false, testMode3, 800); }, "RXT2", 1},
        {[] { return SendAdjPwrCommand(7); }, "ADJPWR 007", 1},
        {[] { return SendAdjModBalCommand(-5); }, "ADJMODBAL -005", 1},
        {[] { return SendAdjFrontCommand(128); }, "ADJFRONT 128", 1},
        {[] { return SendAdjDevCommand(45); }, "ADJDEV 045", 1},
        {[] { return SendAdjDevCommand(1234); }, "ADJDEV 1234", 1},
        {[] { return SendSetParameterCommand("TX_DURATION", "30"); }, "SET TX_DURATION 30", 1},
        {[] { return SendResetCommand(); }, "RESET!", 1},
        {[] { return SendToneFreqCommand(800); }, "SET TT_FREQ 0800", 1},
        {[] { return SendOffsetCommand(1500); }, "OFFSET +001.500", 1},
        {[] { return SendOffsetCommand(0); }, "OFFSET +000.000", 1},
        {[] { return SendOffsetCommand(-250); }, "OFFSET -000.250", 1},
        {[] { return SendOffsetCommand(-2147483647 - 1); }, "OFFSET -2147483.648", 1},
        {[] { return SendGetEsnCommand(); }, "getesn", 1},
        {[] { return SendSetEsnCommand("12345"); }, "setesn 12345", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_TRUE(row.call());
        // A carriage return ends each line, and taking the line here empties the pending text for
        // the next row.
        EXPECT_EQ(Sent(), std::make_pair(std::string(row.line) + "\r", row.mode));
    }
    EXPECT_EQ(carrier, 99);
    EXPECT_EQ(carrier2, 7);
    EXPECT_EQ(tone, 99);
    EXPECT_EQ(testMode, 3);
    EXPECT_EQ(testMode2, 1);
    EXPECT_EQ(testMode3, 5); // unchanged with the flag clear
}

TEST_F(TextCommands, NumbersIgnoreTheRegionalSettings)
{
    // With a decimal comma in force, formatting by locale would give "-000,250".
    SetLocaleSeparators(",", "-");
    EXPECT_TRUE(SendOffsetCommand(-250));
    EXPECT_EQ(Sent().first, "OFFSET -000.250\r");
}

TEST_F(TextCommands, ArgumentsWithLineBreaksSendNothing)
{
    // A carriage return ends a command, so this text would reach the device as two, the second
    // being RESET!.
    EXPECT_FALSE(SendModemCommand("AS\rRESET!"));
    EXPECT_FALSE(SendRemoteCommand(1, "AS\n"));
    EXPECT_FALSE(SendCommandByte("TONE\r", 1));
    EXPECT_FALSE(SendRemoteCommandByte(1, "\nCHANNEL", 1));
    EXPECT_FALSE(SendSetParameterCommand("RF_CHANNEL", "1\rSAVE"));
    EXPECT_FALSE(SendSetParameterCommand("A\nB", "1"));
    EXPECT_FALSE(SendSetEsnCommand("1\r"));
    // Checks the pending text as well as the wire, since a line held back would not show on the
    // wire.
    EXPECT_EQ(Sent().first, "");
    EXPECT_TRUE(fake.wire.empty());
}

TEST_F(TextCommands, ALineGoesOutOnAnOpenPortAndAClosedPortSaysSo)
{
    // With the carrier signal ignored, the line goes straight to the wire instead of being held
    // back.
    PrimaryPort().ignoreDCD = true;
    PrimaryPort().ResetPort();
    EXPECT_TRUE(SendModemCommand("?"));
    EXPECT_EQ(fake.wire, "?\r");
    PrimaryPort().CloseCommPort();
    EXPECT_FALSE(SendGetAllCommand()); // handed to the port, which reports the closed port
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Com Port 1 Not Open!!"});
}

TEST_F(TextCommands, ALineThePortDoesNotTakeAnswersFalse)
{
    PrimaryPort().ignoreDCD = true;
    struct Case { const char* name; std::function<void()> refuse; };
    const Case cases[] = {
        {"the control refuses the text", [&] { fake.Fail("OutputData", "The output buffer is full"); }},
        {"the port is closed", [] { PrimaryPort().CloseCommPort(); }},
        {"the device has gone", [&] { fake.LoseDevice("/dev/ttyUSB0 (COM1) is no longer available"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the failure set up by the first case, which would otherwise make the later ones
        // fail for the wrong reason.
        fake.Succeed("OutputData");
        PrimaryPort().ResetCommState(); // drops what the last case left pending
        ASSERT_TRUE(PrimaryPort().OpenCommPort());
        // A line that is accepted first shows that the port works, so the refusals below come from
        // the case's own step.
        ASSERT_TRUE(SendTxOffCommand());
        c.refuse();
        EXPECT_FALSE(SendModemCommand("?"));
        EXPECT_FALSE(SendRemoteCommand(291, "AS"));
        EXPECT_FALSE(SendSetParameterCommand("TX_DURATION", "30"));
        EXPECT_FALSE(SendOffsetCommand(1500));
    }
    // One accepted line from each case, and nothing of the refused ones.
    EXPECT_EQ(fake.wire, "U\rU\rU\r");
}

} // namespace
} // namespace zelt
