// ZMODEM transfers through the serial comm control with lrzsz as the other
// side, over a pseudo-terminal (which has no baud limit, so even the larger
// files take a moment). Every wait is capped and the peers are killed when a
// test ends.
#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/textcommands.h"
#include "core/wait.h"
#include "lrzszpeer.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "ptypair.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "zmodemtestdata.h"

#include <gtest/gtest.h>

#include <set>

namespace zelt {

// Raises the errors Qt reports on the control's port.
struct SerialCommControlTestPeer {
    static void RaisePortError(SerialCommControl& control, QSerialPort::SerialPortError error)
    {
        emit control.port_.errorOccurred(error);
    }
};

namespace {

using test::FolderNames;
using test::PeerProcess;
using test::RandomBytes;
using test::SameBytes;
using test::TempDir;
using test::WaitUntil;

constexpr int kTransferCapMs = 60000;
constexpr size_t kTwoMiB = 2 * 1024 * 1024;

class ZmodemWithLrzsz : public ::testing::Test {
public:
    static void SetUpTestSuite() { test::WidgetApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(line.ok());
        devices.Map(1, line.slaveName());
        // Arrivals reported while a transfer runs: there must be none.
        control.SetOnComm([this](int code) {
            if (code == kCommEvReceive && Status() == zmodem::kStatusRunning) ++receivedWhileRunning;
        });
        ASSERT_TRUE(control.SetPortNumber(1).ok());
        const CommStatus opened = control.SetPortOpen(true);
        ASSERT_TRUE(opened.ok()) << opened.error();
    }

    // Runs lrzsz on the line: rz receives into `target`, sz sends from `source`.
    std::unique_ptr<PeerProcess> Peer(std::vector<std::string> args, const std::string& folder)
    {
        auto peer = std::make_unique<PeerProcess>(args, line.masterFd(), folder, logs.file(args[0] + ".log"));
        EXPECT_TRUE(peer->started()) << args[0] << " did not start";
        return peer;
    }

    int16_t Status() { return control.TransferStatus().value; }

    // Waits for the transfer to end; its status.
    int16_t WaitForEnd()
    {
        EXPECT_TRUE(WaitUntil([&] { return Status() != zmodem::kStatusRunning; }, kTransferCapMs))
            << "the transfer did not end";
        return Status();
    }

    std::string PeerLog(const std::string& program) { return TempDir::ReadFile(logs.file(program + ".log")); }

    test::PtyLine line;
    test::PortDeviceMap devices;
    SerialCommControl control;
    int receivedWhileRunning = 0;
    TempDir source;
    TempDir target;
    TempDir logs;
};

TEST_F(ZmodemWithLrzsz, UploadsToRzByteForByte)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{1024}, kTwoMiB}) {
        SCOPED_TRACE(size);
        TempDir into;
        const std::string contents = RandomBytes(size, static_cast<unsigned>(size));
        TempDir::WriteFile(source.file("image.ldr"), contents);
        control.InputData(); // what an earlier peer left, as the port object would take it
        auto rz = Peer({"rz", "-vv"}, into.path());
        const CommStatus started = control.SetUploadFileName(source.file("image.ldr"));
        ASSERT_TRUE(started.ok()) << started.error();
        EXPECT_EQ(Status(), zmodem::kStatusRunning);
        ASSERT_EQ(WaitForEnd(), zmodem::kStatusFinished) << control.Transfers().LastError() << PeerLog("rz");
        EXPECT_TRUE(SameBytes(TempDir::ReadFile(into.file("image.ldr")), contents));
        EXPECT_TRUE(WaitUntil([&] { return rz->Ended(); })) << "rz did not end";
        EXPECT_EQ(rz->exitCode(), 0) << PeerLog("rz");
    }
    EXPECT_EQ(receivedWhileRunning, 0); // the transfers had the port to themselves
}

TEST_F(ZmodemWithLrzsz, DownloadsFromSzByteForByte)
{
    for (size_t size : {size_t{0}, size_t{1}, size_t{1024}, kTwoMiB}) {
        SCOPED_TRACE(size);
        TempDir into;
        const std::string contents = RandomBytes(size, static_cast<unsigned>(size) + 1);
        TempDir::WriteFile(source.file("report.bin"), contents);
        control.InputData();
        auto sz = Peer({"sz", "-vv", "report.bin"}, source.path());
        const CommStatus started = control.SetDownloadFolder(into.path());
        ASSERT_TRUE(started.ok()) << started.error();
        ASSERT_EQ(WaitForEnd(), zmodem::kStatusFinished) << control.Transfers().LastError() << PeerLog("sz");
        EXPECT_EQ(FolderNames(into.path()), std::set<std::string>{"report.bin"});
        EXPECT_TRUE(SameBytes(TempDir::ReadFile(into.file("report.bin")), contents));
        EXPECT_TRUE(WaitUntil([&] { return sz->Ended(); })) << "sz did not end";
        EXPECT_EQ(sz->exitCode(), 0) << PeerLog("sz");
    }
    EXPECT_EQ(receivedWhileRunning, 0);
}

TEST_F(ZmodemWithLrzsz, DownloadsWithSixteenBitCrcAndEscapedControls)
{
    const std::string contents = RandomBytes(100000, 3);
    TempDir::WriteFile(source.file("a.bin"), contents);
    auto sz = Peer({"sz", "-vv", "--16-bit-crc", "--escape", "a.bin"}, source.path());
    ASSERT_TRUE(control.SetDownloadFolder(target.path()).ok());
    ASSERT_EQ(WaitForEnd(), zmodem::kStatusFinished) << control.Transfers().LastError() << PeerLog("sz");
    EXPECT_TRUE(SameBytes(TempDir::ReadFile(target.file("a.bin")), contents));
}

TEST_F(ZmodemWithLrzsz, AResumingReceiverGetsTheRestFromItsOffset)
{
    // rz finds part of the file and asks for the rest (ZRPOS at its length);
    // what it holds is not the file's start, so only bytes sent from the
    // asked offset can make up the result.
    constexpr size_t kHeld = 1024 * 1024;
    const std::string contents = RandomBytes(kTwoMiB, 4);
    const std::string held = RandomBytes(kHeld, 5);
    TempDir::WriteFile(source.file("image.ldr"), contents);
    TempDir::WriteFile(target.file("image.ldr"), held);
    auto rz = Peer({"rz", "-vv", "--resume"}, target.path());
    ASSERT_TRUE(control.SetUploadFileName(source.file("image.ldr")).ok());
    ASSERT_EQ(WaitForEnd(), zmodem::kStatusFinished) << control.Transfers().LastError() << PeerLog("rz");
    EXPECT_TRUE(SameBytes(TempDir::ReadFile(target.file("image.ldr")), held + contents.substr(kHeld)));
}

// Starts a 2 MiB transfer with short time-outs, kills the peer once data
// flows, and expects the transfer to fail by itself.
void ExpectFailureWhenThePeerVanishes(ZmodemWithLrzsz& t, bool upload)
{
    zmodem::Options quick;
    quick.timeoutMs = 500;
    quick.retries = 2;
    t.control.Transfers().SetOptions(quick);
    TempDir::WriteFile(t.source.file("big.bin"), RandomBytes(kTwoMiB, 6));
    auto peer = upload ? t.Peer({"rz", "-vv"}, t.target.path()) : t.Peer({"sz", "-vv", "big.bin"}, t.source.path());
    // The short time-outs are for the vanishing, not for the peer's start.
    ASSERT_TRUE(WaitUntil([&] { return t.control.InputBufferCount().value > 0; })) << "the peer did not start";
    const CommStatus started = upload ? t.control.SetUploadFileName(t.source.file("big.bin"))
                                      : t.control.SetDownloadFolder(t.target.path());
    ASSERT_TRUE(started.ok()) << started.error();
    ASSERT_TRUE(WaitUntil([&] { return t.control.Transfers().BytesDone() > 64 * 1024 || t.Status() != 7; }));
    ASSERT_EQ(t.Status(), zmodem::kStatusRunning) << t.control.Transfers().LastError();
    peer->Kill();
    EXPECT_EQ(t.WaitForEnd(), zmodem::kStatusFailed);
    EXPECT_FALSE(t.control.Transfers().LastError().empty());
}

// Qt reports a passing EAGAIN as a ResourceError, like a device that is gone:
// while the line is still there, a transfer goes on through it.
TEST_F(ZmodemWithLrzsz, APassingPortErrorDoesNotEndATransfer)
{
    for (const bool upload : {true, false}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        TempDir from;
        TempDir into;
        const std::string contents = RandomBytes(kTwoMiB / 2, upload ? 11 : 12);
        TempDir::WriteFile(from.file("data.bin"), contents);
        control.InputData();
        auto peer = upload ? Peer({"rz", "-vv"}, into.path()) : Peer({"sz", "-vv", "data.bin"}, from.path());
        const CommStatus started =
            upload ? control.SetUploadFileName(from.file("data.bin")) : control.SetDownloadFolder(into.path());
        ASSERT_TRUE(started.ok()) << started.error();
        ASSERT_TRUE(WaitUntil([&] { return control.Transfers().BytesDone() > 64 * 1024 || Status() != 7; }));
        ASSERT_EQ(Status(), zmodem::kStatusRunning) << control.Transfers().LastError();
        for (const auto error : {QSerialPort::ResourceError, QSerialPort::ReadError, QSerialPort::WriteError})
            SerialCommControlTestPeer::RaisePortError(control, error);
        ASSERT_EQ(WaitForEnd(), zmodem::kStatusFinished) << control.Transfers().LastError();
        EXPECT_TRUE(SameBytes(TempDir::ReadFile(into.file("data.bin")), contents));
        EXPECT_TRUE(WaitUntil([&] { return peer->Ended(); }));
        EXPECT_EQ(peer->exitCode(), 0);
    }
}

TEST_F(ZmodemWithLrzsz, AnUploadFailsWhenTheReceiverVanishes) { ExpectFailureWhenThePeerVanishes(*this, true); }

TEST_F(ZmodemWithLrzsz, ADownloadFailsWhenTheSenderVanishesAndLeavesNoFile)
{
    ExpectFailureWhenThePeerVanishes(*this, false);
    EXPECT_TRUE(FolderNames(target.path()).empty()); // nothing half-received is left
}

TEST_F(ZmodemWithLrzsz, ClosingThePortEndsATransferAsFailed)
{
    TempDir::WriteFile(source.file("a.bin"), "data");
    ASSERT_TRUE(control.SetUploadFileName(source.file("a.bin")).ok()); // nobody answers
    EXPECT_EQ(Status(), zmodem::kStatusRunning);
    EXPECT_FALSE(control.SetOutputData("x").ok()); // the transfer owns the port
    EXPECT_FALSE(control.SetUploadFileName(source.file("a.bin")).ok()); // one at a time
    ASSERT_TRUE(control.SetPortOpen(false).ok());
    EXPECT_EQ(Status(), zmodem::kStatusFailed);
    EXPECT_EQ(control.Transfers().LastError(), "The port was closed");

    // A transfer cannot start on a closed port, nor for a file that is not there.
    EXPECT_FALSE(control.SetDownloadFolder(target.path()).ok());
    EXPECT_EQ(Status(), zmodem::kStatusFailed);
    ASSERT_TRUE(control.SetPortOpen(true).ok());
    EXPECT_FALSE(control.SetUploadFileName(source.file("missing.bin")).ok());
    EXPECT_EQ(Status(), zmodem::kStatusFailed);
    ASSERT_TRUE(control.SetTransferProtocol(3).ok()); // only ZMODEM (5) is there
    EXPECT_FALSE(control.SetUploadFileName(source.file("a.bin")).ok());
    EXPECT_EQ(Status(), zmodem::kStatusFailed);
}

struct LineWindow : CommClient {
    std::vector<std::string> lines;
    void RxCrLfData(std::string line) override { lines.push_back(line); }
};

TEST_F(ZmodemWithLrzsz, TheFirmwareWindowsUploadThroughThePortObject)
{
    // As the firmware window does it: "zmodem 6", its own ZRQINIT, the upload,
    // then polling the status while events run. A window takes reply lines
    // meanwhile; none of the transfer reaches it.
    test::RecordingMessageService messages;
    QtTickTimer timer{50};
    ASSERT_TRUE(control.SetPortOpen(false).ok()); // the port object opens it
    PrimaryPort().ResetCommState();
    PrimaryPort().InitCommCtrl(control, 0, 1, timer);
    SetProcessEventsHook([] { QCoreApplication::processEvents(); });
    LineWindow window;
    ASSERT_TRUE(PrimaryPort().RegisterForRxCrLf(window));

    const std::string contents = RandomBytes(300000, 8);
    TempDir::WriteFile(source.file("app.ldr"), contents);
    auto rz = Peer({"rz", "-vv"}, target.path());
    ASSERT_TRUE(SendModemCommand("zmodem 6"));
    PrimaryPort().SendString(std::string("**\x18" "B00000000000000\r\x8a\x11", 21), 1);
    PrimaryPort().ZmodemUpload(source.file("app.ldr"));
    int16_t status = 7;
    EXPECT_TRUE(WaitUntil([&] {
        status = PrimaryPort().GetZmodemStatus();
        return status == 0 || status == -1;
    }, kTransferCapMs));
    EXPECT_EQ(status, 0) << control.Transfers().LastError() << PeerLog("rz");
    EXPECT_TRUE(SameBytes(TempDir::ReadFile(target.file("app.ldr")), contents));
    EXPECT_TRUE(window.lines.empty()) << window.lines.front();
    EXPECT_TRUE(WaitUntil([&] { return rz->Ended(); }));

    // The port is the port object's again.
    line.WriteMaster("OK\r\n");
    EXPECT_TRUE(WaitUntil([&] { return !window.lines.empty(); }));
    EXPECT_EQ(window.lines, std::vector<std::string>{"OK\r\n"});
    EXPECT_TRUE(messages.messages.empty()) << messages.Texts().front();

    SetProcessEventsHook(nullptr);
    PrimaryPort().ResetCommState();
    PrimaryPort().ReleaseCommCtrl();
}

} // namespace
} // namespace zelt
