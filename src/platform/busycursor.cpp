#include "platform/busycursor.h"

#include "core/busypointer.h"

#include <QPointer>
#include <QWidget>

namespace zelt {

void InstallBusyPointer(QWidget& window)
{
    // Nested busy steps keep the pointer until the outermost one ends.
    SetBusyPointerHook([target = QPointer<QWidget>(&window), depth = 0](bool busy) mutable {
        depth = busy ? depth + 1 : (depth > 0 ? depth - 1 : 0);
        if (target.isNull()) return;
        if (depth > 0)
            target->setCursor(Qt::BusyCursor);
        else
            target->unsetCursor();
    });
}

void UninstallBusyPointer() { SetBusyPointerHook({}); }

} // namespace zelt
