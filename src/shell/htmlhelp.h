// The program's help: opened when the main window loads, closed (with every
// help window) when the main window is asked to close.
#pragma once

#include <string>

class QWidget;

namespace zelt {

// The help file's full path, set by InitHtmlHelp.
extern std::string HelpFilePath;

// Prepares the help for the owner window with the help file of that name in
// the program's folder.
void InitHtmlHelp(QWidget* owner, const std::string& helpFile);
// Closes every help window of the program.
void CloseHtmlHelp();
// Help Contents: the help for what the technician works in within the main
// window (the focused control's topic, else the active window's, else the
// table of contents).
void ShowHelpContents(QWidget* mainWindow);

} // namespace zelt
