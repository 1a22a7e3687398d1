/*
 * Keeps one borrowed pointer to the installed view; installing null removes it again.
 */
#include "core/mainwindowview.h"

namespace zelt {

namespace {

const WindowView* mainWindowView = nullptr;

} // namespace

void SetMainWindowView(const WindowView* view) { mainWindowView = view; }

const WindowView* MainWindowView() { return mainWindowView; }

} // namespace zelt
