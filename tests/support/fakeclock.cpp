/*
 * Serves the time of day from a stored number, stepping it after each reading and wrapping it at
 * 86400, and builds date text digit by digit.
 */
#include "support/fakeclock.h"

#include <cmath>

namespace zelt::test {

double FakeClock::SecondsSinceMidnight()
{
    ++reads_;
    const double reading = now_;
    // Stepping after the copy makes the first reading the start value itself.
    Advance(step_);
    return reading;
}

void FakeClock::Advance(double seconds)
{
    now_ = std::fmod(now_ + seconds, 86400.0);
}

namespace {
std::string Digits(int32_t value, size_t width)
{
    std::string text;
    // The text.empty() test lets zero yield one digit.
    for (int32_t v = value < 0 ? -value : value; v > 0 || text.empty(); v /= 10) text.insert(text.begin(), static_cast<char>('0' + v % 10));
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return value < 0 ? "-" + text : text;
}
} // namespace

std::string FakeWallClock::GeneralDateText(const LocalDateTime& m)
{
    return Digits(m.Year, 4) + "-" + Digits(m.Month, 2) + "-" + Digits(m.Day, 2) + " " + Digits(m.Hour, 2) + ":" +
           Digits(m.Minute, 2) + ":" + Digits(m.Second, 2);
}

} // namespace zelt::test
