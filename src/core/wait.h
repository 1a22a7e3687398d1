// A wait on the time of day that can let pending window events run meanwhile.
// The clock and the event pump are replaceable, so tests never sleep.
#pragma once

#include <functional>

namespace zelt {

class WaitClock {
public:
    virtual ~WaitClock() = default;
    // Seconds since midnight, with fractions; restarts at 0 at midnight.
    virtual double SecondsSinceMidnight() = 0;
};

// The local time of day.
class SystemWaitClock : public WaitClock {
public:
    double SecondsSinceMidnight() override;
};

// Installs the clock (nullptr: the system clock) and the hook that processes
// pending events (empty: none). The shell installs Qt's event processing.
void SetWaitClock(WaitClock* clock);
WaitClock& CurrentWaitClock();
void SetProcessEventsHook(std::function<void()> hook);

// Returns when the given seconds have passed, counting on across midnight.
// With processEvents set, pending events run while it waits.
void Wait(double seconds, bool processEvents);

} // namespace zelt
