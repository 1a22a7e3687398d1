// The steps the windows' Save buttons share when they write a text report:
// the save dialog set up for a text file, with the remembered report path as
// its starting point; the question what to do with a file that exists
// (Yes over-writes it, No appends, Cancel saves nothing); and the write.
#pragma once

#include "core/reportfile.h"

#include <optional>
#include <string>

namespace zelt {

class CommonDialog;

// The report file dialog: the main window's common dialog, or one of its own
// when there is no main window.
CommonDialog& ReportFileDialog();

// Shows the save dialog titled `title` for a text file ("txt", the text
// filter chosen), starting in the folder of `rememberedPath` with its name.
// The dialog takes a new file as well as an existing one and asks nothing
// itself. Returns the chosen path, which `rememberedPath` then holds, or the
// empty text when the dialog was cancelled or gave no name.
std::string ChooseReportFile(const std::string& title, std::string& rememberedPath);

// How to write to the chosen path: Replace when no file of that name exists;
// otherwise the answer to the question, with Yes, No and Cancel under `title`:
// the path, " already exists!", CR LF and `choices` (the lines that say what
// each button does). Nothing when the answer is Cancel.
std::optional<ReportWriteMode> AskReportWriteMode(const std::string& path, const std::string& title,
                                                  const std::string& choices);

// The usual `choices` of that question: what each of its buttons does.
inline constexpr const char* kReportWriteChoices = "Click Yes to Over-Write.\r\n"
                                                   "Click No to Append data to end of file.\r\n"
                                                   "Click Cancel to do nothing.";

} // namespace zelt
