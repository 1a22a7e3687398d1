// Every window of the catalog, in the modes that open it, shows each of its
// controls whole at the size it opens, and still after Tile Horizontally and
// Tile Vertically with four windows open; enlarged, it keeps its controls'
// sizes and spacing. On a first start the main window is large enough for the
// mode's windows. With ZELT_SCREENSHOT_DIR set, each window is also saved
// there as a PNG, to be looked at.
#include "core/appmodes.h"
#include "shell/programicon.h"
#include "startupfixture.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <algorithm>
#include <iostream>
#include <map>

#include <string>
#include <vector>

namespace zelt {
namespace {

// The controls a technician reads or works: labels, text and number boxes,
// drop-downs, check boxes, option and push buttons.
bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

std::string NameOf(const QWidget* widget)
{
    std::string name = widget->objectName().toStdString();
    if (name.empty()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) name = "label '" + label->text().toStdString() + "'";
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            name = "button '" + button->text().toStdString() + "'";
        else name = widget->metaObject()->className();
    }
    if (!widget->parentWidget()->objectName().isEmpty())
        name = widget->parentWidget()->objectName().toStdString() + "/" + name;
    return name;
}

// What is not shown whole: a control smaller than its minimum size hint, or
// one that reaches outside a widget it lies in (up to the window).
std::vector<std::string> CutControls(QWidget* window)
{
    std::vector<std::string> problems;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!IsControl(widget) || !widget->isVisibleTo(window)) continue;
        // The inner box of a number box is the number box's business.
        if (widget->parentWidget() != nullptr && widget->parentWidget()->focusProxy() == widget) continue;
        const QSize hint = widget->minimumSizeHint();
        if (hint.isValid() && (widget->width() < hint.width() || widget->height() < hint.height())) {
            problems.push_back(NameOf(widget) + " is " + std::to_string(widget->width()) + "x" +
                               std::to_string(widget->height()) + ", needs " + std::to_string(hint.width()) + "x" +
                               std::to_string(hint.height()));
            continue;
        }
        QRect shown = widget->rect();
        for (QWidget* inner = widget; inner != window && inner->parentWidget() != nullptr;
             inner = inner->parentWidget()) {
            shown.translate(inner->pos());
            QWidget* outer = inner->parentWidget();
            // A scroll area shows part of its contents by design.
            if (outer->parentWidget() != nullptr && outer->parentWidget()->inherits("QAbstractScrollArea")) break;
            if (!outer->rect().contains(shown)) {
                problems.push_back(NameOf(widget) + " is cut by " + NameOf(outer));
                break;
            }
            shown = shown.intersected(outer->rect());
        }
    }
    return problems;
}

void SaveScreenshot(QWidget* window, const std::string& name)
{
    const QByteArray folder = qgetenv("ZELT_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    // A child window with its frame; a dialog on its own.
    QWidget* shown = !window->isWindow() && window->parentWidget() != nullptr ? window->parentWidget() : window;
    shown->grab().save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png");
}

// A control's place in its window, and the areas (grids, text and list
// areas) that may take a window's extra room.
struct Layout {
    std::map<std::string, QRect> controls;
    std::vector<QRect> areas;
};

bool InsideScrollArea(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* outer = widget->parentWidget(); outer != nullptr && outer != window;
         outer = outer->parentWidget())
        if (outer->inherits("QAbstractScrollArea")) return true;
    return false;
}

Layout LayoutOf(QWidget* window)
{
    Layout layout;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || InsideScrollArea(widget, window)) continue;
        const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (widget->inherits("QAbstractScrollArea")) {
            layout.areas.push_back(rect);
        } else if (IsControl(widget) &&
                   !(widget->parentWidget() != nullptr && widget->parentWidget()->focusProxy() == widget)) {
            std::string name = NameOf(widget);
            while (layout.controls.count(name) != 0) name += "'";
            layout.controls[name] = rect;
        }
    }
    return layout;
}

// What moved apart or changed size between the opening layout and the
// enlarged one. A control may move right (down) only by what an area that
// starts left of (above) its end grew: it keeps its place beside or under
// that area. It may widen (heighten) only by what an area beside it grew.
std::vector<std::string> SpreadControls(const Layout& opening, const Layout& enlarged)
{
    std::vector<std::string> problems;
    if (opening.areas.size() != enlarged.areas.size()) return {"its areas came and went"};
    std::vector<QSize> growth;
    for (size_t i = 0; i < opening.areas.size(); ++i) growth.push_back(enlarged.areas[i].size() - opening.areas[i].size());
    const auto allowed = [&](int change, auto applies, auto amount) {
        if (change == 0) return true;
        for (size_t i = 0; i < opening.areas.size(); ++i)
            if (applies(opening.areas[i]) && amount(growth[i]) == change) return true;
        return false;
    };
    for (const auto& [name, before] : opening.controls) {
        const auto found = enlarged.controls.find(name);
        if (found == enlarged.controls.end()) continue;
        const QRect after = found->second;
        const bool ok =
            allowed(after.x() - before.x(), [&](const QRect& a) { return a.left() < before.right(); },
                    [](QSize g) { return g.width(); }) &&
            allowed(after.y() - before.y(), [&](const QRect& a) { return a.top() < before.bottom(); },
                    [](QSize g) { return g.height(); }) &&
            allowed(after.width() - before.width(),
                    [&](const QRect& a) { return a.left() <= before.right() && before.left() <= a.right(); },
                    [](QSize g) { return g.width(); }) &&
            allowed(after.height() - before.height(),
                    [&](const QRect& a) { return a.top() <= before.bottom() && before.top() <= a.bottom(); },
                    [](QSize g) { return g.height(); });
        if (!ok) {
            problems.push_back(name + " went from " + std::to_string(before.x()) + "," + std::to_string(before.y()) +
                               " " + std::to_string(before.width()) + "x" + std::to_string(before.height()) + " to " +
                               std::to_string(after.x()) + "," + std::to_string(after.y()) + " " +
                               std::to_string(after.width()) + "x" + std::to_string(after.height()));
        }
    }
    return problems;
}

class Legibility : public test::StartedProgram {
protected:
    void SetUp() override
    {
        StartedProgram::SetUp();
        Start("/DebugTest");
        main->resize(1280, 1024);
        ProcessEvents();
    }

    void ExpectLegible(ChildForm* form, const std::string& name)
    {
        ASSERT_NE(form, nullptr) << name;
        ProcessEvents();
        SaveScreenshot(form, name);
        for (const std::string& problem : CutControls(form)) ADD_FAILURE() << name << ": " << problem;
    }
};

TEST_F(Legibility, EveryWindowShowsEachControlWholeAtItsOpeningSize)
{
    for (const std::string& name : catalog().Names()) {
        if (name == "formSplash") continue; // the start-up's own, closed at once here
        if (name == "formParmsRdWr") {
            for (int mode = 1; mode <= 9; ++mode) {
                catalog().SetMember(name, "parmsMode", mode);
                catalog().Open(name);
                ExpectLegible(catalog().Existing(name), name + "-mode" + std::to_string(mode));
                catalog().Form(name)->Unload();
                ProcessEvents();
            }
            continue;
        }
        catalog().Open(name);
        ExpectLegible(catalog().Existing(name), name);
        if (ChildForm* form = catalog().Existing(name)) form->Unload();
        ProcessEvents();
        if (name == "formPacketTst") {
            // In engineering and debug mode it opens larger, with the engineering
            // controls, and the multiple test adds its frame.
            const bool engineer = EngineerMode;
            const bool debug = DebugMode;
            EngineerMode = true;
            DebugMode = true;
            catalog().Open(name);
            ExpectLegible(catalog().Existing(name), name + "-engineering");
            if (auto* multiple = catalog().Existing(name)->findChild<QAbstractButton*>("optionMultipleTest"))
                multiple->setChecked(true);
            ExpectLegible(catalog().Existing(name), name + "-multiple");
            catalog().Form(name)->Unload();
            ProcessEvents();
            EngineerMode = engineer;
            DebugMode = debug;
        }
    }
}

// Windows without a remembered place step down and to the right instead of
// stacking on one spot, and carry the program's icon; a remembered place is
// kept.
TEST_F(Legibility, NewWindowsCascadeAndCarryTheProgramIcon)
{
    const char* const windows[] = {"formRadioParms", "formMdmTimes", "formVerReqst"};
    std::vector<QPoint> places;
    for (const char* name : windows) {
        catalog().Open(name);
        ProcessEvents();
        QMdiSubWindow* frame = catalog().Existing(name)->SubWindow();
        ASSERT_NE(frame, nullptr);
        EXPECT_FALSE(frame->windowIcon().isNull()) << name;
        EXPECT_EQ(frame->windowIcon().cacheKey(), ProgramIcon().cacheKey()) << name;
        places.push_back(frame->pos());
    }
    EXPECT_EQ(places[0], QPoint(0, 0));
    EXPECT_GT(places[1].x(), places[0].x());
    EXPECT_GT(places[1].y(), places[0].y());
    EXPECT_GT(places[2].y(), places[1].y());
    EXPECT_EQ(main->windowIcon().cacheKey(), ProgramIcon().cacheKey());

    // Closed and opened again, a window comes back where it was.
    ChildForm* timing = catalog().Existing("formMdmTimes");
    timing->SubWindow()->move(200, 150);
    timing->Unload();
    catalog().Open("formMdmTimes");
    ProcessEvents();
    EXPECT_EQ(timing->SubWindow()->pos(), QPoint(200, 150));
}

TEST_F(Legibility, TilingKeepsEveryControlWhole)
{
    const char* const windows[] = {"formPortSettings", "formRadioParms", "formMdmTimes", "formVerReqst"};
    for (const char* name : windows) catalog().Open(name);
    ProcessEvents();
    for (const int layout : {1, 2}) {
        main->Arrange(layout);
        ProcessEvents();
        SaveScreenshot(main.get(), "tiled-" + std::to_string(layout));
        for (const char* name : windows) {
            ChildForm* form = catalog().Existing(name);
            for (const std::string& problem : CutControls(form))
                ADD_FAILURE() << "layout " << layout << ", " << name << ": " << problem;
        }
    }
}

// Enlarged to twice its opening size (or tiled in a large main window), the
// windows without grids or text areas keep their controls' sizes and the
// spacing between them: the extra room stays empty at the bottom and right.
TEST_F(Legibility, EnlargedWindowsKeepTheirControlsSizesAndSpacing)
{
    main->resize(2600, 2800);
    ProcessEvents();
    const auto check = [&](const std::string& name, const std::string& shown) {
        ChildForm* form = catalog().Existing(name);
        ASSERT_NE(form, nullptr) << shown;
        ProcessEvents();
        QWidget* frame = form->Frame();
        const QSize opening = frame->size();
        const Layout before = LayoutOf(form);
        frame->resize(opening * 2);
        ProcessEvents();
        SaveScreenshot(form, shown + "-enlarged");
        for (const std::string& problem : SpreadControls(before, LayoutOf(form)))
            ADD_FAILURE() << shown << ": " << problem;
        frame->resize(opening);
    };
    const bool engineer = EngineerMode;
    EngineerMode = true; // every control a mode adds
    for (const char* name : {"formComStats", "formMemRead", "formOffLine", "formPacketTst"}) {
        catalog().Open(name);
        check(name, name);
        catalog().Existing(name)->Unload();
        ProcessEvents();
    }

    // Four windows tiled one above the other in a main window wider than
    // twice their width.
    const char* const windows[] = {"formComStats", "formMemRead", "formOffLine", "formPacketTst"};
    std::map<std::string, Layout> opening;
    for (const char* name : windows) {
        catalog().Open(name);
        ProcessEvents();
        opening[name] = LayoutOf(catalog().Existing(name));
    }
    main->Arrange(1);
    ProcessEvents();
    SaveScreenshot(main.get(), "tiled-large");
    for (const char* name : windows) {
        for (const std::string& problem : SpreadControls(opening[name], LayoutOf(catalog().Existing(name))))
            ADD_FAILURE() << "tiled, " << name << ": " << problem;
    }
    EngineerMode = engineer;
}

// The first start on a screen of that size, in a mode: no settings file.
class FirstStart : public test::StartedProgram {
protected:
    // The main window as the window manager shows it: a maximized one fills
    // the screen's available area.
    void ShowAsTheWindowManagerDoes(const QRect& available)
    {
        if (main->isMaximized()) {
            main->setWindowState(Qt::WindowNoState);
            main->setGeometry(available);
        }
        ProcessEvents();
    }
};

// At the main window's first-start size, every window of the mode opens
// without a scroll bar in the main window's area; on the small screen the
// windows that cannot fit on it at all are listed.
TEST_F(FirstStart, TheMainWindowHoldsEveryWindowOfItsModeAtItsOpeningSize)
{
    struct Screen {
        const char* name;
        QRect available; // less a 24-pixel panel
    };
    const Screen screens[] = {{"1280x1024", QRect(0, 0, 1280, 1000)}, {"1024x768", QRect(0, 0, 1024, 744)}};
    for (const char* modes : {"/EngineerTest /DebugTest", "/EngineerTest /ProductionTest", ""}) {
        for (const Screen& screen : screens) {
            const std::string run = std::string(screen.name) + " '" + modes + "'";
            twips.available = screen.available;
            Start(modes);
            ShowAsTheWindowManagerDoes(screen.available);
            EXPECT_TRUE(screen.available.contains(main->frameGeometry())) << run;
            const std::vector<std::string> windows = main->WindowsOfMode();
            if (std::string(modes).find("Engineer") != std::string::npos) {
                for (const char* name : {"formProdTest", "formRadioParms", "formTune", "formOnLine"})
                    EXPECT_NE(std::find(windows.begin(), windows.end(), name), windows.end()) << run << name;
            }
            for (const std::string& name : windows) {
                if (!catalog().Form(name)->IsMdiChild()) continue;
                catalog().Open(name);
                ProcessEvents();
                ChildForm* form = catalog().Existing(name);
                ASSERT_NE(form, nullptr) << run << name;
                const QSize room = main->mdiArea->viewport()->size();
                const QSize size = form->Frame()->size();
                if (size.width() > room.width() || size.height() > room.height()) {
                    // Even the maximized main window cannot hold it.
                    EXPECT_TRUE(main->isMaximized() || screen.available.size() == main->frameGeometry().size())
                        << run << ": " << name << " does not fit a main window that is not as large as the screen";
                    std::cout << "[ note ] " << run << ": " << name << " (" << size.width() << "x" << size.height()
                              << ") cannot fit the client area " << room.width() << "x" << room.height() << "\n";
                } else {
                    EXPECT_FALSE(main->mdiArea->horizontalScrollBar()->isVisible()) << run << ": " << name;
                    EXPECT_FALSE(main->mdiArea->verticalScrollBar()->isVisible()) << run << ": " << name;
                    EXPECT_TRUE(main->mdiArea->viewport()->rect().contains(form->Frame()->geometry()))
                        << run << ": " << name;
                }
                if (modes[0] != '\0' && std::string(modes).find("Debug") != std::string::npos &&
                    (name == "formProdTest" || name == "formRadioParms" || name == "formOnLine"))
                    SaveScreenshot(form, "firststart-" + std::string(screen.name) + "-" + name);
                for (const std::string& problem : CutControls(form)) ADD_FAILURE() << run << ": " << name << ": " << problem;
                form->Unload();
                ProcessEvents();
            }
            main.reset();
            ProcessEvents();
            SetModeFlags(false, false, false);
        }
    }
}

// A remembered size is kept as it was.
TEST_F(FirstStart, ARememberedSizeIsKept)
{
    twips.available = QRect(0, 0, 1280, 1000);
    test::TempDir::WriteFile(settings, "[Main Window]\nWidth=10500\nHeight=9000\n");
    Start();
    ProcessEvents();
    EXPECT_FALSE(main->isMaximized());
    EXPECT_EQ(main->frameGeometry().size(), QSize(700, 600));
}

} // namespace
} // namespace zelt
