// The diagnostics alarm and filter limits and the list of unit IDs the
// technician works with, shared by every diagnostics window for the whole
// run, and their alarm/filter file ("filter.dia").
//
// The filter limits bound the readings the online diagnostics accept; the
// alarm limits, inside them, mark readings that deserve attention. The filter
// IDs are kept ascending with their 10-bit short forms split into the IDs
// below 1024 (exact) and from 1024 on (truncated), since modems report other
// units only by that short form.
//
// The file is INI-style: section "Alarms" with the ten limit keys, section
// "Filters" with the same ten keys and then "Filter IDs 00" to "Filter IDs 99",
// each holding up to 32 IDs joined by ",".
#pragma once

#include "model/choicelist.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelt {

inline constexpr int kLimitCount = 10;
inline constexpr int kFilterIdCapacity = 2048;
inline constexpr int kShortIdCount = 1024;
inline constexpr int kFilterIdKeyCount = 100;
inline constexpr int kFilterIdsPerKey = 32;
// The largest unit ID (unsigned 32 bits).
inline constexpr double kMaxUnitId = 4294967295.0;

// Ten limits in this order: low and high RSSI (dBm), temperature (degrees
// Celsius), battery voltage (V), forward power (W), reverse power (W).
using LimitSet = std::array<float, kLimitCount>;

extern LimitSet AlarmLimits;
extern LimitSet FilterLimits;

// IDs at 0 .. FilterIdCount - 1, the end marker -1 behind the last one (and
// in every slot after it).
extern std::array<double, kFilterIdCapacity + 1> FilterIds;
extern int16_t FilterIdCount;
// The short IDs of the filter IDs, ascending and without repeats, at
// 0 .. count - 1; every other entry 0.
extern std::array<int16_t, kShortIdCount + 1> ExactShortIds;
extern int16_t ExactShortIdCount;
extern std::array<int16_t, kShortIdCount + 1> TruncatedShortIds;
extern int16_t TruncatedShortIdCount;

// The file keys of the ten limits, in order ("Low RSSI" ... "High Reverse Power").
extern const std::array<const char*, kLimitCount> kLimitKeys;
// The limits a file without the key gives.
extern const LimitSet kDefaultAlarmLimits;
extern const LimitSet kDefaultFilterLimits;

// "Filter IDs 00" .. "Filter IDs 99".
const std::string& FilterIdKey(int n);

// All limits 0 and no IDs, as before the file is first read.
void ResetAlarmFilterRecords();

// Replaces both limit sets and the ID list from the file, then builds the
// short-ID lists. A limit whose value does not convert keeps its value; a
// missing key gives its default (a missing file: every default, no IDs).
// The IDs of the ID keys are read in key order, appended one after another,
// up to 2048:
// - an item that does not convert (an empty one too) and an ID of -1 end the list;
// - IDs below 0, above 4294967295 or not finite are passed over;
// - fractions are kept as they are (the file gets them back rounded).
void ReadAlarmFilterFile(const std::string& fileName);
// Writes both limit sets and the ID list, all ID keys (the unused ones
// empty), in one save; true when the file was written.
bool WriteAlarmFilterFile(const std::string& fileName);

// Sorts the filter IDs and rebuilds both short-ID lists and their counts.
void BuildShortIdLists();

// Brings both sets into the hard ranges, the alarm range inside the filter
// range: the alarm low no lower than the filter low, the alarm high at least
// one step below the filter high. Float arithmetic throughout.
void ValidateLimits(LimitSet& alarms, LimitSet& filters);

// The text of an ID in an ID list: decimal, a whole number without a decimal
// part or grouping.
std::string FilterIdText(double id);
// The ID an entry's text stands for; false when it is no number.
bool FilterIdOfText(const std::string& text, double& id);
// "+ " and the short ID of a truncated ID (1024 and above), else two blanks
// and the short ID: 1029 shows "+ 5", 5 shows "  5".
std::string ShortIdDisplayText(double id);

// Adds the ID to an ID list unless it is 0 or listed already, and selects
// its entry. A list holding 2048 IDs takes no further one: the technician is
// told, the list is left as it was, and the answer is false.
bool AddFilterId(TextListView& list, double id);
// Removes the ID's entry, if any, and keeps a valid selection.
void DeleteFilterId(TextListView& list, double id);

} // namespace zelt
