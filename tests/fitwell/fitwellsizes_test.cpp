/*
 * Checks the size arithmetic on plain numbers, with no window or screen involved. One table covers
 * the rule that turns a value being put into the value stored, given the other limits and the
 * screen; the second test covers the conversion from twips to pixels and the filling of the
 * system's size record from the stored sizes.
 */
#include "fitwell/fitwellsizes.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

TEST(FitwellSizes, PutRules)
{
    constexpr int32_t kScreenW = 19200;
    constexpr int32_t kScreenH = 14400;
    struct Case { SizeProperty property; int32_t minTrackW, maxTrackW, minTrackH, maxTrackH; int32_t v; int32_t stored; };
    using P = SizeProperty;
    // The order of the checks decides several rows. With a maximum of 1000, a minimum of 1599
    // meets the floor first and becomes 1600, while 1600 passes the floor and is capped to 1000. A
    // minimum of 30000 stops at the screen's 19200 and is not then compared with the maximum of
    // 5000.
    const Case cases[] = {
        // Floors, zero and negatives.
        {P::MaximizedWidth, 1600, 0, 600, 0, 0, 0},
        {P::MaximizedTop, 1600, 0, 600, 0, -5, 0},
        {P::MinTrackWidth, 1600, 0, 600, 0, -1, 0},
        {P::MinTrackWidth, 1600, 0, 600, 0, 1, 1600},
        {P::MinTrackWidth, 1600, 1000, 600, 0, 1599, 1600}, // the floor does not look at the maximum
        {P::MinTrackHeight, 1600, 0, 600, 400, 599, 600},
        {P::MinTrackHeight, 1600, 0, 600, 0, 1, 600},
        // A minimum is capped by a positive maximum, after the screen.
        {P::MinTrackWidth, 1600, 1000, 600, 0, 1600, 1000},
        {P::MinTrackWidth, 1600, 6000, 600, 0, 9000, 6000},
        {P::MinTrackWidth, 1600, 5000, 600, 0, 30000, kScreenW},
        {P::MinTrackHeight, 1600, 0, 600, 3000, 5000, 3000},
        {P::MinTrackHeight, 1600, 0, 600, 0, 20000, kScreenH},
        // A maximum is raised to its minimum without the screen limit.
        {P::MaxTrackWidth, 6000, 0, 600, 0, 5000, 6000},
        {P::MaxTrackWidth, 6000, 0, 600, 0, 30000, kScreenW},
        {P::MaxTrackWidth, 30000, 0, 600, 0, 100, 30000},
        {P::MaxTrackHeight, 1600, 0, 7000, 0, 6999, 7000},
        {P::MaxTrackHeight, 1600, 0, 600, 0, 0, 0},
        // The maximized size and position stop at the screen.
        {P::MaximizedWidth, 1600, 0, 600, 0, kScreenW, kScreenW},
        {P::MaximizedWidth, 1600, 0, 600, 0, kScreenW + 1, kScreenW},
        {P::MaximizedLeft, 1600, 0, 600, 0, kScreenW + 5, kScreenW},
        {P::MaximizedTop, 1600, 0, 600, 0, kScreenH + 1, kScreenH},
        {P::MaximizedHeight, 1600, 0, 600, 0, 700, 700},
    };
    for (const Case& c : cases) {
        // Names the property and value of the failing row, which a bare mismatch inside the loop
        // would not show.
        SCOPED_TRACE(testing::Message() << kSizePropertyNames[static_cast<size_t>(c.property)] << " := " << c.v);
        FitwellSizes current;
        current[P::MinTrackWidth] = c.minTrackW;
        current[P::MaxTrackWidth] = c.maxTrackW;
        current[P::MinTrackHeight] = c.minTrackH;
        current[P::MaxTrackHeight] = c.maxTrackH;
        EXPECT_EQ(PutSizeRule(c.property, c.v, current, kScreenW, kScreenH), c.stored);
    }
}

TEST(FitwellSizes, SizeQueryTakesPixelsRoundedHalfToEven)
{
    struct Case { double twips, twipsPerPixel; int32_t pixels; };
    // The ties show the rounding: 6150 / 12 = 512.5 goes down to 512, while 1650 / 12 = 137.5 goes
    // up to 138. A scale of 0 gives 0 pixels instead of a division by zero.
    const Case cases[] = {{9400, 15, 627}, {7560, 15, 504}, {6135, 15, 409}, {6210, 15, 414}, {6150, 12, 512},
                          {1638, 12, 136}, {1650, 12, 138}, {100, 15, 7},    {0, 15, 0},      {5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(TwipsToPixels(c.twips, c.twipsPerPixel), c.pixels) << c.twips;

    // Sizes above 0 replace their fields, by their own axis; the rest stays as the system filled it.
    FitwellSizes sizes;
    sizes[SizeProperty::MinTrackWidth] = 9400;
    sizes[SizeProperty::MinTrackHeight] = 7560;
    sizes[SizeProperty::MaximizedLeft] = 1200;
    sizes[SizeProperty::MaximizedTop] = 1200;
    // A negative size counts as not set, so the 800 filled in below must survive.
    sizes[SizeProperty::MaxTrackHeight] = -3;
    MinMaxInfo info;
    info.ptReserved = {11, 12};
    info.ptMaxSize = {1024, 768};
    info.ptMaxTrackSize = {1100, 800};
    // Different scales for the two axes expose a mix-up: 1200 twips give 80 pixels across at 15
    // but 100 down at 12.
    ApplySizeLimits(sizes, 15, 12, info);
    EXPECT_EQ(info.ptMinTrackSize.x, 627);
    EXPECT_EQ(info.ptMinTrackSize.y, 630);
    EXPECT_EQ(info.ptMaxPosition.x, 80);
    EXPECT_EQ(info.ptMaxPosition.y, 100);
    EXPECT_EQ(info.ptMaxSize.x, 1024);
    EXPECT_EQ(info.ptMaxSize.y, 768);
    EXPECT_EQ(info.ptMaxTrackSize.x, 1100);
    EXPECT_EQ(info.ptMaxTrackSize.y, 800);
    EXPECT_EQ(info.ptReserved.x, 11);
    EXPECT_EQ(info.ptReserved.y, 12);
}

} // namespace
} // namespace zelt
