// The program's windows, as the main window's catalog knows them.
#pragma once

namespace zelt {

class WindowCatalog;

// Adds every window of the program: first the windows with settings, in the
// order the settings are restored at start-up and saved at exit, then those
// without.
void RegisterProgramWindows(WindowCatalog& catalog);

} // namespace zelt
