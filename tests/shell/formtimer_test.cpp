#include "shell/formtimer.h"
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

} // namespace
} // namespace zelt
