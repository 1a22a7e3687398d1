// The user test window: the way from opening to idle, the commands on the
// wire, the queue of requests, the status display, time-outs, keys and
// closing.
#include "usertestfixture.h"

#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "valtrix/valtrix.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>

namespace zelt {
namespace {

using Commands = std::vector<std::string>;

// Adds two helpers to the shared window fixture. A test here opens the window on a simulated
// modem, works controls or keys, ticks the timers by hand and compares the wire traffic. The
// checks rely on Sent() handing over just the commands since its last call, so a bare Sent() drops
// the traffic of a preparation step.
class UserTest : public test::UserTestWindowTest {
protected:
    // Builds "REPLY AS" followed by count copies of " 7D", so that replies differ in length alone:
    // 31 gives 8 + 3 * 31 = 101 characters.
    static std::string StatusReply(size_t count)
    {
        std::string line = "REPLY AS";
        for (size_t i = 0; i < count; ++i) line += " 7D";
        return line;
    }
    // Takes the activation away from the test window by opening another one. The events are
    // processed here so that the window knows it is inactive before the test ticks a timer.
    void ActivateAnotherWindow()
    {
        catalog().Open("formMdmTimes");
        ProcessEvents();
    }
};

// Whether a command changes the modem's settings.
bool IsSetting(const std::string& command)
{
    // The blank in "SET " belongs to the prefix, while "SAVE" and "RESET!" must match whole.
    // Questions such as "?", "CSWITCH" or "AS" do not count.
    return command.starts_with("SET ") || command == "SAVE" || command == "RESET!";
}

// Checks two moments: right after Open(), with the starting selections on show and the code switch
// waiting for its first answer, and after Settle(), when the modem's own values have replaced
// them. Nothing may be pending at either moment, as a pending entry would later go out as a
// setting.
TEST_F(UserTest, OpeningSwitchesReadsAndAsksTheSwitchesWithoutChangingTheModem)
{
    catalog().Open("formUserTest");
    formUserTest& form = Window();
    // The starting selections are shown only: nothing waits to be sent.
    EXPECT_EQ(form.scrollTxTime->value(), 6);
    EXPECT_EQ(form.comboTransmitMode->currentText(), "No Modulation");
    EXPECT_EQ(form.comboDiagnosticSelect->currentText(), "Current");
    EXPECT_EQ(form.comboChannelOverride->currentText(), "1");
    EXPECT_EQ(form.State(), kUtCodeSwitch);
    EXPECT_EQ(form.Pending(), UserTestPending{});
    // Looks at the modem's list directly instead of through Sent(), which leaves the "?" in place
    // for the check of the whole opening sequence below.
    EXPECT_EQ(line.modem.commands, Commands{"?"});

    Settle();
    const Commands sent = Sent();
    // ASSERT, because the first and last elements are accessed next, which is undefined on an
    // empty vector.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "?");
    EXPECT_EQ(sent.back(), "CSWITCH");
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsSetting), 0);
    EXPECT_EQ(form.State(), kUtIdle);
    EXPECT_TRUE(form.AppCodeRunning());
    EXPECT_EQ(form.Pending(), UserTestPending{});
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(line.settings, "9600,n,8,1");

    EXPECT_EQ(form.comboChannelOverride->currentText(), "3");
    EXPECT_EQ(form.labelChannelWarning->text(), "Note: Default Channel is set to 3.");
    EXPECT_EQ(form.labelSwitchSetting->text(), "DIP Switches (or CS0, CS1 and CS2) are set to Channel 5.");
    EXPECT_EQ(form.textTxFreq->Text(), "458.500000");
    EXPECT_EQ(form.textRxFreq->Text(), "453.250000");
    EXPECT_EQ(form.sliderTxPower->value(), 185);
    EXPECT_EQ(form.labelTxPower->text(), "185");
    // The difference is taken from 200, the value the default button restores: 185 - 200 = -15.
    EXPECT_EQ(form.labelPwrDiff->text(), "-15");
    EXPECT_EQ(form.scrollTxTime->value(), 30);
    EXPECT_EQ(form.labelTxTime->text(), "30 S");
    // The first reading follows once the window is idle.
    form.timerDiagnostics.Tick();
    EXPECT_EQ(Sent(), Commands{"AS"});
}

// A modem on channel 9, or one whose parameters cannot be read, is left as it
// is: neither the starting channel "1" and Tx time 6 nor the values read go
// back to it. A channel chosen while the code switch runs is replaced by the
// modem's own.
TEST_F(UserTest, OpeningNeverSendsASettingOfItsOwn)
{
    // With listed false the modem has no parameters to give; chooseEarly works the channel list
    // and the Tx time before the code switch has finished.
    struct Case {
        const char* name;
        const char* channel;
        bool listed;
        bool chooseEarly;
    };
    for (const Case& c : {Case{"channel 9", "9", true, false}, Case{"read fails", "3", false, false},
                          Case{"chosen early", "3", true, true}}) {
        SCOPED_TRACE(c.name);
        values["RF_CHANNEL"] = c.channel;
        SetListing();
        // The clearing has to follow SetListing(), which would otherwise fill the listing again.
        if (!c.listed) line.modem.listing.clear();
        catalog().Open("formUserTest");
        formUserTest& form = Window();
        if (c.chooseEarly) {
            // No Settle() has run yet, so both changes fall into the code switch. They must
            // neither reach the modem nor stay pending afterwards.
            Select(form.comboChannelOverride, "5");
            form.scrollTxTime->setValue(20);
        }
        Settle();
        const Commands sent = Sent();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsSetting), 0) << testing::PrintToString(sent);
        EXPECT_EQ(form.State(), kUtIdle);
        EXPECT_EQ(form.Pending(), UserTestPending{});
        form.Unload();
        ProcessEvents();
        // Commands and messages left from this round are dropped, so that the next case counts its
        // own.
        line.modem.commands.clear();
        messages.messages.clear();
    }
}

// The form keeps the switches' raw number 0, and just the text shows 1. Code that needs the raw
// value must take DipChannel() and not the label.
TEST_F(UserTest, DipSwitchesOnChannelZeroShowAsChannelOne)
{
    line.modem.switchChannel = 0;
    formUserTest& form = OpenReady();
    EXPECT_EQ(form.DipChannel(), 0);
    EXPECT_EQ(form.labelSwitchSetting->text(), "DIP Switches (or CS0, CS1 and CS2) are set to Channel 1.");
}

// "Disabled": the note names the switches, the frequency boxes keep the pair
// of the previous arrival, the slider stays, and the override carries 8.
TEST_F(UserTest, DefaultChannelNineSelectsDisabled)
{
    formUserTest& form = OpenReady();
    values["RF_CHANNEL"] = "9";
    // Differs from the 185 on show, so that the slider check below proves this value was not taken
    // over.
    values["TX_PWR_SETTING_3"] = "100";
    SetListing();
    Press(form.comboTransmitMode, Qt::Key_F9);
    Settle();
    EXPECT_EQ(form.comboChannelOverride->currentText(), "Disabled");
    EXPECT_EQ(form.labelChannelWarning->text(), "Note: Default Channel is based on CS0, CS1, and CS2.");
    EXPECT_EQ(form.textTxFreq->Text(), "458.500000");
    EXPECT_EQ(form.textRxFreq->Text(), "453.250000");
    EXPECT_EQ(form.sliderTxPower->value(), 185);
    EXPECT_EQ(form.OverrideChannel(), 8);
    const Commands sent = Sent();
    EXPECT_EQ(sent.back(), "CSWITCH");
    // "Disabled" is already selected, so another channel is chosen first to make its selection a
    // change. Channel 1 brings its power setting along; "Disabled" sends the channel command
    // alone, since the slider does not move.
    Select(form.comboChannelOverride, "1");
    Settle();
    Select(form.comboChannelOverride, "Disabled");
    Settle();
    EXPECT_EQ(Sent(), (Commands{"SET RF_CHANNEL 1", "SET TX_PWR_SETTING_1 210", "SET RF_CHANNEL 8"}));
}

TEST_F(UserTest, ChannelOverrideAcknowledgedShowsThatChannel)
{
    formUserTest& form = OpenReady();
    Select(form.comboChannelOverride, "1");
    Settle();
    // The slider moves to channel 1's setting, which goes out again.
    EXPECT_EQ(Sent(), (Commands{"SET RF_CHANNEL 1", "SET TX_PWR_SETTING_1 210"}));
    EXPECT_EQ(form.textTxFreq->Text(), "450.125000");
    EXPECT_EQ(form.textRxFreq->Text(), "455.125000");
    EXPECT_EQ(form.labelChannelWarning->text(), "Note: Default Channel is set to 1.");
    EXPECT_EQ(form.labelTxPower->text(), "210");
    EXPECT_EQ(form.labelPwrDiff->text(), "+10");
    EXPECT_EQ(form.State(), kUtIdle);
}

// A status reply is accepted by its exact length. One of another length still ends the request, so
// the window returns to idle, but the values on show stay.
TEST_F(UserTest, TextStatusReplyOfThirtyOneBytesIsShownOthersChangeNothing)
{
    formUserTest& form = OpenReady();
    form.timerDiagnostics.Tick();
    EXPECT_EQ(Sent(), Commands{"AS"});
    Settle();
    EXPECT_EQ(form.State(), kUtIdle);
    EXPECT_EQ(form.labelBatteryVoltage->text(), "12.5 V");
    EXPECT_EQ(form.labelRssiLevel->text(), "-85 dBm");
    EXPECT_EQ(form.labelCurrentLevel->text(), "-85 dBm");
    // The other set of readings comes from the reply already received, without a new request. The
    // current level label does not depend on this selection.
    Select(form.comboDiagnosticSelect, "High");
    EXPECT_EQ(form.labelBatteryVoltage->text(), "12.3 V");
    EXPECT_EQ(form.labelCurrentLevel->text(), "-85 dBm");
    const QString shown = form.labelBatteryVoltage->text();
    // The lengths on either side of the accepted 31, to catch a check that tests just a minimum or
    // a maximum.
    for (size_t count : {30u, 32u}) {
        SCOPED_TRACE(count);
        // Keeps the modem from answering the poll itself, so that the window is still waiting when
        // the test supplies its own reply.
        line.modem.silent = true;
        form.timerDiagnostics.Tick();
        ASSERT_EQ(form.State(), kUtStatus);
        Reply(StatusReply(count));
        EXPECT_EQ(form.State(), kUtIdle);
        EXPECT_EQ(form.labelBatteryVoltage->text(), shown);
    }
}

// After the record form the window does not go idle by itself: it stays in kUtTransmitState until
// the response timer ticks once.
TEST_F(UserTest, RecordStatusReplyIsShownAtFortyTwoBytesAndTheEndRecordWaits)
{
    formUserTest& form = OpenReady();
    line.modem.statusRecordForm = true;
    form.timerDiagnostics.Tick();
    Settle();
    EXPECT_EQ(form.State(), kUtTransmitState);
    EXPECT_EQ(form.labelPreambleGood->text(), "258");
    EXPECT_EQ(form.labelPreambleTotal->text(), "772");
    EXPECT_EQ(form.labelPreambleDCD->text(), "5");
    EXPECT_EQ(form.labelBatteryVoltage->text(), "12.5 V");
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kUtIdle);
}

TEST_F(UserTest, PollWaitsWhileInactiveOrDisabled)
{
    formUserTest& form = OpenReady();
    ActivateAnotherWindow();
    form.timerDiagnostics.Tick();
    EXPECT_TRUE(Sent().empty());
}

// One key press: the transmit mode and Tx time set beforehand, the command expected, and whether
// the window then counts as transmitting.
struct KeyCase {
    const char* mode;
    int seconds;
    int key;
    const char* sent;
    bool transmitting;
};

TEST_F(UserTest, TransmitKeysByMode)
{
    // The carrier and tone commands carry the Tx time in two digits, padded and limited: 6 becomes
    // "06", 7 becomes "07" and 120 becomes "99". "K" and "U" carry no time.
    const KeyCase cases[] = {
        {"No Modulation", 6, Qt::Key_F5, "CARRIER06", true}, {"Random Data", 6, Qt::Key_F5, "K", true},
        {"1200 Hz Tone", 120, Qt::Key_F5, "TONE99", true},   {"100 Hz Tone", 7, Qt::Key_F5, "TONE07", true},
        {"Random Data", 6, Qt::Key_F6, "U", false},
    };
    formUserTest& form = OpenReady();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.sent);
        Select(form.comboTransmitMode, c.mode);
        form.scrollTxTime->setValue(c.seconds);
        Settle();
        // Drops what the mode and the Tx time sent, such as the tone frequency, so that the next
        // check sees the key's command alone.
        Sent();
        Press(form.comboChannelOverride, c.key);
        EXPECT_EQ(Sent(), Commands{c.sent});
        EXPECT_EQ(form.State(), kUtTransmitState);
        EXPECT_EQ(form.Transmitting(), c.transmitting);
        EXPECT_EQ(form.labelXcvrStatus->text(), c.transmitting ? "Tx'ing" : "Rx'ing");
        // The key is the window's: the list did not move.
        EXPECT_EQ(form.comboChannelOverride->currentText(), "3");
        Settle();
        EXPECT_EQ(form.State(), kUtIdle);
        // Back to receiving before the next case, because selecting a mode while transmitting
        // would key the transmitter again.
        Press(form.comboChannelOverride, Qt::Key_F6);
        Settle();
        Sent();
    }
}

// While receiving, a tone mode sends its frequency and the other modes send nothing. While
// transmitting, a new mode also keys again with its own command. The frequency has four digits, so
// 100 Hz goes out as "0100"; the 30 in the key commands is the Tx time read from the modem.
TEST_F(UserTest, ModeSelectionSendsToneFrequencyOrKeysAgain)
{
    formUserTest& form = OpenReady();
    Select(form.comboTransmitMode, "1200 Hz Tone");
    Settle();
    EXPECT_EQ(Sent(), Commands{"SET TT_FREQ 1200"});
    Select(form.comboTransmitMode, "Random Data");
    EXPECT_TRUE(Sent().empty());
    Select(form.comboTransmitMode, "No Modulation");
    Press(form.comboChannelOverride, Qt::Key_F5);
    Settle();
    EXPECT_EQ(Sent(), Commands{"CARRIER30"});
    Select(form.comboTransmitMode, "Random Data");
    EXPECT_EQ(Sent(), Commands{"K"});
    // A tone mode while transmitting: the frequency, then the key again.
    Settle();
    Select(form.comboTransmitMode, "100 Hz Tone");
    Settle();
    EXPECT_EQ(Sent(), (Commands{"SET TT_FREQ 0100", "TONE30"}));
}

// One setting is in flight at a time. The power change made while the duration waits for its
// acknowledgement is kept in Pending() and goes out once that has arrived.
TEST_F(UserTest, PowerChangedDuringTxDurationGoesOutAfterItsAck)
{
    formUserTest& form = OpenReady();
    line.modem.held = "SET TX_DURATION";
    form.scrollTxTime->setValue(12);
    ProcessEvents();
    EXPECT_EQ(form.State(), kUtTxDuration);
    form.sliderTxPower->setValue(190);
    EXPECT_EQ(Sent(), Commands{"SET TX_DURATION 12.00"});
    EXPECT_TRUE(form.Pending().power);
    line.modem.Release();
    Settle();
    EXPECT_EQ(Sent(), Commands{"SET TX_PWR_SETTING_3 190"});
    // The channel array counts from 0, so channel 3 is entry 2.
    EXPECT_EQ(form.ParmsCopy().Flash.Channel[2].PowerAdjust, 190);
    EXPECT_EQ(form.ParmsCopy().Flash.PttWatchdogTime, 12);
    EXPECT_EQ(form.labelTxTime->text(), "12 S");
    EXPECT_EQ(form.labelPwrDiff->text(), "-10");
    EXPECT_EQ(form.State(), kUtIdle);
}

// The click sends the first "AR" and three ticks repeat it. The fourth tick gives up, returns to
// idle and stops the timer, so the modem cannot keep the window waiting for ever.
TEST_F(UserTest, ClearIsSentFourTimesOneSecondApartThenIdle)
{
    formUserTest& form = OpenReady();
    line.modem.silent = true;
    form.buttonClearDiag->click();
    for (int i = 0; i < 3; ++i) form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kUtClear);
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kUtIdle);
    EXPECT_EQ(Sent(), (Commands{"AR", "AR", "AR", "AR"}));
    EXPECT_FALSE(form.timerResponse.Enabled());
}

// A tick while another window is active neither repeats the command nor stops the timer. Were the
// timer stopped, the request would hang after the window came back.
TEST_F(UserTest, TimeOutWaitsUntilTheWindowIsActiveAgain)
{
    formUserTest& form = OpenReady();
    line.modem.silent = true;
    form.buttonClearDiag->click();
    ActivateAnotherWindow();
    form.timerResponse.Tick();
    EXPECT_EQ(Sent(), Commands{"AR"});
    EXPECT_TRUE(form.timerResponse.Enabled());
    form.BringToFront();
    ProcessEvents();
    // The first "AR" was already taken by the check above, so the one expected here is the repeat.
    form.timerResponse.Tick();
    EXPECT_EQ(Sent(), Commands{"AR"});
}

TEST_F(UserTest, TxDurationUnansweredGivesUpWithAMessageAndStays)
{
    formUserTest& form = OpenReady();
    line.modem.silent = true;
    // The modem reads "." whatever the technician's locale writes.
    SetLocaleSeparators(",", "-");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form.scrollTxTime->setValue(9);
    for (int i = 0; i < 4; ++i) form.timerResponse.Tick();
    EXPECT_EQ(Sent(), Commands(4, "SET TX_DURATION 9.00"));
    // The separators and the default locale hold for the whole process and must go back before the
    // test ends, or later tests would format numbers the German way. The checks before this are
    // EXPECTs, so a failure cannot skip it.
    SetLocaleSeparators(".", "-");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(messages.Texts(), Commands{"ZELT Not Responding to Tx Time Change!"});
    // Unlike the clear request, giving up here does not return to idle, and so the status poll
    // stays blocked.
    EXPECT_EQ(form.State(), kUtTxDuration);
    form.timerDiagnostics.Tick();
    EXPECT_TRUE(Sent().empty());
}

// The acknowledgement of "SAVE" brings the success message and then a new read, which ends with
// the question for the switches, as on opening.
TEST_F(UserTest, SaveAcknowledgedReadsAgain)
{
    formUserTest& form = OpenReady();
    Press(form.comboChannelOverride, Qt::Key_F10);
    EXPECT_EQ(Sent(), Commands{"SAVE"});
    Settle();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Settings were saved successfully!");
    EXPECT_EQ(messages.messages[0].title, "Success");
    const Commands sent = Sent();
    EXPECT_EQ(sent.back(), "CSWITCH");
    EXPECT_EQ(form.State(), kUtIdle);
}

// Outside production mode F7 leaves the poll as it is. Turning the mode off again does not change
// the poll either; its last toggled state stays.
TEST_F(UserTest, F7TogglesThePollOnlyInProductionMode)
{
    formUserTest& form = OpenReady();
    Press(form.comboChannelOverride, Qt::Key_F7);
    EXPECT_TRUE(form.PollEnabled());
    ProductionMode = true;
    Press(form.comboChannelOverride, Qt::Key_F7);
    EXPECT_FALSE(form.PollEnabled());
    form.timerDiagnostics.Tick();
    EXPECT_TRUE(Sent().empty());
    Press(form.comboChannelOverride, Qt::Key_F7);
    // A global, reset before the test ends so that it does not reach other tests.
    ProductionMode = false;
    EXPECT_TRUE(form.PollEnabled());
    form.timerDiagnostics.Tick();
    EXPECT_EQ(Sent(), Commands{"AS"});
}

TEST_F(UserTest, DefaultButtonPutsTheChannelBackTo200)
{
    formUserTest& form = OpenReady();
    form.buttonDefaultTxPower->click();
    EXPECT_EQ(Sent(), Commands{"SET TX_PWR_SETTING_3 200"});
    EXPECT_EQ(form.ParmsCopy().Flash.Channel[2].PowerAdjust, 200);
    Settle();
    EXPECT_EQ(form.labelPwrDiff->text(), "0");
    // The slider already stands at 200, so the second click changes nothing and sends nothing.
    form.buttonDefaultTxPower->click();
    EXPECT_TRUE(Sent().empty());
}

// One way of closing: whether a setting was changed first, the answer given to the question, and
// the command expected. The unchanged case asks nothing, so its answer goes unused.
struct CloseCase {
    bool changed;
    MessageAnswer answer;
    Commands sent;
};

TEST_F(UserTest, ClosingAsksOnlyWhenSettingsChanged)
{
    const CloseCase cases[] = {
        {false, MessageAnswer::Yes, {}},
        {true, MessageAnswer::Yes, {"SAVE"}},
        {true, MessageAnswer::No, {"RESET!"}},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.sent.empty() ? "unchanged" : c.sent[0]);
        formUserTest& form = OpenReady();
        if (c.changed) {
            // The change is sent and acknowledged before closing. The modem then runs with 170
            // without having saved it, which is why Yes sends "SAVE" and No sends "RESET!".
            form.sliderTxPower->setValue(170);
            Settle();
            Sent();
        }
        messages.messages.clear();
        messages.answers = {c.answer};
        form.buttonClose->click();
        ProcessEvents();
        // Closing unloads the window but leaves the object in place, so the reference may still be
        // read.
        EXPECT_FALSE(form.loaded);
        EXPECT_EQ(Sent(), c.sent);
        if (c.changed) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, "Do you want to save the changes to the radio?");
            EXPECT_EQ(messages.messages[0].title, "Save Changes");
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
        line.modem.Flush();
        ProcessEvents();
    }
}

// A result passed to codeSwitchComplete(), the message it must bring, and whether the window then
// closes by itself.
struct SwitchFailure {
    short code;
    const char* text;
    bool unloads;
};

TEST_F(UserTest, CodeSwitchFailuresAreReported)
{
    const SwitchFailure cases[] = {
        {1, "Application Code could not be started!\r\nBootcode is running...", false},
        {3, "Application Code could not be started!\r\nTest and Tune Code is running...", false},
        {0, "Application Code could not be started!", true},
    };
    for (const SwitchFailure& c : cases) {
        SCOPED_TRACE(c.code);
        // A silent modem keeps the real code switch from finishing, so that the result handed over
        // below is the one under test.
        line.modem.silent = true;
        catalog().Open("formUserTest");
        ProcessEvents();
        formUserTest& form = Window();
        messages.messages.clear();
        form.codeSwitchComplete(c.code);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, c.text);
        EXPECT_EQ(messages.messages[0].title, "Error");
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(form.loaded, !c.unloads);
        EXPECT_EQ(form.State(), kUtCodeSwitch);
        // Results 1 and 3 leave the window open; it is unloaded here so that the next case opens
        // it afresh.
        if (form.loaded) form.Unload();
        ProcessEvents();
    }
}

// A modem that says nothing: the code switch window gives up, this window says
// so and closes, and nothing but the code switch's own questions went out.
TEST_F(UserTest, SilentModemClosesTheWindowWithAMessage)
{
    line.modem.silent = true;
    catalog().Open("formUserTest");
    Settle();
    // The order matters: the code switch window reports first, then this window adds the text it
    // uses for result 0 and closes.
    EXPECT_EQ(messages.Texts(),
              (Commands{"ZELT Not Responding to Version Request!", "Application Code could not be started!"}));
    EXPECT_FALSE(Window().loaded);
    const Commands sent = Sent();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), IsSetting), 0) << testing::PrintToString(sent);
}

TEST_F(UserTest, UnloadLeavesThePort)
{
    formUserTest& form = OpenReady();
    form.Unload();
    ProcessEvents();
    Reply("REPLY AS " + StatusReply(31));
    // The tick is made by hand although the timer is off, to show that an unloaded window does not
    // poll even when a late tick arrives.
    form.timerDiagnostics.Tick();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(form.timerDiagnostics.Enabled());
    EXPECT_FALSE(form.timerResponse.Enabled());
}

} // namespace
} // namespace zelt
