/*
 * Tests the firmware window, which loads code images into the modem by ZMODEM, writes the unit's
 * ESN and starts the application code again on closing. On opening it first has the code switch
 * window bring the modem into its boot code and then asks for the ESN; OpenInBootCode takes a test
 * past that point. A transfer is followed through line.transferStatus, which the window looks at
 * on each tick of timerResponse: here 7 is running, 0 done and -1 failed. The file names and
 * ProductionMode are globals, so the fixture saves or resets them around each test.
 */
#include "programming/formzmodem.h"

#include "core/appmodes.h"
#include "programming/formswmode.h"
#include "modemfixture.h"
#include "support/scriptedui.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace zelt {
namespace {

class FirmwareWindowTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        ModemWindowTest::SetUp();
        // The four names are shared by the whole test program. They are saved in this order and
        // put back by index in TearDown, so both places must change together.
        saved = {AppCodeFileName, DefaultAppCodeFileName, TestTuneCodeFileName, BootCodeFileName};
        AppCodeFileName = dir.file("fw/app.ldr");
        DefaultAppCodeFileName = dir.file("fw/default.ldr");
        TestTuneCodeFileName = dir.file("fw/tune.ldr");
        BootCodeFileName = dir.file("fw/boot.ldr");
        line.modem.running = 1; // the boot code, which answers at any rate here
        // With rate 0 the simulated modem does not mind the port's rate, which spares these tests
        // the search for the right one.
        line.modem.codeRates = {0, 0, 0, 0};
        // Good for one opening of the window. A test that opens it again has to queue another
        // answer first.
        line.modem.AnswerOnce("getesn", {"E12345"});
        // A started transfer stays running until the test sets another status.
        line.transferStatus = 7;
    }
    void TearDown() override
    {
        ModemWindowTest::TearDown();
        AppCodeFileName = saved[0];
        DefaultAppCodeFileName = saved[1];
        TestTuneCodeFileName = saved[2];
        BootCodeFileName = saved[3];
        ProductionMode = false;
    }

    formZmodem& Window() { return *qobject_cast<formZmodem*>(catalog().Form("formZmodem")); }

    // Opens the window and lets the code switch bring the modem into its boot
    // code; the window then asks for the ESN.
    formZmodem& OpenInBootCode(bool production)
    {
        // The window chooses which controls to show from this flag while it opens, so it must be
        // set first.
        ProductionMode = production;
        catalog().Open("formZmodem");
        ProcessEvents();
        auto& codeSwitch = *qobject_cast<formSWMode*>(catalog().Form("formSWMode"));
        // The modem already runs its boot code and answers at once, so flushing is enough and no
        // time-out is ticked. The limit of 10 keeps a stuck switch from hanging the test.
        for (int i = 0; i < 10 && codeSwitch.loaded; ++i) {
            line.modem.Flush();
            ProcessEvents();
        }
        // "getesn" goes out after the switch has closed; this flush delivers its answer.
        line.modem.Flush();
        ProcessEvents();
        formZmodem& form = Window();
        EXPECT_TRUE(form.InBootCode());
        EXPECT_EQ(form.UnitEsn(), "E12345");
        // Drops the traffic of the opening, so that a test compares just what it causes itself.
        line.modem.commands.clear();
        line.wire.clear();
        return form;
    }

    // Ends the transfer that runs with the status and lets the window see it.
    void EndTransfer(formZmodem& form, int16_t status)
    {
        // The status must be set before the tick that reads it. The flush then delivers the
        // modem's answers to whatever the window sends on seeing the end.
        line.transferStatus = status;
        form.timerResponse.Tick();
        line.modem.Flush();
    }

    // The file names handed to the port for upload so far, in order, each in the form
    // "UploadFileName=path". The list is not cleared between transfers.
    std::vector<std::string> Uploads() const { return line.SetsOf({"UploadFileName"}); }

    std::array<std::string, 4> saved;
};

TEST_F(FirmwareWindowTest, FieldUseOffersTheApplicationImageOnly)
{
    formZmodem& form = OpenInBootCode(false);
    // isVisibleTo tells whether the control would show if the form did, so the result does not
    // depend on the form itself being on screen.
    EXPECT_TRUE(form.optionProgCode[0]->isVisibleTo(&form));
    EXPECT_TRUE(form.optionProgCode[0]->isEnabled());
    EXPECT_TRUE(form.optionProgCode[0]->isChecked());
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_FALSE(form.optionProgCode[i]->isVisibleTo(&form)) << i;
        EXPECT_FALSE(form.TxtFilename[i]->isVisibleTo(&form)) << i;
    }
    // The loop stops at 3 because the last option is the ESN, which is typed in and has no file to
    // browse for.
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(form.buttonBrowse[i]->isVisibleTo(&form)) << i;
    EXPECT_FALSE(form.checkProgAll->isVisibleTo(&form));
    EXPECT_TRUE(form.buttonProgram->isEnabled());
    EXPECT_EQ(form.TxtFilename[0]->text().toStdString(), AppCodeFileName);

    form.buttonProgram_Click();
    // The command ends in a bare carriage return, with no line feed, and the header follows
    // directly behind it.
    EXPECT_EQ(line.wire, "zmodem 6\r" + ZrqinitHeader());
    // Four leading characters, fourteen "0" and three closing characters: 4 + 14 + 3 = 21.
    EXPECT_EQ(ZrqinitHeader().size(), 21u);
    EXPECT_EQ(ZrqinitHeader(), std::string("\x2a\x2a\x18\x42") + std::string(14, '\x30') + "\x0d\x8a\x11");
    EXPECT_EQ(Uploads(), std::vector<std::string>{"UploadFileName=" + AppCodeFileName});
    EXPECT_EQ(form.State(), kZmTransfer);
    // Locked while the transfer owns the port; the end of the transfer, checked below, unlocks
    // them.
    EXPECT_FALSE(form.buttonProgram->isEnabled());
    EXPECT_FALSE(form.buttonBrowse[0]->isEnabled());

    form.timerResponse.Tick(); // still running: looked at again later
    EXPECT_TRUE(form.timerResponse.Enabled());
    EXPECT_TRUE(messages.messages.empty());
    EndTransfer(form, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Firmware Update was Successful!"});
    EXPECT_TRUE(form.buttonProgram->isEnabled());
    EXPECT_TRUE(form.buttonBrowse[0]->isEnabled());
}

TEST_F(FirmwareWindowTest, ProductionShowsEveryImageAndTheEsnAndSendsEachImagesNumber)
{
    formZmodem& form = OpenInBootCode(true);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(form.optionProgCode[i]->isVisibleTo(&form)) << i;
        EXPECT_TRUE(form.optionProgCode[i]->isEnabled()) << i;
        EXPECT_TRUE(form.TxtFilename[i]->isVisibleTo(&form)) << i;
    }
    EXPECT_TRUE(form.checkProgAll->isVisibleTo(&form));
    // Matches the upper limit in IsValidEsn, so a longer number cannot be typed in the first
    // place.
    EXPECT_EQ(form.TxtFilename[4]->maxLength(), 6);

    struct Case {
        int option;
        const char* command;
    };
    // Option 0 with "zmodem 6" has its own test above. The numbers do not follow the order of the
    // options, which is why each pairing is spelled out.
    for (const Case c : {Case{1, "zmodem 5"}, Case{2, "zmodem config"}, Case{3, "zmodem 0"}}) {
        SCOPED_TRACE(c.command);
        // The end of the previous round's transfer sent more to the modem, and that must not count
        // in this round's comparison.
        line.modem.commands.clear();
        form.optionProgCode[static_cast<size_t>(c.option)]->click();
        form.buttonProgram_Click();
        EXPECT_EQ(line.modem.commands, std::vector<std::string>{c.command});
        // Uploads grows over the rounds, so the last entry belongs to this one.
        EXPECT_EQ(Uploads().back(),
                  "UploadFileName=" + form.TxtFilename[static_cast<size_t>(c.option)]->text().toStdString());
        EndTransfer(form, 0);
        messages.messages.clear();
    }
}

TEST_F(FirmwareWindowTest, FailedTransferIsReportedAndProductionOffersTheEsnWithTheUnitsOwn)
{
    formZmodem& form = OpenInBootCode(true);
    form.optionProgCode[2]->click();
    form.buttonProgram_Click();
    // The boxes open inside EndTransfer, so their answers are queued beforehand and used in order:
    // Ok for the failure message, Yes for the ESN question. The input supplies the number typed
    // in.
    messages.answers = {MessageAnswer::Ok, MessageAnswer::Yes};
    messages.inputs = {"N77"};
    EndTransfer(form, -1);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Firmware Update Failed!", "Electronic Serial Number (ESN)?",
                                                          "Enter or scan in the ESN..."}));
    // The box comes filled with the ESN that the unit gave on opening.
    EXPECT_EQ(messages.inputDefaults, std::vector<std::string>{"E12345"});
    // A single blank goes out after the transfer, before the next command.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"zmodem config", " ", "setesn N77"}));
    EXPECT_EQ(form.State(), kZmEsnWrite);
    // The ESN step does not change which image counts as the current one.
    EXPECT_EQ(form.ImageIndex(), 2);
    line.modem.Flush();
    // The modem's "OK" is handed straight to the window, with its line end, and completes the
    // write.
    form.RxCrLfData("OK\r\n");
    EXPECT_EQ(messages.Texts().back(), "Electronic Serial Number (ESN) was Programmed Successfully!");
    EXPECT_EQ(form.State(), kZmIdle);
}

TEST_F(FirmwareWindowTest, ProgramAllLoadsTheFourImagesInTurnThenOffersTheEsn)
{
    formZmodem& form = OpenInBootCode(true);
    // Another image is selected on purpose: Program All must begin with the first one all the
    // same, as "zmodem 6" at the head of the commands shows.
    form.optionProgCode[3]->click();
    form.checkProgAll->setChecked(true);
    // Two answers for the whole run: a success between two images shows no box of its own.
    messages.answers = {MessageAnswer::Ok, MessageAnswer::No};
    form.buttonProgram_Click();
    EXPECT_TRUE(form.ProgramAllActive());
    // Three pauses lie between four images. The last transfer is ended after the loop, since it
    // leads to the final messages and not to another pause.
    for (int image = 0; image < 3; ++image) {
        EndTransfer(form, 0);
        EXPECT_EQ(form.State(), kZmNextImage);
        EXPECT_EQ(form.timerResponse.Interval(), 1000);
        form.timerResponse.Tick(); // the pause before the next image
        line.modem.Flush();
    }
    EndTransfer(form, 0);
    // A blank follows each of the four transfers, the last one too.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"zmodem 6", " ", "zmodem 5", " ", "zmodem config", " ",
                                                             "zmodem 0", " "}));
    EXPECT_EQ(Uploads(), (std::vector<std::string>{"UploadFileName=" + AppCodeFileName,
                                                    "UploadFileName=" + DefaultAppCodeFileName,
                                                    "UploadFileName=" + TestTuneCodeFileName,
                                                    "UploadFileName=" + BootCodeFileName}));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Firmware Update was Successful!",
                                                          "Do you want to program the Electronic Serial Number (ESN)?"}));
    // The run moves the selection on to the ESN, ready for the user to write it even after
    // answering No.
    EXPECT_TRUE(form.optionProgCode[4]->isChecked());
    EXPECT_FALSE(form.ProgramAllActive());
    EXPECT_EQ(form.State(), kZmIdle);

    // With the ESN option chosen, Program writes the ESN instead.
    messages.messages.clear();
    line.modem.commands.clear();
    form.TxtFilename[4]->setText(QStringLiteral("Z9"));
    form.buttonProgram_Click();
    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"setesn Z9"});
    // Still the four uploads of the run: writing an ESN hands no file to the port.
    EXPECT_TRUE(Uploads().size() == 4u);
}

TEST_F(FirmwareWindowTest, EsnMustBeOneToSixPrintableCharactersWithoutBlanks)
{
    struct Case {
        const char* esn;
        bool valid;
    };
    // The length runs from 1 to 6, so the seven characters of "ABC1234" fail. A carriage return
    // must be refused because it would end the "setesn" command early and send the rest as a line
    // of its own. The two bytes of a UTF-8 letter and the control character 0x7f are not printable
    // ASCII.
    for (const Case c : {Case{"A", true}, Case{"ABC123", true}, Case{"#-_/.9", true}, Case{"", false},
                         Case{"ABC1234", false}, Case{"AB C", false}, Case{"AB\rGO", false}, Case{"\xC3\xA9", false},
                         Case{"\x7f", false}})
        EXPECT_EQ(IsValidEsn(c.esn), c.valid) << c.esn;

    formZmodem& form = OpenInBootCode(true);
    form.optionProgCode[4]->click();
    form.buttonProgram_Click(); // an empty box takes the focus, nothing is sent
    EXPECT_TRUE(line.modem.commands.empty());
    EXPECT_TRUE(messages.messages.empty());

    // Five characters, so the length is fine and the blank alone causes the refusal.
    form.TxtFilename[4]->setText(QStringLiteral("AB CD"));
    form.buttonProgram_Click();
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "Illegal ESN...");
    EXPECT_TRUE(line.wire.empty());
    EXPECT_EQ(form.State(), kZmIdle);
}

TEST_F(FirmwareWindowTest, ProgramWithoutAFileNameSendsNothingAndStaysUsable)
{
    for (const bool programAll : {false, true}) {
        SCOPED_TRACE(programAll);
        // Cleared before the opening, because the window fills its box from this name as it loads.
        AppCodeFileName.clear();
        formZmodem& form = OpenInBootCode(programAll);
        form.checkProgAll->setChecked(programAll);
        form.buttonProgram_Click();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"A file must be selected!"});
        EXPECT_TRUE(line.wire.empty());
        // A refused start must not leave the controls locked as a running transfer does.
        EXPECT_TRUE(form.buttonProgram->isEnabled());
        EXPECT_TRUE(form.buttonBrowse[0]->isEnabled());
        EXPECT_EQ(form.ProgramAllActive(), programAll);
        form.Unload(UnloadMode::MDIForm);
        messages.messages.clear();
        // This round's opening has used up the ESN answer, and the next round opens the window
        // again.
        line.modem.AnswerOnce("getesn", {"E12345"});
    }
}

TEST_F(FirmwareWindowTest, BrowseTakesTheChosenFileAndACancelChangesNothing)
{
    test::ScriptedFileDialog dialogs;
    formZmodem& form = OpenInBootCode(true);
    // The outcome is scripted before the click, since the click asks for the file and handles the
    // result in one go.
    dialogs.Cancel();
    form.buttonBrowse_Click(2);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    const FileDialogSettings& asked = dialogs.calls[0].settings;
    EXPECT_EQ(asked.DialogTitle, "Open Firmware File");
    EXPECT_EQ(asked.Filter, "All Files (*.*)|*.*|ZELT Firmware Files (*.ldr)|*.ldr");
    // The index counts from 1, so 2 selects the second pair of the filter, the "*.ldr" files.
    EXPECT_EQ(asked.FilterIndex, 2);
    EXPECT_EQ(asked.DefaultExt, "ldr");
    EXPECT_EQ(asked.Flags, 4100);
    // Folder and name both come from the path in use: "fw/tune.ldr" is split into the starting
    // folder "fw" and the proposed name "tune.ldr".
    EXPECT_EQ(asked.InitDir, dir.file("fw"));
    EXPECT_EQ(asked.FileName, "tune.ldr");
    EXPECT_EQ(TestTuneCodeFileName, dir.file("fw/tune.ldr"));
    EXPECT_EQ(form.TxtFilename[2]->text().toStdString(), dir.file("fw/tune.ldr"));

    dialogs.Choose(dir.file("new/tune2.ldr"));
    form.buttonBrowse_Click(2);
    // The choice must reach the global name as well as the box, so that it is still known when the
    // window is opened again.
    EXPECT_EQ(TestTuneCodeFileName, dir.file("new/tune2.ldr"));
    EXPECT_EQ(form.TxtFilename[2]->text().toStdString(), dir.file("new/tune2.ldr"));
    EXPECT_EQ(form.FirmwareFile(), dir.file("new/tune2.ldr"));

    // A name typed in is remembered too; emptying the box keeps it.
    form.TxtFilename[0]->setText(QStringLiteral("/opt/fw/app9.ldr"));
    // This also counts as a change of the text, but an empty text is not stored.
    form.TxtFilename[0]->clear();
    EXPECT_EQ(AppCodeFileName, "/opt/fw/app9.ldr");
}

TEST_F(FirmwareWindowTest, CloseSendsGoSixThenThreePlainGoesAndGivesUp)
{
    formZmodem& form = OpenInBootCode(false);
    line.modem.silent = true;
    form.buttonClose_Click();
    EXPECT_EQ(form.State(), kZmClosing);
    // The click has sent "go 6". Ticks one to three send a plain "go" each, and the fourth reports
    // the silence and closes the window.
    for (int tick = 0; tick < 4; ++tick) form.timerResponse.Tick();
    EXPECT_EQ(line.wire, "go 6\r\ngo\r\ngo\r\ngo\r\n");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bootcode not responding to 'GO'.."});
    EXPECT_FALSE(form.loaded);
}

TEST_F(FirmwareWindowTest, CloseBoxClosesOnTheBootCodesOkAndWaitsForARunningTransfer)
{
    formZmodem& form = OpenInBootCode(false);
    form.buttonProgram_Click();
    line.wire.clear();
    // The close box during the transfer: "go 6" waits for the port.
    form.Frame()->close();
    ProcessEvents();
    EXPECT_TRUE(form.loaded);
    EXPECT_EQ(form.State(), kZmClosing);
    EXPECT_TRUE(line.wire.empty());
    form.timerResponse.Tick();
    EXPECT_TRUE(line.wire.empty());
    // A failed transfer frees the port just as a good one does, so the waiting "go 6" goes out on
    // the next tick.
    line.transferStatus = -1;
    form.timerResponse.Tick();
    EXPECT_EQ(line.wire, "go 6\r\n");
    line.modem.Flush();
    EXPECT_FALSE(form.loaded);
    EXPECT_EQ(line.modem.running, 2); // the application code runs again
    EXPECT_TRUE(messages.messages.empty());
}

// Each step the window has under way goes on to its own end when the
// technician activates the primary terminal and comes back by the menu
// meanwhile: the activation sends nothing ("getesn" least of all, while a
// transfer owns the port) and leaves the step's state as it was.
TEST_F(FirmwareWindowTest, ASwitchToAnotherWindowAndBackLeavesTheStepUnderWayToItsEnd)
{
    // One step to interrupt. start brings the window into the step, state is what it must be in
    // before and after the detour, and finish lets the step end. Lambdas that work on the
    // simulated line capture the fixture.
    struct Case {
        const char* name;
        bool production;
        std::function<void(formZmodem&)> start;
        int32_t state;
        std::function<void(formZmodem&)> finish;
        std::vector<std::string> sentAtTheEnd; // the commands, from the start on
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"a transfer", false, [](formZmodem& form) { form.buttonProgram_Click(); }, kZmTransfer,
         [this](formZmodem& form) { EndTransfer(form, 0); }, {"zmodem 6"},
         {"Firmware Update was Successful!"}},
        {"Program All between two images", true,
         [this](formZmodem& form) {
             // The first image ends inside start, which leaves the window in the pause before the
             // second. finish ends that pause, and the case stops once "zmodem 5" is out, so no
             // box is expected.
             form.checkProgAll->setChecked(true);
             form.buttonProgram_Click();
             EndTransfer(form, 0);
         },
         kZmNextImage,
         [](formZmodem& form) { form.timerResponse.Tick(); }, {"zmodem 6", " ", "zmodem 5"}, {}},
        {"setesn", true,
         [](formZmodem& form) {
             form.optionProgCode[4]->click();
             form.TxtFilename[4]->setText(QStringLiteral("Z9"));
             form.buttonProgram_Click();
         },
         kZmEsnWrite, [this](formZmodem&) { Reply("OK"); }, {"setesn Z9"},
         {"Electronic Serial Number (ESN) was Programmed Successfully!"}},
        {"closing during a transfer", false,
         [](formZmodem& form) {
             form.buttonProgram_Click();
             form.buttonClose_Click();
         },
         kZmClosing,
         [this](formZmodem& form) {
             line.transferStatus = 0;
             form.timerResponse.Tick();
             line.modem.Flush();
         },
         {"zmodem 6", "go 6"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case leaves the status at an ended transfer; without this, the next transfer
        // would be over at its first tick.
        line.transferStatus = 7;
        formZmodem& form = OpenInBootCode(c.production);
        c.start(form);
        line.modem.Flush();
        // If the step were not under way here, the detour below would prove nothing.
        ASSERT_EQ(form.State(), c.state);
        const std::vector<std::string> sentBefore = line.modem.commands;
        // The raw bytes are kept besides the commands, so that anything sent outside a complete
        // command shows up too.
        const std::string wireBefore = line.wire;

        catalog().Open("PrimaryTextTerminal");
        ProcessEvents();
        ChildForm* terminal = catalog().Existing("PrimaryTextTerminal");
        ASSERT_NE(terminal, nullptr);
        EXPECT_TRUE(InFront(*terminal));
        catalog().Open("formZmodem");
        ProcessEvents();
        EXPECT_TRUE(InFront(form));
        // Delivers any answer that the detour might have set off, so that a late reaction would
        // also show in the comparisons below.
        line.modem.Flush();
        EXPECT_EQ(line.wire, wireBefore);
        EXPECT_EQ(line.modem.commands, sentBefore);
        EXPECT_EQ(form.State(), c.state);

        c.finish(form);
        line.modem.Flush();
        EXPECT_EQ(line.modem.commands, c.sentAtTheEnd);
        EXPECT_EQ(messages.Texts(), c.boxes);

        terminal->Unload(UnloadMode::MDIForm);
        // The closing case has already unloaded the window by its own finish; the other cases
        // leave it open for this line.
        if (form.loaded) form.Unload(UnloadMode::MDIForm);
        ProcessEvents();
        messages.messages.clear();
        line.modem.AnswerOnce("getesn", {"E12345"});
    }
}

TEST_F(FirmwareWindowTest, BootCodeThatDoesNotStartIsReported)
{
    line.modem.silent = true;
    catalog().Open("formZmodem");
    ProcessEvents();
    formZmodem& form = Window();
    EXPECT_EQ(form.State(), kZmBootWait);
    EXPECT_FALSE(form.buttonProgram->isEnabled());
    // The code switch window is in front: the window's own time-out waits.
    form.timerResponse.Tick();
    EXPECT_TRUE(messages.messages.empty());

    // The switch gives up: the window says so and closes.
    auto& codeSwitch = *qobject_cast<formSWMode*>(catalog().Form("formSWMode"));
    // The switch gives up on its fourth tick, after three resends; 10 is merely an upper limit for
    // the loop.
    for (int i = 0; i < 10 && codeSwitch.loaded; ++i) codeSwitch.timerResponse.Tick();
    ProcessEvents();
    // The switch window's own message comes first. The firmware window then learns of the failure,
    // adds its message and unloads.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"ZELT Not Responding to Version Request!",
                                                          "Application Code could not be started!"}));
    EXPECT_FALSE(form.loaded);
}

TEST_F(FirmwareWindowTest, ClosingWhileTheCodeSwitchRunsReportsNoFailure)
{
    line.modem.silent = true;
    catalog().Open("formZmodem");
    ProcessEvents();
    // Unloading while still waiting must take the code switch window along, and the switch that
    // ends this way must not be reported as a failure.
    Window().Unload();
    ProcessEvents();
    EXPECT_FALSE(catalog().IsLoaded("formSWMode"));
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace zelt
