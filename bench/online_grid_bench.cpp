// The online diagnostics window under a burst: 1 MB of raw diagnostic packets
// taken in as fast as they come, in 4096-byte chunks, one chunk per event, in
// the scroll display at its 2048-row bound. Prints the time to take it all in
// and the event loop's latency, measured as the lateness of a 20 ms timer
// (p99 and the worst). The reference in the same run is the grid work of
// before: the same window handed each packet as a chunk of its own, so that
// every record inserts a row, removes the oldest and scrolls; it takes the
// first ZELT_REFERENCE_KB of the burst (default 256) and its time is scaled to
// 1 MB. The window is the program's, in its main window, on a fake comm
// control (offscreen platform by default).
#include "app/programwindows.h"
#include "benchclock.h"
#include "latencyprobe.h"
#include "comm/classcomm.h"
#include "diagnostics/formonline.h"
#include "model/alarmfilter.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/mdimain.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::bench;

constexpr size_t kBurstBytes = 1024 * 1024;
constexpr size_t kChunk = 4096;
constexpr int kProbeMs = 20;

// Valid packets of 256 units, exact and truncated in turn, readings stepping.
std::string Packets(size_t bytes)
{
    std::string stream;
    stream.reserve(bytes + kRawDiagPacketSize);
    for (int n = 0; stream.size() < bytes; ++n) {
        RawDiagPacket p = {static_cast<uint8_t>(n % 2 == 0 ? 0 : 16), static_cast<uint8_t>(n % 256),
                           static_cast<uint8_t>(60 + n % 40), static_cast<uint8_t>(20 + n % 5), 120, 0, 0, 0, 0};
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < p.size(); ++i) sum += p[i];
        p[8] = static_cast<uint8_t>((0u - sum) & 255);
        stream.append(p.begin(), p.end());
    }
    stream.resize(bytes - bytes % kRawDiagPacketSize);
    return stream;
}

struct Result {
    double seconds = 0;
    double p99Ms = 0;
    double worstMs = 0;
};

// Hands the stream to `take` one chunk per event while a 20 ms timer notes
// how late it fires.
Result Run(const std::string& stream, const std::function<void(std::string_view)>& take)
{
    LatencyProbe probe(kProbeMs);
    QEventLoop loop;
    QTimer turn;
    size_t at = 0;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (at < stream.size()) take(std::string_view(stream).substr(at, kChunk));
        at += kChunk;
        if (at >= stream.size()) {
            turn.stop();
            loop.quit();
        }
    });
    const double start = WallSeconds();
    probe.Start();
    turn.start(0);
    loop.exec();
    QApplication::processEvents();
    Result result;
    result.seconds = WallSeconds() - start;
    probe.Stop();
    result.p99Ms = probe.P99Ms();
    result.worstMs = probe.WorstMs();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int repeats = 3;
    size_t referenceBytes = 256 * 1024;
    if (const char* text = std::getenv("ZELT_REPEATS")) repeats = std::max(1, std::atoi(text));
    if (const char* text = std::getenv("ZELT_REFERENCE_KB"))
        referenceBytes = std::clamp<size_t>(static_cast<size_t>(std::atol(text)) * 1024, kChunk, kBurstBytes);
    QApplication app(argc, argv);

    test::RecordingMessageService messages;
    test::FakeCommControl control;
    test::FakeTickTimer tick;
    PrimaryPort().InitCommCtrl(control, 0, 1, tick);
    AlarmLimits = {-100, -40, 0, 50, 11, 15, 1, 4, 1, 4};
    FilterLimits = {-255, 0, -128, 127, 0, 25.5f, 0, 25.5f, 0, 25.5f};

    auto main = std::make_unique<MDIMain>();
    RegisterProgramWindows(main->Catalog());
    main->show();
    main->Catalog().Open("formOnLine");
    app.processEvents();
    auto* form = qobject_cast<formOnLine*>(main->Catalog().Form("formOnLine"));
    auto* reader = qobject_cast<formParmsGetCurrent*>(main->Catalog().Form("formParmsGetCurrent"));
    if (form == nullptr || reader == nullptr) {
        std::fprintf(stderr, "the online diagnostics window did not open\n");
        return 1;
    }
    // No modem answers: the window takes packets at the port's rate.
    reader->DeRegisterForParms(*form);
    reader->Unload();
    form->Show();
    form->UpdateParms(false);
    app.processEvents();

    const std::string burst = Packets(kBurstBytes);
    const std::string start = Packets(2048 * kRawDiagPacketSize);
    const auto atBound = [&] {
        form->buttonClear_Click();
        form->RxRawData(start); // the grid at its 2048 rows
        app.processEvents();
    };
    std::vector<double> seconds, p99, worst, referenceSeconds, referenceP99, referenceWorst;
    for (int r = 0; r < repeats; ++r) {
        atBound();
        const Result chunked = Run(burst, [&](std::string_view chunk) { form->RxRawData(std::string(chunk)); });
        atBound();
        const Result perRecord = Run(burst.substr(0, referenceBytes), [&](std::string_view chunk) {
            for (size_t at = 0; at < chunk.size(); at += kRawDiagPacketSize)
                form->RxRawData(std::string(chunk.substr(at, kRawDiagPacketSize)));
        });
        const double scale = static_cast<double>(kBurstBytes) / static_cast<double>(referenceBytes);
        seconds.push_back(chunked.seconds);
        p99.push_back(chunked.p99Ms);
        worst.push_back(chunked.worstMs);
        referenceSeconds.push_back(perRecord.seconds * scale);
        referenceP99.push_back(perRecord.p99Ms);
        referenceWorst.push_back(perRecord.worstMs);
        std::printf("run %d: 1 MB in %.2f s, latency p99 %.1f ms, worst %.1f ms; per record: %.2f s for %zu KB "
                    "(%.1f s a MB), p99 %.1f ms, worst %.1f ms\n",
                    r + 1, chunked.seconds, chunked.p99Ms, chunked.worstMs, perRecord.seconds, referenceBytes / 1024,
                    referenceSeconds.back(), perRecord.p99Ms, perRecord.worstMs);
    }
    std::printf("1 MB of packets, chunked rows: %.2f s (goal 5 s), event-loop latency p99 %.1f ms (goal 50 ms), "
                "worst %.1f ms (medians of %d)\n",
                Median(seconds), Median(p99), Median(worst), repeats);
    std::printf("per-record rows (before): %.2f s a MB, p99 %.1f ms, worst %.1f ms: chunked takes %.2fx the time\n",
                Median(referenceSeconds), Median(referenceP99), Median(referenceWorst),
                Median(seconds) / Median(referenceSeconds));
    std::printf("rows in use %d, records %zu\n", form->UsedRows(), form->Records().Count());

    main.reset();
    PrimaryPort().ResetCommState();
    PrimaryPort().ReleaseCommCtrl();
    return 0;
}
