// The busy pointer (an arrow with an hourglass) over the main window while a
// long step runs. The shell installs the hook; without one nothing is shown.
#pragma once

#include <functional>

namespace zelt {

void SetBusyPointerHook(std::function<void(bool busy)> hook);

// Shows the busy pointer for its lifetime.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

} // namespace zelt
