// The busy pointer (an arrow with an hourglass) of comm/busypointer.h shown
// over a window of the program.
#pragma once

class QWidget;

namespace zelt {

// Shows BusyPointer's busy state as the cursor over the window (and its
// children without a cursor of their own) until UninstallBusyPointer.
void InstallBusyPointer(QWidget& window);
void UninstallBusyPointer();

} // namespace zelt
