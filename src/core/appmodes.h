// The operating mode flags, set once from the command line at start-up.
#pragma once

namespace zelt {

extern bool EngineerMode;
extern bool ProductionMode;
extern bool DebugMode;

void SetModeFlags(bool engineer, bool production, bool debug);

} // namespace zelt
