// Asking for many different boxes in one tick (a flood of peers' requests,
// each with a box of its own text): every box waits, and each one asked for
// is first looked for among those waiting. Today's queue finds a box already
// waiting through a count beside the line; the previous way, the reference in
// the same run, scanned the line.
#define MESSAGE_QUEUE_WAY todays_messages
#include "messagequeueway.h"

#ifdef ZELT_BENCH_PREVIOUS_WAY
#include "previousmessages.h"
#endif

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> DifferentTexts(int64_t count)
{
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(count));
    for (int64_t n = 0; n < count; ++n)
        texts.push_back("The line holds " + std::to_string(255 + n) + " bytes; one frame carries at most 254.");
    return texts;
}

void BM_QueueDifferentBoxes_Today(benchmark::State& state)
{
    const std::vector<std::string> texts = DifferentTexts(state.range(0));
    todays_messages::Install();
    for (auto _ : state) {
        todays_messages::QueueInOneTick(texts);
        state.PauseTiming();
        todays_messages::ShowWaiting();
        state.ResumeTiming();
    }
    todays_messages::Uninstall();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueueDifferentBoxes_Today)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

#ifdef ZELT_BENCH_PREVIOUS_WAY
void BM_QueueDifferentBoxes_PreviousWay(benchmark::State& state)
{
    const std::vector<std::string> texts = DifferentTexts(state.range(0));
    previous_messages::Install();
    for (auto _ : state) {
        previous_messages::QueueInOneTick(texts);
        state.PauseTiming();
        previous_messages::ShowWaiting();
        state.ResumeTiming();
    }
    previous_messages::Uninstall();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueueDifferentBoxes_PreviousWay)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
