// The program's own icon, drawn here: a modem's mast sending waves, on the
// main window, every child window and every dialog.
#pragma once

#include <QIcon>

namespace zelt {

QIcon ProgramIcon();

} // namespace zelt
