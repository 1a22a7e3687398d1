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
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

namespace zelt::test {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WidgetApplication();
        messages.beforeLook = [this] { SettleBoxes(); };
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
    // Lets the event loop show the boxes waiting for their turn, one a
    // posted event, until no more come; no timer runs meanwhile.
    void SettleBoxes()
    {
        size_t seen = messages.messages.size();
        for (int round = 0, quiet = 0; round < 100 && quiet < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            quiet = messages.messages.size() == seen ? quiet + 1 : 0;
            seen = messages.messages.size();
        }
    }

    WindowCatalog& catalog() { return main->Catalog(); }

    // The shown child window on top of the main window's area.
    QMdiSubWindow* TopFrame() const
    {
        const QList<QMdiSubWindow*> stack = main->mdiArea->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if ((*it)->isVisible()) return *it;
        return nullptr;
    }
    // The window is the main window's active child and on top of the others.
    ::testing::AssertionResult InFront(const ChildForm& form) const
    {
        QMdiSubWindow* frame = form.SubWindow();
        if (frame == nullptr) return ::testing::AssertionFailure() << "no frame";
        if (main->mdiArea->activeSubWindow() != frame || main->ActiveForm() != &form)
            return ::testing::AssertionFailure() << "not the active child";
        if (TopFrame() != frame) return ::testing::AssertionFailure() << "not on top";
        return ::testing::AssertionSuccess();
    }

    FixedScreenMetrics twips{15, 15};
    RecordingMessageService messages;
    // The program's own poster: a box asked for in a timer's tick, a port's
    // event or a peer's request comes from the event loop, as in the program.
    EventLoopBoxes poster;
    TempDir dir;
    std::string settings = dir.file("zelt.ini");
    std::unique_ptr<MDIMain> main;
};

} // namespace zelt::test
