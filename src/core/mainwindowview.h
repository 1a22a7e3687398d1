// The main window as the port objects see it: its position and size in twips.
// The shell installs it once the main window exists; until then there is none.
#pragma once

#include "core/textutil.h"

namespace zelt {

void SetMainWindowView(const WindowView* view);
// Null while none is installed.
const WindowView* MainWindowView();

} // namespace zelt
