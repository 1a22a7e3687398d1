// A polling timer on Qt: repeating, running from its creation, in the one
// wake of every shared timer of its interval.
#pragma once

#include "comm/ticktimer.h"
#include "platform/sharedtick.h"

namespace zelt {

class QtTickTimer : public TickTimer {
public:
    explicit QtTickTimer(int intervalMs) : membership_(SharedTick::Join(intervalMs, [this] { RaiseTick(); })) {}
    ~QtTickTimer() override { SharedTick::Leave(membership_); }
    QtTickTimer(const QtTickTimer&) = delete;
    QtTickTimer& operator=(const QtTickTimer&) = delete;

private:
    int membership_;
};

} // namespace zelt
