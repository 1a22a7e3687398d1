// A window's timer: ticks every Interval milliseconds while Enabled. Enabling a
// disabled timer and changing the interval start the interval anew; an
// interval of 0 never ticks. Tests call Tick to run the handler directly.
#pragma once

#include <QTimer>

#include <functional>

namespace zelt {

class FormTimer {
public:
    explicit FormTimer(int intervalMs = 0, bool enabled = false);
    ~FormTimer();
    FormTimer(const FormTimer&) = delete;
    FormTimer& operator=(const FormTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    // 0 to 65535 ms; another value is refused and changes nothing.
    bool SetInterval(int intervalMs);

    void SetOnTimer(std::function<void()> handler) { handler_ = std::move(handler); }
    // Runs the handler as a tick does.
    void Tick();

    // True while ticks are being counted (enabled with an interval above 0).
    bool Running() const { return timer_.isActive() || shared_ != 0; }

    // Ticks in the one wake of the shared timers of its interval (the ports'
    // polling timers tick every 50 ms there) in place of a timer of its own:
    // the period stays, and a start or a new interval brings the first tick
    // within one interval rather than after exactly one.
    void ShareTicks(bool share);

    // Tests that must not depend on the speed of the machine stop every timer
    // from ticking by itself; only Tick runs the handler then.
    static void SetTicksByHandOnly(bool byHand);

private:
    void Restart();

    static inline bool ticksByHandOnly_ = false;

    QTimer timer_;
    bool shareTicks_ = false;
    int shared_ = 0; // the membership of the shared ticks while in them
    std::function<void()> handler_;
    int interval_ = 0;
    bool enabled_ = false;
};

// Stops and starts a timer, so that its interval counts from now.
void RestartTimer(FormTimer& timer);
// The same with a new interval.
void RestartTimer(FormTimer& timer, int intervalMs);

} // namespace zelt
