/*
 * Checks the difference between two local times, the conversion of a moment to a count of seconds
 * and back, and the replacing of the clock the program reads, with the process-wide locale and
 * clock put back afterwards.
 */
#include "core/wallclock.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zelt {
namespace {

TEST(WallClock, SecondsCountAcrossMonthsYearsAndLeapDays)
{
    struct Case {
        LocalDateTime from;
        LocalDateTime to;
        int64_t seconds;
    };
    const Case cases[] = {
        {{2024, 3, 5, 9, 15, 0}, {2024, 3, 5, 10, 17, 5}, 3725},
        {{2023, 12, 31, 23, 59, 30}, {2024, 1, 1, 0, 0, 10}, 40},
        {{2024, 2, 28, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}, 2 * 86400},  // 2024 has 29 February
        {{2100, 2, 28, 12, 0, 0}, {2100, 3, 1, 12, 0, 0}, 86400},      // 2100 has none
        {{2024, 3, 5, 9, 15, 0}, {2024, 3, 5, 9, 14, 0}, -60},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds) << c.to.Year << "-" << c.to.Month;

    // The round trip takes in a moment before 1970 and one 2^31 seconds after 1970 began, the
    // first that a signed 32-bit count cannot hold.
    for (const LocalDateTime moment : {LocalDateTime{1970, 1, 1, 0, 0, 0}, LocalDateTime{2000, 2, 29, 23, 59, 59},
                                       LocalDateTime{1969, 12, 31, 23, 0, 1}, LocalDateTime{2038, 1, 19, 3, 14, 8}})
        EXPECT_EQ(FromSerialSeconds(SerialSeconds(moment)), moment) << moment.Year;
}

TEST(WallClock, TheSystemClockWritesTheLocaleDateAndTime)
{
    // Copied into a string because the next setlocale call may overwrite the storage behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");
    SystemWallClock system;
    EXPECT_EQ(system.GeneralDateText({2024, 3, 5, 9, 15, 7}), "03/05/24 09:15:07");
    std::setlocale(LC_TIME, saved.c_str());

    // An installed clock replaces the system's until it is taken away.
    class Fixed : public WallClock {
    public:
        LocalDateTime Now() override { return {2001, 2, 3, 4, 5, 6}; }
        std::string GeneralDateText(const LocalDateTime&) override { return "fixed"; }
    } fixed;
    SetWallClock(&fixed);
    EXPECT_EQ(CurrentWallClock().Now(), (LocalDateTime{2001, 2, 3, 4, 5, 6}));
    // The clock was installed by address and fixed is a local, so it has to be taken away before
    // the test ends.
    SetWallClock(nullptr);
    EXPECT_NE(dynamic_cast<SystemWallClock*>(&CurrentWallClock()), nullptr);
}

} // namespace
} // namespace zelt
