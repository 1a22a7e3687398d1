// The ports' polling and the port statistics share one 50 ms tick: a box one
// member asks for is shown once the tick is over, and the others keep their
// period while it is up.
#include "platform/qtticktimer.h"

#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "support/classcommpeer.h"
#include "support/fakecommcontrol.h"
#include "support/programboxes.h"
#include "support/recordingmessages.h"
#include "support/scriptedui.h"
#include "support/widgetapp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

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

// A question one member asks (a Yes/No box, an input box), with the
// program's own boxes: however long it stays up, the other members keep
// ticking and the other port follows its lines, and the asking member is not
// run again until its tick has returned.
TEST(SharedTickBoxes, AQuestionOfOneMemberLetsTheOthersKeepTheirPeriod)
{
    test::WidgetApplication();
    struct Case {
        const char* name;
        std::function<void()> ask;
        const char* text;
    };
    const Case cases[] = {
        {"Yes/No", [] { ShowMessage("Do you want to Save RSSI Table?", MessageIcon::None, MessageButtons::YesNo); },
         "Do you want to Save RSSI Table?"},
        {"input", [] { InputBox("Enter or scan in the ESN...", "Program ESN", "E12345"); },
         "Enter or scan in the ESN..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProgramBoxes boxes;
        PolledPort first(1);
        PolledPort second(2);
        ASSERT_TRUE(first.port.OpenCommPort());
        ASSERT_TRUE(second.port.OpenCommPort());
        int statistics = 0;
        const int statisticsMember = SharedTick::Join(50, [&] { ++statistics; });
        struct CtsWatch : CommClient {
            int changes = 0;
            void RxCtsChange(bool) override { ++changes; }
        } watch;
        second.port.RegisterForCtsChange(watch);
        // The member that asks, once, in one of its ticks.
        int askerTicks = 0;
        bool asked = false;
        bool answered = false;
        const int asker = SharedTick::Join(50, [&] {
            ++askerTicks;
            if (asked) return;
            asked = true;
            c.ask();
            answered = true;
        });

        int ticksDuringBox = 0;
        int linesDuringBox = 0;
        int askerTicksDuringBox = -1;
        boxes.whileShown = [&](const std::string&) {
            const int from = statistics;
            const int askerFrom = askerTicks;
            second.fake.cts = !second.fake.cts;
            test::ProgramBoxes::RunUntil([&] { return statistics >= from + 10 && watch.changes > 0; }, 5000);
            ticksDuringBox = statistics - from;
            linesDuringBox = watch.changes;
            askerTicksDuringBox = askerTicks - askerFrom;
        };
        ASSERT_TRUE(test::ProgramBoxes::RunUntil([&] { return answered; }, 20000));
        EXPECT_EQ(boxes.shown, std::vector<std::string>{c.text});
        EXPECT_GE(ticksDuringBox, 10);
        EXPECT_GT(linesDuringBox, 0);
        EXPECT_EQ(askerTicksDuringBox, 0);
        // Once it has returned, the member ticks again.
        const int afterAnswer = askerTicks;
        EXPECT_TRUE(test::ProgramBoxes::RunUntil([&] { return askerTicks > afterAnswer; }));
        SharedTick::Leave(asker);
        SharedTick::Leave(statisticsMember);
        second.port.DeRegisterForCtsChange(watch);
    }
}

// With no member waiting, the shared tick wakes the program once a period:
// the timer that stands in for a waiting tick never fires.
TEST(SharedTickBoxes, OneTimerEventAPeriodWhenNothingWaits)
{
    test::WidgetApplication();
    struct TimerEvents : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) != nullptr) ++count;
            return false;
        }
    } timerEvents;
    int ticks = 0;
    const int member = SharedTick::Join(50, [&] { ++ticks; });
    const int other = SharedTick::Join(50, [] {});
    ASSERT_TRUE(test::ProgramBoxes::RunUntil([&] { return ticks >= 1; }));
    qApp->installEventFilter(&timerEvents);
    const int from = ticks;
    ASSERT_TRUE(test::ProgramBoxes::RunUntil([&] { return ticks >= from + 20; }, 20000));
    qApp->removeEventFilter(&timerEvents);
    EXPECT_LE(timerEvents.count, ticks - from + 1);
    SharedTick::Leave(other);
    SharedTick::Leave(member);
}

} // namespace
} // namespace zelt
