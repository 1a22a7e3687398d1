// A wait clock that tests move by hand or that advances a step on every reading.
#pragma once

#include "core/wait.h"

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

} // namespace zelt::test
