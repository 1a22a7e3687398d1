/*
 * Waits by polling a time-of-day clock until the summed steps reach the requested seconds, running
 * the event hook or yielding the thread between readings. The clock pointer and the hook are
 * shared by the whole process and have no lock. A wait picks its clock once on entry but looks at
 * the hook on each pass.
 */
#include "core/wait.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace zelt {

namespace {

SystemWaitClock systemClock;
WaitClock* currentClock = nullptr;
std::function<void()> processEventsHook;

constexpr double kSecondsPerDay = 86400.0;

} // namespace

double SystemWaitClock::SecondsSinceMidnight()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const double fraction =
        std::chrono::duration<double>(sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch))
            .count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

void SetWaitClock(WaitClock* clock) { currentClock = clock; }

WaitClock& CurrentWaitClock() { return currentClock != nullptr ? *currentClock : systemClock; }

void SetProcessEventsHook(std::function<void()> hook) { processEventsHook = std::move(hook); }

void Wait(double seconds, bool processEvents)
{
    WaitClock& clock = CurrentWaitClock();
    double last = clock.SecondsSinceMidnight();
    double elapsed = 0;
    // Elapsed time is summed reading by reading, so a restart of the clock at
    // midnight adds the day it lost instead of ending or stretching the wait.
    while (true) {
        double now = clock.SecondsSinceMidnight();
        double step = now - last;
        // Across midnight, readings of 86399.5 and then 0.25 give -86399.25, which becomes a step
        // of 0.75.
        if (step < 0) step += kSecondsPerDay;
        elapsed += step;
        last = now;
        // Negated so that a NaN ends the wait at once; zero or less returns after the first pass.
        if (!(elapsed < seconds)) return;
        if (processEvents && processEventsHook) {
            processEventsHook();
        } else {
            std::this_thread::yield();
        }
    }
}

} // namespace zelt
