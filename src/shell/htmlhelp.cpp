#include "shell/htmlhelp.h"

#include "comm/appfolders.h"
#include "comm/textutil.h"

namespace zelt {

std::string HelpFilePath;

void InitHtmlHelp(QWidget* /*owner*/, const std::string& helpFile)
{
    const std::string folder = ProgramFolder();
    const std::string_view trimmed = TrimBlanks(folder);
    HelpFilePath = folder + (!trimmed.empty() && trimmed.back() == '/' ? "" : "/") + helpFile;
}

// No help window is shown by this version of the program yet.
void CloseHtmlHelp() {}

// No help viewer yet: Help Contents shows nothing.
void ShowHelpContents(QWidget*) {}

} // namespace zelt
