/*
 * Drives the serial control against a pseudo-terminal and checks what reaches the far end, what
 * the device's own settings say and which event codes are raised. A control is given a port
 * number, opened, used and closed, in that order; its events arrive only while the Qt event loop
 * runs, so the tests wait on conditions instead of sleeping. Several tests rely on what a
 * pseudo-terminal cannot do, such as parity or modem lines, to check how failures are reported.
 * The last test covers the lookup of device names by itself.
 */
#include "core/appfolders.h"
#include "platform/comportdevice.h"
#include "platform/serialcommcontrol.h"
#include "ptypair.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <termios.h>
#include <vector>

namespace zelt {
namespace {

using test::TempDir;

using test::EnsureQtApplication;
using test::PortDeviceMap;
using test::PtyPair;
using test::RunQueuedEvents;
using test::WaitUntil;

// Each test gets a fresh pseudo-terminal mapped to COM1 and a control that is still closed, so
// closed behaviour can be tested before Open is called. Event codes are kept in order of arrival
// and are not cleared, so Count gives totals since the start of the test.
class SerialCommControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureQtApplication(); }

    void SetUp() override
    {
        devices.Map(1, pty.slaveName());
        control.SetOnComm([this](int code) { events.push_back(code); });
        // Large enough for the 3000-byte send below; the test of a full buffer sets its own size.
        control.SetOutputBufferSize(16384);
    }

    void Open()
    {
        // The number has to come first, because it is refused while the port is open.
        ASSERT_TRUE(control.SetPortNumber(1).ok());
        const CommStatus opened = control.SetPortOpen(true);
        ASSERT_TRUE(opened.ok()) << opened.error();
    }

    int Count(int code) const { return static_cast<int>(std::count(events.begin(), events.end(), code)); }

    PtyPair pty;
    PortDeviceMap devices;
    SerialCommControl control;
    std::vector<int> events;
};

TEST_F(SerialCommControlTest, OpensAppliesTheLineFormatAndCarriesDataBothWays)
{
    Open();
    EXPECT_TRUE(control.PortOpen());

    const CommStatus set = control.SetSettings("19200,N,8,2");
    ASSERT_TRUE(set.ok()) << set.error();
    EXPECT_EQ(control.Settings(), "19200,N,8,2");
    termios t{};
    // The test's own slave descriptor refers to the same terminal, so it shows what the control
    // really set on the device.
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(control.SetSettings("19200,x,8,2").ok());
    // A pseudo-terminal keeps 8 data bits without parity: a format it cannot
    // take fails with the device's answer and leaves the format in force.
    const CommStatus refused = control.SetSettings("1200,e,7,1");
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find(pty.slaveName()), std::string::npos) << refused.error();
    EXPECT_EQ(control.Settings(), "19200,N,8,2");
    // The refused format asked for 1200, so finding 19200 here shows that no part of it stayed
    // behind.
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B19200);
    ASSERT_TRUE(control.SetSettings("9600,n,8,1").ok());

    // The explicit length keeps the zero byte, which would otherwise end the literal after two
    // characters. Zero, 0xff and 0x80 would show a line that is not transparent to all byte
    // values.
    const std::string bytes = std::string("?\r\x00\xff\x80", 5);
    ASSERT_TRUE(control.SetOutputData(bytes).ok());
    EXPECT_EQ(pty.ReadExactly(bytes.size()), bytes);

    pty.Write(std::string("ZELT banner\r\n\x00\xfe", 15));
    std::string received;
    ASSERT_TRUE(WaitUntil([&] {
        // The text may arrive in pieces, so it is gathered until 15 bytes are there: 13 of banner
        // with its line end, then two binary ones. Nothing is read before the first receive event,
        // which proves that the event comes.
        if (Count(kCommEvReceive) > 0) received += control.InputData().value;
        return received.size() >= 15;
    }));
    EXPECT_EQ(received, std::string("ZELT banner\r\n\x00\xfe", 15));

    ASSERT_TRUE(control.SetPortOpen(false).ok());
    EXPECT_FALSE(control.PortOpen());
    // Reading a closed port is an error, not an empty success.
    EXPECT_FALSE(control.InputData().ok());
}

TEST_F(SerialCommControlTest, ReceiveThresholdRule)
{
    Open();
    // Before the threshold is first set, every arrival raises event 2.
    pty.Write("x");
    ASSERT_TRUE(WaitUntil([&] { return Count(kCommEvReceive) == 1; }));
    EXPECT_EQ(control.InputData().value, "x");

    ASSERT_TRUE(control.SetReceiveThreshold(5).ok());
    pty.Write("abc");
    // No event is expected here, so the wait is on the buffer count. Running the queued events
    // afterwards gives a wrongly raised one the chance to show.
    ASSERT_TRUE(WaitUntil([&] { return control.InputBufferCount().value == 3; }));
    RunQueuedEvents();
    EXPECT_EQ(Count(kCommEvReceive), 1); // three waiting, five needed
    // Two more bytes bring the unread three up to the threshold of five, so unread data counts
    // towards it.
    pty.Write("de");
    ASSERT_TRUE(WaitUntil([&] { return Count(kCommEvReceive) == 2; }));
    EXPECT_EQ(control.InputData().value, "abcde");
    RunQueuedEvents();
    EXPECT_EQ(Count(kCommEvReceive), 2); // at most one event 2 at a time
}

TEST_F(SerialCommControlTest, EventOneWhenTheOutputHasDrained)
{
    Open();
    ASSERT_TRUE(control.SetOutputData(std::string(3000, 'U')).ok());
    EXPECT_EQ(Count(kCommEvSend), 0); // never from inside the call
    // The send event is raised from the event loop, and by then the control's own output buffer is
    // empty.
    ASSERT_TRUE(WaitUntil([&] { return Count(kCommEvSend) >= 1; }));
    EXPECT_EQ(control.OutputBufferCount().value, 0);
    EXPECT_EQ(pty.ReadExactly(3000).size(), 3000u);
    const CommReading<int32_t> queue = control.ClearCommError();
    ASSERT_TRUE(queue.ok()) << queue.status.error();
    EXPECT_GE(queue.value, 0);
}

TEST_F(SerialCommControlTest, OutputIsRefusedWhenItDoesNotFitTheBuffer)
{
    control.SetOutputBufferSize(10);
    Open();
    // Eleven bytes against a limit of ten are refused as a whole. The ten that follow fit exactly,
    // which shows that the limit is inclusive and that the refused text took up no room.
    const CommStatus refused = control.SetOutputData(std::string(11, 'a'));
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("full"), std::string::npos);
    EXPECT_TRUE(control.SetOutputData(std::string(10, 'a')).ok());
}

TEST_F(SerialCommControlTest, RtsIsSetByTheDriverAlsoUnderRtsCtsFlowControl)
{
    Open();
    ASSERT_TRUE(control.SetHandshaking(kHandshakeRtsCts).ok());
    termios t{};
    ASSERT_EQ(tcgetattr(pty.slaveFd(), &t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    // Qt refuses RTS while its flow control is on; the control goes to the
    // driver. A pseudo-terminal has no modem lines: dropping RTS holds, and
    // raising it fails saying so (not as a flow-control refusal).
    EXPECT_TRUE(control.SetRTSEnabled(false).ok());
    const CommStatus raised = control.SetRTSEnabled(true);
    EXPECT_FALSE(raised.ok());
    EXPECT_NE(raised.error().find("has no modem control lines"), std::string::npos) << raised.error();
    EXPECT_NE(raised.error().find(pty.slaveName()), std::string::npos);
    // After the failed raise the control reports the line as down, not the value that was asked
    // for.
    EXPECT_FALSE(control.RTSEnabled());
    EXPECT_EQ(control.Handshaking(), kHandshakeRtsCts);
    ASSERT_TRUE(control.SetHandshaking(kHandshakeNone).ok());
    // The mode 1 is refused, while the two named modes used above are accepted.
    EXPECT_FALSE(control.SetHandshaking(1).ok());
}

TEST_F(SerialCommControlTest, LineOperationsAPseudoTerminalLacksFailCleanly)
{
    // Closed: the line setters store the value and report it back.
    EXPECT_TRUE(control.SetRTSEnabled(true).ok());
    EXPECT_TRUE(control.SetDTREnabled(true).ok());
    EXPECT_TRUE(control.RTSEnabled());
    EXPECT_TRUE(control.DTREnabled());
    EXPECT_TRUE(control.SetHandshaking(kHandshakeRtsCts).ok());
    // Unlike RTS and DTR, a break is not stored for later: it fails on a closed port.
    EXPECT_FALSE(control.SetBreakState(true).ok());

    Open();
    // The device could not raise them on opening.
    EXPECT_FALSE(control.RTSEnabled());
    EXPECT_FALSE(control.DTREnabled());
    for (CommReading<bool> line : {control.CTSState(), control.DSRState(), control.DCDState()}) {
        EXPECT_FALSE(line.ok());
        EXPECT_NE(line.status.error().find(pty.slaveName()), std::string::npos) << line.status.error();
    }
    // Raising fails but lowering succeeds, since a line that does not exist is already down.
    EXPECT_FALSE(control.SetDTREnabled(true).ok());
    EXPECT_TRUE(control.SetDTREnabled(false).ok());
    EXPECT_TRUE(control.SetBreakState(true).ok());
    EXPECT_TRUE(control.SetBreakState(false).ok());
    EXPECT_FALSE(control.SetPortNumber(2).ok()); // not while open
    RunQueuedEvents();
    EXPECT_TRUE(events.empty()); // no line or error events from a device without them
}

TEST_F(SerialCommControlTest, AnUnknownDeviceGivesAClearOpenError)
{
    devices.Map(2, "/dev/zelt-no-such-tty");
    // Choosing a number does not check the device; a missing one is reported when the port is
    // opened. The message has to carry both the path and the COM number.
    ASSERT_TRUE(control.SetPortNumber(2).ok());
    CommStatus opened = control.SetPortOpen(true);
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("/dev/zelt-no-such-tty"), std::string::npos) << opened.error();
    EXPECT_NE(opened.error().find("COM2"), std::string::npos);
    EXPECT_FALSE(control.PortOpen());

    ASSERT_TRUE(control.SetPortNumber(250).ok()); // unmapped: /dev/ttyS249
    opened = control.SetPortOpen(true);
    EXPECT_FALSE(opened.ok());
    EXPECT_NE(opened.error().find("/dev/ttyS249"), std::string::npos) << opened.error();
}

TEST_F(SerialCommControlTest, AVanishedDeviceClosesThePortOnceAndOpensAgainWhenItIsBack)
{
    Open();
    ASSERT_TRUE(control.SetOutputData("?\r").ok());
    // The baseline is taken after the text was queued and before the hang-up, so the difference
    // covers the control's reaction to the loss.
    const long writesBefore = test::WriteCallsSoFar();
    pty.CloseFarEnd(); // before the queued text went out
    EXPECT_TRUE(WaitUntil([&] { return Count(kCommEvDeviceLost) > 0; }));
    // One write in each of these 200 passes would go far beyond the limit of 20, so a control that
    // keeps retrying fails here. The same passes would also bring out a second loss event.
    for (int pass = 0; pass < 200; ++pass) QCoreApplication::processEvents();
    EXPECT_LT(test::WriteCallsSoFar() - writesBefore, 20) << "the device is retried in a busy loop";
    EXPECT_EQ(Count(kCommEvDeviceLost), 1);
    EXPECT_FALSE(control.PortOpen());
    EXPECT_NE(control.DeviceLostError().find(pty.slaveName() + " (COM1)"), std::string::npos)
        << control.DeviceLostError();
    EXPECT_FALSE(control.SetOutputData("?\r").ok());

    PtyPair back;
    // The new pair has a device name of its own, so COM1 is mapped again before the same control
    // is reopened.
    devices.Map(1, back.slaveName());
    Open();
    ASSERT_TRUE(control.SetOutputData("AS\r").ok());
    // Had the old text survived, the first three bytes would be "?\rA" instead.
    EXPECT_EQ(back.ReadExactly(3), "AS\r"); // the text queued before the loss is gone
}

TEST_F(SerialCommControlTest, APortInUseIsSaidToBeInUse)
{
    Open();
    SerialCommControl second;
    ASSERT_TRUE(second.SetPortNumber(1).ok());
    const CommStatus refused = second.SetPortOpen(true);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Cannot open " + pty.slaveName() + " (COM1): the device is in use by another program");
    EXPECT_FALSE(second.PortOpen());

    // Closing the first control has to release its claim on the device, or the second could not
    // open it.
    ASSERT_TRUE(control.SetPortOpen(false).ok());
    const CommStatus opened = second.SetPortOpen(true);
    EXPECT_TRUE(opened.ok()) << opened.error();
}

TEST(CommSettings, ComPortDevicesComeFromTheSettingsFile)
{
    TempDir dir;
    SetProgramFolder(dir.path());
    SetProgramFileName("zelt");
    TempDir::WriteFile(dir.file("zelt.ini"), "[Port Devices]\nCom1=/dev/ttyUSB0\nCom3=\n");
    EXPECT_EQ(ComPortDeviceName(1), "/dev/ttyUSB0");
    // COM2 has no entry and falls back to the number less one, ttyS1.
    EXPECT_EQ(ComPortDeviceName(2), "/dev/ttyS1");
    EXPECT_EQ(ComPortDeviceName(3), "/dev/ttyS2"); // an empty value counts as missing
    // Zero gives no name at all, because the same fallback would yield -1.
    EXPECT_EQ(ComPortDeviceName(0), "");
    // Folder and file name are program-wide, so they are reset to keep later tests from reading
    // these settings.
    SetProgramFolder("");
    SetProgramFileName("");
}

} // namespace
} // namespace zelt
