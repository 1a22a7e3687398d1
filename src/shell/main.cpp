/*
 * Starts the program, runs its event loop and takes it down again. The program folder, the event
 * hook and the two services are set before the main window exists, and the inner block destroys
 * the window before the services are withdrawn.
 */
#include "comm/appfolders.h"
#include "comm/localeinfo.h"
#include "comm/settingsfile.h"
#include "comm/wait.h"
#include "platform/busycursor.h"
#include "platform/portbinding.h"
#include "platform/qtfiledialog.h"
#include "platform/qtmessageservice.h"
#include "shell/mdimain.h"
#include "shell/programwindows.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zelt::LoadLocaleSeparators();
    zelt::SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    zelt::SetProcessEventsHook([] { QCoreApplication::processEvents(); });
    zelt::QtMessageService messages;
    zelt::SetMessageService(&messages);
    zelt::QtFileDialogService fileDialogs;
    zelt::SetFileDialogService(&fileDialogs);

    int result = 0;
    {
        zelt::MDIMain mainWindow;
        zelt::RegisterProgramWindows(mainWindow.Catalog());
        zelt::InstallBusyPointer(mainWindow);
        // Declared after the window, so it is destroyed before the window.
        zelt::PortBinding ports;
        ports.Bind(zelt::GetIniFileName());
        mainWindow.DisplayComPorts();
        mainWindow.show();
        // First activation: the primary port is forced open for text commands.
        QTimer::singleShot(0, &mainWindow, [] { zelt::PortBinding::ForcePrimaryPortOpen(); });
        // aboutToQuit comes before exec() returns, so the settings are saved while the port
        // binding still exists.
        QObject::connect(&app, &QCoreApplication::aboutToQuit,
                         [] { zelt::PortBinding::Save(zelt::GetIniFileName()); });
        result = app.exec();
        zelt::UninstallBusyPointer();
    }
    zelt::SetFileDialogService(nullptr);
    zelt::SetMessageService(nullptr);
    return result;
}
