// The resident memory of a text terminal over a long session. ZELT_LINES
// (1,000,000) lines of 100 characters arrive on the port and as many go out
// through the transmit line, one of each in turn, in the program's main window
// on a fake comm control, the event loop running after every 100 lines. The
// figures: the resident memory with the window open and empty, when both
// displays first reach their 256 KiB bound, after the last line, and after the
// window has closed. The reference in the same run: the same lines appended to
// two plain QPlainTextEdits with undo off, of the displays' design sizes, each
// trimmed from the front at the same bound (bench/plaindisplay.h), beside the
// same main window. Each side runs in a process of its own (the program runs
// itself again), so that neither starts on the other's heap. Goals: the end
// within 10 MiB of the full-display figure, and within 1.2x the reference's.
#include "app/programwindows.h"
#include "comm/classcomm.h"
#include "plaindisplay.h"
#include "residentmemory.h"
#include "shell/mdimain.h"
#include "shell/windowcatalog.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"
#include "terminal/formhextext.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace zelt;

constexpr size_t kLineLength = 100;
constexpr int kLinesPerTurn = 100;
// The terminal's design client area is 7860 twips wide (524 pixels); its
// receive display is 3060 twips high, its transmit display 99 pixels.
constexpr int kDisplayWidth = 524;
constexpr int kRxHeight = 204;
constexpr int kTxHeight = 99;
constexpr int kTrimCharacters = 32 * ((kDisplayWidth * 15 - 250) / 120);

using zelt::bench::ResidentMiB;

// Line n: its number and letters, 100 characters, no two alike.
std::string Line(long n)
{
    std::string line = std::to_string(n) + ": ";
    while (line.size() < kLineLength) line += static_cast<char>('A' + (line.size() + static_cast<size_t>(n)) % 26);
    return line;
}

struct Figures {
    double start = 0;
    double full = 0;
    double end = 0;
    double closed = 0;
};

// One side of the run: `take` puts line n in and out; `filled`, asked after
// each line, answers whether both displays have been trimmed (the figure is
// read at the next turn of the event loop); `close` closes them.
Figures Stream(QApplication& app, long lines, const std::function<void(long)>& take,
               const std::function<bool()>& filled, const std::function<void()>& close)
{
    Figures figures;
    app.processEvents();
    figures.start = ResidentMiB();
    bool full = false;
    for (long n = 0; n < lines; ++n) {
        take(n);
        full = full || filled();
        if ((n + 1) % kLinesPerTurn != 0 && n + 1 != lines) continue;
        app.processEvents();
        if (full && figures.full == 0) figures.full = ResidentMiB();
    }
    app.processEvents();
    figures.end = ResidentMiB();
    close();
    app.processEvents();
    figures.closed = ResidentMiB();
    return figures;
}

// Watches a display's length: true once it has become shorter.
class TrimWatch {
public:
    explicit TrimWatch(QPlainTextEdit* box) : box_(box) {}
    bool Trimmed()
    {
        const int now = box_->document()->characterCount();
        trimmed_ = trimmed_ || now < last_;
        last_ = now;
        return trimmed_;
    }

private:
    QPlainTextEdit* box_;
    int last_ = 0;
    bool trimmed_ = false;
};

int RunSide(const std::string& side, long lines, int argc, char** argv)
{
    QApplication app(argc, argv);
    test::RecordingMessageService messages;
    test::FakeCommControl control;
    test::FakeTickTimer tick;
    PrimaryPort().InitCommCtrl(control, 0, 1, tick);
    auto main = std::make_unique<MDIMain>();
    RegisterProgramWindows(main->Catalog());
    main->show();
    app.processEvents();

    Figures figures;
    if (side == "terminal") {
        main->Catalog().Open("PrimaryTextTerminal");
        auto* form = qobject_cast<formHexText*>(main->Catalog().Existing("PrimaryTextTerminal"));
        if (form == nullptr || !form->loaded) {
            std::fprintf(stderr, "the terminal did not open\n");
            return 1;
        }
        TrimWatch rx(form->textRxedData);
        TrimWatch tx(form->textTxedData);
        size_t sentBytes = 0;
        figures = Stream(
            app, lines,
            [&](long n) {
                const std::string line = Line(n);
                control.Receive(line + "\r\n");
                form->textTxData->setText(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
                form->SendTxData();
                // The fake control's records are the test's, not the program's.
                sentBytes += control.wire.size();
                control.wire.clear();
                control.sets.clear();
                control.DrainOutput();
            },
            [&] { return rx.Trimmed() && tx.Trimmed(); }, [&] { form->buttonClose_Click(); });
        if (sentBytes != static_cast<size_t>(lines) * (kLineLength + 2)) {
            std::fprintf(stderr, "the port took %zu of %zu bytes\n", sentBytes,
                         static_cast<size_t>(lines) * (kLineLength + 2));
            return 1;
        }
    } else {
        auto widget = std::make_unique<QWidget>();
        auto* rxBox = new QPlainTextEdit(widget.get());
        auto* txBox = new QPlainTextEdit(widget.get());
        auto* layout = new QVBoxLayout(widget.get());
        for (QPlainTextEdit* box : {rxBox, txBox}) {
            box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
            box->setReadOnly(true);
            box->setUndoRedoEnabled(false);
            layout->addWidget(box);
        }
        rxBox->setFixedSize(kDisplayWidth, kRxHeight);
        txBox->setFixedSize(kDisplayWidth, kTxHeight);
        widget->show();
        TrimWatch rx(rxBox);
        TrimWatch tx(txBox);
        figures = Stream(
            app, lines,
            [&](long n) {
                const std::string line = Line(n);
                bench::PlainAppend(*rxBox, line + "\r\n", kTerminalDisplayMaxLength, kTrimCharacters);
                bench::PlainAppend(*txBox, "\r\n" + line, kTerminalDisplayMaxLength, kTrimCharacters);
            },
            [&] { return rx.Trimmed() && tx.Trimmed(); }, [&] { widget.reset(); });
    }
    std::printf("%.2f %.2f %.2f %.2f\n", figures.start, figures.full, figures.end, figures.closed);
    main.reset();
    PrimaryPort().ResetCommState();
    PrimaryPort().ReleaseCommCtrl();
    return 0;
}

// Runs one side in a process of its own and reads its figures.
bool RunOtherProcess(const char* program, const char* side, long lines, Figures& figures)
{
    const std::string command = std::string("'") + program + "' --side " + side + " " + std::to_string(lines);
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) return false;
    const int read = std::fscanf(output, "%lf %lf %lf %lf", &figures.start, &figures.full, &figures.end,
                                 &figures.closed);
    return pclose(output) == 0 && read == 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 4 && std::strcmp(argv[1], "--side") == 0) {
        int qtArgc = 1;
        return RunSide(argv[2], std::atol(argv[3]), qtArgc, argv);
    }
    long lines = 1000000;
    if (const char* text = std::getenv("ZELT_LINES")) lines = std::max(10000L, std::atol(text));
    // The main window's settings go to a folder of the run's own.
    const test::TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);

    Figures terminal;
    Figures plain;
    if (!RunOtherProcess(argv[0], "terminal", lines, terminal) || !RunOtherProcess(argv[0], "plain", lines, plain)) {
        std::fprintf(stderr, "a side of the run failed\n");
        return 1;
    }
    const auto show = [&](const char* name, const Figures& f) {
        std::printf("%s: resident %.1f MiB open, %.1f MiB when the displays are full, %.1f MiB after %ld lines in "
                    "and out (%+.1f MiB since full), %.1f MiB closed\n",
                    name, f.start, f.full, f.end, lines, f.end - f.full, f.closed);
    };
    show("terminal", terminal);
    show("plain QPlainTextEdit, undo off (reference)", plain);
    std::printf("end: terminal %.1f MiB, %+.1f MiB since full (goal 10 MiB); %.1f MiB against the reference's "
                "%.1f MiB: ratio %.2fx (goal 1.2x)\n",
                terminal.end, terminal.end - terminal.full, terminal.end, plain.end, terminal.end / plain.end);
    return 0;
}
