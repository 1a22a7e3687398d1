#include "comm/appfolders.h"
#include "comm/localeinfo.h"
#include "comm/settingsfile.h"
#include "comm/wait.h"
#include "platform/portbinding.h"
#include "platform/qtmessageservice.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    zelt::LoadLocaleSeparators();
    zelt::SetProgramFolder(QCoreApplication::applicationDirPath().toStdString());
    zelt::SetProcessEventsHook([] { QCoreApplication::processEvents(); });
    zelt::QtMessageService messages;
    zelt::SetMessageService(&messages);

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("ZELT Programmer"));
    mainWindow.resize(800, 600);
    zelt::PortBinding ports;
    ports.Bind(zelt::GetIniFileName());
    mainWindow.show();
    // First activation: the primary port is forced open for text commands.
    QTimer::singleShot(0, &mainWindow, [] { zelt::PortBinding::ForcePrimaryPortOpen(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { zelt::PortBinding::Save(zelt::GetIniFileName()); });
    return app.exec();
}
