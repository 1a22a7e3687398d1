/*
 * Converts between calendar fields and a running count of seconds with integer arithmetic alone,
 * and gets the present time and its locale text from the C library. Both conversions count years
 * from 1 March, which puts the leap day last, and work in 400-year blocks of 146097 days. The
 * replaceable clock is one unowned pointer for the whole process.
 */
#include "core/wallclock.h"

#include <array>
#include <ctime>

namespace zelt {

namespace {

SystemWallClock systemClock;
WallClock* currentClock = nullptr;

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to the date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080; 4 *
    // 146097 + 135080 - 719468 is 0.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Rounds down where C++ division rounds towards zero: one second before 1970 gives day -1 and
// 86399 seconds left, which is 23:59:59.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

} // namespace

int64_t SerialSeconds(const LocalDateTime& moment)
{
    return DaysFromCivil(moment.Year, moment.Month, moment.Day) * kSecondsPerDay + int64_t{moment.Hour} * 3600 +
           int64_t{moment.Minute} * 60 + moment.Second;
}

LocalDateTime FromSerialSeconds(int64_t seconds)
{
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    const int64_t rest = seconds - days * kSecondsPerDay;
    // The civil date of a day number.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing: day 1460, a 29 February, gives 1459 / 365 = 3 and
    // not year 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return LocalDateTime{static_cast<int32_t>(y),         static_cast<int32_t>(m),
                         static_cast<int32_t>(d),         static_cast<int32_t>(rest / 3600),
                         static_cast<int32_t>(rest % 3600 / 60), static_cast<int32_t>(rest % 60)};
}

LocalDateTime SystemWallClock::Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string SystemWallClock::GeneralDateText(const LocalDateTime& moment)
{
    std::tm when{};
    when.tm_year = moment.Year - 1900;
    when.tm_mon = moment.Month - 1;
    when.tm_mday = moment.Day;
    when.tm_hour = moment.Hour;
    when.tm_min = moment.Minute;
    when.tm_sec = moment.Second;
    when.tm_isdst = -1;
    std::array<char, 128> text{};
    // A result that does not fit the buffer has length 0 and yields an empty text.
    const size_t length = std::strftime(text.data(), text.size(), "%x %X", &when);
    return std::string(text.data(), length);
}

void SetWallClock(WallClock* clock) { currentClock = clock; }

WallClock& CurrentWallClock() { return currentClock != nullptr ? *currentClock : systemClock; }

} // namespace zelt
