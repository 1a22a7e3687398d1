/*
 * Turns the eight twip sizes into pixel limits and decides what a put may store. PutSizeRule
 * weighs a new value against the screen and the opposite stored limit, and leaves the storing to
 * its caller. ApplySizeLimits overwrites fields of the caller's block, so that block must come in
 * holding the window's own values. Both work on plain values and keep no state between calls.
 */
#include "fitwell/fitwellsizes.h"

#include <cmath>
#include <limits>

namespace zelt {

int32_t TwipsToPixels(double twips, double twipsPerPixel)
{
    // Written as a negation so that NaN also ends here, not just zero and negative figures.
    if (!(twipsPerPixel > 0)) return 0;
    const double pixels = std::nearbyint(twips / twipsPerPixel);
    // An out-of-range cast to int32_t would be undefined, so the result is held to the type's
    // limits first; NaN ends at the minimum.
    if (!(pixels >= std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(pixels <= std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(pixels);
}

int32_t PutSizeRule(SizeProperty property, int32_t v, const FitwellSizes& current, int32_t screenWidth,
                    int32_t screenHeight)
{
    // Zero and below switch the size off before the floors of 1600 and 600 are looked at.
    if (v <= 0) return 0;
    switch (property) {
    case SizeProperty::MaximizedWidth:
    case SizeProperty::MaximizedLeft:
        return v > screenWidth ? screenWidth : v;
    case SizeProperty::MaximizedHeight:
    case SizeProperty::MaximizedTop:
        return v > screenHeight ? screenHeight : v;
    case SizeProperty::MinTrackWidth: {
        const int32_t maximum = current[SizeProperty::MaxTrackWidth];
        // The first test that fits decides. With a maximum of 3000 stored on a screen 28800 wide,
        // 1000 gives 1600, 2000 stays and 5000 gives 3000.
        if (v < 1600) return 1600;
        if (v > screenWidth) return screenWidth;
        return maximum > 0 && v > maximum ? maximum : v;
    }
    case SizeProperty::MinTrackHeight: {
        const int32_t maximum = current[SizeProperty::MaxTrackHeight];
        if (v < 600) return 600;
        if (v > screenHeight) return screenHeight;
        return maximum > 0 && v > maximum ? maximum : v;
    }
    case SizeProperty::MaxTrackWidth: {
        const int32_t minimum = current[SizeProperty::MinTrackWidth];
        // A stored minimum of 0 never raises v, which is above 0 here.
        if (v < minimum) return minimum;
        return v > screenWidth ? screenWidth : v;
    }
    case SizeProperty::MaxTrackHeight: {
        const int32_t minimum = current[SizeProperty::MinTrackHeight];
        if (v < minimum) return minimum;
        return v > screenHeight ? screenHeight : v;
    }
    }
    return v;
}

void ApplySizeLimits(const FitwellSizes& sizes, double twipsPerPixelX, double twipsPerPixelY, MinMaxInfo& info)
{
    struct Target { SizeProperty property; int32_t* field; bool horizontal; };
    const Target targets[] = {
        {SizeProperty::MaximizedWidth, &info.ptMaxSize.x, true},
        {SizeProperty::MaximizedHeight, &info.ptMaxSize.y, false},
        {SizeProperty::MaximizedLeft, &info.ptMaxPosition.x, true},
        {SizeProperty::MaximizedTop, &info.ptMaxPosition.y, false},
        {SizeProperty::MinTrackWidth, &info.ptMinTrackSize.x, true},
        {SizeProperty::MinTrackHeight, &info.ptMinTrackSize.y, false},
        {SizeProperty::MaxTrackWidth, &info.ptMaxTrackSize.x, true},
        {SizeProperty::MaxTrackHeight, &info.ptMaxTrackSize.y, false},
    };
    for (const Target& t : targets) {
        const int32_t value = sizes[t.property];
        // 1600 twips at 15 per pixel are 106.67, stored as 107 pixels.
        if (value > 0) *t.field = TwipsToPixels(value, t.horizontal ? twipsPerPixelX : twipsPerPixelY);
    }
}

} // namespace zelt
