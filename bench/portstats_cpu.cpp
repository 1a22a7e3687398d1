// The processor time the program takes with both ports open on
// pseudo-terminals and the port statistics window refreshing: the main
// window with its windows, both ports on real serial controls with their
// 50 ms polling timers, the statistics window open, and the event loop left
// to run for a minute (ZELT_CPU_SECONDS to change it). Prints the process's
// CPU time over that minute as a share of one core. Not a Google Benchmark:
// the figure is one long idle run, not a repeated call.
#include "app/programwindows.h"
#include "comm/classcomm.h"
#include "platform/ptypair.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "shell/mdimain.h"
#include "support/recordingmessages.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace zelt;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int seconds = 60;
    if (const char* text = std::getenv("ZELT_CPU_SECONDS")) seconds = std::max(1, std::atoi(text));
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
    main->Catalog().Open("formComStats");
    app.processEvents();

    const double cpuStart = ProcessCpuSeconds();
    const double wallStart = WallSeconds();
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = WallSeconds() - wallStart;
    std::printf("ports open: %d %d, statistics window loaded\n", PrimaryPort().GetCommPortOpen(),
                SecondaryPort().GetCommPortOpen());
    std::printf("wall %.1f s, CPU %.3f s, %.2f %% of one core\n", wall, cpu, 100.0 * cpu / wall);

    main.reset();
    for (classComm* port : {&PrimaryPort(), &SecondaryPort()}) {
        port->ResetCommState();
        port->ReleaseCommCtrl();
    }
    return 0;
}
