// The online diagnostics receive ring, fed a fuzzed byte stream in fuzzed
// chunks:
// - the packets found are exactly those of a plain scan over the whole stream
//   (after a packet the scan goes on behind it, otherwise one byte on), however
//   the stream is cut, 4 KB chunks included;
// - at most 18 bytes stay in the ring after a chunk;
// - every packet decodes to a short ID of 0..1023 with at most one alarm bit
//   of each pair, and without power readings to 65535 in both power fields.
//
// Input: the cut plan (fuzzsupport.h), then the stream.
#include "fuzzsupport.h"
#include "model/onlinediags.h"

#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

std::vector<RawDiagPacket> PlainScan(std::string_view stream)
{
    std::vector<RawDiagPacket> packets;
    size_t at = 0;
    while (at + kRawDiagPacketSize <= stream.size()) {
        unsigned sum = 0;
        for (size_t i = 0; i < kRawDiagPacketSize; ++i) sum += static_cast<uint8_t>(stream[at + i]);
        if ((sum & 255) != 0) {
            ++at;
            continue;
        }
        RawDiagPacket p;
        for (size_t i = 0; i < kRawDiagPacketSize; ++i) p[i] = static_cast<uint8_t>(stream[at + i]);
        packets.push_back(p);
        at += kRawDiagPacketSize;
    }
    return packets;
}

const LimitSet kAlarms = {-100, -40, 0, 50, 11, 15, 1, 4, 1, 4};
const LimitSet kFilters = {-120, -20, -20, 70, 9, 17, 0, 5, 0, 5};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    RawDiagScanner scanner;
    scanner.SetPosition(static_cast<uint16_t>(size * 7)); // anywhere in the ring
    std::vector<RawDiagPacket> found;
    for (std::string_view piece : Pieces(stream, plan)) {
        scanner.TakeChunk(piece, [&found](const RawDiagPacket& p) { found.push_back(p); });
        FUZZ_CHECK(scanner.ByteCount() <= RawDiagScanner::kCarriedMax);
    }
    FUZZ_CHECK(found == PlainScan(stream));

    OnlineRecordRing ring;
    for (const RawDiagPacket& p : found) {
        OnlineDiagRecord r;
        if (!DecodeRawPacket(p, kAlarms, kFilters, LocalDateTime{}, r)) continue;
        FUZZ_CHECK(r.ShortId >= 0 && r.ShortId < 1024);
        for (unsigned pair = 0; pair < 5; ++pair) FUZZ_CHECK(((r.AlarmBits >> (2 * pair)) & 3) != 3);
        if ((p[0] & 1) == 0) FUZZ_CHECK(r.ForwardPower == kNoPowerReading && r.ReversePower == kNoPowerReading);
        FUZZ_CHECK(OnlineReportLine(OnlineGridTexts(r)).size() == kOnlineReportHeader.size());
        ring.Add(r);
    }
    FUZZ_CHECK(ring.Count() <= OnlineRecordRing::kCapacity);
    return 0;
}
