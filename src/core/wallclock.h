// The date and time of day, for time stamps and elapsed times in reports. The
// clock is replaceable, so tests run on a fixed date and time.
#pragma once

#include <cstdint>
#include <string>

namespace zelt {

// A local date and time to the second, as the calendar and the clock show it.
struct LocalDateTime {
    int32_t Year = 1970;
    int32_t Month = 1; // 1..12
    int32_t Day = 1;   // 1..31
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;

    bool operator==(const LocalDateTime&) const = default;
};

// Seconds from 1970-01-01 00:00:00 on the same calendar and clock (no time
// zones, no leap seconds), and back.
int64_t SerialSeconds(const LocalDateTime& moment);
LocalDateTime FromSerialSeconds(int64_t seconds);

// Whole seconds from `from` to `to`; negative when `to` is the earlier.
inline int64_t SecondsBetween(const LocalDateTime& from, const LocalDateTime& to)
{
    return SerialSeconds(to) - SerialSeconds(from);
}

class WallClock {
public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() = 0;
    // The date and time in the user's general form: the locale's date, a
    // blank and its time of day with seconds.
    virtual std::string GeneralDateText(const LocalDateTime& moment) = 0;
};

// The PC's local time; the text follows the process locale's date and time
// representations.
class SystemWallClock : public WallClock {
public:
    LocalDateTime Now() override;
    std::string GeneralDateText(const LocalDateTime& moment) override;
};

// Installs the clock (nullptr: the system clock).
void SetWallClock(WallClock* clock);
WallClock& CurrentWallClock();

} // namespace zelt
