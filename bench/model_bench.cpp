#include "model/eepromimage.h"
#include "model/rangetables.h"

#include <benchmark/benchmark.h>

namespace {

// Programming a unit and reading it back: pack, checksum, unpack of one image.
void BM_EepromPackChecksumUnpack(benchmark::State& state)
{
    using namespace zelt;
    InitInfo7204(DefaultTransceiverCopy);
    InitInfo7214(DefaultTransceiverCopy);
    TransceiverRecord record = DefaultTransceiverCopy;
    record.RadioRange = 5;
    record.FrontEndAdj = {74, 127, 190};
    record.RssiTempTableId = 9000;
    for (int i = 0; i < kRssiTableSize; ++i) record.RssiLookup[i] = static_cast<int16_t>(i * 3);
    EepromImage image{};
    EepromParmsRecord unit;
    for (auto _ : state) {
        PackEepromV1(image, record);
        benchmark::DoNotOptimize(ImageChecksum(image, 0, kEepromChecksumIndex - 1));
        benchmark::DoNotOptimize(UnpackEepromV1(unit, image));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EepromPackChecksumUnpack);

} // namespace
