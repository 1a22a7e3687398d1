// The screen's twips per pixel (1440 divided by its logical pixels per inch:
// 15 at 96 pixels per inch). Window positions and sizes that the program keeps
// are in twips.
#pragma once

namespace zelt {

class ScreenMetrics {
public:
    virtual ~ScreenMetrics() = default;
    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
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

} // namespace zelt
