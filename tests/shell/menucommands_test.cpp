// The main window's menu entries and toolbar buttons: which window each opens,
// in which mode, the refusal of the read/write window, the modified flag, the
// toolbar switch and the Window menu's list and layouts.
#include "model/configv1record.h"
#include "startupfixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

namespace zelt {
namespace {

// Each test gets a program started with /EngineerTest. The tests trigger the QActions of main and
// then look at the result from outside: the windows in the catalog, main->DataModified and the
// recorded messages.
class MenuCommands : public test::StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        Start("/EngineerTest");
    }

    ChildForm* Form(const char* name) { return catalog().Form(name); }
    // Existing is asked first and gives false at once for a name that has no window yet, so Form
    // is not called in that case.
    bool Loaded(const char* name) { return catalog().Existing(name) != nullptr && Form(name)->IsFormLoaded(); }
    // ASSERT_TRUE leaves this helper alone, not the calling test: after a failed unload the
    // failure is recorded and the test goes on with windows still open.
    void CloseAll() { ASSERT_TRUE(catalog().UnloadAll(UnloadMode::Code)); }
};

TEST_F(MenuCommands, EveryEntryOpensItsWindowAndMarksTheDataAsItShould)
{
    struct Row {
        // A pointer to member names an entry without needing a main window; the loop joins it to
        // the running one. The get() there is needed because unique_ptr has no ->* operator.
        QAction* MDIMain::*entry;
        const char* form;
        // What DataModified must be after the trigger, given that it was false before.
        bool marks;
    };
    // Several entries lead to the same window, such as three to formSWMode and four to
    // formParmsRdWr. The four differ in the flag: Read Parameters and Read All mark the data,
    // Program Parameters and Copy All do not.
    const Row rows[] = {
        {&MDIMain::menuEditSetup, "formRadioParms", true},
        {&MDIMain::menuEditModemTiming, "formMdmTimes", true},
        {&MDIMain::menuEditVersion, "formVerReqst", false},
        {&MDIMain::menuEditProgramParms, "formParmsRdWr", false},
        {&MDIMain::menuEditReadParms, "formParmsRdWr", true},
        {&MDIMain::menuEditReadAll, "formParmsRdWr", true},
        {&MDIMain::menuEditCopyAll, "formParmsRdWr", false},
        {&MDIMain::menuUtilsPort, "formPortSettings", false},
        {&MDIMain::menuUtilsPortStats, "formComStats", false},
        {&MDIMain::menuUtilsLinkTst, "formLinkTst", false},
        {&MDIMain::menuUtilsOffLineDiags, "formOffLine", false},
        {&MDIMain::menuUtilsOnLineDiags, "formOnLine", false},
        {&MDIMain::menuUtilsDiagFilter, "formDiagFilt", false},
        {&MDIMain::menuUtilsUserTest, "formUserTest", false},
        {&MDIMain::menuUtilsPacketTest, "formPacketTst", false},
        {&MDIMain::menuUtilsArrayTest, "formTstArray", false},
        {&MDIMain::menuUtilitiesZmodem, "formZmodem", false},
        {&MDIMain::menuUtilsTextPrimary, "PrimaryTextTerminal", false},
        {&MDIMain::menuUtilsTextSecondary, "SecondaryTextTerminal", false},
        {&MDIMain::menuUtilsHexPrimary, "PrimaryHexTerminal", false},
        {&MDIMain::menuUtilsHexSecondary, "SecondaryHexTerminal", false},
        {&MDIMain::menuTestSelect, "formProdTest", false},
        {&MDIMain::menuTestEdit, "formProdFreqs", false},
        {&MDIMain::menuZmodem, "formZmodem", false},
        {&MDIMain::menuTestTune, "formTune", false},
        {&MDIMain::menuTestPacketTest, "formPacketTst", false},
        {&MDIMain::menuStartAppCode, "formSWMode", false},
        {&MDIMain::menuStartTestTuneCode, "formSWMode", false},
        {&MDIMain::menuStartBootCode, "formSWMode", false},
        {&MDIMain::menuEngTempComp, "formTempComp", false},
        {&MDIMain::menuEngSelfQuieterSearch, "formSelfQuieterZELT", false},
        {&MDIMain::menuEngMemory, "formMemRead", false},
        {&MDIMain::menuEngPacketTest, "formPacketTst", false},
        {&MDIMain::menuEngArrayTest, "formTstArray", false},
        {&MDIMain::menuEngDiagTest, "formDiagTst", false},
        {&MDIMain::menuEngPortTest, "formPortTest", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        // Without this, a window left by the row before would be visible already and hide an entry
        // that opens nothing; formParmsRdWr would even refuse the next row's mode.
        CloseAll();
        main->DataModified = false;
        (main.get()->*row.entry)->trigger();
        EXPECT_TRUE(Form(row.form)->isVisible());
        EXPECT_EQ(main->DataModified, row.marks);
        // Again on the open window: to the front, marked again.
        main->DataModified = false;
        (main.get()->*row.entry)->trigger();
        EXPECT_TRUE(Form(row.form)->isVisible());
        EXPECT_EQ(main->DataModified, row.marks);
    }
    // The second trigger on formParmsRdWr asks for the mode the window already has, so not even
    // those rows may bring up the refusal.
    EXPECT_TRUE(messages.messages.empty());

    CloseAll();
    // With the windows closed first, one opened by this entry would show up as the active form.
    main->menuEngTest->trigger();
    EXPECT_EQ(main->ActiveForm(), nullptr) << "Engineer Test does nothing";
}

TEST_F(MenuCommands, ReadWriteWindowOpensInItsModeOrRefuses)
{
    struct Case {
        QAction* MDIMain::*entry;
        int mode;
        bool autoStart;
    };
    // These entries open the window in mode 6, 1, 3 or 4 and leave autoStart off. The window is
    // closed before each, since a mode other than the open one is refused.
    for (const Case& c : {Case{&MDIMain::menuEditProgramParms, 6, false}, Case{&MDIMain::menuEditReadParms, 1, false},
                          Case{&MDIMain::menuEditReadAll, 3, false}, Case{&MDIMain::menuEditCopyAll, 4, false}}) {
        CloseAll();
        (main.get()->*c.entry)->trigger();
        EXPECT_EQ(catalog().Member("formParmsRdWr", "parmsMode").toInt(), c.mode);
        EXPECT_EQ(catalog().Member("formParmsRdWr", "autoStart").toBool(), c.autoStart);
    }
    CloseAll();
    // The toolbar's Read shares mode 1 with the menu's Read Parameters; autoStart is what tells
    // the two apart.
    main->toolbarTest_ButtonClick("Read");
    EXPECT_EQ(catalog().Member("formParmsRdWr", "parmsMode").toInt(), 1);
    EXPECT_TRUE(catalog().Member("formParmsRdWr", "autoStart").toBool()) << "the toolbar's Read starts at once";
    EXPECT_TRUE(main->DataModified);

    // Open in read mode: Read Parameters only brings it to the front.
    main->menuEditReadParms->trigger();
    EXPECT_TRUE(messages.messages.empty());
    // The menu opens this window with autoStart false, as the loop above showed, so the true left
    // here proves that the second command did not set the members again.
    EXPECT_TRUE(catalog().Member("formParmsRdWr", "autoStart").toBool());

    // Another mode is refused; Read All still copies the imported record.
    LoadedConfigV1.IdNumber = 4711;
    // The two records start out different, so 4711 in CurrentConfigV1 at the end comes from the
    // copy.
    CurrentConfigV1.IdNumber = 0;
    main->DataModified = false;
    main->menuEditReadAll->trigger();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Must close " + Form("formParmsRdWr")->windowTitle().toStdString() +
                                             " before performing this operation.");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Critical);
    // Still 1 from the toolbar's Read and not the 3 that Read All asks for.
    EXPECT_EQ(catalog().Member("formParmsRdWr", "parmsMode").toInt(), 1);
    EXPECT_EQ(CurrentConfigV1.IdNumber, 4711);
    EXPECT_TRUE(main->DataModified);
}

TEST_F(MenuCommands, ToolbarButtons)
{
    const QList<QAction*> actions = main->toolbarTest->actions();
    const char* keys[] = {"Parms", "Read", "Program", "User Test"};
    const char* tips[] = {"Setup Modem/Radio Parameters", "Read Programmable Parameters", "Program Parameters",
                          "Open User Test"};
    // Four buttons and the version frame behind them make at least five; a shorter list ends the
    // test before actions[4] is read.
    ASSERT_GE(actions.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(actions[i]->text(), QString::fromLatin1(keys[i]));
        EXPECT_EQ(actions[i]->toolTip(), QString::fromLatin1(tips[i]));
        EXPECT_FALSE(actions[i]->icon().isNull());
    }
    EXPECT_EQ(actions[4], main->frameVersionAction);

    // Parms marks the data only when it opened the editor.
    main->ToolbarButton("Parms")->trigger();
    EXPECT_TRUE(Loaded("formRadioParms"));
    EXPECT_TRUE(main->DataModified);
    // The editor is open now, so the second press must leave the flag false. The menu's Setup
    // entry differs here: it marks the data on an open window as well.
    main->DataModified = false;
    main->ToolbarButton("Parms")->trigger();
    EXPECT_FALSE(main->DataModified);

    main->ToolbarButton("Program")->trigger();
    EXPECT_EQ(catalog().Member("formParmsRdWr", "parmsMode").toInt(), 6);
    EXPECT_FALSE(catalog().Member("formParmsRdWr", "autoStart").toBool());
    EXPECT_FALSE(main->DataModified);
    main->ToolbarButton("User Test")->trigger();
    EXPECT_TRUE(Loaded("formUserTest"));

    CloseAll();
    main->toolbarTest_ButtonClick("parms");
    EXPECT_FALSE(Loaded("formRadioParms")) << "keys are compared exactly";
}

TEST_F(MenuCommands, VersionAndCodeSwitchKeepTheMembersOfAnOpenWindow)
{
    main->menuEditVersion->trigger();
    EXPECT_TRUE(catalog().Member("formVerReqst", "autoStart").toBool());
    // Set to false by hand, against the true that a fresh open gives: had the second command set
    // the member again, it would read true below.
    catalog().SetMember("formVerReqst", "autoStart", false);
    main->menuEditVersion->trigger();
    EXPECT_FALSE(catalog().Member("formVerReqst", "autoStart").toBool()) << "no new automatic start";

    // The three code entries share formSWMode and open it with mode 2, 1 or 3. The mode is set on
    // a fresh open, so the checks trigger a second entry on the open window and expect the mode of
    // the first, then close it to see the other mode.
    main->menuStartAppCode->trigger();
    EXPECT_EQ(catalog().Member("formSWMode", "currSwMode").toInt(), 2);
    main->menuStartBootCode->trigger();
    EXPECT_EQ(catalog().Member("formSWMode", "currSwMode").toInt(), 2) << "an open switch keeps its mode";
    EXPECT_TRUE(Form("formSWMode")->isVisible());
    CloseAll();
    main->menuStartBootCode->trigger();
    EXPECT_EQ(catalog().Member("formSWMode", "currSwMode").toInt(), 1);
    main->menuStartTestTuneCode->trigger();
    EXPECT_EQ(catalog().Member("formSWMode", "currSwMode").toInt(), 1);
    CloseAll();
    main->menuStartTestTuneCode->trigger();
    EXPECT_EQ(catalog().Member("formSWMode", "currSwMode").toInt(), 3);
}

TEST_F(MenuCommands, ToolbarSwitchAboutAndExit)
{
    // The toolbar is on after the start, so the first trigger switches it off and the second on
    // again; check mark, hiding and enabling must change together.
    main->menuUtilsToolBar->trigger();
    EXPECT_FALSE(main->menuUtilsToolBar->isChecked());
    EXPECT_TRUE(main->toolbarTest->isHidden());
    EXPECT_FALSE(main->toolbarTest->isEnabled());
    main->menuUtilsToolBar->trigger();
    EXPECT_TRUE(main->menuUtilsToolBar->isChecked());
    EXPECT_FALSE(main->toolbarTest->isHidden());
    EXPECT_TRUE(main->toolbarTest->isEnabled());

    bool shownModally = false;
    // Queued before the trigger, because that call does not return while About is open. The timer
    // fires in the event loop running inside it, notes that the window is up and unloads it;
    // without the Unload the test would hang.
    QTimer::singleShot(0, main.get(), [&] {
        ChildForm* about = Form("formAbout");
        shownModally = about->isVisible();
        about->Unload();
    });
    main->menuHelpAbout->trigger(); // returns when About has closed
    // Stays false if the trigger returns without running an event loop, since the timer would not
    // have fired by then.
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(Form("formAbout")->isVisible());

    main->menuFileExit->trigger();
    EXPECT_FALSE(main->isVisible());
    primary = secondary = nullptr;
}

TEST_F(MenuCommands, WindowListAndArrangements)
{
    main->resize(1000, 800);
    main->menuUtilsPortStats->trigger();
    main->menuUtilsArrayTest->trigger();
    main->menuEngMemory->trigger();

    main->UpdateWindowList();
    QStringList listed;
    // Separators are skipped for the texts, but they count in the indexes used below.
    for (QAction* entry : main->WindowListActions())
        if (!entry->isSeparator()) listed << entry->text();
    EXPECT_EQ(listed, (QStringList{"&1 Port Statistics", "&2 Array Test", "&3 Memory Read"}));
    EXPECT_TRUE(main->WindowListActions().back()->isChecked()) << "the active window is checked";
    // Index 1 is Port Statistics, the first window listed, because a separator holds index 0.
    main->WindowListActions()[1]->trigger();
    EXPECT_EQ(main->ActiveForm(), Form("formComStats"));

    // Kept in the order of opening, which the layouts follow too: index 0 is Port Statistics, 1
    // Array Test, 2 Memory Read.
    std::vector<QMdiSubWindow*> windows;
    for (const char* name : {"formComStats", "formTstArray", "formMemRead"})
        windows.push_back(qobject_cast<QMdiSubWindow*>(Form(name)->parentWidget()));
    const QRect area = main->mdiArea->viewport()->rect();

    // The division comes before the multiplication: at a height of 800 a third is 266, so the tops
    // are 0, 266 and 532, although two thirds of 800 would round down to 533.
    main->menuWindowArrange[1]->trigger(); // one above the other
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->geometry().width(), area.width());
        EXPECT_EQ(windows[i]->geometry().top(), static_cast<int>(i) * (area.height() / 3));
    }
    main->menuWindowArrange[2]->trigger(); // side by side
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->geometry().height(), area.height());
        EXPECT_EQ(windows[i]->geometry().left(), static_cast<int>(i) * (area.width() / 3));
    }
    main->menuWindowArrange[0]->trigger(); // cascade: each lower and further right
    EXPECT_LT(windows[0]->geometry().top(), windows[1]->geometry().top());
    EXPECT_LT(windows[0]->geometry().left(), windows[1]->geometry().left());

    windows[0]->showMinimized();
    windows[2]->showMinimized();
    // Moved away from the edge, so that the corner found afterwards is the work of the arrangement
    // and not a place the icon already had.
    windows[0]->move(300, 100);
    main->menuWindowArrange[3]->trigger(); // icons along the bottom, left to right
    EXPECT_EQ(windows[0]->geometry().left(), 0);
    EXPECT_EQ(windows[0]->geometry().bottom(), area.bottom());
    // QRect::right() is the last column inside the frame: for a frame 160 wide at 0 it is 159, and
    // the neighbour starts at 160. windows[1] is not minimized and takes no slot between them.
    EXPECT_EQ(windows[2]->geometry().left(), windows[0]->geometry().right() + 1);
    EXPECT_EQ(windows[1]->isMinimized(), false);
}

} // namespace
} // namespace zelt
