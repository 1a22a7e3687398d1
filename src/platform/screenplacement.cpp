#include "platform/screenplacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace zelt {

QPoint PositionWithin(const QRect& frame, const QRect& visible)
{
    const int x = std::clamp(frame.x(), visible.left(), std::max(visible.left(), visible.right() + 1 - frame.width()));
    const int y = std::clamp(frame.y(), visible.top(), std::max(visible.top(), visible.bottom() + 1 - frame.height()));
    return {x, y};
}

QPoint PositionOnScreen(const QRect& frame)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 bestShown = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(frame);
        const qint64 area = shown.isEmpty() ? 0 : qint64{shown.width()} * shown.height();
        if (area > bestShown) {
            best = screen;
            bestShown = area;
        }
    }
    return best != nullptr ? PositionWithin(frame, best->availableGeometry()) : frame.topLeft();
}

} // namespace zelt
