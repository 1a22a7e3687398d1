#include "core/mainwindowview.h"
#include "core/numtext.h"
#include "portfixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace zelt {
namespace {

using Sets = std::vector<std::string>;

class MainWindowSize : public WindowView {
public:
    MainWindowSize(double width, double height) : width_(width), height_(height) { SetMainWindowView(this); }
    ~MainWindowSize() override { SetMainWindowView(nullptr); }
    double Left() const override { return 500; }
    double Top() const override { return 700; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    bool IsMdiChild() const override { return false; }
    void SetLeft(double) override {}
    void SetTop(double) override {}

private:
    double width_;
    double height_;
};

class PortZmodem : public test::PortFixture {};

TEST_F(PortZmodem, UploadStartsTheSendThenPlacesTheDialog)
{
    MainWindowSize mainWindow(12000, 9000);
    fake.xferDialogWidth = 6000;
    fake.xferDialogHeight = 3000;
    port.ZmodemUpload("/data/app.ldr");
    EXPECT_EQ(fake.sets, (Sets{"TransferFlag=False", "TransferProtocol=5", "UploadFileName=/data/app.ldr",
                               "XferDialogLeft=3000", "XferDialogTop=3000"}));
}

TEST_F(PortZmodem, DownloadPlacesTheDialogThenStartsTheReceive)
{
    MainWindowSize mainWindow(12000, 9000);
    fake.xferDialogWidth = 6000;
    fake.xferDialogHeight = 3000;
    port.ZmodemDownload("/data/in");
    EXPECT_EQ(fake.sets, (Sets{"XferDialogLeft=3000", "XferDialogTop=3000", "TransferFlag=False",
                               "TransferProtocol=5", "DownloadFolder=/data/in"}));
}

TEST_F(PortZmodem, PlacementRoundsTheDifferenceThenHalvesItTowardZero)
{
    struct Case {
        double mainWidth, dialogWidth, left;
    };
    const Case cases[] = {
        {12000, 6000, 3000},
        {5000, 6001, -500},    // a dialog wider than the main window: negative, halved toward zero
        {10000.5, 5000, 2500}, // 5000.5 rounds to 5000 (half to even)
        {10001.5, 5000, 2501}, // 5001.5 rounds to 5002
        {10003, 5000, 2501},   // 5003 halved drops the remainder
    };
    for (const Case& c : cases) {
        MainWindowSize mainWindow(c.mainWidth, 9000);
        fake.xferDialogWidth = c.dialogWidth;
        fake.xferDialogHeight = 3000;
        fake.sets.clear();
        port.ZmodemUpload("f");
        EXPECT_EQ(fake.SetsOf({"XferDialogLeft"}), Sets{"XferDialogLeft=" + FormatWholeNumber(c.left)})
            << c.mainWidth << " " << c.dialogWidth;
    }
}

TEST_F(PortZmodem, AFailingStepIsSkipped)
{
    // Without a main window, or when the control cannot tell the dialog's
    // size, the dialog is not placed; the transfer starts all the same.
    port.ZmodemUpload("f");
    EXPECT_EQ(fake.SetsOf({"XferDialogLeft", "XferDialogTop", "UploadFileName"}), Sets{"UploadFileName=f"});

    MainWindowSize mainWindow(12000, 9000);
    fake.Fail("XferDialogWidth", "no dialog");
    fake.Fail("TransferFlag", "refused");
    fake.sets.clear();
    port.ZmodemDownload("d");
    EXPECT_EQ(fake.sets, (Sets{"XferDialogTop=4500", "TransferFlag=False", "TransferProtocol=5",
                               "DownloadFolder=d"}));
}

TEST_F(PortZmodem, StatusDialogModeAndTheSettersThatDoNothing)
{
    for (int16_t status : {int16_t{0}, int16_t{7}, int16_t{-1}, int16_t{3}}) {
        fake.transferStatus = status;
        EXPECT_EQ(port.GetZmodemStatus(), status); // other values pass unchanged
    }
    fake.Fail("TransferStatus", "unreadable");
    EXPECT_EQ(port.GetZmodemStatus(), -1); // a status that cannot be read ends the caller's wait

    port.SetZmodemDialogBox(false, true);
    port.SetZmodemDialogBox(true, true);
    port.SetZmodemDialogBox(true, false);
    port.SetZmodemDialogBox(false, false);
    port.SetZmodemStatus(7);
    port.SetZmodemXferFilename("x");
    EXPECT_EQ(fake.sets, (Sets{"TransferDialogMode=0", "TransferDialogMode=1", "TransferDialogMode=2",
                               "TransferDialogMode=0"}));
}

TEST_F(PortZmodem, NothingLooksAtThePortOrTheSendPath)
{
    // A closed port with text pending: the transfer still starts, the
    // pending text stays.
    peer.pendingTxStr() = "pending";
    port.ZmodemUpload("f");
    EXPECT_EQ(fake.SetsOf({"UploadFileName"}), Sets{"UploadFileName=f"});
    EXPECT_EQ(peer.pendingTxStr(), "pending");
    EXPECT_TRUE(messages.messages.empty());
}

// ---- A running transfer owns the port ----------------------------------------

constexpr const char* kTransferRefusal = "Could Not Send Data For Com Port 1\r\nA file transfer is running";

class TransferOwnsThePort : public test::PortFixture {
protected:
    // The port open in the firmware window's mode and rate, a transfer running.
    void StartTransfer()
    {
        ASSERT_TRUE(port.OpenCommPort());
        port.OverrideHandshaking(7, false, 0);
        port.OverrideSettings(115200, false, 8, 1, "n");
        port.ZmodemUpload("app.ldr");
        fake.transferStatus = 7;
        fake.sets.clear();
    }
    Sets LineSets() const { return fake.SetsOf({"Settings", "RTSEnabled", "DTREnabled", "Handshaking", "PortOpen"}); }
};

// A line sent in any mode while a transfer runs is refused before RTS,
// handshaking, the queue or a wait is touched, with the transfer's reason;
// nothing of it goes out when the transfer has ended.
struct RefusedSend {
    const char* name;
    int32_t txMode;
    bool cts;
    bool rtsOff; // RTS was dropped by hand before the send (a keyed send would wait for CTS to drop)
};

void PrintTo(const RefusedSend& c, std::ostream* out) { *out << c.name; }

class RefusedDuringATransfer : public TransferOwnsThePort, public ::testing::WithParamInterface<RefusedSend> {};

TEST_P(RefusedDuringATransfer, NothingTouchesTheLineNowOrLater)
{
    const RefusedSend& c = GetParam();
    port.txModeValue = c.txMode;
    StartTransfer();
    fake.cts = c.cts;
    timer.Fire(); // the tick reads CTS
    if (c.rtsOff) peer.rtsLine() = false;

    EXPECT_FALSE(port.SendStringAccepted("typed line\r\n", c.txMode));
    EXPECT_EQ(messages.Texts(), Sets{kTransferRefusal});
    EXPECT_EQ(fake.sets, Sets{});
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_EQ(peer.ctsWaitTicks(), 0);
    EXPECT_EQ(peer.ctsBusyTicks(), 0);

    // Past every CTS time-out: no time-out, no reset of the port.
    timer.Fire(3 * peer.TimeoutTicks(port.ctsTimeoutTime));
    EXPECT_EQ(LineSets(), Sets{});
    EXPECT_EQ(messages.Texts(), Sets{kTransferRefusal});

    // The transfer ends: the line is the port's again, and the refused text
    // never goes out.
    fake.transferStatus = 0;
    timer.Fire();
    fake.DrainOutput();
    timer.Fire(3 * peer.TimeoutTicks(port.ctsTimeoutTime));
    EXPECT_TRUE(fake.wire.empty());
    EXPECT_EQ(fake.SetsOf({"RTSEnabled", "Handshaking"}), Sets{});
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_EQ(messages.Texts(), Sets{kTransferRefusal});
}

INSTANTIATE_TEST_SUITE_P(
    EveryMode, RefusedDuringATransfer,
    ::testing::Values(RefusedSend{"BufferedNoHandshaking", 1, false, false},
                      RefusedSend{"BufferedRtsCtsCtsNeverComes", 3, false, false},
                      RefusedSend{"BufferedRtsCtsCtsFollowsRts", 3, true, false},
                      RefusedSend{"SyncEscRtsCtsCtsOnWithRtsOff", 2, true, true},
                      RefusedSend{"KeyedMode10", 10, false, false}),
    [](const ::testing::TestParamInfo<RefusedSend>& info) { return std::string(info.param.name); });

// Windows activated during the transfer put their format, mode and lines on
// the port: the line keeps the transfer's until it ends, then takes the last
// ones asked.
TEST_F(TransferOwnsThePort, WhatWindowsAskWaitsForTheEndAndTheLastAskIsApplied)
{
    port.baudRate = 9600;
    port.txModeValue = 5; // "Buffered with Flow Control HS"
    StartTransfer();
    const std::string transferLine = fake.settings;
    ASSERT_EQ(transferLine, "115200,n,8,1");

    // The terminal, the port signal test and the firmware window, in turn.
    port.RestoreHandshaking();
    port.RestoreSettings(false);
    port.SetDtrSignal(true);
    port.OverrideHandshaking(7, false, 0);
    port.OverrideSettings(115200, false, 8, 1, "n");
    port.RestoreHandshaking();
    port.RestoreSettings(false);
    timer.Fire(5);
    EXPECT_EQ(LineSets(), Sets{});
    EXPECT_EQ(fake.settings, transferLine);
    EXPECT_EQ(fake.handshaking, kHandshakeNone);
    EXPECT_FALSE(fake.rts);
    EXPECT_TRUE(messages.messages.empty());

    fake.transferStatus = 0;
    EXPECT_EQ(port.GetZmodemStatus(), 0); // the window that watches the transfer sees its end
    EXPECT_EQ(fake.settings, "9600,n,8,1");
    EXPECT_EQ(fake.handshaking, kHandshakeRtsCts);
    EXPECT_TRUE(fake.rts);
    EXPECT_TRUE(port.GetRTS());
    EXPECT_EQ(port.GetWorkingTxMode(), 5);
    EXPECT_EQ(port.GetWorkingBaudRate(), 9600);
    EXPECT_EQ(peer.txChunkSize(), 8750);

    // From now on changes reach the line at once.
    fake.sets.clear();
    port.OverrideSettings(19200, false, 8, 1, "n");
    EXPECT_EQ(fake.SetsOf({"Settings"}), Sets{"Settings=19200,n,8,1"});
}

// Port Settings OK during a transfer: the port stays the transfer's, and is
// closed and opened with the new settings at its end, with what a window
// asked after the change on top.
TEST_F(TransferOwnsThePort, AChangeOfTheConfiguredSettingsWaitsForTheEnd)
{
    StartTransfer();
    const bool wasOpen = port.comPortOpen;
    port.CloseForChange();
    port.portNumber = 3;
    port.baudRate = 19200;
    port.ReopenAfterChange(wasOpen, false);
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_EQ(LineSets(), Sets{});
    EXPECT_EQ(fake.transferStatus, 7);
    port.OverrideHandshaking(7, false, 0); // the active window's own mode
    EXPECT_EQ(LineSets(), Sets{});

    fake.transferStatus = 0;
    timer.Fire();
    EXPECT_EQ(fake.SetsOf({"PortOpen", "PortNumber"}), (Sets{"PortOpen=False", "PortNumber=3", "PortOpen=True"}));
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_EQ(fake.settings, "19200,n,8,1");
    EXPECT_EQ(port.GetWorkingTxMode(), 7);
    EXPECT_TRUE(fake.dtr); // mode 7 raises DTR
}

} // namespace
} // namespace zelt
