/*
 * Exercises the production parameter editor against the global TransceiverParms. Showing the form
 * copies that record into FormParms, the controls edit the copy, and OK or SaveChanges stores it
 * back. The test record derives its frequencies from board, range and point, so an edit filed
 * under the wrong range appears as a difference when whole records are compared. The tests follow
 * edits across board, range and RSSI point switches, and check that values no list item shows,
 * cancelled edits and calls on a closed form leave the record intact.
 */
#include "editors/formprodfreqs.h"

#include "model/rangetables.h"
#include "model/transceiverrecord.h"
#include "selectitem.h"
#include "support/widgetapp.h"
#include "valtrix/valtrix.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <memory>

namespace zelt {
namespace {

// Board, range and point each take a decimal digit of the frequency: board 1, range 6, point 0
// gives 416000000 Hz. A wrong number in a failure therefore tells which entry it came from.
int32_t RxHz(int board, int range, int point) { return 400000000 + board * 10000000 + range * 1000000 + point * 100000; }
int32_t TxHz(int board, int range, int point) { return RxHz(board, range, point) + 5000000; }

// A test record on UHF range 2 with every field the editor shows set apart.
TransceiverRecord TestRecord()
{
    TransceiverRecord record;
    record.RadioType = 0;
    record.RadioRange = 2;
    for (int b = 0; b < kBoardCount; ++b)
        for (int r = 0; r < kRangeCount; ++r)
            for (int p = 0; p < kPointCount; ++p)
                *RangeTableEntry(record.RangeTable, b, r, p) = {RxHz(b, r, p), TxHz(b, r, p)};
    for (int p = 0; p < kPointCount; ++p) {
        record.PowerAdj[p] = static_cast<int16_t>(200 + p);
        record.ModAdj[p] = static_cast<int16_t>(100 + p);
        record.FrontEndAdj[p] = static_cast<int16_t>(50 + p);
        // The deviation frequency differs from the 3000 that a save writes, so the tests can see
        // when that write happens.
        record.Deviation[p] = {30 + p, 2500};
    }
    record.FreqOffset = 4;
    record.OvervoltageSet = 13;
    record.TxTime = 7;
    record.RssiPoint = {10, 20, 30, 40, 50, 60};
    record.RssiTempPoint = {-30, -10, 10, 30, 50, 70};
    // Each cell holds its own index, level + 6 * temperature, so the number in the box names the
    // cell on display.
    for (int i = 0; i < kRssiPointCount * kRssiPointCount; ++i) record.RssiTempA2D[i] = static_cast<int16_t>(i);
    record.SerialNumber = "A123";
    return record;
}

// What OK stores when nothing was edited.
TransceiverRecord Saved(TransceiverRecord record)
{
    // A save sets the deviation frequency of every point to 3000, whatever was loaded, and this is
    // its only change to an unedited record.
    for (DeviationPoint& point : record.Deviation) point.DeviationFreq = 3000;
    return record;
}

class ProdFreqsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::WidgetApplication();
        BoardEnabled.fill(true);
        RangeEnabled.fill(false);
        // RangeEnabled is a flat table indexed by board + 2 * range: UHF range 2 is entry 4 and
        // VHF range 6 is entry 13.
        for (int r : {2, 3, 5}) RangeEnabled[0 + 2 * r] = true; // UHF
        for (int r : {6, 7}) RangeEnabled[1 + 2 * r] = true;    // VHF
        TransceiverParms = TestRecord();
        // The form is built but not shown, so a test can also call it while it is closed.
        form = std::make_unique<formProdFreqs>();
    }
    void TearDown() override
    {
        form.reset();
        TransceiverParms = TransceiverRecord{};
        BoardEnabled.fill(false);
        RangeEnabled.fill(false);
    }

    void Open()
    {
        form->Show();
        ASSERT_TRUE(form->loaded);
    }
    // The six frequency boxes in hertz, Rx then Tx.
    std::array<int32_t, 6> Boxes() const
    {
        std::array<int32_t, 6> hz{};
        for (int p = 0; p < kPointCount; ++p) {
            // NumVal gives hertz although the text is in megahertz. The order, three receive
            // values and then three transmit values, has to match Table for the comparisons to
            // work.
            hz[p] = static_cast<int32_t>(form->textRxFreq[p]->NumVal());
            hz[3 + p] = static_cast<int32_t>(form->textTxFreq[p]->NumVal());
        }
        return hz;
    }
    static std::array<int32_t, 6> Table(int board, int range)
    {
        return {RxHz(board, range, 0), RxHz(board, range, 1), RxHz(board, range, 2),
                TxHz(board, range, 0), TxHz(board, range, 1), TxHz(board, range, 2)};
    }

    std::unique_ptr<formProdFreqs> form;
};

TEST_F(ProdFreqsTest, OpensOnTheRecordAndOkStoresItBackWithDeviationAt3000)
{
    Open();
    EXPECT_EQ(form->Caption(), "Edit Production Parameters");
    EXPECT_EQ(form->comboRadioType->currentText(), "UHF");
    EXPECT_EQ(form->comboRadioRange->currentText(), "2");
    EXPECT_EQ(form->comboRadioRange->count(), 3); // the board's own ranges
    // The record stores the position in the list, not a frequency: 4 is the item "+150 kHz".
    EXPECT_EQ(form->comboFreqOffset->currentText(), "+150 kHz");
    EXPECT_EQ(Boxes(), Table(0, 2));
    EXPECT_EQ(form->textRxFreq[0]->Text(), "402.000000");
    EXPECT_EQ(form->textPowerAdj[2]->Text(), "202");
    EXPECT_EQ(form->textDevAdj[1]->Text(), "31");
    EXPECT_EQ(form->textTxInhibitVoltage->Text(), "13.0");
    EXPECT_EQ(form->labelTxTime->text(), "7 S");
    // The level is stored as steps above -130 dBm, so the record's 10 shows as -120 dBm and a
    // later test's 45 as -85 dBm.
    EXPECT_EQ(form->labelRssiDbmValue->text(), "-120 dBm");
    EXPECT_EQ(form->textRssiTemp->Text(), "-30");
    // Only the frame on the current tab is enabled; the RSSI test switches tabs and sees the
    // enabled state move along.
    EXPECT_TRUE(form->frameFrequencySettings->isEnabled());
    EXPECT_FALSE(form->frameAdvancedSettings->isEnabled());
    EXPECT_FALSE(form->frameRssi->isEnabled());

    form->buttonOK->click();
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(TransceiverParms, Saved(TestRecord()));
}

TEST_F(ProdFreqsTest, RangeAndBoardSwitchesKeepEditsUnderTheirOwnRange)
{
    Open();
    form->textRxFreq[1]->SetText(QStringLiteral("421.5"));
    // The switch has to file the 421.5 under range 2 before the boxes are filled for range 3.
    // Going back to range 2 below shows whether it was kept.
    test::SelectItem(form->comboRadioRange, "3");
    EXPECT_EQ(Boxes(), Table(0, 3));
    form->textTxFreq[2]->SetText(QStringLiteral("430.25"));
    test::SelectItem(form->comboRadioRange, "2");
    EXPECT_EQ(form->textRxFreq[1]->Text(), "421.500000");

    test::SelectItem(form->comboRadioType, "VHF");
    EXPECT_EQ(form->comboRadioRange->count(), 2);
    EXPECT_EQ(form->comboRadioRange->currentText(), "6"); // the first at or above range 2
    EXPECT_EQ(Boxes(), Table(1, 6));
    form->textRxFreq[0]->SetText(QStringLiteral("500"));

    // Only VHF range 6 is on display now, yet the edits made under UHF ranges 2 and 3 must be
    // stored too.
    form->SaveChanges();
    TransceiverRecord expected = Saved(TestRecord());
    expected.RadioType = 1;
    expected.RadioRange = 6;
    RangeTableEntry(expected.RangeTable, 0, 2, 1)->RxHz = 421500000;
    RangeTableEntry(expected.RangeTable, 0, 3, 2)->TxHz = 430250000;
    RangeTableEntry(expected.RangeTable, 1, 6, 0)->RxHz = 500000000;
    EXPECT_EQ(TransceiverParms, expected);
}

// A board or range no item shows leaves its list without a selection; the
// boxes then show no range and OK keeps the record's board, range and every
// range's frequencies. Picking a board and range shows that range's.
TEST_F(ProdFreqsTest, ABoardOrRangeNoItemShowsIsKeptUntilOneIsPicked)
{
    struct Case {
        const char* what;
        int32_t type, range;
        const char* shownType; // "" for no selection
        const char* shownRange;
    };
    const Case cases[] = {
        {"range the board lacks", 0, 4, "UHF", ""},
        {"range above every offered one", 0, 9, "UHF", ""},
        {"unknown board", 7, 6, "", "6"},
        {"range outside the table", 1, 12, "VHF", ""},
        {"negative board and range", -1, -3, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransceiverRecord record = TestRecord();
        record.RadioType = c.type;
        record.RadioRange = c.range;
        TransceiverParms = record;
        Open();
        EXPECT_EQ(form->comboRadioType->currentText(), c.shownType);
        EXPECT_EQ(form->comboRadioRange->currentText(), c.shownRange);
        // Without a selected board and range there is no table entry to receive a typed frequency,
        // so the boxes are disabled.
        EXPECT_FALSE(form->textRxFreq[0]->Enabled());
        EXPECT_FALSE(form->textTxFreq[2]->Enabled());
        form->buttonOK->click();
        TransceiverRecord expected = Saved(TestRecord());
        expected.RadioType = c.type;
        expected.RadioRange = c.range;
        EXPECT_EQ(TransceiverParms, expected);

        // The record just saved still holds the unlisted values, so the form opens without a full
        // selection again. The board is picked before the range because the range list depends on
        // it.
        Open();
        test::SelectItem(form->comboRadioType, "VHF");
        test::SelectItem(form->comboRadioRange, "7");
        EXPECT_TRUE(form->textRxFreq[0]->Enabled());
        EXPECT_EQ(Boxes(), Table(1, 7));
        form->textRxFreq[0]->SetText(QStringLiteral("180"));
        form->buttonOK->click();
        expected.RadioType = 1;
        expected.RadioRange = 7;
        RangeTableEntry(expected.RangeTable, 1, 7, 0)->RxHz = 180000000;
        EXPECT_EQ(TransceiverParms, expected);
    }
}

TEST_F(ProdFreqsTest, RefreshShowsExactlyTheRecordIncludingAnotherBoard)
{
    Open();
    form->textRxFreq[0]->SetText(QStringLiteral("499"));
    TransceiverRecord other = TestRecord();
    other.RadioType = 1;
    other.RadioRange = 6;
    other.PowerAdj[0] = 9;
    TransceiverParms = other;
    form->UpdateChanges();
    EXPECT_EQ(form->comboRadioType->currentText(), "VHF");
    EXPECT_EQ(form->comboRadioRange->count(), 2);
    EXPECT_EQ(form->comboRadioRange->currentText(), "6");
    EXPECT_EQ(Boxes(), Table(1, 6));
    EXPECT_EQ(form->textPowerAdj[0]->Text(), "9");
    // FormParms must equal the new record exactly, deviation frequency of 2500 included, so the
    // 3000 is written by the save and not by the load. The unsaved 499 is gone as well.
    EXPECT_EQ(form->FormParms, other);
    form->SaveChanges();
    EXPECT_EQ(TransceiverParms, Saved(other));
}

TEST_F(ProdFreqsTest, TxInhibitVoltageRoundsHalfToEven)
{
    // The two halves tell the rounding rules apart: rounding half up would turn 14.5 into 15,
    // while half to even gives 14. Both rules give 16 for 15.5.
    const std::pair<const char*, int16_t> cases[] = {{"14.5", 14}, {"15.5", 16}, {"12.4", 12}};
    Open();
    for (const auto& [typed, stored] : cases) {
        SCOPED_TRACE(typed);
        form->textTxInhibitVoltage->SetText(QString::fromLatin1(typed));
        form->SaveChanges();
        EXPECT_EQ(TransceiverParms.OvervoltageSet, stored);
        // Going back to 13 gives each case the same start, and no case expects 13, so a save that
        // stored nothing would fail.
        TransceiverParms.OvervoltageSet = 13;
        form->UpdateChanges();
    }
}

TEST_F(ProdFreqsTest, OffsetOutsideTheListStoresNothing)
{
    TransceiverRecord record = TestRecord();
    // No item stands for 17, so the list has no selection and OK must keep the 17 instead of
    // storing -1. The second half picks index 16, which is stored as it is.
    record.FreqOffset = 17;
    TransceiverParms = record;
    Open();
    EXPECT_EQ(form->comboFreqOffset->currentIndex(), -1);
    form->buttonOK->click();
    EXPECT_EQ(TransceiverParms.FreqOffset, 17);

    TransceiverParms = TestRecord();
    Open();
    form->comboFreqOffset->setCurrentIndex(16);
    form->buttonOK->click();
    EXPECT_EQ(TransceiverParms.FreqOffset, 16);
}

TEST_F(ProdFreqsTest, RssiLevelsAndAdValuesSurvivePointSwitches)
{
    Open();
    form->tabProductionFreqs->setCurrentIndex(2);
    EXPECT_TRUE(form->frameRssi->isEnabled());
    EXPECT_FALSE(form->frameFrequencySettings->isEnabled());

    form->scrollRssiDbmValue->setValue(45); // level 0
    form->textRssiA2D->SetText(QStringLiteral("201")); // [temp 0][level 0]
    form->comboRssiDbmPoint->setCurrentIndex(3);
    EXPECT_EQ(form->scrollRssiDbmValue->value(), 40);
    // The cell is level 3 + 6 * temperature 0, so it shows 3. With temperature 5 selected below,
    // the same level gives 3 + 30 = 33.
    EXPECT_EQ(form->textRssiA2D->Text(), "3");
    form->textRssiA2D->SetText(QStringLiteral("202")); // [temp 0][level 3]
    form->textRssiTemp->SetText(QStringLiteral("-25")); // temp 0
    form->comboRssiTempPoint->setCurrentIndex(5);
    EXPECT_EQ(form->textRssiTemp->Text(), "70");
    EXPECT_EQ(form->textRssiA2D->Text(), "33");
    form->textRssiA2D->SetText(QStringLiteral("203")); // [temp 5][level 3]
    form->comboRssiDbmPoint->setCurrentIndex(0);
    // The temperature point is now 5, yet level 0 still shows 45: the levels are shared by all
    // temperatures, and only the A/D values depend on both.
    EXPECT_EQ(form->scrollRssiDbmValue->value(), 45);
    EXPECT_EQ(form->labelRssiDbmValue->text(), "-85 dBm");

    form->buttonOK->click();
    TransceiverRecord expected = Saved(TestRecord());
    expected.RssiPoint[0] = 45;
    expected.RssiTempPoint[0] = -25;
    expected.RssiTempA2D[0] = 201;
    expected.RssiTempA2D[3] = 202;
    expected.RssiTempA2D[3 + 6 * 5] = 203;
    EXPECT_EQ(TransceiverParms, expected);
}

TEST_F(ProdFreqsTest, FrontEndBoxesFollowTheBoardAndKeepTheirValues)
{
    Open();
    for (Valtrix* box : form->textFrontAdj) EXPECT_FALSE(box->Enabled());
    // Setting the text from code works on a disabled box too. The value must survive the switch to
    // VHF, which enables the boxes, and then be stored.
    form->textFrontAdj[1]->SetText(QStringLiteral("77"));
    test::SelectItem(form->comboRadioType, "VHF");
    form->SaveChanges();
    for (Valtrix* box : form->textFrontAdj) EXPECT_TRUE(box->Enabled());
    EXPECT_EQ(TransceiverParms.FrontEndAdj[1], 77);
    EXPECT_EQ(TransceiverParms.FrontEndAdj[0], 50);
}

TEST_F(ProdFreqsTest, CancelEscapeAndClosedWindowChangeNothing)
{
    // The form has not been shown yet, so both calls must do nothing; a save here would otherwise
    // replace the record with an unloaded copy.
    form->UpdateChanges();
    form->SaveChanges();
    EXPECT_EQ(TransceiverParms, TestRecord());

    Open();
    form->textPowerAdj[0]->SetText(QStringLiteral("5"));
    form->buttonCancel->click();
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(TransceiverParms, TestRecord());
    // Cancel has closed the form, so a later save must not bring back the dropped 5.
    form->SaveChanges();
    EXPECT_EQ(TransceiverParms, TestRecord());

    Open();
    EXPECT_EQ(form->textPowerAdj[0]->Text(), "200"); // a fresh copy
    form->textPowerAdj[0]->SetText(QStringLiteral("5"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The keys are sent to the form itself. Escape has to act like Cancel, and Return further down
    // like OK.
    QCoreApplication::sendEvent(form.get(), &escape);
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(TransceiverParms, TestRecord());

    Open();
    form->textPowerAdj[0]->SetText(QStringLiteral("5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_FALSE(form->loaded);
    EXPECT_EQ(TransceiverParms.PowerAdj[0], 5);
}

} // namespace
} // namespace zelt
