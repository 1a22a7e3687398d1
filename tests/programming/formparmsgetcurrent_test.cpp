/*
 * Drives the window that reads a unit's current parameters against a scripted modem, and checks
 * the commands sent, the messages shown, the stored parameters and what the waiting listeners are
 * told. A test registers a listener and opens the reader through Request, then plays time by hand:
 * NextStep ticks the delay that starts a read, TimeOut ticks the response timer, and both flush
 * the modem afterwards so that its answer is handled before the next check. Listeners write to one
 * shared log, which therefore shows the order of the answers as well as their results.
 */
#include "programming/formparmsgetcurrent.h"

#include "modemfixture.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <functional>

namespace zelt {
namespace {

// A window waiting for the reader's answer; every call is logged by name.
struct Listener : ParmsListener {
    // The log is held by reference, so it must outlive the listener, and listeners given the same
    // log record their calls in one common order.
    Listener(std::string name_, std::vector<std::string>& log_) : name(std::move(name_)), log(log_) {}
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override
    {
        log.push_back(name + (parmsWereFound ? " true" : " false"));
        // Runs after the entry is logged, so whatever the callback sets off, even a nested
        // request, is logged behind this call.
        if (onUpdate) onUpdate();
    }
    std::string name;
    std::vector<std::string>& log;
    // A test sets this to false to play a window that registered and was closed before the answer
    // came.
    bool loaded = true;
    std::function<void()> onUpdate;
};

class ReaderTest : public test::ModemWindowTest {
protected:
    // The reader's timers tick only when a test ticks them: what a test sees
    // never depends on how fast the machine runs it.
    void SetUp() override
    {
        // Switched on before the base fixture is set up and off only after it is torn down, so no
        // timer ticks by itself while the fixture's windows exist.
        FormTimer::SetTicksByHandOnly(true);
        ModemWindowTest::SetUp();
    }
    void TearDown() override
    {
        ModemWindowTest::TearDown();
        FormTimer::SetTicksByHandOnly(false);
    }

    // Fetches the reader without opening it, so that listeners can be registered before a read
    // begins.
    formParmsGetCurrent& Reader()
    {
        auto* form = qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent"));
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // What a window does to ask for the current parameters.
    formParmsGetCurrent& Request(Listener& listener, int mode = -1)
    {
        // The order matters. Unloading a running reader answers the listeners it already has, so
        // the new one is registered only afterwards, or it would be told false at once. The mode
        // is set before the window opens, and the default of -1 leaves the reader's previous mode
        // in place.
        formParmsGetCurrent& reader = Reader();
        if (reader.loaded) reader.Unload();
        reader.RegisterForParms(listener);
        if (mode >= 0) reader.currParmsMode = mode;
        catalog().Open("formParmsGetCurrent");
        ProcessEvents();
        return reader;
    }

    // Starts the step that timerDelay is waiting for and lets the modem answer.
    void NextStep(formParmsGetCurrent& reader)
    {
        // A failed assertion here leaves only this helper, not the calling test, which goes on to
        // its own checks.
        ASSERT_TRUE(reader.timerDelay.Enabled());
        reader.timerDelay.Tick();
        line.modem.Flush();
    }

    // Each tick stands for one silence of the modem. The flush after it lets a command resent by
    // that tick be answered before the next one.
    void TimeOut(formParmsGetCurrent& reader, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            reader.timerResponse.Tick();
            line.modem.Flush();
        }
    }

    // Declared before asker, which takes a reference to it; members are constructed in this order.
    std::vector<std::string> log;
    Listener asker{"asker", log};
};

TEST_F(ReaderTest, ModeZeroReadsTheImageAndThenTheConfiguration)
{
    UserParms.Eeprom.RadioRange = 9; // the EEPROM part of UserParms stays
    formParmsGetCurrent& reader = Request(asker, 0);
    EXPECT_EQ(reader.Caption(), "Read Current Parameters");
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
    EXPECT_EQ(PrimaryPort().GetWorkingBaudRate(), 9600);
    // Opening the window sends nothing; the first command waits for the first tick of timerDelay.
    EXPECT_TRUE(line.modem.commands.empty());

    NextStep(reader);
    EXPECT_EQ(reader.State(), kCurrEeprom);
    EXPECT_EQ(reader.panelPercent->value(), 100);
    EXPECT_EQ(UnitParms.Eeprom, DecodedModemImage().Eeprom);
    // The image alone does not finish mode 0, so the listener hears nothing until the
    // configuration is in too.
    EXPECT_TRUE(log.empty());

    NextStep(reader);
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"MEMREAD 000 180", "GET *"}));
    EXPECT_FALSE(reader.loaded);
    EXPECT_EQ(log, std::vector<std::string>{"asker true"});
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(UserParms.Flash.LongId, 3000000001u);
    EXPECT_EQ(UserParms.Eeprom.RadioRange, 9);
    EXPECT_EQ(DataFileName, dir.file("Site/upload.dat"));
    EXPECT_EQ(main->labelLongID->text(), "3000000001");
    // Answering empties the list: a window that wants another read has to register again.
    EXPECT_EQ(reader.ListenerCount(), 0u);
}

TEST_F(ReaderTest, ImageThatFailsItsChecksumIsReportedOnceABlankOneIsNot)
{
    // Flips four bits of a single byte, enough for the contents to disagree with the stored
    // checksum.
    std::array<uint8_t, 384> damaged = line.modem.image;
    damaged[10] ^= 0x55;
    const std::vector<std::string> reported{"The EEPROM checksum of the unit does not match its contents!"};
    struct Case {
        const char* name;
        std::array<uint8_t, 384> unit;
        int mode;
        std::vector<std::string> texts;
        EepromImageCheck check;
    };
    const std::vector<Case> cases = {
        {"damaged", damaged, kCurrImageAndConfig, reported, EepromImageCheck::Mismatched},
        {"damaged, image only", damaged, kCurrImageOnly, reported, EepromImageCheck::Mismatched},
        {"blank", test::BlankImage(), kCurrImageAndConfig, {}, EepromImageCheck::Blank},
        {"good", test::ModemImage(), kCurrImageOnly, {}, EepromImageCheck::Matched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.modem.image = c.unit;
        messages.messages.clear();
        log.clear();
        formParmsGetCurrent& reader = Request(asker, c.mode);
        NextStep(reader); // the image
        // With the image only, this second tick reads nothing more and closes the reader, which is
        // when the listener is answered.
        NextStep(reader); // the configuration, or the close
        EXPECT_FALSE(reader.loaded);
        EXPECT_EQ(messages.Texts(), c.texts);
        if (!c.texts.empty()) {
            EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Exclamation);
        }
        // The listeners hear as before; the check stays with UnitParms.
        EXPECT_EQ(log, std::vector<std::string>{c.mode == kCurrImageAndConfig ? "asker true" : "asker false"});
        EXPECT_EQ(UnitParms.Eeprom, DecodedModemImage().Eeprom);
        EXPECT_EQ(UnitImageCheck, c.check);
    }
}

// The answer is false although the image arrived, because true stands for a configuration read.
// The reader also stays loaded after the image and needs one more tick to close. The data file
// name and the user's parameters remain untouched.
TEST_F(ReaderTest, ModeOneReadsOnlyTheImageAndAnswersFalse)
{
    formParmsGetCurrent& reader = Request(asker, 1);
    NextStep(reader);
    EXPECT_EQ(UnitParms.Eeprom, DecodedModemImage().Eeprom);
    EXPECT_TRUE(reader.loaded);
    reader.timerDelay.Tick();
    EXPECT_FALSE(reader.loaded);
    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"MEMREAD 000 180"});
    EXPECT_EQ(log, std::vector<std::string>{"asker false"});
    EXPECT_EQ(UserParms.Flash.LongId, 0u);
    EXPECT_EQ(DataFileName, dir.file("Site/Parms.DAT"));
}

TEST_F(ReaderTest, ModeTwoReadsOnlyTheConfigurationAndTheModeIsKept)
{
    formParmsGetCurrent& reader = Request(asker, 2);
    NextStep(reader);
    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"GET *"});
    EXPECT_EQ(log, std::vector<std::string>{"asker true"});
    // No image was requested in this mode, so the EEPROM part still has its default values.
    EXPECT_EQ(UnitParms.Eeprom, ConfigRecord{}.Eeprom);

    // A caller that leaves the mode alone gets the same read again.
    Request(asker);
    NextStep(reader);
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"GET *", "GET *"}));
    EXPECT_EQ(reader.currParmsMode, 2);
}

// With mode 3 the tick starts no read and does not close the window either, so the listener is
// answered only by the cancel.
TEST_F(ReaderTest, AnotherModeBeforeAnyReadSendsNothingUntilCancelled)
{
    formParmsGetCurrent& reader = Request(asker, 3);
    reader.timerDelay.Tick();
    EXPECT_TRUE(line.modem.commands.empty());
    EXPECT_TRUE(reader.loaded);
    reader.buttonCancel_Click();
    EXPECT_EQ(log, std::vector<std::string>{"asker false"});
}

TEST_F(ReaderTest, SilentListingFallsBackToTheConfigurationDump)
{
    line.modem.listing = {};
    // The dump is answered during the flush inside TimeOut, so a single time-out is enough to
    // finish the read.
    line.modem.AnswerOnce("DWC", {"LONG_ID 17", "USE_AUTODEV 1"});
    formParmsGetCurrent& reader = Request(asker, 2);
    NextStep(reader);
    TimeOut(reader);
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"GET *", "DWC 000 130"}));
    EXPECT_EQ(log, std::vector<std::string>{"asker true"});
    EXPECT_EQ(UserParms.Flash.LongId, 17u);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ReaderTest, SilentOrStrayListingFailsAfterThreeDumps)
{
    // A line that names no parameter (an echo, an error text) is no answer.
    for (std::vector<std::string> listing : {std::vector<std::string>{}, {"GET *", "ERROR"}}) {
        SCOPED_TRACE(listing.size());
        line.modem.commands.clear();
        messages.messages.clear();
        log.clear();
        line.modem.listing = listing;
        formParmsGetCurrent& reader = Request(asker, 2);
        NextStep(reader);
        // The first time-out gives up on the listing and sends the first dump, and the next two
        // resend it, which makes three dumps after one "GET *". Only the fourth time-out, below,
        // reports the failure.
        TimeOut(reader, 3);
        EXPECT_EQ(line.modem.commands,
                  (std::vector<std::string>{"GET *", "DWC 000 130", "DWC 000 130", "DWC 000 130"}));
        EXPECT_EQ(main->PanelText(1), "3");
        EXPECT_TRUE(messages.messages.empty());
        TimeOut(reader);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to FLASH Config Read!"});
        EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Critical);
        EXPECT_EQ(messages.messages.at(0).title, "Error");
        EXPECT_EQ(log, std::vector<std::string>{"asker false"});
        EXPECT_EQ(DataFileName, dir.file("Site/Parms.DAT"));
    }
}

// One recognised parameter is enough to make this a partial answer instead of a silence: the
// time-out keeps what came, and the listener hears true in spite of the two messages. The unknown
// name is reported without its value.
TEST_F(ReaderTest, ListingCutShortIsTakenOverAfterItsTimeOut)
{
    line.modem.listing = {"LONG_ID 555", "COMMENT half", "BOGUS 1"};
    formParmsGetCurrent& reader = Request(asker, 2);
    NextStep(reader);
    EXPECT_TRUE(log.empty());
    TimeOut(reader);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"The expected number of parameters were not received!",
                                                          "Unknown Parameters were Found!\r\nBOGUS "}));
    EXPECT_EQ(messages.messages.at(0).title, "Error");
    EXPECT_EQ(log, std::vector<std::string>{"asker true"});
    EXPECT_EQ(UserParms.Flash.LongId, 555u);
    EXPECT_EQ(DataFileName, dir.file("Site/upload.dat"));
    EXPECT_NE(main->labelLongID->text(), "555"); // the unit ID is shown only after a whole listing
}

TEST_F(ReaderTest, LateImageAnswerDuringTheListingIsNoParameter)
{
    // The answer to a resent MEMREAD arrives after "GET *".
    line.modem.held = "MEMREAD";
    formParmsGetCurrent& reader = Request(asker, 0);
    reader.timerDelay.Tick();
    TimeOut(reader);
    // Two answers are held by now, one for each MEMREAD. The first is released and flushed, which
    // completes the image step. The second is released without a flush, so it is delivered only by
    // the flush in NextStep, once "GET *" is already out.
    line.modem.Release();
    line.modem.Flush();
    line.modem.Release();
    NextStep(reader);

    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"MEMREAD 000 180", "MEMREAD 000 180", "GET *"}));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(log, std::vector<std::string>{"asker true"});
    EXPECT_EQ(UserParms.Flash.LongId, 3000000001u);
    EXPECT_EQ(UnitParms.Eeprom, DecodedModemImage().Eeprom);
}

TEST_F(ReaderTest, SilentImageReadIsResentThreeTimesThenReported)
{
    line.modem.silent = true;
    formParmsGetCurrent& reader = Request(asker, 0);
    reader.timerDelay.Tick();
    TimeOut(reader, 3);
    // One first send and three resends make four commands. The fourth time-out sends no more: it
    // reports, answers false and never goes on to the configuration.
    EXPECT_EQ(line.modem.commands, std::vector<std::string>(4, "MEMREAD 000 180"));
    EXPECT_TRUE(reader.loaded);
    TimeOut(reader);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to EEPROM Read!"});
    EXPECT_EQ(log, std::vector<std::string>{"asker false"});
    EXPECT_EQ(line.modem.commands.size(), 4u);
}

TEST_F(ReaderTest, TimersWaitWhileAnotherWindowIsActive)
{
    formParmsGetCurrent& reader = Request(asker, 2);
    catalog().Open("formMdmTimes");
    ProcessEvents();
    reader.timerDelay.Tick();
    EXPECT_TRUE(line.modem.commands.empty());
    // The tick is put off, not used up: the timer stays enabled, so the same step can start once
    // the reader is in front again.
    EXPECT_TRUE(reader.timerDelay.Enabled());
    reader.BringToFront();
    ProcessEvents();
    NextStep(reader);
    EXPECT_EQ(log, std::vector<std::string>{"asker true"});
}

TEST_F(ReaderTest, ListenersAreCalledOnceInOrderWhenLoaded)
{
    Listener closed{"closed", log};
    Listener last{"last", log};
    closed.loaded = false;
    formParmsGetCurrent& reader = Reader();
    EXPECT_TRUE(reader.RegisterForParms(asker));
    reader.RegisterForParms(closed);
    reader.RegisterForParms(asker); // listed once
    reader.RegisterForParms(last);
    // Three are left of four registrations: asker, closed and last, the repeated asker not being
    // counted.
    EXPECT_EQ(reader.ListenerCount(), 3u);
    EXPECT_TRUE(reader.DeRegisterForParms(last));
    EXPECT_FALSE(reader.DeRegisterForParms(last));
    reader.RegisterForParms(last);

    // A new request unloads the running reader first.
    Request(asker, 2);
    Listener second{"second", log};
    Request(second);
    // Unloading for the second request answers asker and last but skips closed, which is not
    // loaded. All three leave the list, so only second is counted next.
    EXPECT_EQ(log, (std::vector<std::string>{"asker false", "last false"}));
    EXPECT_EQ(reader.ListenerCount(), 1u);
    reader.buttonCancel_Click();
    reader.Unload(); // unloading again calls nobody
    EXPECT_EQ(log, (std::vector<std::string>{"asker false", "last false", "second false"}));
}

TEST_F(ReaderTest, ListenerMayCloseOrReopenTheReaderFromItsCallback)
{
    Listener closer{"closer", log};
    formParmsGetCurrent& reader = Reader();
    closer.onUpdate = [&] { reader.Unload(); };
    int reopened = 0;
    asker.onUpdate = [&] {
        // Reopens on the first answer only; otherwise the answer to the new read would start yet
        // another one.
        if (reopened++ == 0) Request(asker, 2);
    };
    reader.RegisterForParms(closer);
    Request(asker, 2);
    reader.buttonCancel_Click();
    // The closer's nested Unload neither calls anyone twice nor keeps asker from its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"closer false", "asker false"}));
    // The new request from the callback stands: its read runs and answers.
    ASSERT_TRUE(reader.loaded);
    EXPECT_EQ(reader.ListenerCount(), 1u);
    NextStep(reader);
    EXPECT_EQ(log, (std::vector<std::string>{"closer false", "asker false", "asker true"}));
}

} // namespace
} // namespace zelt
