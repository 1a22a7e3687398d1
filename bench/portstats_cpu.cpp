// The processor time the program takes idle with both ports open on
// pseudo-terminals: the main window with its windows, both ports on real
// serial controls with their 50 ms polling timers, and the event loop left to
// run. In one run it takes turns of ZELT_CPU_SECONDS (6) each, ZELT_CPU_REPEATS
// (3) times: the main window alone; the port statistics window refreshing in
// the wake of the port polling, as built; and, as the reference, the same
// window refreshing on a 50 ms timer of its own. Prints each turn's CPU time
// as a share of one core, the medians and their ratios to the main window
// alone (goal: the statistics window within 1.15). Not a Google Benchmark:
// the figures are long idle runs, not repeated calls.
#include "app/programwindows.h"
#include "benchclock.h"
#include "comm/classcomm.h"
#include "platform/ptypair.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "shell/mdimain.h"
#include "support/recordingmessages.h"

#include "shell/windowcatalog.h"
#include "terminal/formcomstats.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using zelt::bench::Median;
using zelt::bench::ProcessCpuSeconds;
using zelt::bench::WallSeconds;

// The share of one core the process takes while the event loop runs idle.
double IdleCpuShare(int seconds)
{
    const double cpuStart = ProcessCpuSeconds();
    const double wallStart = WallSeconds();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return (ProcessCpuSeconds() - cpuStart) / (WallSeconds() - wallStart);
}

int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text ? std::max(1, std::atoi(text)) : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zelt;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int seconds = EnvNumber("ZELT_CPU_SECONDS", 6);
    const int repeats = EnvNumber("ZELT_CPU_REPEATS", 3);
    QApplication app(argc, argv);

    test::RecordingMessageService messages;
    test::PtyPair primaryPty;
    test::PtyPair secondaryPty;
    test::PortDeviceMap devices;
    devices.Map(1, primaryPty.slaveName());
    devices.Map(2, secondaryPty.slaveName());
    SerialCommControl primaryControl;
    SerialCommControl secondaryControl;
    QtTickTimer primaryTimer{50};
    QtTickTimer secondaryTimer{50};
    PrimaryPort().InitCommCtrl(primaryControl, 0, 1, primaryTimer);
    SecondaryPort().InitCommCtrl(secondaryControl, 1, 2, secondaryTimer);
    if (!PrimaryPort().OpenCommPort() || !SecondaryPort().OpenCommPort()) {
        std::fprintf(stderr, "could not open the pseudo-terminals\n");
        return 1;
    }

    auto main = std::make_unique<MDIMain>();
    RegisterProgramWindows(main->Catalog());
    main->show();
    app.processEvents();

    // The statistics window: closed (0), refreshing in the polling wake (1),
    // refreshing on a timer of its own (2).
    auto statistics = [&](int way) {
        if (way == 0) {
            if (auto* form = qobject_cast<formComStats*>(main->Catalog().Existing("formComStats"))) {
                form->buttonClose_Click();
            }
        } else {
            main->Catalog().Open("formComStats");
            auto* form = qobject_cast<formComStats*>(main->Catalog().Existing("formComStats"));
            if (form == nullptr || !form->loaded) return false;
            form->timerPolling.ShareTicks(way == 1);
        }
        app.processEvents();
        return true;
    };
    const char* names[3] = {"main window alone", "statistics, polling wake", "statistics, own timer (reference)"};
    std::vector<double> shares[3];
    for (int r = 0; r < repeats; ++r) {
        for (int way = 0; way < 3; ++way) {
            if (!statistics(way)) {
                std::fprintf(stderr, "could not open the statistics window\n");
                return 1;
            }
            shares[way].push_back(IdleCpuShare(seconds));
            std::printf("%-36s %6.2f %% of one core\n", names[way], 100.0 * shares[way].back());
        }
    }
    std::printf("ports open: %d %d; %d turns of %d s each\n", PrimaryPort().GetCommPortOpen(),
                SecondaryPort().GetCommPortOpen(), repeats, seconds);
    const double alone = Median(shares[0]);
    for (int way = 0; way < 3; ++way) {
        std::printf("median %-29s %6.2f %% of one core, ratio to the main window alone %.2f\n", names[way],
                    100.0 * Median(shares[way]), Median(shares[way]) / alone);
    }

    main.reset();
    for (classComm* port : {&PrimaryPort(), &SecondaryPort()}) {
        port->ResetCommState();
        port->ReleaseCommCtrl();
    }
    return 0;
}
