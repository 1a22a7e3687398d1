/*
 * Keeps the alarm limits, filter limits and filter IDs in shared globals, loads and saves them as
 * INI text, and edits the ID list shown to the user. Reading fills the limits, then FilterIds and
 * its count, and last derives the two short ID lists from them. Code that changes FilterIds must
 * keep the -1 end marker behind the last ID, update FilterIdCount and call BuildShortIdLists
 * again, because saving stops at the marker while the short lists go by the count. The list
 * functions touch only the list they are given, not these globals.
 */
#include "model/alarmfilter.h"

#include "core/hexcodec.h"
#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "model/diagconv.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelt {

LimitSet AlarmLimits{};
LimitSet FilterLimits{};
// Filled with -1 because 0 counts as an ID when a file is read. The one slot beyond the capacity
// keeps an end marker behind even a full list.
std::array<double, kFilterIdCapacity + 1> FilterIds = [] {
    std::array<double, kFilterIdCapacity + 1> ids{};
    ids.fill(-1);
    return ids;
}();
int16_t FilterIdCount = 0;
// Distinct short IDs in ascending order, from index 0. Only the first ExactShortIdCount entries
// count, as the zeros behind them look like short ID 0.
std::array<int16_t, kShortIdCount + 1> ExactShortIds{};
int16_t ExactShortIdCount = 0;
std::array<int16_t, kShortIdCount + 1> TruncatedShortIds{};
int16_t TruncatedShortIdCount = 0;

// Low and high alternate, so quantity q has its low limit at 2q and its high limit at 2q + 1. The
// default sets and the ranges in ValidateLimits depend on this order.
const std::array<const char*, kLimitCount> kLimitKeys = {
    "Low RSSI",          "High RSSI",          "Low Temperature",  "High Temperature",  "Low Battery",
    "High Battery",      "Low Forward Power",  "High Forward Power", "Low Reverse Power", "High Reverse Power",
};

const LimitSet kDefaultAlarmLimits = {-130.0f, -40.0f, -70.0f, 170.0f, 6.5f, 20.0f, 1.5f, 6.0f, 0.0f, 2.5f};
const LimitSet kDefaultFilterLimits = {-140.0f, -30.0f, -80.0f, 180.0f, 5.0f, 22.0f, 0.1f, 8.0f, 0.0f, 4.5f};

namespace {

constexpr const char* kAlarmsSection = "Alarms";
constexpr const char* kFiltersSection = "Filters";
constexpr double kEndMarker = -1;

void ReadLimitSet(const std::string& fileName, const char* section, const LimitSet& defaults, LimitSet& limits)
{
    std::string text;
    for (int i = 0; i < kLimitCount; ++i) {
        const auto k = static_cast<size_t>(i);
        // A missing key gives the default: its text (the shortest that reads
        // back) would convert to it again.
        if (FindIniValue(fileName, section, kLimitKeys[k], true, text))
            ConvertToSingle(text, limits[k]);
        else
            limits[k] = defaults[k];
    }
}

// What one item of an ID key stands for.
enum class IdItem { Id, End, PassedOver };

IdItem ClassifyId(double value)
{
    // Must come before the range test, which would otherwise pass over -1 as a negative number. So
    // "5,-1,7" yields only 5, while "5,-2,7" yields 5 and 7.
    if (std::isnan(value) || value == kEndMarker) return IdItem::End; // NaN: the item did not convert
    if (!std::isfinite(value) || value < 0 || value > kMaxUnitId) return IdItem::PassedOver;
    return IdItem::Id;
}

// The IDs of the ID keys in order, up to the first item that ends the list
// or the list's capacity; returns the number read.
int ReadFilterIds(const std::string& fileName)
{
    FilterIds.fill(kEndMarker);
    int next = 0;
    // A value is read up to 1023 characters: at most 512 items.
    std::array<double, kProfileValueLimit + 1> items{};
    std::string text;
    for (int n = 0; n < kFilterIdKeyCount; ++n) {
        // A missing or empty key does not end the list; the keys after it are still read.
        if (!FindIniValue(fileName, kFiltersSection, FilterIdKey(n), false, text) || text.empty()) continue;
        // An item that does not convert stays NaN. The text holds at most one
        // item more than it has characters.
        std::fill_n(items.begin(), std::min(items.size(), text.size() + 1), std::numeric_limits<double>::quiet_NaN());
        // The count is capped so that the loop cannot run past items.
        const int count = std::min<int>(SplitNumberList(items, text, 0, ","), static_cast<int>(items.size()));
        for (int i = 0; i < count; ++i) {
            const double value = items[static_cast<size_t>(i)];
            switch (ClassifyId(value)) {
            case IdItem::End:
                // Leaves both loops: the remaining keys are not read either.
                return next;
            case IdItem::PassedOver:
                break;
            case IdItem::Id:
                FilterIds[static_cast<size_t>(next++)] = value + 0.0; // no -0
                if (next == kFilterIdCapacity) return next;
                break;
            }
        }
    }
    return next;
}

} // namespace

// Any n is wrapped into 0 to 99, negative ones too: 7 gives "Filter IDs 07", 107 the same, and -1
// gives "Filter IDs 99". The reference stays valid for the life of the program.
const std::string& FilterIdKey(int n)
{
    // Made once: every read and save of the file asks for all hundred.
    static const std::array<std::string, 100> keys = [] {
        std::array<std::string, 100> made;
        for (int two = 0; two < 100; ++two)
            made[static_cast<size_t>(two)] =
                std::string("Filter IDs ") + static_cast<char>('0' + two / 10) + static_cast<char>('0' + two % 10);
        return made;
    }();
    return keys[static_cast<size_t>(((n % 100) + 100) % 100)];
}

void ResetAlarmFilterRecords()
{
    // The limits become 0 here, not the defaults; those come in only when a file is read.
    AlarmLimits = {};
    FilterLimits = {};
    FilterIds.fill(kEndMarker);
    FilterIdCount = 0;
    ExactShortIds = {};
    ExactShortIdCount = 0;
    TruncatedShortIds = {};
    TruncatedShortIdCount = 0;
}

void ReadAlarmFilterFile(const std::string& fileName)
{
    const ProfileReading reading;
    ReadLimitSet(fileName, kAlarmsSection, kDefaultAlarmLimits, AlarmLimits);
    ReadLimitSet(fileName, kFiltersSection, kDefaultFilterLimits, FilterLimits);
    FilterIdCount = static_cast<int16_t>(ReadFilterIds(fileName));
    // Must follow the assignment of FilterIdCount, which tells it how many IDs to use.
    BuildShortIdLists();
}

bool WriteAlarmFilterFile(const std::string& fileName)
{
    if (fileName.empty()) return false;
    IniWriter writer(fileName);
    for (size_t i = 0; i < kLimitCount; ++i) writer.Write(kAlarmsSection, kLimitKeys[i], IniValue(AlarmLimits[i]));
    for (size_t i = 0; i < kLimitCount; ++i) writer.Write(kFiltersSection, kLimitKeys[i], IniValue(FilterLimits[i]));
    // Every ID key, in order: the next (up to) 32 IDs of the list, empty once the list has ended.
    int start = 0;
    // Writing the unused keys as empty keeps IDs of an earlier, longer list from coming back at
    // the next read. With 40 IDs the first key takes 32, the second 8 and the rest are empty.
    for (int n = 0; n < kFilterIdKeyCount; ++n) {
        int count = 0;
        while (count < kFilterIdsPerKey && start + count < kFilterIdCapacity &&
               FilterIds[static_cast<size_t>(start + count)] != kEndMarker)
            ++count;
        writer.Write(kFiltersSection, FilterIdKey(n), count == 0 ? std::string() : JoinNumberList(FilterIds, count, start, ","));
        start += count;
    }
    return writer.Commit();
}

void BuildShortIdLists()
{
    // Sorting stops at the count: including the -1 entries behind it would bring them to the
    // front, and the list would then be saved as empty.
    const auto count = static_cast<size_t>(std::clamp<int>(FilterIdCount, 0, kFilterIdCapacity));
    // A file the program wrote holds them in order already.
    if (!std::is_sorted(FilterIds.begin(), FilterIds.begin() + static_cast<long>(count)))
        std::sort(FilterIds.begin(), FilterIds.begin() + static_cast<long>(count));
    ExactShortIds = {};
    TruncatedShortIds = {};
    // One flag per short ID removes duplicates, and scanning the flags upwards gives ascending
    // order without another sort. A short ID can end up in both lists when one unit ID gives it as
    // truncated and another as exact.
    std::array<bool, kShortIdCount> exact{};
    std::array<bool, kShortIdCount> truncated{};
    for (size_t i = 0; i < count; ++i) {
        const ShortUnitId id = SplitUnitId(FilterIds[i]);
        // Guards the flag index below.
        if (id.ShortId < 0 || id.ShortId >= kShortIdCount) continue; // no unit ID of ours
        (id.Truncated ? truncated : exact)[static_cast<size_t>(id.ShortId)] = true;
    }
    auto collect = [](const std::array<bool, kShortIdCount>& flags, std::array<int16_t, kShortIdCount + 1>& list,
                      int16_t& listCount) {
        listCount = 0;
        for (int16_t s = 0; s < kShortIdCount; ++s)
            if (flags[static_cast<size_t>(s)]) list[static_cast<size_t>(listCount++)] = s;
    };
    collect(exact, ExactShortIds, ExactShortIdCount);
    collect(truncated, TruncatedShortIds, TruncatedShortIdCount);
}

// Brings each alarm and filter limit into its range, then fits the alarm limits inside the filter
// limits. The filter limit is clamped before each comparison, so the alarm limit is measured
// against its final value.
void ValidateLimits(LimitSet& alarms, LimitSet& filters)
{
    struct Range {
        float lo;
        float hi;
        float step;
    };
    static constexpr Range kRanges[kLimitCount / 2] = {
        {-140.0f, -30.0f, 1.0f}, // RSSI
        {-70.0f, 180.0f, 5.0f},  // temperature
        {0.0f, 24.0f, 1.0f},     // battery voltage
        {0.0f, 8.0f, 0.2f},      // forward power
        {0.0f, 8.0f, 0.2f},      // reverse power
    };
    for (size_t q = 0; q < kLimitCount / 2; ++q) {
        const Range& r = kRanges[q];
        float& alarmLow = alarms[2 * q];
        float& alarmHigh = alarms[2 * q + 1];
        float& filterLow = filters[2 * q];
        float& filterHigh = filters[2 * q + 1];
        // An alarm limit out of range lands one step inside the bound, a filter limit on the bound
        // itself. For RSSI, low limits of -150 become -139 for the alarm and -140 for the filter.
        const float alarmBelow = r.lo + r.step;
        const float alarmAbove = r.hi - r.step;
        auto clampAlarm = [&](float& v) {
            if (v < r.lo) v = alarmBelow;
            else if (v > r.hi) v = alarmAbove;
        };
        auto clampFilter = [&](float& v) {
            if (v < r.lo) v = r.lo;
            else if (v > r.hi) v = r.hi;
        };
        clampAlarm(alarmLow);
        clampFilter(filterLow);
        if (alarmLow < filterLow) alarmLow = filterLow;
        clampAlarm(alarmHigh);
        clampFilter(filterHigh);
        // The high alarm must lie strictly below the high filter limit, whereas the low ones may
        // be equal. With both RSSI highs at -30 the alarm becomes -31. The negated test also
        // replaces a NaN alarm limit.
        if (!(alarmHigh < filterHigh)) alarmHigh = filterHigh - r.step;
    }
}

std::string FilterIdText(double id) { return FormatLocaleDouble(id); }

bool FilterIdOfText(const std::string& text, double& id) { return LocaleTextToDouble(text, id); }

std::string ShortIdDisplayText(double id) { return ShortUnitIdText(SplitUnitId(id)); }

namespace {

// The first entry whose value is the ID; -1 when none is.
int FindFilterId(const TextListView& list, double id)
{
    // Compares numbers, not text, so an ID written differently still matches. Items that do not
    // convert are skipped.
    for (int i = 0; i < list.ListCount(); ++i) {
        double value = 0;
        if (FilterIdOfText(list.ItemText(i), value) && value == id) return i;
    }
    return -1;
}

} // namespace

// Selects the ID in the list, adding it first if it is absent, and returns whether it is there. An
// ID of 0 is never added. The capacity matters only for a new ID, so one already in a full list is
// still selected.
bool AddFilterId(TextListView& list, double id)
{
    if (FindFilterId(list, id) < 0 && id != 0) {
        if (list.ListCount() >= kFilterIdCapacity) {
            ShowMessage("The ID list is full: it holds " + std::to_string(kFilterIdCapacity) +
                            " IDs. Delete an ID before adding another.",
                        MessageIcon::Exclamation);
            return false;
        }
        list.AddItem(FilterIdText(id));
    }
    // Searched again because the position of the added item is not assumed.
    const int index = FindFilterId(list, id);
    if (index >= 0) list.SetListIndex(index);
    return index >= 0;
}

void DeleteFilterId(TextListView& list, double id)
{
    // Taken before the removal, so the selection stays at the same position or moves to the new
    // last item. Deleting the last of three selects index 1; deleting the only item gives -1, no
    // selection.
    int index = list.ListIndex();
    const int found = FindFilterId(list, id);
    if (found >= 0) list.RemoveItem(found);
    if (index >= list.ListCount()) index = list.ListCount() - 1;
    list.SetListIndex(index);
}

} // namespace zelt
