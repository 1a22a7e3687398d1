// Every window of the catalog, in the modes that open it, shows each of its
// controls whole at the size it opens, and still after Tile Horizontally and
// Tile Vertically with four windows open. With ZELT_SCREENSHOT_DIR set, each
// window is also saved there as a PNG, to be looked at.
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

} // namespace
} // namespace zelt
