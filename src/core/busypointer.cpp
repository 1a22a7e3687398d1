/*
 * Ties a replaceable hook to object lifetime: true on construction, false on destruction, nothing
 * when unset.
 */
#include "core/busypointer.h"

namespace zelt {

namespace {
std::function<void(bool)> busyHook;
}

void SetBusyPointerHook(std::function<void(bool busy)> hook) { busyHook = std::move(hook); }

BusyPointer::BusyPointer()
{
    if (busyHook) busyHook(true);
}

BusyPointer::~BusyPointer()
{
    if (busyHook) busyHook(false);
}

} // namespace zelt
