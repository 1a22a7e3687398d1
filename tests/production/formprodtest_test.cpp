// The production test window's command engine: the way from opening to the
// first pair test, the commands on the wire, the queue of pending changes,
// time-outs, the status poll, the EEPROM write, the code switches and the
// window's life.
#include "prodtestfixture.h"

#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "programming/modemreading.h"
#include "model/interpolation.h"
#include "valtrix/localsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace zelt {
namespace {

using Commands = std::vector<std::string>;

// The PC's locale writes "," as its decimal separator, for the program and
// for the number boxes, while it lives.
class CommaLocale {
public:
    CommaLocale()
    {
        SetLocaleSeparators(",", "-");
        SetSystemLocaleReader([](int infoType) { return std::string(infoType == 14 ? "," : "-"); });
        Valtrix().InitProperties();
    }
    ~CommaLocale()
    {
        SetLocaleSeparators(".", "-");
        SetSystemLocaleReader([](int infoType) { return std::string(infoType == 14 ? "." : "-"); });
        Valtrix().InitProperties();
        SetSystemLocaleReader(nullptr);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
};

class ProdTestEngine : public test::ProdTestWindowTest {
protected:
    // The unit's status reply with the given values.
    static std::string StatusReply(const std::vector<uint8_t>& values)
    {
        std::string line = "REPLY AS";
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (const uint8_t value : values) line += std::string(" ") + kDigits[value >> 4] + kDigits[value & 15];
        return line;
    }

    // Another window becomes the active child.
    void ActivateAnotherWindow()
    {
        catalog().Open("formMdmTimes");
        ProcessEvents();
    }
};

TEST_F(ProdTestEngine, OpeningBringsTheTestCodeReadsTheUnitThenSendsOffsetPairTestAndTxTime)
{
    TransceiverParms.TxTime = 5;
    catalog().Open("formProdTest");
    // Nothing of the window's own goes out before the unit runs its test code.
    EXPECT_EQ(line.modem.commands, Commands{"?"});
    Settle();
    formProdTest& form = Window();
    EXPECT_EQ(Sent(), (Commands{"?", "MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT1",
                                "SET TX_DURATION 5", "SET TX_INDEFINITE 0"}));
    EXPECT_EQ(form.State(), kPtIdle);
    EXPECT_TRUE(form.TestCodeRunning());
    EXPECT_EQ(form.Pending(), ProdTestPending{});
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(line.settings, "9600,n,8,1");

    // The unit's board and range, its MID pair and the adjust values there.
    EXPECT_EQ(form.comboRadioType->currentText(), "VHF");
    EXPECT_EQ(form.comboRadioRange->currentText(), "6");
    EXPECT_EQ(form.comboRadioRange->count(), 2); // the VHF board's ranges 6 and 7
    EXPECT_EQ(form.comboFreqPair->currentText(), "MID");
    EXPECT_TRUE(form.comboFreqPair->isEnabled());
    EXPECT_EQ(form.textTxFreq->Text(), "156.012500");
    EXPECT_EQ(form.textRxFreq->Text(), "155.000000");
    EXPECT_EQ(form.labelPwrAdj->text(), "100");
    EXPECT_EQ(form.labelModAdj->text(), "95");
    EXPECT_EQ(form.labelFrontEndAdj->text(), "120");
    EXPECT_TRUE(form.optionAdjSelect[kAdjFrontEnd]->isChecked());
    EXPECT_TRUE(form.optionAdjSelect[kAdjFrontEnd]->isEnabled());
    EXPECT_EQ(form.labelTxTime->text(), "5 S");
    EXPECT_EQ(form.comboTransmitMode->currentText(), "1200 Hz Tone");
    EXPECT_FALSE(form.textTestToneFreq->isEnabled());
    EXPECT_EQ(form.textTestToneFreq->Text(), "1200");
}

// Each window the production test opens for itself is on top and active
// while it works, also when a box came up as it opened; the production test
// window is back in front when they are done.
TEST_F(ProdTestEngine, TheWindowsItOpensComeToTheFrontAndGiveItBack)
{
    for (const bool box : {false, true}) {
        SCOPED_TRACE(box ? "a box at the opening" : "no box");
        catalog().Open("formMdmTimes"); // something open behind
        ProcessEvents();
        // A port without modem control lines: the override is told.
        if (box) line.Fail("DTREnabled=True", "no modem lines");
        catalog().Open("formProdTest");
        ASSERT_TRUE(CodeSwitch().loaded);
        EXPECT_TRUE(InFront(CodeSwitch()));
        line.modem.Flush(); // the banner of the test code
        ASSERT_TRUE(Reader().loaded);
        EXPECT_TRUE(InFront(Reader()));
        Settle();
        EXPECT_TRUE(InFront(Window()));
        EXPECT_EQ(Window().State(), kPtIdle);
        line.Succeed("DTREnabled=True");
        Window().Unload(UnloadMode::ControlMenu);
        catalog().Form("formMdmTimes")->Unload();
        ProcessEvents();
    }
}

// Boxes as the program shows them: each is a modal dialog with an event loop
// of its own, closed by the technician a moment later.
class ModalMessages : public test::RecordingMessageService {
public:
    MessageAnswer Show(const Message& message) override
    {
        QDialog box(QApplication::activeWindow());
        box.setModal(true);
        QTimer::singleShot(0, &box, &QDialog::accept);
        box.exec();
        return RecordingMessageService::Show(message);
    }
};

// A unit whose EEPROM fails its checksum: the technician is told once, and
// closing the box starts nothing again.
TEST_F(ProdTestEngine, ABadEepromChecksumIsToldOnce)
{
    ModalMessages boxes;
    line.modem.image[100] = static_cast<uint8_t>(line.modem.image[100] ^ 0x55); // the checksum no longer matches
    catalog().Open("formProdTest");
    Settle();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kChecksumMismatchMessage});
    EXPECT_TRUE(InFront(Window()));
    EXPECT_EQ(Window().State(), kPtIdle);
    EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "MEMREAD").size(), 1u);
}

// A unit in its application code: the code switch brings its test-and-tune
// code, then the window reads it, sets the offset and starts the pair test,
// each once and in that order.
TEST_F(ProdTestEngine, OpeningOnAUnitInItsApplicationCode)
{
    line.modem.running = 2;
    TransceiverParms.FreqOffset = 2; // "+75 kHz"
    catalog().Open("formProdTest");
    formProdTest& form = Window();
    for (int i = 0; i < 10 && !form.TestCodeRunning(); ++i) {
        Settle();
        if (CodeSwitch().loaded && CodeSwitch().timerResponse.Enabled()) CodeSwitch().timerResponse.Tick();
    }
    Settle();
    // The switch, the reading, the code checked once more after the reader
    // has closed, then the offset and the pair test it brings.
    EXPECT_EQ(Sent(), (Commands{"?", "RESET!", std::string(22, 'a'), "go config", "?", "MEMREAD 000 180", "GET *",
                                "?", "OFFSET +075.000", "RXT1"}));
    EXPECT_EQ(line.modem.running, 3);
    EXPECT_EQ(form.State(), kPtIdle);
    EXPECT_EQ(form.OffsetHz(), 75000);
    EXPECT_EQ(form.textRxFreq->Text(), "155.075000");
    EXPECT_EQ(form.Pending(), ProdTestPending{});
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProdTestEngine, AUhfUnitHasNoFrontEndAdjustment)
{
    std::array<uint8_t, 384> image = UnitImage();
    image[12] = 0; // UHF board
    image[13] = 5;
    test::SealImage(image);
    line.modem.image = image;
    formProdTest& form = OpenReady();
    EXPECT_EQ(form.comboRadioType->currentText(), "UHF");
    EXPECT_EQ(form.comboRadioRange->currentText(), "5");
    EXPECT_FALSE(form.optionAdjSelect[kAdjFrontEnd]->isEnabled());
    EXPECT_FALSE(form.labelFrontEndAdj->isEnabled());
    EXPECT_TRUE(form.optionAdjSelect[kAdjModBalance]->isChecked());
}

TEST_F(ProdTestEngine, OffsetsAndTxTimesOnTheWire)
{
    formProdTest& form = OpenReady();
    struct OffsetCase {
        const char* entry;
        const char* command;
        const char* rxFreq;
    };
    for (const OffsetCase c : {OffsetCase{"-600 kHz", "OFFSET -600.000", "154.400000"},
                               OffsetCase{"+600 kHz", "OFFSET +600.000", "155.600000"},
                               OffsetCase{"-75 kHz", "OFFSET -075.000", "154.925000"},
                               OffsetCase{"0 kHz", "OFFSET +000.000", "155.000000"}}) {
        SCOPED_TRACE(c.entry);
        Select(form.comboFreqOffset, c.entry);
        Settle();
        // The acknowledged offset moves the test frequencies: the pair test again.
        EXPECT_EQ(Sent(), (Commands{c.command, "RXT1"}));
        EXPECT_EQ(form.textRxFreq->Text(), c.rxFreq);
        EXPECT_EQ(form.State(), kPtIdle);
    }

    struct TxTimeCase {
        int seconds;
        Commands commands;
    };
    for (const TxTimeCase& c : {TxTimeCase{0, {"SET TX_DURATION 0", "SET TX_INDEFINITE 1"}},
                                TxTimeCase{30, {"SET TX_DURATION 30", "SET TX_INDEFINITE 0"}},
                                TxTimeCase{99, {"SET TX_DURATION 99", "SET TX_INDEFINITE 0"}}}) {
        SCOPED_TRACE(c.seconds);
        form.scrollTxTime->setValue(c.seconds);
        Settle();
        EXPECT_EQ(Sent(), c.commands);
        EXPECT_EQ(form.labelTxTime->text().toStdString(), std::to_string(c.seconds) + " S");
    }
}

TEST_F(ProdTestEngine, TransmitModesGoOutWithTheNextPassOfTheQueue)
{
    formProdTest& form = OpenReady();
    Press(form.comboChannel, Qt::Key_F5);
    Settle();
    EXPECT_EQ(Sent(), Commands{"TXT1 03 1200"});

    struct Case {
        const char* mode;
        const char* tone; // typed for the user defined tone
        const char* command;
        const char* shownTone;
    };
    for (const Case c : {Case{"No Modulation", nullptr, "TXT1 00 0000", "0"},
                         Case{"Random Data", nullptr, "TXT1 01 0000", "0"},
                         Case{"100 Hz Tone", nullptr, "TXT1 03 0100", "100"},
                         Case{"User Defined Tone", "750", "TXT1 03 0750", "750"},
                         Case{"1200 Hz Tone", nullptr, "TXT1 03 1200", "1200"}}) {
        SCOPED_TRACE(c.mode);
        Select(form.comboTransmitMode, c.mode);
        if (c.tone != nullptr) form.textTestToneFreq->SetText(QString::fromLatin1(c.tone));
        EXPECT_EQ(form.textTestToneFreq->isEnabled(), c.tone != nullptr);
        EXPECT_TRUE(Sent().empty()); // queued
        form.timerDiagnostics.Tick(); // the status poll completes, the queue is sent
        Settle();
        EXPECT_EQ(Sent(), (Commands{"AS", c.command}));
        EXPECT_EQ(form.textTestToneFreq->Text(), c.shownTone);
    }
}

// Changes made while a command is in flight go out one at a time, in the
// fixed order pair, channel, Tx time, offset, each after the command before
// it is acknowledged; so the Tx time is followed by its Tx indefinite.
TEST_F(ProdTestEngine, QueuedChangesGoOutOneAtATimeAfterTheCommandInFlight)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    form.timerDiagnostics.Tick();
    EXPECT_EQ(Sent(), Commands{"AS"});
    EXPECT_EQ(form.State(), kPtStatus);

    form.scrollTxTime->setValue(0);
    Select(form.comboFreqOffset, "+75 kHz");
    Select(form.comboFreqPair, "HIGH");
    Select(form.comboChannel, "3");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(form.Pending(), (ProdTestPending{.pair = true, .channel = true, .txTime = true, .offset = true}));

    struct Step {
        std::string reply;
        Commands next;
        ProdTestState state;
    };
    const Step steps[] = {
        {StatusReply(line.modem.statusBytes), {"RXT2"}, kPtPairTest},
        {"ACK", {"SELCHAN 2"}, kPtChannel},
        {"ACK", {"SET TX_DURATION 0"}, kPtTxDuration},
        {"ACK", {"SET TX_INDEFINITE 1"}, kPtTxIndefinite},
        {"ACK", {"OFFSET +075.000"}, kPtOffset},
        {"ACK", {"SELCHAN 2"}, kPtChannel}, // the offset moves the channel's frequencies
        {"ACK", {}, kPtIdle},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.reply);
        Reply(step.reply);
        EXPECT_EQ(Sent(), step.next);
        EXPECT_EQ(form.State(), step.state);
    }
    EXPECT_EQ(form.Pending(), ProdTestPending{});
    // Channel 3 of the listing, moved by the offset.
    EXPECT_EQ(form.textTxFreq->Text(), "158.575000");
    EXPECT_EQ(form.textRxFreq->Text(), "153.325000");
}

// The requests of the test-automation link: the receive frequency, then the
// transmit frequency of the Tx Freq box, then the transmitter's state; and
// the RSSI request, answered like the status request.
TEST_F(ProdTestEngine, FrequencyRequestSetsBothFrequenciesThenTheTransmitter)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    form.SendRxFreq(406100000);
    const std::pair<Commands, ProdTestState> steps[] = {
        {{"SET TX_FREQ1 156.012500"}, kPtTxFreq},
        {{"U"}, kPtTransmitState},
        {{}, kPtIdle},
    };
    EXPECT_EQ(Sent(), Commands{"SET RX_FREQ1 406.100000"});
    EXPECT_EQ(form.State(), kPtRxFreq);
    for (const auto& [next, state] : steps) {
        Reply("ACK");
        EXPECT_EQ(Sent(), next);
        EXPECT_EQ(form.State(), state);
    }

    form.RequestStatus(true);
    EXPECT_EQ(Sent(), Commands{"RSSI"});
    EXPECT_EQ(form.State(), kPtStatus);
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kPtIdle);
}

// A comma as the PC's decimal separator: the boxes show it, the unit gets ".".
TEST_F(ProdTestEngine, FrequenciesOnTheWireUseAPointWhateverTheLocale)
{
    formProdTest& form = OpenReady();
    const CommaLocale comma;
    Select(form.comboFreqOffset, "-75 kHz");
    Settle();
    EXPECT_EQ(Sent(), (Commands{"OFFSET -075.000", "RXT1"}));
    EXPECT_EQ(form.textTxFreq->Text(), "155,937500");
    EXPECT_EQ(form.textRxFreq->Text(), "154,925000");

    form.SendRxFreq(406100000);
    Settle();
    EXPECT_EQ(Sent(), (Commands{"SET RX_FREQ1 406.100000", "SET TX_FREQ1 155.937500", "U"}));
    EXPECT_EQ(form.State(), kPtIdle);
}

TEST_F(ProdTestEngine, TimeOutsResendAndStepTheTestNumberOrWaitForTheReply)
{
    struct Case {
        const char* name;
        std::function<void(formProdTest&)> start;
        const char* command;
        int resends;
        const char* message;
        ProdTestState state;
    };
    const Case cases[] = {
        {"pair test", [this](formProdTest& form) { Select(form.comboFreqPair, "LOW"); }, "RXT0", 3, nullptr,
         kPtPairTest},
        {"Tx duration", [](formProdTest& form) { form.scrollTxTime->setValue(9); }, "SET TX_DURATION 9", 3,
         "ZELT Not Responding to Tx Time Change!", kPtTxDuration},
        {"Tx indefinite",
         [this](formProdTest& form) {
             line.modem.silent = false;
             line.modem.AnswerOnce("SET TX_INDEFINITE", {});
             form.scrollTxTime->setValue(0);
             Settle();
             line.modem.commands = {"SET TX_INDEFINITE 1"};
             line.modem.silent = true;
         },
         "SET TX_INDEFINITE 1", 3, "ZELT Not Responding to Tx Indefinite!", kPtTxIndefinite},
        {"offset", [this](formProdTest& form) { Select(form.comboFreqOffset, "-150 kHz"); }, "OFFSET -150.000", 0,
         nullptr, kPtOffset},
        {"channel select", [this](formProdTest& form) { Select(form.comboChannel, "8"); }, "SELCHAN 7", 0, nullptr,
         kPtChannel},
        {"status", [](formProdTest& form) { form.timerDiagnostics.Tick(); }, "AS", 0, nullptr, kPtIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formProdTest& form = OpenReady();
        line.modem.silent = true;
        main->IncrementTestNumber(false);
        c.start(form);
        for (int tick = 0; tick < 5; ++tick)
            if (form.timerResponse.Enabled()) form.timerResponse.Tick();
        EXPECT_EQ(Sent(), Commands(static_cast<size_t>(c.resends + 1), c.command));
        EXPECT_EQ(main->PanelText(1).toStdString(), c.resends == 0 ? "" : std::to_string(c.resends));
        EXPECT_EQ(messages.Texts(), c.message == nullptr ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.message});
        EXPECT_EQ(form.State(), c.state);
        form.Unload();
        messages.messages.clear();
        line.modem.silent = false;
    }
}

TEST_F(ProdTestEngine, TimersAndSelectionsWaitWhileAnotherWindowIsActive)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    form.timerDiagnostics.Tick();
    EXPECT_EQ(Sent(), Commands{"AS"});

    ActivateAnotherWindow();
    ASSERT_FALSE(form.IsActiveChild());
    form.timerResponse.Tick();
    EXPECT_TRUE(form.timerResponse.Enabled());
    EXPECT_EQ(form.State(), kPtStatus);
    // Replies are taken whatever window is active.
    Reply(StatusReply(line.modem.statusBytes));
    EXPECT_EQ(form.labelBatteryVoltage->text(), "12.5 V");
    EXPECT_EQ(form.State(), kPtIdle);
    form.timerDiagnostics.Tick();
    Select(form.comboFreqPair, "LOW");
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(form.Pending().pair);

    // Back at the front: the unit's code is checked again, then the offset
    // and the pair now selected.
    line.modem.silent = false;
    form.BringToFront();
    Settle();
    EXPECT_EQ(Sent(), (Commands{"?", "OFFSET +000.000", "RXT0"}));
}

TEST_F(ProdTestEngine, StatusReplyOfExactlyThirtyOneBytesIsShownForTheSelectedSet)
{
    formProdTest& form = OpenReady();
    std::vector<uint8_t> values = line.modem.statusBytes;
    ASSERT_EQ(values.size(), 31u);
    struct Case {
        size_t count;
        bool shown;
    };
    for (const Case c : {Case{30, false}, Case{32, false}, Case{31, true}}) {
        SCOPED_TRACE(c.count);
        std::vector<uint8_t> reply = values;
        reply.resize(c.count, 7);
        line.modem.silent = true;
        form.timerDiagnostics.Tick();
        Reply(StatusReply(reply));
        EXPECT_EQ(form.State(), kPtIdle);
        EXPECT_EQ(form.labelBatteryVoltage->text(), c.shown ? "12.5 V" : "0.0 V");
        EXPECT_EQ(form.labelXcvrStatus->text(), c.shown ? "Tx'ing" : "Rx'ing");
    }
    EXPECT_EQ(form.labelTemperature->text(), "20 C");
    EXPECT_EQ(form.labelRssiLevel->text(), "-85 dBm");
    EXPECT_EQ(form.labelSynthStatus->text(), "Locked");
    EXPECT_EQ(form.labelCurrentLevel->text(), "-85 dBm");
    EXPECT_EQ(form.ProgressBar1->value(), 53);

    struct SetCase {
        const char* set;
        const char* battery;
        const char* rssi;
    };
    for (const SetCase c : {SetCase{"Low", "11.3 V", "-18 dBm"}, SetCase{"High", "12.3 V", "-28 dBm"}}) {
        SCOPED_TRACE(c.set);
        Select(form.comboDiagnosticSelect, c.set);
        EXPECT_EQ(form.labelBatteryVoltage->text(), c.battery);
        EXPECT_EQ(form.labelRssiLevel->text(), c.rssi);
        EXPECT_EQ(form.labelCurrentLevel->text(), "-85 dBm"); // always the current set
    }

    // Without Diag En the poll sends nothing.
    EXPECT_EQ(Sent(), Commands(3, "AS"));
    form.checkDiagEn->setChecked(false);
    form.timerDiagnostics.Tick();
    EXPECT_TRUE(Sent().empty());

    // Clear goes out at once, whatever is in flight, and changes no state.
    Select(form.comboFreqPair, "LOW");
    form.buttonClearDiag->click();
    EXPECT_EQ(Sent(), (Commands{"RXT0", "AR"}));
    EXPECT_EQ(form.State(), kPtPairTest);
}

// The text form's 31 bytes hold no preamble counts: they show 0, whatever
// the bytes of an earlier, longer reply left behind; the record form of the
// reply is not the window's and changes nothing.
TEST_F(ProdTestEngine, StatusReplyFormsAndThePreambleCounts)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    std::vector<uint8_t> longer = line.modem.recordStatusBytes; // 42 values, counts 258, 772, 5
    longer[30] = 3;
    form.timerDiagnostics.Tick();
    Reply(StatusReply(longer));
    EXPECT_EQ(form.labelBatteryVoltage->text(), "0.0 V"); // not 31 values: ignored

    form.timerDiagnostics.Tick();
    Reply(StatusReply(line.modem.statusBytes));
    EXPECT_EQ(form.labelBatteryVoltage->text(), "12.5 V");
    EXPECT_EQ(form.labelXcvrStatus->text(), "Tx'ing");
    for (const QLabel* count : {form.labelPreambleGood, form.labelPreambleTotal, form.labelPreambleDCD})
        EXPECT_EQ(count->text(), "0") << count->objectName().toStdString();
    EXPECT_EQ(form.DiagRecord().PreambleGood, 0);

    line.modem.silent = false;
    line.modem.statusRecordForm = true;
    line.modem.statusBytes[2] = 110;
    form.timerDiagnostics.Tick();
    Settle();
    EXPECT_EQ(Sent(), (Commands{"AS", "AS", "AS"}));
    EXPECT_EQ(form.State(), kPtStatus);
    form.timerResponse.Tick(); // given up: back to idle
    EXPECT_EQ(form.State(), kPtIdle);
    EXPECT_EQ(form.labelBatteryVoltage->text(), "12.5 V");
}

// A refusal is no acknowledgement: the command is sent again at each
// time-out as for a silent unit, then the window tells the technician.
TEST_F(ProdTestEngine, RefusedCommandsAreResentAsIfUnanswered)
{
    struct Case {
        const char* refused;
        std::function<void(formProdTest&)> start;
        const char* command;
        int resends;
        const char* message;
        ProdTestState state;
    };
    const Case cases[] = {
        {"RXT", [this](formProdTest& form) { Select(form.comboFreqPair, "HIGH"); }, "RXT2", 3, nullptr, kPtPairTest},
        {"SET TX_DURATION", [](formProdTest& form) { form.scrollTxTime->setValue(12); }, "SET TX_DURATION 12", 3,
         "ZELT Not Responding to Tx Time Change!", kPtTxDuration},
        {"SET TX_INDEFINITE", [](formProdTest& form) { form.scrollTxTime->setValue(0); }, "SET TX_INDEFINITE 1", 3,
         "ZELT Not Responding to Tx Indefinite!", kPtTxIndefinite},
        {"SELCHAN", [this](formProdTest& form) { Select(form.comboChannel, "5"); }, "SELCHAN 4", 0, nullptr,
         kPtChannel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        formProdTest& form = OpenReady();
        line.modem.refused = {c.refused};
        c.start(form);
        Settle();
        for (int tick = 0; tick < 5; ++tick) {
            if (form.timerResponse.Enabled()) form.timerResponse.Tick();
            Settle();
        }
        Commands sent = Sent();
        if (std::string(c.refused) == "SET TX_INDEFINITE") {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), "SET TX_DURATION 0");
            sent.erase(sent.begin());
        }
        EXPECT_EQ(sent, Commands(static_cast<size_t>(c.resends + 1), c.command));
        EXPECT_EQ(messages.Texts(), c.message == nullptr ? std::vector<std::string>{}
                                                         : std::vector<std::string>{c.message});
        EXPECT_EQ(form.State(), c.state);
        form.Unload();
        messages.messages.clear();
        line.modem.refused.clear();
    }
}

// No entry of the offset list selected stands for no offset.
TEST_F(ProdTestEngine, NoOffsetSelectedIsNoOffset)
{
    formProdTest& form = OpenReady();
    Select(form.comboFreqOffset, "+600 kHz");
    Settle();
    EXPECT_EQ(Sent(), (Commands{"OFFSET +600.000", "RXT1"}));
    form.comboFreqOffset->setCurrentIndex(-1);
    Settle();
    EXPECT_EQ(Sent(), (Commands{"OFFSET +000.000", "RXT1"}));
    EXPECT_EQ(form.OffsetHz(), 0);
    EXPECT_EQ(form.textRxFreq->Text(), "155.000000");
    form.Unload();

    // A stored offset index the list does not have opens with no offset.
    TransceiverParms.FreqOffset = -1;
    catalog().Open("formProdTest");
    Settle();
    EXPECT_EQ(test::CommandsStartingWith(Sent(), "OFFSET"), Commands{"OFFSET +000.000"});
    EXPECT_EQ(form.OffsetHz(), 0);
}

TEST_F(ProdTestEngine, EepromWriteNeedsTwoAcksAndIsRepeatedThreeTimesAfterABadChecksum)
{
    formProdTest& form = OpenReady();
    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    Settle();
    EXPECT_EQ(Sent(), Commands{"EEWRITE"});
    EXPECT_EQ(form.State(), kPtIdle);

    // One acknowledgement, then a bad checksum: the count starts again.
    line.modem.silent = true;
    for (int write = 0; write < 2; ++write) {
        SCOPED_TRACE(write);
        messages.messages.clear();
        messages.answers = {MessageAnswer::Yes};
        Press(form.comboChannel, Qt::Key_F10);
        Reply("ACK");
        Reply(">BAD RF EEPROM CHECKSUM");
        for (int repeat = 1; repeat <= 3; ++repeat) {
            EXPECT_EQ(form.State(), kPtEeWriteRepeat);
            EXPECT_EQ(form.timerResponse.Interval(), 2000);
            form.timerResponse.Tick();
            EXPECT_EQ(form.State(), kPtEeWrite);
            EXPECT_EQ(form.EeWriteRepeats(), repeat);
            Reply("ACK");
            Reply("BAD RF EEPROM CHECKSUM");
        }
        EXPECT_EQ(Sent(), Commands(4, "EEWRITE"));
        EXPECT_EQ(messages.Texts().back(), "RF EEPROM Checksum Failure");
        EXPECT_EQ(messages.messages.back().icon, MessageIcon::Critical);
        EXPECT_EQ(form.State(), kPtIdle);
        // The next write is repeated three times again, at the usual time-out.
        EXPECT_EQ(form.EeWriteRepeats(), 0);
        EXPECT_EQ(form.timerResponse.Interval(), 500);
    }

    Press(form.comboChannel, Qt::Key_F10);
    Reply("ACK");
    Reply("ACK");
    EXPECT_EQ(form.State(), kPtIdle);
    EXPECT_EQ(Sent(), Commands{"EEWRITE"});
}

// Each new write may be repeated three times after bad checksums, also when
// the write before it was broken off with repeats used up.
TEST_F(ProdTestEngine, EachNewEepromWriteMayBeRepeatedThreeTimes)
{
    formProdTest& form = OpenReady();
    Select(form.comboChannel, "2");
    Settle();
    EXPECT_EQ(Sent(), Commands{"SELCHAN 1"});
    line.modem.silent = true;
    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    Reply("BAD RF EEPROM CHECKSUM");
    for (int repeat = 1; repeat <= 2; ++repeat) {
        form.timerResponse.Tick();
        Reply("BAD RF EEPROM CHECKSUM");
    }
    ASSERT_EQ(form.EeWriteRepeats(), 2);
    ASSERT_EQ(form.State(), kPtEeWriteRepeat);
    // Receiving on the channel sets the state directly; the write is given up.
    Press(form.comboChannel, Qt::Key_F6);
    Reply("ACK");
    EXPECT_EQ(form.State(), kPtIdle);
    EXPECT_EQ(Sent(), (Commands{"EEWRITE", "EEWRITE", "EEWRITE", "U"}));

    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    EXPECT_EQ(form.EeWriteRepeats(), 0);
    Reply("BAD RF EEPROM CHECKSUM");
    for (int repeat = 1; repeat <= 3; ++repeat) {
        SCOPED_TRACE(repeat);
        EXPECT_EQ(form.State(), kPtEeWriteRepeat);
        form.timerResponse.Tick();
        EXPECT_EQ(form.EeWriteRepeats(), repeat);
        Reply("BAD RF EEPROM CHECKSUM");
    }
    EXPECT_EQ(Sent(), Commands(4, "EEWRITE"));
    EXPECT_EQ(messages.Texts().back(), "RF EEPROM Checksum Failure");
    EXPECT_EQ(form.State(), kPtIdle);
}

// A read that takes nothing of the unit on a new port: nothing read from the
// unit before is used for it, and the next activation reads it again.
TEST_F(ProdTestEngine, AFailedReadIsReadAgainAtTheNextActivation)
{
    formProdTest& form = OpenReady();
    ActivateAnotherWindow();
    const int16_t configured = PrimaryPort().portNumber;
    PrimaryPort().portNumber = static_cast<int16_t>(configured + 1);
    // Another unit, which does not answer the reading at first.
    std::array<uint8_t, 384> image = UnitImage();
    image[13] = 7; // range 7
    test::SealImage(image);
    line.modem.image = image;
    line.modem.refused = {"MEMREAD"};
    form.BringToFront();
    for (int i = 0; i < 10; ++i) {
        Settle();
        if (Reader().loaded && Reader().timerResponse.Enabled()) Reader().timerResponse.Tick();
    }
    line.modem.refused.clear();
    ASSERT_FALSE(Reader().loaded);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to EEPROM Read!"});
    EXPECT_FALSE(form.ParmsRequested());
    EXPECT_EQ(form.State(), kPtIdle);
    Sent();

    // No test, adjustment or write with the other unit's calibration.
    Press(form.comboChannel, Qt::Key_F6);
    Press(form.comboChannel, Qt::Key_PageUp);
    Select(form.comboFreqPair, "LOW");
    Settle();
    EXPECT_TRUE(Sent().empty());
    messages.messages.clear();
    Press(form.comboChannel, Qt::Key_F10);
    EXPECT_TRUE(Sent().empty());
    messages.messages.clear();

    ActivateAnotherWindow();
    form.BringToFront();
    Settle();
    EXPECT_EQ(Sent(), (Commands{"?", "MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT0"}));
    EXPECT_TRUE(form.ParmsRequested());
    EXPECT_EQ(form.comboRadioRange->currentText(), "7");
    EXPECT_TRUE(messages.messages.empty());
    PrimaryPort().portNumber = configured;
}

TEST_F(ProdTestEngine, EachEepromWriteCountsItsOwnAcknowledgements)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    Reply("ACK"); // then silence: the write waits
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kPtEeWrite);
    Press(form.comboChannel, Qt::Key_F10); // queued behind the write
    Select(form.comboChannel, "2");        // queued too
    EXPECT_EQ(form.Pending(), (ProdTestPending{.channel = true, .eeWrite = true}));
    // Receiving on the channel sets the state directly; its acknowledgement
    // sends the queue.
    Press(form.comboChannel, Qt::Key_F6);
    Reply("ACK");
    Reply("ACK");
    EXPECT_EQ(Sent(), (Commands{"EEWRITE", "U", "SELCHAN 1", "EEWRITE"}));
    Reply("ACK");
    EXPECT_EQ(form.State(), kPtEeWrite);
    Reply("ACK");
    EXPECT_EQ(form.State(), kPtIdle);
}

TEST_F(ProdTestEngine, CloseSwitchesTheUnitBackToItsApplicationCodeAndUnloads)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    form.timerDiagnostics.Tick();
    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10); // an EEPROM write queued behind the status request
    ASSERT_TRUE(form.Pending().eeWrite);
    // Close does not wait for the status reply, and drops the queue.
    line.modem.silent = false;
    form.buttonClose->click();
    EXPECT_EQ(form.Pending(), ProdTestPending{});
    EXPECT_FALSE(form.timerResponse.Enabled());
    ASSERT_TRUE(CodeSwitch().loaded);
    EXPECT_TRUE(form.CloseRequested());
    EXPECT_EQ(CodeSwitch().currSwMode, ModemCode::kApplication);

    // The code switch resets the unit and starts its application code.
    for (int i = 0; i < 10 && CodeSwitch().loaded; ++i) {
        Settle();
        CodeSwitch().timerResponse.Tick();
    }
    EXPECT_EQ(line.modem.running, 2);
    EXPECT_TRUE(test::CommandsStartingWith(line.modem.commands, "EEWRITE").empty());
    EXPECT_FALSE(form.loaded);
    EXPECT_FALSE(form.timerResponse.Enabled());
    EXPECT_FALSE(form.timerDiagnostics.Enabled());
    EXPECT_FALSE(PrimaryPort().AnyCommFormRegistered());
}

// With a unit that stays silent, Close still closes: the pair test waiting for
// its acknowledgement is dropped, the switch back gives up, the window goes.
TEST_F(ProdTestEngine, CloseClosesAlsoWhileASilentUnitKeepsACommandWaiting)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    Select(form.comboFreqPair, "LOW");
    for (int tick = 0; tick < 4; ++tick) form.timerResponse.Tick(); // resends used up: the state stays
    ASSERT_EQ(form.State(), kPtPairTest);
    Select(form.comboChannel, "3");
    form.buttonClose->click();
    ASSERT_TRUE(CodeSwitch().loaded);
    for (int tick = 0; tick < 4 && CodeSwitch().loaded; ++tick) CodeSwitch().timerResponse.Tick();
    EXPECT_FALSE(form.loaded);
    EXPECT_FALSE(CodeSwitch().loaded);
    EXPECT_TRUE(test::CommandsStartingWith(line.modem.commands, "SELCHAN").empty());
}

// On a channel the front end is interpolated at its Rx frequency, the
// modulation balance and power at its Tx frequency (with the offset), from
// the three pairs' tables; the deviation stays.
TEST_F(ProdTestEngine, ChannelSelectInterpolatesTheAdjustValuesAtItsFrequencies)
{
    formProdTest& form = OpenReady();
    Select(form.comboFreqOffset, "-150 kHz");
    Settle();
    const int16_t deviation = form.AdjustValues().DeviationAdjValue;
    Select(form.comboChannel, "3");
    Settle();
    EXPECT_EQ(Sent(), (Commands{"OFFSET -150.000", "RXT1", "SELCHAN 2"}));
    const int32_t txHz = 158500000 - 150000;
    const int32_t rxHz = 153250000 - 150000;
    const TestAdjustRecord& values = form.AdjustValues();
    EXPECT_EQ(values.TxHz, txHz);
    EXPECT_EQ(values.RxHz, rxHz);
    EXPECT_EQ(values.FrontEndAdjValue, InterpolateRadSpecs(rxHz, 1, 6, false, test::kFrontEnd));
    EXPECT_EQ(values.ModAdjValue, InterpolateRadSpecs(txHz, 1, 6, true, test::kModBalance));
    EXPECT_EQ(values.PowerAdjValue, InterpolateRadSpecs(txHz, 1, 6, true, test::kPower));
    EXPECT_NE(values.PowerAdjValue, test::kPower[1]);
    EXPECT_EQ(values.DeviationAdjValue, deviation);
    EXPECT_EQ(form.textTxFreq->Text(), "158.350000");
    EXPECT_EQ(form.textRxFreq->Text(), "153.100000");
}

// Closed by its close box while a command is in flight: the window stops,
// and the late acknowledgement and the timers find nothing to do.
TEST_F(ProdTestEngine, ClosedWhileACommandIsInFlight)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    Select(form.comboFreqPair, "LOW");
    EXPECT_EQ(Sent(), Commands{"RXT0"});
    ASSERT_EQ(form.State(), kPtPairTest);
    ASSERT_TRUE(form.Unload(UnloadMode::ControlMenu));
    EXPECT_FALSE(form.loaded);
    EXPECT_FALSE(form.timerResponse.Enabled());
    EXPECT_FALSE(form.timerDiagnostics.Enabled());
    EXPECT_FALSE(CodeSwitch().loaded);
    Reply("ACK");
    form.timerResponse.Tick();
    form.timerDiagnostics.Tick();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ProdTestEngine, AnotherPrimaryPortIsReadAgainAtTheNextActivation)
{
    formProdTest& form = OpenReady();
    ActivateAnotherWindow();
    form.BringToFront();
    Settle();
    EXPECT_EQ(Sent(), (Commands{"?", "OFFSET +000.000", "RXT1"}));

    ActivateAnotherWindow();
    const int16_t configured = PrimaryPort().portNumber;
    PrimaryPort().portNumber = static_cast<int16_t>(configured + 3);
    form.BringToFront();
    Settle();
    EXPECT_EQ(Sent(), (Commands{"?", "MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT1"}));
    PrimaryPort().portNumber = configured;
}

// A unit that does not answer: the code switch gives up, and the window does
// not ask again at once, so the technician can close it.
TEST_F(ProdTestEngine, AFailedCodeSwitchIsNotRepeatedUntilTheNextActivation)
{
    line.modem.silent = true;
    catalog().Open("formProdTest");
    formProdTest& form = Window();
    for (int tick = 0; tick < 4; ++tick) CodeSwitch().timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"ZELT Not Responding to Version Request!"});
    EXPECT_FALSE(CodeSwitch().loaded);
    EXPECT_TRUE(form.IsActiveChild());
    EXPECT_FALSE(form.TestCodeRunning());
    EXPECT_EQ(Sent(), Commands(4, "?"));

    ActivateAnotherWindow();
    line.modem.silent = false;
    form.BringToFront();
    Settle();
    EXPECT_TRUE(form.TestCodeRunning());
    EXPECT_EQ(form.State(), kPtIdle);
    EXPECT_EQ(Sent(), (Commands{"?", "MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT1"}));
}

TEST_F(ProdTestEngine, NothingQueuedBeforeAnUnloadIsSentForTheNextUnit)
{
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    form.timerDiagnostics.Tick();
    messages.answers = {MessageAnswer::Yes};
    Press(form.comboChannel, Qt::Key_F10);
    EXPECT_EQ(form.Pending(), (ProdTestPending{.eeWrite = true}));
    ASSERT_TRUE(form.Unload(UnloadMode::ControlMenu)); // the close box: no switch back
    EXPECT_FALSE(CodeSwitch().loaded);
    EXPECT_FALSE(PrimaryPort().AnyCommFormRegistered());

    line.modem.silent = false;
    Sent();
    catalog().Open("formProdTest");
    Settle();
    EXPECT_EQ(Sent(), (Commands{"?", "MEMREAD 000 180", "GET *", "?", "OFFSET +000.000", "RXT1"}));
    EXPECT_TRUE(form.loaded);
    EXPECT_EQ(form.Pending(), ProdTestPending{});
}

TEST_F(ProdTestEngine, PlacementIsRememberedOnlyWhenTheWindowWasOpened)
{
    formProdTest& form = Window();
    form.SaveFormParameters(settings, "Production Test Window");
    EXPECT_FALSE(std::filesystem::exists(settings));
    OpenReady();
    form.SubWindow()->move(45, 30);
    form.Unload();
    form.SaveFormParameters(settings, "Production Test Window");
    formProdTest other;
    other.RestoreFormParameters(settings, "Production Test Window");
    EXPECT_EQ(other.RememberedLeft(), 45 * 15);
    EXPECT_EQ(other.RememberedTop(), 30 * 15);
}

} // namespace
} // namespace zelt
