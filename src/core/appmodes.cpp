/*
 * Holds three plain global flags that start false and are overwritten together by one call.
 */
#include "core/appmodes.h"

namespace zelt {

bool EngineerMode = false;
bool ProductionMode = false;
bool DebugMode = false;

void SetModeFlags(bool engineer, bool production, bool debug)
{
    EngineerMode = engineer;
    ProductionMode = production;
    DebugMode = debug;
}

} // namespace zelt
