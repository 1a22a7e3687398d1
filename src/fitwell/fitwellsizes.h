// The window-size limits of a Fitwell control as plain values and rules: the
// eight sizes in twips, the put rules that keep them sensible against the
// screen, and the answer to a window's minimum/maximum size query.
#pragma once

#include "fitwell/fitwellexport.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelt {

enum class SizeProperty {
    MaximizedWidth,
    MaximizedHeight,
    MaximizedLeft,
    MaximizedTop,
    MinTrackWidth,
    MinTrackHeight,
    MaxTrackWidth,
    MaxTrackHeight,
};

inline constexpr int kSizePropertyCount = 8;

// The property names, in the order of SizeProperty.
inline constexpr std::array<const char*, kSizePropertyCount> kSizePropertyNames = {
    "MaximizedWidth", "MaximizedHeight", "MaximizedLeft", "MaximizedTop",
    "MinTrackWidth",  "MinTrackHeight",  "MaxTrackWidth", "MaxTrackHeight",
};

// The eight sizes in twips; 0 leaves the system's value. Defaults of a new control.
struct FitwellSizes {
    std::array<int32_t, kSizePropertyCount> values{0, 0, 0, 0, 1600, 600, 0, 0};

    int32_t& operator[](SizeProperty p) { return values[static_cast<size_t>(p)]; }
    int32_t operator[](SizeProperty p) const { return values[static_cast<size_t>(p)]; }
};

// The size query's block: five points, as the window system fills it.
struct MinMaxPoint {
    int32_t x = 0;
    int32_t y = 0;
};

struct MinMaxInfo {
    MinMaxPoint ptReserved;
    MinMaxPoint ptMaxSize;
    MinMaxPoint ptMaxPosition;
    MinMaxPoint ptMinTrackSize;
    MinMaxPoint ptMaxTrackSize;
};

// Twips to pixels: value / twips per pixel, rounded half to even.
FITWELL_EXPORT int32_t TwipsToPixels(double twips, double twipsPerPixel);

// What a put of v stores, given the values stored now and the screen's size in
// whole twips.
FITWELL_EXPORT int32_t PutSizeRule(SizeProperty property, int32_t v, const FitwellSizes& current, int32_t screenWidth,
                                   int32_t screenHeight);

// Answers the size query: every size above 0 replaces its field, in pixels
// (widths and the left edge by the horizontal figure, the rest by the vertical).
FITWELL_EXPORT void ApplySizeLimits(const FitwellSizes& sizes, double twipsPerPixelX, double twipsPerPixelY,
                                    MinMaxInfo& info);

} // namespace zelt
