/*
 * Drives the window that writes a unit's EEPROM image through a scripted modem and compares the
 * commands sent with images packed independently from the global records. A write sends "?", the
 * image in MEMWRITE blocks, then EEWRITE and MEMRESTORE, with a pause before each of the last two
 * that a test ends by ticking timerDelay. Lost or refused answers are replayed by ticking
 * timerResponse. The copy modes share the same window but only read the unit and merge records.
 * Expected images depend on TransceiverParms and UnitParms as they stand at that moment, so the
 * point at which a test computes them matters.
 */
#include "programming/formparmsrdwr.h"

#include "programming/formparmsgetcurrent.h"

#include "core/appmodes.h"
#include "model/calibration.h"
#include "model/configv1record.h"
#include "model/transceiverrecord.h"
#include "modemfixture.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace zelt {
namespace {

// Gives exactly two upper-case digits from the low eight bits of the value; higher bits are masked
// away, so 360 (0x168) gives "68".
std::string Hex2(int value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The braces build the string from a list of two characters, the high nibble first.
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// The MEMWRITE lines of a whole image, formed here from the bytes.
std::vector<std::string> BlockCommands(const EepromImage& image)
{
    std::vector<std::string> lines;
    // Steps through the image 24 bytes at a time, so 384 bytes make 16 blocks.
    for (int first = 0; first < kEepromImageSize; first += 24) {
        const int count = std::min(24, kEepromImageSize - first);
        // The address has three hex digits: the last one of the high byte, then both of the low
        // byte. For the last block first is 360, so "01" is cut to "1", "68" follows and the count
        // 24 becomes "18", which gives "MEMWRITE 168 18".
        std::string text = "MEMWRITE " + Hex2(first >> 8).substr(1) + Hex2(first & 255) + " " + Hex2(count);
        for (int i = first; i < first + count; ++i) text += " " + Hex2(image[static_cast<size_t>(i)] & 255);
        lines.push_back(text);
    }
    return lines;
}

// Gives TransceiverParms and the unit's record in UnitParms different serial numbers and
// calibration, so that a packed image shows which of the two each part came from.
class EepromWriteTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        ModemWindowTest::SetUp();
        // Kept because the tests, and a mode 9 write itself, change this global record; TearDown
        // puts it back.
        saved = TransceiverParms;
        TransceiverParms = TransceiverRecord{};
        TransceiverParms.SerialNumber = "TP0001";
        TransceiverParms.FrontEndAdj[0] = 17;
        TransceiverParms.RssiTempTable[5] = 99;
        // A value that differs at each index, so that a shifted or partly copied table would show
        // up in the image comparison.
        for (int i = 0; i < kRssiTableSize; ++i) UnitParms.Eeprom.RssiLookup[static_cast<size_t>(i)] = 200 - i;
        UnitParms.Eeprom.SerialNumber = "UNIT42";
        UnitParms.Eeprom.FrontEndAdj[0] = 88;
    }
    void TearDown() override
    {
        TransceiverParms = saved;
        ModemWindowTest::TearDown();
    }

    // OK and the modem's answers up to the pause before EEWRITE.
    formParmsRdWr& WriteBlocks(int mode)
    {
        // Returns with the window still in the pause if the modem acknowledged all blocks; a
        // scripted silence or a question answered with Cancel leaves it in an earlier state or
        // closed.
        formParmsRdWr& form = OpenReadWindow(mode);
        form.buttonOK_Click();
        line.modem.Flush();
        return form;
    }

    // The image the write should carry: TransceiverParms with the unit's RSSI
    // table (and in mode 9 the unit's calibration).
    EepromImage ExpectedImage(int mode)
    {
        // Works on a copy, so computing the expectation does not alter the global that the window
        // will pack. Call it before a mode 9 write, which brings the unit's calibration into
        // TransceiverParms.
        TransceiverRecord record = TransceiverParms;
        record.RssiLookup = UnitParms.Eeprom.RssiLookup;
        if (mode == 9) CopyCalibrationToEepromV1(record, UnitParms.Eeprom);
        EepromImage image{};
        PackEepromV1(image, record);
        return image;
    }

    // The unit's image taken into UnitParms, as the production windows have
    // the current-parameters reader do before they write.
    void ReadUnitImage()
    {
        // The mode is set before the window opens, so that the reader starts out as an image-only
        // read.
        catalog().SetMember("formParmsGetCurrent", "currParmsMode", kCurrImageOnly);
        catalog().Open("formParmsGetCurrent");
        ProcessEvents();
        auto* reader = qobject_cast<formParmsGetCurrent*>(catalog().Existing("formParmsGetCurrent"));
        // A fatal assertion leaves only this helper, not the calling test, which would carry on
        // with whatever UnitParms held before.
        ASSERT_NE(reader, nullptr);
        // The first tick starts the exchange, the flush delivers the modem's answers, and the
        // second tick lets the reader finish and unload itself.
        reader->timerDelay.Tick();
        line.modem.Flush();
        reader->timerDelay.Tick();
        ASSERT_FALSE(reader->loaded);
        ProcessEvents(); // the boxes of the read come on screen
    }

    TransceiverRecord saved;
};

TEST_F(EepromWriteTest, WritesThePackedImageInSixteenBlocksThenCommitsAndRestores)
{
    // Both modes run in one test; the command log is cleared and the expected image computed again
    // on each pass, because the mode 9 write changes TransceiverParms.
    for (int mode : {8, 9}) {
        SCOPED_TRACE(mode);
        line.modem.commands.clear();
        const EepromImage expected = ExpectedImage(mode);
        formParmsRdWr& form = WriteBlocks(mode);
        EXPECT_EQ(form.labelRdWr->text(), mode == 8 ? "Writing \nDefault Parameters to EEPROM..."
                                                    : "Writing \nDefault RSSI Temp Table to EEPROM...");
        EXPECT_EQ(form.Image(), expected);
        const std::vector<std::string> blocks = BlockCommands(expected);
        ASSERT_EQ(blocks.size(), 16u);
        EXPECT_EQ(blocks.back().substr(0, 15), "MEMWRITE 168 18");
        // The window sends "?" ahead of the first block, so the full log at the pause is 17
        // commands.
        std::vector<std::string> sent{"?"};
        sent.insert(sent.end(), blocks.begin(), blocks.end());
        EXPECT_EQ(line.modem.commands, sent);
        EXPECT_EQ(form.State(), kRdWrEeWritePause);
        EXPECT_EQ(form.panelPercent->value(), 100);

        form.timerDelay.Tick();
        line.modem.Flush();
        EXPECT_EQ(line.modem.commands.back(), "EEWRITE");
        EXPECT_EQ(form.State(), kRdWrRestorePause);
        form.timerDelay.Tick();
        line.modem.Flush();
        EXPECT_EQ(line.modem.commands.back(), "MEMRESTORE");
        // One "?", 16 blocks, EEWRITE and MEMRESTORE make 19, so nothing was sent twice.
        EXPECT_EQ(line.modem.commands.size(), 19u);
        // The window closes itself once MEMRESTORE is acknowledged; the form object can still be
        // read after that.
        EXPECT_FALSE(form.loaded);
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(EepromWriteTest, ModeNineCarriesTheUnitsCalibrationModeEightItsOwn)
{
    // Both images are computed before the write, since afterwards TransceiverParms already holds
    // the unit's calibration and the two would no longer show the difference.
    const EepromImage eight = ExpectedImage(8);
    const EepromImage nine = ExpectedImage(9);
    // Without a difference between the images, the comparison below could not tell the modes
    // apart.
    ASSERT_NE(eight, nine);
    EXPECT_EQ(WriteBlocks(9).Image(), nine);
    EXPECT_EQ(TransceiverParms.SerialNumber, "UNIT42");
    // The temperature table is not among the calibration taken over: it keeps the value from
    // SetUp, and only the serial number checked above becomes the unit's.
    EXPECT_EQ(TransceiverParms.RssiTempTable[5], 99);
}

TEST_F(EepromWriteTest, WriteBuiltOnADamagedUnitImageAsksFirstABlankUnitIsWrittenAtOnce)
{
    std::array<uint8_t, 384> damaged = line.modem.image;
    // Flips bits in one byte without sealing the image again, so its stored checksum no longer
    // fits.
    damaged[10] ^= 0x55;
    struct Case {
        const char* name;
        std::array<uint8_t, 384> unit;
        int mode;
        // Empty means that no question may appear, as for a blank unit, which has no contents
        // worth asking about.
        std::optional<MessageAnswer> answer; // the question and its answer
        std::string taken;
    };
    const std::vector<Case> cases = {
        {"damaged, cancelled", damaged, 8, MessageAnswer::Cancel, "RSSI table"},
        {"damaged, confirmed", damaged, 9, MessageAnswer::Ok, "calibration and RSSI table"},
        {"blank, defaults", test::BlankImage(), 8, std::nullopt, ""},
        {"blank, temperature table", test::BlankImage(), 9, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.modem.image = c.unit;
        ReadUnitImage();
        // Drops the boxes that the read itself raised, so that only those of the write are
        // counted.
        messages.messages.clear();
        line.modem.commands.clear();
        if (c.answer) messages.answers = {*c.answer};
        // Computed after the read, which replaced the unit's record in UnitParms, and before the
        // write, which in mode 9 changes TransceiverParms.
        const EepromImage expected = ExpectedImage(c.mode);
        formParmsRdWr& form = WriteBlocks(c.mode);
        if (c.answer) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, "The EEPROM checksum of the unit does not match its contents!\r\n"
                                                 "The image to be written takes the unit's " +
                                                     c.taken + " from it.\r\nDo you want to Proceed?");
            EXPECT_EQ(messages.messages[0].buttons, MessageButtons::OkCancel);
            EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
        // An empty optional never equals a value, so the blank cases take the other branch
        // together with the confirmed one.
        if (c.answer == MessageAnswer::Cancel) {
            EXPECT_EQ(line.modem.commands, std::vector<std::string>{"?"});
            EXPECT_FALSE(form.loaded);
        } else {
            EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "MEMWRITE"), BlockCommands(expected));
            EXPECT_EQ(form.State(), kRdWrEeWritePause);
            // The write is left in its pause before EEWRITE, so the window is closed by hand
            // before the next case opens it again.
            form.Unload();
        }
    }
}

TEST_F(EepromWriteTest, UnacknowledgedBlockIsResentWithTheSameBytes)
{
    // An empty answer list makes the modem stay silent once. Address 030 is hex for 48, the start
    // of the third 24-byte block.
    line.modem.AnswerOnce("MEMWRITE 030", {});
    formParmsRdWr& form = WriteBlocks(8);
    EXPECT_EQ(form.State(), kRdWrWriteBlock);
    // The window waits for each acknowledgement before it sends the next block, so the silent
    // block is the last command in the log.
    const std::string third = line.modem.commands.back();
    EXPECT_EQ(third.substr(0, 12), "MEMWRITE 030");
    form.timerResponse.Tick(); // resent, now acknowledged
    line.modem.Flush();
    EXPECT_EQ(std::count(line.modem.commands.begin(), line.modem.commands.end(), third), 2);
    // The 16 blocks plus the one resend.
    EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "MEMWRITE").size(), 17u);
    EXPECT_EQ(form.State(), kRdWrEeWritePause);
}

TEST_F(EepromWriteTest, SilentBlockEndsWithNotResponding)
{
    // One silence for the first attempt and one for each of the three resends.
    for (int i = 0; i < 4; ++i) line.modem.AnswerOnce("MEMWRITE 000", {});
    formParmsRdWr& form = WriteBlocks(8);
    for (int i = 0; i < 3; ++i) form.timerResponse.Tick();
    const std::vector<std::string> blocks = test::CommandsStartingWith(line.modem.commands, "MEMWRITE");
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(), [&](const std::string& b) { return b == blocks[0]; }));
    EXPECT_EQ(main->PanelText(1), "3");
    EXPECT_TRUE(messages.messages.empty());
    // The fourth timeout finds the resends used up: it reports the error and closes the window
    // instead of sending again.
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to Program!"});
    EXPECT_EQ(messages.messages.at(0).title, "Error");
    EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Critical);
    EXPECT_FALSE(form.loaded);
}

TEST_F(EepromWriteTest, ChecksumFailuresAreRetriedThreeTimes)
{
    struct Case {
        int failures;
        bool succeeds;
    };
    // Three retries follow the first EEWRITE, so three failures still end well on the fourth
    // attempt, while a fourth failure is final.
    for (const Case c : {Case{1, true}, Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.failures);
        line.modem.commands.clear();
        messages.messages.clear();
        for (int i = 0; i < c.failures; ++i) line.modem.AnswerOnce("EEWRITE", {"BAD RF EEPROM CHECKSUM"});
        formParmsRdWr& form = WriteBlocks(8);
        form.timerDelay.Tick();
        line.modem.Flush();
        for (int i = 0; i < c.failures; ++i) {
            // Stops ticking as soon as the window has left the retry state, by success or by
            // giving up.
            if (form.State() != kRdWrChecksumRetry) break;
            form.timerResponse.Tick();
            line.modem.Flush();
        }
        // One failure gives 2 commands and three give 4; four failures would give 5 but are capped
        // at 4.
        EXPECT_EQ(test::CommandsStartingWith(line.modem.commands, "EEWRITE").size(), static_cast<size_t>(std::min(c.failures + 1, 4)));
        if (c.succeeds) {
            EXPECT_EQ(form.State(), kRdWrRestorePause);
            EXPECT_TRUE(messages.messages.empty());
            form.Unload();
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{"RF EEPROM Checksum Failure"});
            EXPECT_EQ(messages.messages.at(0).title, "ZELT");
            EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Critical);
            EXPECT_TRUE(form.loaded);
            // After the final failure the window stays open, and neither timer may lead it on to
            // MEMRESTORE.
            form.timerResponse.Tick();
            form.timerDelay.Tick();
            line.modem.Flush();
            EXPECT_TRUE(test::CommandsStartingWith(line.modem.commands, "MEMRESTORE").empty());
            form.Unload();
        }
    }
}

TEST_F(EepromWriteTest, OneAckAfterEewriteLeavesTheWindowWaiting)
{
    // The scripted modem normally answers EEWRITE with two ACK lines; with just one, the window
    // must not move on to the restore.
    line.modem.AnswerOnce("EEWRITE", {"ACK"});
    formParmsRdWr& form = WriteBlocks(8);
    form.timerDelay.Tick();
    line.modem.Flush();
    form.timerResponse.Tick();
    form.timerDelay.Tick();
    line.modem.Flush();
    EXPECT_EQ(form.State(), kRdWrEeWrite);
    EXPECT_EQ(line.modem.commands.back(), "EEWRITE");
    EXPECT_TRUE(form.loaded);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(EepromWriteTest, MemrestoreAnsweredOtherwiseKeepsTheWindowOpen)
{
    // Anything but the acknowledgement raises the error at once, without a resend, and the window
    // stays open in its restore state.
    line.modem.AnswerOnce("MEMRESTORE", {"ERROR"});
    formParmsRdWr& form = WriteBlocks(8);
    form.timerDelay.Tick();
    line.modem.Flush();
    form.timerDelay.Tick();
    line.modem.Flush();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Unit not responding to MEMRESTORE (Checksum failure)!"});
    EXPECT_EQ(messages.messages.at(0).title, "Error");
    EXPECT_EQ(form.State(), kRdWrMemRestore);
    EXPECT_TRUE(form.loaded);
}

} // namespace
} // namespace zelt

namespace zelt {
namespace {

// Adds the two configuration records the copy modes merge from, both empty at the start, and a
// unit image whose model bytes the window accepts.
class CopyModeTest : public EepromWriteTest {
protected:
    void SetUp() override
    {
        EepromWriteTest::SetUp();
        savedLoaded = LoadedConfigV1;
        savedCurrent = CurrentConfigV1;
        savedProduction = ProductionMode;
        LoadedConfigV1 = ConfigV1Record{};
        CurrentConfigV1 = ConfigV1Record{};
        // A known older-family model in the unit's image header.
        line.modem.image[0] = 2;
        line.modem.image[1] = 4;
        // Sealed again after the header bytes changed, so that the read finds no checksum
        // mismatch.
        test::SealImage(line.modem.image);
    }
    void TearDown() override
    {
        LoadedConfigV1 = savedLoaded;
        CurrentConfigV1 = savedCurrent;
        ProductionMode = savedProduction;
        EepromWriteTest::TearDown();
    }

    ConfigV1Record savedLoaded;
    ConfigV1Record savedCurrent;
    bool savedProduction = false;
};

TEST_F(CopyModeTest, CopyModesLabelAndPrepareTheImageButSendNothing)
{
    {
        // A model byte the window does not accept: the copy stops with a message. The byte is then
        // put back for the runs below.
        line.modem.image[1] = 9;
        test::SealImage(line.modem.image);
        formParmsRdWr& form = OpenReadWindow(2);
        form.buttonOK_Click();
        line.modem.Flush();
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Modem Type is not correct!"});
        form.Unload();
        messages.messages.clear();
        line.modem.image[1] = 4;
        test::SealImage(line.modem.image);
    }
    for (const int mode : {2, 4, 5, 7}) {
        SCOPED_TRACE(mode);
        line.modem.commands.clear();
        formParmsRdWr& form = OpenReadWindow(mode);
        form.buttonOK_Click();
        line.modem.Flush();
        // The copy reads the whole image, 0x180 or 384 bytes from address 000, and then the
        // parameter listing; no MEMWRITE or EEWRITE follows.
        EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"?", "MEMREAD 000 180", "GET *"}));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
        EXPECT_TRUE(form.loaded);
        // The window says that its work is done and that the unit is untouched.
        EXPECT_EQ(form.labelRdWr->text(), "Parameters merged.\nNothing was written to the unit.");
        EXPECT_EQ(form.State(), kRdWrIdle);
        if (mode == 5) {
            EXPECT_EQ(UnitParms.Eeprom, DecodedModemImage().Eeprom);
        }
        // Computed after the copy, from the records as the merge left them. Mode 8 is used for the
        // expectation because the copy modes take only the RSSI table from the unit.
        EXPECT_EQ(form.Image(), ExpectedImage(8));
        EXPECT_FALSE(form.timerResponse.Enabled());
        EXPECT_FALSE(form.timerDelay.Enabled());
        // Even a tick forced on the disabled timer must not send anything, so the count stays at
        // the three read commands.
        form.timerResponse.Tick();
        line.modem.Flush();
        EXPECT_EQ(line.modem.commands.size(), 3u);
        form.Unload();
    }
}

TEST_F(CopyModeTest, CopyModesReportAnImageThatFailsItsChecksumAndGoOn)
{
    std::array<uint8_t, 384> damaged = line.modem.image;
    damaged[10] ^= 0x55; // past the header the copies look at
    struct Case {
        int mode;
        std::array<uint8_t, 384> unit;
    };
    // A blank image is reported like a damaged one here, whereas a write built on a blank unit
    // starts without a question.
    for (const Case& c : {Case{2, damaged}, Case{4, test::BlankImage()}, Case{5, damaged}, Case{7, damaged}}) {
        SCOPED_TRACE(c.mode);
        line.modem.image = c.unit;
        messages.messages.clear();
        formParmsRdWr& form = OpenReadWindow(c.mode);
        form.buttonOK_Click();
        line.modem.Flush();
        EXPECT_EQ(messages.Texts(),
                  std::vector<std::string>{"The EEPROM checksum of the unit does not match its contents!"});
        EXPECT_EQ(messages.messages.at(0).icon, MessageIcon::Exclamation);
        EXPECT_EQ(form.State(), kRdWrIdle); // the copy went on
        EXPECT_EQ(form.labelRdWr->text(), "Parameters merged.\nNothing was written to the unit.");
        form.Unload();
    }
    // Copy Current Parameters took the damaged image into UnitParms: a write
    // built on it will ask.
    EXPECT_EQ(UnitImageCheck, EepromImageCheck::Mismatched);
}

TEST_F(CopyModeTest, IncompatibleSettingsStopInFieldUseAndAskInProduction)
{
    struct Case {
        int mode;
        bool production;
        MessageAnswer answer;
        std::string text;
        // In field use the alert has only an OK button and the copy stops even so; in production
        // the answer decides.
        bool goesOn;
    };
    // What the window shows while the alert is up (and keeps when the copy stops).
    const std::map<int, QString> copying = {{2, "Copying PARMS.DAT to\nParameters..."},
                                            {4, "Copying PARMS.DAT to\nAll Parameters..."},
                                            {5, "Copying \nCurrent Parameters..."},
                                            {7, "Copying PARMS.DAT to \nDefault Parameters..."}};
    const std::string field = "Radio Type Settings are NOT Compatible.\r\nRadio Range Settings are NOT Compatible.\r\n";
    const std::string production =
        "Radio Type Setting is to be changed.\r\nRadio Range Setting is to be changed.\r\nDo you want to Proceed?";
    const std::vector<Case> cases = {
        {2, false, MessageAnswer::Ok, field, false},
        {2, true, MessageAnswer::Ok, production, true},
        {2, true, MessageAnswer::Cancel, production, false},
        {4, false, MessageAnswer::Ok, field, false},
        {4, true, MessageAnswer::Ok, production, true},
        {5, false, MessageAnswer::Ok, field, false},
        {5, true, MessageAnswer::Ok, production, true},
        {7, false, MessageAnswer::Ok, field, false},
        {7, true, MessageAnswer::Cancel, production, false},
    };
    int16_t setting = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The window keeps its merged record between runs: each run meets a
        // setting it does not have yet.
        ++setting;
        // Both sources get the same new values, so every mode meets the conflict whichever record
        // it copies from.
        for (ConfigV1Record* source : {&LoadedConfigV1, &CurrentConfigV1}) {
            source->RadioType = setting;
            source->RadioRange = setting;
        }
        SCOPED_TRACE(c.production);
        ProductionMode = c.production;
        messages.messages.clear();
        messages.answers = {c.answer};
        line.modem.commands.clear();
        formParmsRdWr& form = OpenReadWindow(c.mode);
        form.buttonOK_Click();
        line.modem.Flush();
        SettleBoxes();
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages[0].text, c.text);
        EXPECT_EQ(messages.messages[0].title, "Programming Alert!");
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(messages.messages[0].buttons, c.production ? MessageButtons::OkCancel : MessageButtons::Ok);
        EXPECT_EQ(form.loaded, c.goesOn);
        // A copy that stops keeps the label it had during the alert, even though its window has
        // closed.
        EXPECT_EQ(form.labelRdWr->text(),
                  c.goesOn ? QString("Parameters merged.\nNothing was written to the unit.") : copying.at(c.mode));
        // The alert comes after the unit has been read, so the three read commands are logged
        // whether the copy goes on or stops.
        EXPECT_EQ(line.modem.commands.size(), 3u);
        if (form.loaded) form.Unload();
    }
}

} // namespace
} // namespace zelt
