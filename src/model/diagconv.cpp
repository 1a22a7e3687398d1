/*
 * Scales raw 16-bit readings to floats or unit texts and splits unit IDs. RSSI comes on two
 * scales, a magnitude of minus dBm and an offset of 130, and a reading must go to the functions of
 * its own scale. The texts are built on FixedText and so follow the display locale.
 */
#include "model/diagconv.h"

#include "model/conversions.h"

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

float Tenths(int16_t raw) { return static_cast<float>(raw * 0.1); }

} // namespace

std::string FormatVoltsText(int16_t raw) { return FixedText(raw * 0.1, 1) + " V"; }
std::string FormatBatteryVoltsText(int16_t raw) { return FormatVoltsText(raw); }
float VoltsValue(int16_t raw) { return Tenths(raw); }
float WattsValue(int16_t raw) { return Tenths(raw); }
std::string FormatWattsText(int16_t raw) { return FixedText(raw * 0.1, 1) + " W"; }

float TemperatureValue(int16_t raw)
{
    // A set bit 7 marks a negative byte: 246 becomes -10.
    return static_cast<float>((raw & 128) != 0 ? raw - 256 : raw);
}

std::string FormatTemperatureText(int16_t raw) { return FixedText(TemperatureValue(raw), 0) + " C"; }

float RssiDbmValue(int16_t raw) { return static_cast<float>(-raw); }
std::string FormatNegRssiText(int16_t raw) { return FixedText(-static_cast<double>(raw), 0) + " dBm"; }
std::string FormatRssiNumber(int16_t raw) { return FixedText(raw - 130.0, 0); }
std::string FormatRssiDbmText(int16_t raw) { return FormatRssiNumber(raw) + " dBm"; }

int16_t RssiDbmToRaw(int16_t dbm)
{
    // Both -85 and 85 give 45.
    return static_cast<int16_t>(dbm < 0 ? dbm + 130 : 130 - dbm);
}

int16_t SignalQualityPercent(int16_t raw)
{
    // 45 gives 100, 85 gives 53 and 130 gives 0; readings outside 45 to 130 are held at the ends.
    const double percent = RoundHalfEven((130.0 - raw) / 85.0 * 100.0);
    return static_cast<int16_t>(std::clamp(percent, 0.0, 100.0));
}

ShortUnitId SplitUnitId(double unitId)
{
    ShortUnitId result;
    // Set before the finite check, so infinity counts as truncated and NaN does not; both keep
    // short ID 0.
    result.Truncated = unitId >= 1024;
    if (!std::isfinite(unitId)) return result;
    // Whole number first, then the remainder with the sign of the ID: the same
    // as taking 2^31 off until the ID fits, since 2^31 is a multiple of 1024.
    result.ShortId = static_cast<int16_t>(std::fmod(RoundHalfEven(unitId), 1024.0));
    return result;
}

std::string ShortUnitIdText(const ShortUnitId& id)
{
    return (id.Truncated ? "+ " : "  ") + DecimalText(id.ShortId);
}

} // namespace zelt
