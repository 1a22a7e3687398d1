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

#include <cstdio>
#include <map>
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

// The console's report, keeping each run's time per box asked for, so that the
// ratio of the two ways can be printed after them.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const
    {
        for (const char* count : {"2000", "20000"}) {
            const auto today = seconds.find(std::string("QueueDifferentBoxes/Today/") + count);
            const auto previous = seconds.find(std::string("QueueDifferentBoxes/PreviousWay/") + count);
            if (today == seconds.end() || previous == seconds.end() || today->second <= 0) continue;
            std::printf("%s different boxes in one tick: today %.3f ms, previous way %.3f ms: ratio %.1fx\n", count,
                        today->second, previous->second, previous->second / today->second);
        }
    }

private:
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
