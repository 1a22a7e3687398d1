// The packet test over real serial controls: host on the primary port and
// remote on the secondary, each on a pseudo-terminal whose far end the test
// plays, cuts and brings back at the same path. The test's timers tick by hand.
#include "linkpacket/formpackettst.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "platform/ptywindowfixture.h"
#include "shell/formtimer.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"
#include "valtrix/valtrix.h"

#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

class PacketTestOverPty : public test::TwoPortsOverPtyTest {
protected:
    void SetUp() override
    {
        FormTimer::SetTicksByHandOnly(true);
        test::TwoPortsOverPtyTest::SetUp();
        primaryLink = devices.MapThroughLink(1, pty.slaveName());
        secondaryLink = devices.MapThroughLink(2, secondaryPty.slaveName());
        SetModeFlags(false, false, false);
    }
    void TearDown() override
    {
        test::TwoPortsOverPtyTest::TearDown();
        SetModeFlags(engineer, production, debug);
        FormTimer::SetTicksByHandOnly(false);
    }

    formPacketTst& Open()
    {
        catalog().Open("formPacketTst");
        ProcessEvents();
        auto* form = qobject_cast<formPacketTst*>(catalog().Existing("formPacketTst"));
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // Host and remote over the two ports, sending without end.
    formPacketTst& StartHostAndRemote()
    {
        formPacketTst& form = Open();
        form.optionHostRemote2Ports->setChecked(true);
        form.valtrixOfPackets->SetNumVal(0);
        form.buttonStart->click();
        return form;
    }

    // The far ends of both lines go away; true once both ports know it.
    bool CutBothLines()
    {
        pty.CloseFarEnd();
        secondaryPty.CloseFarEnd();
        const bool lost = test::WaitUntil(
            [] { return PrimaryPort().GetCommPortLost() && SecondaryPort().GetCommPortLost(); });
        test::RunQueuedEvents();
        return lost;
    }

    // One tick of each running timer of the test.
    static void Tick(formPacketTst& form)
    {
        for (FormTimer* timer : {&form.timerTestTx, &form.timerResponse, &form.timerTestRx})
            if (timer->Enabled()) timer->Tick();
    }

    // The messages shown since `from` that name the port.
    std::vector<std::string> MessagesOf(int portNumber, size_t from) const
    {
        const std::string com = "COM" + std::to_string(portNumber);
        const std::string port = "Com Port " + std::to_string(portNumber);
        std::vector<std::string> found;
        const std::vector<std::string> texts = messages.Texts();
        for (size_t i = from; i < texts.size(); ++i)
            if (texts[i].find(com) != std::string::npos || texts[i].find(port) != std::string::npos)
                found.push_back(texts[i]);
        return found;
    }

    std::string primaryLink;
    std::string secondaryLink;
    // Polling timers a test may bind the ports to instead, ticked by hand.
    test::FakeTickTimer primaryTicks;
    test::FakeTickTimer secondaryTicks;
    bool engineer = EngineerMode;
    bool production = ProductionMode;
    bool debug = DebugMode;
};

// Both lines are cut while the test runs: each port tells its loss once,
// the host's packets are refused and not counted until its line is back at
// the same path, and then the next packet reopens the port and goes out.
TEST_F(PacketTestOverPty, ACutLineIsToldOncePerPortAndItsPacketsAreNotCountedUntilItIsBack)
{
    formPacketTst& form = StartHostAndRemote();
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen());
    ASSERT_TRUE(SecondaryPort().GetCommPortOpen());
    ASSERT_FALSE(pty.ReadExactly(1).empty()) << "the first packet";
    ASSERT_EQ(form.Engine().currentStats.HostTx, 1);
    test::RunQueuedEvents();
    const size_t before = messages.messages.size();

    ASSERT_TRUE(CutBothLines());
    EXPECT_EQ(MessagesOf(1, before).size(), 1u) << testing::PrintToString(messages.Texts());
    // The remote port was only receiving: the loss in the device's own words.
    EXPECT_EQ(MessagesOf(2, before),
              std::vector<std::string>{secondaryLink + " (COM2) is no longer available: it was removed or hung up"});

    const size_t lossTold = messages.messages.size();
    for (int tick = 0; tick < 40; ++tick) Tick(form);
    test::RunQueuedEvents();
    EXPECT_EQ(form.Engine().currentStats.HostTx, 1) << "nothing went out";
    EXPECT_EQ(MessagesOf(1, lossTold), std::vector<std::string>{"Com Port 1 Not Open!!"});
    EXPECT_TRUE(MessagesOf(2, lossTold).empty());

    pty.Reopen();
    devices.MapThroughLink(1, pty.slaveName());
    for (int tick = 0; tick < 40 && form.Engine().currentStats.HostTx == 1; ++tick) Tick(form);
    EXPECT_TRUE(PrimaryPort().GetCommPortOpen());
    EXPECT_EQ(form.Engine().currentStats.HostTx, 2);
    EXPECT_FALSE(pty.ReadExactly(1).empty()) << "the packet after the line came back";
    EXPECT_EQ(messages.messages.size(), lossTold + 1);
    form.buttonPause->click();
    form.Unload();
}

// The remote's port only answers what it receives, so it sends nothing that
// could reopen it: once the line is back at the same path, its polling tick
// finds the device on its own, quietly, and the remote answers again.
TEST_F(PacketTestOverPty, AListeningPortComesBackOnItsOwnAndAnswersAgain)
{
    formPacketTst& form = StartHostAndRemote();
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen());
    ASSERT_TRUE(SecondaryPort().GetCommPortOpen());

    ASSERT_TRUE(CutBothLines());
    const size_t lossTold = messages.messages.size();
    pty.Reopen();
    devices.MapThroughLink(1, pty.slaveName());
    secondaryPty.Reopen();
    devices.MapThroughLink(2, secondaryPty.slaveName());

    ASSERT_TRUE(test::WaitUntil([] { return SecondaryPort().GetCommPortOpen(); }, 5000));
    EXPECT_FALSE(SecondaryPort().GetCommPortLost());
    // The two lines joined by hand: the host's packets reach the remote.
    const double remoteRx = form.Engine().currentStats.RemoteRx;
    std::string answers;
    EXPECT_TRUE(test::WaitUntil([&] {
        Tick(form);
        secondaryPty.Write(pty.ReadAvailable());
        answers += secondaryPty.ReadAvailable();
        return !answers.empty();
    })) << "the remote answered nothing";
    EXPECT_GT(form.Engine().currentStats.RemoteRx, remoteRx);
    EXPECT_TRUE(MessagesOf(2, lossTold).empty()) << testing::PrintToString(messages.Texts());
    form.buttonPause->click();
    form.Unload();
}

// A burst of arrivals is under way on both ports when both lines are cut.
// Once both are back at the same path and joined by hand, the packet test is
// back in step within a few packets: each packet reaches the remote and its
// echo the host. The ports' polling ticks come only from the test here, so
// that the bursts are still under way at the cut.
TEST_F(PacketTestOverPty, AfterACutDuringABurstThePacketTestIsBackInStep)
{
    PrimaryPort().ReleaseCommCtrl();
    PrimaryPort().InitCommCtrl(control, 0, 1, primaryTicks);
    SecondaryPort().ReleaseCommCtrl();
    SecondaryPort().InitCommCtrl(secondaryControl, 1, 2, secondaryTicks);
    formPacketTst& form = StartHostAndRemote();
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen());
    ASSERT_TRUE(SecondaryPort().GetCommPortOpen());

    // Small pieces, each taken by a receive event of its own, until two came
    // close enough together to start a burst.
    const auto startBurst = [](classComm& port, test::PtyPair& farEnd) {
        classCommTestPeer peer(port);
        for (int i = 0; i < 20 && peer.rxBurstTicks() == 0; ++i) {
            const double before = port.GetRxBytes();
            farEnd.Write("\x01\x02\x03");
            if (!test::WaitUntil([&] { return port.GetRxBytes() > before; })) return false;
        }
        return peer.rxBurstTicks() != 0;
    };
    ASSERT_TRUE(startBurst(PrimaryPort(), pty));
    ASSERT_TRUE(startBurst(SecondaryPort(), secondaryPty));
    ASSERT_TRUE(CutBothLines());
    pty.Reopen();
    devices.MapThroughLink(1, pty.slaveName());
    secondaryPty.Reopen();
    devices.MapThroughLink(2, secondaryPty.slaveName());

    // The ports' ticks, and the two lines joined by hand.
    const auto pump = [&] {
        primaryTicks.Fire();
        secondaryTicks.Fire();
        secondaryPty.Write(pty.ReadAvailable());
        pty.Write(secondaryPty.ReadAvailable());
    };
    const auto tickHost = [&] {
        for (FormTimer* timer : {&form.timerTestTx, &form.timerResponse})
            if (timer->Enabled()) timer->Tick();
    };
    // The remote's port finds its device on its own; the host's next packet
    // reopens its port.
    ASSERT_TRUE(test::WaitUntil([&] { pump(); return SecondaryPort().GetCommPortOpen(); }));
    const PacketStatistics atReturn = form.Engine().currentStats;
    ASSERT_TRUE(test::WaitUntil([&] { pump(); tickHost(); return form.Engine().currentStats.HostTx > atReturn.HostTx; }));

    constexpr int kRounds = 10;
    int echoed = 0;
    int misses = 0;
    for (int round = 0; round < kRounds && misses < 3; ++round) {
        const PacketStatistics sent = form.Engine().currentStats;
        // The host's timers wait meanwhile: only a deaf port misses the echo.
        const bool echo = test::WaitUntil([&] {
            pump();
            if (form.timerTestRx.Enabled()) form.timerTestRx.Tick();
            return form.Engine().currentStats.HostRx > sent.HostRx;
        });
        echoed += echo ? 1 : 0;
        misses += echo ? 0 : 1;
        // The next packet: at once on the echo, after the spacing, or once
        // the wait for the echo runs out.
        ASSERT_TRUE(test::WaitUntil([&] { pump(); tickHost(); return form.Engine().currentStats.HostTx > sent.HostTx; }));
    }
    const PacketStatistics after = form.Engine().currentStats;
    EXPECT_GE(echoed, kRounds - 2) << "Host Tx'ed " << after.HostTx << ", Host Rx'ed " << after.HostRx
                                   << ", Remote Rx'ed " << after.RemoteRx << " (" << atReturn.HostRx
                                   << " at the return)";
    EXPECT_GE(after.RemoteRx - atReturn.RemoteRx, kRounds - 2);
    form.buttonPause->click();
    form.Unload();
}

} // namespace
} // namespace zelt
