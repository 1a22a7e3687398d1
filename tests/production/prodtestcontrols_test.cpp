// The production test window's adjustments and keys: the Page keys and
// Direct Adjust, the function keys, the pair list while a pair test is in
// flight, and what F10 stores of the unit's calibration.
#include "prodtestfixture.h"
#include "support/waitleavers.h"

#include "programming/formparmsrdwr.h"

#include "model/calibration.h"
#include "model/eepromimage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <charconv>

#include <gtest/gtest.h>

namespace zelt {
namespace {

using Commands = std::vector<std::string>;

class ProdTestControls : public test::ProdTestWindowTest {
protected:
    formParmsRdWr& ReadWrite() { return *qobject_cast<formParmsRdWr*>(catalog().Form("formParmsRdWr")); }

    // Lets the read/write window run its operation to the end, its delay
    // timer ticked by hand; the commands sent meanwhile.
    Commands RunReadWrite()
    {
        Commands sent;
        formParmsRdWr& readWrite = ReadWrite();
        for (int i = 0; i < 200 && readWrite.loaded; ++i) {
            Settle();
            if (readWrite.loaded && readWrite.timerDelay.Enabled()) readWrite.timerDelay.Tick();
            const Commands more = Sent();
            sent.insert(sent.end(), more.begin(), more.end());
        }
        Settle();
        const Commands more = Sent();
        sent.insert(sent.end(), more.begin(), more.end());
        return sent;
    }
};

// Records the key presses that reach a control.
class KeyRecorder : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return false;
    }
    std::vector<int> keys;
};

// The bytes of "MEMWRITE aaa nn xx .." lines, read back into an image; the
// addresses and counts must follow on from each other.
EepromImage ImageOfBlocks(const Commands& blocks)
{
    EepromImage image{};
    int next = 0;
    for (const std::string& line : blocks) {
        std::vector<int> fields;
        for (size_t at = 9; at < line.size();) {
            const size_t end = std::min(line.find(' ', at), line.size());
            int value = -1;
            const auto [ptr, ec] = std::from_chars(line.data() + at, line.data() + end, value, 16);
            EXPECT_TRUE(ec == std::errc{} && ptr == line.data() + end) << line;
            fields.push_back(value);
            at = end + 1;
        }
        EXPECT_GE(fields.size(), 2u) << line;
        if (fields.size() < 2) continue;
        EXPECT_EQ(fields[0], next) << line;
        EXPECT_EQ(static_cast<size_t>(fields[1]), fields.size() - 2) << line;
        for (size_t i = 2; i < fields.size() && next < kEepromImageSize; ++i)
            image[static_cast<size_t>(next++)] = static_cast<int16_t>(fields[i]);
    }
    EXPECT_EQ(next, kEepromImageSize);
    return image;
}

// Each step: the transmit state, the option, the key; the command sent (none
// when the adjustment does not apply) and the option's label afterwards.
TEST_F(ProdTestControls, PageKeysStepTheSelectedAdjustmentWithEightBitWrap)
{
    formProdTest& form = OpenReady();
    struct Step {
        bool transmit;
        int option;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
        const char* label;
    };
    const Step steps[] = {
        {false, kAdjFrontEnd, Qt::Key_PageUp, Qt::NoModifier, "ADJFRONT 121", "121"},
        {false, kAdjFrontEnd, Qt::Key_PageDown, Qt::ControlModifier, "ADJFRONT 111", "111"},
        {false, kAdjPower, Qt::Key_PageUp, Qt::NoModifier, nullptr, "100"},
        {false, kAdjFrontEnd, Qt::Key_PageUp, Qt::ShiftModifier, nullptr, "111"},
        {false, kAdjFrontEnd, Qt::Key_PageUp, Qt::AltModifier, nullptr, "111"},
        {true, kAdjFrontEnd, Qt::Key_PageDown, Qt::NoModifier, nullptr, "111"},
        {true, kAdjPower, Qt::Key_PageUp, Qt::ControlModifier, "ADJPWR 110", "110"},
        {true, kAdjModBalance, Qt::Key_PageDown, Qt::NoModifier, "ADJMODBAL 094", "94"},
        {true, kAdjDeviation, Qt::Key_PageDown, Qt::NoModifier, "ADJDEV 255", "255"},
        {true, kAdjDeviation, Qt::Key_PageUp, Qt::NoModifier, "ADJDEV 000", "0"},
        {true, kAdjDeviation, Qt::Key_PageDown, Qt::ControlModifier, "ADJDEV 246", "246"},
        {true, kAdjDeviation, Qt::Key_PageUp, Qt::ControlModifier, "ADJDEV 000", "0"},
    };
    const std::array<QLabel*, 4> labels = {form.labelPwrAdj, form.labelModAdj, form.labelFrontEndAdj,
                                           form.labelDevAdj};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "option " << s.option << " key " << s.key << " transmit " << s.transmit);
        if (s.transmit != form.Transmitting()) {
            Press(form.comboChannel, s.transmit ? Qt::Key_F5 : Qt::Key_F6);
            Settle();
            Sent();
        }
        form.optionAdjSelect[static_cast<size_t>(s.option)]->setChecked(true);
        Press(form.comboChannel, s.key, s.modifiers);
        Settle();
        EXPECT_EQ(Sent(), s.command == nullptr ? Commands{} : Commands{s.command});
        EXPECT_EQ(labels[static_cast<size_t>(s.option)]->text(), s.label);
        EXPECT_EQ(form.State(), kPtIdle);
    }
    // What was stepped is kept in the MID pair's entries.
    EXPECT_EQ(form.AdjustValues().FrontEndAdj, (std::array<int16_t, 3>{70, 111, 180}));
    EXPECT_EQ(form.AdjustValues().PowerAdj, (std::array<int16_t, 3>{50, 110, 200}));
    EXPECT_EQ(form.AdjustValues().ModAdj, (std::array<int16_t, 3>{60, 94, 150}));

    // On a channel the Page keys adjust nothing.
    Select(form.comboChannel, "3");
    Settle();
    Sent();
    Press(form.comboChannel, Qt::Key_PageUp);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ProdTestControls, AdjustmentIsSentAtOnceAndItsLabelFollowsTheAcknowledgement)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    form.timerDiagnostics.Tick(); // a status request in flight
    Press(form.comboChannel, Qt::Key_PageUp);
    EXPECT_EQ(Sent(), (Commands{"AS", "ADJFRONT 121"}));
    EXPECT_EQ(form.State(), kPtAdjust);
    EXPECT_EQ(form.labelFrontEndAdj->text(), "120");
    Reply("ACK");
    EXPECT_EQ(form.labelFrontEndAdj->text(), "121");
    EXPECT_EQ(form.State(), kPtIdle);
}

TEST_F(ProdTestControls, DirectAdjustTakesTheValueWithinOneByte)
{
    struct Case {
        bool transmit;
        int option;
        const char* typed;
        Commands commands;
        const char* shown;
        const char* label;
    };
    const Case cases[] = {
        {true, kAdjPower, "300", {"ADJPWR 255"}, "255", "255"},
        {true, kAdjPower, "-5", {"ADJPWR 000"}, "0", "0"},
        {true, kAdjModBalance, "17", {"ADJMODBAL 017"}, "17", "17"},
        {false, kAdjFrontEnd, "200", {"ADJFRONT 200"}, "200", "200"},
        {false, kAdjPower, "50", {}, "50", "100"},   // power only while transmitting
        {true, kAdjFrontEnd, "50", {}, "50", "120"}, // the front end only while receiving
        // The deviation goes out with the pair test, in either transmit state.
        {true, kAdjDeviation, "77", {"TXT1 03 1200"}, "77", "77"},
        {false, kAdjDeviation, "12", {"RXT1"}, "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        formProdTest& form = OpenReady();
        if (c.transmit) {
            Press(form.comboChannel, Qt::Key_F5);
            Settle();
            Sent();
        }
        form.optionAdjSelect[static_cast<size_t>(c.option)]->setChecked(true);
        form.textDirectDac->SetText(QString::fromLatin1(c.typed));
        form.buttonDirectDac->click();
        Settle();
        EXPECT_EQ(Sent(), c.commands);
        EXPECT_EQ(form.textDirectDac->Text(), c.shown);
        const std::array<QLabel*, 4> labels = {form.labelPwrAdj, form.labelModAdj, form.labelFrontEndAdj,
                                               form.labelDevAdj};
        EXPECT_EQ(labels[static_cast<size_t>(c.option)]->text(), c.label);
        form.Unload();
    }

    // Enter in the box sends too; on a channel nothing is sent or changed.
    formProdTest& form = OpenReady();
    form.textDirectDac->SetText(QStringLiteral("99"));
    Press(form.textDirectDac->TextEntry(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Sent(), Commands{"ADJFRONT 099"});
    Select(form.comboChannel, "2");
    Settle();
    Sent();
    form.textDirectDac->SetText(QStringLiteral("-42"));
    form.buttonDirectDac->click();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(form.textDirectDac->Text(), "-42");
}

TEST_F(ProdTestControls, TransmitAndReceiveKeysTestThePairOrSwitchTheTransmitterOnAChannel)
{
    formProdTest& form = OpenReady();
    struct Case {
        const char* channel;
        int key;
        Qt::KeyboardModifiers modifiers;
        Commands commands;
        bool transmitting;
    };
    const Case cases[] = {
        {"Freq Pair", Qt::Key_F5, Qt::NoModifier, {"TXT1 03 1200"}, true},
        {"Freq Pair", Qt::Key_F6, Qt::NoModifier, {"RXT1"}, false},
        {"Freq Pair", Qt::Key_F5, Qt::ShiftModifier, {}, false},
        {"Freq Pair", Qt::Key_F5, Qt::ControlModifier, {}, false},
        {"3", Qt::Key_F5, Qt::NoModifier, {"K"}, true},
        {"3", Qt::Key_F6, Qt::NoModifier, {"U"}, false},
        {"3", Qt::Key_F6, Qt::AltModifier, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << " key " << c.key << " modifiers " << c.modifiers);
        if (form.comboChannel->currentText() != QString::fromLatin1(c.channel)) {
            Select(form.comboChannel, c.channel);
            Settle();
            Sent();
        }
        Press(form.comboChannel, c.key, c.modifiers);
        Settle();
        EXPECT_EQ(Sent(), c.commands);
        EXPECT_EQ(form.Transmitting(), c.transmitting);
        EXPECT_EQ(form.State(), kPtIdle);
    }
    // The channel's frequencies from the listing, and the pair list locked
    // while a channel is selected.
    EXPECT_EQ(form.textTxFreq->Text(), "158.500000");
    EXPECT_FALSE(form.comboFreqPair->isEnabled());
    Select(form.comboChannel, "Freq Pair");
    Settle();
    EXPECT_TRUE(form.comboFreqPair->isEnabled());
    EXPECT_EQ(Sent(), Commands{"RXT1"});
}

TEST_F(ProdTestControls, FunctionKeysOpenTheWindowsThatWriteAndCalibrate)
{
    formProdTest& form = OpenReady();
    TransceiverParms.RadioType = 0;
    TransceiverParms.RadioRange = 3;

    // F2: Write Temp Table Only, started by itself.
    Press(form.comboChannel, Qt::Key_F2);
    formParmsRdWr& readWrite = ReadWrite();
    ASSERT_TRUE(readWrite.loaded);
    EXPECT_EQ(readWrite.parmsMode, kWriteTempTable);
    EXPECT_TRUE(readWrite.autoStart);
    EXPECT_EQ(UserParms.Eeprom.RadioType, 0);
    EXPECT_EQ(UserParms.Eeprom.RadioRange, 3);

    // While it is open F2 and F10 refuse; its operation is left alone.
    const std::string refusal = "Must close " + readWrite.Caption().toStdString() +
                                " before performing this operation.";
    form.BringToFront();
    Settle();
    Sent();
    for (const int key : {Qt::Key_F2, Qt::Key_F10}) {
        messages.messages.clear();
        Press(form.comboChannel, key);
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{refusal});
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(readWrite.parmsMode, kWriteTempTable);
    }
    EXPECT_TRUE(Sent().empty());

    // F8 closes it and opens it again to write the test file's EEPROM image;
    // the next activation reads the unit again.
    Press(form.comboChannel, Qt::Key_F8);
    ASSERT_TRUE(readWrite.loaded);
    EXPECT_EQ(readWrite.parmsMode, kWriteDefaultEeprom);
    EXPECT_FALSE(form.ParmsRequested());
    readWrite.Unload();
    Settle();
    EXPECT_EQ(Sent(), (Commands{"?", "MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT1"}));

    // F4: the RSSI calibration with the offset in use.
    Select(form.comboFreqOffset, "+150 kHz");
    Settle();
    Press(form.comboChannel, Qt::Key_F4);
    EXPECT_TRUE(catalog().IsLoaded("formProgRssi"));
    EXPECT_EQ(catalog().Member("formProgRssi", "freqOffset").toInt(), 150000);

    // F9: a new read of the unit.
    catalog().Form("formProgRssi")->Unload();
    Settle();
    Sent();
    Press(form.comboChannel, Qt::Key_F9);
    Settle();
    EXPECT_EQ(Sent(), (Commands{"MEMREAD 000 180", "GET *", "?", "OFFSET +150.000", "RXT1"}));
}

// While a pair test is in flight the pair list keeps the pair under test, so
// the adjustments go to the pair the unit is tested on.
TEST_F(ProdTestControls, PairListKeepsThePairUnderTestWhileItsTestIsInFlight)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    Press(form.comboChannel, Qt::Key_F6);
    EXPECT_EQ(Sent(), Commands{"RXT1"});
    Select(form.comboFreqPair, "HIGH");
    EXPECT_EQ(form.comboFreqPair->currentText(), "MID");
    EXPECT_EQ(form.PairIndex(), 1);
    EXPECT_FALSE(form.Pending().pair);
    Reply("ACK");
    line.modem.silent = false;
    Press(form.comboChannel, Qt::Key_PageUp);
    Settle();
    EXPECT_EQ(Sent(), Commands{"ADJFRONT 121"});
    EXPECT_EQ(form.AdjustValues().FrontEndAdj, (std::array<int16_t, 3>{70, 121, 180}));

    // Once idle the list selects another pair: the values so far are kept for
    // the old pair and the new pair's are shown.
    Select(form.comboFreqPair, "HIGH");
    EXPECT_FALSE(form.comboFreqPair->isEnabled());
    Settle();
    EXPECT_EQ(Sent(), Commands{"RXT2"});
    EXPECT_TRUE(form.comboFreqPair->isEnabled());
    EXPECT_EQ(form.labelFrontEndAdj->text(), "180");
    EXPECT_EQ(form.textRxFreq->Text(), "160.000000");
    Select(form.comboFreqPair, "MID");
    Settle();
    EXPECT_EQ(form.labelFrontEndAdj->text(), "121");
}

TEST_F(ProdTestControls, SaveSettingsStoresTheAdjustedPairAndHasTheUnitCommitIt)
{
    formProdTest& form = OpenReady();
    const EepromParmsRecord read = UnitParms.Eeprom;
    Press(form.comboChannel, Qt::Key_PageUp);
    Press(form.comboChannel, Qt::Key_PageUp);
    form.optionAdjSelect[kAdjDeviation]->setChecked(true);
    Press(form.comboChannel, Qt::Key_F5);
    form.textDirectDac->SetText(QStringLiteral("77"));
    form.buttonDirectDac->click();
    Settle();
    Sent();

    messages.answers = {MessageAnswer::No};
    Press(form.comboChannel, Qt::Key_F10);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Do you want to write the parameters to the modem?"});
    EXPECT_EQ(messages.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Question);
    EXPECT_EQ(UnitParms.Eeprom, read);
    EXPECT_TRUE(Sent().empty());

    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    Settle();
    EXPECT_EQ(Sent(), Commands{"EEWRITE"});
    EepromParmsRecord expected = read;
    expected.FrontEndAdj = {70, 122, 180};
    EXPECT_EQ(UnitParms.Eeprom, expected); // the deviation table is not stored

    // On a channel the current values lie between the pairs: the pairs keep
    // their own.
    Select(form.comboChannel, "3");
    Settle();
    Sent();
    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    Settle();
    EXPECT_EQ(Sent(), Commands{"EEWRITE"});
    EXPECT_EQ(UnitParms.Eeprom, expected);
}

// F10's question runs the event loop. The window is closed, or the program
// told to end, while it is up (the primary terminal keeps COM1 open): the
// answer Yes then stores nothing and the unit is not told to write.
TEST_F(ProdTestControls, SaveSettingsAnsweredAfterTheWindowOrTheProgramWentDoesNothing)
{
    for (const bool programEnds : {false, true}) {
        catalog().Open("PrimaryTextTerminal");
        ProcessEvents();
        formProdTest& form = OpenReady();
        const EepromParmsRecord read = UnitParms.Eeprom;
        messages.answers = {MessageAnswer::Yes};
        messages.whileShown = [&](const Message&) {
            if (programEnds)
                test::EndProgram(catalog());
            else
                form.SubWindow()->close();
        };
        Press(form.comboChannel, Qt::Key_F10);
        messages.whileShown = nullptr;
        Settle();
        EXPECT_EQ(messages.Texts().back(), "Do you want to write the parameters to the modem?") << programEnds;
        EXPECT_FALSE(form.loaded) << programEnds;
        for (const std::string& command : Sent()) EXPECT_NE(command, "EEWRITE") << programEnds;
        EXPECT_FALSE(form.timerResponse.Enabled()) << programEnds;
        EXPECT_EQ(UnitParms.Eeprom, read) << programEnds;
        SetProgramEnding(false);
    }
}

TEST_F(ProdTestControls, SaveSettingsWithoutTheUnitsCalibrationStoresNothing)
{
    for (int i = 0; i < 4; ++i) line.modem.AnswerOnce("MEMREAD", {});
    catalog().Open("formProdTest");
    Settle();
    for (int i = 0; i < 4 && Reader().loaded; ++i) {
        Reader().timerResponse.Tick();
        Settle();
    }
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to EEPROM Read!"});
    formProdTest& form = Window();
    UnitParms.Eeprom.SerialNumber = "kept";
    const ConfigRecord before = UnitParms;
    Sent();
    messages.messages.clear();
    Press(form.comboChannel, Qt::Key_F10);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"The unit's calibration has not been read yet: press F9 to read it."});
    EXPECT_EQ(UnitParms, before);
    EXPECT_TRUE(Sent().empty());
}

// F2 and F8 run the read/write window by themselves: the unit's banner, then
// the sixteen blocks of the image, which equals the packed record (the test
// file's with the unit's RSSI table, and for F2 the unit's calibration), then
// the unit commits and restores it.
TEST_F(ProdTestControls, WriteKeysPutThePackedImageOnTheWireInSixteenBlocks)
{
    const TransceiverRecord saved = TransceiverParms;
    struct Case {
        int key;
        int mode;
    };
    for (const Case c : {Case{Qt::Key_F2, kWriteTempTable}, Case{Qt::Key_F8, kWriteDefaultEeprom}}) {
        SCOPED_TRACE(c.mode);
        TransceiverParms = saved;
        TransceiverParms.SerialNumber = "TP0007";
        TransceiverParms.FrontEndAdj = {11, 22, 33};
        TransceiverParms.RssiTempTable[3] = 77;
        formProdTest& form = OpenReady();
        const EepromParmsRecord unit = UnitParms.Eeprom;
        ASSERT_EQ(unit.FrontEndAdj, test::kFrontEnd);
        TransceiverRecord record = TransceiverParms;
        record.RssiLookup = unit.RssiLookup;
        if (c.mode == kWriteTempTable) CopyCalibrationToEepromV1(record, unit);
        EepromImage expected{};
        PackEepromV1(expected, record);
        EepromParmsRecord unpacked;
        ASSERT_TRUE(UnpackEepromV1(unpacked, expected));
        EXPECT_EQ(unpacked.FrontEndAdj,
                  c.mode == kWriteTempTable ? test::kFrontEnd : (std::array<int16_t, 3>{11, 22, 33}));

        Press(form.comboChannel, c.key);
        ASSERT_TRUE(ReadWrite().loaded);
        EXPECT_EQ(ReadWrite().parmsMode, c.mode);
        const Commands sent = RunReadWrite();
        EXPECT_FALSE(ReadWrite().loaded);
        EXPECT_TRUE(messages.messages.empty());
        ASSERT_GE(sent.size(), 19u);
        EXPECT_EQ(sent[0], "?");
        const Commands blocks(sent.begin() + 1, sent.begin() + 17);
        for (const std::string& block : blocks) EXPECT_EQ(block.substr(0, 9), "MEMWRITE ");
        EXPECT_EQ(ImageOfBlocks(blocks), expected);
        EXPECT_EQ(sent[17], "EEWRITE");
        EXPECT_EQ(sent[18], "MEMRESTORE");
        // After F8 the unit is read again when the window is active again.
        const Commands after(sent.begin() + 19, sent.end());
        if (c.mode == kWriteDefaultEeprom) {
            ASSERT_GE(after.size(), 2u);
            EXPECT_EQ(after[1], "MEMREAD 000 180");
        }
        Window().Unload();
        Settle();
        Sent();
    }
    TransceiverParms = saved;
}

// Every Page key with and without Ctrl on each of the four adjustments, from
// values at the ends of the byte: the value wraps, the command carries three
// digits and the label follows the acknowledgement. The adjustments that do
// not apply in the transmit state, and the other modifiers, do nothing.
TEST_F(ProdTestControls, PageKeysOnEveryAdjustmentWrapAtTheEndsOfTheByte)
{
    struct Row {
        int option;
        bool transmit;
        int start; // set by Direct Adjust first; -1 leaves the value
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
        const char* label;
    };
    constexpr auto Up = Qt::Key_PageUp;
    constexpr auto Down = Qt::Key_PageDown;
    constexpr auto None = Qt::NoModifier;
    constexpr auto Ctrl = Qt::ControlModifier;
    const Row rows[] = {
        {kAdjPower, true, 100, Up, None, "ADJPWR 101", "101"},
        {kAdjPower, true, 255, Up, None, "ADJPWR 000", "0"},
        {kAdjPower, true, 0, Down, None, "ADJPWR 255", "255"},
        {kAdjPower, true, 250, Up, Ctrl, "ADJPWR 004", "4"},
        {kAdjPower, true, 5, Down, Ctrl, "ADJPWR 251", "251"},
        {kAdjPower, false, -1, Up, None, nullptr, "251"},
        {kAdjModBalance, true, 95, Down, None, "ADJMODBAL 094", "94"},
        {kAdjModBalance, true, 255, Up, None, "ADJMODBAL 000", "0"},
        {kAdjModBalance, true, 0, Down, None, "ADJMODBAL 255", "255"},
        {kAdjModBalance, true, 250, Up, Ctrl, "ADJMODBAL 004", "4"},
        {kAdjModBalance, true, 5, Down, Ctrl, "ADJMODBAL 251", "251"},
        {kAdjModBalance, false, -1, Down, Ctrl, nullptr, "251"},
        {kAdjFrontEnd, false, 120, Up, Ctrl, "ADJFRONT 130", "130"},
        {kAdjFrontEnd, false, 255, Up, None, "ADJFRONT 000", "0"},
        {kAdjFrontEnd, false, 0, Down, None, "ADJFRONT 255", "255"},
        {kAdjFrontEnd, false, 250, Up, Ctrl, "ADJFRONT 004", "4"},
        {kAdjFrontEnd, false, 5, Down, Ctrl, "ADJFRONT 251", "251"},
        {kAdjFrontEnd, true, -1, Down, None, nullptr, "251"},
        {kAdjDeviation, true, 255, Up, None, "ADJDEV 000", "0"},
        {kAdjDeviation, true, 0, Down, None, "ADJDEV 255", "255"},
        {kAdjDeviation, true, 250, Up, Ctrl, "ADJDEV 004", "4"},
        {kAdjDeviation, true, 5, Down, Ctrl, "ADJDEV 251", "251"},
        {kAdjDeviation, false, -1, Up, None, nullptr, "251"},
        {kAdjDeviation, true, -1, Up, Qt::ShiftModifier, nullptr, "251"},
        {kAdjDeviation, true, -1, Down, Qt::AltModifier, nullptr, "251"},
        {kAdjDeviation, true, -1, Up, Qt::ControlModifier | Qt::ShiftModifier, nullptr, "251"},
    };
    formProdTest& form = OpenReady();
    const std::array<QLabel*, 4> labels = {form.labelPwrAdj, form.labelModAdj, form.labelFrontEndAdj,
                                           form.labelDevAdj};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "option " << r.option << " start " << r.start << " key " << r.key
                                        << " modifiers " << r.modifiers << " transmit " << r.transmit);
        if (r.transmit != form.Transmitting()) Press(form.comboChannel, r.transmit ? Qt::Key_F5 : Qt::Key_F6);
        form.optionAdjSelect[static_cast<size_t>(r.option)]->setChecked(true);
        if (r.start >= 0) {
            form.textDirectDac->SetText(QString::number(r.start));
            form.buttonDirectDac->click();
        }
        Settle();
        Sent();
        Press(form.buttonDirectDac, r.key, r.modifiers); // a control that leaves the Page keys
        Settle();
        EXPECT_EQ(Sent(), r.command == nullptr ? Commands{} : Commands{r.command});
        EXPECT_EQ(labels[static_cast<size_t>(r.option)]->text(), r.label);
        EXPECT_EQ(form.State(), kPtIdle);
    }
    // The MID pair's entries keep the last values.
    EXPECT_EQ(form.AdjustValues().PowerAdj[1], 251);
    EXPECT_EQ(form.AdjustValues().ModAdj[1], 251);
    EXPECT_EQ(form.AdjustValues().FrontEndAdj[1], 251);
}

// Each function key alone, on a freshly opened window on the pair: what goes
// on the wire, the window it opens, and whether the control with the focus
// still gets the key.
TEST_F(ProdTestControls, EachFunctionKeyHasItsWireEffectOrOpensItsWindow)
{
    struct Row {
        int key;
        Commands commands;
        const char* opened; // nullptr: none
        int mode;           // the read/write window's mode
        bool reachesControl;
    };
    const Row rows[] = {
        {Qt::Key_F2, {}, "formParmsRdWr", kWriteTempTable, false},
        {Qt::Key_F3, {}, nullptr, 0, false},
        {Qt::Key_F4, {"MEMREAD 000 180", "GET *", "INITRSSI", "RXT1"}, "formProgRssi", 0, false},
        {Qt::Key_F5, {"TXT1 03 1200"}, nullptr, 0, false},
        {Qt::Key_F6, {"RXT1"}, nullptr, 0, false},
        {Qt::Key_F7, {}, nullptr, 0, true},
        {Qt::Key_F8, {}, "formParmsRdWr", kWriteDefaultEeprom, true},
        {Qt::Key_F9, {"MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT1"}, nullptr, 0, false},
        {Qt::Key_F10, {"EEWRITE"}, nullptr, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "F" << (r.key - Qt::Key_F1 + 1));
        formProdTest& form = OpenReady();
        KeyRecorder recorder;
        form.comboChannel->installEventFilter(&recorder);
        messages.messages.clear();
        messages.answers = {MessageAnswer::Yes};
        Press(form.comboChannel, r.key);
        Settle();
        form.comboChannel->removeEventFilter(&recorder);
        EXPECT_EQ(Sent(), r.commands);
        EXPECT_EQ(recorder.keys, r.reachesControl ? std::vector<int>{r.key} : std::vector<int>{});
        for (const char* name : {"formParmsRdWr", "formProgRssi"}) {
            const bool opened = r.opened != nullptr && std::string(name) == r.opened;
            EXPECT_EQ(catalog().IsLoaded(name), opened) << name;
        }
        if (r.mode != 0) {
            EXPECT_EQ(ReadWrite().parmsMode, r.mode);
        }
        EXPECT_EQ(messages.Texts(), r.key == Qt::Key_F10
                                        ? std::vector<std::string>{"Do you want to write the parameters to the modem?"}
                                        : std::vector<std::string>{});
        for (const char* name : {"formParmsRdWr", "formProgRssi"}) {
            if (catalog().IsLoaded(name)) catalog().Form(name)->Unload();
        }
        Window().Unload();
        Settle();
        Sent();
    }
}

} // namespace
} // namespace zelt
