// The online diagnostics receive ring: a stream of raw diagnostic packets with
// stray bytes between some of them, taken in chunks as the port delivers them,
// each packet decoded against the limits.
#include "model/onlinediags.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zelt;

// The seed is fixed, so each call gives the same bytes and the chunk sizes are compared on
// identical input. The size is checked only between packets, so the result can exceed the asked
// size by up to 20 bytes (a packet of 9 and 12 strays, less one).
std::string MixedStream(size_t bytes)
{
    std::string stream;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (int n = 0; stream.size() < bytes; ++n) {
        RawDiagPacket p = {static_cast<uint8_t>(n % 2 == 0 ? 1 : 17), static_cast<uint8_t>(n), next(), next(),
                           next(), 0, next(), next(), 0};
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < p.size(); ++i) sum += p[i];
        // Makes the nine bytes sum to 0 modulo 256: if the first eight add up to 300, this one is
        // 212 and the total 512.
        p[8] = static_cast<uint8_t>((0u - sum) & 255);
        stream.append(p.begin(), p.end());
        if (n % 4 == 3) {
            const int stray = 1 + next() % 12; // noise: a cut-off packet or line garbage
            for (int i = 0; i < stray; ++i) stream.push_back(static_cast<char>(next()));
        }
    }
    return stream;
}

void BM_RawDiagScan(benchmark::State& state)
{
    const std::string stream = MixedStream(1 << 20);
    const size_t chunk = static_cast<size_t>(state.range(0));
    const LimitSet alarms = {-100, -40, 0, 50, 11, 15, 1, 4, 1, 4};
    const LimitSet filters = {-255, 0, -128, 127, 0, 25.5f, 0, 25.5f, 0, 25.5f};
    // One scanner takes the chunks in order, because their ends cut packets: 64 bytes are seven
    // packets of nine and one byte of the next.
    RawDiagScanner scanner;
    OnlineRecordRing ring;
    size_t packets = 0;
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += chunk) {
            scanner.TakeChunk(std::string_view(stream).substr(at, chunk), [&](const RawDiagPacket& p) {
                OnlineDiagRecord r;
                if (DecodeRawPacket(p, alarms, filters, LocalDateTime{}, r)) ring.Add(r);
                // Counts each packet the scanner hands over, even when DecodeRawPacket returns
                // false and the ring gets no record.
                ++packets;
            });
        }
    }
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
    state.counters["packets"] = benchmark::Counter(static_cast<double>(packets), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawDiagScan)->Arg(64)->Arg(1024)->Arg(4096);

} // namespace
