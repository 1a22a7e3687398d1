// Raw diagnostic readings to units and display texts, and the 10-bit short
// unit ID that the modems report.
#pragma once

#include <cstdint>
#include <string>

namespace zelt {

std::string FormatVoltsText(int16_t raw);        // "12.5 V"
std::string FormatBatteryVoltsText(int16_t raw); // "12.5 V"
float VoltsValue(int16_t raw);
float WattsValue(int16_t raw);
std::string FormatWattsText(int16_t raw); // "2.5 W"
float TemperatureValue(int16_t raw);      // signed byte, degrees Celsius
std::string FormatTemperatureText(int16_t raw);

// Diagnostic RSSI: the level as minus dBm (85 is -85 dBm).
float RssiDbmValue(int16_t raw);
std::string FormatNegRssiText(int16_t raw); // "-85 dBm"
// Offset RSSI: dBm + 130 (45 is -85 dBm).
std::string FormatRssiNumber(int16_t raw);  // "-85"
std::string FormatRssiDbmText(int16_t raw); // "-85 dBm"
// A level given as negative dBm or as its magnitude, on the offset scale.
int16_t RssiDbmToRaw(int16_t dbm);
// Signal level bar: 0..100 from a diagnostic RSSI.
int16_t SignalQualityPercent(int16_t raw);

struct ShortUnitId {
    int16_t ShortId = 0;    // the unit ID modulo 1024
    bool Truncated = false; // the unit ID is 1024 or more
};

ShortUnitId SplitUnitId(double unitId);
// "+ 512" for a truncated short ID, "  512" for an exact one.
std::string ShortUnitIdText(const ShortUnitId& id);

} // namespace zelt
