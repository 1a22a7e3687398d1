// A shown main window with the program's windows in its catalog, twips at 15
// per pixel, and a temporary settings file.
#pragma once

#include "shell/mdimain.h"
#include "app/programwindows.h"
#include "support/recordingmessages.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>

namespace zelt::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WidgetApplication();
        main = std::make_unique<MDIMain>();
        RegisterProgramWindows(main->Catalog());
        main->show();
        main->activateWindow();
        ProcessEvents();
    }

    void TearDown() override
    {
        main.reset();
        ProcessEvents();
    }

    static void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    WindowCatalog& catalog() { return main->Catalog(); }

    FixedScreenMetrics twips{15, 15};
    RecordingMessageService messages;
    TempDir dir;
    std::string settings = dir.file("zelt.ini");
    std::unique_ptr<MDIMain> main;
};

} // namespace zelt::test
