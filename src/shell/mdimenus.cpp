// The main window's menu tree with its design-time states, and the menus that
// follow the operating mode.
#include "core/appmodes.h"
#include "shell/htmlhelp.h"
#include "shell/mdimain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace zelt {

namespace {

// Sets the object name and hands the same menu back, so that a freshly added menu can be named and
// returned in one expression.
QMenu* Named(QMenu* menu, const char* name)
{
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// A menu of the menu bar, with the help context that names it in the help file.
QMenu* TopMenu(QMenuBar* bar, const char* name, const char* caption, int helpContext)
{
    QMenu* menu = Named(bar->addMenu(QString::fromUtf8(caption)), name);
    // Only menus made here carry this property. eventFilter reads it to choose the help page, so a
    // menu added to the bar by other means would open help with context 0.
    menu->setProperty("HelpContextID", helpContext);
    return menu;
}

// Sets no help context of its own. The new menu is a child widget of `parent`, which is the link
// eventFilter climbs to find the number.
QMenu* SubMenu(QMenu* parent, const char* name, const char* caption)
{
    return Named(parent->addMenu(QString::fromUtf8(caption)), name);
}

// Without a shortcut argument the key sequence is empty, which leaves the action with no shortcut.
// The menu owns the returned action.
QAction* Entry(QMenu* menu, const char* name, const char* caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    return action;
}

// A separator is an action too, so it gets a name and can be kept in a member like any entry.
QAction* Bar(QMenu* menu, const char* name)
{
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Works for a single entry and, through QMenu::menuAction(), for a whole menu in the menu bar.
void ShowAndEnable(QAction* action, bool on)
{
    action->setVisible(on);
    action->setEnabled(on);
}

} // namespace

// Adds the menus from left to right and their entries from top to bottom; each call appends, so
// the order of the statements is the order on the screen. A second call would append a second set
// of menus. The members filled here are dereferenced by ShowModeMenus without a null check, so
// this has to run first.
void MDIMain::CreateMenus()
{
    QMenuBar* bar = menuBar();

    menuFile = TopMenu(bar, "menuFile", "&File", 810);
    menuFileOpen = Entry(menuFile, "menuFileOpen", "&Open Data File");
    menuFileSave = Entry(menuFile, "menuFileSave", "&Save Data File");
    menuFileSaveAs = Entry(menuFile, "menuFileSaveAs", "Save Data File &As");
    menuFileBar0 = Bar(menuFile, "menuFileBar0");
    menuFileOpenK58 = Entry(menuFile, "menuFileOpenK58", "Open &K58 Data File");
    menuFileBar1 = Bar(menuFile, "menuFileBar1");
    menuFileExit = Entry(menuFile, "menuFileExit", "E&xit");

    menuEdit = TopMenu(bar, "menuEdit", "&Edit", 820);
    menuEditSetup = Entry(menuEdit, "menuEditSetup", "&Setup Modem/Radio Parameters");
    menuEditModemTiming = Entry(menuEdit, "menuEditModemTiming", "Edit &Modem Timing");
    menuEditBar0 = Bar(menuEdit, "menuEditBar0");
    menuEditVersion = Entry(menuEdit, "menuEditVersion", "Version Re&quest");
    menuEditBar1 = Bar(menuEdit, "menuEditBar1");
    menuEditProgramParms = Entry(menuEdit, "menuEditProgramParms", "&Program Parameters");
    menuEditBar2 = Bar(menuEdit, "menuEditBar2");
    menuEditReadParms = Entry(menuEdit, "menuEditReadParms", "&Read Parameters");
    menuEditReadAll = Entry(menuEdit, "menuEditReadAll", "Rea&d All Parameters");
    menuEditCopyAll = Entry(menuEdit, "menuEditCopyAll", "Copy &All Parameters");
    menuEditBar3 = Bar(menuEdit, "menuEditBar3");
    // The mnemonic letter stands in parentheses after the word, and the Ctrl combination works
    // without opening the menu.
    menuEditCut = Entry(menuEdit, "menuEditCut", "Cut (&X)", QKeySequence(Qt::CTRL | Qt::Key_X));
    menuEditCopy = Entry(menuEdit, "menuEditCopy", "Copy (&C)", QKeySequence(Qt::CTRL | Qt::Key_C));
    menuEditPaste = Entry(menuEdit, "menuEditPaste", "Paste (&V)", QKeySequence(Qt::CTRL | Qt::Key_V));

    menuUtils = TopMenu(bar, "menuUtils", "&Utilities", 830);
    menuUtilsToolBar = Entry(menuUtils, "menuUtilsToolBar", "Tool &Bar Enable");
    menuUtilsToolBar->setCheckable(true);
    // The action was created just above and nothing is connected to it yet, so the signal this
    // change emits reaches no handler.
    menuUtilsToolBar->setChecked(true);
    menuUtilsBar0 = Bar(menuUtils, "menuUtilsBar0");
    menuUtilsPort = Entry(menuUtils, "menuUtilsPort", "&Port Settings");
    menuUtilsSwapPorts = Entry(menuUtils, "menuUtilsSwapPorts", "S&wap Comm Ports");
    menuUtilsPortStats = Entry(menuUtils, "menuUtilsPortStats", "Port S&tatistics");
    menuUtilsBar1 = Bar(menuUtils, "menuUtilsBar1");
    menuUtilsLinkTst = Entry(menuUtils, "menuUtilsLinkTst", "Offline &Link Test");
    menuUtilsOffLineDiags = Entry(menuUtils, "menuUtilsOffLineDiags", "Offline &Diagnostics");
    menuUtilsOnLineDiags = Entry(menuUtils, "menuUtilsOnLineDiags", "Online D&iagnostics");
    menuUtilsDiagFilter = Entry(menuUtils, "menuUtilsDiagFilter", "Dia&gnostic IDs, Alarms and Filters");
    menuUtilsBar2 = Bar(menuUtils, "menuUtilsBar2");
    menuUtilsUserTest = Entry(menuUtils, "menuUtilsUserTest", "&User Test");
    menuUtilsPacketTest = Entry(menuUtils, "menuUtilsPacketTest", "Pac&ket Test");
    menuUtilsArrayTest = Entry(menuUtils, "menuUtilsArrayTest", "Arra&y Test");
    // The numbers in the separator names do not follow their position: menuUtilsBar4 stands above
    // menuUtilsBar3.
    menuUtilsBar4 = Bar(menuUtils, "menuUtilsBar4");
    // The Production Test menu has an entry with the same caption, menuZmodem. They are separate
    // actions, so a handler or state given to one does not reach the other.
    menuUtilitiesZmodem = Entry(menuUtils, "menuUtilitiesZmodem", "Program Firmware");
    menuUtilsBar3 = Bar(menuUtils, "menuUtilsBar3");
    // Both terminal submenus use the captions Primary and Secondary; only the object names and
    // members tell their entries apart.
    menuUtilsText = SubMenu(menuUtils, "menuUtilsText", "&ASCII Terminal");
    menuUtilsTextPrimary = Entry(menuUtilsText, "menuUtilsTextPrimary", "&Primary");
    menuUtilsTextSecondary = Entry(menuUtilsText, "menuUtilsTextSecondary", "&Secondary");
    menuUtilsHex = SubMenu(menuUtils, "menuUtilsHex", "&Hex Terminal");
    menuUtilsHexPrimary = Entry(menuUtilsHex, "menuUtilsHexPrimary", "&Primary");
    menuUtilsHexSecondary = Entry(menuUtilsHex, "menuUtilsHexSecondary", "&Secondary");

    menuTest = TopMenu(bar, "menuTest", "&Production Test", 850);
    menuTestSelect = Entry(menuTest, "menuTestSelect", "Production &Test");
    menuTestEdit = Entry(menuTest, "menuTestEdit", "&Edit Production Parameters");
    menuZmodem = Entry(menuTest, "menuZmodem", "Program Firmware");
    menuTestBar0 = Bar(menuTest, "menuTestBar0");
    menuTestTune = Entry(menuTest, "menuTestTune", "Tune &Radio");
    menuTestBar1 = Bar(menuTest, "menuTestBar1");
    menuTestPacketTest = Entry(menuTest, "menuTestPacketTest", "&Packet Test");
    menuStartAppCode = Entry(menuTest, "menuStartAppCode", "Start Application Code");
    menuStartTestTuneCode = Entry(menuTest, "menuStartTestTuneCode", "Start Test and Tune Code");
    menuStartBootCode = Entry(menuTest, "menuStartBootCode", "Start Boot Code");
    menuTestBar2 = Bar(menuTest, "menuTestBar2");
    menuTestOpen = Entry(menuTest, "menuTestOpen", "&Open Test File");
    menuTestSave = Entry(menuTest, "menuTestSave", "&Save Test File");
    menuTestSaveAs = Entry(menuTest, "menuTestSaveAs", "Save Test File &As");

    menuEng = TopMenu(bar, "menuEng", "E&ngineer", 860);
    menuEngTest = Entry(menuEng, "menuEngTest", "&Engineer Test");
    menuEngTempComp = Entry(menuEng, "menuEngTempComp", "RSSI Temp &Comp");
    menuEngBar0 = Bar(menuEng, "menuEngBar0");
    menuEngSelfQuieterSearch = Entry(menuEng, "menuEngSelfQuieterSearch", "Self &Quieter Search");
    menuEngBar1 = Bar(menuEng, "menuEngBar1");
    menuEngMemory = Entry(menuEng, "menuEngMemory", "&Read Memory");
    menuEngPacketTest = Entry(menuEng, "menuEngPacketTest", "&Packet Test");
    menuEngArrayTest = Entry(menuEng, "menuEngArrayTest", "&Array Test");
    menuEngDiagTest = Entry(menuEng, "menuEngDiagTest", "&Diag Test");
    menuEngBar2 = Bar(menuEng, "menuEngBar2");
    menuEngPortTest = Entry(menuEng, "menuEngPortTest", "Port &Test");

    menuWindow = TopMenu(bar, "menuWindow", "&Window", 870);
    const char* arrangeCaptions[] = {"&Cascade", "Tile &Horizontally", "&Tile Vertically", "Arrange &Icons"};
    // The bound comes from the member array while the captions come from the local one, so
    // menuWindowArrange must not grow beyond the four captions without a new caption here.
    for (size_t i = 0; i < menuWindowArrange.size(); ++i) {
        menuWindowArrange[i] = Entry(menuWindow, "menuWindowArrange", arrangeCaptions[i]);
        // All of these entries share one object name, so the index kept as data tells them apart:
        // Tile Vertically, for example, carries 2.
        menuWindowArrange[i]->setData(static_cast<int>(i));
    }

    menuHelp = TopMenu(bar, "menuHelp", "&Help", 880);
    menuHelpContents = Entry(menuHelp, "menuHelpContents", "Help &Contents", QKeySequence(Qt::Key_F1));
    menuHelpBar0 = Bar(menuHelp, "menuHelpBar0");
    menuHelpAbout = Entry(menuHelp, "menuHelpAbout", "&About");

    // The search is recursive and therefore reaches the two terminal submenus as well. It has to
    // stay after the last menu is created, because a menu added later would not get the filter.
    for (QMenu* menu : bar->findChildren<QMenu*>()) menu->installEventFilter(this);
}

// Gives F1 in an open menu the help page of that menu. Qt first offers the key as a
// ShortcutOverride; accepting it stops the shortcut and makes Qt deliver an ordinary KeyPress, and
// that second event does the work. Everything else goes to the base class.
bool MDIMain::eventFilter(QObject* watched, QEvent* event)
{
    const auto* menu = qobject_cast<QMenu*>(watched);
    // The type test comes first, so the casts to QKeyEvent run only on key events. The keypad flag
    // is ignored, but Shift+F1 or Ctrl+F1 does not count as plain F1.
    const bool plainF1 = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
                         (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (menu == nullptr || !plainF1) return QMainWindow::eventFilter(watched, event);
    // The key is the menu's, not Help Contents' shortcut.
    event->accept();
    // Opening help here as well would handle one key stroke twice.
    if (event->type() == QEvent::ShortcutOverride) return true;
    // A submenu has the number of the menu bar's menu it opens from.
    const QWidget* top = menu;
    while (top != nullptr && !top->property("HelpContextID").isValid()) top = top->parentWidget();
    // From the ASCII Terminal submenu, which has no number, the climb reaches the Utilities menu
    // and gives 830. If no ancestor has a number, the context is 0.
    const int context = top != nullptr ? top->property("HelpContextID").toInt() : 0;
    // The open menus close, innermost first, before the help window shows.
    for (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr;) {
        popup->close();
        QWidget* next = QApplication::activePopupWidget();
        // A popup that is still the active one after close() ends the loop, which would otherwise
        // try to close it forever.
        popup = next != popup ? next : nullptr;
    }
    ShowHelpContext(this, context);
    return true;
}

// Reads the mode flags at the moment of the call, so it has to be called again after they change.
// It works in both directions: a menu hidden earlier comes back when its flag is set.
void MDIMain::ShowModeMenus()
{
    // A menu in the menu bar is shown or hidden through its action, not through the QMenu widget,
    // which is the popup itself.
    ShowAndEnable(menuEng->menuAction(), EngineerMode);
    ShowAndEnable(menuEditModemTiming, ProductionMode);
    ShowAndEnable(menuEditReadAll, ProductionMode);
    ShowAndEnable(menuEditCopyAll, ProductionMode);
    ShowAndEnable(menuTest->menuAction(), ProductionMode);
}

} // namespace zelt
