// The main window: a multiple-document frame whose client area holds the
// program's child windows, the toolbar `toolbarTest` with the version frame
// `frameVersion`, and the status bar `statusBarInfo` with its three panels
// (test counter, port numbers, file names). It owns the window catalog.
#pragma once

#include "core/messageservice.h"
#include "core/textutil.h"
#include "platform/filedialog.h"
#include "platform/portbinding.h"
#include "shell/programmingmodes.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QToolBar;

namespace zelt {

class ChildForm;
class controlFitwell;

class MDIMain : public QMainWindow, public WindowView, public ProgramShell {
    Q_OBJECT

public:
    // With the serial port controls, or with the controls given (tests).
    explicit MDIMain(std::unique_ptr<CommControl> primary = nullptr, std::unique_ptr<CommControl> secondary = nullptr);
    ~MDIMain() override;

    WindowCatalog& Catalog() override { return catalog_; }
    const WindowView& MainView() const override { return *this; }
    const QWidget* MainWidget() const override { return this; }
    CommonDialog& FileDialog() override { return CMDialog; }
    std::string& FileName(ProgramFile file) override;

    // --- start-up and shut-down ---
    // Shows the main window; the first showing runs the load step before the
    // window is drawn.
    void Show();
    // The load step: the operating mode from the command line, the mode's
    // menus, every window's settings and the remembered file names, the start
    // values and the parameter files of the data model, the two port objects
    // bound with their settings. Opens no port.
    void MDIForm_Load();
    // Runs on every activation; only the first one after the load step acts:
    // the splash window modally, then the primary port forced open.
    void MDIForm_Activate();
    // The close request: the help closed, then, when the data was changed,
    // "Save Data before closing?" (Cancel, or a Save As that did not save,
    // cancels the close).
    void MDIForm_QueryUnload(bool& cancel, UnloadMode mode);
    // The unload step: the settings of the main window and of every window
    // opened during the run, both ports' settings and the file names written,
    // then both port objects released.
    void MDIForm_Unload();
    bool IsFormLoaded() const { return formLoaded_; }

    // The section "Main Window": maximized state, normal rectangle, toolbar.
    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName);
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName);

    // --- file commands (File and Production Test menus) ---
    // Each picks its file with CMDialog. The data commands keep DataFileName,
    // the test commands TestFileName and RememberTestFile. A save whose
    // radio parameter editor refuses its values, or whose file could not be
    // written, tells the technician and keeps the data marked as changed.
    void FileOpen();
    void FileOpenK58();
    // True when the data file was written.
    bool FileSave();
    bool FileSaveAs();
    void TestOpen();
    void TestSave();
    void TestSaveAs();

    // --- window commands ---
    // The Window menu's four layouts: 0 cascade, 1 tile horizontally (one
    // above the other), 2 tile vertically (side by side), 3 arrange the icons
    // of minimized windows.
    void Arrange(int layout);
    // Refills the Window menu's list of open child windows (done whenever the
    // menu opens); the list's entries follow the four layouts.
    void UpdateWindowList();
    QList<QAction*> WindowListActions() const { return windowList_; }
    // A toolbar button by its key ("Parms", "Read", "Program", "User Test").
    QAction* ToolbarButton(const QString& key) const;
    // The toolbar's click: runs the command of the button with that key
    // (exact, case matters); another key does nothing.
    void toolbarTest_ButtonClick(const QString& key);

    // Changed data to offer to save at close; whether the data and the test
    // file names are remembered at close.
    bool DataModified = false;
    bool RememberDataFile = false;
    bool RememberTestFile = false;

    // The program's one file dialog.
    CommonDialog CMDialog;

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
    // The windows the mode's menus open.
    std::vector<std::string> WindowsOfMode() const;
    // The active child window: the MDI area's current window while it is shown.
    ChildForm* ActiveForm() const override;
    // Where the next new child window goes: a step further down and to the
    // right each time, back to the top left when the area is used up.
    QPoint NextCascadePosition();
    // Called by the windows: activation (fires the hooks in order) and unload.
    void NoteActivated(ChildForm& form);
    void NoteUnloaded(ChildForm& form);
    // When no shown child is active (the active one has just unloaded), the
    // one active before it becomes active again, as in any MDI program.
    void ActivatePreviousChild();
    // The child the program brought to the front last stays there: once the
    // activation during which it came (another window's, opening it) is over,
    // and, when a box was up meanwhile, once the main window is active again.
    void KeepInFront(ChildForm& form);
    // The child kept in front (until it is brought there).
    bool KeepsInFront(const ChildForm& form) const { return frontRequest_.data() == &form; }
    // Brings the child kept in front there now (unless a box is up).
    void ApplyFrontRequest();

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
    // The form sizing control: the window cannot be made smaller than
    // 9400 x 7560 twips.
    controlFitwell* sizerControl = nullptr;

    // --- menus ---
    QMenu* menuFile = nullptr;
    QAction* menuFileOpen = nullptr;
    QAction* menuFileSave = nullptr;
    QAction* menuFileSaveAs = nullptr;
    QAction* menuFileBar0 = nullptr;
    QAction* menuFileOpenK58 = nullptr;
    QAction* menuFileBar1 = nullptr;
    QAction* menuFileExit = nullptr;
    QMenu* menuEdit = nullptr;
    QAction* menuEditSetup = nullptr;
    QAction* menuEditModemTiming = nullptr;
    QAction* menuEditBar0 = nullptr;
    QAction* menuEditVersion = nullptr;
    QAction* menuEditBar1 = nullptr;
    QAction* menuEditProgramParms = nullptr;
    QAction* menuEditBar2 = nullptr;
    QAction* menuEditReadParms = nullptr;
    QAction* menuEditReadAll = nullptr;
    QAction* menuEditCopyAll = nullptr;
    QAction* menuEditBar3 = nullptr;
    QAction* menuEditCut = nullptr;
    QAction* menuEditCopy = nullptr;
    QAction* menuEditPaste = nullptr;
    QMenu* menuUtils = nullptr;
    QAction* menuUtilsToolBar = nullptr;
    QAction* menuUtilsBar0 = nullptr;
    QAction* menuUtilsPort = nullptr;
    QAction* menuUtilsSwapPorts = nullptr;
    QAction* menuUtilsPortStats = nullptr;
    QAction* menuUtilsBar1 = nullptr;
    QAction* menuUtilsLinkTst = nullptr;
    QAction* menuUtilsOffLineDiags = nullptr;
    QAction* menuUtilsOnLineDiags = nullptr;
    QAction* menuUtilsDiagFilter = nullptr;
    QAction* menuUtilsBar2 = nullptr;
    QAction* menuUtilsUserTest = nullptr;
    QAction* menuUtilsPacketTest = nullptr;
    QAction* menuUtilsArrayTest = nullptr;
    QAction* menuUtilsBar4 = nullptr;
    QAction* menuUtilitiesZmodem = nullptr;
    QAction* menuUtilsBar3 = nullptr;
    QMenu* menuUtilsText = nullptr;
    QAction* menuUtilsTextPrimary = nullptr;
    QAction* menuUtilsTextSecondary = nullptr;
    QMenu* menuUtilsHex = nullptr;
    QAction* menuUtilsHexPrimary = nullptr;
    QAction* menuUtilsHexSecondary = nullptr;
    QMenu* menuTest = nullptr;
    QAction* menuTestSelect = nullptr;
    QAction* menuTestEdit = nullptr;
    QAction* menuZmodem = nullptr;
    QAction* menuTestBar0 = nullptr;
    QAction* menuTestTune = nullptr;
    QAction* menuTestBar1 = nullptr;
    QAction* menuTestPacketTest = nullptr;
    QAction* menuStartAppCode = nullptr;
    QAction* menuStartTestTuneCode = nullptr;
    QAction* menuStartBootCode = nullptr;
    QAction* menuTestBar2 = nullptr;
    QAction* menuTestOpen = nullptr;
    QAction* menuTestSave = nullptr;
    QAction* menuTestSaveAs = nullptr;
    QMenu* menuEng = nullptr;
    QAction* menuEngTest = nullptr;
    QAction* menuEngTempComp = nullptr;
    QAction* menuEngBar0 = nullptr;
    QAction* menuEngSelfQuieterSearch = nullptr;
    QAction* menuEngBar1 = nullptr;
    QAction* menuEngMemory = nullptr;
    QAction* menuEngPacketTest = nullptr;
    QAction* menuEngArrayTest = nullptr;
    QAction* menuEngDiagTest = nullptr;
    QAction* menuEngBar2 = nullptr;
    QAction* menuEngPortTest = nullptr;
    QMenu* menuWindow = nullptr;
    // Cascade, tile horizontally, tile vertically, arrange icons.
    std::array<QAction*, 4> menuWindowArrange{};
    QMenu* menuHelp = nullptr;
    QAction* menuHelpContents = nullptr;
    QAction* menuHelpBar0 = nullptr;
    QAction* menuHelpAbout = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // F1 in an open menu shows the help topic of its menu of the menu bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolbarButtons();
    void ConnectCommands();
    // The window openers of the menus and the toolbar.
    void OpenForm(const char* name, bool marksModified);
    void OpenParmsReadWrite(ParmsMode mode, bool autoStart);
    void OpenVersionWindow(bool autoStart);
    void OpenUserTest();
    void OpenCodeSwitch(ModemCode::Code code);
    // The dialog of a file command; the chosen full path, or nothing when the
    // dialog was cancelled or gave no name.
    std::optional<std::string> RunFileDialog(int command, const std::string& currentName, const std::string& initialName);
    // Whether the open radio parameter editor accepts its values (true when it
    // is not open); a refusal is told to the technician.
    bool RadioEditorAcceptsChanges();
    bool WriteDataFile(const std::string& fileName);
    void WriteTestFile(const std::string& fileName);
    void ShowModeMenus();
    void SizeToolbar();
    void SetToolbarEnabled(bool enabled);
    void RestoreFilenames(const std::string& settingsFile);
    void SaveFilenames(const std::string& settingsFile);
    // The outer rectangle of the window in its normal state, in pixels.
    QRect NormalFrameRect() const;
    // Moves the window the least distance that puts all of it on a screen.
    void KeepOnScreen();
    // The room in the client area that the largest window of the mode (each
    // window the mode's menus open, at its opening size) needs.
    QSize RoomForWindowsOfMode();
    // With no remembered size: large enough for that room within the
    // screen's available area, maximized where the screen is smaller. Before
    // the first showing from the parts' size hints; at the first activation
    // again from the laid-out window and the window system's frame.
    void SizeForWindowsOfMode();
    void SubWindowActivated(QMdiSubWindow* window);
    void QueuedFrontRequest();

    std::unique_ptr<PortBinding> ports_;
    bool formLoaded_ = false;
    bool activated_ = false;
    bool unloaded_ = false;
    // From the moment the technician has chosen to end the program: no box
    // waits for a click.
    std::optional<UnattendedEnd> ending_;
    // The remembered outer size, applied again once the window system's frame
    // is known (at the first activation).
    std::optional<std::pair<double, double>> restoredSize_;
    bool restoredPlace_ = false; // the settings file placed the window
    bool sizeRemembered_ = false; // the settings file sized or maximized the window

    WindowCatalog catalog_;
    QPointer<ChildForm> activeChild_;    // the MDI child activated last
    QPointer<ChildForm> activeTopLevel_; // the window of its own activated last
    QPointer<ChildForm> frontRequest_;   // the child to keep in front (KeepInFront)
    bool frontQueued_ = false;
    bool frontAfterBox_ = false; // a box was up: at the next activation of the main window
    QList<QAction*> windowList_;
    int cascadeStep_ = 0;          // the Window menu's list of open windows
};

// The main window of the run (nullptr before it exists and after it ended).
MDIMain* MainWindow();

} // namespace zelt
