/*
 * Drives the property page of the number box the way its host and a user would: controls are
 * selected, a kind is chosen, values are typed into the page's boxes and the changes are applied.
 * The page works on settings of its own, read from the first selected control, and a control is
 * not touched until PropertyPage_ApplyChanges runs. Choosing a kind replaces the page's settings
 * with that kind's defaults, so tests that type values do so after the choice. The last test opens
 * the modal about form from the page's button.
 */
#include "valtrixbox.h"

#include "valtrix/formabout.h"
#include "valtrix/propertyvaltrix.h"

#include <QApplication>
#include <QTimer>

namespace zelt {
namespace {

class ValtrixPage : public ValtrixBoxTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the page is built on whatever environment it prepares.
        ValtrixBoxTest::SetUp();
        page = std::make_unique<propertyValtrix>();
    }

    void Select(std::vector<QObject*> controls)
    {
        page->SelectedControls.assign(controls.begin(), controls.end());
        // The list alone changes nothing on the page; this handler is what reads the selected
        // control, so it must follow the assignment.
        page->PropertyPage_SelectionChanged();
    }

    // Qt signals a change of index only, so choosing the kind already shown does not bring its
    // defaults back.
    void Choose(int kind) { page->comboNumType->setCurrentIndex(kind); }

    // Types into a page box as a user would: focus in, the keys, focus out.
    static void TypeInto(QLineEdit* box, const QString& text)
    {
        // Arriving by Tab makes a line edit select its whole text, so the first key replaces the
        // old value instead of adding to it.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &in);
        for (QChar c : text) {
            // Qt numbers its letter keys by the capital letter, while the text of the event
            // carries the character as typed.
            const int key = c.isLetter() ? c.toUpper().unicode() : c.unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(box, &press);
        }
        // Leaving is what makes the page take the typed value and show it formatted.
        Leave(box);
    }

    static void Leave(QLineEdit* box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    std::vector<QString> Shown() const
    {
        // The expected list in the test below depends on this order: format, limits, length, text,
        // then the four steps.
        return {page->txtNumFormat->text(), page->txtNumMin->text(), page->txtNumMax->text(),
                page->txtMaxLength->text(), page->txtText->text(),  page->txtNumIncUpDn->text(),
                page->txtNumIncPageUpDn->text(), page->txtNumIncCtrlUpDn->text(),
                page->txtNumIncCtrlPageUpDn->text()};
    }

    std::unique_ptr<propertyValtrix> page;
};

TEST_F(ValtrixPage, ChoosingAKindShowsItsDefaultsAndEnablesItsBoxes)
{
    EXPECT_EQ(page->Caption, "NumberProperties");
    ASSERT_EQ(page->comboNumType->count(), 18);
    EXPECT_EQ(page->comboNumType->itemText(9), "9 - Frequency (MHz)");
    EXPECT_EQ(page->comboNumType->itemText(15), "15 - VKP Address");
    EXPECT_EQ(page->comboNumType->itemData(17).toInt(), 17);

    Choose(RadioFrequency);
    EXPECT_TRUE(page->Changed());
    EXPECT_EQ(Shown(), (std::vector<QString>{"0.000000", "100.000000", "999.000000", "10", "100.000000", "0.010000",
                                             "0.100000", "1.000000", "10.000000"}));
    for (QLineEdit* box : {page->txtNumMin, page->txtNumMax, page->txtMaxLength, page->txtNumIncUpDn,
                           page->txtNumIncCtrlPageUpDn}) {
        EXPECT_TRUE(box->isEnabled());
    }
    // HexByte has a fixed range and length, so just its steps stay open; ASCII below is the
    // opposite case, with limits but no steps.
    Choose(HexByte);
    EXPECT_FALSE(page->txtNumMin->isEnabled());
    EXPECT_FALSE(page->txtNumMax->isEnabled());
    EXPECT_FALSE(page->txtMaxLength->isEnabled());
    EXPECT_TRUE(page->txtNumIncUpDn->isEnabled());
    EXPECT_EQ(page->txtNumMax->text(), "FF");
    Choose(ASCII);
    EXPECT_FALSE(page->txtNumIncUpDn->isEnabled());
    EXPECT_FALSE(page->txtNumIncCtrlPageUpDn->isEnabled());
    EXPECT_TRUE(page->txtNumMin->isEnabled());
}

TEST_F(ValtrixPage, AddressPatternsFollowTheGroupCount)
{
    // The comma locale must be in force before the kind is chosen, because the default format is
    // written with the separator of that moment.
    UseSystemLocale(CommaLocale);
    Choose(IPAddress);
    EXPECT_EQ(page->txtNumFormat->text(), "0,0,0,0");
    TypeInto(page->txtMaxLength, "7");
    EXPECT_EQ(page->PageSettings().MaxLength, 7);
    // 7 characters hold two octets, so the format shrinks at once from four places to two.
    EXPECT_EQ(page->txtNumFormat->text(), "0,0");
    Choose(MACAddress);
    EXPECT_EQ(page->txtNumFormat->text(), "00:00:00:00:00:00");
}

TEST_F(ValtrixPage, LimitBoxesMeetButNeverCross)
{
    Choose(UserDecimal);
    TypeInto(page->txtNumMax, "500");
    TypeInto(page->txtNumMin, "800"); // above the maximum: becomes the maximum
    EXPECT_EQ(page->PageSettings().NumMin, 500);
    EXPECT_EQ(page->txtNumMin->text(), "500");
    TypeInto(page->txtNumMax, "100"); // below the minimum: becomes the minimum
    EXPECT_EQ(page->PageSettings().NumMax, 500);
    // With both limits at 500, each can still be moved away from the other.
    TypeInto(page->txtNumMin, "20");
    TypeInto(page->txtNumMax, "900");
    EXPECT_EQ(page->PageSettings().NumMin, 20);
    EXPECT_EQ(page->PageSettings().NumMax, 900);
}

TEST_F(ValtrixPage, BoxesTypeInTheKindsOfTheirValues)
{
    Choose(SignedUserDecimal);
    page->txtNumIncUpDn->clear();
    // The sign is refused as a typed key; a program writing the property may still set a negative
    // step.
    TypeInto(page->txtNumIncUpDn, "-5");
    EXPECT_EQ(page->PageSettings().NumIncUpDn, 5); // no sign in a step

    // The MaxLength box: digits only, four at most; emptied, it shows 0 once left.
    page->txtMaxLength->clear();
    TypeInto(page->txtMaxLength, "12a345");
    EXPECT_EQ(page->txtMaxLength->text(), "1234");
    page->txtMaxLength->clear();
    Leave(page->txtMaxLength);
    EXPECT_EQ(page->txtMaxLength->text(), "0");

    // An ASCII format takes either case within the number's character range.
    Choose(ASCII);
    page->txtNumFormat->clear();
    // '~' has code 126, the highest character of the default ASCII range.
    TypeInto(page->txtNumFormat, "Ab~");
    EXPECT_EQ(page->PageSettings().NumFormat, "Ab~");
}

TEST_F(ValtrixPage, SelectionShowsTheFirstControlAndApplyWritesOnlyIt)
{
    auto first = NewBox(IPAddress);
    // 11 characters make three octets, which the page must show as "0.0.0".
    first->SetMaxLength(11);
    auto second = NewBox(DecimalByte);
    Select({first.get(), second.get()});
    EXPECT_EQ(page->comboNumType->currentIndex(), IPAddress);
    EXPECT_EQ(page->txtNumFormat->text(), "0.0.0");
    EXPECT_EQ(page->txtMaxLength->text(), "11");
    EXPECT_TRUE(page->Changed());

    Choose(UserFloat);
    TypeInto(page->txtNumMax, "50");
    // setText sends no focus event, so the page has not yet taken this value when the changes are
    // applied and has to read the box itself.
    page->txtNumIncUpDn->setText("0.5"); // still being typed: applied as it stands
    page->PropertyPage_ApplyChanges();
    EXPECT_EQ(first->NumType(), UserFloat);
    EXPECT_EQ(first->NumMax(), 50);
    EXPECT_EQ(first->MaxLength(), 32);
    EXPECT_EQ(first->NumIncUpDn(), 0.5);
    EXPECT_EQ(second->NumType(), DecimalByte);

    // An emptied MaxLength box writes nothing: the length the kind's write gave stays.
    page->txtMaxLength->setText("5");
    page->PropertyPage_ApplyChanges();
    // The length must be written after the kind, whose write would otherwise put the default of 32
    // back.
    EXPECT_EQ(first->MaxLength(), 5);
    page->txtMaxLength->clear();
    page->PropertyPage_ApplyChanges();
    EXPECT_EQ(first->MaxLength(), 32);
}

TEST_F(ValtrixPage, AKindOutsideTheListLeavesTheListAlone)
{
    auto box = NewBox(MACAddress);
    Select({box.get()});
    EXPECT_EQ(page->comboNumType->currentIndex(), 17);
    Valtrix odd;
    odd.InitProperties();
    // Kind 20 has no entry among the 18 of the list, so there is no index the page could select
    // for it.
    odd.SetNumType(20);
    odd.SetNumMax(7);
    Select({&odd});
    // The list still shows 17 from the box before, although the page's settings now come from the
    // odd box.
    EXPECT_EQ(page->comboNumType->currentIndex(), 17);
    EXPECT_EQ(page->PageSettings().NumMax, 7);
    // No selection at all: nothing is read, nothing fails.
    Select({});
    page->PropertyPage_ApplyChanges();
}

TEST_F(ValtrixPage, TheAboutButtonShowsThePartNumber)
{
    AboutCommentText().clear();
    QString partNumber;
    // The click below blocks in the form's own event loop, so the check is queued beforehand and
    // runs inside that loop. It must also press OK, or the test would never return.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<formAbout*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        partNumber = about->labelPartNumber->text();
        about->buttonOk->click();
    });
    page->buttonAbout->click();
    EXPECT_EQ(partNumber.toStdString(), ValtrixVersion().Comments);
    // Two empty strings would satisfy the comparison above, so the part number is also required to
    // have content.
    EXPECT_FALSE(partNumber.isEmpty());
}

} // namespace
} // namespace zelt
