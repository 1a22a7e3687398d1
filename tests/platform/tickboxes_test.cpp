// The ports' polling and the port statistics share one 50 ms tick: a box one
// member asks for is shown once the tick is over, and the others keep their
// period while it is up.
#include "platform/qtticktimer.h"

#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"
#include "support/scriptedui.h"
#include "support/widgetapp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zelt {
namespace {

constexpr const char* kCtsTimeout = "CTS Timeout.  Make sure RTS and CTS are connected.";
constexpr const char* kDcdTimeout = "DCD Timeout.  Can Not Transmit Data while Receiving Data (DCD is active).";

// A port on the fake control, polled by the real shared tick.
struct PolledPort {
    explicit PolledPort(int16_t number) { port.InitCommCtrl(fake, 0, number, timer); }
    test::FakeCommControl fake;
    QtTickTimer timer{50};
    classComm port;
    classCommTestPeer peer{port};
};

TEST(SharedTickBoxes, ABoxOfOneMemberLetsTheOthersTick)
{
    test::WidgetApplication();
    struct Case {
        const char* name;
        std::function<void(PolledPort&)> arm; // makes the port's next tick raise a box
        const char* text;
    };
    const Case cases[] = {
        {"DCD wait", [](PolledPort& p) { p.fake.dcd = true; p.peer.dcdWaitTicks() = 1; }, kDcdTimeout},
        {"CTS wait", [](PolledPort& p) { p.fake.cts = false; p.peer.ctsWaitTicks() = 1; }, kCtsTimeout},
        {"CTS busy", [](PolledPort& p) { p.fake.cts = true; p.peer.ctsBusyTicks() = 1; }, kCtsTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingMessageService messages;
        test::EventLoopBoxes queued;
        PolledPort first(1);
        PolledPort second(2);
        ASSERT_TRUE(first.port.OpenCommPort());
        ASSERT_TRUE(second.port.OpenCommPort());
        // A member of the tick, as the port statistics are.
        int statistics = 0;
        const int member = SharedTick::Join(50, [&] { ++statistics; });
        // The other port follows its CTS line.
        struct CtsWatch : CommClient {
            int changes = 0;
            void RxCtsChange(bool) override { ++changes; }
        } watch;
        second.port.RegisterForCtsChange(watch);

        // While the box is up, the other members go on ticking (a safety
        // net ends the wait should they not).
        int ticksDuringBox = 0;
        int linesDuringBox = 0;
        messages.whileShown = [&](const Message&) {
            const int from = statistics;
            second.fake.cts = !second.fake.cts;
            const QDeadlineTimer limit(5000);
            while ((statistics < from + 3 || watch.changes == 0) && !limit.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ticksDuringBox = statistics - from;
            linesDuringBox = watch.changes;
        };
        c.arm(first);
        const QDeadlineTimer limit(5000);
        while (messages.messages.empty() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(messages.Texts(), (std::vector<std::string>{c.text}));
        EXPECT_EQ(messages.messages[0].title, "Com Port Error");
        EXPECT_GE(ticksDuringBox, 3);
        // The other port polled its lines meanwhile.
        EXPECT_GT(linesDuringBox, 0);
        SharedTick::Leave(member);
        second.port.DeRegisterForCtsChange(watch);
    }
}

} // namespace
} // namespace zelt
