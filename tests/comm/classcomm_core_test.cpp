/*
 * Checks how classComm drives its serial control and keeps its own picture of the line: opening,
 * closing, overriding, restoring, timing and counting. The fixture supplies a port bound to a fake
 * control, a peer that reaches the port's inner state, and a list of the boxes shown. The fake
 * logs property settings in order, so many tests compare that log, then the port's getters, then
 * the boxes. The second group writes small settings files, loads them into the port and compares
 * the members or the file saved back. Its mode flags and locale separators are process-wide, so
 * the fixture sets or resets them around each test.
 */
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "core/wait.h"
#include "portfixture.h"
#include "support/fakeclock.h"
#include "support/tempdir.h"

#include <string>
#include <vector>

namespace zelt {
namespace {

using test::FakeClock;
using test::PortFixture;
using test::ScopedWaitClock;
using test::TempDir;
using Sets = std::vector<std::string>;

// Builds the complete box, so comparing with it checks the title, icon and buttons as well as the
// text.
const Message PortError(const std::string& text)
{
    return Message{text, "Com Port Error", MessageIcon::Exclamation, MessageButtons::Ok, 0};
}

class PortCore : public PortFixture {};

// The two members changed before the binding must come back as 9600 and "n": InitCommCtrl
// overwrites whatever was configured, so settings have to be loaded after it.
TEST_F(PortCore, BindingSetsTheDefaults)
{
    test::FakeCommControl control; // outlives the port bound to it
    test::FakeTickTimer tick;
    classComm other;
    other.baudRate = 300;
    other.parityStr = "e";
    other.InitCommCtrl(control, 1, 2, tick);
    EXPECT_EQ(control.sets, (Sets{"InputBufferSize=16384", "OutputBufferSize=16384"}));
    EXPECT_FALSE(other.comPortOpen);
    EXPECT_EQ(other.portNumber, 2);
    EXPECT_EQ(other.syncChar, 186);
    EXPECT_EQ(other.escChar, 218);
    EXPECT_FALSE(other.dtrEnabled);
    EXPECT_EQ(other.baudRate, 9600);
    EXPECT_EQ(other.dataBits, 8);
    EXPECT_EQ(other.stopBits, 1);
    EXPECT_EQ(other.parityStr, "n");
    EXPECT_EQ(other.txModeValue, 1);
    EXPECT_TRUE(other.ignoreDCD);
    EXPECT_EQ(other.ipResponseInterval, 1000);
    EXPECT_EQ(other.vkpBaudRate, 9600);
    EXPECT_EQ(other.dcdTimeoutTime, 1.5);
    EXPECT_EQ(other.ctsTimeoutTime, 1.0);
    // The two ports use separate halves of the shared message table: this one starts at record 32,
    // the fixture's port at record 0.
    EXPECT_EQ(classCommTestPeer(other).slotBase(), 32);
    EXPECT_EQ(peer.slotBase(), 0);
    // Each accessor has to return the same object on every call, and the two must not share one.
    EXPECT_EQ(&PrimaryPort(), &PrimaryPort());
    EXPECT_NE(&PrimaryPort(), &SecondaryPort());
}

// The log shows the sequence: the control is opened with a plain 9600,n,8,1, and only then gets
// the configured format. RTS, DTR and handshaking are set twice, before and after nothing else, so
// a changed order or a dropped repeat fails here.
TEST_F(PortCore, OpeningHandsOverTheFormatLinesAndMode)
{
    port.baudRate = 2400;
    port.parityStr = "e";
    port.dataBits = 7;
    port.stopBits = 2;
    port.portNumber = 3;
    fake.cts = true;
    fake.dsr = true;
    ASSERT_TRUE(port.OpenCommPort());
    EXPECT_EQ(fake.sets, (Sets{"Settings=9600,n,8,1", "PortNumber=3", "PortOpen=True", "Settings=2400,e,7,2",
                               "RTSEnabled=False", "DTREnabled=False", "Handshaking=0", "RTSEnabled=False",
                               "DTREnabled=False", "Handshaking=0"}));
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_TRUE(port.GetCTS());
    EXPECT_TRUE(port.GetDSR());
    EXPECT_FALSE(port.GetDCD());
    EXPECT_EQ(port.GetWorkingBaudRate(), 2400);
    // A character takes 11 bits here: one start bit, 7 data bits, one parity bit and 2 stop bits.
    // That gives about 218.18 characters a second, and 9.2 times that is the 2007 mentioned below.
    EXPECT_DOUBLE_EQ(peer.bytesPerSecond(), 2400.0 / 11);
    EXPECT_EQ(peer.txChunkSize(), 2000); // 2007 in steps of 50
    EXPECT_TRUE(messages.messages.empty());
}

// Runs each mode with the members off and then on. A "member" column has to follow the change and
// an "on" or "off" column has to ignore it, which a single pass could not tell apart. Modes 13 and
// -1 have no lines of their own and end with everything off.
TEST_F(PortCore, TransmitModeTable)
{
    struct Row { int32_t mode; const char* handshaking; bool rts; const char* dtr; const char* ignoreDcd; };
    // "member" stands for the value of dtrEnabled or ignoreDCD.
    const Row rows[] = {
        {0, "0", false, "member", "member"}, {1, "0", false, "member", "member"},
        {2, "0", false, "member", "member"}, {3, "0", false, "member", "member"},
        {4, "2", true, "member", "member"},  {5, "2", true, "member", "member"},
        {6, "0", true, "on", "on"},          {7, "0", false, "on", "on"},
        {8, "0", true, "member", "on"},      {9, "0", false, "on", "on"},
        {10, "0", true, "member", "on"},     {11, "2", true, "on", "on"},
        {12, "2", true, "member", "on"},     {13, "0", false, "off", "off"},
        {-1, "0", false, "off", "off"},
    };
    auto flag = [](bool on) { return std::string(on ? "True" : "False"); };
    for (const Row& row : rows) {
        for (bool member : {false, true}) {
            SCOPED_TRACE("mode " + std::to_string(row.mode) + (member ? " members on" : " members off"));
            // The mode and the members are set while the port is closed, so that the opening below
            // takes them over. On the first pass the port is closed already and this call does
            // nothing.
            port.CloseCommPort();
            port.txModeValue = row.mode;
            port.dtrEnabled = member;
            port.ignoreDCD = member;
            ASSERT_TRUE(port.OpenCommPort());
            const bool dtr = std::string(row.dtr) == "member" ? member : std::string(row.dtr) == "on";
            const bool ignore = std::string(row.ignoreDcd) == "member" ? member : std::string(row.ignoreDcd) == "on";
            // The log is not cleared between passes and an opening sets the lines twice, so only
            // the last three entries show where this opening ended.
            const Sets last(fake.sets.end() - 3, fake.sets.end());
            EXPECT_EQ(last, (Sets{"RTSEnabled=" + flag(row.rts), "DTREnabled=" + flag(dtr),
                                  std::string("Handshaking=") + row.handshaking}));
            EXPECT_EQ(port.GetRTS(), row.rts);
            EXPECT_EQ(port.GetDTR(), dtr);
            EXPECT_EQ(peer.workingIgnoreDCD(), ignore);
            // The mode is kept as given, even -1, although the lines fall back to off for it.
            EXPECT_EQ(port.GetWorkingTxMode(), row.mode);
        }
    }
}

// Three failures at different depths: the device does not open, a line is refused after it opened,
// and the format is refused. Each returns false and shows one box made of a fixed heading, a line
// break and the control's own text.
TEST_F(PortCore, FailedOpeningShowsTheErrorAndLeavesThePortClosed)
{
    fake.Fail("PortOpen", "Cannot open /dev/ttyS0 (COM1): No such file or directory");
    EXPECT_FALSE(port.OpenCommPort());
    EXPECT_FALSE(port.GetCommPortOpen());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0],
              PortError("Could Not Open Com Port 1\r\nCannot open /dev/ttyS0 (COM1): No such file or directory"));

    // A step after the device opened fails: the control's port is closed again.
    fake.Succeed("PortOpen");
    // PortOpen succeeds this time, so the failure comes with the device already open. The last
    // entry must be PortOpen=False, or the device would stay held by a port that calls itself
    // closed.
    fake.Fail("DTREnabled", "DTR refused");
    EXPECT_FALSE(port.OpenCommPort());
    EXPECT_FALSE(fake.open);
    EXPECT_EQ(fake.sets.back(), "PortOpen=False");
    EXPECT_EQ(messages.Texts().back(), "Could Not Open Com Port 1\r\nDTR refused");

    // An unusable format is refused by the control.
    fake.Succeed("DTREnabled");
    // No failure is planted for this one: the fake checks the format itself and rejects the parity
    // letter.
    port.parityStr = "x";
    EXPECT_FALSE(port.OpenCommPort());
    EXPECT_NE(messages.Texts().back().find("Invalid port settings \"9600,x,8,1\""), std::string::npos);
    EXPECT_EQ(port.GetWorkingBaudRate(), 9600); // working settings already taken
}

// Opening an open port leaves the device alone but runs the rest of the opening again. The
// overridden rate 19200 and mode 7 give way to the configured 9600 and 1, and the 50 counted bytes
// are cleared.
TEST_F(PortCore, OpeningAnOpenPortResetsOverridesAndStatistics)
{
    Open();
    port.OverrideSettings(19200, true, 8, 1, "n");
    port.OverrideHandshaking(7, false, 0);
    peer.AddTxBytes(50);
    fake.sets.clear();
    ASSERT_TRUE(port.OpenCommPort());
    EXPECT_EQ(fake.SetsOf({"PortOpen", "PortNumber"}), Sets{}); // not reopened
    // The format goes out twice, as in a first opening: once as the fixed starting format and once
    // as the configured one, which happens to be the same here.
    EXPECT_EQ(fake.SetsOf({"Settings"}), (Sets{"Settings=9600,n,8,1", "Settings=9600,n,8,1"}));
    EXPECT_EQ(port.GetWorkingBaudRate(), 9600);
    EXPECT_EQ(port.GetWorkingTxMode(), 1);
    EXPECT_EQ(port.GetTxBytes(), 0);
}

// Covers the closed port, the normal close and a close that fails halfway.
TEST_F(PortCore, ClosingAndResetting)
{
    port.CloseCommPort();
    port.ResetPort();
    EXPECT_TRUE(fake.sets.empty()); // a closed port stays closed

    Open();
    port.ResetPort();
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), (Sets{"PortOpen=False", "PortOpen=True"}));
    fake.sets.clear();
    port.CloseCommPort();
    // The lines are dropped while the device is still open; once PortOpen=False has been set there
    // would be nothing left to set them on.
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "DTREnabled=False", "Handshaking=0", "PortOpen=False"}));
    EXPECT_FALSE(port.GetCommPortOpen());

    Open();
    // A refused line during closing is told in a box, but the device must still be closed and the
    // port must still count as closed.
    fake.Fail("Handshaking", "refused");
    port.CloseCommPort();
    EXPECT_FALSE(port.GetCommPortOpen());
    EXPECT_FALSE(fake.open);
    EXPECT_EQ(messages.Texts(), Sets{"Could Not Close Com Port 1\r\nrefused"});
}

// Forced values take the place of the configured members for the openings that follow, without
// overwriting those members. The members are therefore given different values, 19200 and mode 3,
// to tell the two apart.
TEST_F(PortCore, ForcedOpening)
{
    port.baudRate = 19200;
    port.txModeValue = 3;
    port.ForceCommPortOpen(7, 9600, 8, 1, "n");
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_EQ(fake.SetsOf({"Settings"}), (Sets{"Settings=9600,n,8,1", "Settings=9600,n,8,1"}));
    EXPECT_EQ(port.GetWorkingTxMode(), 7);
    // The member dtrEnabled is off, so DTR can only be on because the forced mode 7 raises it.
    EXPECT_TRUE(port.GetDTR());

    // On an open port the settings are stored, not applied...
    fake.sets.clear();
    port.ForceCommPortOpen(8, 38400, 8, 1, "n");
    EXPECT_TRUE(fake.sets.empty());
    EXPECT_EQ(port.GetWorkingTxMode(), 7);
    // ...until the next opening.
    port.ResetPort();
    EXPECT_EQ(port.GetWorkingBaudRate(), 38400);
    EXPECT_EQ(port.GetWorkingTxMode(), 8);
    // Restoring goes back to the configured members, not the forced ones.
    port.RestoreSettings(false);
    port.RestoreHandshaking();
    EXPECT_EQ(port.GetWorkingBaudRate(), 19200);
    EXPECT_EQ(port.GetWorkingTxMode(), 3);

    // Besides closing the port this ends the forced state, so later openings go by the members
    // again.
    port.ResetCommState();
    EXPECT_FALSE(port.GetCommPortOpen());
    EXPECT_FALSE(peer.forcedOpen());
}

// Follows an override through a closed port, an unchanged format, a real change, a refusal and the
// restore. Open() leaves the log empty, so what is compared after it comes from the calls under
// test alone.
TEST_F(PortCore, OverrideAndRestoreOfTheLineFormat)
{
    port.OverrideSettings(19200, true, 7, 2, "e");
    EXPECT_TRUE(fake.sets.empty()); // closed: nothing at all
    EXPECT_FALSE(peer.extendedLengthMode());

    Open();
    // An identical format is not sent to the control again, yet the extended length flag that
    // comes with the call is still taken over.
    port.OverrideSettings(9600, true, 8, 1, "n"); // the format in force
    EXPECT_TRUE(fake.sets.empty());
    EXPECT_TRUE(peer.extendedLengthMode());

    port.OverrideSettings(600, false, 7, 2, "e");
    EXPECT_EQ(fake.sets, Sets{"Settings=600,e,7,2"});
    EXPECT_FALSE(peer.extendedLengthMode());
    EXPECT_EQ(port.GetWorkingBaudRate(), 600);
    // 600 baud at 11 bits a character is about 54.5 characters a second; 9.2 times that is 501,
    // which rounds down to 500.
    EXPECT_EQ(peer.txChunkSize(), 500);

    // Refused: the message, and the port keeps describing the format it has.
    fake.Fail("Settings", "Invalid argument");
    port.OverrideSettings(1200, true, 8, 1, "n");
    EXPECT_EQ(messages.Texts(), Sets{"Could Not Set Baud Rate For Com Port 1\r\nInvalid argument"});
    EXPECT_EQ(port.GetWorkingBaudRate(), 600);
    EXPECT_EQ(peer.txChunkSize(), 500);
    // The flag comes from the refused call: unlike the rate and the chunk size, it is taken even
    // when the control rejects the format.
    EXPECT_TRUE(peer.extendedLengthMode());
    // The planted failure lasts until Succeed is called, so the restore is refused as well and has
    // a heading of its own.
    port.RestoreSettings(false);
    EXPECT_EQ(messages.Texts().back(), "Could Not Restore Baud Rate For Com Port 1\r\nInvalid argument");

    fake.Succeed("Settings");
    port.RestoreSettings(false);
    EXPECT_EQ(port.GetWorkingBaudRate(), 9600);
    EXPECT_EQ(peer.workingParityStr(), "n");
    // 960 characters a second times 9.2 is 8832. At this size the chunk is rounded down in steps
    // of 250, so it becomes 8750.
    EXPECT_EQ(peer.txChunkSize(), 8750);
}

// The call carries two things: the mode, which reaches the control only while the port is open,
// and the simulated VKP state, which is stored even while it is closed.
TEST_F(PortCore, OverrideAndRestoreOfTheTransmitMode)
{
    port.OverrideHandshaking(8, true, 7);
    EXPECT_TRUE(fake.sets.empty());
    EXPECT_TRUE(peer.simulatedVkpProtocol());
    EXPECT_EQ(peer.simulatedVkpFunction(), 7);
    port.RestoreHandshaking();
    EXPECT_TRUE(peer.simulatedVkpProtocol()); // unchanged by a restore

    Open();
    // Mode 1 is already in force, so no line is touched.
    port.OverrideHandshaking(1, false, 0); // the mode in force
    EXPECT_TRUE(fake.sets.empty());
    port.OverrideHandshaking(7, false, 0);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "DTREnabled=True", "Handshaking=0"}));
    EXPECT_EQ(port.GetWorkingTxMode(), 7);

    fake.Fail("RTSEnabled", "no");
    port.OverrideHandshaking(4, false, 0);
    port.RestoreHandshaking();
    EXPECT_EQ(messages.Texts(), (Sets{"Could Not Override Handshaking For Com Port 1\r\nno",
                                      "Could Not Restore Handshaking For Com Port 1\r\nno"}));
    // Both boxes were shown because RTS was refused, but the working mode still moves on to the
    // restored one and does not stay at the failed override.
    EXPECT_EQ(port.GetWorkingTxMode(), 1);
}

// A device without modem control lines (a pseudo-terminal) cannot set DTR: a
// window that overrides the mode at each activation tells it once per opening
// of the device, and the lines it can set are still set each time.
TEST_F(PortCore, AnOverrideTheDeviceCannotTakeIsToldOncePerOpening)
{
    // Only raising DTR fails. Setting it to False still works, so Open() and the restores in the
    // loop stay quiet and the single box must come from the override.
    fake.Fail("DTREnabled=True", "no modem lines");
    Open();
    const std::string told = "Could Not Override Handshaking For Com Port 1\r\nno modem lines";
    for (int activation = 0; activation < 3; ++activation) {
        fake.sets.clear();
        port.OverrideHandshaking(7, false, 0);
        // All three lines are tried on every activation; a refused DTR does not stop the
        // handshaking from being set after it.
        EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "DTREnabled=True", "Handshaking=0"}));
        EXPECT_EQ(port.GetWorkingTxMode(), 7);
        port.RestoreHandshaking();
    }
    EXPECT_EQ(messages.Texts(), Sets{told});

    // The next opening of the device tells it again, once.
    port.CloseCommPort();
    messages.messages.clear();
    Open();
    // Now DTR fails in both directions, so the restore is told too. Planted after Open(), because
    // an opening lowers DTR and would fail itself.
    fake.Fail("DTREnabled", "no modem lines");
    port.OverrideHandshaking(7, false, 0);
    port.RestoreHandshaking();
    port.OverrideHandshaking(7, false, 0);
    // Three calls give two boxes: the override and the restore are each told once, and the second
    // override adds nothing.
    EXPECT_EQ(messages.Texts(), (Sets{told, "Could Not Restore Handshaking For Com Port 1\r\nno modem lines"}));
}

// The list starts with the configured rate, followed by those of 9600, 19200 and 38400 that differ
// from it, cut to three entries. With 4800 in front, 38400 no longer fits.
TEST_F(PortCore, VkpBaudCycle)
{
    struct Case { int32_t first; std::array<int32_t, 3> list; };
    for (const Case& c : {Case{9600, {9600, 19200, 38400}}, Case{19200, {19200, 9600, 38400}},
                          Case{38400, {38400, 9600, 19200}}, Case{4800, {4800, 9600, 19200}}}) {
        port.vkpBaudRate = c.first;
        peer.BuildVkpBaudList();
        EXPECT_EQ(peer.vkpBaudList(), c.list);
    }

    port.vkpBaudRate = 9600;
    peer.BuildVkpBaudList();
    port.ForceCommPortOpen(8, 9600, 8, 1, "n");
    fake.sets.clear();
    // The search steps through the list and sets the line to each rate it returns. After the last
    // entry it returns 0, and the configured rate is never changed by it.
    EXPECT_EQ(port.FindNextVkpBaud(), 19200);
    EXPECT_EQ(fake.SetsOf({"Settings"}), Sets{"Settings=19200,n,8,1"});
    EXPECT_EQ(port.FindNextVkpBaud(), 38400);
    EXPECT_EQ(port.FindNextVkpBaud(), 0);
    EXPECT_EQ(port.vkpBaudRate, 9600);
    // A port forced open in VKP mode keeps the rate for its next opening.
    port.SetVkpBaudRate(19200);
    port.ResetPort();
    EXPECT_EQ(port.GetWorkingBaudRate(), 19200);

    // OverrideVkpSettings has to undo both parts of this call: the mode goes to 8 and the
    // simulated protocol is switched off.
    port.OverrideHandshaking(1, true, 3);
    port.OverrideVkpSettings();
    EXPECT_EQ(port.GetWorkingTxMode(), 8);
    EXPECT_FALSE(peer.simulatedVkpProtocol());
}

// The rows use 8 data bits, no parity and one stop bit, so a character takes 10 bits: 9600 baud
// gives 960 a second. The maximum is 9.2 times that, capped at 16384: 19200 baud would give 17664.
// The chunk is that maximum rounded down.
TEST_F(PortCore, TimingTable)
{
    struct Row { int32_t baud; double bps; int32_t max; int32_t chunk; float tail; int16_t t100, t200, t1000; };
    const Row rows[] = {
        {110, 11, 101, 100, 0.2f, 183, 364, 1818},       {300, 30, 276, 275, 0.1f, 68, 134, 666},
        {1200, 120, 1104, 1100, 0.1f, 18, 34, 166},      {2400, 240, 2208, 2200, 0.1f, 10, 17, 83},
        {4800, 480, 4416, 4250, 0.1f, 6, 9, 41},         {9600, 960, 8832, 8750, 0.075f, 4, 5, 20},
        {19200, 1920, 16384, 16250, 0.075f, 3, 3, 10},   {115200, 11520, 16384, 16250, 0.075f, 2, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.baud);
        port.CloseCommPort();
        port.baudRate = row.baud;
        ASSERT_TRUE(port.OpenCommPort());
        EXPECT_DOUBLE_EQ(port.GetBytesPerSecond(), row.bps);
        EXPECT_EQ(port.GetMaxBytes2Tx(), row.max);
        EXPECT_EQ(peer.txChunkSize(), row.chunk);
        EXPECT_FLOAT_EQ(peer.GetTxTailDelay(), row.tail);
        // A tick is 0.05 s and fractions are dropped. At 9600 baud 1000 characters take 1.04 s, or
        // 20 ticks. The shorter lengths get a margin on top: 200 characters are 4 ticks plus 1,
        // and 100 characters are 2 ticks plus 2.
        EXPECT_EQ(port.GetTxTimeInTicks(100), row.t100);
        EXPECT_EQ(port.GetTxTimeInTicks(200), row.t200);
        EXPECT_EQ(port.GetTxTimeInTicks(1000), row.t1000);
    }
    port.OverrideSettings(9600, false, 7, 1, "e");
    // Seven data bits and a parity bit take as long as eight data bits without one, so the rate is
    // the same 960.
    EXPECT_DOUBLE_EQ(port.GetBytesPerSecond(), 960);
    port.OverrideSettings(9600, false, 8, 2, "N");
    // A capital N counts as no parity. If it were taken as a parity bit, the character would have
    // 12 bits and the rate would be 800.
    EXPECT_NEAR(port.GetBytesPerSecond(), 872.73, 0.01);
    EXPECT_EQ(peer.txChunkSize(), 8000);
    port.OverrideSettings(600, false, 7, 2, "e");
    EXPECT_EQ(peer.txChunkSize(), 500);

    // Closed: the configured members count at once, the cache at the next opening.
    port.CloseCommPort();
    port.baudRate = 1200;
    EXPECT_DOUBLE_EQ(port.GetBytesPerSecond(), 120);
    // The getter works from the members while the port is closed, but the stored figure still
    // belongs to the last opening.
    EXPECT_NE(peer.bytesPerSecond(), 120);
    port.OpenCommPort();
    EXPECT_DOUBLE_EQ(peer.bytesPerSecond(), 120);
}

// The port stays closed throughout, so the getters calculate straight from the members and no
// control has to accept these values.
TEST_F(PortCore, TimingFiguresSaturate)
{
    port.baudRate = 110;
    EXPECT_EQ(port.GetTxTimeInTicks(32767), 32767); // 59576 ticks do not fit
    // The lower end is limited in the same way: about -59578 ticks become -32768 and do not wrap
    // round.
    EXPECT_EQ(port.GetTxTimeInTicks(-32768), -32768);
    // Frame sizes no port has, set straight into the members.
    port.dataBits = -2; // no bits per character: an endless rate
    EXPECT_EQ(port.GetMaxBytes2Tx(), 16384);
    EXPECT_EQ(port.GetTxTimeInTicks(1000), 0);
    port.baudRate = 0; // 0 / 0
    // Zero baud over zero bits is not a number, and such a value must be caught before it is
    // converted to an integer. Both figures come out as 0.
    EXPECT_EQ(port.GetMaxBytes2Tx(), 0);
    EXPECT_EQ(port.GetTxTimeInTicks(1000), 0);
    port.baudRate = 2147483647;
    port.dataBits = 8;
    // The rate here would allow almost two billion characters, far above the cap.
    EXPECT_EQ(port.GetMaxBytes2Tx(), 16384);
}

// The inner state is filled in first while the port is closed: the getters must report off and 0
// regardless of what it holds.
TEST_F(PortCore, LinesAndCounters)
{
    peer.ctsLine() = peer.dcdLine() = peer.dsrLine() = peer.rtsLine() = peer.dtrLine() = true;
    peer.txBytes() = peer.rxBytes() = peer.framingErrors() = peer.dribbleBytes() = 5;
    EXPECT_FALSE(port.GetCTS() || port.GetDCD() || port.GetDSR() || port.GetRTS() || port.GetDTR());
    EXPECT_EQ(port.GetTxBytes() + port.GetRxBytes() + port.GetFramingErrors() + port.GetDribbleBytes(), 0);
    // The result tells whether the port is open, not whether anything was cleared: it is false
    // here and the counters are still zeroed.
    EXPECT_FALSE(port.ClearCommStats());
    EXPECT_EQ(peer.txBytes(), 0);

    Open();
    peer.AddTxBytes(7);
    peer.AddRxBytes(8);
    peer.AddFramingErrors(1);
    peer.AddDribbleBytes(2);
    EXPECT_EQ(port.GetTxBytes(), 7);
    EXPECT_EQ(port.GetRxBytes(), 8);
    EXPECT_EQ(port.GetFramingErrors(), 1);
    EXPECT_EQ(port.GetDribbleBytes(), 2);
    // The counter is a double that stops at the largest unsigned 32-bit number: 4294967290 plus 10
    // gives 4294967295.
    peer.rxBytes() = 4294967290.0;
    peer.AddRxBytes(10);
    EXPECT_EQ(port.GetRxBytes(), 4294967295.0);
    EXPECT_TRUE(port.ClearCommStats());
    EXPECT_EQ(port.GetRxBytes(), 0);

    port.SetDtrSignal(true);
    EXPECT_TRUE(port.GetDTR());
    fake.Fail("RTSEnabled", "no");
    port.SetRtsSignal(true);
    EXPECT_FALSE(port.GetRTS()); // read back from the control
}

// A toggle sets the opposite of the present state, waits while events run, and then sets the old
// state again. The hook notes the real line during the wait, which shows that the pulse has begun
// before events are processed.
TEST_F(PortCore, TogglePulsesTheOppositeStateWhileEventsRun)
{
    Open();
    port.SetRtsSignal(true);
    // Time starts at 100 s and moves 0.01 s per reading, so the half-second wait ends without any
    // real time passing.
    FakeClock clock(100, 0.01);
    ScopedWaitClock scoped(clock);
    std::vector<bool> seenDuringWait;
    SetProcessEventsHook([&] { seenDuringWait.push_back(fake.rts); });
    fake.sets.clear();
    port.ToggleRtsSignal(0.5f);
    // The hook refers to a local vector of this test and has to be removed before the test
    // returns.
    SetProcessEventsHook({});
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "RTSEnabled=True"}));
    ASSERT_FALSE(seenDuringWait.empty());
    EXPECT_FALSE(seenDuringWait.front());
    EXPECT_GE(clock.SecondsSinceMidnight(), 100.5);
    EXPECT_TRUE(port.GetRTS());

    fake.sets.clear();
    // A width of 0 still gives both edges, and from a line that is off the pulse goes the other
    // way.
    port.ToggleDtrSignal(0);
    EXPECT_EQ(fake.sets, (Sets{"DTREnabled=True", "DTREnabled=False"}));
}

class PortPersistence : public PortFixture {
protected:
    void SetUp() override
    {
        // The port must exist before anything is loaded into it. The separators are fixed because
        // the timeouts in the file are decimal numbers, which would otherwise depend on the
        // machine's locale.
        PortFixture::SetUp();
        SetLocaleSeparators(".", "-");
    }
    // The flags outlive the test object; left on, they would change which keys a later test reads
    // and saves.
    void TearDown() override { SetModeFlags(false, false, false); }

    std::string file() const { return dir.file("zelt.ini"); }
    TempDir dir;
};

// Engineering mode is on, so the keys it guards are looked up as well and their defaults are
// tested too.
TEST_F(PortPersistence, MissingKeysKeepTheDefaults)
{
    SetModeFlags(true, true, false);
    TempDir::WriteFile(file(), "[Primary Port Settings]\n");
    port.RestoreClassParameters(file(), "Primary Port Settings");
    EXPECT_EQ(port.portNumber, 1);
    EXPECT_EQ(port.baudRate, 9600);
    EXPECT_EQ(port.parityStr, "n");
    EXPECT_TRUE(port.ignoreDCD);
    EXPECT_EQ(port.dcdTimeoutTime, 1.5);
    EXPECT_EQ(port.ipResponseInterval, 1000);
}

// Loads a complete section first and then one bad value at a time. The values in the file differ
// from the defaults, so a key that is not read shows up.
TEST_F(PortPersistence, ReadsEveryKeyAndKeepsWhatDoesNotConvert)
{
    SetModeFlags(true, true, false);
    TempDir::WriteFile(file(), "[Secondary Port Settings]\n"
                               "Comm Port=4\nBaud Rate=19200\nData Bits=7\nStop Bits=2\nParity=Even\n"
                               "DTR Enabled=True\nMode Value=7\nIgnore DCD=False\nDCD Timeout=2.5\n"
                               "Sync Char=100\nEsc Char=101\nCTS Timeout=0.5\nIP Response Interval=250\n"
                               "VKP Baud Rate=38400\n");
    port.RestoreClassParameters(file(), "Secondary Port Settings");
    EXPECT_EQ(port.portNumber, 4);
    EXPECT_EQ(port.baudRate, 19200);
    EXPECT_EQ(port.dataBits, 7);
    EXPECT_EQ(port.stopBits, 2);
    // The word in the file is reduced to its first letter in lower case.
    EXPECT_EQ(port.parityStr, "e");
    EXPECT_TRUE(port.dtrEnabled);
    EXPECT_EQ(port.txModeValue, 7);
    EXPECT_FALSE(port.ignoreDCD);
    EXPECT_EQ(port.dcdTimeoutTime, 2.5);
    EXPECT_EQ(port.syncChar, 100);
    EXPECT_EQ(port.escChar, 101);
    EXPECT_EQ(port.ctsTimeoutTime, 0.5);
    // The 250 in the file does not reach the member, which keeps its default.
    EXPECT_EQ(port.ipResponseInterval, 1000);
    EXPECT_EQ(port.vkpBaudRate, 38400);

    // The cases share one port, and each file holds a single key. Since a missing key changes
    // nothing, the values from the full section must survive all nine files, so every member is
    // checked each time.
    struct Case { const char* key; const char* value; };
    for (const Case& c : {Case{"Baud Rate", "0"}, Case{"Baud Rate", "-9600"}, Case{"Baud Rate", "fast"},
                          Case{"Data Bits", "-10"}, Case{"Data Bits", "-4"}, Case{"Stop Bits", "-9"},
                          Case{"Parity", ""}, Case{"Comm Port", "99999"}, Case{"Mode Value", "x"}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        TempDir::WriteFile(file(), std::string("[P]\n") + c.key + "=" + c.value + "\n");
        port.RestoreClassParameters(file(), "P");
        EXPECT_EQ(port.baudRate, 19200);
        EXPECT_EQ(port.dataBits, 7);
        EXPECT_EQ(port.stopBits, 2);
        EXPECT_EQ(port.parityStr, "e");
        EXPECT_EQ(port.portNumber, 4);
        EXPECT_EQ(port.txModeValue, 7);
    }
    TempDir::WriteFile(file(), "[P]\nParity=N\n");
    port.RestoreClassParameters(file(), "P");
    EXPECT_EQ(port.parityStr, "n");
}

// The result speaks only for the port number: it is false when the number cannot be used, and the
// rest of the section is still read.
TEST_F(PortPersistence, APortNumberOutsideOneTo255KeepsTheDefaultAndTheOtherKeysAreRead)
{
    struct Case {
        const char* text;
        bool usable;
        int16_t port;
    };
    const Case cases[] = {
        {"1", true, 1},      {"255", true, 255},   {"0", false, 1},    {"256", false, 1},
        {"-565", false, 1},  {"300", false, 1},    {"abc", false, 1},  {"", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both members are reset for each case, so neither a port number nor a rate left by the
        // case before can satisfy the checks.
        port.portNumber = 1;
        port.baudRate = 9600;
        TempDir::WriteFile(file(), std::string("[P]\nComm Port=") + c.text + "\nBaud Rate=19200\n");
        EXPECT_EQ(port.RestoreClassParameters(file(), "P"), c.usable);
        EXPECT_EQ(port.portNumber, c.port);
        EXPECT_EQ(port.baudRate, 19200);
    }
    TempDir::WriteFile(file(), "[P]\nBaud Rate=19200\n");
    EXPECT_TRUE(port.RestoreClassParameters(file(), "P")) << "a missing key keeps the number without a word";
}

// The first mode flag is off, so the guarded keys must be neither read nor written. Their values
// in the file differ from the defaults, so either mistake would show.
TEST_F(PortPersistence, EngineeringKeysOnlyInEngineeringMode)
{
    const std::string engineering = "Ignore DCD=False\nDCD Timeout=9\nSync Char=1\nEsc Char=2\nCTS Timeout=9\n"
                                    "IP Response Interval=250\nVKP Baud Rate=4800\n";
    TempDir::WriteFile(file(), "[P]\nBaud Rate=4800\n" + engineering);
    SetModeFlags(false, true, false);
    port.RestoreClassParameters(file(), "P");
    EXPECT_EQ(port.baudRate, 4800);
    EXPECT_TRUE(port.ignoreDCD);
    EXPECT_EQ(port.dcdTimeoutTime, 1.5);
    EXPECT_EQ(port.vkpBaudRate, 9600);

    port.baudRate = 1200;
    port.SaveClassParameters(file(), "P");
    // The engineering keys stay as they were; the others are written.
    EXPECT_EQ(TempDir::ReadFile(file()), "[P]\nBaud Rate=1200\n" + engineering +
                                             "Comm Port=1\r\nData Bits=8\r\nStop Bits=1\r\nParity=n\r\n"
                                             "DTR Enabled=False\r\nMode Value=1\r\n");
}

// The file does not exist beforehand, so this is the complete text the port writes itself,
// including the order of the keys.
TEST_F(PortPersistence, SavesTheFourteenKeysInOrder)
{
    SetModeFlags(true, true, false);
    port.dcdTimeoutTime = 2.25;
    port.SaveClassParameters(file(), "Primary Port Settings");
    EXPECT_EQ(TempDir::ReadFile(file()),
              "[Primary Port Settings]\r\nComm Port=1\r\nBaud Rate=9600\r\nData Bits=8\r\nStop Bits=1\r\n"
              "Parity=n\r\nDTR Enabled=False\r\nMode Value=1\r\nIgnore DCD=True\r\nDCD Timeout=2.25\r\n"
              "Sync Char=186\r\nEsc Char=218\r\nCTS Timeout=1\r\nIP Response Interval=1000\r\n"
              "VKP Baud Rate=9600\r\n");
    classComm other;
    // This port was never bound to a control, which loading does not need. The 0 makes sure that
    // the 2.25 can only come from the file.
    other.dcdTimeoutTime = 0;
    other.RestoreClassParameters(file(), "Primary Port Settings");
    EXPECT_EQ(other.dcdTimeoutTime, 2.25);
}

} // namespace
} // namespace zelt
