// The program started as the entry routine starts it: the main window with
// the program's windows, shown (so its load step ran) against a temporary
// program folder and configuration folder, with fake comm controls and a
// splash window that closes as soon as it loads.
#pragma once

#include "core/appfolders.h"
#include "core/appmodes.h"
#include "model/configrecord.h"
#include "shell/mdimain.h"
#include "shell/programentry.h"
#include "app/programwindows.h"
#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zelt::test {

// Counts its showings and unloads itself while loading.
class InstantSplash : public ChildForm {
public:
    InstantSplash() : ChildForm(false) {}
    static inline int showings = 0;

protected:
    void Form_Load() override
    {
        ++showings;
        Unload();
    }
};

class StartedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        WidgetApplication();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        std::filesystem::create_directories(program);
        SetProgramFolder(program);
        SetProgramFileName("zelt");
        SetConfigFolder(config);
        UserParms = ConfigRecord{};
        InstantSplash::showings = 0;
        // A screen that holds the main window at its first-start size in
        // every mode.
        twips.available = QRect(0, 0, 1280, 1000);
    }

    void TearDown() override
    {
        main.reset();
        ProcessEvents();
        SetCommandLine({});
        SetModeFlags(false, false, false);
        SetProgramFolder({});
        SetProgramFileName({});
        SetConfigFolder({});
    }

    // The entry routine's part with the given argument text, and (unless told
    // otherwise) the first activation.
    void Start(const std::string& commandLine = {}, bool activate = true)
    {
        auto primaryFake = std::make_unique<FakeCommControl>();
        auto secondaryFake = std::make_unique<FakeCommControl>();
        primary = primaryFake.get();
        secondary = secondaryFake.get();
        main = std::make_unique<MDIMain>(std::move(primaryFake), std::move(secondaryFake));
        main->Catalog().Add("formSplash", "", Make<InstantSplash>());
        AddTestWindows(main->Catalog());
        RegisterProgramWindows(main->Catalog());
        SetCommandLine(commandLine);
        main->Show();
        if (activate) main->MDIForm_Activate();
    }

    // Windows that stand in for the program's own ones of the same name.
    virtual void AddTestWindows(WindowCatalog& /*catalog*/) {}

    // The close box; true when the main window closed. The fake controls end
    // with the port objects when it does.
    bool Close()
    {
        const bool closed = main->close();
        if (closed) primary = secondary = nullptr;
        return closed;
    }

    static void ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    WindowCatalog& catalog() { return main->Catalog(); }

    // The section names of a settings file, in the file's order.
    static std::vector<std::string> Sections(const std::string& file)
    {
        std::vector<std::string> names;
        const std::string text = TempDir::ReadFile(file);
        size_t pos = 0;
        while ((pos = text.find('[', pos)) != std::string::npos) {
            const size_t end = text.find(']', pos);
            if (end == std::string::npos) break;
            if (pos == 0 || text[pos - 1] == '\n') names.push_back(text.substr(pos + 1, end - pos - 1));
            pos = end;
        }
        return names;
    }

    FixedScreenMetrics twips{15, 15};
    RecordingMessageService messages;
    ScriptedFileDialog dialogs;
    TempDir dir;
    std::string program = dir.file("program");
    std::string config = dir.file("config");
    // The settings file outside production-only mode.
    std::string settings = program + "/zelt.ini";
    std::unique_ptr<MDIMain> main;
    FakeCommControl* primary = nullptr;
    FakeCommControl* secondary = nullptr;
};

} // namespace zelt::test
