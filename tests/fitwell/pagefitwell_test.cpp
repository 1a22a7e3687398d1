/*
 * Checks the property page that edits the size and position limits of a Fitwell control, using
 * real widgets. Most tests put controls into the page's selection, which fills the text boxes,
 * then type into the boxes and apply. Applying sends the text through the control's own setters,
 * so the value read back can differ from the one typed. The last test drives the same steps
 * through the dialog frame and its buttons.
 */
#include "fitwell/controlfitwell.h"
#include "fitwell/pagefitwell.h"
#include "platform/controlhost/propertypage.h"
#include "support/widgetapp.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace zelt {
namespace {

class FitwellPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests count on the state this leaves, such as a minimum height of 600 and a maximum
        // width of 0.
        control.InitProperties();
        other.InitProperties();
    }

    void Select(std::vector<QObject*> controls)
    {
        // The list must be filled before the handler runs, since the handler loads the boxes from
        // it.
        page.SelectedControls.assign(controls.begin(), controls.end());
        page.PropertyPage_SelectionChanged();
    }

    QApplication& app = test::WidgetApplication(); // before the widgets below
    controlFitwell control;
    controlFitwell other;
    pageFitwell page;
};

TEST_F(FitwellPage, BoxesStandWhereTheirTwipsSay)
{
    // Expected pixels come from the page's own screen scale, so the test does not depend on one
    // display resolution.
    const ScreenTwips screen = ScreenTwipsOf(&page);
    auto px = [&](int t) { return TwipsToPixels(t, screen.TwipsPerPixelX); };
    auto py = [&](int t) { return TwipsToPixels(t, screen.TwipsPerPixelY); };
    EXPECT_EQ(page.Caption, "Fitwell");
    EXPECT_EQ(page.size(), QSize(px(4515), py(2385)));
    EXPECT_EQ(page.txtMinTrackWidth->geometry(), QRect(px(2310), py(315), px(2000), py(285)));
    EXPECT_EQ(page.txtMaximizedHeight->geometry(), QRect(px(105), py(1890), px(2000), py(285)));
    EXPECT_EQ(page.txtMaxTrackHeight->toolTip(), "The Maximum Height of the normal form");
    EXPECT_EQ(page.txtMaximizedTop->toolTip(), "The Top position of the maximized form");
    auto* label = page.findChild<QLabel*>("lblMaxTrackWidth");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "MaxTrackWidth:");
    EXPECT_EQ(label->geometry(), QRect(px(2310), py(1155), px(1995), py(240)));
    // Focus runs down the left column, then down the right one.
    auto next = [](QWidget* w) {
        // Steps first and tests afterwards, so the starting box is never its own answer; widgets
        // that Tab does not stop at are passed over.
        do w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    EXPECT_EQ(next(page.txtMaximizedTop), page.txtMaximizedLeft);
    EXPECT_EQ(next(page.txtMaximizedHeight), page.txtMinTrackWidth);
    EXPECT_EQ(next(page.txtMaxTrackWidth), page.txtMaxTrackHeight);
}

TEST_F(FitwellPage, SelectionFillsTheBoxesFromTheFirstControl)
{
    control.SetMinTrackWidth(5000);
    control.SetMaximizedLeft(-3); // stored as 0
    other.SetMinTrackWidth(7000);
    Select({&control, &other});
    EXPECT_EQ(page.txtMinTrackWidth->text(), "5000");
    EXPECT_EQ(page.txtMinTrackHeight->text(), "600");
    EXPECT_EQ(page.txtMaximizedLeft->text(), "0");
    // Filling the boxes already counts as a change, with nothing typed.
    EXPECT_TRUE(page.Changed());
}

TEST_F(FitwellPage, ApplyWritesInOrderThroughThePutRules)
{
    control.SetMaxTrackWidth(5000);
    Select({&control, &other});
    page.txtMinTrackWidth->setText("6000");
    page.txtMaxTrackWidth->setText("9000");
    page.PropertyPage_ApplyChanges();
    EXPECT_EQ(control.MinTrackWidth(), 5000); // put against the old maximum
    EXPECT_EQ(control.MaxTrackWidth(), 9000);
    // The box still holds 6000, and the maximum is now 9000, so the same text that was cut to 5000
    // is stored whole.
    page.PropertyPage_ApplyChanges();
    EXPECT_EQ(control.MinTrackWidth(), 6000);
    EXPECT_EQ(other.MaxTrackWidth(), 0); // only the first control

    page.txtMinTrackWidth->setText("500");
    page.txtMinTrackHeight->setText("");     // does not convert: skipped,
    page.txtMaxTrackHeight->setText("7000.5"); // the rest still go; a fraction is rounded
    page.PropertyPage_ApplyChanges();
    // 500 is raised to the lower limit of 1600, while the box keeps what was typed.
    EXPECT_EQ(control.MinTrackWidth(), 1600);
    EXPECT_EQ(page.txtMinTrackWidth->text(), "500");
    EXPECT_EQ(control.MinTrackHeight(), 600);
    // 7000.5 lies halfway and goes to the even 7000; rounding halves up would give 7001.
    EXPECT_EQ(control.MaxTrackHeight(), 7000);
}

TEST_F(FitwellPage, ApplyingWithoutTypingPutsLoadedValuesThroughTheRules)
{
    PropertyBag bag;
    bag.Append("MinTrackWidth", 100);
    controlFitwell loaded;
    loaded.ReadProperties(bag);
    Select({&loaded});
    // The box is untouched, yet its text is written back through the setter, which lifts the 100
    // from the bag to 1600.
    page.PropertyPage_ApplyChanges();
    EXPECT_EQ(loaded.MinTrackWidth(), 1600);
}

TEST_F(FitwellPage, TheFrameOffersApplyWhileThePageIsChanged)
{
    auto* owned = new pageFitwell;
    PropertyPageFrame frame({owned});
    EXPECT_FALSE(frame.ApplyButton()->isEnabled());
    frame.SetSelection({&control});
    EXPECT_TRUE(frame.ApplyButton()->isEnabled());
    owned->txtMinTrackWidth->setText("2000");
    frame.ApplyButton()->click();
    EXPECT_EQ(control.MinTrackWidth(), 2000);
    EXPECT_FALSE(owned->Changed());
    EXPECT_FALSE(frame.ApplyButton()->isEnabled());

    owned->txtMinTrackWidth->setText("3000");
    frame.reject();
    EXPECT_EQ(control.MinTrackWidth(), 2000);
    // Selecting reloads the boxes, so it has to come before the typing or 4000 would be
    // overwritten.
    frame.SetSelection({&control});
    owned->txtMinTrackWidth->setText("4000");
    // Ok stores the pending 4000 without a click on Apply, whereas the reject above dropped the
    // 3000.
    frame.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(control.MinTrackWidth(), 4000);
}

} // namespace
} // namespace zelt
