/*
 * Turns the replies of polled units into unit records and the records into report text. An
 * OfflineReply gathers a reply's bytes over one or more appends; the two Take functions then
 * decode it into a UnitDiagRecord and mark the part they filled as valid. FindMasterRssi searches
 * the stations TakeStatisticsReply stored and only returns its result, so the caller has to put it
 * in masterRssi before a line is formatted. The report prints only units whose diagnostics are
 * valid.
 */
#include "model/offlinediags.h"

#include "core/reportfile.h"
#include "core/textutil.h"
#include "model/conversions.h"
#include "model/diagconv.h"

#include <algorithm>
#include <limits>

namespace zelt {

namespace {

constexpr int kDiagnosticsSet = 2; // "High"
constexpr double kLargestUnitId = 4294967295.0;

std::string WholeText(double value) { return DecimalText(static_cast<int64_t>(value)); }

} // namespace

void OfflineReply::Append(ConstByteImage data)
{
    for (const int16_t byte : data) {
        // The count moves on even when a byte is dropped, so it can pass the capacity and has to
        // be tested before it serves as an index.
        if (count_ >= 0 && count_ < kOfflineReplyCapacity) bytes_[static_cast<size_t>(count_)] = byte & 255;
        if (count_ < std::numeric_limits<int32_t>::max()) ++count_;
    }
}

double UnitIdTextValue(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    double value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        // Testing after each digit ends a long run early: "4294967295" passes, "4294967296" gives
        // 0.
        if (value > kLargestUnitId) return 0;
    }
    return value;
}

int16_t StationCountOfReply(int32_t byteCount)
{
    if (byteCount <= 0) return 0;
    // The division drops a partial last entry: with 9-byte entries, 20 bytes give 2 stations, and
    // 400 bytes give 44, cut to 33.
    return static_cast<int16_t>(std::min<int32_t>(byteCount / kStationStatsSize, kUnitStations));
}

bool TakeDiagnosticsReply(UnitDiagRecord& unit, const OfflineReply& reply)
{
    if (!DecodeDiagnosticsReply(unit.diagnostics, reply.Bytes().first(kDiagnosticsReplySize), kDiagnosticsReplySize))
        return false;
    unit.diagnosticsValid = true;
    return true;
}

void TakeStatisticsReply(UnitDiagRecord& unit, const OfflineReply& reply)
{
    unit.statisticsValid = true;
    unit.stationCount = StationCountOfReply(reply.Count());
    DecodeStationStats(unit.stations, reply.Bytes(), unit.stationCount);
}

int16_t FindMasterRssi(const UnitDiagRecord& unit, double localId)
{
    const ShortUnitId local = SplitUnitId(localId);
    const int count = std::clamp<int>(unit.stationCount, 0, kUnitStations);
    for (int n = 0; n < count; ++n) {
        const StationStatsRecord& station = unit.stations[static_cast<size_t>(n)];
        // A negative flag is passed over here because the boolean comparison below would take it
        // for true.
        if (station.Truncated < 0 || station.UnitId != local.ShortId) continue;
        if ((station.Truncated != 0) == local.Truncated) return station.Rssi;
    }
    return -1;
}

std::string FormatReportLine(const UnitDiagRecord& unit)
{
    const auto field = [&unit](int reading) { return unit.diagnostics.Values[static_cast<size_t>(reading)][kDiagnosticsSet]; };
    const DiagnosticsRecord& d = unit.diagnostics;
    std::string line = RightAligned(WholeText(unit.unitId), 10);
    line += RightAligned(unit.masterRssi < kLowestMasterRssi ? "---- dBm" : FormatNegRssiText(unit.masterRssi), 10);
    line += RightAligned(FormatBatteryVoltsText(field(2)), 9);
    line += RightAligned(FormatVoltsText(field(3)), 7);
    line += RightAligned(FormatTemperatureText(field(6)), 8);
    line += RightAligned(FormatNegRssiText(field(7)), 10);
    line += RightAligned(FormatWattsText(field(8)), 8);
    line += RightAligned(FormatWattsText(field(9)), 7);
    line += RightAligned(WholeText(d.PreambleGood), 12);
    line += RightAligned(WholeText(d.PreambleTotal), 12);
    line += RightAligned(WholeText(d.PreambleDcd), 12);
    return line;
}

std::string OfflineReportBlock(const LocalDateTime& now, std::span<const UnitDiagRecord> units,
                               const std::function<void(size_t)>& lineWritten)
{
    std::string block = ReportTimeStamp(now) + "\r\n" + std::string(kOfflineReportHeader) + "\r\n";
    for (size_t k = 0; k < units.size(); ++k) {
        // Skipped units still use up an index, so lineWritten gets the position in units, not the
        // number of the report line.
        if (!units[k].diagnosticsValid) continue;
        block += FormatReportLine(units[k]) + "\r\n";
        if (lineWritten) lineWritten(k);
    }
    return block + "\r\n\r\n";
}

} // namespace zelt
