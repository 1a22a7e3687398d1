#include "comm/hexcodec.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A full "REPLY MEMREAD" payload: 24 bytes as spaced hex pairs.
void BM_HexTextToBytes(benchmark::State& state)
{
    const std::string line = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 02 03 04 05 06 07 08";
    std::vector<int16_t> image(384);
    for (auto _ : state) benchmark::DoNotOptimize(zelt::HexTextToBytes(image, line, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_HexTextToBytes);

void BM_IdLettersRoundTrip(benchmark::State& state)
{
    double id = 180150000;
    for (auto _ : state) benchmark::DoNotOptimize(zelt::LettersToId(zelt::IdToLetters(id)));
}
BENCHMARK(BM_IdLettersRoundTrip);

} // namespace
