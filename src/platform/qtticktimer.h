// A polling timer on QTimer: repeating, running from its creation.
#pragma once

#include "comm/ticktimer.h"

#include <QTimer>

namespace zelt {

class QtTickTimer : public TickTimer {
public:
    explicit QtTickTimer(int intervalMs)
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { RaiseTick(); });
        timer_.start(intervalMs);
    }

private:
    QTimer timer_;
};

} // namespace zelt
