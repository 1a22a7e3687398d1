// The main window: a multiple-document frame whose client area holds the
// program's child windows, the toolbar `toolbarTest` with the version frame
// `frameVersion`, and the status bar `statusBarInfo` with its three panels
// (test counter, port numbers, file names). It owns the window catalog.
#pragma once

#include "comm/textutil.h"
#include "shell/windowcatalog.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <string>

class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QToolBar;

namespace zelt {

class ChildForm;

class MDIMain : public QMainWindow, public WindowView {
    Q_OBJECT

public:
    MDIMain();
    ~MDIMain() override;

    WindowCatalog& Catalog() { return catalog_; }

    // --- status display ---
    // With True steps the test counter of panel 1 (1 .. 9999, then 0); with
    // False blanks it.
    void IncrementTestNumber(bool b);
    // Panel 2: "Com<primary> / Com<secondary>".
    void DisplayComPorts();
    // Panel 3: the data file (and in production mode the test file), lower case.
    void DisplayFilenames();
    // The text of panel 1, 2 or 3 (empty for another number).
    QString PanelText(int panel) const;

    // --- child windows ---
    // The active child window: the MDI area's current window while it is shown.
    ChildForm* ActiveForm() const;
    // Called by the windows: activation (fires the hooks in order) and unload.
    void NoteActivated(ChildForm& form);
    void NoteUnloaded(ChildForm& form);

    // --- placement in twips (outer rectangle, on the screen) ---
    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    bool IsMdiChild() const override { return false; }
    void SetLeft(double left) override;
    void SetTop(double top) override;
    void SetWidth(double width);
    void SetHeight(double height);

    QMdiArea* mdiArea = nullptr;
    QToolBar* toolbarTest = nullptr;
    // The toolbar entry of frameVersion: the toolbar's buttons go before it.
    QAction* frameVersionAction = nullptr;
    QFrame* frameVersion = nullptr;
    QLabel* labelLongID = nullptr;
    QLabel* labelVersion = nullptr;
    QLabel* labelShortID = nullptr;
    QStatusBar* statusBarInfo = nullptr;
    std::array<QLabel*, 3> panelsInfo{};

private:
    void SubWindowActivated(QMdiSubWindow* window);

    WindowCatalog catalog_;
    QPointer<ChildForm> activeChild_;    // the MDI child activated last
    QPointer<ChildForm> activeTopLevel_; // the window of its own activated last
};

// The main window of the run (nullptr before it exists and after it ended).
MDIMain* MainWindow();

// The version frame's labels: the modem's version line, and the unit's long ID
// with its short ID ("+ " before a truncated one, two blanks before an exact
// one). The second argument of ShowUnitId is not used.
void ShowModemVersion(const std::string& version);
void ShowUnitId(double longId, const std::string& unused = {});

} // namespace zelt
