/*
 * Tests the Fitwell control inside real Qt windows: how it stores sizes given in twips, how it
 * imposes them in pixels on the window that holds it, and how its library registers and creates
 * classes. Values enter either through setters, which apply the rules and notify the site, or
 * through a property bag, which is taken as it stands. The control finds its window when that
 * window is first shown, so the window tests show it before they check any limit. Expected pixels
 * are computed from the current screen's scale, which keeps the tests independent of its
 * resolution.
 */
#include "fitwell/controlfitwell.h"
#include "fitwell/pagefitwell.h"
#include "platform/controlhost/classregistry.h"
#include "support/recordingsite.h"
#include "support/widgetapp.h"

#include <gtest/gtest.h>

#include <QLibrary>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <memory>

namespace zelt {
namespace {

class FitwellControl : public ::testing::Test {
protected:
    void SetUp() override { test::WidgetApplication(); }
    static void ProcessEvents()
    {
        // Showing and resizing can bring on further events, so the queue is run several times
        // before geometry is read.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    test::RecordingSite site;
};

// The keys are in lower case although the control writes them as MinTrackWidth and MinTrackHeight,
// so loading through this bag also relies on key lookup ignoring case.
PropertyBag MinimumBag(int width, int height)
{
    PropertyBag bag;
    bag.Append("mintrackwidth", width);
    bag.Append("mintrackheight", height);
    return bag;
}

TEST_F(FitwellControl, PutsFollowTheRulesAgainstTheScreenAndAlwaysNotify)
{
    controlFitwell control;
    control.SetSite(&site);
    control.InitProperties();
    const ScreenTwips screen = ScreenTwipsOf(&control);
    // The 9000 put below must fit on the screen, or the screen limit would take effect instead of
    // the maximum of 6000.
    ASSERT_GT(screen.Width, 9000);
    control.SetMaximizedWidth(screen.Width);
    EXPECT_EQ(control.MaximizedWidth(), screen.Width);
    control.SetMaximizedWidth(screen.Width + 1);
    EXPECT_EQ(control.MaximizedWidth(), screen.Width);
    control.SetMaximizedTop(screen.Height + 1);
    EXPECT_EQ(control.MaximizedTop(), screen.Height);
    control.SetMaxTrackWidth(6000);
    control.SetMinTrackWidth(9000);
    EXPECT_EQ(control.MinTrackWidth(), 6000);
    // Zero is accepted as it is and not raised to the 1600 floor that applies to small positive
    // widths.
    control.SetMinTrackWidth(0);
    EXPECT_EQ(control.MinTrackWidth(), 0);
    // Six puts give six notifications, including the second MaximizedWidth, which was cut back to
    // the value already stored.
    EXPECT_EQ(site.changed, (std::vector<std::string>{"MaximizedWidth", "MaximizedWidth", "MaximizedTop",
                                                      "MaxTrackWidth", "MinTrackWidth", "MinTrackWidth"}));
    // Its own size stays 480 twips square.
    control.resize(300, 10);
    EXPECT_EQ(control.width(), TwipsToPixels(480, screen.TwipsPerPixelX));
    EXPECT_EQ(control.height(), TwipsToPixels(480, screen.TwipsPerPixelY));
}

TEST_F(FitwellControl, LoadedValuesStandAsStoredAndOnlyChangesAreWritten)
{
    controlFitwell control;
    // A put of 100 would be raised to 1600; loading keeps it, so stored forms come back unchanged.
    control.ReadProperties(MinimumBag(100, 7560));
    EXPECT_EQ(control.MinTrackWidth(), 100);
    EXPECT_EQ(control.MinTrackHeight(), 7560);
    EXPECT_EQ(control.MaxTrackWidth(), 0);
    PropertyBag written;
    control.WriteProperties(written);
    // Just the two values that differ from the defaults are written. The maximum, absent from the
    // bag, stayed at its default 0 and is left out.
    ASSERT_EQ(written.Entries().size(), 2u);
    EXPECT_EQ(written.Entries()[0].Key, "MinTrackWidth");
    EXPECT_EQ(written.Entries()[1].Key, "MinTrackHeight");

    controlFitwell fresh;
    fresh.InitProperties();
    PropertyBag none;
    fresh.WriteProperties(none);
    EXPECT_TRUE(none.Entries().empty());
    EXPECT_EQ(fresh.MinTrackWidth(), 1600);
    EXPECT_EQ(fresh.MinTrackHeight(), 600);
}

TEST_F(FitwellControl, AMainWindowsFrameCannotBeMadeSmallerThanItsMinimum)
{
    QMainWindow window;
    auto* control = new controlFitwell(&window);
    control->ReadProperties(MinimumBag(9400, 7560));
    EXPECT_EQ(control->LimitedWindow(), nullptr); // found when the window is first shown
    window.show();
    // The frame is known only after the window system has handled the show, so events must run
    // before it is measured.
    ProcessEvents();
    ASSERT_EQ(control->LimitedWindow(), &window);
    const QSize frame = window.frameGeometry().size() - window.size();
    ASSERT_GT(frame.width(), 0) << "the window system gives the window a frame";
    const ScreenTwips screen = ScreenTwipsOf(&window);
    const QSize minimum(TwipsToPixels(9400, screen.TwipsPerPixelX), TwipsToPixels(7560, screen.TwipsPerPixelY));
    // resize() sets the size without the frame, while the limit covers the whole window. At 15
    // twips per pixel 9400 becomes 627 pixels, and the inner width is 627 less the frame's.
    window.resize(100, 100);
    EXPECT_EQ(window.frameGeometry().size(), minimum); // the whole window, its frame included
    EXPECT_EQ(window.size(), minimum - frame);
    EXPECT_FALSE(control->isVisible());

    // A put applies at once, before the next resize.
    control->SetMinTrackWidth(6135);
    window.resize(100, 100);
    EXPECT_EQ(window.frameGeometry().width(), TwipsToPixels(6135, screen.TwipsPerPixelX));
    control->SetMaxTrackWidth(7000);
    window.resize(2000, 100);
    EXPECT_EQ(window.frameGeometry().width(), TwipsToPixels(7000, screen.TwipsPerPixelX));

    // Without its control the window has its own limits again.
    delete control;
    window.resize(100, 100);
    EXPECT_LT(window.width(), minimum.width() - frame.width());
}

TEST_F(FitwellControl, AMaximizedSubwindowTakesTheMaximizedSizeAndPlaceAndZeroKeepsTheAreas)
{
    QMdiArea area;
    area.resize(700, 560);
    // The form and its control live on the heap because the subwindow takes over the form, and the
    // area on the stack deletes them all at the end.
    auto* form = new QWidget;
    auto* control = new controlFitwell(form);
    control->InitProperties();
    QMdiSubWindow* sub = area.addSubWindow(form);
    area.show();
    form->show();
    ProcessEvents();
    ASSERT_EQ(control->LimitedWindow(), sub);
    const ScreenTwips screen = ScreenTwipsOf(sub);
    const auto px = [&](int twips) { return TwipsToPixels(twips, screen.TwipsPerPixelX); };
    const auto py = [&](int twips) { return TwipsToPixels(twips, screen.TwipsPerPixelY); };
    const QRect areaRect = area.viewport()->rect();

    // Nothing set: the area's own maximized place.
    sub->showMaximized();
    ProcessEvents();
    EXPECT_EQ(sub->geometry(), areaRect);
    sub->showNormal();
    ProcessEvents();
    const QRect normal = sub->geometry();

    control->SetMaximizedWidth(6000);
    control->SetMaximizedTop(450);
    sub->showMaximized();
    ProcessEvents();
    EXPECT_TRUE(sub->isMaximized());
    // Each value set replaces its own part of the rectangle. Left and height are still 0, so those
    // two come from the area.
    EXPECT_EQ(sub->geometry(), QRect(areaRect.x(), py(450), px(6000), areaRect.height()));

    // A put while maximized applies at once; so does the area's new size.
    control->SetMaximizedLeft(300);
    control->SetMaximizedHeight(3000);
    EXPECT_EQ(sub->geometry(), QRect(px(300), py(450), px(6000), py(3000)));
    // Back at 0, the height follows the area again when it is resized, while the left, top and
    // width that were set stay fixed.
    control->SetMaximizedHeight(0);
    area.resize(760, 600);
    ProcessEvents();
    EXPECT_EQ(sub->geometry(), QRect(px(300), py(450), px(6000), area.viewport()->height()));

    // Restored, the subwindow has its normal place again.
    sub->showNormal();
    ProcessEvents();
    EXPECT_FALSE(sub->isMaximized());
    // The maximized sizes must not leak into the normal geometry, which was recorded before any of
    // them was set.
    EXPECT_EQ(sub->geometry(), normal);
}

TEST_F(FitwellControl, AChildFormLimitsItsMdiSubwindow)
{
    QMdiArea area;
    auto* form = new QWidget;
    auto* control = new controlFitwell(form);
    control->ReadProperties(MinimumBag(6135, 6210));
    QMdiSubWindow* sub = area.addSubWindow(form);
    area.show();
    form->show();
    // No events are processed first: show() alone must be enough for the control to find its
    // subwindow.
    ASSERT_EQ(control->LimitedWindow(), sub);
    const ScreenTwips screen = ScreenTwipsOf(sub);
    // A subwindow draws its own frame inside its geometry, so nothing is subtracted here, unlike
    // for a main window.
    EXPECT_EQ(sub->minimumSize(),
              QSize(TwipsToPixels(6135, screen.TwipsPerPixelX), TwipsToPixels(6210, screen.TwipsPerPixelY)));
}

TEST_F(FitwellControl, BothLibrariesServeFromOneRegistry)
{
    using Plain = int32_t (*)();
    using GetClassObject = int32_t (*)(const char*, void**);
    // Both libraries must lie beside the test program. The test looks classes up in its own
    // registry instance, so that instance has to be the one the libraries register in.
    QLibrary fitwell(QCoreApplication::applicationDirPath() + "/libfitwell.so");
    QLibrary valtrix(QCoreApplication::applicationDirPath() + "/libvaltrix.so");
    ASSERT_TRUE(fitwell.load()) << fitwell.errorString().toStdString();
    ASSERT_TRUE(valtrix.load()) << valtrix.errorString().toStdString();
    ASSERT_EQ(reinterpret_cast<Plain>(fitwell.resolve("DllRegisterServer"))(), kHostOk);
    ASSERT_EQ(reinterpret_cast<Plain>(valtrix.resolve("DllRegisterServer"))(), kHostOk);

    const auto control = ClassRegistry::Instance().FindByProgId("Fitwell.controlFitwell");
    const auto page = ClassRegistry::Instance().FindByProgId("Fitwell.pageFitwell");
    ASSERT_TRUE(control && page);
    EXPECT_EQ(control->PropertyPages, std::vector<std::string>{page->ClassId});
    EXPECT_NE(control->Library.find("libfitwell.so"), std::string::npos);
    const auto valtrixPage = ClassRegistry::Instance().FindByProgId("ValtrixControl.propertyValtrix");
    ASSERT_TRUE(valtrixPage.has_value());
    EXPECT_NE(valtrixPage->Library.find("libvaltrix.so"), std::string::npos);

    // Each library's class objects create its own classes and count them.
    auto getClassObject = reinterpret_cast<GetClassObject>(fitwell.resolve("DllGetClassObject"));
    auto canUnload = reinterpret_cast<Plain>(fitwell.resolve("DllCanUnloadNow"));
    void* object = nullptr;
    // The class is registered, but by the other library. Each library hands out class objects for
    // its own classes alone.
    EXPECT_EQ(getClassObject(valtrixPage->ClassId.c_str(), &object), kHostClassNotAvailable);
    ASSERT_EQ(getClassObject(page->ClassId.c_str(), &object), kHostOk);
    // Created without a parent, the page belongs to this pointer alone, so the test decides when
    // it dies.
    std::unique_ptr<QWidget> created(static_cast<ClassFactory*>(object)->CreateInstance(nullptr));
    EXPECT_NE(dynamic_cast<PropertyPage*>(created.get()), nullptr);
    // The living page keeps the library in use; destroying it brings the count back down and
    // unloading is allowed.
    EXPECT_EQ(canUnload(), kHostFalse);
    created.reset();
    EXPECT_EQ(canUnload(), kHostOk);

    // Unregistering is both checked and needed as cleanup, since the registry is shared by the
    // whole process.
    EXPECT_EQ(reinterpret_cast<Plain>(fitwell.resolve("DllUnregisterServer"))(), kHostOk);
    EXPECT_EQ(reinterpret_cast<Plain>(valtrix.resolve("DllUnregisterServer"))(), kHostOk);
    EXPECT_FALSE(ClassRegistry::Instance().FindByProgId("Fitwell.controlFitwell").has_value());
    EXPECT_FALSE(ClassRegistry::Instance().FindByProgId("ValtrixControl.Valtrix").has_value());
}

} // namespace
} // namespace zelt
