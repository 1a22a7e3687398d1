/*
 * Draws the icon with vector shapes once for each of several sizes and keeps the result for later
 * callers.
 */
#include "shell/programicon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zelt {

namespace {

QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are on a 32 by 32 grid; a size of 64 doubles them.
    painter.scale(size / 32.0, size / 32.0);
    // A rounded blue tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // The mast and its foot.
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(16, 13), QPointF(16, 27));
    painter.drawLine(QPointF(11, 27), QPointF(21, 27));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(16, 11), 2.2, 2.2);
    // Two waves on each side.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xff, 0xc8, 0x3d), 2.0, Qt::SolidLine, Qt::RoundCap));
    for (const double radius : {5.5, 9.5}) {
        const QRectF ring(16 - radius, 11 - radius, 2 * radius, 2 * radius);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc runs from 135 to 225 degrees, on the left; the next runs from -45 to 45, on the
        // right.
        painter.drawArc(ring, 135 * 16, 90 * 16);
        painter.drawArc(ring, -45 * 16, 90 * 16);
    }
    return pixmap;
}

} // namespace

// The first call draws, so it needs the application object to exist already, as QPixmap does.
QIcon ProgramIcon()
{
    static const QIcon icon = [] {
        QIcon drawn;
        for (const int size : {16, 24, 32, 48, 64}) drawn.addPixmap(DrawIcon(size));
        return drawn;
    }();
    return icon;
}

} // namespace zelt
