// What a window of ours may ask of the main window: the window catalog, the
// common dialog, the active child, the test number and the status bar's
// labels, and the run's file names. Windows include this, never the main
// window's own header.
#pragma once

#include "core/textutil.h"

#include <string>

class QWidget;

namespace zelt {

class ChildForm;
class CommonDialog;
class WindowCatalog;

// The file paths of the run (section "Filenames" of the settings file).
enum class ProgramFile {
    Data,           // the current user parameter file
    Test,           // the current test parameter file
    BootCode,       // the firmware files last chosen
    DefaultAppCode,
    AppCode,
    TestTuneCode,
};

class ProgramShell {
public:
    virtual WindowCatalog& Catalog() = 0;
    // The main window's placement, to centre a window over it.
    virtual const WindowView& MainView() const = 0;
    virtual const QWidget* MainWidget() const = 0;
    virtual CommonDialog& FileDialog() = 0;
    virtual ChildForm* ActiveForm() const = 0;
    // Steps the status bar's test number, or sets it back to 0.
    virtual void IncrementTestNumber(bool step) = 0;
    virtual void DisplayComPorts() = 0;
    virtual void DisplayFilenames() = 0;
    virtual std::string& FileName(ProgramFile file) = 0;

protected:
    ~ProgramShell() = default;
};

// The run's file name ("" without a main window).
std::string ProgramFileName(ProgramFile file);

// The version frame's labels: the modem's version line, and the unit's long ID
// with its short ID ("+ " before a truncated one, two blanks before an exact
// one). The second argument of ShowUnitId is not used.
void ShowModemVersion(const std::string& version);
void ShowUnitId(double longId, const std::string& unused = {});

// The main window of the run (nullptr before it exists and after it has gone).
ProgramShell* Shell();

// The window's placement centred over the main window's, when there is one.
void CenterOverMainWindow(WindowView& window);

} // namespace zelt
