#include "shell/editorcontrols.h"
#include "shell/mdimain.h"

#include "core/appmodes.h"
#include "comm/classcomm.h"
#include "core/filesave.h"
#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/settingsfile.h"
#include "fitwell/controlfitwell.h"
#include "model/configrecord.h"
#include "model/diagconv.h"
#include "model/parmfiles.h"
#include "model/startup.h"
#include "platform/screenmetrics.h"
#include "platform/screenplacement.h"
#include "programversion.h"
#include "shell/childform.h"
#include "shell/filenames.h"
#include "shell/programicon.h"
#include "shell/htmlhelp.h"
#include "shell/programentry.h"
#include "shell/waitdoor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

MDIMain* currentMainWindow = nullptr;

QLabel* NewPanel(const QString& text, QWidget* parent)
{
    auto* panel = new QLabel(text, parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMargin(1);
    return panel;
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kMainWindowSection = "Main Window";
constexpr const char* kFilenamesSection = "Filenames";
// A note stands in the status bar, in place of its panels, for half a minute
// (or until a menu's status text replaces it).
constexpr int kStatusNoteMilliseconds = 30000;

// The remembered file names, by key.
struct RememberedName {
    const char* key;
    std::string* name;
};

const std::array<RememberedName, 4> kFirmwareNames{{
    {"Boot Code", &BootCodeFileName},
    {"Default App Code", &DefaultAppCodeFileName},
    {"App Code", &AppCodeFileName},
    {"Test Tune Code", &TestTuneCodeFileName},
}};

// A single-precision value of the section that differs from the current one.
bool ReadChangedSingle(const std::string& file, const std::string& section, const char* key, double current,
                       float& value)
{
    value = static_cast<float>(current);
    return ConvertToSingle(GetIniValue(file, section, key, IniValue(value)), value) &&
           value != static_cast<float>(current);
}

} // namespace

MDIMain::MDIMain(std::unique_ptr<CommControl> primary, std::unique_ptr<CommControl> secondary)
    : ports_(std::make_unique<PortBinding>(std::move(primary), std::move(secondary)))
{
    currentMainWindow = this;
    // A new run: nothing is ending.
    SetProgramEnding(false);
    setObjectName(QStringLiteral("MDIMain"));
    setWindowTitle(QString::fromUtf8(ProgramVersion.FileDescription));

    setWindowIcon(ProgramIcon());
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) { SubWindowActivated(window); });

    toolbarTest = new QToolBar(this);
    toolbarTest->setObjectName(QStringLiteral("toolbarTest"));
    toolbarTest->setMovable(false);
    toolbarTest->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, toolbarTest);

    frameVersion = new QFrame(toolbarTest);
    frameVersion->setObjectName(QStringLiteral("frameVersion"));
    auto* grid = new QGridLayout(frameVersion);
    grid->setContentsMargins(8, 0, 8, 0);
    grid->setVerticalSpacing(0);
    const char* captions[] = {"Long ID:", "Firmware:", "Short ID:"};
    QLabel** values[] = {&labelLongID, &labelVersion, &labelShortID};
    const char* names[] = {"labelLongID", "labelVersion", "labelShortID"};
    for (int row = 0; row < 3; ++row) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[row]), frameVersion), row, 0);
        auto* value = new QLabel(frameVersion);
        value->setObjectName(QString::fromLatin1(names[row]));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, row, 1);
        *values[row] = value;
    }
    grid->setColumnStretch(1, 1);
    frameVersionAction = toolbarTest->addWidget(frameVersion);

    statusBarInfo = new QStatusBar(this);
    statusBarInfo->setObjectName(QStringLiteral("statusBarInfo"));
    setStatusBar(statusBarInfo);
    panelsInfo[0] = NewPanel(QString(), statusBarInfo);
    panelsInfo[0]->setMinimumWidth(60);
    panelsInfo[1] = NewPanel(QStringLiteral("Com1 / Com2"), statusBarInfo);
    panelsInfo[1]->setMinimumWidth(110);
    panelsInfo[2] = NewPanel(QStringLiteral("default.dat"), statusBarInfo);
    statusBarInfo->addWidget(panelsInfo[0]);
    statusBarInfo->addWidget(panelsInfo[1]);
    statusBarInfo->addWidget(panelsInfo[2], 1);

    CreateMenus();
    CreateToolbarButtons();
    ConnectCommands();

    sizerControl = new controlFitwell(this);
    sizerControl->setObjectName(QStringLiteral("sizerControl"));
    sizerControl->InitProperties();
    sizerControl->SetMinTrackWidth(9400);
    sizerControl->SetMinTrackHeight(7560);

    resize(800, 600);
}

MDIMain::~MDIMain()
{
    if (currentMainWindow == this) currentMainWindow = nullptr;
    SetProgramEnding(false);
}

MDIMain* MainWindow() { return currentMainWindow; }

ProgramShell* Shell() { return currentMainWindow; }

std::string ProgramFileName(ProgramFile file)
{
    return currentMainWindow != nullptr ? currentMainWindow->FileName(file) : std::string();
}

void CenterOverMainWindow(WindowView& window)
{
    if (currentMainWindow != nullptr) CenterForm(*currentMainWindow, window);
}

QPoint MDIMain::NextCascadePosition()
{
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4;
    const QSize area = mdiArea->viewport()->size();
    QPoint place(cascadeStep_ * step, cascadeStep_ * step);
    if (cascadeStep_ > 0 && (place.x() > area.width() / 2 || place.y() > area.height() / 2)) {
        cascadeStep_ = 0;
        place = QPoint(0, 0);
    }
    ++cascadeStep_;
    return place;
}

std::string& MDIMain::FileName(ProgramFile file)
{
    switch (file) {
    case ProgramFile::Test:
        return TestFileName;
    case ProgramFile::BootCode:
        return BootCodeFileName;
    case ProgramFile::DefaultAppCode:
        return DefaultAppCodeFileName;
    case ProgramFile::AppCode:
        return AppCodeFileName;
    case ProgramFile::TestTuneCode:
        return TestTuneCodeFileName;
    case ProgramFile::Data:
        break;
    }
    return DataFileName;
}

// --- status display ---

QString MDIMain::PanelText(int panel) const
{
    if (panel < 1 || panel > static_cast<int>(panelsInfo.size())) return {};
    return panelsInfo[static_cast<size_t>(panel - 1)]->text();
}

void MDIMain::IncrementTestNumber(bool b)
{
    if (!b) {
        panelsInfo[0]->clear();
        return;
    }
    double value = 0;
    if (!LocaleTextToDouble(panelsInfo[0]->text().toStdString(), value) || !std::isfinite(value)) value = 0;
    const double next = std::fmod(std::nearbyint(value + 1), 10000.0);
    panelsInfo[0]->setText(Utf8(FormatWholeNumber(next)));
}

void MDIMain::DisplayComPorts()
{
    panelsInfo[1]->setText(QStringLiteral("Com%1 / Com%2")
                               .arg(Utf8(FormatWholeNumber(PrimaryPort().portNumber)),
                                    Utf8(FormatWholeNumber(SecondaryPort().portNumber))));
}

void MDIMain::DisplayFilenames()
{
    QString text = Utf8(DataFileName).toLower();
    if (ProductionMode) text += QStringLiteral("   |   ") + Utf8(TestFileName).toLower();
    panelsInfo[2]->setText(text);
}

void ShowModemVersion(const std::string& version)
{
    if (MDIMain* main = MainWindow()) main->labelVersion->setText(Latin1(version));
}

void ShowUnitId(double longId, const std::string& /*unused*/)
{
    MDIMain* main = MainWindow();
    if (main == nullptr) return;
    main->labelLongID->setText(Utf8(FormatLocaleDouble(longId)));
    main->labelShortID->setText(Utf8(ShortUnitIdText(SplitUnitId(longId))));
}

// --- start-up ---

void MDIMain::Show()
{
    if (!formLoaded_) {
        formLoaded_ = true;
        MDIForm_Load();
    }
    show();
}

void MDIMain::MDIForm_Load()
{
    // Each file start-up reads is looked at once.
    const ProfileReading reading;
    InitHtmlHelp(this, "zelt.chm");
    setWindowTitle(QString::fromUtf8(ProgramVersion.FileDescription));
    const ModeFlags modes = ParseModeSwitches(CommandLine());
    SetModeFlags(modes.engineer, modes.production, modes.debug);
    ShowModeMenus();
    PartNumberText = MakePartNumberText(modes);
    DataFileName = DefaultDataFileName();
    TestFileName = DefaultTestFileName();
    for (const char* terminal :
         {"PrimaryTextTerminal", "SecondaryTextTerminal", "PrimaryHexTerminal", "SecondaryHexTerminal"})
        catalog_.Form(terminal);

    const std::string settings = GetIniFileName();
    RestoreFormParameters(settings, kMainWindowSection);
    catalog_.RestoreAll(settings);
    RestoreFilenames(settings);

    RememberTestFile = false;
    RememberDataFile = true;
    // The start values, the test and then the data file, the parameter names.
    LoadStartupData(TestFileName, DataFileName);
    DisplayFilenames();

    const std::string portNote = ports_->Bind(settings);
    DisplayComPorts();
    if (!portNote.empty()) statusBarInfo->showMessage(Latin1(portNote), kStatusNoteMilliseconds);
    SizeToolbar();
    if (!sizeRemembered_) SizeForWindowsOfMode();
}

void MDIMain::RestoreFilenames(const std::string& settingsFile)
{
    auto restore = [&](const char* key, std::string& name) {
        name = TrimTrailingNul(GetIniValue(settingsFile, kFilenamesSection, key, name));
    };
    restore("Data", DataFileName);
    restore("Test", TestFileName);
    for (const RememberedName& firmware : kFirmwareNames) restore(firmware.key, *firmware.name);
}

void MDIMain::SizeToolbar()
{
    // The toolbar's height follows its buttons by its own layout; the version
    // frame keeps 40 twips from the last button.
    if (QLayout* layout = frameVersion->layout()) {
        QMargins margins = layout->contentsMargins();
        margins.setLeft(TwipsToPixelsX(40));
        layout->setContentsMargins(margins);
    }
}

void MDIMain::SetToolbarEnabled(bool enabled)
{
    toolbarTest->setVisible(enabled);
    toolbarTest->setEnabled(enabled);
}

bool MDIMain::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && formLoaded_ && !activated_)
        QMetaObject::invokeMethod(this, [this] { MDIForm_Activate(); }, Qt::QueuedConnection);
    if (event->type() == QEvent::WindowActivate && frontAfterBox_) {
        frontAfterBox_ = false;
        if (!frontQueued_) {
            frontQueued_ = true;
            QMetaObject::invokeMethod(this, [this] { QueuedFrontRequest(); }, Qt::QueuedConnection);
        }
    }
    return QMainWindow::event(event);
}

void MDIMain::MDIForm_Activate()
{
    if (!formLoaded_ || activated_ || unloaded_) return;
    activated_ = true;
    // The window system's frame is known now: the remembered outer size again,
    // and all of the window on a screen.
    if (restoredSize_ && windowState() == Qt::WindowNoState) {
        SetWidth(restoredSize_->first);
        SetHeight(restoredSize_->second);
    }
    restoredSize_.reset();
    if (!sizeRemembered_) SizeForWindowsOfMode();
    if (restoredPlace_ && windowState() == Qt::WindowNoState) KeepOnScreen();
    if (ChildForm* splash = catalog_.Form("formSplash")) splash->ShowModal();
    // The files that start-up could not read, in one message.
    TellRefusedFiles();
    QCoreApplication::processEvents();
    if (!unloaded_) PortBinding::ForcePrimaryPortOpen();
}

// --- shut-down ---

void MDIMain::closeEvent(QCloseEvent* event)
{
    if (!formLoaded_ || unloaded_) {
        event->accept();
        return;
    }
    bool cancel = false;
    MDIForm_QueryUnload(cancel, UnloadMode::ControlMenu);
    if (!cancel) {
        // From the technician's choice on, work that waited (a question, a
        // link back) does not go on.
        SetProgramEnding(true);
        // The open windows close first, each recording its place (and
        // asking what it must); what they only tell waits until the close is
        // sure.
        MessageHold asTheWindowsClose;
        if (!catalog_.UnloadAll(UnloadMode::MDIForm))
            cancel = true;
        else
            ending_.emplace(); // the program ends without another click
    }
    if (cancel) {
        SetProgramEnding(false);
        event->ignore();
        return;
    }
    MDIForm_Unload();
    event->accept();
}

void MDIMain::MDIForm_QueryUnload(bool& cancel, UnloadMode /*mode*/)
{
    CloseHtmlHelp();
    if (!DataModified) return;
    switch (ShowMessage("Save Data before closing?", MessageIcon::Question, MessageButtons::YesNoCancel,
                        "Save Data", 0)) {
    case MessageAnswer::Yes:
        // Closing after a save that did not happen would lose the data.
        if (!FileSaveAs()) cancel = true;
        break;
    case MessageAnswer::No:
        RememberDataFile = false;
        break;
    default:
        cancel = true;
        break;
    }
}

void MDIMain::MDIForm_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    const std::string settings = GetIniFileName();
    SaveFailureLog failures;
    // However many saves follow, another copy that hangs in a save holds
    // them up for one wait in all.
    const SaveDeadline deadline;
    SaveFormParameters(settings, kMainWindowSection);
    catalog_.SaveAll(settings);
    PortBinding::Save(settings);
    SaveFilenames(settings);
    ports_.reset(); // both port objects end: an open port closes
    // One message for all the settings this run could not keep.
    if (!failures.Failures().empty())
        ShowEndOfRunMessage(failures.Text("The settings could not be saved to "), MessageIcon::Exclamation);
}

void MDIMain::SaveFilenames(const std::string& settingsFile)
{
    IniWriter writer(settingsFile);
    if (RememberDataFile) writer.Write(kFilenamesSection, "Data", DataFileName);
    if (RememberTestFile) writer.Write(kFilenamesSection, "Test", TestFileName);
    for (const RememberedName& firmware : kFirmwareNames) {
        if (!firmware.name->empty()) writer.Write(kFilenamesSection, firmware.key, *firmware.name);
    }
    writer.Commit();
}

// --- the main window's settings ---

void MDIMain::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    bool maximized = false;
    ConvertToFlag(GetIniValue(Filename, sectionName, "Maximized", false), maximized);
    if (maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        sizeRemembered_ = true;
    } else {
        // Set only when it differs, so a first start leaves the window where
        // the window system puts it.
        auto restore = [&](const char* key, double current, void (MDIMain::*set)(double)) {
            float value = 0;
            if (!ReadChangedSingle(Filename, sectionName, key, current, value)) return false;
            (this->*set)(value);
            return true;
        };
        bool moved = restore("Left", Left(), &MDIMain::SetLeft);
        moved = restore("Top", Top(), &MDIMain::SetTop) || moved;
        bool sized = restore("Width", Width(), &MDIMain::SetWidth);
        sized = restore("Height", Height(), &MDIMain::SetHeight) || sized;
        if (sized) restoredSize_.emplace(Width(), Height());
        sizeRemembered_ = sizeRemembered_ || sized;
        // A place remembered from another arrangement of screens (or written
        // by hand) may lie off every screen.
        restoredPlace_ = moved || sized;
        if (restoredPlace_) KeepOnScreen();
    }
    bool toolbar = menuUtilsToolBar->isChecked();
    ConvertToFlag(GetIniValue(Filename, sectionName, "Tool Bar Enable", toolbar), toolbar);
    menuUtilsToolBar->setChecked(toolbar);
    SetToolbarEnabled(toolbar);
}

void MDIMain::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    IniWriter writer(Filename);
    writer.Write(sectionName, "Maximized", isMaximized());
    // The normal rectangle, whatever the window's state.
    const QRect normal = NormalFrameRect();
    writer.Write(sectionName, "Left", static_cast<float>(PixelsToTwipsX(normal.x())));
    writer.Write(sectionName, "Top", static_cast<float>(PixelsToTwipsY(normal.y())));
    writer.Write(sectionName, "Width", static_cast<float>(PixelsToTwipsX(normal.width())));
    writer.Write(sectionName, "Height", static_cast<float>(PixelsToTwipsY(normal.height())));
    writer.Write(sectionName, "Tool Bar Enable", menuUtilsToolBar->isChecked());
    writer.Commit();
}

void MDIMain::KeepOnScreen()
{
    const QRect frame = frameGeometry();
    const QPoint place = PositionOnScreen(frame);
    if (place != frame.topLeft()) move(place);
}

void MDIMain::SizeForWindowsOfMode()
{
    if (windowState() != Qt::WindowNoState) return;
    const QSize room = RoomForWindowsOfMode();
    QSize client;
    if (isVisible()) {
        if (QLayout* own = layout()) own->activate();
        client = mdiArea->viewport()->size();
    } else {
        // Not laid out yet: the client area is what the menu bar, the toolbar
        // and the status bar leave of the window.
        int bars = menuBar()->sizeHint().height() + statusBarInfo->sizeHint().height();
        if (!toolbarTest->isHidden()) bars += toolbarTest->sizeHint().height();
        client = size() - QSize(0, bars) - QSize(2, 2) * mdiArea->frameWidth();
    }
    const QSize wanted = (size() + (room - client).expandedTo(QSize(0, 0))).expandedTo(minimumSize());
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QRect area = AvailableScreenArea(frameGeometry());
    const QSize outer = wanted.grownBy(frame);
    if (outer.width() > area.width() || outer.height() > area.height()) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    resize(wanted);
    const QRect place(frameGeometry().topLeft(), outer);
    if (const QPoint inside = PositionWithin(place, area); inside != place.topLeft()) move(inside);
}

QRect MDIMain::NormalFrameRect() const
{
    if (windowState() == Qt::WindowNoState) return frameGeometry();
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    return normalGeometry().marginsAdded(frame);
}

// --- child windows ---

ChildForm* MDIMain::ActiveForm() const
{
    QMdiSubWindow* current = mdiArea->currentSubWindow();
    if (current == nullptr || !current->isVisible()) return nullptr;
    auto* form = qobject_cast<ChildForm*>(current->widget());
    return form != nullptr && form->IsFormLoaded() ? form : nullptr;
}

void MDIMain::SubWindowActivated(QMdiSubWindow* window)
{
    // Nothing when the program loses the focus; nothing again when it gets it
    // back with the same child.
    if (window == nullptr) return;
    auto* form = qobject_cast<ChildForm*>(window->widget());
    if (form == nullptr || !form->IsFormLoaded()) return;
    // The area finishing the activation of a window whose activation opened
    // another one: the opened one is kept in front, and the opener's
    // activation steps do not run a second time.
    if ((frontQueued_ || frontAfterBox_) && frontRequest_ && frontRequest_.data() != form &&
        frontRequest_->IsFormLoaded() && activeChild_.data() == frontRequest_.data())
        return;
    NoteActivated(*form);
}

void MDIMain::NoteActivated(ChildForm& form)
{
    QPointer<ChildForm>& last = form.IsMdiChild() ? activeChild_ : activeTopLevel_;
    if (last.data() == &form) return;
    QPointer<ChildForm> previous = last;
    last = &form;
    if (previous && previous->IsFormLoaded()) previous->Form_Deactivate();
    form.Form_Activate();
}

void MDIMain::NoteUnloaded(ChildForm& form)
{
    if (activeChild_.data() == &form) activeChild_ = nullptr;
    if (activeTopLevel_.data() == &form) activeTopLevel_ = nullptr;
}

void MDIMain::ActivatePreviousChild()
{
    if (ActiveForm() != nullptr) return;
    const QList<QMdiSubWindow*> history = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        QMdiSubWindow* frame = *it;
        auto* form = qobject_cast<ChildForm*>(frame->widget());
        if (!frame->isVisible() || form == nullptr || !form->IsFormLoaded() || form->IsUnloading()) continue;
        form->BringToFront();
        return;
    }
}

void MDIMain::KeepInFront(ChildForm& form)
{
    frontRequest_ = &form;
    frontAfterBox_ = false;
    if (frontQueued_) return;
    frontQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { QueuedFrontRequest(); }, Qt::QueuedConnection);
}

void MDIMain::QueuedFrontRequest()
{
    frontQueued_ = false;
    ApplyFrontRequest();
}

// A window opened from another window's activation comes to the front inside
// that activation, which the MDI area finishes after it: the opened window is
// brought to the front again as soon as the opener's showing is over, and once
// more, if need be, when the program is back in its event loop. A box on
// screen holds the main window's activation; the window comes to the front
// when the main window is active again.
void MDIMain::ApplyFrontRequest()
{
    ChildForm* form = frontRequest_.data();
    if (form == nullptr || !form->IsFormLoaded() || form->IsUnloading() || form->SubWindow() == nullptr ||
        !form->SubWindow()->isVisible()) {
        frontRequest_ = nullptr;
        return;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        frontAfterBox_ = true;
        return;
    }
    frontRequest_ = nullptr;
    const QList<QMdiSubWindow*> stack = mdiArea->subWindowList(QMdiArea::StackingOrder);
    if (ActiveForm() == form && mdiArea->activeSubWindow() == form->SubWindow() && !stack.isEmpty() &&
        stack.last() == form->SubWindow())
        return;
    form->BringToFront();
}

// --- placement ---

double MDIMain::Left() const { return PixelsToTwipsX(frameGeometry().x()); }
double MDIMain::Top() const { return PixelsToTwipsY(frameGeometry().y()); }
double MDIMain::Width() const { return PixelsToTwipsX(frameGeometry().width()); }
double MDIMain::Height() const { return PixelsToTwipsY(frameGeometry().height()); }

void MDIMain::SetLeft(double left) { move(TwipsToPixelsX(left), frameGeometry().y()); }

void MDIMain::SetTop(double top) { move(frameGeometry().x(), TwipsToPixelsY(top)); }

void MDIMain::SetWidth(double width)
{
    const int frame = frameGeometry().width() - QWidget::width();
    resize(std::max(0, TwipsToPixelsX(width) - frame), QWidget::height());
}

void MDIMain::SetHeight(double height)
{
    const int frame = frameGeometry().height() - QWidget::height();
    resize(QWidget::width(), std::max(0, TwipsToPixelsY(height) - frame));
}

} // namespace zelt
