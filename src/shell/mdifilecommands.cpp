// The file commands of the main window: the user data file (open, import of an
// older K58 file, save, save as) and the test file (open, save, save as).
#include "core/messageservice.h"
#include "core/settingsfile.h"
#include "core/textutil.h"
#include "model/configrecord.h"
#include "model/configv1record.h"
#include "model/k58import.h"
#include "model/parmfiles.h"
#include "model/transceiverrecord.h"
#include "shell/filenames.h"
#include "shell/mdimain.h"

#include <filesystem>
#include <system_error>

namespace zelt {

namespace {

constexpr const char* kDataFilter = "All Files (*.*)|*.*|Data Files (*.dat)|*.dat";
constexpr const char* kK58Filter = "All Files (*.*)|*.*|Data Files (*.k58)|*.k58";
constexpr const char* kTestFilter = "All Files (*.*)|*.*|Test Files (*.tst)|*.tst";

constexpr int kOpenFlags = kDialogFileMustExist | kDialogHideReadOnly;
// A save dialog asks before replacing a file, and takes a new name too.
constexpr int kSaveFlags = kDialogOverwritePrompt | kDialogHideReadOnly;

struct FileDialogRow {
    bool save;
    const char* title;
    const char* filter;
    const char* defaultExt;
    int flags;
};

enum FileCommand { kFileOpen, kFileOpenK58, kFileSaveAs, kTestOpen, kTestSaveAs };

constexpr FileDialogRow kFileDialogs[] = {
    {false, "Open User Data File", kDataFilter, "dat", kOpenFlags},
    {false, "Open User K58 Data File", kK58Filter, "k58", kOpenFlags},
    {true, "Save User Data File As", kDataFilter, "dat", kSaveFlags},
    {false, "Open Test File", kTestFilter, "tst", kOpenFlags},
    {true, "Save Test File As", kTestFilter, "tst", kSaveFlags},
};

bool FileExists(const std::string& name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(name, error);
}

void TellNotWritten(const std::string& fileName)
{
    ShowMessage("The file " + fileName + " could not be written. Nothing was saved.", MessageIcon::Critical);
}

// A reader refuses a file that is there only when it holds nothing of the
// reader's kind; a file that vanished after the dialog passes in silence.
void TellNotOpened(const std::string& fileName, const std::string& kind)
{
    // A file refused for what it is, or its size, is named with that reason.
    if (TellRefusedFiles() || !IsOrdinaryFile(fileName)) return;
    ShowMessage("The file " + fileName + " is not " + kind + ". Nothing was opened.", MessageIcon::Exclamation);
}

} // namespace

std::optional<std::string> MDIMain::RunFileDialog(int command, const std::string& currentName,
                                                   const std::string& initialName)
{
    const FileDialogRow& row = kFileDialogs[command];
    CMDialog.DialogTitle = row.title;
    CMDialog.Filter = row.filter;
    CMDialog.FilterIndex = 2;
    CMDialog.DefaultExt = row.defaultExt;
    CMDialog.Flags = row.flags;
    CMDialog.InitDir = GetFolderPath(currentName);
    CMDialog.FileName = initialName;
    const int result = row.save ? CMDialog.ShowSave() : CMDialog.ShowOpen();
    CMDialog.ClearError();
    if (result != 0 || CMDialog.FileName.empty()) return std::nullopt;
    return CMDialog.FileName;
}

void MDIMain::FileOpen()
{
    const auto chosen = RunFileDialog(kFileOpen, DataFileName, GetFileNamePart(DataFileName));
    if (!chosen) return;
    if (!ReadUserParmFile(UserParms, *chosen)) {
        TellNotOpened(*chosen, "a user data file");
        return;
    }
    DataFileName = *chosen;
    DisplayFilenames();
    catalog_.Call("formRadioParms", "UpdateChanges");
}

void MDIMain::FileOpenK58()
{
    const auto chosen = RunFileDialog(kFileOpenK58, DataFileName, ChangeFileExtension(DataFileName, "k58"));
    if (!chosen) return;
    if (!ImportOldModemFile(LoadedConfigV1, *chosen)) {
        TellNotOpened(*chosen, "a K58 data file");
        return;
    }
    // The imported file's name with the data extension, in the imported file's folder.
    DataFileName = GetFolderPath(*chosen) + "/" + ChangeFileExtension(*chosen, "dat");
    DisplayFilenames();
    catalog_.Call("formRadioParms", "UpdateChanges");
}

bool MDIMain::RadioEditorAcceptsChanges()
{
    // The editor answers False when it is not open, and when it refuses its
    // values (it then shows the faulty value and stays open).
    const std::optional<bool> answer = catalog_.CallForAnswer("formRadioParms", "SaveChanges");
    if (answer.value_or(true) || !catalog_.IsLoaded("formRadioParms")) return true;
    ShowMessage("The data file was not saved: correct the radio parameters first.", MessageIcon::Exclamation);
    return false;
}

bool MDIMain::WriteDataFile(const std::string& fileName)
{
    if (!WriteUserParmFile(fileName, UserParms)) {
        TellNotWritten(fileName);
        return false;
    }
    DataFileName = fileName;
    DisplayFilenames();
    DataModified = false;
    return true;
}

bool MDIMain::FileSave()
{
    if (!FileExists(DataFileName)) return FileSaveAs();
    return RadioEditorAcceptsChanges() && WriteDataFile(DataFileName);
}

bool MDIMain::FileSaveAs()
{
    const auto chosen = RunFileDialog(kFileSaveAs, DataFileName, GetFileNamePart(DataFileName));
    return chosen && RadioEditorAcceptsChanges() && WriteDataFile(*chosen);
}

void MDIMain::TestOpen()
{
    const auto chosen = RunFileDialog(kTestOpen, TestFileName, GetFileNamePart(TestFileName));
    if (!chosen) return;
    if (ReadTestParmFile(TransceiverParms, *chosen)) {
        TestFileName = *chosen;
        DisplayFilenames();
        catalog_.Call("formProdFreqs", "UpdateChanges");
    } else {
        TellNotOpened(*chosen, "a test file");
    }
    RememberTestFile = true;
}

void MDIMain::WriteTestFile(const std::string& fileName)
{
    catalog_.Call("formProdFreqs", "SaveChanges");
    if (WriteTestParmFile(fileName, TransceiverParms)) {
        TestFileName = fileName;
        DisplayFilenames();
    } else {
        TellNotWritten(fileName);
    }
    RememberTestFile = true;
}

void MDIMain::TestSave()
{
    if (!FileExists(TestFileName)) {
        TestSaveAs();
        return;
    }
    WriteTestFile(TestFileName);
}

void MDIMain::TestSaveAs()
{
    if (const auto chosen = RunFileDialog(kTestSaveAs, TestFileName, GetFileNamePart(TestFileName)))
        WriteTestFile(*chosen);
}

} // namespace zelt
