// The modem's RSSI lookup table: built from six calibration points, and emptied
// for a new calibration.
#pragma once

#include "model/transceiverrecord.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zelt {


struct RssiPointSet {
    std::array<int16_t, kRssiPointCount> RssiValues{}; // dBm + 130
    std::array<int16_t, kRssiPointCount> AdValues{};   // A/D reading at that level
};

struct RssiTable {
    bool RssiTableValid = false;
    int32_t RssiTableId = 0; // days from 1 January 2000 to the build date
    std::array<int16_t, kRssiTableSize> RssiLookup{};

    bool operator==(const RssiTable&) const = default;
};

// Builds the table from the points (the caller's set is not changed). With dump
// set in debug mode every stage goes to the debug file RssiDebugFileName(); a
// file that may not be written is reported and the table built all the same.
void BuildRssiTable(RssiTable& table, const RssiPointSet& points, bool dump);

// Writes the twelve point keys of the set into a section of an INI file.
void DumpRssiPoints(const RssiPointSet& points, const std::string& fileName, const std::string& section);

// which 0: the RSSI table; 1: the RSSI temperature table; anything else: nothing.
void ClearRssiTable(EepromParmsRecord& record, int16_t which);

// "rssi_tbl.ini" in the user's own data folder (empty when there is none).
std::string RssiDebugFileName();

// Whole days from 1 January 2000 to today's local date (negative before it).
int32_t DaysSince2000Today();
// Replaces today's date for tests (days since 1 January 2000); empty: the clock.
void SetDaysSince2000Source(std::function<int32_t()> source);

} // namespace zelt
