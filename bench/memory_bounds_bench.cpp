// The resident memory of what the line and the peers can make the program
// hold, one case a process (the program runs itself again for each):
// - a receive display fed in reads of one size: the program's own text-box
//   view on a QPlainTextEdit of the terminal displays' maximum length, at a
//   width, taking ZELT_FEED_MIB (24) MiB through AppendTextNormalised as the
//   text terminal does; the box's length and the resident memory at the end;
// - a peer handing the primary text terminal lines of 16,000 characters while
//   the port's far end reads nothing (a fake comm control never drained), in
//   the program's main window: the resident memory after each 16 MiB offered,
//   up to ZELT_QUEUE_MIB (64), and how many lines the terminal took.
// The figures go in the closing notes; no goal is checked here.
#include "app/programwindows.h"
#include "comm/classcomm.h"
#include "residentmemory.h"
#include "shell/mdimain.h"
#include "shell/textboxview.h"
#include "shell/windowcatalog.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"
#include "terminal/formhextext.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProcess>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace zelt;

using zelt::bench::ResidentMiB;

long EnvNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::atol(text);
}

// Reads of `read` bytes: lines of 98 letters and CR LF, cut wherever the read ends.
int RunDisplay(int argc, char** argv, int widthPixels, size_t read)
{
    QApplication app(argc, argv);
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setUndoRedoEnabled(false);
    edit.resize(widthPixels, 204);
    edit.show();
    app.processEvents();
    PlainTextBoxView box(&edit, 256 * 1024);
    const double start = ResidentMiB();
    const size_t total = static_cast<size_t>(EnvNumber("ZELT_FEED_MIB", 24)) * 1024 * 1024;
    size_t position = 0;
    size_t most = 0;
    for (size_t n = 0; position < total; ++n) {
        std::string text(read, ' ');
        for (char& c : text) {
            const size_t inLine = position++ % 100;
            c = inLine == 98 ? '\r' : inLine == 99 ? '\n' : static_cast<char>('a' + (position / 100) % 26);
        }
        AppendTextNormalised(box, text, false, true);
        if (box.TextLength() > most) most = box.TextLength();
        if (n % 64 == 0) app.processEvents();
    }
    app.processEvents();
    std::printf("display %4d px, reads of %6zu: fed %zu MiB, box at the end %zu, at most %zu, RSS %.1f -> %.1f MiB\n",
                widthPixels, read, total >> 20, box.TextLength(), most, start, ResidentMiB());
    return 0;
}

int RunQueue(int argc, char** argv)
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
    main->Catalog().Open("PrimaryTextTerminal");
    auto* form = qobject_cast<formHexText*>(main->Catalog().Existing("PrimaryTextTerminal"));
    if (form == nullptr || !form->loaded) {
        std::fprintf(stderr, "the terminal did not open\n");
        return 1;
    }
    app.processEvents();
    const std::string line(16000, 'A');
    const long most = EnvNumber("ZELT_QUEUE_MIB", 64);
    std::printf("queue: RSS %.1f MiB with the terminal open\n", ResidentMiB());
    long taken = 0;
    long refused = 0;
    size_t offered = 0;
    for (long mib = 16; mib <= most; mib += 16) {
        while (offered < static_cast<size_t>(mib) * 1024 * 1024) {
            if (form->LinkExecute(line)) {
                ++refused;
            } else {
                ++taken;
            }
            offered += line.size() + 2;
            // The fake control's records are the test's, not the program's.
            control.sets.clear();
            if (offered % (64 * 16002) < 16002) app.processEvents();
        }
        app.processEvents();
        std::printf("queue: %3ld MiB offered, %ld lines taken, %ld refused, RSS %.1f MiB\n", mib, taken, refused,
                    ResidentMiB());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 4 && std::string(argv[1]) == "display")
        return RunDisplay(argc, argv, std::atoi(argv[2]), static_cast<size_t>(std::atol(argv[3])));
    if (argc >= 2 && std::string(argv[1]) == "queue") return RunQueue(argc, argv);
    // Each case in a process of its own, so that none starts on another's heap.
    const struct {
        const char* width;
        const char* read;
    } displays[] = {{"524", "1536"}, {"524", "2048"}, {"524", "4096"}, {"24", "102"}};
    int status = 0;
    const QString self = QString::fromLocal8Bit(argv[0]);
    for (const auto& d : displays) {
        status |= QProcess::execute(self, {QStringLiteral("display"), QString::fromLatin1(d.width),
                                           QString::fromLatin1(d.read)});
    }
    status |= QProcess::execute(self, {QStringLiteral("queue")});
    return status == 0 ? 0 : 1;
}
