// The commands of the main window's menus and toolbar: the window openers, the
// clipboard and window commands, and the toolbar with its four buttons.
#include "core/messageservice.h"
#include "model/configv1record.h"
#include "shell/childform.h"
#include "shell/clipboardcommands.h"
#include "shell/htmlhelp.h"
#include "shell/mdimain.h"
#include "shell/swapports.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include <algorithm>

namespace zelt {

namespace {

// Menu entries that open a window; the ones that mark the data as changed do
// so every time they run.
struct FormEntry {
    // A pointer to member, so the table can be constant; the action itself is read from the window
    // with this->*row.entry.
    QAction* MDIMain::*entry;
    const char* form;
    bool marksModified;
};

// One window may stand in several rows, as formPacketTst does in three. ConnectCommands gives each
// row a plain OpenForm, so an entry that needs more than that belongs in kOtherFormEntries and
// gets its own connection.
constexpr FormEntry kFormEntries[] = {
    {&MDIMain::menuEditSetup, "formRadioParms", true},
    {&MDIMain::menuEditModemTiming, "formMdmTimes", true},
    {&MDIMain::menuUtilsPort, "formPortSettings", false},
    {&MDIMain::menuUtilsPortStats, "formComStats", false},
    {&MDIMain::menuUtilsLinkTst, "formLinkTst", false},
    {&MDIMain::menuUtilsOffLineDiags, "formOffLine", false},
    {&MDIMain::menuUtilsOnLineDiags, "formOnLine", false},
    {&MDIMain::menuUtilsDiagFilter, "formDiagFilt", false},
    {&MDIMain::menuUtilsUserTest, "formUserTest", false},
    {&MDIMain::menuUtilsPacketTest, "formPacketTst", false},
    {&MDIMain::menuUtilsArrayTest, "formTstArray", false},
    {&MDIMain::menuUtilitiesZmodem, "formZmodem", false},
    {&MDIMain::menuUtilsTextPrimary, "PrimaryTextTerminal", false},
    {&MDIMain::menuUtilsTextSecondary, "SecondaryTextTerminal", false},
    {&MDIMain::menuUtilsHexPrimary, "PrimaryHexTerminal", false},
    {&MDIMain::menuUtilsHexSecondary, "SecondaryHexTerminal", false},
    {&MDIMain::menuTestSelect, "formProdTest", false},
    {&MDIMain::menuTestEdit, "formProdFreqs", false},
    {&MDIMain::menuZmodem, "formZmodem", false},
    {&MDIMain::menuTestTune, "formTune", false},
    {&MDIMain::menuTestPacketTest, "formPacketTst", false},
    {&MDIMain::menuEngTempComp, "formTempComp", false},
    {&MDIMain::menuEngMemory, "formMemRead", false},
    {&MDIMain::menuEngPacketTest, "formPacketTst", false},
    {&MDIMain::menuEngArrayTest, "formTstArray", false},
    {&MDIMain::menuEngDiagTest, "formDiagTst", false},
    {&MDIMain::menuEngPortTest, "formPortTest", false},
};

// The toolbar's buttons: key (also the caption), tooltip, image.
struct ToolbarButtonRow {
    // Also stored as the action's data: ToolbarButton searches by it and toolbarTest_ButtonClick
    // compares it, so a changed key must change there too.
    const char* key;
    const char* tooltip;
    // A name from the colour list in ToolbarImage, which need not equal the key: the "Program"
    // button shows "Write", hence a W.
    const char* image;
};

constexpr ToolbarButtonRow kToolbarButtons[] = {
    {"Parms", "Setup Modem/Radio Parameters", "Parms"},
    {"Read", "Read Programmable Parameters", "Read"},
    {"Program", "Program Parameters", "Write"},
    {"User Test", "Open User Test", "User Test"},
};

// The toolbar's image list (16 x 16): a coloured tile with the image's initial.
// "Clone" is in the list but no button shows it.
QIcon ToolbarImage(const QString& key)
{
    static const std::pair<const char*, QColor> kColours[] = {
        {"Parms", QColor(0, 96, 160)},   {"Read", QColor(0, 128, 64)},      {"Write", QColor(176, 64, 0)},
        {"Clone", QColor(112, 64, 144)}, {"User Test", QColor(128, 112, 0)},
    };
    QColor colour(Qt::gray);
    // A key that is not in the list keeps the gray set above.
    for (const auto& [name, c] : kColours)
        if (key == QLatin1String(name)) colour = c;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, key.left(1));
    return QIcon(pixmap);
}

// The windows the other menu entries open.
constexpr FormEntry kOtherFormEntries[] = {
    {&MDIMain::menuEditVersion, "formVerReqst", false},
    {&MDIMain::menuEditReadParms, "formParmsRdWr", false},
    {&MDIMain::menuStartAppCode, "formSWMode", false},
    {&MDIMain::menuEngSelfQuieterSearch, "formSelfQuieterZELT", false},
};

// An entry the technician can reach: shown, in shown menus.
bool Reachable(const QAction* entry)
{
    // The action's own flag is not enough, since a visible entry may sit in a hidden menu.
    if (!entry->isVisible()) return false;
    // Climbs through all parents, so a hidden menu further up hides the entry as well. The
    // visibility of menuAction() tells whether a menu is offered, not whether it is popped up, so
    // the answer also holds while the menus are closed.
    for (const QObject* owner = entry->parent(); owner != nullptr; owner = owner->parent()) {
        if (const auto* menu = qobject_cast<const QMenu*>(owner); menu != nullptr && !menu->menuAction()->isVisible())
            return false;
    }
    return true;
}

// The lambda drops the checked argument of triggered, so commands take no parameters. The
// connection ends when the context object is destroyed.
void Connect(QAction* action, QObject* context, std::function<void()> command)
{
    QObject::connect(action, &QAction::triggered, context, [command = std::move(command)] { command(); });
}

} // namespace

// Needs toolbarTest and frameVersionAction, so the constructor calls it after building the version
// frame. Each button goes in just before that frame, which keeps the buttons in table order with
// the frame at the end.
void MDIMain::CreateToolbarButtons()
{
    for (const ToolbarButtonRow& row : kToolbarButtons) {
        const QString key = QString::fromLatin1(row.key);
        auto* button = new QAction(ToolbarImage(QString::fromLatin1(row.image)), key, toolbarTest);
        button->setData(key);
        button->setToolTip(QString::fromLatin1(row.tooltip));
        toolbarTest->insertAction(frameVersionAction, button);
        connect(button, &QAction::triggered, this, [this, key] { toolbarTest_ButtonClick(key); });
    }
}

// Finds a button by the key in its data; the result is null when no action carries the key.
QAction* MDIMain::ToolbarButton(const QString& key) const
{
    const QList<QAction*> actions = toolbarTest->actions();
    const auto found = std::find_if(actions.begin(), actions.end(), [&](QAction* a) { return a->data().toString() == key; });
    return found == actions.end() ? nullptr : *found;
}

void MDIMain::toolbarTest_ButtonClick(const QString& key)
{
    if (key == QLatin1String("Parms")) {
        // IsLoaded is asked before OpenForm runs, so a click marks the data as changed only when
        // the editor was not open yet. The menu entry for the same window marks it every time.
        OpenForm("formRadioParms", !catalog_.IsLoaded("formRadioParms"));
    } else if (key == QLatin1String("Read")) {
        // This button passes autoStart as true, while the menu's read entry passes false.
        OpenParmsReadWrite(kReadParms, true);
        DataModified = true;
    } else if (key == QLatin1String("Program")) {
        OpenParmsReadWrite(kProgramParms, false);
    } else if (key == QLatin1String("User Test")) {
        OpenUserTest();
    }
}

// Lists, in table order and without repeats, the windows that the menus offer at the time of the
// call. The menus must therefore be set for the mode first, as MDIForm_Load does before it sizes
// the main window.
std::vector<std::string> MDIMain::WindowsOfMode() const
{
    std::vector<std::string> names;
    const auto take = [&](const FormEntry& row) {
        if (Reachable(this->*row.entry) && std::find(names.begin(), names.end(), row.form) == names.end())
            names.emplace_back(row.form);
    };
    for (const FormEntry& row : kFormEntries) take(row);
    for (const FormEntry& row : kOtherFormEntries) take(row);
    return names;
}

// Width and height grow separately: windows of 400 x 300 and 300 x 500 need 400 x 500. Windows
// that are not MDI children take no room, and with no child at all the result is 0 x 0, which
// makes SizeForWindowsOfMode add nothing.
QSize MDIMain::RoomForWindowsOfMode()
{
    QSize room(0, 0);
    for (const std::string& name : WindowsOfMode()) {
        ChildForm* form = catalog_.Form(name);
        if (form != nullptr && form->IsMdiChild()) room = room.expandedTo(form->OpeningSize());
    }
    return room;
}

// Reads the action pointers at once, so CreateMenus must have run before.
void MDIMain::ConnectCommands()
{
    for (const FormEntry& row : kFormEntries)
        Connect(this->*row.entry, this, [this, row] { OpenForm(row.form, row.marksModified); });

    Connect(menuFileOpen, this, [this] { FileOpen(); });
    Connect(menuFileSave, this, [this] { FileSave(); });
    Connect(menuFileSaveAs, this, [this] { FileSaveAs(); });
    Connect(menuFileOpenK58, this, [this] { FileOpenK58(); });
    Connect(menuFileExit, this, [this] { close(); });

    Connect(menuEditVersion, this, [this] { OpenVersionWindow(true); });
    Connect(menuEditProgramParms, this, [this] { OpenParmsReadWrite(kProgramParms, false); });
    // Both menu commands that read parameters mark the data as changed; programming and copying
    // leave the mark as it is.
    Connect(menuEditReadParms, this, [this] {
        OpenParmsReadWrite(kReadParms, false);
        DataModified = true;
    });
    Connect(menuEditReadAll, this, [this] {
        // Set before the window opens, so that it finds the loaded configuration as the current
        // one.
        CurrentConfigV1 = LoadedConfigV1;
        OpenParmsReadWrite(kReadAllParms, false);
        DataModified = true;
    });
    Connect(menuEditCopyAll, this, [this] {
        CurrentConfigV1 = LoadedConfigV1;
        OpenParmsReadWrite(kCopyAllParms, false);
    });
    // The form is asked for when the command runs, not when it is connected; it is null when no
    // loaded child window is active.
    Connect(menuEditCut, this, [this] { EditCut(ActiveForm()); });
    Connect(menuEditCopy, this, [this] { EditCopy(ActiveForm()); });
    Connect(menuEditPaste, this, [this] { EditPaste(ActiveForm()); });

    // The entry's check mark has already changed when the command runs.
    Connect(menuUtilsSwapPorts, this, [] { SwapPorts(); });
    Connect(menuUtilsToolBar, this, [this] { SetToolbarEnabled(menuUtilsToolBar->isChecked()); });

    Connect(menuTestOpen, this, [this] { TestOpen(); });
    Connect(menuTestSave, this, [this] { TestSave(); });
    Connect(menuTestSaveAs, this, [this] { TestSaveAs(); });
    Connect(menuStartAppCode, this, [this] { OpenCodeSwitch(ModemCode::kApplication); });
    Connect(menuStartTestTuneCode, this, [this] { OpenCodeSwitch(ModemCode::kTestTune); });
    Connect(menuStartBootCode, this, [this] { OpenCodeSwitch(ModemCode::kBoot); });

    Connect(menuEngSelfQuieterSearch, this, [this] {
        if (ChildForm* form = catalog_.Form("formSelfQuieterZELT")) form->Show();
    });

    // The data of each entry is the layout number that Arrange switches on.
    for (QAction* entry : menuWindowArrange)
        Connect(entry, this, [this, entry] { Arrange(entry->data().toInt()); });
    // Rebuilding the list just before the menu appears saves tracking every window that opens,
    // closes or changes its title.
    connect(menuWindow, &QMenu::aboutToShow, this, [this] { UpdateWindowList(); });

    Connect(menuHelpContents, this, [this] { ShowHelpContents(this); });
    Connect(menuHelpAbout, this, [this] {
        if (ChildForm* form = catalog_.Form("formAbout")) form->ShowModal();
    });
}

// --- window openers ---

void MDIMain::OpenForm(const char* name, bool marksModified)
{
    catalog_.Open(name);
    // A false marksModified leaves an earlier mark standing; it does not clear it.
    if (marksModified) DataModified = true;
}

void MDIMain::OpenParmsReadWrite(ParmsMode mode, bool autoStart)
{
    constexpr const char* kName = "formParmsRdWr";
    ChildForm* form = catalog_.Form(kName);
    if (form == nullptr) return;
    // A loaded window keeps the mode it was opened with. A request for another mode brings the
    // message, and in both cases the window comes to the front and the new autoStart is dropped.
    if (form->loaded) {
        if (catalog_.Member(kName, "parmsMode").toInt() != mode)
            ShowMessage("Must close " + form->windowTitle().toStdString() + " before performing this operation.",
                        MessageIcon::Critical);
        form->BringToFront();
        return;
    }
    // Both members are set before Show(), so the window has its mode when it appears.
    catalog_.SetMember(kName, "autoStart", autoStart);
    catalog_.SetMember(kName, "parmsMode", static_cast<int>(mode));
    form->Show();
}

void MDIMain::OpenVersionWindow(bool autoStart)
{
    // Must come before Open(), after which the window would count as loaded. A window that is
    // already open keeps its value.
    if (!catalog_.IsLoaded("formVerReqst")) catalog_.SetMember("formVerReqst", "autoStart", autoStart);
    catalog_.Open("formVerReqst");
}

void MDIMain::OpenUserTest() { catalog_.Open("formUserTest"); }

void MDIMain::OpenCodeSwitch(ModemCode::Code code)
{
    // An open code-switch window keeps its mode: changing it while it switches
    // would make it restart the modem again and again.
    if (!catalog_.IsLoaded("formSWMode")) catalog_.SetMember("formSWMode", "currSwMode", static_cast<int>(code));
    catalog_.Open("formSWMode");
}

// --- the Window menu ---

void MDIMain::Arrange(int layout)
{
    std::vector<QMdiSubWindow*> shown;
    std::vector<QMdiSubWindow*> icons;
    // Creation order gives each window the same tile however the focus has moved.
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible()) continue;
        (window->isMinimized() ? icons : shown).push_back(window);
    }
    const QRect area = mdiArea->viewport()->rect();
    // 0 cascades, 1 stacks the windows in full-width rows, 2 sets them side by side in columns,
    // and 3 lines up the minimized ones along the bottom. Other numbers change nothing.
    switch (layout) {
    case 0:
        mdiArea->cascadeSubWindows();
        return;
    case 1:
    case 2: {
        // Also keeps the divisions by count below from dividing by zero.
        if (shown.empty()) return;
        // Room for one row of minimized windows stays free at the bottom, as high as the first of
        // them.
        const int iconRow = icons.empty() ? 0 : icons.front()->height();
        const int count = static_cast<int>(shown.size());
        // In an area of 800 x 600 with icons 30 high, three windows get rows of (600 - 30) / 3 =
        // 190 at y 0, 190 and 380, or columns of 800 / 3 = 266 at x 0, 266 and 532, with 2 pixels
        // left over. The lower limit of 1 holds when the area is too small to share out.
        const int span = layout == 1 ? std::max(1, (area.height() - iconRow) / count) : std::max(1, area.width() / count);
        for (int i = 0; i < count; ++i) {
            QMdiSubWindow* window = shown[static_cast<size_t>(i)];
            // Taken out of the maximized state first, so that the tile's geometry applies to a
            // normal window.
            if (window->isMaximized()) window->showNormal();
            if (layout == 1)
                window->setGeometry(0, i * span, area.width(), span);
            else
                window->setGeometry(i * span, 0, span, area.height() - iconRow);
        }
        return;
    }
    case 3: {
        int x = 0;
        // y is the bottom edge of the current row; icons stand on it, and later rows go above.
        int y = area.height();
        int rowHeight = 0;
        for (QMdiSubWindow* window : icons) {
            const QSize size = window->size();
            // In an area of 400 x 300, icons of 160 x 30 go to (0, 270) and (160, 270); the third
            // would end at 480, so it starts a new row at (0, 240). The test for x > 0 lets an
            // icon wider than the area stay in its row instead of leaving an empty one.
            if (x > 0 && x + size.width() > area.width()) {
                x = 0;
                y -= rowHeight;
                rowHeight = 0;
            }
            rowHeight = std::max(rowHeight, size.height());
            window->move(x, y - size.height());
            x += size.width();
        }
        return;
    }
    default:
        return;
    }
}

void MDIMain::UpdateWindowList()
{
    // The list holds the separator too, so the whole earlier block goes. deleteLater() puts off
    // the deletion until control is back in the event loop.
    for (QAction* entry : windowList_) {
        menuWindow->removeAction(entry);
        entry->deleteLater();
    }
    windowList_.clear();
    QMdiSubWindow* current = mdiArea->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* window : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!window->isVisible() && !window->isMinimized()) continue;
        // Added with the first listed window only, so a menu without windows gets no stray
        // separator.
        if (number == 0) windowList_.push_back(menuWindow->addSeparator());
        ++number;
        // The ampersand makes the number's first digit the shortcut key. The title is filled in
        // last, so a "%1" inside a title is not taken for a placeholder.
        QAction* entry = menuWindow->addAction(QStringLiteral("&%1 %2").arg(number).arg(window->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(window == current);
        // The entry stays in the menu until the next rebuild and may outlive its window; the
        // QPointer is then null and the command does nothing.
        connect(entry, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(window)] {
            if (target == nullptr) return;
            // Restored before it is activated, so that choosing a minimized window opens it to its
            // normal size.
            if (target->isMinimized()) target->showNormal();
            mdiArea->setActiveSubWindow(target);
        });
        windowList_.push_back(entry);
    }
}

} // namespace zelt
