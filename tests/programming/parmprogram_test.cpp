/*
 * Drives the read/write window in mode 6, where it programs one unit after another from the user's
 * parameter set. A scripted modem plays the unit: the window reads its image and listing, compares
 * the listing with the user's set, sends what differs, saves, resets and waits for the restart.
 * The fixture makes unit and user agree, so a test changes UserParms or the modem's script to
 * provoke the path it wants. Time passes through explicit calls to the response timer's Tick, and
 * results are read from the recorded commands and messages, the window's state and its controls.
 */
#include "programming/formparmsrdwr.h"

#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "model/modemparameters.h"
#include "modemfixture.h"
#include "valtrix/valtrix.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zelt {
namespace {

class ProgramModeTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        // Has to run first: it clears UserParms and loads the modem image that is decoded below.
        ModemWindowTest::SetUp();
        // The user's set: a radio like the unit's, with frequencies on its raster.
        const ConfigRecord unit = DecodedModemImage();
        // Type and range are copied from the unit because a differing range stops field
        // programming before any SET goes out.
        UserParms.Eeprom.RadioType = unit.Eeprom.RadioType;
        UserParms.Eeprom.RadioRange = unit.Eeprom.RadioRange;
        UserParms.Flash.LongId = 3000000001u;
        UserParms.Flash.Comment = "pump7";
        UserParms.Flash.DateLastConfigured = "01/12/26";
        UserParms.Flash.Dummy = "x";
        UserParms.Flash.RadioRate = 1;
        for (ChannelRecord& channel : UserParms.Flash.Channel) {
            channel.RxFrequency = 450000000;
            channel.TxFrequency = 455000000;
        }
        // Replaces the short default listing with one that mirrors UserParms, so a test that
        // changes nothing sees no differences. Changes to UserParms made after this point become
        // the SET commands.
        line.modem.listing = ListingOf(UserParms);
    }
    void TearDown() override
    {
        // ProductionMode and the separators are globals that outlive a test, so they are put back
        // here, where a failed assertion cannot skip them.
        ProductionMode = false;
        SetLocaleSeparators(".", "-");
        ModemWindowTest::TearDown();
    }

    // The complete "GET *" listing of a unit configured as the record (the
    // banner's software has the data-type parameters), USE_AUTODEV last.
    static std::vector<std::string> ListingOf(const ConfigRecord& record)
    {
        // The version is a global that is raised just for filling the local table and then set to
        // 0 again, so that the window still starts without a known version.
        ModemSoftwareVersion = 36;
        ModemParameterArray table;
        InitModemParameters(table);
        ConfigToParameters(table, record);
        ModemSoftwareVersion = 0;
        std::vector<std::string> lines;
        std::string last;
        for (const ModemParameter& slot : table) {
            if (slot.Name.empty()) continue;
            const std::string text = slot.Name + " " + (slot.Text.empty() ? "0" : slot.Text);
            (slot.Name == "USE_AUTODEV" ? last : lines.emplace_back()) = text;
        }
        lines.push_back(last);
        return lines;
    }

    // The window in Program mode after OK and the modem's answers.
    formParmsRdWr& ProgramOneUnit()
    {
        formParmsRdWr& form = OpenReadWindow(6);
        form.buttonOK_Click();
        // The click only starts the exchange; Flush plays the modem's answers, which carry the
        // window on until it needs a timer tick or is finished.
        line.modem.Flush();
        return form;
    }

    // Runs the restart wait to its end; the progress seen at each tick, in
    // tenths of a percent.
    std::vector<int> RunResetWait(formParmsRdWr& form)
    {
        std::vector<int> progress;
        // The limit of 100 ticks ends the loop if the window never becomes idle. The value is
        // taken after each tick, so the last entry already shows the re-armed window.
        for (int tick = 0; tick < 100 && form.State() != kRdWrIdle; ++tick) {
            form.timerResponse.Tick();
            progress.push_back(form.panelPercent->value());
        }
        return progress;
    }

    static const std::vector<std::string> kReadCommands;
};

// Expected at the start of a session before anything is set. The length 180 is hexadecimal, the
// 384 bytes of the image.
const std::vector<std::string> ProgramModeTest::kReadCommands = {"?", "MEMREAD 000 180", "GET *"};

TEST_F(ProgramModeTest, ShowsTheUnitRowsOnlyInProgramModeWithTheUsersLongIdAndComment)
{
    formParmsRdWr& read = OpenReadWindow(1);
    EXPECT_FALSE(read.textLongId->isVisibleTo(&read));
    EXPECT_FALSE(read.textComment->isVisibleTo(&read));
    read.Unload();

    formParmsRdWr& form = OpenReadWindow(6);
    EXPECT_EQ(form.windowTitle(), "Program Parameters");
    for (QWidget* control : std::initializer_list<QWidget*>{form.labelLongID, form.textLongId, form.labelShortID,
                                                            form.textShortId, form.labelComment, form.textComment}) {
        EXPECT_TRUE(control->isVisibleTo(&form)) << control->objectName().toStdString();
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_EQ(form.textLongId->NumVal(), 3000000001.0);
    // The short ID is the remainder of the long ID by 1024: 3000000001 = 2929687 * 1024 + 513. The
    // plus appears when the long ID is larger than its short ID; 517 below is its own short ID and
    // gets blanks instead.
    EXPECT_EQ(form.textShortId->text(), "+ 513");
    EXPECT_EQ(form.textComment->text(), "pump7");
    form.textLongId->SetNumVal(517);
    EXPECT_EQ(form.textShortId->text(), "  517");
}

TEST_F(ProgramModeTest, SendsExactlyTheChangedParametersInTableOrderThenSavesResetsAndRearms)
{
    SetLocaleSeparators(",", "-"); // modem text keeps "." whatever the locale
    formParmsRdWr& form = OpenReadWindow(6);
    // Two changes are made in the window's fields and two directly in UserParms after opening, so
    // both sources must be taken up when OK is clicked. The order of the edits differs from the
    // order expected in the commands.
    form.textLongId->SetNumVal(4000000000.0);
    form.textComment->setText(QStringLiteral("tank 9"));
    UserParms.Flash.RadioRate = 2;
    UserParms.Flash.Channel[0].RxFrequency = 450125000;
    form.buttonOK_Click();
    EXPECT_FALSE(form.buttonOK->isEnabled());
    line.modem.Flush();

    std::vector<std::string> expected = kReadCommands;
    // The frequency is held in hertz and sent in megahertz: 450125000 becomes 450.125, with a
    // point despite the comma set above.
    for (const char* set : {"SET COMMENT tank 9", "SET LONG_ID 4000000000", "SET RADIO_RATE 2", "SET RX_FREQ1 450.125"})
        expected.push_back(set);
    expected.push_back("SAVE");
    expected.push_back("RESET!");
    EXPECT_EQ(line.modem.commands, expected);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(form.labelRdWr->text(), "Resetting the Modem...");
    EXPECT_EQ(form.State(), kRdWrReset);
    EXPECT_EQ(form.timerResponse.Interval(), 1);
    EXPECT_FALSE(form.buttonOK->isEnabled());

    // The restart wait: one tick to start, 41 progress ticks of 2.5 percent
    // and one closing tick, Cancel disabled throughout.
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kRdWrResetWait);
    EXPECT_EQ(form.timerResponse.Interval(), 100);
    EXPECT_FALSE(form.buttonCancel->isEnabled());
    const std::vector<int> progress = RunResetWait(form);
    ASSERT_EQ(progress.size(), 42u);
    // The bar counts tenths of a percent, so 41 ticks run from 0 to 40 * 25 = 1000. The 42nd entry
    // is the closing tick, which puts the bar back to 0.
    for (size_t i = 0; i < 41; ++i) EXPECT_EQ(progress[i], static_cast<int>(i) * 25) << i;
    EXPECT_EQ(form.timerResponse.Interval(), 1000);

    // Re-armed for the next unit.
    EXPECT_EQ(form.State(), kRdWrIdle);
    EXPECT_TRUE(form.loaded);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    EXPECT_TRUE(form.buttonCancel->isEnabled());
    EXPECT_EQ(form.panelPercent->value(), 0);
    EXPECT_EQ(form.labelRdWr->text(), "Connect serial cable to Unit using\nSetup Cable and supply power");
    // 4000000000 is a multiple of 1024 and is still sent as entered; the skipping of short ID zero
    // applies to the stepped ID, here simply one higher.
    EXPECT_EQ(form.textLongId->NumVal(), 4000000001.0);
    EXPECT_FALSE(form.OperationDone());
    EXPECT_EQ(line.modem.commands.size(), expected.size()); // nothing more went out
}

// With no differences the window goes straight back to idle: SAVE and RESET! are left out along
// with the SET commands, yet the unit counts as done and uses up its long ID.
TEST_F(ProgramModeTest, UnitThatAlreadyHoldsTheUsersSetGetsNoCommandAndTheLongIdStepsOn)
{
    formParmsRdWr& form = ProgramOneUnit();
    EXPECT_EQ(line.modem.commands, kReadCommands);
    EXPECT_TRUE(form.SetList().empty());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(form.State(), kRdWrIdle);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    EXPECT_EQ(form.textLongId->NumVal(), 3000000002.0);
}

TEST_F(ProgramModeTest, RejectedParameterIsReportedAndResentUntilTheUnitCountsAsSilent)
{
    UserParms.Flash.RadioRate = 3;
    // The refusal is scripted for one answer only, so the modem has to be silenced below or the
    // first resend would be accepted.
    line.modem.AnswerOnce("SET RADIO_RATE", {"PNACK"});
    formParmsRdWr& form = ProgramOneUnit();
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Invalid Parameters!\r\nRADIO_RATE"});
    EXPECT_EQ(messages.messages[0].title, "Error");
    EXPECT_EQ(form.State(), kRdWrSetting);
    EXPECT_TRUE(form.timerResponse.Enabled());

    line.modem.silent = true;
    for (int resend = 1; resend <= 3; ++resend) {
        form.timerResponse.Tick();
        EXPECT_EQ(form.Retries(), resend);
    }
    // Four in all: the first sending, which was refused, and three resends. The next tick gives up
    // instead of sending a fifth.
    EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "SET "), std::vector<std::string>(4, "SET RADIO_RATE 3"));
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts().back(), "Unit not responding to Set Modem Parameters!");
    EXPECT_EQ(form.State(), kRdWrIdle);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    EXPECT_EQ(form.textLongId->NumVal(), 3000000002.0);
    EXPECT_TRUE(test::CommandsStartingWith(line.modem.commands, "SAVE").empty());
}

TEST_F(ProgramModeTest, UnacknowledgedSaveLeavesTheWindowWaiting)
{
    UserParms.Flash.RadioRate = 3;
    // An empty answer list means SAVE gets no reply. The tick then stops the timer without a
    // resend or a message, and a late ACK still moves the window on to the reset.
    line.modem.AnswerOnce("SAVE", {});
    formParmsRdWr& form = ProgramOneUnit();
    EXPECT_EQ(form.State(), kRdWrSaving);
    EXPECT_TRUE(form.OperationDone());
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kRdWrSaving);
    EXPECT_FALSE(form.timerResponse.Enabled());
    EXPECT_EQ(line.modem.commands.back(), "SAVE");
    EXPECT_TRUE(messages.messages.empty());
    form.RxCrLfData("ACK\r\n");
    EXPECT_EQ(line.modem.commands.back(), "RESET!");
}

TEST_F(ProgramModeTest, NextLongIdSkipsShortIdZeroAndWraps)
{
    // The ID is a double because the window's number field delivers one; it holds each 32-bit
    // value exactly. 1023 steps to 1024, whose short ID is 0, and so on to 1025; 4294967295 wraps
    // to 0 and goes on to 1 for the same reason.
    struct Case {
        double id;
        uint32_t next;
    };
    for (const Case c : {Case{0, 1}, Case{5, 6}, Case{1022, 1023}, Case{1023, 1025}, Case{2047, 2049},
                         Case{4294967294.0, 4294967295u}, Case{4294967295.0, 1}, Case{2147483647.0, 2147483649u}})
        EXPECT_EQ(formParmsRdWr::NextLongId(c.id), c.next) << c.id;
}

TEST_F(ProgramModeTest, FailedReadAlsoStepsTheLongIdAndKeepsTheWindowOpen)
{
    line.modem.silent = true;
    formParmsRdWr& form = ProgramOneUnit();
    // Three ticks resend the version request and the fourth gives up.
    for (int tick = 0; tick < 4; ++tick) form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Modem not responding to Version Request!"});
    EXPECT_TRUE(form.loaded);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    EXPECT_EQ(form.textLongId->NumVal(), 3000000002.0);
}

TEST_F(ProgramModeTest, UnitImageThatFailsItsChecksumIsReportedAndTheUnitIsProgrammed)
{
    UserParms.Flash.RadioRate = 3;
    // Flipping bits changes the byte but not the stored checksum, so the two no longer agree. The
    // mismatch only brings a warning, and programming goes on to the reset.
    line.modem.image[10] ^= 0x55; // a factory word: the unit is still of the same radio
    formParmsRdWr& form = ProgramOneUnit();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The EEPROM checksum of the unit does not match its contents!"});
    EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Exclamation);
    EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "SET "), std::vector<std::string>{"SET RADIO_RATE 3"});
    EXPECT_EQ(form.State(), kRdWrReset);
}

TEST_F(ProgramModeTest, OtherRadioRangeStopsFieldProgrammingButNotProduction)
{
    // Moves the range on by one and keeps it between 0 and 9. The changed rate gives the
    // production run below something to send.
    UserParms.Eeprom.RadioRange = (UserParms.Eeprom.RadioRange + 1) % 10;
    UserParms.Flash.RadioRate = 3;
    {
        formParmsRdWr& form = ProgramOneUnit();
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"ZELT has a different radio type or range.  Cannot continue programming!"});
        EXPECT_FALSE(form.loaded);
        EXPECT_EQ(line.modem.commands, kReadCommands);
    }
    // Commands and messages pile up over the whole test, so the first run's are dropped before the
    // second is judged.
    messages.messages.clear();
    line.modem.commands.clear();
    ProductionMode = true;
    formParmsRdWr& form = ProgramOneUnit();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "SET "), std::vector<std::string>{"SET RADIO_RATE 3"});
    EXPECT_EQ(form.State(), kRdWrReset);
}

TEST_F(ProgramModeTest, ListingCutShortLeavesTheUnitUnprogrammedAndKeepsItsLongId)
{
    UserParms.Flash.RadioRate = 3;
    // Without USE_AUTODEV the listing never ends by itself; the tick below is the time-out that
    // makes the window check what arrived. The long ID is kept, so the same unit can be tried
    // again under it.
    line.modem.listing = {"COMMENT pump7", "LONG_ID 3000000001"};
    formParmsRdWr& form = ProgramOneUnit();
    form.timerResponse.Tick();
    SettleBoxes();
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string& text = messages.messages[0].text;
    EXPECT_EQ(text.rfind("The expected number of parameters were not received!\r\nMissing: CARRIER_DET_THRESHOLD "
                         "CARRIER_LOST_THRESHOLD CUSTOM_DEV0",
                         0),
              0u)
        << text;
    // Names are separated by blanks, so the leading blank looks for a whole entry in the missing
    // list. The two names that were received must not appear there.
    EXPECT_EQ(text.find(" COMMENT"), std::string::npos);
    EXPECT_EQ(text.find(" LONG_ID"), std::string::npos);
    EXPECT_NE(text.find(" USE_AUTODEV\r\nThe unit was not programmed."), std::string::npos);
    EXPECT_EQ(line.modem.commands, kReadCommands);
    EXPECT_EQ(form.State(), kRdWrIdle);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    EXPECT_EQ(form.textLongId->NumVal(), 3000000001.0);
}

TEST_F(ProgramModeTest, ParametersTheEditorRefusesKeepOkUsable)
{
    UserParms.Eeprom.RadioType = 0;
    // 450001000 / 6250 = 72000.16, not a whole number of steps. The refusal comes before the first
    // command, so OK has to stay enabled for another try after a correction.
    UserParms.Flash.Channel[2].RxFrequency = 450001000; // off the 6.25 kHz raster
    formParmsRdWr& form = OpenReadWindow(6);
    form.buttonOK_Click();
    EXPECT_FALSE(messages.messages.empty());
    EXPECT_TRUE(line.modem.commands.empty());
    EXPECT_TRUE(form.buttonOK->isEnabled());
}

} // namespace
} // namespace zelt
