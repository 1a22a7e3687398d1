/*
 * Clamps a window's top left corner into a given rectangle or a screen's available area.
 */
#include "platform/screenplacement.h"

#include "platform/screenmetrics.h"

#include <algorithm>

namespace zelt {

QPoint PositionWithin(const QRect& frame, const QRect& visible)
{
    // Width 400 at 1800 in 0 to 1919 gives 1520; max keeps the clamp's bounds in order.
    const int x = std::clamp(frame.x(), visible.left(), std::max(visible.left(), visible.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - frame.height()));
    return {x, y};
}

QPoint PositionOnScreen(const QRect& frame) { return PositionWithin(frame, AvailableScreenArea(frame)); }

} // namespace zelt
