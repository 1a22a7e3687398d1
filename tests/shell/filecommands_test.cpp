// The file commands: their dialog settings, what they read and write, the
// file names and the flags they keep.
#include "model/configv1record.h"
#include "model/parmfiles.h"
#include "model/transceiverrecord.h"
#include "shell/filenames.h"
#include "startupfixture.h"

#include <functional>
#include <unistd.h>

namespace zelt {
namespace {

// A radio parameter editor whose values are refused: it stays open.
class RefusingRadioEditor : public ChildForm {
    Q_OBJECT

public:
    // Answers false while the window is loaded and true once it is unloaded, so a test picks the
    // answer by opening or closing the editor. Q_INVOKABLE makes it callable by name through Qt's
    // meta-object, which is why the class needs Q_OBJECT and the moc include at the end.
    Q_INVOKABLE bool SaveChanges()
    {
        ++saveCalls;
        return !loaded;
    }
    Q_INVOKABLE void UpdateChanges() { ++updateCalls; }
    int saveCalls = 0;
    int updateCalls = 0;
};

class FileCommands : public test::StartedProgram {
protected:
    // The order matters: both parameter files and the settings that name them must exist before
    // Start, because the program takes its file names from there. The assertions stop a test early
    // if the names did not arrive.
    void SetUp() override
    {
        StartedProgram::SetUp();
        test::TempDir::WriteFile(unitDat, "[Channel 1]\nTx Frequency=406.5\n");
        test::TempDir::WriteFile(unitTst, "[Transceiver Parameters]\nTx Time=3\n");
        test::TempDir::WriteFile(settings, "[Filenames]\nData=" + unitDat + "\nTest=" + unitTst + "\n");
        Start("/EngineerTest");
        ASSERT_EQ(DataFileName, unitDat);
        ASSERT_EQ(TestFileName, unitTst);
    }

    // The stub is registered under the name that Editor() looks up; its static_cast is valid only
    // as long as this entry creates a RefusingRadioEditor.
    void AddTestWindows(WindowCatalog& catalog) override
    {
        catalog.Add("formRadioParms", "Radio Parms Window", Make<RefusingRadioEditor>());
    }

    RefusingRadioEditor& Editor() { return *static_cast<RefusingRadioEditor*>(catalog().Form("formRadioParms")); }

    // These initializers use dir, a member of the base class, which is therefore already
    // constructed when they run.
    std::string unitDat = dir.file("unit.dat");
    std::string unitTst = dir.file("unit.tst");
};

TEST_F(FileCommands, DialogSettingsAndACancelChangesNothing)
{
    const std::string data = "All Files (*.*)|*.*|Data Files (*.dat)|*.dat";
    const std::string test = "All Files (*.*)|*.*|Test Files (*.tst)|*.tst";
    struct Row {
        std::function<void(MDIMain&)> command;
        FileDialogKind kind;
        FileDialogSettings settings;
    };
    // The proposed name follows the current file, with the extension the command works with:
    // unit.dat is offered as unit.k58 for the K58 import.
    const Row rows[] = {
        {&MDIMain::FileOpen, FileDialogKind::Open, {"Open User Data File", data, 2, "dat", 4100, dir.path(), "unit.dat"}},
        {&MDIMain::FileOpenK58, FileDialogKind::Open,
         {"Open User K58 Data File", "All Files (*.*)|*.*|Data Files (*.k58)|*.k58", 2, "k58", 4100, dir.path(),
          "unit.k58"}},
        {&MDIMain::FileSaveAs, FileDialogKind::Save, {"Save User Data File As", data, 2, "dat", 6, dir.path(), "unit.dat"}},
        {&MDIMain::TestOpen, FileDialogKind::Open, {"Open Test File", test, 2, "tst", 4100, dir.path(), "unit.tst"}},
        {&MDIMain::TestSaveAs, FileDialogKind::Save, {"Save Test File As", test, 2, "tst", 6, dir.path(), "unit.tst"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings.DialogTitle);
        dialogs.calls.clear();
        // The flag is raised beforehand so that a cancelled command that cleared it would be
        // noticed.
        main->DataModified = true;
        // Nothing carries over from an earlier use of the dialog.
        main->CMDialog = CommonDialog();
        // Every setting compared below gets a wrong value first, so a command that forgot to set
        // one would fail the comparison.
        main->CMDialog.DialogTitle = main->CMDialog.Filter = main->CMDialog.DefaultExt = "x";
        main->CMDialog.InitDir = main->CMDialog.FileName = "/elsewhere/x";
        main->CMDialog.Flags = main->CMDialog.FilterIndex = 1;
        dialogs.Cancel();
        row.command(*main);
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].kind, row.kind);
        EXPECT_EQ(dialogs.calls[0].settings, row.settings);
        EXPECT_EQ(DataFileName, unitDat);
        EXPECT_EQ(TestFileName, unitTst);
        EXPECT_TRUE(main->DataModified);
        EXPECT_FALSE(main->RememberTestFile);
        // A cancel must not leave an error number behind in the dialog object.
        EXPECT_EQ(main->CMDialog.ErrorNumber(), 0);
    }
    EXPECT_EQ(test::TempDir::ReadFile(unitDat), "[Channel 1]\nTx Frequency=406.5\n");
}

TEST_F(FileCommands, OpenReadsTheFileAndKeepsTheModifiedFlag)
{
    const std::string other = dir.file("other.dat");
    test::TempDir::WriteFile(other, "[Channel 1]\nTx Frequency=412.5\n");
    main->DataModified = true;
    dialogs.Choose(other);
    main->FileOpen();
    EXPECT_EQ(DataFileName, other);
    // The file holds the frequency in MHz and the record in Hz, so 412.5 becomes 412500000.
    EXPECT_EQ(UserParms.Flash.Channel[0].TxFrequency, 412500000);
    EXPECT_TRUE(main->PanelText(3).startsWith(QString::fromStdString(other).toLower()));
    // The editor is told to refresh although its window was not opened; the count staying at 1
    // after the failed open below shows that a failure does not refresh it.
    EXPECT_EQ(Editor().updateCalls, 1);
    EXPECT_TRUE(main->DataModified);

    // A file that vanished after the dialog: nothing changes.
    dialogs.Choose(dir.file("gone.dat"));
    main->FileOpen();
    EXPECT_EQ(DataFileName, other);
    EXPECT_EQ(Editor().updateCalls, 1);
}

// A file of another kind is refused with a message that names it: the file
// names, the status bar, the records and the editors stay as they were, so a
// later Save cannot write keys into it.
TEST_F(FileCommands, OpeningAFileOfAnotherKindIsRefusedAndChangesNothing)
{
    struct Row {
        const char* what;
        std::function<void(MDIMain&)> command;
        const char* kind;
    };
    const Row rows[] = {
        {"File Open", &MDIMain::FileOpen, "a user data file"},
        {"File Open K58", &MDIMain::FileOpenK58, "a K58 data file"},
        {"Test Open", &MDIMain::TestOpen, "a test file"},
    };
    const std::string notes = dir.file("notes.txt");
    // The text has a key=value line but no section header, so a recognizable key alone must not
    // make the file acceptable.
    test::TempDir::WriteFile(notes, "Readings of Tuesday\r\nRF Channel=3\r\n");
    const QString panel = main->PanelText(3);
    // Copies of the three records are taken once, before the loop. A partial read by any of the
    // commands would make a later comparison differ.
    const ConfigRecord user = UserParms;
    const TransceiverRecord transceiver = TransceiverParms;
    const ConfigV1Record older = LoadedConfigV1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        messages.messages.clear();
        dialogs.Choose(notes);
        row.command(*main);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  "The file " + notes + " is not " + row.kind + ". Nothing was opened.");
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(DataFileName, unitDat);
        EXPECT_EQ(TestFileName, unitTst);
        EXPECT_EQ(main->PanelText(3), panel);
        EXPECT_EQ(UserParms, user);
        EXPECT_EQ(TransceiverParms, transceiver);
        EXPECT_EQ(LoadedConfigV1, older);
        EXPECT_EQ(Editor().updateCalls, 0);
    }
    EXPECT_EQ(test::TempDir::ReadFile(notes), "Readings of Tuesday\r\nRF Channel=3\r\n");
}

// A device or an oversized file chosen in File Open is named with the reason
// it was not read, and opens nothing.
TEST_F(FileCommands, OpeningADeviceOrAnOversizedFileNamesItAndChangesNothing)
{
    struct Row {
        const char* what;
        std::function<void(MDIMain&)> command;
    };
    const Row rows[] = {
        {"File Open", &MDIMain::FileOpen},
        {"File Open K58", &MDIMain::FileOpenK58},
        {"Test Open", &MDIMain::TestOpen},
    };
    const ConfigRecord user = UserParms;
    const TransceiverRecord transceiver = TransceiverParms;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The counter gives each row fresh names, since symlink fails when the link already
        // exists.
        const std::string zero = dir.file("zero" + std::to_string(++n));
        // Reading /dev/zero never reaches an end of file, so the command has to refuse it before
        // trying to read it whole.
        ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
        const std::string large = dir.file("large" + std::to_string(n));
        // The file starts with valid section headers, so its size must be what gets it refused,
        // not its kind.
        test::TempDir::WriteFile(large, "[User Parameters]\r\nRF Channel=3\r\n[Transceiver Parameters]\r\n");
        // Here truncate extends the file: 2 << 20 is 2097152 bytes, twice the 1 MiB limit, and the
        // added part reads as zero bytes.
        ASSERT_EQ(truncate(large.c_str(), 2 << 20), 0);
        for (const auto& [file, reason] : {std::pair{zero, "it is not an ordinary file"},
                                           std::pair{large, "it is larger than 1 MiB"}}) {
            messages.messages.clear();
            dialogs.Choose(file);
            row.command(*main);
            EXPECT_EQ(messages.Texts(),
                      std::vector<std::string>{"The program did not read " + file + ": " + reason + "."});
            EXPECT_EQ(DataFileName, unitDat);
            EXPECT_EQ(TestFileName, unitTst);
            EXPECT_EQ(UserParms, user);
            EXPECT_EQ(TransceiverParms, transceiver);
        }
    }
}

TEST_F(FileCommands, K58ImportNamesTheDataFileBesideTheImportedFile)
{
    std::filesystem::create_directories(dir.file("old"));
    const std::string k58 = dir.file("old/site.b.k58");
    test::TempDir::WriteFile(k58, "[HV-5190]\r\n");
    const ConfigRecord before = UserParms;
    dialogs.Choose(k58);
    main->FileOpenK58();
    // The name is cut at its first dot, not its last: site.b.k58 gives site.dat rather than
    // site.b.dat. The folder of the imported file is kept.
    EXPECT_EQ(DataFileName, dir.file("old/site.dat"));
    EXPECT_EQ(Editor().updateCalls, 1);
    EXPECT_FALSE(main->DataModified);
    // The imported file has a section header and no keys, so the frequency must keep the value it
    // had before.
    EXPECT_EQ(UserParms.Flash.Channel[0].TxFrequency, before.Flash.Channel[0].TxFrequency);
}

TEST_F(FileCommands, SaveWritesTheFileOrFallsBackToSaveAs)
{
    UserParms.Flash.Channel[0].TxFrequency = 407000000;
    main->DataModified = true;
    main->FileSave();
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(main->DataModified);
    ConfigRecord saved;
    // Reading into a separate record shows that the value reached the disk, not just UserParms.
    ASSERT_TRUE(ReadUserParmFile(saved, unitDat));
    EXPECT_EQ(saved.Flash.Channel[0].TxFrequency, 407000000);

    // Deleted outside the program: Save As; a cancel keeps the flag.
    std::filesystem::remove(unitDat);
    main->DataModified = true;
    dialogs.Cancel();
    main->FileSave();
    EXPECT_EQ(dialogs.calls.size(), 1u);
    EXPECT_TRUE(main->DataModified);

    // A new name is created.
    const std::string fresh = dir.file("fresh.dat");
    dialogs.Choose(fresh);
    // unit.dat is still missing, so this save goes through the dialog again, and success moves
    // DataFileName to the chosen file.
    EXPECT_TRUE(main->FileSave());
    EXPECT_EQ(DataFileName, fresh);
    EXPECT_TRUE(ReadUserParmFile(saved, fresh));
    EXPECT_FALSE(main->DataModified);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(FileCommands, SaveStopsWhenTheEditorRefusesOrTheFileIsNotWritten)
{
    const std::string before = test::TempDir::ReadFile(unitDat);
    // The menu command loads the editor, which switches its SaveChanges answer to false. The save
    // must then stop before writing: the file keeps its old content and one message appears.
    main->menuEditSetup->trigger();
    ASSERT_TRUE(Editor().loaded);
    EXPECT_FALSE(main->FileSave());
    EXPECT_EQ(Editor().saveCalls, 1);
    EXPECT_TRUE(main->DataModified);
    EXPECT_EQ(test::TempDir::ReadFile(unitDat), before);
    ASSERT_EQ(messages.messages.size(), 1u);

    dialogs.Choose(dir.file("fresh.dat"));
    // Save As asks the editor too, so the refusal leaves neither a new file nor a new name, and
    // adds a second message.
    EXPECT_FALSE(main->FileSaveAs());
    EXPECT_EQ(DataFileName, unitDat);
    EXPECT_FALSE(std::filesystem::exists(dir.file("fresh.dat")));
    EXPECT_EQ(messages.messages.size(), 2u);

    // With the editor closed, its False answer does not stop the save; a
    // folder that does not exist does.
    ASSERT_TRUE(Editor().Unload());
    dialogs.Choose(dir.file("no-such-folder/unit.dat"));
    EXPECT_FALSE(main->FileSaveAs());
    // The new name is adopted only after a successful write. Because DataFileName still points to
    // unit.dat, the plain save below succeeds without a dialog.
    EXPECT_EQ(DataFileName, unitDat);
    EXPECT_TRUE(main->DataModified);
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[2].icon, MessageIcon::Critical);
    EXPECT_TRUE(main->FileSave());
    EXPECT_FALSE(main->DataModified);
}

TEST_F(FileCommands, TestFileCommandsKeepTheTestFileName)
{
    // Raised here and checked in the last line, so the whole run of test commands in between must
    // leave it standing.
    main->DataModified = true;
    // A read that fails keeps the name but remembers it.
    dialogs.Choose(dir.file("gone.tst"));
    main->TestOpen();
    EXPECT_EQ(TestFileName, unitTst);
    EXPECT_TRUE(main->RememberTestFile);

    TransceiverParms.BoardRevision = 7;
    main->TestSave();
    // The one recorded call belongs to the TestOpen above; TestSave added none.
    EXPECT_EQ(dialogs.calls.size(), 1u) << "an existing test file is saved without a dialog";
    TransceiverRecord saved;
    ASSERT_TRUE(ReadTestParmFile(saved, unitTst));
    EXPECT_EQ(saved.BoardRevision, 7);

    const std::string fresh = dir.file("fresh.tst");
    dialogs.Choose(fresh);
    // TestOpen has already set this flag, so it is lowered to show that TestSaveAs sets it by
    // itself.
    main->RememberTestFile = false;
    main->TestSaveAs();
    EXPECT_EQ(TestFileName, fresh);
    EXPECT_TRUE(main->RememberTestFile);
    EXPECT_TRUE(ReadTestParmFile(saved, fresh));

    std::filesystem::remove(fresh);
    dialogs.Choose(unitTst);
    main->TestSave(); // the file is gone: Save As
    EXPECT_EQ(TestFileName, unitTst);
    main->TestOpen();
    EXPECT_EQ(TestFileName, unitTst);
    EXPECT_TRUE(main->DataModified) << "the test commands leave the data flag alone";
}

} // namespace
} // namespace zelt

#include "filecommands_test.moc"
