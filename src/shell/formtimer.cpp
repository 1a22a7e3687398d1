/*
 * Counts an interval on its own QTimer or through a SharedTick membership; either source ends in
 * Tick. Changes of interval, enabled state or sharing go through Restart, which leaves both
 * sources before it takes one, so the two never drive a handler together.
 */
#include "shell/formtimer.h"

#include "core/messageservice.h"
#include "platform/sharedtick.h"

namespace zelt {

namespace {
constexpr int kMaxInterval = 65535;
}

FormTimer::FormTimer(int intervalMs, bool enabled)
{
    // Qt's default coarse timers may be off by 5 percent, which is 150 ms in 3000.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Tick(); });
    SetInterval(intervalMs);
    SetEnabled(enabled);
}

FormTimer::~FormTimer() { SharedTick::Leave(shared_); }

void FormTimer::ShareTicks(bool share)
{
    if (share == shareTicks_) return;
    shareTicks_ = share;
    Restart();
}

void FormTimer::SetEnabled(bool enabled)
{
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

bool FormTimer::SetInterval(int intervalMs)
{
    if (intervalMs < 0 || intervalMs > kMaxInterval) return false;
    interval_ = intervalMs;
    Restart();
    return true;
}

void FormTimer::Tick()
{
    // A copy: the handler may replace itself or end the window. Its boxes
    // are shown once the tick is over.
    MessageQueueScope boxesAfterTheTick;
    if (std::function<void()> handler = handler_) handler();
}

void FormTimer::Restart()
{
    timer_.stop();
    SharedTick::Leave(shared_);
    shared_ = 0;
    if (!enabled_ || interval_ <= 0 || ticksByHandOnly_) return;
    if (shareTicks_) {
        shared_ = SharedTick::Join(interval_, [this] { Tick(); });
    } else {
        timer_.start(interval_);
    }
}

// Only Restart reads this flag: a timer already counting goes on until its next restart.
void FormTimer::SetTicksByHandOnly(bool byHand) { ticksByHandOnly_ = byHand; }

void RestartTimer(FormTimer& timer)
{
    timer.SetEnabled(false);
    timer.SetEnabled(true);
}

void RestartTimer(FormTimer& timer, int intervalMs)
{
    timer.SetEnabled(false);
    // A refused interval, such as 70000, leaves the old one, and the timer restarts with that.
    timer.SetInterval(intervalMs);
    timer.SetEnabled(true);
}

} // namespace zelt
