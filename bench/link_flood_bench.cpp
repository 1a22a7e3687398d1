// Peers flooding the link: N peers (8, then 60) send the primary text
// terminal execute strings as fast as the program takes them, each a line out
// of the port and onto the display, reading the answers as they come. While
// they flood, the event loop's latency is measured as the lateness of a 20 ms
// timer (p99 and the worst), a newcomer's Initiate is timed once a second,
// and the answers each peer had are counted (every peer served: the fewest
// of any peer). First, a peer alone (an automation script) sends its execute
// strings, each after the answer of the one before (round trips) and then all
// at once (pipelined): requests a second and the main window's repaints. The
// reference in the same run handles every whole request a peer has before it
// returns to the event loop, as the link did before; today's link handles a
// few a turn when other peers wait. The window is the program's, in its main
// window, on a fake comm control (offscreen platform by default).
#include "app/programwindows.h"
#include "benchclock.h"
#include "latencyprobe.h"
#include "comm/classcomm.h"
#include "platform/localsocketlink.h"
#include "shell/mdimain.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"

#include <QApplication>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::bench;

constexpr int kProbeMs = 20;
constexpr int kBatch = 32; // requests a peer writes before it looks for answers
constexpr double kNewcomerSeconds = 10;
constexpr int kLoneRoundTrips = 2000;
constexpr int kLonePipelined = 10000;
constexpr int kLoneRuns = 7;

// A flooding peer in a thread of its own: Initiate, then execute strings
// without end, counting the answers.
class Flooder {
public:
    Flooder(std::string path, std::atomic<bool>& stop) : path_(std::move(path)), stop_(stop) {}

    void Start()
    {
        thread_.reset(QThread::create([this] { Run(); }));
        thread_->start();
    }
    void Join() { thread_->wait(); }
    bool Ended() const { return thread_->isFinished(); }
    int64_t Answers() const { return answers_.load(); }

private:
    void Run()
    {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path_));
        if (!socket.waitForConnected(60000)) return;
        LinkFrameReader reader;
        const auto take = [&](int waitMs) {
            if (!socket.isOpen()) return;
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs)) return;
            const QByteArray bytes = socket.readAll();
            reader.Append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            while (reader.Next()) answers_.fetch_add(1);
        };
        const std::string initiate = EncodeLinkMessage({LinkOp::Initiate, "EngTerminalPrimary", {}});
        socket.write(initiate.data(), static_cast<qint64>(initiate.size()));
        while (!stop_.load() && answers_.load() == 0 && socket.state() == QLocalSocket::ConnectedState) take(100);
        std::string batch;
        for (int i = 0; i < kBatch; ++i) batch += EncodeLinkMessage({LinkOp::Execute, {}, "AT+FLOOD"});
        while (!stop_.load() && socket.state() == QLocalSocket::ConnectedState) {
            socket.write(batch.data(), static_cast<qint64>(batch.size()));
            while (socket.bytesToWrite() > 0 && !stop_.load() && socket.state() == QLocalSocket::ConnectedState) {
                socket.waitForBytesWritten(50);
                take(0);
            }
            take(0);
        }
        socket.abort();
    }

    std::string path_;
    std::atomic<bool>& stop_;
    std::atomic<int64_t> answers_{0};
    std::unique_ptr<QThread> thread_;
};

// A peer alone: its Initiate, then `count` execute strings, each after the
// answer of the one before (round trips) or written in batches while the
// answers are read (pipelined); the time from the first execute string to
// the last answer.
class LonePeer {
public:
    LonePeer(std::string path, bool pipelined, int count) : path_(std::move(path)), pipelined_(pipelined), count_(count)
    {
    }
    void Start()
    {
        thread_.reset(QThread::create([this] { Run(); }));
        thread_->start();
    }
    bool Done() const { return thread_->isFinished(); }
    void Join() { thread_->wait(); }
    int64_t Answers() const { return answers_; }
    double Seconds() const { return seconds_; }

private:
    void Run()
    {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path_));
        if (!socket.waitForConnected(60000)) return;
        LinkFrameReader reader;
        int64_t answers = 0;
        const auto take = [&](int waitMs) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs)) return;
            const QByteArray bytes = socket.readAll();
            reader.Append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            while (reader.Next()) ++answers;
        };
        const auto connected = [&] { return socket.state() == QLocalSocket::ConnectedState; };
        const std::string initiate = EncodeLinkMessage({LinkOp::Initiate, "EngTerminalPrimary", {}});
        socket.write(initiate.data(), static_cast<qint64>(initiate.size()));
        while (answers == 0 && connected()) take(100);
        answers = 0;
        const std::string one = EncodeLinkMessage({LinkOp::Execute, {}, "AT+SCRIPT"});
        const double start = WallSeconds();
        if (pipelined_) {
            for (int sent = 0; sent < count_ && connected();) {
                const int batch = std::min(kBatch, count_ - sent);
                std::string bytes;
                for (int i = 0; i < batch; ++i) bytes += one;
                socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
                sent += batch;
                while (socket.bytesToWrite() > 0 && connected()) {
                    socket.waitForBytesWritten(50);
                    take(0);
                }
                take(0);
            }
            while (answers < count_ && connected()) take(100);
        } else {
            for (int sent = 0; sent < count_ && connected(); ++sent) {
                socket.write(one.data(), static_cast<qint64>(one.size()));
                socket.flush();
                while (answers <= sent && connected()) take(100);
            }
        }
        seconds_ = WallSeconds() - start;
        answers_ = answers;
        socket.abort();
    }

    std::string path_;
    bool pipelined_;
    int count_;
    int64_t answers_ = 0;
    double seconds_ = 0;
    std::unique_ptr<QThread> thread_;
};

// Counts the repaints of a window.
class RepaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) ++repaints;
        return QObject::eventFilter(watched, event);
    }
    int64_t repaints = 0;
};

struct LoneResult {
    double perSecond = 0;
    int64_t answers = 0;
    int64_t repaints = 0;
};

LoneResult RunLonePeer(const std::string& path, bool pipelined, int count, QWidget& window)
{
    RepaintCounter counter;
    window.installEventFilter(&counter);
    LonePeer peer(path, pipelined, count);
    peer.Start();
    while (!peer.Done()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    peer.Join();
    window.removeEventFilter(&counter);
    // The conversation ends before the next run.
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    LoneResult result;
    result.answers = peer.Answers();
    result.perSecond = peer.Seconds() > 0 ? static_cast<double>(peer.Answers()) / peer.Seconds() : 0;
    result.repaints = counter.repaints;
    return result;
}

// A newcomer: the time from its connecting to the answer of its Initiate,
// in milliseconds (-1: none within kNewcomerSeconds).
class Newcomer {
public:
    explicit Newcomer(std::string path) : path_(std::move(path)) {}
    void Start()
    {
        thread_.reset(QThread::create([this] { Run(); }));
        thread_->start();
    }
    bool Done() const { return thread_->isFinished(); }
    void Join() { thread_->wait(); }
    double Ms() const { return ms_; }

private:
    void Run()
    {
        const double start = WallSeconds();
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path_));
        if (!socket.waitForConnected(static_cast<int>(kNewcomerSeconds * 1000))) return;
        const std::string initiate = EncodeLinkMessage({LinkOp::Initiate, "EngTerminalPrimary", {}});
        socket.write(initiate.data(), static_cast<qint64>(initiate.size()));
        socket.waitForBytesWritten(static_cast<int>(kNewcomerSeconds * 1000));
        LinkFrameReader reader;
        while (WallSeconds() - start < kNewcomerSeconds && socket.state() == QLocalSocket::ConnectedState) {
            if (!socket.waitForReadyRead(100)) continue;
            const QByteArray bytes = socket.readAll();
            reader.Append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
            if (reader.Next()) {
                ms_ = (WallSeconds() - start) * 1000;
                break;
            }
        }
        socket.abort();
    }

    std::string path_;
    double ms_ = -1;
    std::unique_ptr<QThread> thread_;
};

struct Result {
    double p99Ms = 0;
    double worstMs = 0;
    int64_t fewest = 0;   // answers of the least served peer
    int64_t total = 0;    // answers of all peers
    double newcomerWorstMs = 0;
    int newcomers = 0;
    int newcomersUnserved = 0;
};

Result Flood(const std::string& path, int peers, double seconds)
{
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<Flooder>> flooders;
    for (int i = 0; i < peers; ++i) {
        flooders.push_back(std::make_unique<Flooder>(path, stop));
        flooders.back()->Start();
    }
    LatencyProbe probe(kProbeMs);
    std::vector<std::unique_ptr<Newcomer>> newcomers;
    QTimer newcomerTimer;
    QObject::connect(&newcomerTimer, &QTimer::timeout, [&] {
        newcomers.push_back(std::make_unique<Newcomer>(path));
        newcomers.back()->Start();
    });
    const double start = WallSeconds();
    probe.Start();
    newcomerTimer.start(1000);
    while (WallSeconds() - start < seconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    newcomerTimer.stop();
    // The last newcomers are served before the flood ends.
    while (!std::all_of(newcomers.begin(), newcomers.end(), [](const auto& n) { return n->Done(); }))
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    probe.Stop();
    stop = true;
    const auto allEnded = [&] {
        return std::all_of(flooders.begin(), flooders.end(), [](const auto& f) { return f->Ended(); });
    };
    while (!allEnded()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto& flooder : flooders) flooder->Join();
    Result result;
    result.fewest = INT64_MAX;
    for (const auto& flooder : flooders) {
        result.fewest = std::min(result.fewest, flooder->Answers());
        result.total += flooder->Answers();
    }
    for (const auto& newcomer : newcomers) {
        newcomer->Join();
        ++result.newcomers;
        if (newcomer->Ms() < 0) ++result.newcomersUnserved;
        result.newcomerWorstMs = std::max(result.newcomerWorstMs, newcomer->Ms());
    }
    result.p99Ms = probe.P99Ms();
    result.worstMs = probe.WorstMs();
    // The conversations end before the next run.
    for (int i = 0; i < 100; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return result;
}

void Print(const char* name, const Result& r)
{
    std::printf("  %-12s latency p99 %7.1f ms, worst %7.1f ms; answers %lld (fewest of a peer %lld); "
                "newcomers %d: %d unserved within 10 s",
                name, r.p99Ms, r.worstMs, static_cast<long long>(r.total), static_cast<long long>(r.fewest),
                r.newcomers, r.newcomersUnserved);
    if (r.newcomersUnserved < r.newcomers) std::printf(", the worst served in %.0f ms", r.newcomerWorstMs);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double seconds = 4;
    if (const char* text = std::getenv("ZELT_FLOOD_SECONDS")) seconds = std::max(1.0, std::atof(text));
    QApplication app(argc, argv);
    // A runtime folder of the run's own, for the sockets.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());

    test::RecordingMessageService messages;
    test::FakeCommControl control;
    test::FakeTickTimer tick;
    PrimaryPort().InitCommCtrl(control, 0, 1, tick);
    LinkServer server("zeltbench");
    LocalSocketLinkTransport transport;
    SetProgramLink(&server, &transport);

    auto main = std::make_unique<MDIMain>();
    RegisterProgramWindows(main->Catalog());
    main->show();
    main->Catalog().Open("PrimaryTextTerminal");
    app.processEvents();
    if (main->Catalog().Existing("PrimaryTextTerminal") == nullptr) {
        std::fprintf(stderr, "the text terminal did not open\n");
        return 1;
    }

    struct Side {
        const char* name;
        LinkWorkSlice slice;
    };
    const Side sides[] = {{"a turn", LinkWorkSlice{}}, {"all (before)", LinkWorkSlice{INT_MAX, INT_MAX}}};

    // A peer alone, each side in turn, kLoneRuns times; the median of each.
    for (const bool pipelined : {false, true}) {
        const int count = pipelined ? kLonePipelined : kLoneRoundTrips;
        std::printf("a peer alone, %d terminal executes %s, the median of %d runs:\n", count,
                    pipelined ? "pipelined" : "as round trips", kLoneRuns);
        std::vector<LoneResult> runs[2];
        for (int run = 0; run < kLoneRuns; ++run) {
            for (size_t side = 0; side < 2; ++side) {
                LocalSocketLinkListener listener(server, nullptr, sides[side].slice);
                std::string error;
                if (!listener.Listen(error)) {
                    std::fprintf(stderr, "no link: %s\n", error.c_str());
                    return 1;
                }
                control.wire.clear();
                runs[side].push_back(RunLonePeer(listener.SocketPath(), pipelined, count, *main));
            }
        }
        LoneResult median[2];
        for (size_t side = 0; side < 2; ++side) {
            std::vector<LoneResult>& r = runs[side];
            std::sort(r.begin(), r.end(), [](const LoneResult& a, const LoneResult& b) { return a.perSecond < b.perSecond; });
            median[side] = r[r.size() / 2];
            std::printf("  %-12s %8.0f requests/s (runs:", sides[side].name, median[side].perSecond);
            for (const LoneResult& one : r) std::printf(" %.0f", one.perSecond);
            std::printf("); answers %lld of %d; window repaints %lld\n", static_cast<long long>(median[side].answers),
                        count, static_cast<long long>(median[side].repaints));
        }
        std::printf("  requests/s: a turn against all %.2fx (goal 0.9x or more)\n",
                    median[1].perSecond > 0 ? median[0].perSecond / median[1].perSecond : 0.0);
    }

    for (const int peers : {8, 60}) {
        std::printf("%d peers flooding terminal executes for %.0f s:\n", peers, seconds);
        std::vector<Result> results;
        for (const Side& side : sides) {
            LocalSocketLinkListener listener(server, nullptr, side.slice);
            std::string error;
            if (!listener.Listen(error)) {
                std::fprintf(stderr, "no link: %s\n", error.c_str());
                return 1;
            }
            control.wire.clear();
            results.push_back(Flood(listener.SocketPath(), peers, seconds));
            Print(side.name, results.back());
        }
        std::printf("  p99 latency: a turn %.1f ms (goal 50 ms) against all %.1f ms: %.2fx; answers %.2fx\n",
                    results[0].p99Ms, results[1].p99Ms,
                    results[1].p99Ms > 0 ? results[0].p99Ms / results[1].p99Ms : 0.0,
                    results[1].total > 0 ? static_cast<double>(results[0].total) / static_cast<double>(results[1].total)
                                         : 0.0);
    }

    main.reset();
    SetProgramLink(nullptr, nullptr);
    PrimaryPort().ResetCommState();
    PrimaryPort().ReleaseCommCtrl();
    return 0;
}
