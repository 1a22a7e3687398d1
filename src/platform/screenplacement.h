// Where a window goes so that the technician sees all of it, whatever
// position a settings file remembers.
#pragma once

#include <QPoint>
#include <QRect>

namespace zelt {

// The top left corner that puts the rectangle wholly inside `visible`, moved
// the least distance; a rectangle larger than `visible` keeps its top left
// corner inside it.
QPoint PositionWithin(const QRect& frame, const QRect& visible);

// The same for a window's outer rectangle on the desktop: inside the available
// area of the screen that shows most of it (the primary screen when none shows
// any of it).
QPoint PositionOnScreen(const QRect& frame);

} // namespace zelt
