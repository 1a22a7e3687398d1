// The diagnostics ("AS") reply and the network statistics ("NS") station
// entries, decoded from a fuzzed byte image:
// - elements past the end of the image read as 0: the image padded with
//   zeros decodes the same;
// - a reply whose current battery voltage is 0 changes nothing and is
//   reported as refused; any other is reported as taken; the
//   fourth set of readings is never touched;
// - stations past the end of the array are dropped: a longer array decodes
//   the same entries first and leaves the rest alone.
//
// Input: the byte count (2 bytes, signed), the station count (2 bytes,
// signed), the array length (1 byte), a flag (bit 0: the image's elements are
// 2-byte signed values, else bytes), then the image.
#include "fuzzsupport.h"
#include "model/diagreply.h"
#include "model/offlinediags.h"

#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

DiagnosticsRecord Marked()
{
    DiagnosticsRecord r;
    for (int reading = 0; reading < kDiagnosticReadings; ++reading) {
        for (int set = 0; set < 4; ++set) r.Values[reading][set] = static_cast<int16_t>(1000 + 10 * reading + set);
    }
    r.Status = 77;
    r.PreambleGood = 1;
    r.PreambleTotal = 2;
    r.PreambleDcd = 3;
    return r;
}

StationStatsRecord MarkedStation()
{
    StationStatsRecord s;
    s.Truncated = 5;
    s.UnitId = 12345;
    s.Rssi = 6;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const auto byteCount = static_cast<int16_t>(in.Word());
    const auto stationCount = static_cast<int16_t>(in.Word());
    const size_t stations = in.Byte();
    const bool wide = (in.Byte() & 1) != 0;
    std::vector<int16_t> image;
    while (in.Left() > 0) image.push_back(wide ? static_cast<int16_t>(in.Word()) : in.Byte());
    std::vector<int16_t> padded = image;
    padded.resize(image.size() + 64 + 9 * (stations + 8), 0);

    // The diagnostics reply.
    {
        DiagnosticsRecord a = Marked(), b = Marked(), c = Marked();
        const bool tookA = DecodeDiagnosticsReply(a, image, byteCount);
        const bool tookB = DecodeDiagnosticsReply(b, padded, byteCount);
        FUZZ_CHECK(a == b && tookA == tookB);
        DecodeDiagnosticsReply(c, image);
        DiagnosticsRecord d = Marked();
        DecodeDiagnosticsReply(d, image, static_cast<int>(image.size()));
        FUZZ_CHECK(c == d);
        for (const DiagnosticsRecord* r : {&a, &c}) {
            for (int reading = 0; reading < kDiagnosticReadings; ++reading) {
                FUZZ_CHECK(r->Values[reading][3] == Marked().Values[reading][3]);
            }
        }
        const int16_t battery = image.size() > 2 ? image[2] : 0;
        FUZZ_CHECK(tookA == (battery != 0));
        if (battery == 0) FUZZ_CHECK(a == Marked() && c == Marked());
        else FUZZ_CHECK(a.Values[2][0] == battery);
    }

    // The station entries.
    {
        std::vector<StationStatsRecord> some(stations, MarkedStation());
        std::vector<StationStatsRecord> more(stations + 8, MarkedStation());
        std::vector<StationStatsRecord> fromPadded(stations, MarkedStation());
        DecodeStationStats(some, image, stationCount);
        DecodeStationStats(more, image, stationCount);
        DecodeStationStats(fromPadded, padded, stationCount);
        FUZZ_CHECK(some == fromPadded);
        for (size_t n = 0; n < more.size(); ++n) {
            if (n < stations) FUZZ_CHECK(more[n] == some[n]);
            if (static_cast<int>(n) >= stationCount) FUZZ_CHECK(more[n] == MarkedStation());
        }
    }

    // The offline window's reply collection: any amount of data fills at
    // most the buffer and at most 33 stations.
    {
        OfflineReply reply;
        reply.Append(image);
        reply.Append(padded);
        UnitDiagRecord unit;
        TakeDiagnosticsReply(unit, reply);
        TakeStatisticsReply(unit, reply);
        FUZZ_CHECK(unit.stationCount >= 0 && unit.stationCount <= kUnitStations);
        FindMasterRssi(unit, UnitIdTextValue(std::string_view(reinterpret_cast<const char*>(data), size)));
    }

    // The whole input as a status reply line: taken as the 31 values of the
    // text form, or refused with the record as it was.
    {
        const std::string_view line(reinterpret_cast<const char*>(data), size);
        std::vector<int16_t> bytes(64, 0);
        DiagnosticsRecord taken = Marked();
        if (DecodeStatusReplyLine(line, bytes, taken)) {
            DiagnosticsRecord again = Marked();
            DecodeDiagnosticsReply(again, bytes, kDiagnosticsTextReplySize);
            FUZZ_CHECK(taken == again);
        } else {
            FUZZ_CHECK(taken == Marked());
        }
        std::vector<int16_t> tooSmall(8, 0);
        DiagnosticsRecord refused = Marked();
        FUZZ_CHECK(!DecodeStatusReplyLine(line, tooSmall, refused) && refused == Marked());
    }
    return 0;
}
