// The layout of a window without grids or text areas: enlarged or tiled in a
// large main window, its controls keep the sizes and spacing they open with
// at the top left, and the extra room stays empty at the bottom and right.
#pragma once

class QLayout;
class QWidget;

namespace zelt {

// Makes `content` (a layout without a widget) the window's whole layout.
void SetTopLeftLayout(QWidget* window, QLayout* content);

} // namespace zelt
