// ZMODEM upload throughput: 4 MiB sent to lrzsz's rz over a pseudo-terminal
// (no baud limit) by our sender through the serial comm control, and in the
// same run by lrzsz's sz to rz over another pseudo-terminal. Each figure is the
// file size over the time until the sender has finished; the upload should
// reach at least half of sz's rate (the "ratio" counter).
#include "core/appfolders.h"
#include "lrzszpeer.h"
#include "platform/serialcommcontrol.h"
#include "support/tempdir.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <random>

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

std::string RandomFile(const TempDir& dir)
{
    std::mt19937 random(1);
    std::string bytes(kFileSize, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    TempDir::WriteFile(dir.file("image.bin"), bytes);
    return dir.file("image.bin");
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
    App();
    TempDir settings;
    zelt::SetProgramFolder(settings.path());
    zelt::SetProgramFileName("zelt");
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
    zelt::SetProgramFolder("");
    zelt::SetProgramFileName("");
}
BENCHMARK(BM_Zmodem4MiBUploadVersusSz)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
