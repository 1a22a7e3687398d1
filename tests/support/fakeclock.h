// Clocks that tests move by hand: the wait clock (which may also advance a
// step on every reading) and the wall clock of dates and times.
#pragma once

#include "core/wait.h"
#include "core/wallclock.h"

#include <cstdint>
#include <string>

namespace zelt::test {

class FakeClock : public WaitClock {
public:
    explicit FakeClock(double start = 0, double stepPerRead = 0) : now_(start), step_(stepPerRead) {}
    double SecondsSinceMidnight() override;
    void Advance(double seconds);
    void Set(double secondsSinceMidnight) { now_ = secondsSinceMidnight; }
    int reads() const { return reads_; }

private:
    double now_;
    double step_;
    int reads_ = 0;
};

// Installs a clock for the life of a test and puts the system clock back after.
class ScopedWaitClock {
public:
    explicit ScopedWaitClock(WaitClock& clock) { SetWaitClock(&clock); }
    ~ScopedWaitClock() { SetWaitClock(nullptr); }
};

// A wall clock standing at a set date and time; its text is the fixed form
// "yyyy-mm-dd hh:mm:ss", whatever the PC's locale.
class FakeWallClock : public WallClock {
public:
    explicit FakeWallClock(LocalDateTime start = {2024, 3, 5, 9, 15, 0}) : now_(start) {}
    LocalDateTime Now() override { return now_; }
    std::string GeneralDateText(const LocalDateTime& moment) override;
    void Set(const LocalDateTime& moment) { now_ = moment; }
    void Advance(int64_t seconds) { now_ = FromSerialSeconds(SerialSeconds(now_) + seconds); }

private:
    LocalDateTime now_;
};

// Installs a wall clock for the life of a test and puts the system clock back after.
class ScopedWallClock {
public:
    explicit ScopedWallClock(WallClock& clock) { SetWallClock(&clock); }
    ~ScopedWallClock() { SetWallClock(nullptr); }
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;
};

} // namespace zelt::test
