#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/textcommands.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "ptypair.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace zelt
