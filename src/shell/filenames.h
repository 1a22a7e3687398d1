// The current and remembered file paths of the run (section "Filenames" of the
// settings file).
#pragma once

#include <string>

namespace zelt {

extern std::string DataFileName;           // the current user parameter file
extern std::string TestFileName;           // the current test parameter file
extern std::string BootCodeFileName;       // the firmware files last chosen
extern std::string DefaultAppCodeFileName;
extern std::string AppCodeFileName;
extern std::string TestTuneCodeFileName;

} // namespace zelt
