// The base of the program's windows. A window is one instance for the whole
// run: creating it or restoring its settings neither loads nor shows it. Show
// loads it (Form_Load) and shows it as a child of the main window (or as a
// window of its own); Unload asks Form_QueryUnload and Form_Unload and hides
// it. The window keeps its placement in twips for the settings file and its
// public `loaded` flag itself; the defaults of Form_Load and Form_Unload do
// what nearly every window does.
#pragma once

#include <optional>

#include "core/textutil.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

#include <cstdint>
#include <string>



namespace zelt {

class IniWriter;
class ChildForm;

// Lets a window see the key presses meant for its focused control first (the
// window's key preview). One filter on the application per loaded window.
class KeyPreviewFilter : public QObject {
public:
    explicit KeyPreviewFilter(ChildForm& form) : form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ChildForm& form_;
};

// Why a window unloads.
enum class UnloadMode {
    ControlMenu = 0, // the window's close box or control menu
    Code = 1,        // the program unloads it
    AppWindows = 2,  // the session ends
    TaskManager = 3,
    MDIForm = 4, // the main window closes
    Owner = 5,
};

class ChildForm : public QWidget, public WindowView {
    Q_OBJECT
    Q_PROPERTY(bool loaded MEMBER loaded)

public:
    // An MDI child is shown inside the main window's client area; another
    // window is a window of its own above the main window.
    explicit ChildForm(bool mdiChild = true);
    ~ChildForm() override;

    // --- settings (PersistentForm) ---
    // Reads the remembered values, each with its current value as default; does
    // not load, show or move the window.
    virtual void RestoreFormParameters(const std::string& Filename, const std::string& sectionName);
    // Writes them, only when the window was opened during the run.
    virtual void SaveFormParameters(const std::string& Filename, const std::string& sectionName);

    // True from the window's load to its unload, as the window keeps it.
    bool loaded = false;

    bool WasOpened() const { return wasOpened; }
    int32_t RememberedLeft() const { return formLeft; }
    int32_t RememberedTop() const { return formTop; }
    int32_t RememberedWidth() const { return formWidth; }
    int32_t RememberedHeight() const { return formHeight; }
    bool RemembersSize() const { return remembersSize_; }

    // --- showing ---
    // Loads the window when it is not loaded, shows it modeless and makes it
    // the active window.
    void Show();
    // Loads and shows the window modally; returns when it has unloaded.
    void ShowModal();
    // As the menus open a window: to the front when its `loaded` is True,
    // shown modeless otherwise.
    void Open();
    // Brings a shown window to the front and activates it.
    void BringToFront();
    // Loads the window without showing it (another window reads its controls);
    // false when it unloaded itself while loading.
    bool LoadHidden() { return Load(); }
    // Unloads the window; false when it refused (nothing changed then).
    bool Unload(UnloadMode mode = UnloadMode::Code);
    // Loaded (between its load and its unload, whatever `loaded` says).
    bool IsFormLoaded() const { return formLoaded_; }
    // Between the start of its unload and its end.
    bool IsUnloading() const { return unloading_; }
    // Counts the window's loads: an opening is told from the one before.
    uint64_t Opening() const { return opening_; }
    bool IsShownModal() const { return modal_; }
    // The active child of the main window: the MDI area's current window
    // (also while a modal box is open).
    bool IsActiveChild() const;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    bool IsMinimized() const;
    bool IsMaximized() const;
    void ShowNormalState();

    // The frame of an MDI child (inside the main window's client area), or the
    // window itself.
    QWidget* Frame() const;
    QMdiSubWindow* SubWindow() const { return subWindow_; }
    // Hands the frame to the caller, who ends it after this window: a frame
    // that lets go of its window while the window is being destroyed leaves
    // Qt's accessibility cache reading freed memory.
    QMdiSubWindow* TakeFrame();

    // The size, in pixels, the window opens at when its controls are built as
    // they are now: for an MDI child its frame's, inside the main window's
    // area. Neither loads nor shows the window.
    QSize OpeningSize();

    // --- placement in twips (outer size; MDI children relative to the client area) ---
    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    bool IsMdiChild() const override { return mdiChild_; }
    void SetLeft(double left) override;
    void SetTop(double top) override;
    void SetWidth(double width);
    void SetHeight(double height);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);

    // --- activation, callable by name ---
    // Runs when the window becomes the active window (for an MDI child: the
    // active child of the main window), after Form_Deactivate of the one before.
    Q_INVOKABLE virtual void Form_Activate() {}
    Q_INVOKABLE virtual void Form_Deactivate() {}

    // --- key preview ---
    // Every key press meant for a control of the window, or for the window
    // itself, while the window is loaded and active, before that control gets
    // it. True consumes the key: the control never sees it. The default
    // consumes nothing.
    virtual bool Form_KeyDown(QKeyEvent* /*event*/) { return false; }
    // The preview's decision for one key press delivered to `receiver`: false
    // when the receiver is no control of this window, when another control
    // has the focus (the press is on its way up from a control that let it
    // pass), or when the window is not the active one.
    bool PreviewKey(QObject* receiver, QKeyEvent* event);

signals:
    void FormUnloaded();

protected:
    // Default: to the remembered placement, `loaded` and the opened flag set.
    virtual void Form_Load();
    virtual void Form_QueryUnload(bool& cancel, UnloadMode mode);
    // Default: the placement recorded, `loaded` cleared.
    virtual void Form_Unload(bool& cancel);

    // The steps of the defaults, for windows that do more.
    void ApplyRememberedPlacement();
    void RecordPlacement(); // unless minimized
    // Grows the window (its frame) to show every control whole and keeps it
    // from being made smaller than that; windows whose controls come and go
    // call it after a change.
    void FitToContents();
    void MarkOpened() { wasOpened = true; }
    // Windows that remember Width and Height as well (set before restoring).
    void SetRemembersSize(bool remembers) { remembersSize_ = remembers; }
    // Windows whose settings keep the position in 16 bits: a recorded
    // position beyond them leaves the one remembered before.
    void SetPositionIn16Bits(bool in16Bits) { positionIn16Bits_ = in16Bits; }
    // "Left", "Top" (and "Width", "Height") read into and written from the fields.
    void RestorePlacement(const std::string& Filename, const std::string& sectionName);
    void WritePlacement(IniWriter& writer, const std::string& sectionName) const;

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Remembered placement in whole twips (0 until read or recorded; a size
    // of 0 is not applied) and the opened-during-the-run flag.
    int32_t formLeft = 0;
    int32_t formTop = 0;
    int32_t formWidth = 0;
    int32_t formHeight = 0;
    bool wasOpened = false;

private:
    bool Load();
    void EnsureFrame();
    void ShowFrame();
    // Lays the shown window out and paints it at once.
    void PaintNow();
    void Cascade();
    QRect OuterRect() const;

    QPointer<QMdiSubWindow> subWindow_;
    bool mdiChild_;
    bool remembersSize_ = false;
    bool positionIn16Bits_ = false;
    bool placementKnown_ = false; // read from the settings file, or recorded
    bool formLoaded_ = false;
    uint64_t opening_ = 0;
    bool unloading_ = false;
    bool modal_ = false;
    KeyPreviewFilter keyPreview_{*this};
};

// Calls a public procedure without arguments of a window by name; false when
// the window has none of that name (or there is no window).
bool CallByName(QObject* window, const char* procedure);
// Calls a public procedure without arguments that answers a Boolean, by name;
// no answer when the window has no such procedure.
std::optional<bool> CallByNameForAnswer(QObject* window, const char* procedure);

} // namespace zelt
