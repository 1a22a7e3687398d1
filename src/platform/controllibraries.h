// The registration of the control libraries' classes. Both libraries export
// their entry points under the same C names, so each is reached through the
// handle of its own file.
#pragma once

#include <string>

namespace zelt {

// Loads the library file and calls its DllRegisterServer; false when the file,
// its entry point or the registration fails. The library stays loaded.
bool RegisterControlLibrary(const std::string& path);

} // namespace zelt
