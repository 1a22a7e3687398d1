// ZMODEM upload throughput: 4 MiB sent to lrzsz's rz over a pseudo-terminal
// (no baud limit) by our sender through the serial comm control, and in the
// same run by lrzsz's sz to rz over another pseudo-terminal. Each figure is the
// file size over the time until the sender has finished; the upload should
// reach at least half of sz's rate (the "ratio" counter). Also: how soon a
// download from sz ends after sz has exited.
#include "core/appfolders.h"
#include "lrzszpeer.h"
#include "platform/serialcommcontrol.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using zelt::test::PeerProcess;
using zelt::test::PtyLine;
using zelt::test::TempDir;

constexpr size_t kFileSize = 4 * 1024 * 1024;
constexpr qint64 kCapMs = 60000;

QApplication& App()
{
    static int argc = 1;
    static char name[] = "zelt-bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// A file of random bytes in the folder; its path.
// The program's settings folder, a temporary one, for the life of the object;
// the application is up.
struct ProgramSettings {
    ProgramSettings()
    {
        App();
        zelt::SetProgramFolder(dir.path());
        zelt::SetProgramFileName("zelt");
    }
    ~ProgramSettings()
    {
        zelt::SetProgramFolder("");
        zelt::SetProgramFileName("");
    }
    TempDir dir;
};

std::string RandomFile(const TempDir& dir, const std::string& name = "image.bin", size_t size = kFileSize,
                       unsigned seed = 1)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    TempDir::WriteFile(dir.file(name), bytes);
    return dir.file(name);
}

// Seconds our sender takes to send the file to rz; negative when it failed.
double UploadToRz(const TempDir& settings, const std::string& file)
{
    PtyLine line;
    TempDir target;
    TempDir::WriteFile(settings.file("zelt.ini"), "[Port Devices]\nCom1=" + line.slaveName() + "\n");
    PeerProcess rz({"rz", "-q"}, line.masterFd(), target.path());
    zelt::SerialCommControl control;
    if (!control.SetPortNumber(1).ok() || !control.SetPortOpen(true).ok()) return -1;
    QElapsedTimer clock;
    clock.start();
    if (!control.SetUploadFileName(file).ok()) return -1;
    while (control.TransferStatus().value == 7 && !clock.hasExpired(kCapMs)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return control.TransferStatus().value == 0 ? seconds : -1;
}

// Seconds sz takes to send the file to rz; negative when it failed.
double SzToRz(const std::string& folder)
{
    PtyLine line;
    TempDir target;
    PeerProcess rz({"rz", "-q"}, line.masterFd(), target.path());
    QElapsedTimer clock;
    clock.start();
    PeerProcess sz({"sz", "-q", "image.bin"}, line.slaveFd(), folder);
    while (!sz.Ended() && !clock.hasExpired(kCapMs)) usleep(200);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return sz.Ended() && sz.exitCode() == 0 ? seconds : -1;
}

void BM_Zmodem4MiBUploadVersusSz(benchmark::State& state)
{
    const ProgramSettings program;
    const TempDir& settings = program.dir;
    TempDir source;
    const std::string file = RandomFile(source);
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const double upload = UploadToRz(settings, file);
        const double sz = SzToRz(source.path());
        if (upload < 0 || sz < 0) {
            state.SkipWithError(upload < 0 ? "the upload to rz failed" : "sz to rz failed");
            break;
        }
        state.SetIterationTime(upload);
        ours += upload;
        theirs += sz;
    }
    const double mib = static_cast<double>(kFileSize) / (1024 * 1024) * static_cast<double>(state.iterations());
    if (ours > 0 && theirs > 0) {
        state.counters["ours_MiB_per_s"] = mib / ours;
        state.counters["sz_MiB_per_s"] = mib / theirs;
        state.counters["ratio"] = theirs / ours; // our rate over sz's
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFileSize));
}
BENCHMARK(BM_Zmodem4MiBUploadVersusSz)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// How long after sz has exited a download from it through the serial comm
// control ends: 20 downloads of 64 KiB; each figure is the time from the
// first sight of sz's exit to the end of the download (0 when the download
// had ended first), polled every 0.2 ms. Goal: every one within 0.2 s.
struct EndGap {
    double seconds = -1; // negative: the download failed
};

EndGap DownloadFromSz(const TempDir& settings, const std::string& folder)
{
    constexpr qint64 kDownloadCapMs = 15000;
    PtyLine line;
    TempDir target;
    PeerProcess sz({"sz", "-q", "small.bin"}, line.masterFd(), folder);
    TempDir::WriteFile(settings.file("zelt.ini"), "[Port Devices]\nCom1=" + line.slaveName() + "\n");
    zelt::SerialCommControl control;
    if (!control.SetPortNumber(1).ok() || !control.SetPortOpen(true).ok()) return {};
    if (!control.SetDownloadFolder(target.path()).ok()) return {};
    QElapsedTimer clock;
    clock.start();
    qint64 szEnded = -1;
    qint64 downloadEnded = -1;
    while ((szEnded < 0 || downloadEnded < 0) && !clock.hasExpired(kDownloadCapMs)) {
        QCoreApplication::processEvents();
        if (szEnded < 0 && sz.Ended()) szEnded = clock.nsecsElapsed();
        if (downloadEnded < 0 && control.TransferStatus().value != 7) downloadEnded = clock.nsecsElapsed();
        if (szEnded < 0 || downloadEnded < 0) usleep(200);
    }
    if (szEnded < 0 || downloadEnded < 0 || control.TransferStatus().value != 0 || sz.exitCode() != 0) return {};
    return {static_cast<double>(std::max<qint64>(downloadEnded - szEnded, 0)) / 1e9};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ZmodemDownloadEndAfterSz(benchmark::State& state)
{
    const ProgramSettings program;
    const TempDir& settings = program.dir;
    TempDir source;
    RandomFile(source, "small.bin", 64 * 1024, 2);
    std::vector<double> ours;
    for (auto _ : state) {
        const EndGap gap = DownloadFromSz(settings, source.path());
        if (gap.seconds < 0) {
            state.SkipWithError("the download from sz failed");
            break;
        }
        state.SetIterationTime(gap.seconds);
        ours.push_back(gap.seconds);
    }
    if (!ours.empty()) {
        state.counters["within_0_2s"] =
            static_cast<double>(std::count_if(ours.begin(), ours.end(), [](double s) { return s <= 0.2; }));
        state.counters["median_s"] = Median(ours);
        state.counters["max_s"] = *std::max_element(ours.begin(), ours.end());
    }
}
BENCHMARK(BM_ZmodemDownloadEndAfterSz)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
