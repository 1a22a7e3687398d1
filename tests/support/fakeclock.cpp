#include "support/fakeclock.h"

#include <cmath>

namespace zelt::test {

double FakeClock::SecondsSinceMidnight()
{
    ++reads_;
    const double reading = now_;
    Advance(step_);
    return reading;
}

void FakeClock::Advance(double seconds)
{
    now_ = std::fmod(now_ + seconds, 86400.0);
}

} // namespace zelt::test
