#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/textcommands.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "ptypair.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zelt {
namespace {

struct LineWindow : CommClient {
    std::vector<std::string> lines;
    void RxCrLfData(std::string line) override { lines.push_back(line); }
};

// PrimaryPort bound to a serial control on a pseudo-terminal, with its real
// 50 ms polling timer, for the life of a test.
class PrimaryPortOnPty : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication(); }
    void SetUp() override
    {
        devices.Map(1, pty.slaveName());
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(control, 0, 1, timer);
    }
    void TearDown() override
    {
        PrimaryPort().ResetCommState();
        PrimaryPort().ReleaseCommCtrl();
    }

    test::RecordingMessageService messages;
    test::PtyPair pty;
    test::PortDeviceMap devices;
    SerialCommControl control;
    QtTickTimer timer{50};
    LineWindow window;
};

TEST_F(PrimaryPortOnPty, CommandOutAndLinesBack)
{
    ASSERT_TRUE(PrimaryPort().RegisterForRxCrLf(window)) << testing::PrintToString(messages.Texts());
    ASSERT_TRUE(SendModemCommand("?"));
    EXPECT_EQ(pty.ReadExactly(2), "?\r");

    pty.Write("ZELT Radio Modem V3.5\r\n");
    ASSERT_TRUE(test::WaitUntil([&] { return !window.lines.empty(); }));
    EXPECT_EQ(window.lines, std::vector<std::string>{"ZELT Radio Modem V3.5\r\n"});

    std::string many;
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        const std::string line = "PARM" + std::to_string(i) + "=" + std::to_string(i * 7);
        many += line + "\r\n";
        expected.push_back(line + "\r\n");
    }
    window.lines.clear();
    pty.Write(many);
    ASSERT_TRUE(test::WaitUntil([&] { return window.lines.size() >= 40; })) << window.lines.size();
    EXPECT_EQ(window.lines, expected);
    EXPECT_EQ(PrimaryPort().GetRxBytes(), static_cast<double>(23 + many.size()));
    EXPECT_TRUE(messages.messages.empty()) << testing::PrintToString(messages.Texts());
}

// PrimaryPort on a pseudo-terminal whose far end the test cuts and brings back
// at the same path; the polling timer ticks only when the test says so, so a
// receive burst lasts until the test ends it.
class PrimaryPortOnReturningPty : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::EnsureQtApplication(); }
    void SetUp() override
    {
        link = devices.MapThroughLink(1, pty.slaveName());
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(control, 0, 1, timer);
    }
    void TearDown() override
    {
        PrimaryPort().ResetCommState();
        PrimaryPort().ReleaseCommCtrl();
    }

    // Sends the far end's bytes in small pieces, each taken by a receive event
    // of its own, until two came close enough together to start a burst.
    bool StartReceiveBurst(const std::string& piece)
    {
        for (int i = 0; i < 20 && peer.rxBurstTicks() == 0; ++i) {
            const double before = PrimaryPort().GetRxBytes();
            pty.Write(piece);
            if (!test::WaitUntil([&] { return PrimaryPort().GetRxBytes() > before; })) return false;
        }
        return peer.rxBurstTicks() != 0;
    }

    test::RecordingMessageService messages;
    test::PtyPair pty;
    test::PortDeviceMap devices;
    std::string link;
    SerialCommControl control;
    test::FakeTickTimer timer;
    classCommTestPeer peer{PrimaryPort()};
    LineWindow window;
};

// How the port comes back after a receive burst was cut short.
struct ReturnCase {
    const char* name;
    bool cut;    // the far end goes away and comes back at the same path
    bool byTick; // the polling tick finds the returned device (else a send)
};
void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class PrimaryPortBackAfterABurst : public PrimaryPortOnReturningPty,
                                   public ::testing::WithParamInterface<ReturnCase> {};

// A burst of arrivals (each below a line) is under way when the line goes, or
// when the port is closed: once the port is open again, a short reply is
// reported at once, on its own, without waiting for a fifth of a second of
// data or for the old line's unfinished text.
TEST_P(PrimaryPortBackAfterABurst, ReportsAShortReplyAtOnceAndAlone)
{
    const ReturnCase& c = GetParam();
    ASSERT_TRUE(PrimaryPort().RegisterForRxCrLf(window)) << testing::PrintToString(messages.Texts());
    ASSERT_TRUE(StartReceiveBurst("OLD"));
    ASSERT_TRUE(window.lines.empty());

    if (c.cut) {
        pty.CloseFarEnd();
        ASSERT_TRUE(test::WaitUntil([] { return PrimaryPort().GetCommPortLost(); }));
        test::RunQueuedEvents();
        pty.Reopen();
        devices.MapThroughLink(1, pty.slaveName());
        if (c.byTick) {
            timer.Fire(classComm::kLostDeviceLookTicks);
        } else {
            PrimaryPort().SendString("?\r", 1);
            EXPECT_EQ(pty.ReadExactly(2), "?\r");
        }
    } else {
        PrimaryPort().CloseCommPort();
        ASSERT_TRUE(PrimaryPort().OpenCommPort());
    }
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen());
    EXPECT_EQ(peer.rxBurstTicks(), 0);

    // No tick from here on: the reply alone must raise the receive event.
    pty.Write("hello\r\n");
    EXPECT_TRUE(test::WaitUntil([&] { return !window.lines.empty(); })) << "not reported";
    EXPECT_EQ(window.lines, std::vector<std::string>{"hello\r\n"});
    pty.Write("again\r\n");
    EXPECT_TRUE(test::WaitUntil([&] { return window.lines.size() >= 2; }));
    PrimaryPort().DeRegisterForRxCrLf(window);
}

INSTANTIATE_TEST_SUITE_P(Returns, PrimaryPortBackAfterABurst,
                         ::testing::Values(ReturnCase{"LostReopenedByASend", true, false},
                                           ReturnCase{"LostFoundByThePollingTick", true, true},
                                           ReturnCase{"ClosedOnPurposeOpenedAgain", false, false}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelt
