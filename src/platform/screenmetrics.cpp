/*
 * Converts between twips and pixels and finds the usable area of the screen that a frame is on.
 * The free functions ask the installed metrics, or the primary screen's when none are installed.
 * The primary screen's resolution is read afresh for each conversion, not cached.
 */
#include "platform/screenmetrics.h"

#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <cmath>

namespace zelt {

QRect ScreenMetrics::AvailableArea(const QRect& frame) const
{
    // The primary screen is the answer for a frame that touches no screen. Another replaces it
    // only by showing a larger part of the frame, so on a tie the earlier one stays.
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
    return best != nullptr ? best->availableGeometry() : frame;
}

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kStandardTwipsPerPixel = 15.0;

// At 96 dpi this is 1440 / 96 = 15 twips per pixel, the same as the fallback for a zero, negative
// or non-finite resolution.
double FromDpi(double dpi) { return dpi > 0 && std::isfinite(dpi) ? kTwipsPerInch / dpi : kStandardTwipsPerPixel; }

class PrimaryScreenMetrics : public ScreenMetrics {
public:
    double TwipsPerPixelX() const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? FromDpi(screen->logicalDotsPerInchX()) : kStandardTwipsPerPixel;
    }
    double TwipsPerPixelY() const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? FromDpi(screen->logicalDotsPerInchY()) : kStandardTwipsPerPixel;
    }
};

const PrimaryScreenMetrics primaryScreen;
const ScreenMetrics* installedMetrics = nullptr;

const ScreenMetrics& Current() { return installedMetrics != nullptr ? *installedMetrics : primaryScreen; }

int ToPixels(double twips, double perPixel)
{
    const double pixels = std::nearbyint(twips / perPixel);
    // Must precede the range checks: NaN would pass both comparisons, and its cast to int is
    // undefined.
    if (!std::isfinite(pixels)) return 0;
    // Held to half the range of int, so that adding two results cannot overflow.
    if (pixels > INT_MAX / 2) return INT_MAX / 2;
    if (pixels < INT_MIN / 2) return INT_MIN / 2;
    return static_cast<int>(pixels);
}

} // namespace

// Keeps only the pointer, so the metrics must outlive their use; null brings back the primary
// screen's.
void SetScreenMetrics(const ScreenMetrics* metrics) { installedMetrics = metrics; }

double TwipsPerPixelX() { return Current().TwipsPerPixelX(); }
double TwipsPerPixelY() { return Current().TwipsPerPixelY(); }

int TwipsToPixelsX(double twips) { return ToPixels(twips, TwipsPerPixelX()); }
int TwipsToPixelsY(double twips) { return ToPixels(twips, TwipsPerPixelY()); }
double PixelsToTwipsX(int pixels) { return pixels * TwipsPerPixelX(); }
double PixelsToTwipsY(int pixels) { return pixels * TwipsPerPixelY(); }

QRect AvailableScreenArea(const QRect& frame) { return Current().AvailableArea(frame); }

} // namespace zelt
