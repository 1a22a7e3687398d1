// A text terminal's receive display under a busy port, against a plain
// QPlainTextEdit terminal in the same run. The terminal's display is the
// program's text-box view with the appends of the terminal window (each chunk
// appended as it stands, the front trimmed at 80 % of 256 KiB); the reference
// appends each chunk at the end with a cursor and, at the same bound, removes
// its first lines with a cursor. Both boxes are shown at the terminal's design
// width with the event loop running (offscreen platform by default).
//
// - steady: a 115,200-baud stream, 11,520 bytes/s in lines of 80 characters,
//   into a box already at its bound; the figure is the processor time per
//   second of stream (ZELT_STEADY_SECONDS, default 4 s a run).
// - burst: 1 MB of such lines arriving as fast as possible in 4096-byte
//   chunks, one chunk per event; the figure is the time until all is shown.
// Each is repeated (ZELT_REPEATS, default 3), the two boxes taking turns; the
// medians and their ratios are printed.
#include "benchclock.h"
#include "plaindisplay.h"
#include "core/textutil.h"
#include "shell/textboxview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QPlainTextEdit>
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

constexpr long kMaxLength = 256 * 1024;
constexpr int kBoxWidthPixels = 524;  // 7860 twips at 15 twips a pixel
constexpr int kBoxHeightPixels = 250;
constexpr double kBytesPerSecond = 11520;
constexpr size_t kLineLength = 80;
constexpr size_t kBurstBytes = 1024 * 1024;
constexpr size_t kBurstChunk = 4096;

// Lines of 78 printable characters and CR LF, numbered so no two are alike.
std::string Lines(size_t bytes)
{
    std::string text;
    text.reserve(bytes + kLineLength);
    for (size_t n = 0; text.size() < bytes; ++n) {
        std::string line = std::to_string(n) + ": ";
        while (line.size() < kLineLength - 2) line += static_cast<char>('A' + (line.size() + n) % 26);
        text += line + "\r\n";
    }
    text.resize(bytes);
    return text;
}

QPlainTextEdit* NewBox()
{
    auto* box = new QPlainTextEdit;
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setReadOnly(true);
    box->resize(kBoxWidthPixels, kBoxHeightPixels);
    return box;
}

// A receiving display: takes one chunk as the port delivers it.
class Display {
public:
    virtual ~Display() = default;
    virtual void Take(const std::string& chunk) = 0;
    virtual QPlainTextEdit* Box() = 0;
};

// The terminal's display: the text-box view with the terminal's append.
class TerminalDisplay : public Display {
public:
    TerminalDisplay() : box_(NewBox()), view_(box_.get(), kMaxLength) {}
    void Take(const std::string& chunk) override { AppendTextNormalised(view_, chunk, false, true); }
    QPlainTextEdit* Box() override { return box_.get(); }

private:
    std::unique_ptr<QPlainTextEdit> box_;
    PlainTextBoxView view_;
};

// The plain terminal: a cursor append at the end; at 80 % of the bound the
// first lines holding as many characters as the terminal's trim leave.
class PlainDisplay : public Display {
public:
    PlainDisplay() : box_(NewBox())
    {
        box_->document()->setUndoRedoEnabled(false);
        trimCharacters_ = 32 * ((kBoxWidthPixels * 15 - 250) / 120);
    }
    void Take(const std::string& chunk) override { PlainAppend(*box_, chunk, kMaxLength, trimCharacters_); }
    QPlainTextEdit* Box() override { return box_.get(); }

private:
    std::unique_ptr<QPlainTextEdit> box_;
    int trimCharacters_;
};

// Runs the event loop until `done` answers true, calling `step` each turn.
void RunUntil(const std::function<bool()>& step)
{
    QEventLoop loop;
    QTimer turn;
    turn.setTimerType(Qt::PreciseTimer);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (!turn.isActive()) return;
        if (step()) {
            turn.stop();
            loop.quit();
        }
    });
    turn.start(0);
    loop.exec();
}

// Processor seconds per second of steady stream, the box filled to its bound first.
double Steady(Display& display, double seconds)
{
    display.Box()->show();
    const std::string fill = Lines(static_cast<size_t>(0.8 * kMaxLength));
    for (size_t at = 0; at < fill.size(); at += kBurstChunk) display.Take(fill.substr(at, kBurstChunk));
    QApplication::processEvents();
    const std::string stream = Lines(static_cast<size_t>(kBytesPerSecond * seconds) + kLineLength);
    const double cpuStart = ProcessCpuSeconds();
    const double wallStart = WallSeconds();
    size_t sentLines = 0;
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double elapsed = WallSeconds() - wallStart;
        const auto due = static_cast<size_t>(elapsed * kBytesPerSecond / kLineLength);
        for (; sentLines < due && (sentLines + 1) * kLineLength <= stream.size(); ++sentLines)
            display.Take(stream.substr(sentLines * kLineLength, kLineLength));
        if (elapsed >= seconds) loop.quit();
    });
    tick.start(2);
    loop.exec();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = WallSeconds() - wallStart;
    display.Box()->hide();
    return cpu / wall;
}

// Seconds until 1 MB in 4096-byte chunks, one per event, has been shown.
double Burst(Display& display)
{
    display.Box()->show();
    QApplication::processEvents();
    const std::string burst = Lines(kBurstBytes);
    const double start = WallSeconds();
    size_t at = 0;
    RunUntil([&] {
        display.Take(burst.substr(at, kBurstChunk));
        at += kBurstChunk;
        return at >= burst.size();
    });
    QApplication::processEvents(); // the last paint
    const double seconds = WallSeconds() - start;
    display.Box()->hide();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double seconds = 4;
    int repeats = 3;
    if (const char* text = std::getenv("ZELT_STEADY_SECONDS")) seconds = std::max(1.0, std::atof(text));
    if (const char* text = std::getenv("ZELT_REPEATS")) repeats = std::max(1, std::atoi(text));
    QApplication app(argc, argv);

    std::vector<double> steadyTerminal, steadyPlain, burstTerminal, burstPlain;
    for (int r = 0; r < repeats; ++r) {
        {
            PlainDisplay plain;
            steadyPlain.push_back(Steady(plain, seconds));
        }
        {
            TerminalDisplay terminal;
            steadyTerminal.push_back(Steady(terminal, seconds));
        }
        {
            TerminalDisplay terminal;
            burstTerminal.push_back(Burst(terminal));
        }
        {
            PlainDisplay plain;
            burstPlain.push_back(Burst(plain));
        }
        std::printf("run %d: steady %.2f %% / %.2f %% of a core, burst %.2f s / %.2f s (terminal / plain)\n", r + 1,
                    100 * steadyTerminal.back(), 100 * steadyPlain.back(), burstTerminal.back(), burstPlain.back());
    }
    const double steadyRatio = Median(steadyTerminal) / Median(steadyPlain);
    const double burstRatio = Median(burstTerminal) / Median(burstPlain);
    std::printf("steady 115,200-baud stream at the 256 KiB bound: terminal %.2f %%, plain %.2f %% of a core "
                "(medians of %d): ratio %.2fx (goal 1.1x)\n",
                100 * Median(steadyTerminal), 100 * Median(steadyPlain), repeats, steadyRatio);
    std::printf("1 MB burst: terminal %.2f s, plain %.2f s (medians of %d): ratio %.2fx (goal 1.5x)\n",
                Median(burstTerminal), Median(burstPlain), repeats, burstRatio);
    return 0;
}
