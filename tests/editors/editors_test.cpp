/*
 * Drives the radio parameter editor and the timing editor through their own widgets and compares
 * what they store with whole configuration records. Both editors load from the global UserParms
 * when shown and write it back on a commit, so a test sets the record first, shows an editor,
 * edits boxes and then calls SaveChanges or clicks OK. The radio editor reaches the timing editor
 * through a callback, which is how one commit or refresh covers both. Several tests check the
 * opposite: that a rejected, cancelled or merely displayed value leaves UserParms as it was.
 */
#include "editors/formmdmtimes.h"
#include "editors/formradioparms.h"

#include "core/appmodes.h"
#include "model/modemparameters.h"
#include "model/rangetables.h"
#include "model/transceiverrecord.h"
#include "platform/controlhost/controldrag.h"
#include "selectitem.h"
#include "support/recordingmessages.h"
#include "support/widgetapp.h"
#include "valtrix/valtrix.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <memory>

namespace zelt {
namespace {

// A configuration every check accepts: UHF range 2 (406..422 MHz).
ConfigRecord ValidRecord()
{
    ConfigRecord record;
    FlashConfigRecord& flash = record.Flash;
    // Board and range are held in both Eeprom and Flash and agree here. Later tests change only
    // the Flash copy to tell the two apart.
    record.Eeprom.RadioType = 0;
    record.Eeprom.RadioRange = 2;
    flash.RadioType = 0;
    flash.RadioRange = 2;
    flash.LongId = 77;
    flash.Comment = "north site";
    flash.DataBits = 8;
    flash.StopBits = 1;
    flash.Parity = 2;
    flash.RadioRate = 1;
    flash.RfChannel = 8;
    flash.PttWatchdogTime = 30;
    // Thresholds are kept as positive numbers and shown negated: 95 appears as "-95 dBm".
    flash.RssiOnThreshold = 95;
    flash.RssiOffThreshold = 105;
    for (int c = 0; c < kChannelCount; ++c) {
        // Values differ from channel to channel, so a mixed-up index fails a comparison. Channel
        // index 1 receives on 410000000 + 12500 Hz, which its box shows as 410.012500.
        flash.Channel[c].RxFrequency = 410000000 + c * 12500;
        flash.Channel[c].TxFrequency = 415000000 + c * 6250;
        flash.Channel[c].PowerAdjust = static_cast<int16_t>(150 + c);
    }
    // The four tables start at different values, so for the same rate no two of them agree and a
    // box wired to the wrong table is noticed. T1Time[1], for example, is 26 while T2Time[1] is 4.
    for (int r = 0; r < kRateCount; ++r) {
        flash.T1Time[r] = static_cast<int16_t>(25 + r);
        flash.ExtendedT1Time[r] = static_cast<int16_t>(40 + r);
        flash.T2Time[r] = static_cast<int16_t>(3 + r);
        flash.ExtendedT2Time[r] = static_cast<int16_t>(10 + r);
    }
    flash.T1Time[5] = 999; // takes part in nothing
    return record;
}

// The editors work on globals, so the fixture fills them before building the editors and clears
// them afterwards; otherwise one test's record would reach the next.
class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is constructed, so this comes
        // ahead of the editors.
        test::WidgetApplication();
        DefaultTransceiverCopy = TransceiverRecord{};
        InitInfo7204(DefaultTransceiverCopy);
        InitInfo7214(DefaultTransceiverCopy);
        BoardEnabled.fill(true);
        RangeEnabled.fill(true);
        // Zero keeps the data type lists disabled, since they need a version above 34. The test
        // for those lists sets its own versions.
        ModemSoftwareVersion = 0;
        UserParms = ValidRecord();
        timing = std::make_unique<formMdmTimes>();
        radio = std::make_unique<formRadioParms>();
        // The lambda looks up the pointer each time it is called and hands out no ownership; the
        // fixture stays the owner of the timing editor.
        radio->SetTimingEditor([this] { return timing.get(); });
    }
    void TearDown() override
    {
        // The radio editor goes first because its callback reads the timing pointer.
        radio.reset();
        timing.reset();
        UserParms = ConfigRecord{};
        DefaultTransceiverCopy = TransceiverRecord{};
        BoardEnabled.fill(false);
        RangeEnabled.fill(false);
        ModemSoftwareVersion = 0;
    }

    // Opens the radio editor on the record and commits it straight back.
    ConfigRecord RoundTrip(const ConfigRecord& record)
    {
        // The record has to be in UserParms before Show, which loads from it. Unload comes in
        // between so that an editor left open by an earlier pass of a loop loads afresh instead of
        // keeping its old contents.
        UserParms = record;
        radio->Unload();
        radio->Show();
        // An EXPECT is needed here because the fatal ASSERT macros only compile in functions that
        // return void.
        EXPECT_TRUE(radio->SaveChanges());
        return UserParms;
    }

    // Opens the radio editor on a valid record changed by set, and gives the
    // list with the name.
    QComboBox* OpenWith(void (*set)(FlashConfigRecord&), const char* list)
    {
        ConfigRecord record = ValidRecord();
        set(record.Flash);
        UserParms = record;
        radio->Unload();
        radio->Show();
        // The lookup goes by Qt object name and gives null when no list has that name, so callers
        // assert on the result before using it.
        return radio->findChild<QComboBox*>(QString::fromLatin1(list));
    }

    // Collects the messages the editors raise, so a test can count them. Being declared first, it
    // is constructed before the editors and destroyed after them.
    test::RecordingMessageService messages;
    std::unique_ptr<formMdmTimes> timing;
    std::unique_ptr<formRadioParms> radio;
};

// A list without a selection gives an empty string, which is why the cases below use "" for a
// value that no item shows.
QString Shown(const QComboBox* combo) { return combo->currentText(); }

// Each case changes one field, opens the editor, compares the text of the matching list and
// commits without touching anything. The field must then hold the value it started with, whether
// or not an item could show it.
TEST_F(EditorsTest, FieldMapShowsAndReadsBackEachField)
{
    struct Case {
        const char* what;
        // Plain function pointers keep the table simple; the lambdas convert to them only because
        // they capture nothing.
        void (*set)(FlashConfigRecord&);
        const char* combo; // the list that shows the field
        const char* shown;
        void (*check)(const FlashConfigRecord&);
    };
    const Case cases[] = {
        {"RF_CHANNEL 3", [](FlashConfigRecord& f) { f.RfChannel = 3; }, "comboChannelOverride", "3",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RfChannel, 3); }},
        {"RF_CHANNEL 8", [](FlashConfigRecord& f) { f.RfChannel = 8; }, "comboChannelOverride", "8 (No Redirect)",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RfChannel, 8); }},
        {"RADIO_RATE 0", [](FlashConfigRecord& f) { f.RadioRate = 0; }, "comboBaudRate", "4800",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 0); }},
        {"RADIO_RATE 1", [](FlashConfigRecord& f) { f.RadioRate = 1; }, "comboBaudRate", "9600",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 1); }},
        {"DATA_BITS 7", [](FlashConfigRecord& f) { f.DataBits = 7; }, "comboDataBits", "7",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.DataBits, 7); }},
        {"STOP_BITS 2", [](FlashConfigRecord& f) { f.StopBits = 2; }, "comboStopBits", "2",
         [](const FlashConfigRecord& f) {
             // The case sets StopBits alone, and after the commit TwoStopBits has to agree with
             // it: true for 2 here, false for the 0 case further down.
             EXPECT_EQ(f.StopBits, 2);
             EXPECT_TRUE(f.TwoStopBits);
         }},
        {"PARITY 4", [](FlashConfigRecord& f) { f.Parity = 4; }, "comboParity", "Space",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.Parity, 4); }},
        // A value no item shows leaves the list without a selection and is
        // kept by the commit (which runs before every File Save).
        {"RF_CHANNEL 0", [](FlashConfigRecord& f) { f.RfChannel = 0; }, "comboChannelOverride", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RfChannel, 0); }},
        {"RADIO_RATE 2", [](FlashConfigRecord& f) { f.RadioRate = 2; }, "comboBaudRate", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 2); }},
        {"RADIO_RATE 3", [](FlashConfigRecord& f) { f.RadioRate = 3; }, "comboBaudRate", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 3); }},
        {"RADIO_RATE 4", [](FlashConfigRecord& f) { f.RadioRate = 4; }, "comboBaudRate", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 4); }},
        {"RADIO_RATE 7", [](FlashConfigRecord& f) { f.RadioRate = 7; }, "comboBaudRate", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 7); }},
        {"DATA_BITS 9", [](FlashConfigRecord& f) { f.DataBits = 9; }, "comboDataBits", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.DataBits, 9); }},
        {"STOP_BITS 0", [](FlashConfigRecord& f) { f.StopBits = 0; }, "comboStopBits", "",
         [](const FlashConfigRecord& f) {
             EXPECT_EQ(f.StopBits, 0);
             EXPECT_FALSE(f.TwoStopBits);
         }},
        {"PARITY 7", [](FlashConfigRecord& f) { f.Parity = 7; }, "comboParity", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.Parity, 7); }},
        {"PARITY -1", [](FlashConfigRecord& f) { f.Parity = -1; }, "comboParity", "",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.Parity, -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox* combo = OpenWith(c.set, c.combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(Shown(combo), QString::fromUtf8(c.shown));
        // Nothing was picked since the editor opened, so for a list at index -1 this shows that
        // the commit leaves the field alone and does not store the index.
        ASSERT_TRUE(radio->SaveChanges());
        c.check(UserParms.Flash);
    }
}

TEST_F(EditorsTest, UntouchedRecordRoundTripsAndTheReadWritesTheListsAndDate)
{
    const ConfigRecord before = ValidRecord();
    ConfigRecord after = RoundTrip(before);
    // The commit stamps the date, the one field allowed to differ. It is put back from the
    // original so that the rest can be compared as a whole record.
    EXPECT_FALSE(after.Flash.DateLastConfigured.empty());
    after.Flash.DateLastConfigured = before.Flash.DateLastConfigured;
    EXPECT_EQ(after, before);
    EXPECT_EQ(radio->labelRssiOn->text(), "-95 dBm");
    EXPECT_EQ(radio->labelPttWatchdogTime->text(), "30 S");
    EXPECT_EQ(radio->textRxFreq[1]->Text(), "410.012500");

    // A board or range no item shows leaves its list without a selection,
    // and the read keeps the board and range it would have written.
    ConfigRecord absent = ValidRecord();
    // Only Flash gets the board and range that have no item. After the commit Eeprom must still
    // hold 0 and 2 from the valid record, and Flash.RadioType must still be 5.
    absent.Flash.RadioType = 5;
    absent.Flash.RadioRange = 12;
    UserParms = absent;
    radio->Unload();
    radio->Show();
    EXPECT_EQ(radio->comboRadioType->currentIndex(), -1);
    EXPECT_EQ(radio->comboRadioRange->currentIndex(), -1);
    EXPECT_TRUE(radio->SaveChanges());
    EXPECT_EQ(UserParms.Eeprom.RadioType, 0);
    EXPECT_EQ(UserParms.Eeprom.RadioRange, 2);
    EXPECT_EQ(UserParms.Flash.RadioType, 5);
}

// A value no item shows gives way as soon as the technician picks an item.
TEST_F(EditorsTest, AnItemPickedForAValueNoItemShowsIsStored)
{
    struct Case {
        const char* what;
        void (*set)(FlashConfigRecord&);
        const char* combo;
        const char* picked;
        void (*check)(const FlashConfigRecord&);
    };
    const Case cases[] = {
        {"faster rate, 4800", [](FlashConfigRecord& f) { f.RadioRate = 4; }, "comboBaudRate", "4800",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.RadioRate, 0); }},
        {"PARITY 7, Odd", [](FlashConfigRecord& f) { f.Parity = 7; }, "comboParity", "Odd",
         [](const FlashConfigRecord& f) { EXPECT_EQ(f.Parity, 2); }},
        {"RF_CHANNEL 0, 8", [](FlashConfigRecord& f) { f.RfChannel = 0; }, "comboChannelOverride",
         "8 (No Redirect)", [](const FlashConfigRecord& f) { EXPECT_EQ(f.RfChannel, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox* combo = OpenWith(c.set, c.combo);
        ASSERT_NE(combo, nullptr);
        // Starting from no selection makes sure the stored value can only come from the pick. With
        // a rate of 4, picking "4800" must store 0.
        ASSERT_EQ(combo->currentIndex(), -1);
        test::SelectItem(combo, QString::fromUtf8(c.picked));
        ASSERT_TRUE(radio->SaveChanges());
        c.check(UserParms.Flash);
    }
}

TEST_F(EditorsTest, DataTypeListsFollowTheModemVersion)
{
    ConfigRecord record = ValidRecord();
    record.Flash.InvertData = true;
    record.Flash.DataNetworkType = 5;
    // 34.0 probes the edge: the lists are enabled only above 34, so it counts as too old, while
    // 34.5 and 35.0 enable them. In all three passes the commit must keep the inverted data flag
    // and network type 5, even from disabled lists.
    for (const double version : {34.0, 34.5, 35.0}) {
        SCOPED_TRACE(version);
        // The version is set before RoundTrip because that reopens the editor, and the lists take
        // their enabled state from it then.
        ModemSoftwareVersion = version;
        const ConfigRecord after = RoundTrip(record);
        const bool shown = version > 34;
        EXPECT_EQ(radio->comboDataType->isEnabled(), shown);
        EXPECT_EQ(radio->comboDataNetworkType->isEnabled(), shown);
        EXPECT_TRUE(after.Flash.InvertData);
        EXPECT_EQ(after.Flash.DataNetworkType, 5) << "a network type no item shows is kept";
        if (shown) {
            EXPECT_EQ(radio->comboDataNetworkType->currentIndex(), -1);
        }
    }
}

TEST_F(EditorsTest, TransmitControlShowsDoxWithExtendedTxDisabled)
{
    ConfigRecord record = ValidRecord();
    record.Flash.DoxMode = 1;
    record.Flash.LooseRs232 = 1;
    record.Flash.DoxHysteresis = 7;
    const ConfigRecord after = RoundTrip(record);
    EXPECT_TRUE(radio->optionTxControl[1]->isChecked());
    EXPECT_TRUE(radio->checkLooseRS232->isChecked());
    // The box is checked but disabled in this mode, and the commit must still keep LooseRs232 at
    // 1. Being disabled does not mean being cleared.
    EXPECT_FALSE(radio->checkLooseRS232->isEnabled());
    EXPECT_EQ(after.Flash.DoxMode, 1);
    EXPECT_EQ(after.Flash.LooseRs232, 1);
    EXPECT_EQ(after.Flash.DoxHysteresis, 7);
}

TEST_F(EditorsTest, LongIdStepsOverMultiplesOf1024)
{
    radio->Show();
    struct Case {
        const char* typed;
        const char* shown;
        const char* shortId;
    };
    // Multiples of 1024 move up by one, so 1024 becomes 1025 and 0 becomes 1. The short ID is the
    // remainder after dividing by 1024: 2049 leaves 1 and 1023 stays 1023. A plus sign marks the
    // cases whose long ID is above 1024, and blanks take its place in the others.
    for (const Case& c : {Case{"1023", "1023", "  1023"}, Case{"1024", "1025", "+ 1"}, Case{"0", "1", "  1"},
                          Case{"2048", "2049", "+ 1"}}) {
        SCOPED_TRACE(c.typed);
        radio->textLongId->SetText(QString::fromLatin1(c.typed));
        EXPECT_EQ(radio->textLongId->Text(), c.shown);
        EXPECT_EQ(radio->textShortId->text(), c.shortId);
    }
    ASSERT_TRUE(radio->SaveChanges());
    // The last entry typed was 2048, so the commit must store the corrected 2049 and not the typed
    // number.
    EXPECT_EQ(UserParms.Flash.LongId, 2049u);
}

TEST_F(EditorsTest, RejectedFrequencyKeepsUserParmsAndFocusesItsBox)
{
    radio->Show();
    radio->textRxFreq[2]->SetText(QStringLiteral("500.000000")); // channel 3, outside the range
    const ConfigRecord before = UserParms;
    EXPECT_FALSE(radio->SaveChanges());
    EXPECT_EQ(UserParms, before);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(radio->tabModemRadioParms->currentIndex(), 1);
    // focusWidget gives the child that last took the focus within this window, so the check does
    // not depend on the window being active on the desktop.
    EXPECT_EQ(radio->focusWidget(), radio->textRxFreq[2]->TextEntry());
    // The rejected frequency stays in FormParms, the editor's working copy. Only UserParms is
    // protected from it.
    EXPECT_EQ(radio->FormParms.Flash.Channel[2].RxFrequency, 500000000);

    // OK refuses the same way and the window stays.
    radio->buttonOK->click();
    EXPECT_TRUE(radio->loaded);
    EXPECT_EQ(UserParms, before);
}

TEST_F(EditorsTest, DefaultPowerShowsTheCopyAgainWithFullPower)
{
    radio->Show();
    // This edit is never committed. The button fills the boxes from the copy again, so the typed
    // 416 gives way to the 415 that was loaded, while power index 5 goes from 155 to 200.
    radio->textTxFreq[0]->SetText(QStringLiteral("416.000000"));
    radio->buttonDefaultPower->click();
    EXPECT_EQ(radio->textTxFreq[0]->Text(), "415.000000");
    EXPECT_EQ(radio->textPwrSetting[5]->Text(), "200");
    EXPECT_EQ(UserParms, ValidRecord()); // nothing committed
}

TEST_F(EditorsTest, TimingEditorStoresOnlyItsEditedRates)
{
    timing->Show();
    EXPECT_EQ(timing->textT1Time[1]->Text(), "26");
    timing->textT1Time[1]->SetText(QStringLiteral("35"));
    timing->buttonOK->click();
    EXPECT_FALSE(timing->loaded);
    ConfigRecord expected = ValidRecord();
    // Comparing the whole record shows that the other times, including the 999 in T1Time[5], and
    // the configuration date are left alone by this editor.
    expected.Flash.T1Time[1] = 35;
    EXPECT_EQ(UserParms, expected);

    // Cancel drops the edits.
    timing->Show();
    timing->textT2Time[0]->SetText(QStringLiteral("9"));
    timing->buttonCancel->click();
    EXPECT_EQ(UserParms, expected);
}

TEST_F(EditorsTest, RadioCommitStoresTheOpenTimingEditorAndClosesIt)
{
    timing->Show();
    radio->Show();
    // Nobody clicks OK in the timing editor. Its pending edit must be stored by the radio editor's
    // commit, which also closes it.
    timing->textExtendedT2Time[4]->SetText(QStringLiteral("20"));
    radio->textComment->setText(QStringLiteral("south site"));
    radio->buttonOK->click();
    EXPECT_FALSE(radio->loaded);
    EXPECT_FALSE(timing->loaded);
    EXPECT_EQ(UserParms.Flash.Comment, "south site");
    EXPECT_EQ(UserParms.Flash.ExtendedT2Time[4], 20);
    EXPECT_EQ(UserParms.Flash.T1Time[5], 999);
}

TEST_F(EditorsTest, RadioCommitWithTheTimingEditorClosedKeepsTimesItCannotShow)
{
    ConfigRecord record = ValidRecord();
    // The timing boxes cannot hold either value, so a commit that went through them would alter
    // the times. With the timing editor closed, the radio commit has to leave the tables as they
    // are.
    record.Flash.T1Time[0] = 0;    // below the box's range
    record.Flash.T2Time[3] = 300;  // above it
    UserParms = record;
    radio->Show();
    ASSERT_TRUE(radio->SaveChanges());
    EXPECT_FALSE(timing->loaded);
    EXPECT_EQ(UserParms.Flash.T1Time, record.Flash.T1Time);
    EXPECT_EQ(UserParms.Flash.T2Time, record.Flash.T2Time);
    EXPECT_EQ(UserParms.Flash.ExtendedT1Time, record.Flash.ExtendedT1Time);
}

TEST_F(EditorsTest, UpdateChangesRefreshesBothOpenEditors)
{
    radio->Show();
    timing->Show();
    // UserParms is changed behind the open editors, and the single call on the radio editor has to
    // bring the timing boxes up to date as well.
    UserParms.Flash.T1Time[2] = 33;
    UserParms.Flash.Comment = "changed";
    radio->UpdateChanges();
    EXPECT_EQ(timing->textT1Time[2]->Text(), "33");
    EXPECT_EQ(radio->textComment->text(), "changed");
    // Not loaded: nothing is read and nothing committed.
    radio->Unload();
    // False does not only mean a rejected value; it is also the answer of an editor that is not
    // loaded.
    EXPECT_FALSE(radio->SaveChanges());
}

TEST_F(EditorsTest, ADroppedBoxIsBoundedByItsTarget)
{
    timing->Show();
    timing->textT1Time[0]->SetText(QStringLiteral("40"));
    // The test owns the drag data. The events below only point to it, so it has to outlive both of
    // them.
    std::unique_ptr<QMimeData> data(BoxDragData(timing->textT1Time[0]));
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // The event goes to the inner text entry, and sendEvent returns after it has been handled, so
    // its accepted state can be read at once.
    QCoreApplication::sendEvent(timing->textT2Time[0]->TextEntry(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(timing->textT2Time[0]->TextEntry(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The source box holds 40, but the target stops at 10, so its own upper limit decides what a
    // drop leaves there.
    EXPECT_EQ(timing->textT2Time[0]->Text(), "10");
    EXPECT_EQ(timing->focusWidget(), timing->textT2Time[0]->TextEntry());
}

TEST_F(EditorsTest, CommitsAreReachableByName)
{
    radio->Show();
    EXPECT_EQ(CallByNameForAnswer(radio.get(), "SaveChanges"), std::optional<bool>(true));
    EXPECT_TRUE(CallByName(radio.get(), "UpdateChanges"));
    // The timing editor is not shown in this test; calling its commit by name must work all the
    // same.
    EXPECT_TRUE(CallByName(timing.get(), "SaveChanges"));
}

} // namespace
} // namespace zelt

namespace zelt {
namespace {

TEST_F(EditorsTest, DefaultFreqsCorrectsOnlyFailingFrequenciesAndCommitsNothing)
{
    radio->Show();
    radio->textTxFreq[0]->SetText(QStringLiteral("416.000000"));  // valid: kept
    radio->textRxFreq[3]->SetText(QStringLiteral("500.000000"));  // above the range: moved to its limit
    radio->buttonDefaultFreqs->click();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(radio->textTxFreq[0]->Text(), "416.000000");
    // The box shows megahertz but NumVal gives hertz. Only a drop below the typed 500 MHz is
    // checked, which leaves the exact limit to the range tables.
    EXPECT_LT(radio->textRxFreq[3]->NumVal(), 500000000.0);
    // Neither the correction nor the valid edit may reach UserParms before a commit.
    EXPECT_EQ(UserParms, ValidRecord());
}

TEST_F(EditorsTest, PlainPageKeysAreDiscardedBeforeTheControls)
{
    radio->Show();
    QWidget* entry = radio->textPwrSetting[0]->TextEntry();
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(entry, &plain);
    EXPECT_EQ(radio->textPwrSetting[0]->Text(), "150");
    // The Ctrl combination shows that the box does respond to page keys, so the unchanged 150
    // above comes from the plain key being discarded.
    QKeyEvent withCtrl(QEvent::KeyPress, Qt::Key_PageDown, Qt::ControlModifier);
    QCoreApplication::sendEvent(entry, &withCtrl);
    EXPECT_EQ(radio->textPwrSetting[0]->Text(), "0"); // Ctrl+PgDn steps down by 1000, bounded at 0
}

TEST_F(EditorsTest, EveryLoadStartsFromTheDesignValues)
{
    radio->Show();
    radio->textRxFreq[0]->SetText(QStringLiteral("420.000000"));
    radio->Unload();
    UserParms.Flash.Channel[0].RxFrequency = 0; // a value the box cannot take
    radio->Show();
    // Neither the 420 typed in the earlier load nor the record's 0 may appear. The box falls back
    // to the value it has at the start of a load.
    EXPECT_EQ(radio->textRxFreq[0]->Text(), "100.000000");
}

} // namespace
} // namespace zelt
