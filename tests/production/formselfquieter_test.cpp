/*
 * Runs the self quieter sweep window against a scripted modem and checks the commands, the results
 * list, the messages and the report file. For each frequency the window sends SET RX_FREQ1, waits
 * out a delay after the acknowledgement, sends RSSI and compares the reading with the trigger
 * level. Frequencies that reach the trigger go into the results, and the end of a sweep appends a
 * block to the report in the program folder. The fixture points that folder at a temporary
 * directory and replaces the wall clock, so the report's times are exact.
 */
#include "production/formselfquieter.h"

#include "core/appfolders.h"
#include "core/appmodes.h"
#include "modemfixture.h"
#include "support/fakeclock.h"
#include "valtrix/valtrix.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

using test::TempDir;

constexpr const char* kComplete = "Self Quieter Test is Complete, look in 'Quieters.txt' for results";
constexpr const char* kNoHits = "No self quieters were found on the receiver";

class SelfQuieterTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        // Timers are put under hand control before the base fixture starts, and the program folder
        // is set before a sweep can write its report.
        FormTimer::SetTicksByHandOnly(true);
        ModemWindowTest::SetUp();
        SetProgramFolder(dir.path());
        // One frequency reads 85 and the rest give the modem's ordinary reading, so a sweep across
        // it has exactly one quieter to find.
        line.modem.rssiAt = {{"150.002500", 85}};
    }
    void TearDown() override
    {
        ModemWindowTest::TearDown();
        SetProgramFolder("");
        // The folder, the mode flags and the tick switch are shared by the whole program, so each
        // is put back for the tests that follow.
        SetModeFlags(false, false, false);
        FormTimer::SetTicksByHandOnly(false);
    }

    formSelfQuieterZELT& Window() { return *qobject_cast<formSelfQuieterZELT*>(catalog().Form("formSelfQuieterZELT")); }

    formSelfQuieterZELT& Open()
    {
        // Opening goes through the main window's menu, so the menu entry is exercised along with
        // the window.
        main->menuEngSelfQuieterSearch->trigger();
        ProcessEvents();
        formSelfQuieterZELT& form = Window();
        EXPECT_TRUE(form.IsActiveChild());
        return form;
    }

    // Start and stop are in MHz but the step is in kHz: 2.5 moves 150.000 to 150.002500.
    static void SetSweep(formSelfQuieterZELT& form, const char* start, const char* stop, const char* step = "2.5")
    {
        form.textStartFreq->SetText(QString::fromLatin1(start));
        form.textStopFreq->SetText(QString::fromLatin1(stop));
        form.textStepSize->SetText(QString::fromLatin1(step));
    }

    // Lets the modem answer and the delay run out until the sweep waits for
    // nothing more.
    void Run(formSelfQuieterZELT& form)
    {
        // The flush comes first because an acknowledgement is what starts the delay. A stopped
        // delay after a flush means the sweep has ended or is held; the limit of 100 keeps a
        // faulty sweep from hanging the test.
        for (int i = 0; i < 100; ++i) {
            line.modem.Flush();
            if (!form.timerDelay.Enabled()) break;
            form.timerDelay.Tick();
        }
    }

    std::string Report() const { return TempDir::ReadFile(dir.file("quieters.txt")); }

    static std::string Results(const formSelfQuieterZELT& form)
    {
        return form.textMainResults->toPlainText().toStdString();
    }

    static void Press(formSelfQuieterZELT& form, int key)
    {
        // The key goes to a button rather than to the window itself, so the test also shows that
        // the window handles it while a control has the focus.
        form.buttonStart->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(form.buttonStart, &press);
    }

    // The clock is declared before the object that installs it, so it is built first and destroyed
    // last and the installed reference stays valid.
    test::FakeWallClock clock;
    test::ScopedWallClock clockInstalled{clock};
};

TEST_F(SelfQuieterTest, ASweepListsTheQuietersAndAppendsItsReport)
{
    formSelfQuieterZELT& form = Open();
    EXPECT_EQ(form.textTriggerLevel->Text().toStdString(), "0.70");
    SetSweep(form, "150.000", "150.005");
    form.textModelNumber->setText(QStringLiteral("ZELT-450"));
    form.textSerialNumber->setText(QStringLiteral("A1234"));
    form.buttonStart->click();
    // The start time is taken at the click and the end time when the sweep finishes, so the clock
    // moves in between. 3725 seconds are 3600 + 120 + 5, reported as 1 hours 2 minutes 5 seconds.
    clock.Advance(3725);
    Run(form);

    EXPECT_EQ(line.modem.commands,
              (std::vector<std::string>{"SET RX_FREQ1 150.000000", "RSSI", "SET RX_FREQ1 150.002500", "RSSI",
                                        "SET RX_FREQ1 150.005000", "RSSI"}));
    // 0.40 V does not reach the trigger of 0.70 V; 0.85 V does.
    const std::string entry = "150.002500 MHz     0.85 V     0 dBm";
    EXPECT_EQ(form.Results(), std::vector<std::string>{entry});
    EXPECT_EQ(Results(form), entry + "\n");
    EXPECT_EQ(form.labelMainCount->text().toStdString(), "1");
    // The labels keep the last frequency measured, not the last quieter found.
    EXPECT_EQ(form.labelRxFreq->text().toStdString(), "150.005000 MHz");
    EXPECT_EQ(form.labelRssiVolts->text().toStdString(), "0.40 V");
    EXPECT_EQ(form.panelPercent->value(), 100);
    EXPECT_EQ(form.State(), kSqIdle);
    EXPECT_TRUE(form.buttonReset->isEnabled());
    SettleBoxes();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kComplete);
    EXPECT_EQ(messages.messages[0].title, "Test Complete");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Information);

    const std::string model = "Model Number: ZELT-450";
    // The serial number starts at column 54: the model text is 22 characters long here, so 32
    // spaces follow it.
    EXPECT_EQ(Report(), "\r\n"
                        "Test Started at 2024-03-05 09:15:00\r\n" +
                            model + std::string(54 - model.size(), ' ') + "Serial Number: A1234\r\n" +
                            "Rx Frequency       Receiver Self Quieters\r\n" + entry +
                            "\r\n"
                            "\r\n\r\n"
                            "Total test time was  1 hours 2 minutes 5 seconds\r\n");

    // Closing lets go of what the sweep found; the report keeps it.
    form.buttonClose->click();
    EXPECT_TRUE(form.textMainResults->document()->isEmpty());
    EXPECT_TRUE(form.Results().empty());
}

// The report holds the numbers one byte a character: the boxes take no
// character without a Latin-1 byte, typed or pasted.
TEST_F(SelfQuieterTest, ModelAndSerialNumbersTakeOnlyCharactersWithAByte)
{
    formSelfQuieterZELT& form = Open();
    SetSweep(form, "150.000", "150.000");
    form.textModelNumber->clear();
    form.textSerialNumber->clear();
    // The accented letter is two bytes in UTF-8 but has the single Latin-1 byte E9, which the
    // report must contain. The euro sign inserted next has none and is refused.
    form.textModelNumber->insert(QString::fromUtf8("ZELT-450\xC3\xA9"));
    form.textModelNumber->insert(QString::fromUtf8("\xE2\x82\xAC"));
    // The literal is split because a hexadecimal escape would otherwise take in the digits 234.
    // The whole paste is refused, not just the one character, so the next insert leaves A1234
    // alone in the box.
    form.textSerialNumber->insert(QString::fromUtf8("A1\xE2\x82\xAC" "234"));
    form.textSerialNumber->insert(QStringLiteral("A1234"));
    form.buttonStart->click();
    Run(form);

    const std::string report = Report();
    EXPECT_NE(report.find("Model Number: ZELT-450\xE9 "), std::string::npos) << report;
    EXPECT_NE(report.find("Serial Number: A1234\r\n"), std::string::npos) << report;
}

TEST_F(SelfQuieterTest, AStopAtOrBelowTheStartMeasuresTheStartAlone)
{
    formSelfQuieterZELT& form = Open();
    // A span of zero and a negative span must behave alike: one measurement, and a progress value
    // that stays at 0.
    for (const char* stop : {"150.000", "149.000"}) {
        line.modem.commands.clear();
        SetSweep(form, "150.000", stop);
        form.buttonStart->click();
        clock.Advance(7);
        Run(form);
        SettleBoxes(); // each sweep's box comes on screen before the next sweep
        EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"SET RX_FREQ1 150.000000", "RSSI"})) << stop;
        EXPECT_EQ(form.panelPercent->value(), 0) << stop;
        EXPECT_TRUE(form.Results().empty());
        EXPECT_EQ(Results(form), "");
        EXPECT_EQ(form.labelMainCount->text().toStdString(), "0");
    }
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{kComplete, kComplete}));
    // One block per sweep, each ending with the test time.
    const std::string report = Report();
    // Ending the searched text with the next block's heading shows that the second sweep was
    // appended after the first. Hours and minutes are left out of the time when they are zero.
    const std::string block2 = std::string(kNoHits) + "\r\n\r\n\r\nTotal test time was  7 seconds\r\n\r\nTest Started at";
    EXPECT_NE(report.find(block2), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with(std::string(kNoHits) + "\r\n\r\n\r\nTotal test time was  7 seconds\r\n")) << report;
}

TEST_F(SelfQuieterTest, StartRefusesAStepThatWouldNotMoveTheSweep)
{
    formSelfQuieterZELT& form = Open();
    // 0.0004 kHz is 0.4 Hz, less than the 1 Hz of the sixth decimal in the frequency command, so
    // the sweep would stay where it is.
    for (const char* step : {"0", "", ".", "0.0004"}) {
        // The text goes straight into the inner entry so that Start meets it just as it was typed.
        form.textStepSize->TextEntry()->setText(QString::fromLatin1(step));
        form.buttonStart->click();
        EXPECT_TRUE(line.modem.commands.empty()) << step;
        EXPECT_EQ(form.State(), kSqIdle) << step;
    }
    ASSERT_EQ(messages.messages.size(), 4u);
    EXPECT_EQ(messages.messages[0].text, "The Step Size must be a number of at least 0.001 kHz.");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
}

TEST_F(SelfQuieterTest, ReplyRecordsCompareTheTriggerInDbm)
{
    line.modem.rssiRecordForm = true;
    // In this reply form a reading of 100 means -100 dBm and the 85 set in SetUp() means -85 dBm.
    // With the trigger at -90 only -85 reaches it, so the comparison has to respect the sign.
    line.modem.rssiReading = 100; // -100 dBm
    formSelfQuieterZELT& form = Open();
    SetSweep(form, "150.000", "150.005");
    form.textTriggerLevel->SetText(QStringLiteral("-90"));
    form.buttonStart->click();
    Run(form);
    EXPECT_EQ(form.Results(), std::vector<std::string>{"150.002500 MHz     -85 dBm     0 dBm"});
    EXPECT_EQ(form.labelRssiVolts->text().toStdString(), "-100 dBm");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kComplete});
}

TEST_F(SelfQuieterTest, SilenceIsResentThreeTimesThenPausesUntilPauseAgain)
{
    formSelfQuieterZELT& form = Open();
    line.modem.silent = true;
    form.buttonStart->click();
    // The first three ticks only resend, without a message; the fourth reports the silence and
    // pauses the sweep.
    for (int i = 0; i < 3; ++i) form.timerResponse.Tick();
    EXPECT_EQ(line.modem.commands.size(), 4u) << "sent once, resent three times";
    EXPECT_TRUE(messages.messages.empty());
    form.timerResponse.Tick();
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"ZELT not responding to Rx Frequency Change Request"});
    EXPECT_EQ(messages.messages[0].title, "Error");
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Critical);
    EXPECT_TRUE(form.Paused());
    EXPECT_EQ(form.State(), kSqPaused);
    EXPECT_TRUE(form.buttonReset->isEnabled());

    // Pause again resumes at the same frequency; the answer goes on from there.
    line.modem.silent = false;
    // Esc works as the Pause button here. Resuming sends the same frequency again, and its
    // acknowledgement clears the retry count and starts the delay.
    Press(form, Qt::Key_Escape);
    EXPECT_FALSE(form.Paused());
    EXPECT_EQ(form.State(), kSqFrequency);
    EXPECT_EQ(line.modem.commands.back(), "SET RX_FREQ1 150.000000");
    line.modem.Flush();
    EXPECT_EQ(form.Retries(), 0);
    EXPECT_TRUE(form.timerDelay.Enabled());

    // F7 (engineering mode) turns the RSSI requests off: the sweep waits at
    // the acknowledged frequency with both timers stopped.
    SetModeFlags(true, true, false);
    Press(form, Qt::Key_F7);
    EXPECT_FALSE(form.RssiRequested());
    // The delay was already running when F7 was pressed. Its end would normally send RSSI, so the
    // last command must still be the frequency change.
    form.timerDelay.Tick();
    EXPECT_FALSE(form.timerDelay.Enabled());
    EXPECT_FALSE(form.timerResponse.Enabled());
    EXPECT_EQ(line.modem.commands.back(), "SET RX_FREQ1 150.000000");
}

TEST_F(SelfQuieterTest, ReopeningDoesNotCarryOnTheLastSweep)
{
    formSelfQuieterZELT& form = Open();
    form.buttonStart->click();
    line.modem.Flush(); // acknowledged: the RSSI request is 100 ms away
    // The window closes in mid-sweep with a request still pending. The reference stays usable
    // because reopening brings back the same form object.
    form.buttonClose->click();
    EXPECT_FALSE(form.loaded);

    line.modem.commands.clear();
    Open();
    EXPECT_TRUE(form.timerDelay.Enabled());
    // Both timers are run out after reopening, as either could carry a leftover step of the old
    // sweep; neither may send anything.
    form.timerDelay.Tick();
    form.timerResponse.Tick();
    line.modem.Flush();
    EXPECT_TRUE(line.modem.commands.empty());
    EXPECT_EQ(form.State(), kSqIdle);
    EXPECT_EQ(form.labelRxFreq->text().toStdString(), "0.000000 MHz");
    EXPECT_EQ(form.textStartFreq->Text().toStdString(), "150.000000");
    EXPECT_EQ(form.textStepSize->Text().toStdString(), "2.5000");
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace zelt
