// A repeating timer that a port object binds to for its polling tick. The
// program puts a 50 ms Qt timer behind it; tests fire ticks by hand.
#pragma once

#include "core/messageservice.h"

#include <functional>
#include <utility>

namespace zelt {

class TickTimer {
public:
    using TickHandler = std::function<void()>;

    virtual ~TickTimer() = default;

    void SetOnTick(TickHandler handler) { onTick_ = std::move(handler); }

protected:
    void RaiseTick()
    {
        // A copy: the handler may rebind the timer while it runs. Its boxes
        // wait for the tick to end: the other users of the tick go on.
        MessageQueueScope boxesAfterTheTick;
        if (TickHandler handler = onTick_) handler();
    }

private:
    TickHandler onTick_;
};

} // namespace zelt
