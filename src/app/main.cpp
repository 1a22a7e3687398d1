// The program's entry routine: the locale's separators, the control libraries'
// classes, then the main window, whose load step and first activation start
// everything else. The program ends when the main window has closed, without
// another click.
#include "core/appfolders.h"
#include "core/localeinfo.h"
#include "core/mainwindowview.h"
#include "core/wait.h"
#include "platform/busycursor.h"
#include "platform/controllibraries.h"
#include "platform/localsocketlink.h"
#include "platform/qtfiledialog.h"
#include "platform/qtmessageservice.h"
#include "shell/mdimain.h"
#include "shell/programicon.h"
#include "shell/programentry.h"
#include "app/programwindows.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(zelt::ProgramIcon());
    zelt::SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    zelt::SetProcessEventsHook([] { QCoreApplication::processEvents(); });
    zelt::QtMessageService messages;
    zelt::SetMessageService(&messages);
    zelt::SetMessagePoster(zelt::PostToEventLoop);
    zelt::QtFileDialogService fileDialogs;
    zelt::SetFileDialogService(&fileDialogs);

    zelt::LoadLocaleSeparators();
    for (const char* library : {"libvaltrix.so", "libfitwell.so"})
        zelt::RegisterControlLibrary(zelt::ProgramFolder() + "/" + library);
    // The arguments without the program's own name, as one text.
    zelt::SetCommandLine(QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')).toStdString());

    // The link with other programs: this program's topics under its name,
    // on its socket; a second copy of the program serves none.
    std::string service = QCoreApplication::applicationName().toStdString();
    if (!zelt::IsValidLinkName(service)) service = "zelt";
    zelt::LinkServer linkServer(service);
    zelt::LocalSocketLinkTransport linkTransport;
    zelt::LocalSocketLinkListener linkListener(linkServer);
    std::string linkError;
    if (!linkListener.Listen(linkError)) std::fprintf(stderr, "zelt: no link for other programs: %s\n", linkError.c_str());
    zelt::SetProgramLink(&linkServer, &linkTransport);

    // Once the event loop has stopped, no box waits for a click: what is
    // still waiting, and what is asked for as the program goes, is written
    // to standard error.
    std::optional<zelt::UnattendedEnd> ending;
    int result = 0;
    {
        zelt::MDIMain mainWindow;
        zelt::SetMainWindowView(&mainWindow);
        zelt::RegisterProgramWindows(mainWindow.Catalog());
        zelt::InstallBusyPointer(mainWindow);
        mainWindow.Show();
        mainWindow.activateWindow();
        result = app.exec();
        ending.emplace();
        zelt::UninstallBusyPointer();
        zelt::SetMainWindowView(nullptr);
    }
    zelt::SetProgramLink(nullptr, nullptr);
    zelt::SetFileDialogService(nullptr);
    zelt::SetMessagePoster({});
    zelt::SetMessageService(nullptr);
    return result;
}
