/*
 * Builds the lookup table that turns A/D readings into raw RSSI values from a handful of measured
 * points. BuildRssiTable sorts a copy of the points by level, interpolates a level for each of 256
 * readings, then averages groups of four and converts them into the caller's table. In debug mode
 * it can also write each stage to an INI file, after checking the folder and file; the table comes
 * out the same with or without that dump. ClearRssiTable resets either of the two tables kept in
 * an EEPROM record.
 */
#include "model/rssitable.h"

#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/corehelpers.h"
#include "core/filesave.h"
#include "core/messageservice.h"
#include "core/settingsfile.h"
#include "model/conversions.h"
#include "model/diagconv.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zelt {

namespace {

// One level per reading 0 to 255. The compression reads four of them per table entry, so this must
// be at least 4 x kRssiTableSize.
constexpr int kWorkingSize = 256;
constexpr const char* kDebugFileName = "rssi_tbl.ini";
constexpr int16_t kLevelLimit = 85;

// The pattern "000": at least three digits.
std::string ThreeDigits(int value)
{
    // Widened before the sign is dropped, so the lowest int cannot overflow; -5 becomes "-005".
    std::string digits = DecimalText(value < 0 ? -static_cast<int64_t>(value) : value);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

bool Fits16(int64_t v)
{
    return v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max();
}

// Why the debug file may not be written, or the empty text when it may: its
// folder must be the user's own (made owner-only with the folders above it)
// and the file no link to somewhere else.
std::string DebugFileRefusal(const std::string& path)
{
    std::string reason;
    if (!MakeDataFolder(reason)) return reason;
    const std::string folder = DataFolder();
    struct stat st {};
    // lstat does not follow links, so a link standing in the folder's place is refused as well.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return "the folder " + folder + " is not the user's own";
    // A file that does not exist yet makes lstat fail and passes, so the first dump can create it.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "it is not an ordinary file";
    return {};
}

// Rows of values per key "Row" + two hex digits, as NUL-separated section data.
std::string RowSection(std::span<const int16_t> values, int perRow, int16_t (*convert)(int16_t))
{
    std::string data;
    // Whole rows only: values beyond the last full row are left out.
    const int rows = static_cast<int>(values.size()) / perRow;
    for (int r = 0; r < rows; ++r) {
        data += "Row" + ByteToHex2(r) + "=";
        for (int i = 0; i < perRow; ++i) {
            if (i > 0) data += ',';
            const int16_t v = values[static_cast<size_t>(r * perRow + i)];
            data += ThreeDigits(convert != nullptr ? convert(v) : v);
        }
        data += '\0';
    }
    return data;
}

} // namespace

std::string RssiDebugFileName()
{
    const std::string folder = DataFolder();
    return folder.empty() ? std::string() : folder + "/" + kDebugFileName;
}

namespace {
std::function<int32_t()> todaySource;
}

// An empty function brings back the system clock.
void SetDaysSince2000Source(std::function<int32_t()> source) { todaySource = std::move(source); }

int32_t DaysSince2000Today()
{
    if (todaySource) return todaySource();
    using namespace std::chrono;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0. The result is a count of local calendar days: 1
    // January 2000 gives 0 and 1 March 2000 gives 60.
    const year_month_day today{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                               day{static_cast<unsigned>(local.tm_mday)}};
    return static_cast<int32_t>((sys_days(today) - sys_days(year{2000} / January / 1)).count());
}

void DumpRssiPoints(const RssiPointSet& points, const std::string& fileName, const std::string& section)
{
    for (int i = 0; i < kRssiPointCount; ++i) {
        const int16_t level = points.RssiValues[static_cast<size_t>(i)];
        WriteIniValue(fileName, section, "RSSI Pt " + DecimalText(i),
                      ThreeDigits(level) + " -> -" + ThreeDigits(RssiDbmToRaw(level)));
    }
    for (int i = 0; i < kRssiPointCount; ++i) {
        WriteIniValue(fileName, section, "A/D Pt " + DecimalText(i), ThreeDigits(points.AdValues[static_cast<size_t>(i)]));
    }
}

void BuildRssiTable(RssiTable& table, const RssiPointSet& points, bool dump)
{
    const std::string file = RssiDebugFileName();
    bool debugDump = dump && DebugMode;
    if (debugDump) {
        const std::string refusal = DebugFileRefusal(file);
        if (!refusal.empty()) {
            // A refusal only turns the dump off; the table is still built below.
            ShowMessage("The RSSI table debug file " + (file.empty() ? std::string(kDebugFileName) : file) +
                            " could not be written: " + refusal + ".",
                        MessageIcon::Exclamation);
            debugDump = false;
        }
    }

    // The dump's many saves wait for another copy's save once in all.
    const SaveDeadline deadline;
    // Sorting a copy leaves the caller's points in their order.
    RssiPointSet p = points;
    if (debugDump) DumpRssiPoints(p, file, "Raw RSSI Pts");
    // Pass i brings the lowest remaining level to place i, so the levels end up ascending.
    for (int i = 0; i <= 4; ++i) {
        for (int j = 5; j >= i + 1; --j) {
            if (p.RssiValues[static_cast<size_t>(j)] < p.RssiValues[static_cast<size_t>(i)]) {
                std::swap(p.RssiValues[static_cast<size_t>(j)], p.RssiValues[static_cast<size_t>(i)]);
                // The A/D value moves with its level; otherwise the pairs that the interpolation
                // relies on would break.
                std::swap(p.AdValues[static_cast<size_t>(j)], p.AdValues[static_cast<size_t>(i)]);
            }
        }
    }
    if (debugDump) DumpRssiPoints(p, file, "Sorted RSSI Pts");

    std::array<int16_t, kWorkingSize> working{};
    // Declared outside the loop because a reading whose arithmetic overflows takes over the level
    // of the one before; the first starts from 0.
    int16_t level = 0;
    for (int a = 0; a < kWorkingSize; ++a) {
        // Picks the segment from point j - 1 to point j. Readings beyond the outer points use the
        // first or last segment, extended in a straight line.
        size_t j = 5;
        for (size_t k = 1; k <= 4; ++k) {
            if (a <= p.AdValues[k]) {
                j = k;
                break;
            }
        }
        const int64_t r0 = p.RssiValues[j - 1], d0 = p.AdValues[j - 1];
        const int64_t r1 = p.RssiValues[j], d1 = p.AdValues[j];
        // Two points with the same A/D value have no slope and would divide by zero.
        if (d0 == d1) {
            level = kLevelLimit;
        } else {
            // The modem tools form these in 16 bits; where one overflows the
            // level of the previous reading stands.
            const int64_t da = a - d0, dr = r1 - r0, dd = d1 - d0;
            if (Fits16(da) && Fits16(dr) && Fits16(dd) && Fits16(da * dr)) {
                // Between (A/D 50, level 20) and (90, 40), reading 60 gives 10 x 20 / 40 + 20 =
                // 25.
                const double v = RoundHalfEven(static_cast<double>(da * dr) / static_cast<double>(dd) + r0);
                // Held to the 16-bit range first, as casting a double outside it is undefined.
                level = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
            }
        }
        // Extended segments can run below 0 or above 85, so each level is held to that range
        // before it is stored.
        level = std::clamp<int16_t>(level, 0, kLevelLimit);
        working[static_cast<size_t>(a)] = level;
    }

    if (debugDump) {
        WriteIniSection(file, "Raw RSSI Table", RowSection(working, 16, nullptr));
        WriteIniSection(file, "RSSI Table", RowSection(working, 16, RssiDbmToRaw));
    }

    table.RssiTableValid = true;
    table.RssiTableId = DaysSince2000Today();
    for (int k = 0; k < kRssiTableSize; ++k) {
        int sum = 0;
        for (int i = 0; i < 4; ++i) sum += working[static_cast<size_t>(4 * k + i)];
        // The average is taken on the levels, before conversion: 40, 40, 41, 41 make 40.5, which
        // rounds to the even 40.
        table.RssiLookup[static_cast<size_t>(k)] = RssiDbmToRaw(static_cast<int16_t>(RoundHalfEven(sum / 4.0)));
    }
    if (debugDump) WriteIniSection(file, "Compressed and Converted RSSI Table", RowSection(table.RssiLookup, 8, nullptr));
}

void ClearRssiTable(EepromParmsRecord& record, int16_t which)
{
    // 0 clears the main table and 1 the temporary one, each with its valid flag and id; any other
    // number leaves the record alone.
    if (which == 0) {
        record.RssiTableValid = false;
        record.RssiTableId = 0;
        record.RssiLookup.fill(0);
    } else if (which == 1) {
        record.RssiTempTableValid = false;
        record.RssiTempTableId = 0;
        record.RssiTempTable.fill(0);
    }
}

} // namespace zelt
