// Repeating timers of one interval that tick in one wake of the program: the
// ports' polling timers, and the window timers of the same period that ask
// for it, all run from one Qt timer per interval, one after the other in the
// order they joined. An idle program then wakes once per tick, not once for
// each timer whose phase happens to differ. A member that does not return
// (it waits in a box's event loop) stops no other: they keep their period
// meanwhile, and the member itself is not run again until its tick returns.
#pragma once

#include <functional>

namespace zelt {

class SharedTick {
public:
    using Handler = std::function<void()>;

    // Joins the ticks of `intervalMs` (above 0); the handler runs on each of
    // them, the first within one interval. Answers the membership for Leave.
    static int Join(int intervalMs, Handler handler);
    // Leaves; an unknown or spent membership is ignored. The interval's timer
    // stops when its last member leaves.
    static void Leave(int membership);
    // Runs one tick of the interval now, as its timer does (tests): each
    // member whose previous tick has returned.
    static void Fire(int intervalMs);
    // True while the interval has a member.
    static bool Active(int intervalMs);
};

} // namespace zelt
