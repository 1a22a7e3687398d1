#include "shell/formtimer.h"
#include "platform/qtticktimer.h"
#include "platform/sharedtick.h"
#include "support/widgetapp.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

TEST(FormTimer, EnabledWithAnIntervalTicksAndTestsFireTicksDirectly)
{
    test::WidgetApplication();
    FormTimer timer(250);
    int ticks = 0;
    timer.SetOnTimer([&] { ++ticks; });
    EXPECT_FALSE(timer.Running());
    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    timer.Tick();
    EXPECT_EQ(ticks, 1);

    EXPECT_TRUE(timer.SetInterval(0)); // enabled, but an interval of 0 never ticks
    EXPECT_TRUE(timer.Enabled());
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(timer.SetInterval(70000));
    EXPECT_FALSE(timer.SetInterval(-1));
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_TRUE(timer.SetInterval(1000));
    EXPECT_TRUE(timer.Running());
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    timer.Tick(); // a test's tick runs the handler whatever the state
    EXPECT_EQ(ticks, 2);
}

// A timer that shares its ticks runs in the wake of the polling timers of its
// interval, after them, and only while it runs.
TEST(FormTimer, ASharedTimerTicksInTheWakeOfThePollingTimers)
{
    test::WidgetApplication();
    std::string order;
    QtTickTimer polling(50);
    polling.SetOnTick([&] { order += 'p'; });
    FormTimer timer(50);
    timer.SetOnTimer([&] { order += 'w'; });
    timer.ShareTicks(true);
    SharedTick::Fire(50);
    EXPECT_EQ(order, "p"); // not enabled yet

    timer.SetEnabled(true);
    EXPECT_TRUE(timer.Running());
    SharedTick::Fire(50);
    EXPECT_EQ(order, "ppw"); // the polling, then the window's handler

    // Another period, its own timer again, or stopped: not in this wake.
    EXPECT_TRUE(timer.SetInterval(250));
    SharedTick::Fire(50);
    timer.SetInterval(50);
    timer.ShareTicks(false);
    EXPECT_TRUE(timer.Running());
    SharedTick::Fire(50);
    timer.ShareTicks(true);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Running());
    SharedTick::Fire(50);
    EXPECT_EQ(order, "ppwppp");
}

} // namespace
} // namespace zelt
