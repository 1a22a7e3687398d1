// The program's help: opened when the main window loads, closed (with every
// help window) when the main window is asked to close, and opened again by
// the next use after that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace zelt {

class HelpWindow;

// The help file's full path, set by InitHtmlHelp.
extern std::string HelpFilePath;

// Prepares the help for the owner window with the help file of that name in
// the program's folder.
void InitHtmlHelp(QWidget* owner, const std::string& helpFile);
// Closes every help window of the program and the help file; safe to call
// any number of times.
void CloseHtmlHelp();
// Help Contents: the help for what the technician works in within the main
// window (the focused control's topic, else the active window's, else the
// table of contents).
void ShowHelpContents(QWidget* mainWindow);
// The topic of a help context number (0 or a number the help file lacks: the
// table of contents), as F1 in an open menu shows that menu's topic.
void ShowHelpContext(QWidget* mainWindow, int context);

// The help context Help Contents opens for the main window: the focused
// control's number, else the active child window's, else 0 (the table of
// contents). Numbers are the widgets' "HelpContextID" property.
int HelpContentsContext(QWidget* mainWindow);

// The program's top-level windows; false (the list and count left as they
// were) when they cannot be listed.
bool GetTopLevelWindows(std::vector<QWidget*>& list, int32_t& count);

// The help window last opened, while it exists.
HelpWindow* CurrentHelpWindow();

} // namespace zelt
