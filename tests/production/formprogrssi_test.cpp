/*
 * Drives the RSSI calibration window against a scripted modem and checks the commands sent, the
 * messages shown and the state the window ends in. A test opens the window, a separate reader form
 * reads the unit's parameters, and the window then sends INITRSSI and RXT1 and waits in kRssiIdle.
 * An OK click samples the current level, and after the last level the save question leads to
 * FILLRSSI and EEWRITE. The modem answers when Flush() is called and timers move by Tick(), so
 * scripted replies and message answers have to be queued before the step that uses them.
 */
#include "production/formprogrssi.h"

#include "core/textutil.h"
#include "model/rangetables.h"
#include "model/startup.h"
#include "model/transceiverrecord.h"
#include "modemfixture.h"
#include "programming/formparmsgetcurrent.h"
#include "programming/formparmsrdwr.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelt {
namespace {

using test::CommandsStartingWith;

constexpr const char* kSaved = "The RSSI Table has been saved to EEPROM";

class RssiCalibrationTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        // Hand ticking is switched on before the base fixture sets anything up, so that no form
        // timer fires by itself between two checks.
        FormTimer::SetTicksByHandOnly(true);
        ModemWindowTest::SetUp();
        TransceiverParms = TransceiverRecord{};
        // A point is the level in dBm plus 130: 40 gives -90 dBm, 130 gives 0 and 140 gives 10. A
        // window that took its points from the other global would begin at 1 - 130 = -129 dBm.
        TransceiverParms.RssiPoint = {40, 60, 80, 100, 130, 140};
        // The start-up global of the same name is not the source of the levels.
        RssiCalibrationPoints.RssiValues = {1, 2, 3, 4, 5, 6};
    }
    void TearDown() override
    {
        // The base fixture comes down while the timers are still under hand control; the static
        // switch goes back last so that it does not carry over into other tests.
        ModemWindowTest::TearDown();
        FormTimer::SetTicksByHandOnly(false);
    }

    // The cast result is dereferenced at once, so the catalog must hold a form of exactly this
    // type under the name.
    formProgRssi& Window() { return *qobject_cast<formProgRssi*>(catalog().Form("formProgRssi")); }
    formParmsGetCurrent& Reader() { return *qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent")); }

    // Opens the window as F4 of the production test does, and lets the
    // reader read the unit: the window then starts the calibration.
    formProgRssi& OpenWithParameters()
    {
        // The stale mode has to be overridden by the window itself, otherwise the reader would not
        // do the full read the calibration tests expect.
        Reader().currParmsMode = kCurrConfigOnly; // what another window asked for last
        catalog().SetMember("formProgRssi", "freqOffset", 75000);
        catalog().Open("formProgRssi");
        ProcessEvents();
        formParmsGetCurrent& reader = Reader();
        EXPECT_TRUE(reader.loaded);
        EXPECT_TRUE(reader.IsActiveChild());
        // Two delay ticks are enough for the reader's two commands; the loop ends early once the
        // reader has unloaded itself.
        for (int step = 0; step < 2 && reader.loaded; ++step) {
            reader.timerDelay.Tick();
            line.modem.Flush();
        }
        ProcessEvents();
        line.modem.Flush();
        return Window();
    }

    // Samples each level the window asks for until it stops asking.
    void SampleAllLevels(formProgRssi& form)
    {
        // Eight passes leave room beyond the six levels but keep a faulty run from looping
        // forever. The state check matters after a refused INITRSSI: OK is still enabled then, and
        // a click would start the calibration again.
        for (int i = 0; i < 8 && form.loaded && form.State() == kRssiIdle && form.buttonOK->isEnabled(); ++i) {
            form.buttonOK->click();
            line.modem.Flush();
            // Answering No to the save question leaves the window open with OK enabled. Without
            // this break the loop would click once more and sample the last level again before the
            // test could look.
            if (form.LevelIndex() >= kRssiPointCount) break;
        }
    }

    // The EEWRITE resends at the response time-outs that follow a bad checksum.
    void LetChecksumRetriesRun(formProgRssi& form)
    {
        // Six passes are more than the three resends that can follow the first EEWRITE; the loop
        // normally ends because the state leaves kRssiChecksumRetry.
        for (int i = 0; i < 6 && form.State() == kRssiChecksumRetry; ++i) {
            form.timerResponse.Tick();
            line.modem.Flush();
        }
    }

    bool Said(const std::string& text) const
    {
        // The list is kept in a local so that both iterators belong to the same container. The
        // match is on the whole text, not on a part of it.
        const std::vector<std::string> texts = messages.Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST_F(RssiCalibrationTest, ACalibrationRunsFromTheFullReadToSaved)
{
    // The value in the reply is hexadecimal: 01A3 is 256 + 160 + 3 = 419, the number the first
    // message must show.
    line.modem.AnswerOnce("SAMPLERSSI -090", {"REPLY SAMPLERSSI -090 01A3"});
    formProgRssi& form = OpenWithParameters();
    EXPECT_EQ(form.Caption(), "Calibrate RSSI Table");
    EXPECT_EQ(form.freqOffset, 75000);
    // 180 is hexadecimal for 384, the size of the unit's whole image. INITRSSI may come only after
    // both reads, because the window needs the unit's parameters first.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"MEMREAD 000 180", "GET *", "INITRSSI", "RXT1"}));
    EXPECT_EQ(form.State(), kRssiIdle);
    EXPECT_EQ(form.labelProg->text(), "Set Signal Generator to");
    EXPECT_EQ(form.labelFreq->text().toStdString(), FormatMhzUnit(DecodedModemImage().Eeprom.RxFrequency[1]));
    EXPECT_EQ(form.labelLevel->text(), "-90 dBm");
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);

    SampleAllLevels(form);
    EXPECT_EQ(CommandsStartingWith(line.modem.commands, "SAMPLERSSI"),
              (std::vector<std::string>{"SAMPLERSSI -090", "SAMPLERSSI -070", "SAMPLERSSI -050", "SAMPLERSSI -030",
                                        "SAMPLERSSI 000", "SAMPLERSSI 010"}));
    // The four start-up commands alone make the list long enough for stepping back two from its
    // end.
    const std::vector<std::string> tail(line.modem.commands.end() - 2, line.modem.commands.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"FILLRSSI", "EEWRITE"}));
    // Apart from the scripted 419, the modem's values are four times the point: -70 dBm is point
    // 60 and gives 240, 10 dBm is point 140 and gives 560.
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{"Codec Value for -90: 419", "Codec Value for -70: 240",
                                        "Codec Value for -50: 320", "Codec Value for -30: 400",
                                        "Codec Value for 0: 520", "Codec Value for 10: 560",
                                        "Do you want to Save RSSI Table?", kSaved}));
    EXPECT_EQ(messages.messages.front().icon, MessageIcon::Information);
    EXPECT_EQ(messages.messages.back().title, "ZELT");
    EXPECT_FALSE(form.loaded);
    EXPECT_FALSE(form.timerResponse.Enabled());
}

TEST_F(RssiCalibrationTest, NoToTheSaveQuestionSamplesTheLastLevelAgain)
{
    formProgRssi& form = OpenWithParameters();
    // One answer is used up per message: five codec messages, then the sixth, then No to the save
    // question.
    for (int i = 0; i < 5; ++i) messages.answers.push_back(MessageAnswer::Ok);
    messages.answers.insert(messages.answers.end(), {MessageAnswer::Ok, MessageAnswer::No});
    SampleAllLevels(form);
    EXPECT_TRUE(form.loaded);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    EXPECT_TRUE(CommandsStartingWith(line.modem.commands, "FILLRSSI").empty());
    // The queued answers are used up by now, so the repeated sample and the second save question
    // get the default answer, which lets the save go through.
    form.buttonOK->click();
    line.modem.Flush();
    EXPECT_EQ(line.modem.commands.back(), "EEWRITE");
    EXPECT_EQ(CommandsStartingWith(line.modem.commands, "SAMPLERSSI 010").size(), 2u);
    EXPECT_FALSE(form.loaded);
}

// Only the whole line "ACK" acknowledges; "PNACK" and "NACK" end the step
// with a message and the calibration goes no further.
TEST_F(RssiCalibrationTest, PnackOrNackIsARefusalNeverAnAcknowledgement)
{
    struct Case {
        const char* command;
        const char* reply;
        const char* message;
    };
    // One case for each acknowledged step, in the order the calibration reaches them. The later
    // two need all levels sampled before their command is sent at all.
    for (const Case& c : {Case{"INITRSSI", "PNACK", "ZELT Refused INITRSSI!"},
                          Case{"RXT1", "NACK", "ZELT Refused RXT1!"},
                          Case{"FILLRSSI", "PNACK", "ZELT Refused FILLRSSI!"},
                          Case{"EEWRITE", "PNACK", "ZELT Refused EEWRITE!"}}) {
        SCOPED_TRACE(c.command);
        // The cases share one fixture, so the lists are emptied to keep the previous case's
        // commands and messages out of this one's checks.
        line.modem.commands.clear();
        messages.messages.clear();
        line.modem.AnswerOnce(c.command, {c.reply});
        formProgRssi& form = OpenWithParameters();
        SampleAllLevels(form);
        EXPECT_EQ(line.modem.commands.back(), c.command);
        EXPECT_TRUE(Said(c.message));
        EXPECT_FALSE(Said(kSaved));
        EXPECT_TRUE(form.loaded);
        EXPECT_FALSE(form.timerResponse.Enabled());
        // Closing the window here makes the next case start from a fresh opening instead of a
        // calibration stuck halfway.
        form.buttonCancel->click();
        EXPECT_FALSE(form.loaded);
    }
}

// After INITRSSI was refused, or went unanswered, OK starts the calibration
// again; it never sits enabled doing nothing.
TEST_F(RssiCalibrationTest, OkAfterAFailedInitRssiStartsTheCalibrationAgain)
{
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "unanswered");
        line.modem.commands.clear();
        messages.messages.clear();
        if (refused) {
            line.modem.AnswerOnce("INITRSSI", {"PNACK"});
        } else {
            // Three empty answers cover the first send and its two resends. The INITRSSI sent
            // later by OK then finds the script used up and is acknowledged normally.
            for (int i = 0; i < 3; ++i) line.modem.AnswerOnce("INITRSSI", {});
        }
        formProgRssi& form = OpenWithParameters();
        // The first two ticks resend the command and the third gives up with the message.
        for (int i = 0; i < 3 && !refused; ++i) {
            form.timerResponse.Tick();
            line.modem.Flush();
        }
        // These are assertions that end the test, because the clicks below mean nothing if the
        // failure was not reported or OK is disabled.
        ASSERT_TRUE(Said(refused ? "ZELT Refused INITRSSI!" : "ZELT Not Responding to INITRSSI!"));
        ASSERT_TRUE(form.buttonOK->isEnabled());
        line.modem.commands.clear();
        form.buttonOK->click();
        line.modem.Flush();
        EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"INITRSSI", "RXT1"}));
        EXPECT_EQ(form.State(), kRssiIdle);
        // The same button now has its usual meaning again: in kRssiIdle it samples the first level
        // instead of restarting.
        form.buttonOK->click();
        line.modem.Flush();
        EXPECT_EQ(line.modem.commands.back(), "SAMPLERSSI -090");
        form.buttonCancel->click();
    }
}

TEST_F(RssiCalibrationTest, ARefusedSampleMayBeTakenAgain)
{
    line.modem.AnswerOnce("SAMPLERSSI", {"NACK"});
    formProgRssi& form = OpenWithParameters();
    form.buttonOK->click();
    line.modem.Flush();
    EXPECT_TRUE(Said("ZELT Refused SAMPLERSSI!"));
    // The index moves on only when a sample is accepted, so the refusal keeps it at 0 and the
    // second click asks for -090 again.
    EXPECT_EQ(form.LevelIndex(), 0);
    EXPECT_TRUE(form.buttonOK->isEnabled());
    form.buttonOK->click();
    line.modem.Flush();
    EXPECT_EQ(CommandsStartingWith(line.modem.commands, "SAMPLERSSI"),
              (std::vector<std::string>{"SAMPLERSSI -090", "SAMPLERSSI -090"}));
    EXPECT_EQ(form.LevelIndex(), 1);
}

// EEWRITE is complete after two "ACK" lines; a bad RF EEPROM checksum has it
// sent again at the time-out, four times in all, then the failure is told.
TEST_F(RssiCalibrationTest, EeWriteNeedsTwoAcksAndRetriesABadChecksum)
{
    const std::string bad = ">BAD RF EEPROM CHECKSUM";
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> answers; // to each EEWRITE in turn
        size_t eeWrites;
        bool saved;
        bool failure;
    };
    // In the first case the time-out is not ticked, so the window stays open in kRssiEeWrite,
    // still waiting for the second ACK. In the last case the first send and three resends make
    // four, and the window returns to kRssiIdle.
    const std::vector<Case> cases = {
        {"one ACK then silence", {{"ACK"}}, 1, false, false},
        {"bad, then two ACKs", {{bad}, {"ACK", "ACK"}}, 2, true, false},
        {"bad four times", {{bad}, {bad}, {bad}, {bad}}, 4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.modem.commands.clear();
        messages.messages.clear();
        for (const std::vector<std::string>& answer : c.answers) line.modem.AnswerOnce("EEWRITE", answer);
        formProgRssi& form = OpenWithParameters();
        SampleAllLevels(form);
        LetChecksumRetriesRun(form);
        EXPECT_EQ(CommandsStartingWith(line.modem.commands, "EEWRITE").size(), c.eeWrites);
        EXPECT_EQ(Said(kSaved), c.saved);
        EXPECT_EQ(Said("RF EEPROM Checksum Failure"), c.failure);
        if (c.failure) {
            EXPECT_EQ(messages.messages.back().icon, MessageIcon::Critical);
        }
        EXPECT_EQ(form.loaded, !c.saved);
        if (form.loaded) {
            EXPECT_EQ(form.State(), c.failure ? kRssiIdle : kRssiEeWrite);
            form.buttonCancel->click();
        }
    }
}

TEST_F(RssiCalibrationTest, SilenceGetsTwoResendsThenTheMessage)
{
    formProgRssi& form = OpenWithParameters();
    // The modem falls silent only after opening, so the start-up commands are still answered and
    // the sample is the first to go unanswered.
    line.modem.silent = true;
    form.buttonOK->click();
    // Two ticks resend and the third reports, which gives three SAMPLERSSI commands in all. The
    // state stays at kRssiSample.
    for (int i = 0; i < 3; ++i) form.timerResponse.Tick();
    EXPECT_EQ(CommandsStartingWith(line.modem.commands, "SAMPLERSSI").size(), 3u);
    EXPECT_EQ(messages.Texts().back(), "ZELT Not Responding to SAMPLERSSI!");
    EXPECT_FALSE(form.timerResponse.Enabled());
    EXPECT_EQ(form.State(), kRssiSample);
}

// Clear writes the unit's image again through Write Temp Table Only: the
// unit's own calibration, an empty RSSI table and the test file's
// temperature table; the window closes and the end of the write is told.
TEST_F(RssiCalibrationTest, ClearWritesTheClearedTableThroughWriteTempTableOnly)
{
    // Falling values from 200 down give each entry its own number, so a shifted or reordered table
    // would show up in the byte checks.
    for (size_t i = 0; i < TransceiverParms.RssiTempTable.size(); ++i)
        TransceiverParms.RssiTempTable[i] = static_cast<int16_t>(200 - i);
    formProgRssi& form = OpenWithParameters();
    const ConfigRecord unit = DecodedModemImage();
    // The unit must start with a table that is not all zero, or finding zeros after the write
    // would prove nothing.
    ASSERT_NE(unit.Eeprom.RssiLookup, decltype(unit.Eeprom.RssiLookup){});
    line.modem.commands.clear();

    messages.answers.push_back(MessageAnswer::No);
    form.buttonClear->click();
    EXPECT_TRUE(form.loaded);
    EXPECT_EQ(UnitParms.Eeprom.RssiLookup, unit.Eeprom.RssiLookup);

    messages.answers.push_back(MessageAnswer::Yes);
    form.buttonClear->click();
    EXPECT_EQ(messages.Texts().back(), "Do you want to Clear (use default) RSSI Curve Settings?");
    EXPECT_FALSE(form.loaded);
    EXPECT_FALSE(UnitParms.Eeprom.RssiTableValid);
    auto& writer = *qobject_cast<formParmsRdWr*>(catalog().Form("formParmsRdWr"));
    ASSERT_TRUE(writer.loaded);
    EXPECT_EQ(writer.parmsMode, kWriteTempTable);

    writer.timerDelay.Tick(); // the automatic start
    line.modem.Flush();
    EXPECT_TRUE(writer.labelRdWr->text().contains("Default RSSI Temp Table to EEPROM..."));
    // After the automatic start, two more ticks at most bring the writer to its end, where it
    // unloads itself.
    for (int i = 0; i < 2 && writer.loaded; ++i) {
        writer.timerDelay.Tick();
        line.modem.Flush();
    }
    EXPECT_FALSE(writer.loaded);

    // The image as the modem received it.
    std::vector<int> image(384, -1);
    // The image is rebuilt from the commands. Bytes that were not written keep -1, which equals no
    // byte value and so fails the comparisons below.
    for (const std::string& command : CommandsStartingWith(line.modem.commands, "MEMWRITE ")) {
        // The address is three hexadecimal digits at offset 9, padded to four for the word parser;
        // the count is at 13 and the data starts at 16, three characters a byte. An address of 060
        // with a count of 10 would fill bytes 96 to 111.
        const int start = HexWordValue("0" + command.substr(9, 3));
        const int count = HexByteValue(command.substr(13, 2));
        for (int i = 0; i < count; ++i)
            image[static_cast<size_t>(start + i)] = HexByteValue(command.substr(static_cast<size_t>(16 + 3 * i), 2));
    }
    const std::array<uint8_t, 384> own = line.modem.image;
    for (size_t a = 56; a < 65; ++a) EXPECT_EQ(image[a], own[a]) << "calibration byte " << a;
    for (size_t a = 96; a < 160; ++a) EXPECT_EQ(image[a], 0) << "RSSI table byte " << a;
    // Sixty-four entries of one byte each: byte 162 holds 200 and byte 225 holds 137.
    for (size_t a = 162; a < 226; ++a) EXPECT_EQ(image[a], static_cast<int>(200 - (a - 162))) << "temperature table byte " << a;
    EXPECT_EQ(line.modem.commands.back(), "MEMRESTORE");
    EXPECT_EQ(messages.Texts().back(), "The default RSSI Table has been written to EEPROM");
}

TEST_F(RssiCalibrationTest, ClearWaitsForTheUnitsParameters)
{
    // Silence from the start means the reader never gets the parameters. Clicking a disabled
    // button does nothing in Qt, so neither question nor writer may appear.
    line.modem.silent = true;
    catalog().Open("formProgRssi");
    ProcessEvents();
    EXPECT_FALSE(Window().buttonClear->isEnabled());
    Window().buttonClear->click();
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(catalog().IsLoaded("formParmsRdWr"));
}

// Enter presses OK and Esc Cancel, whichever control has the focus.
TEST_F(RssiCalibrationTest, EnterSamplesAndEscCloses)
{
    formProgRssi& form = OpenWithParameters();
    form.buttonClear->setFocus();
    ASSERT_EQ(form.focusWidget(), form.buttonClear);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent() delivers at once and leaves ownership with the caller, so an event on the stack
    // will do. The modem is not flushed, so no codec message can arrive and disturb the empty-list
    // check.
    QApplication::sendEvent(form.buttonClear, &enter);
    EXPECT_EQ(line.modem.commands.back(), "SAMPLERSSI -090");
    EXPECT_TRUE(messages.messages.empty()); // not the Clear question
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.buttonClear, &esc);
    EXPECT_FALSE(form.loaded);
}

// Another primary port between two activations is another unit: its
// parameters are read again.
TEST_F(RssiCalibrationTest, AnotherPrimaryPortReadsTheParametersAgain)
{
    formProgRssi& form = OpenWithParameters();
    line.modem.commands.clear();
    // Activating again on the same port must send nothing, which shows that the change of port
    // number below is what triggers the new read.
    form.Form_Activate();
    EXPECT_TRUE(line.modem.commands.empty());
    PrimaryPort().portNumber = 2;
    form.Form_Activate();
    ProcessEvents();
    EXPECT_EQ(form.State(), kRssiParmsRequested);
    EXPECT_TRUE(Reader().loaded);
}

TEST_F(RssiCalibrationTest, SampleCommandsAndLevelTexts)
{
    // The number is padded to three digits and only a minus sign is written: 40 - 130 gives -090,
    // 130 - 130 gives 000.
    EXPECT_EQ(formProgRssi::SampleCommand(40), "SAMPLERSSI -090");
    EXPECT_EQ(formProgRssi::SampleCommand(130), "SAMPLERSSI 000");
    EXPECT_EQ(formProgRssi::SampleCommand(140), "SAMPLERSSI 010");
}

} // namespace
} // namespace zelt
