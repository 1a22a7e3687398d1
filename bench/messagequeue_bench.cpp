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

// The operations of one way of the queue.
struct QueueWay {
    void (*install)();
    void (*queueInOneTick)(const std::vector<std::string>&);
    void (*showWaiting)();
    void (*uninstall)();
};

void QueueDifferentBoxes(benchmark::State& state, const QueueWay& way)
{
    const std::vector<std::string> texts = DifferentTexts(state.range(0));
    way.install();
    for (auto _ : state) {
        way.queueInOneTick(texts);
        state.PauseTiming();
        way.showWaiting();
        state.ResumeTiming();
    }
    way.uninstall();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(QueueDifferentBoxes, Today,
                  QueueWay{todays_messages::Install, todays_messages::QueueInOneTick, todays_messages::ShowWaiting,
                           todays_messages::Uninstall})
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
#ifdef ZELT_BENCH_PREVIOUS_WAY
BENCHMARK_CAPTURE(QueueDifferentBoxes, PreviousWay,
                  QueueWay{previous_messages::Install, previous_messages::QueueInOneTick,
                           previous_messages::ShowWaiting, previous_messages::Uninstall})
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
