// The event loop's latency while a benchmark runs: the lateness of a timer
// that, each time it fires, is set again for the same interval; the p99 and
// the worst of the lateness, in milliseconds.
#pragma once

#include "benchclock.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace zelt::bench {

class LatencyProbe {
public:
    explicit LatencyProbe(int intervalMs) : intervalMs_(intervalMs)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = WallSeconds();
            lateness_.push_back(std::max(0.0, (now - armed_) * 1000 - intervalMs_));
            armed_ = now;
            timer_.start(intervalMs_);
        });
    }

    void Start()
    {
        armed_ = WallSeconds();
        timer_.start(intervalMs_);
    }
    void Stop() { timer_.stop(); }

    double P99Ms() const
    {
        if (lateness_.empty()) return 0;
        std::vector<double> sorted = lateness_;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    }
    double WorstMs() const { return lateness_.empty() ? 0 : *std::max_element(lateness_.begin(), lateness_.end()); }

private:
    int intervalMs_;
    QTimer timer_;
    double armed_ = 0;
    std::vector<double> lateness_;
};

} // namespace zelt::bench
