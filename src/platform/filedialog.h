// The program's file dialog: the settings a caller sets, the service that shows
// the dialog (Qt in the program, a scripted double in tests) and the dialog
// object `CMDialog` the windows use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// Flags of the dialog, as the callers give them.
inline constexpr int32_t kDialogOverwritePrompt = 2;
inline constexpr int32_t kDialogHideReadOnly = 4;
inline constexpr int32_t kDialogPathMustExist = 2048;
inline constexpr int32_t kDialogFileMustExist = 4096;

// The error a cancelled dialog reports.
inline constexpr int kDialogCancelError = 32755;

enum class FileDialogKind { Open, Save };

struct FileDialogSettings {
    std::string DialogTitle;
    // Pairs of a description and its patterns, all separated by "|":
    // "All Files (*.*)|*.*|Data Files (*.dat)|*.dat". Patterns within a pair
    // are separated by ";".
    std::string Filter;
    int FilterIndex = 0; // 1 is the first pair
    std::string DefaultExt; // without the dot
    int32_t Flags = 0;
    std::string InitDir;
    std::string FileName; // a name in InitDir, or a full path

    bool operator==(const FileDialogSettings&) const = default;
};

struct FileDialogResult {
    bool cancelled = true;
    std::string fileName; // the full path chosen
    int filterIndex = 0;  // the pair in force when the dialog closed (0: unchanged)
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // Shows the dialog until the user chooses or cancels.
    virtual FileDialogResult Run(FileDialogKind kind, const FileDialogSettings& settings) = 0;
};

// Installs the service (nullptr: none, every dialog reports a cancel).
void SetFileDialogService(FileDialogService* service);
FileDialogService* CurrentFileDialogService();

// One filter pair of a filter text.
struct FilterPair {
    std::string description;
    std::vector<std::string> patterns;

    bool operator==(const FilterPair&) const = default;
};

// The pairs of a filter text; a description without patterns matches every file.
std::vector<FilterPair> ParseDialogFilter(std::string_view filter);

// The file dialog control of a window (the main window's `CMDialog`). A caller
// sets all seven settings, shows the dialog and reads FileName back.
class CommonDialog : public FileDialogSettings {
public:
    // Each returns 0 when the user chose a file (FileName then holds its full
    // path and FilterIndex the pair in force), kDialogCancelError when the user
    // cancelled (the settings are left as they were). The error is also kept
    // until ClearError.
    int ShowOpen() { return Show(FileDialogKind::Open); }
    int ShowSave() { return Show(FileDialogKind::Save); }

    int ErrorNumber() const { return error_; }
    void ClearError() { error_ = 0; }

private:
    int Show(FileDialogKind kind);

    int error_ = 0;
};

} // namespace zelt
