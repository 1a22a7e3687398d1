#include "comm/appfolders.h"
#include "comm/localeinfo.h"
#include "comm/wait.h"
#include "platform/qtmessageservice.h"

#include <QApplication>
#include <QMainWindow>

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
    mainWindow.show();
    return app.exec();
}
