/*
 * Asks where a text report goes and how to write it. A caller first gets a path from
 * ChooseReportFile, stops if it is empty, and then passes it to AskReportWriteMode; nothing is
 * written here.
 */
#include "shell/reportwriter.h"

#include "core/messageservice.h"
#include "core/textutil.h"
#include "platform/filedialog.h"
#include "shell/programshell.h"

#include <filesystem>
#include <system_error>

namespace zelt {

namespace {

constexpr const char* kTextFileFilter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt";

} // namespace

CommonDialog& ReportFileDialog()
{
    static CommonDialog ownDialog;
    ProgramShell* shell = Shell();
    return shell != nullptr ? shell->FileDialog() : ownDialog;
}

std::string ChooseReportFile(const std::string& title, std::string& rememberedPath)
{
    CommonDialog& dialog = ReportFileDialog();
    dialog.DialogTitle = title;
    dialog.Filter = kTextFileFilter;
    // The index counts from 1, so 2 selects the text files.
    dialog.FilterIndex = 2;
    dialog.DefaultExt = "txt";
    // No "file must exist": a report is usually a new file. No overwrite
    // prompt either: the caller asks whether to over-write or append.
    dialog.Flags = kDialogHideReadOnly;
    dialog.InitDir = GetFolderPath(rememberedPath);
    dialog.FileName = GetFileNamePart(rememberedPath);
    // The dialog object is shared, so an error left by an earlier use is cleared before showing
    // it, and this one's is cleared afterwards.
    dialog.ClearError();
    const int result = dialog.ShowSave();
    dialog.ClearError();
    if (result == kDialogCancelError || dialog.FileName.empty()) return {};
    // Reached only with a chosen name, so cancelling keeps the earlier path.
    rememberedPath = dialog.FileName;
    return rememberedPath;
}

std::optional<ReportWriteMode> AskReportWriteMode(const std::string& path, const std::string& title,
                                                  const std::string& choices)
{
    std::error_code error;
    // With the error code argument, a failed check does not throw but returns false, which leads
    // to Replace without a question.
    if (!std::filesystem::exists(std::filesystem::path(path), error)) return ReportWriteMode::Replace;
    switch (ShowMessage(path + " already exists!\r\n" + choices, MessageIcon::None, MessageButtons::YesNoCancel,
                        title)) {
    case MessageAnswer::Yes: return ReportWriteMode::Replace;
    case MessageAnswer::No: return ReportWriteMode::Append;
    default: return std::nullopt;
    }
}

} // namespace zelt
