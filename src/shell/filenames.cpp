/*
 * Defines the storage of the shared file paths, empty at program start.
 */
#include "shell/filenames.h"

namespace zelt {

std::string DataFileName;
std::string TestFileName;
std::string BootCodeFileName;
std::string DefaultAppCodeFileName;
std::string AppCodeFileName;
std::string TestTuneCodeFileName;

} // namespace zelt
