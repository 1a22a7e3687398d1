/*
 * Shows pages of one help file in a single reusable window and works out which page fits what has
 * the focus. InitHtmlHelp only stores the owner and the path; DisplayHelp, where both Show
 * functions end, opens the file on first use and again after CloseHtmlHelp. File, owner and window
 * live at file scope, the two widgets as QPointers that turn null when the widget is destroyed.
 */
#include "shell/htmlhelp.h"

#include "core/appfolders.h"
#include "core/textutil.h"
#include "shell/helpcontexts.h"
#include "shell/helpwindow.h"
#include "shell/mdimain.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>

namespace zelt {

std::string HelpFilePath;

namespace {

HelpFile helpFile;
QPointer<QWidget> helpOwner;
// The help window last opened; it is destroyed when closed.
QPointer<HelpWindow> HelpWindowHandle;

// A widget without the property gives an invalid QVariant, whose toInt() is 0, the same answer as
// for no widget.
int HelpContextOf(const QWidget* widget)
{
    return widget != nullptr ? widget->property("HelpContextID").toInt() : 0;
}

// Shows the page of a context number (0: the table of contents) in the help
// window, opening the help file and the window as needed.
void DisplayHelp(QWidget* owner, int context)
{
    // Tried on each call while the file is not open, so a failed opening is repeated at the next
    // request.
    if (!helpFile.IsOpen()) helpFile.Open(HelpFilePath);
    if (HelpWindowHandle.isNull()) HelpWindowHandle = new HelpWindow(owner);
    HelpWindow* window = HelpWindowHandle.data();
    if (helpFile.IsOpen())
        window->ShowPage(helpFile.ContextUrl(context));
    else
        window->ShowMessage(QStringLiteral("The help file %1 cannot be opened.")
                                .arg(QString::fromStdString(HelpFilePath)));
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void InitHtmlHelp(QWidget* owner, const std::string& fileName)
{
    helpOwner = owner;
    const std::string folder = ProgramFolder();
    const std::string_view trimmed = TrimBlanks(folder);
    // The slash is added unless the folder already ends in one: "/opt/zelt" and "/opt/zelt/" both
    // give "/opt/zelt/zelt.chm" for "zelt.chm".
    HelpFilePath = folder + (!trimmed.empty() && trimmed.back() == '/' ? "" : "/") + fileName;
}

bool GetTopLevelWindows(std::vector<QWidget*>& list, int32_t& count)
{
    if (QApplication::instance() == nullptr) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    list.assign(windows.begin(), windows.end());
    count = static_cast<int32_t>(list.size());
    return true;
}

void CloseHtmlHelp()
{
    std::vector<QWidget*> windows;
    int32_t count = 0;
    if (GetTopLevelWindows(windows, count) && count >= 1 && !HelpWindowHandle.isNull() &&
        std::find(windows.begin(), windows.end(), HelpWindowHandle.data()) != windows.end()) {
        HelpWindow* window = HelpWindowHandle.data();
        // Cleared before close(), so CurrentHelpWindow() is already null while the window closes.
        HelpWindowHandle.clear();
        window->close();
    }
    helpFile.Close();
}

int HelpContentsContext(QWidget* mainWindow)
{
    auto* main = qobject_cast<MDIMain*>(mainWindow);
    if (main == nullptr) return 0;
    WindowCatalog& catalog = main->Catalog();
    const std::vector<std::string> names = catalog.Names();
    const bool anyLoaded = std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        const ChildForm* form = catalog.Existing(name);
        return form != nullptr && form->IsFormLoaded();
    });
    if (!anyLoaded) return 0;
    const ChildForm* active = main->ActiveForm();
    if (active == nullptr) return 0;
    // A control's 0 counts as no number, and the search goes on to the window.
    if (const int control = HelpContextOf(active->focusWidget()); control != 0) return control;
    const QVariant own = active->property("HelpContextID");
    // Here a 0 set on the window stands; only a window without the property is looked up by its
    // catalogue name.
    return own.isValid() ? own.toInt() : HelpContextOfWindow(catalog.NameOf(active));
}

void ShowHelpContents(QWidget* mainWindow)
{
    DisplayHelp(helpOwner.isNull() ? mainWindow : helpOwner.data(), HelpContentsContext(mainWindow));
}

void ShowHelpContext(QWidget* mainWindow, int context)
{
    DisplayHelp(helpOwner.isNull() ? mainWindow : helpOwner.data(), context);
}

HelpWindow* CurrentHelpWindow() { return HelpWindowHandle.data(); }

} // namespace zelt
