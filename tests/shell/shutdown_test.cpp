/*
 * Runs the program from start to exit and checks what the exit leaves behind: the settings file,
 * the data file, the messages and the freed windows. A test typically writes the settings file,
 * calls Start, changes state through catalog() or main, calls Close and reads the files back. That
 * order matters, because windows take their places from the file at the start and write them at
 * the close. Places are stored in twips at 15 per pixel, so a frame moved to 41 pixels reads back
 * as 615. Scripted answers stand in for the user, except in the last test, which uses the
 * program's own boxes.
 */
#include "comm/classcomm.h"
#include "core/profile.h"
#include "model/parmfiles.h"
#include "shell/filenames.h"
#include "startupfixture.h"
#include "support/holdingprocess.h"
#include "support/programboxes.h"
#include "support/runtimefolder.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QToolBar>

#include <chrono>
#include <iostream>
#include <set>

#include <sys/stat.h>

namespace zelt {
namespace {

using test::StartedProgram;
using test::TempDir;

// The default "<missing>" tells an absent key from one that is there with an empty value.
std::string Read(const std::string& file, const char* section, const char* key)
{
    return ReadProfileString(section, key, "<missing>", file);
}

// The 26 windows with settings, in the order they are restored and saved.
const std::vector<std::pair<std::string, std::string>> kWindowSections{
    {"formRadioParms", "Radio Parms Window"},
    {"formMdmTimes", "Modem Timing Window"},
    {"formVerReqst", "Version Window"},
    {"formPortSettings", "Port Settings Window"},
    {"formComStats", "Port Stats Window"},
    {"formLinkTst", "Link Test Window"},
    {"formOffLine", "Offline Diagnostics Window"},
    {"formOnLine", "Online Diagnostics Window"},
    {"formDiagFilt", "Diagnostics Filter Window"},
    {"formTune", "Tune Test Window"},
    {"formUserTest", "User Test Window"},
    {"PrimaryTextTerminal", "Primary Text Window"},
    {"SecondaryTextTerminal", "Secondary Text Window"},
    {"PrimaryHexTerminal", "Primary Hex Window"},
    {"SecondaryHexTerminal", "Secondary Hex Window"},
    {"formProdTest", "Production Test Window"},
    {"formProdFreqs", "Production Freq Window"},
    {"formTempComp", "RSSI Temp Comp Window"},
    {"formProgRssi", "RSSI Tune Window"},
    {"formZmodem", "Zmodem Window"},
    {"formMemRead", "Memory Read Window"},
    {"formPacketTst", "Packet Test Window"},
    {"formTstArray", "Test Array Window"},
    {"formDiagTst", "Test Diags Window"},
    {"formPortTest", "Port Test Window"},
    {"formParmsRdWr", "Parms Read/Write Window"},
};

TEST_F(StartedProgram, EveryWindowRestoresItsSectionAndSavesItInOrder)
{
    // The sections in reverse order, each window at its own place.
    std::string text;
    // The test i-- > 0 compares before it counts down, so the body sees 25 to 0 and the unsigned
    // index never wraps inside it. The reverse order shows that a window finds its section by
    // name. Entry 0 gets Left=15 and entry 25 gets Left=390.
    for (size_t i = kWindowSections.size(); i-- > 0;)
        text += "[" + kWindowSections[i].second + "]\r\nLeft=" + std::to_string(15 * (i + 1)) + "\r\nTop=30\r\n";
    TempDir::WriteFile(settings, text);
    Start();
    for (size_t i = 0; i < kWindowSections.size(); ++i) {
        // Existing must find a window for each section although none has been opened: the start
        // has created it to hold the remembered place, and loaded is still false.
        const ChildForm* form = catalog().Existing(kWindowSections[i].first);
        ASSERT_NE(form, nullptr) << kWindowSections[i].first;
        EXPECT_EQ(form->RememberedLeft(), static_cast<int32_t>(15 * (i + 1))) << kWindowSections[i].first;
        EXPECT_FALSE(form->loaded);
    }

    // Every window opened, moved, and left open; the file written afresh.
    catalog().SetMember("formParmsRdWr", "parmsMode", 1); // mode 0 refuses to load
    // Each window goes to a column of its own, so that a place saved under the wrong section is
    // noticed.
    for (size_t i = 0; i < kWindowSections.size(); ++i) {
        catalog().Open(kWindowSections[i].first);
        if (QMdiSubWindow* frame = catalog().Existing(kWindowSections[i].first)->SubWindow())
            frame->move(static_cast<int>(i), 3);
    }
    // An existing file keeps its sections where they stand, so the order of saving can be seen
    // only in a file written from nothing.
    std::filesystem::remove(settings);
    ASSERT_TRUE(Close());

    // The main window comes first, then the child windows in the order of the table, then the two
    // ports and the file names.
    std::vector<std::string> expected{"Main Window"};
    for (const auto& [name, section] : kWindowSections) expected.push_back(section);
    expected.insert(expected.end(), {"Primary Port Settings", "Secondary Port Settings", "Filenames"});
    EXPECT_EQ(Sections(settings), expected);
    for (size_t i = 0; i < kWindowSections.size(); ++i) {
        // The frame was moved to column i and row 3, so entry 2 reads Left=30, and Top is 45 for
        // each window.
        EXPECT_EQ(Read(settings, kWindowSections[i].second.c_str(), "Left"), std::to_string(15 * i));
        EXPECT_EQ(Read(settings, kWindowSections[i].second.c_str(), "Top"), "45");
        EXPECT_FALSE(catalog().Existing(kWindowSections[i].first)->loaded) << "closed before the main window";
    }
}

// The windows whose settings keep their place in 16 bits leave the place they
// had when they are closed beyond 32767 twips; the others remember it.
TEST_F(StartedProgram, WindowsThatKeepTheirPlaceIn16BitsKeepTheOldPlacePastThem)
{
    // Names 16 of the 26 windows; the other ten must store the larger value.
    const std::set<std::string> in16Bits{
        "formVerReqst",          "formPortSettings",     "formComStats",        "formLinkTst",
        "formOffLine",           "formDiagFilt",         "PrimaryTextTerminal", "SecondaryTextTerminal",
        "PrimaryHexTerminal",    "SecondaryHexTerminal", "formProdTest",        "formPacketTst",
        "formTstArray",          "formDiagTst",          "formPortTest",        "formParmsRdWr",
    };
    std::string text;
    // All windows start from the same known place, so 300 in the file afterwards means that the
    // old value stayed.
    for (const auto& [name, section] : kWindowSections) text += "[" + section + "]\r\nLeft=300\r\nTop=450\r\n";
    TempDir::WriteFile(settings, text);
    Start();
    catalog().SetMember("formParmsRdWr", "parmsMode", 1); // mode 0 refuses to load
    for (const auto& [name, section] : kWindowSections) {
        catalog().Open(name);
        QMdiSubWindow* frame = catalog().Existing(name)->SubWindow();
        ASSERT_NE(frame, nullptr) << name;
        frame->move(2200, 40); // 33000 and 600 twips
    }
    ASSERT_TRUE(Close());
    for (const auto& [name, section] : kWindowSections) {
        SCOPED_TRACE(name);
        // 2200 pixels make 33000 twips, which is past 32767: the windows in the set keep the 300
        // from the file, the others write 33000.
        EXPECT_EQ(Read(settings, section.c_str(), "Left"), in16Bits.contains(name) ? "300" : "33000");
        // Each coordinate is judged by itself: the 600 twips fit in 16 bits and are written even
        // where Left keeps its old value.
        EXPECT_EQ(Read(settings, section.c_str(), "Top"), "600");
    }
}

TEST_F(StartedProgram, WindowsNotOpenedKeepTheirSectionsAsTheyWere)
{
    // Holds a value that is not a number and a key named Old, so that any rewriting of these
    // sections would change the text. Neither window is opened by the test.
    const std::string untouched = "[Port Stats Window]\r\nLeft=abc\r\nOld=1\r\n[Zmodem Window]\r\nLeft=15\r\n";
    TempDir::WriteFile(settings, untouched + "[Link Test Window]\r\nLeft=300\r\nTop=450\r\nBlocks=7\r\n"
                                             "[Filenames]\r\nData=/old/unit.dat\r\nApp Code=/old/app.ldr\r\n");
    Start();
    catalog().Open("formLinkTst");
    catalog().Existing("formLinkTst")->SubWindow()->move(41, 52);
    ASSERT_TRUE(Close());
    const std::string after = TempDir::ReadFile(settings);
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix: the two sections must still lead the file, byte for byte.
    EXPECT_EQ(after.rfind(untouched, 0), 0u) << after;
    EXPECT_EQ(Read(settings, "Link Test Window", "Left"), "615");
    EXPECT_EQ(Read(settings, "Link Test Window", "Top"), "780");
    // Saving a window's place replaces its own keys and leaves another key of the same section
    // alone.
    EXPECT_EQ(Read(settings, "Link Test Window", "Blocks"), "7");
    // The data file is remembered; empty firmware names leave the older ones.
    EXPECT_EQ(Read(settings, "Filenames", "Data"), program + "/default.dat");
    EXPECT_EQ(Read(settings, "Filenames", "App Code"), "/old/app.ldr");
    EXPECT_EQ(Read(settings, "Filenames", "Test"), "<missing>");
}

TEST_F(StartedProgram, TheTestAndFirmwareNamesAreWrittenWhenThereIsSomethingToRemember)
{
    TempDir::WriteFile(settings, "[Filenames]\nTest=/old/unit.tst\n");
    Start();
    // The test before does not set this flag and finds no Test key. Here it is set together with a
    // name, and the old /old/unit.tst is replaced.
    main->RememberTestFile = true;
    TestFileName = "/new/unit.tst";
    BootCodeFileName = "/fw/boot.ldr";
    TestTuneCodeFileName = "/fw/tune.ldr";
    ASSERT_TRUE(Close());
    EXPECT_EQ(Read(settings, "Filenames", "Test"), "/new/unit.tst");
    EXPECT_EQ(Read(settings, "Filenames", "Boot Code"), "/fw/boot.ldr");
    // No name was given for this one, and the exit makes no key for it.
    EXPECT_EQ(Read(settings, "Filenames", "Default App Code"), "<missing>");
    EXPECT_EQ(Read(settings, "Filenames", "Test Tune Code"), "/fw/tune.ldr");
}

TEST_F(StartedProgram, ASettingsFileThatCannotBeSavedIsNamedWithItsReasonOnceAtExit)
{
    // An ordinary file where a folder is needed: making plain/zelt below it fails with "Not a
    // directory", which is the reason the second case expects.
    TempDir::WriteFile(dir.file("plain"), "x");
    struct Case {
        const char* arguments;
        std::string file;
        std::string reason;
    };
    // The first case fails at the file itself, the second already at its folder, so the message
    // must name a different path and reason for each.
    const Case cases[] = {
        {"", settings, "the file is read-only"},
        // Production mode keeps the file in a configuration folder that cannot be made.
        {"-EngineerTest /ProductionTest", dir.file("plain/zelt/zelt.ini"),
         "the folder " + dir.file("plain/zelt") + " could not be made: Not a directory"},
    };
    const std::string text = "[Main Window]\r\nMaximized=False\r\n";
    TempDir::WriteFile(settings, text);
    chmod(settings.c_str(), 0444);
    // Set before both cases, but the first one still names the fixture's own settings file; the
    // folder counts in production mode.
    SetConfigFolder(dir.file("plain/zelt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        messages.messages.clear();
        Start(c.arguments);
        // With a second section to write, more than one save fails, and still a single message may
        // come.
        catalog().Open("formLinkTst"); // another window's section as well
        ASSERT_TRUE(Close());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "The settings could not be saved to " + c.file + ": " + c.reason + ".");
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
        main.reset();
    }
    // The failed saves must leave the old file whole, not emptied or half written.
    EXPECT_EQ(TempDir::ReadFile(settings), text);
}

// Another copy of the program that hangs in a save in the settings file's
// folder holds the saves as the program ends up for one wait in all, not one
// wait a save; the settings file is then named once with the reason.
TEST_F(StartedProgram, ACopyThatHangsInASaveHoldsTheEndOfTheRunUpForOneWaitInAll)
{
    // The lock file the hung copy leaves as it ends goes with it.
    const test::ScopedRuntimeFolder runtime;
    const std::string text = "[Main Window]\r\nMaximized=False\r\n";
    TempDir::WriteFile(settings, text);
    Start();
    catalog().Open("formLinkTst"); // another window's section as well
    // Made after Start, so that the lock meets the saves of the exit and not the start. It is
    // declared after runtime and so destroyed before it, while the folder for its lock file still
    // exists.
    test::SavingCopy hung(settings, nullptr);
    // Makes sure the lock is held before the clock starts; otherwise the close could run through
    // without meeting it.
    ASSERT_TRUE(hung.Locked());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Close());
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << "[ figures  ] the end of the run took " << took << " s with a copy hanging in a save\n";
    // At least two sections are to be saved, so a wait for each would take two waits or more. With
    // the 5 seconds named in the message, one wait ends soon after 5 and stays below 10.
    EXPECT_LT(took, 2 * kSaveWaitSeconds);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The settings could not be saved to " + settings +
                                             ": another save in its folder did not end within 5 seconds.");
    EXPECT_EQ(TempDir::ReadFile(settings), text);
    EXPECT_TRUE(hung.End());
}

// Starts each test with unsaved data: the file on disk holds 406.5 and the record in memory
// 407000000, so a test can tell from the file whether a save took place.
class ClosePrompt : public StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        TempDir::WriteFile(settings, "[Filenames]\nData=" + dir.file("unit.dat") + "\n");
        TempDir::WriteFile(dir.file("unit.dat"), "[Channel 1]\nTx Frequency=406.5\n");
        Start();
        // Marked after Start, because the start reads the data file and the change has to come on
        // top of what was read.
        main->DataModified = true;
        UserParms.Flash.Channel[0].TxFrequency = 407000000;
    }

    std::vector<std::string> Prompts() const { return messages.Texts(); }
};

TEST_F(ClosePrompt, NoPromptWithoutChangedData)
{
    main->DataModified = false;
    EXPECT_TRUE(Close());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(ClosePrompt, CancelKeepsTheProgramRunning)
{
    // The next question asked is answered with Cancel, without a box on screen.
    messages.answers = {MessageAnswer::Cancel};
    catalog().Open("formLinkTst");
    EXPECT_FALSE(Close());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0], (Message{"Save Data before closing?", "Save Data", MessageIcon::Question,
                                             MessageButtons::YesNoCancel, 0}));
    EXPECT_TRUE(main->isVisible());
    // The question comes before the child windows are closed, so Cancel finds them still loaded.
    EXPECT_TRUE(catalog().IsLoaded("formLinkTst"));
    EXPECT_TRUE(main->DataModified);
    // The start did not write this section either, so "<missing>" shows that the cancelled close
    // stopped before the settings were saved.
    EXPECT_EQ(Read(settings, "Main Window", "Maximized"), "<missing>") << "nothing saved";
    ASSERT_NE(primary, nullptr);

    // Asked again at the next close.
    messages.answers = {MessageAnswer::No};
    // Cancel left DataModified set, so the same question comes a second time; the recorded
    // messages then number two.
    EXPECT_TRUE(Close());
    EXPECT_EQ(messages.messages.size(), 2u);
}

TEST_F(ClosePrompt, NoClosesWithoutRememberingTheDataFile)
{
    // The name changes in memory after the start. Answering No must leave the old name in the
    // settings file, so the next start does not open a file that was never saved.
    DataFileName = dir.file("other.dat");
    messages.answers = {MessageAnswer::No};
    EXPECT_TRUE(Close());
    EXPECT_EQ(Read(settings, "Filenames", "Data"), dir.file("unit.dat"));
    EXPECT_EQ(Read(settings, "Main Window", "Maximized"), "False") << "the rest is saved";
    EXPECT_EQ(TempDir::ReadFile(dir.file("unit.dat")), "[Channel 1]\nTx Frequency=406.5\n");
}

TEST_F(ClosePrompt, YesSavesTheDataAsTheChosenFileAndCloses)
{
    const std::string chosen = dir.file("chosen.dat");
    // The file exists but is empty, so the frequency read back below must come from the save.
    TempDir::WriteFile(chosen, "");
    messages.answers = {MessageAnswer::Yes};
    dialogs.Choose(chosen);
    EXPECT_TRUE(Close());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const test::ScriptedFileDialog::Call& call = dialogs.calls[0];
    EXPECT_EQ(call.kind, FileDialogKind::Save);
    // The dialog opens at the current data file: its folder and the name unit.dat are handed over
    // separately.
    EXPECT_EQ(call.settings, (FileDialogSettings{"Save User Data File As",
                                                 "All Files (*.*)|*.*|Data Files (*.dat)|*.dat", 2, "dat", 6,
                                                 dir.path(), "unit.dat"}));
    EXPECT_FALSE(main->DataModified);
    EXPECT_EQ(DataFileName, chosen);
    ConfigRecord saved;
    // Read back into a fresh record, so that the value compared is the one in the file and not the
    // one still in memory.
    ASSERT_TRUE(ReadUserParmFile(saved, chosen));
    EXPECT_EQ(saved.Flash.Channel[0].TxFrequency, 407000000);
    // The save has to finish before the settings are written, because it changes DataFileName to
    // the chosen file, and that is the name remembered.
    EXPECT_EQ(Read(settings, "Filenames", "Data"), chosen);
}

TEST_F(ClosePrompt, YesWithASaveThatDidNotHappenCancelsTheClose)
{
    // One Yes for each of the two closes below; the first then meets a cancelled file dialog, the
    // second a file that cannot be written.
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    dialogs.Cancel();
    EXPECT_FALSE(Close());
    EXPECT_TRUE(main->DataModified);
    EXPECT_EQ(DataFileName, dir.file("unit.dat"));
    EXPECT_EQ(TempDir::ReadFile(dir.file("unit.dat")), "[Channel 1]\nTx Frequency=406.5\n");

    // A file that cannot be written keeps the program open with the data.
    dialogs.Choose(dir.file("no-such-folder/unit.dat"));
    // The folder does not exist, so the write fails after the user has chosen a name. The close
    // must be given up just as for a cancelled dialog, or the changed data would be lost.
    EXPECT_FALSE(Close());
    EXPECT_TRUE(main->DataModified);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Read(settings, "Main Window", "Maximized"), "<missing>") << "nothing saved";
}

// Refuses the unload that comes from closing the main window, but lets other modes through, so the
// test can still close the window by itself afterwards.
class RefusingForm : public ChildForm {
protected:
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override { cancel = mode == UnloadMode::MDIForm; }
};

TEST_F(StartedProgram, AWindowThatRefusesToCloseKeepsTheProgramOpen)
{
    // The main window is put together by hand instead of by Start, so that formRefusing is in the
    // catalog before the program is shown.
    main.reset();
    auto primaryFake = std::make_unique<test::FakeCommControl>();
    main = std::make_unique<MDIMain>(std::move(primaryFake), nullptr);
    main->Catalog().Add("formSplash", "", Make<test::InstantSplash>());
    main->Catalog().Add("formRefusing", "", Make<RefusingForm>());
    RegisterProgramWindows(main->Catalog());
    main->Show();
    catalog().Open("formRefusing");
    EXPECT_FALSE(main->close());
    // No settings file was written beforehand, so its absence shows that the refusal comes before
    // any saving.
    EXPECT_FALSE(std::filesystem::exists(settings));
    // This unload does not come from the main window, so the form agrees, and the second close can
    // go through and write the file.
    catalog().Existing("formRefusing")->Unload();
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(std::filesystem::exists(settings));
}

TEST_F(StartedProgram, MainWindowSavesItsNormalRectangleAndState)
{
    // Turns pixels into the text expected in the file: 90 pixels become "1350".
    auto twips = [](int pixels) { return std::to_string(15 * pixels); };
    Start();
    main->setGeometry(90, 60, 700, 550);
    // Taken while the window is still normal, and from the frame rather than the client area,
    // because the place saved includes the frame.
    const QRect normal = main->frameGeometry();
    main->menuUtilsToolBar->setChecked(false);
    main->showMaximized();
    ProcessEvents();
    // Both checks guard the comparison below: if the window had not really grown, the saved
    // rectangle could not show which of the two was written.
    ASSERT_TRUE(main->isMaximized());
    ASSERT_NE(main->frameGeometry(), normal);
    ASSERT_TRUE(Close());
    EXPECT_EQ(Read(settings, "Main Window", "Maximized"), "True");
    EXPECT_EQ(Read(settings, "Main Window", "Left"), twips(normal.x()));
    EXPECT_EQ(Read(settings, "Main Window", "Top"), twips(normal.y()));
    EXPECT_EQ(Read(settings, "Main Window", "Width"), twips(normal.width()));
    EXPECT_EQ(Read(settings, "Main Window", "Height"), twips(normal.height()));
    EXPECT_EQ(Read(settings, "Main Window", "Tool Bar Enable"), "False");
    main.reset();

    // Opened maximized again; then minimized at close.
    Start();
    EXPECT_TRUE(main->isMaximized());
    // The second start takes the toolbar's state from the "False" the first run saved.
    EXPECT_FALSE(main->toolbarTest->isVisible());
    // Back to normal first, so that the new rectangle becomes the one the window has outside its
    // maximized state.
    main->showNormal();
    main->setGeometry(30, 45, 660, 520);
    const QRect before = main->frameGeometry();
    main->showMinimized();
    ProcessEvents();
    ASSERT_TRUE(main->isMinimized());
    ASSERT_TRUE(Close());
    // A minimized window is saved as not maximized and with its normal rectangle, so the next
    // start does not come up as an icon.
    EXPECT_EQ(Read(settings, "Main Window", "Maximized"), "False");
    EXPECT_EQ(Read(settings, "Main Window", "Left"), twips(before.x()));
    EXPECT_EQ(Read(settings, "Main Window", "Width"), twips(before.width()));
}

} // namespace
} // namespace zelt

namespace zelt::test {
namespace {

// The program may end with any child window active and others open: every
// window and its frame go without touching freed memory (run under a memory
// checker to see the difference).
TEST_F(StartedProgram, EndsWithAnEditorActiveAndOtherWindowsOpen)
{
    Start();
    catalog().Open("formLinkTst");
    catalog().Open("formMdmTimes");
    catalog().Open("formRadioParms");
    // Opening it a second time makes it the active window again, so the stacking order at the end
    // is not the order of creation.
    catalog().Open("formMdmTimes");
    ProcessEvents();
    // A QPointer turns null when its object is destroyed, so the window and its frame can be asked
    // for after the main window is gone without touching freed memory.
    const QPointer<ChildForm> editor = catalog().Existing("formRadioParms");
    ASSERT_FALSE(editor.isNull());
    const QPointer<QMdiSubWindow> frame = editor->SubWindow();
    ASSERT_FALSE(frame.isNull());
    main.reset();
    ProcessEvents();
    EXPECT_TRUE(editor.isNull());
    EXPECT_TRUE(frame.isNull());
}

} // namespace
} // namespace zelt::test

namespace zelt {
namespace {

// The technician ends the program while boxes wait: 20 different boxes, asked
// for by a port's events while "Save Data before closing?" is up, then the
// answer No. From that choice the program ends without another click, with
// the program's poster and real boxes: none of the 20 comes on screen (a box
// that did would wait for a technician who has gone), and each is written to
// standard error with its title, in order.
TEST_F(StartedProgram, BoxesWaitingWhenTheTechnicianEndsTheProgramGoToStandardError)
{
    test::ProgramBoxes boxes;
    Start();
    main->DataModified = true;
    boxes.answerTo["Save Data before closing?"] = "No";
    const auto textOf = [](int n) { return "Unit " + std::to_string(n) + " did not answer."; };
    std::vector<std::string> onScreenAfterTheChoice;
    // Called for a box that is up. A box other than the question is noted and then held, since
    // RunUntil's condition never turns true; it would break the list of boxes shown and the time
    // limit below.
    boxes.whileShown = [&](const std::string& text) {
        if (text != "Save Data before closing?") {
            onScreenAfterTheChoice.push_back(text);
            // Nobody there to click it for a while.
            test::ProgramBoxes::RunUntil([] { return false; }, 1500);
            return;
        }
        // Lives to the end of the callback, so the 20 requests are made inside it, while the
        // question is still waiting for its answer.
        MessageQueueScope portEvent;
        for (int n = 1; n <= 20; ++n) ShowMessage(textOf(n), MessageIcon::Exclamation, MessageButtons::Ok, "Port Error");
    };

    // Starts before the close and ends after the main window and the poster are gone, so text
    // written at any of these steps is captured.
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Close());
    // The event loop runs out, and the program's end follows, as in main().
    ProcessEvents();
    main.reset();
    SetMessagePoster({});
    const auto took = std::chrono::steady_clock::now() - start;
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Save Data before closing?"});
    EXPECT_TRUE(onScreenAfterTheChoice.empty());
    // The close, the end of the main window and the removal of the poster together stay under a
    // second, which leaves no room for a box waiting for a click.
    EXPECT_LT(took, std::chrono::seconds(1));
    size_t at = 0;
    for (int n = 1; n <= 20; ++n) {
        // Each search starts behind the previous find, so the 20 texts must appear in their order.
        // The line break in the pattern makes sure the message ends there.
        const size_t found = written.find("Port Error: " + textOf(n) + "\n", at);
        // Has to end the test: npos is the largest value of its type, so npos + 1 would be 0 and
        // the next search would start from the beginning again.
        ASSERT_NE(found, std::string::npos) << n << " in\n" << written;
        at = found + 1;
    }
}

} // namespace
} // namespace zelt
