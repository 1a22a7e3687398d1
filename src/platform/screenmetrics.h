// The screen's twips per pixel (1440 divided by its logical pixels per inch:
// 15 at 96 pixels per inch). Window positions and sizes that the program keeps
// are in twips. And the area of a screen that windows may use.
#pragma once

#include <QRect>

namespace zelt {

class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
    // The available area (without task bars and docks) of the screen that
    // shows most of a rectangle of the desktop; the primary screen's when
    // none shows any of it.
    virtual QRect AvailableArea(const QRect& frame) const;
};

// Installs the metrics (nullptr: the primary screen's).
void SetScreenMetrics(const ScreenMetrics* metrics);

double TwipsPerPixelX();
double TwipsPerPixelY();

// Whole pixels of a length in twips (halves to even) and back to twips.
int TwipsToPixelsX(double twips);
int TwipsToPixelsY(double twips);
double PixelsToTwipsX(int pixels);
double PixelsToTwipsY(int pixels);

// The installed metrics' available area of the screen showing `frame`.
QRect AvailableScreenArea(const QRect& frame);

} // namespace zelt
