// What the offline diagnostics window collects of each unit it polls: the
// decoded "AS" readings and "NS" station list with their validity, the unit ID
// and the RSSI at which the unit hears the local unit; the reply data as it
// arrives in records; and the lines of the offline diagnostics report.
#pragma once

#include "core/hexcodec.h"
#include "core/wallclock.h"
#include "model/diagreply.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zelt {

// A unit's station list holds at most this many entries.
inline constexpr int kUnitStations = 33;
// Data bytes kept of one reply; more are counted but dropped.
inline constexpr int kOfflineReplyCapacity = 1025;
// The progress of a run counts this many bytes per unit: the "AS" reply and
// sixteen stations of the "NS" reply.
inline constexpr int kOfflineBytesPerUnit = 186;
// A master RSSI below this is shown as unknown.
inline constexpr int16_t kLowestMasterRssi = 30;

// One station entry as a new unit record holds it: every field 0.
inline constexpr StationStatsRecord kEmptyStation{0, 0, 0, 0, 0, 0, 0, 0};

struct UnitDiagRecord {
    bool diagnosticsValid = false;
    bool statisticsValid = false;
    double unitId = 0;
    // Raw reading (minus dBm) of the local unit in this unit's station list;
    // -1 when it is not listed.
    int16_t masterRssi = 0;
    DiagnosticsRecord diagnostics;
    std::array<StationStatsRecord, kUnitStations> stations = [] {
        std::array<StationStatsRecord, kUnitStations> empty;
        empty.fill(kEmptyStation);
        return empty;
    }();
    // The stations the unit's last "NS" reply held, 0..kUnitStations.
    int16_t stationCount = 0;
};

// The data bytes of the reply in flight, record by record.
class OfflineReply {
public:
    void Clear() { count_ = 0; }
    // Appends the bytes (their low 8 bits); those beyond the capacity are
    // dropped but still counted.
    void Append(ConstByteImage data);
    // Data bytes received, the dropped ones included (it stops growing at
    // the largest 32-bit count).
    int32_t Count() const { return count_; }
    ConstByteImage Bytes() const { return bytes_; }

private:
    std::array<int16_t, kOfflineReplyCapacity> bytes_{};
    int32_t count_ = 0;
};

// The station entries of an "NS" reply of that many data bytes: whole 9-byte
// entries, at most kUnitStations.
int16_t StationCountOfReply(int32_t byteCount);

// An "AS" reply into the unit: true, and the unit's diagnostics valid, when
// the reply was taken; a refused reply (no current battery reading) leaves the
// unit as it was.
bool TakeDiagnosticsReply(UnitDiagRecord& unit, const OfflineReply& reply);
// An "NS" reply into the unit: its station count and entries; its statistics
// become valid.
void TakeStatisticsReply(UnitDiagRecord& unit, const OfflineReply& reply);

// The RSSI of the first of the unit's stations that is the local unit, the
// station's short ID and truncated flag matching those of the local ID; -1
// when none is.
int16_t FindMasterRssi(const UnitDiagRecord& unit, double localId);

// The unit ID a list entry or typed text names: the decimal digits after any
// leading blanks, up to the first other character; 0 when there are none or
// the number is beyond 4294967295.
double UnitIdTextValue(std::string_view text);

// --- the report ---

inline constexpr std::string_view kOfflineReportHeader =
    "        ID  Mast RSSI  Batt V  Ana V  Temp C   Loc RSSI  Fwd W  Rev W   GoodCount  TotalCount    DCDCount";

// One unit's line: its ID, master RSSI and the "High" readings, in columns
// under the header (a value wider than its column is written whole).
std::string FormatReportLine(const UnitDiagRecord& unit);

// One block of the report, each line ended by CR LF: the time stamp, the
// header, the line of every unit with valid diagnostics in order, and two
// empty lines. `lineWritten` hears the index of each unit written.
std::string OfflineReportBlock(const LocalDateTime& now, std::span<const UnitDiagRecord> units,
                               const std::function<void(size_t)>& lineWritten = {});

} // namespace zelt
