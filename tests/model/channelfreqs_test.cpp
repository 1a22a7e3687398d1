/*
 * Runs ValidateChannelFreqs over one configuration in its two modes: reporting, which shows
 * messages and leaves the record alone, and quiet correction, which changes the record and shows
 * nothing. Each test breaks a few channels of a valid record, then checks the result code, the
 * exact messages and the corrected frequencies. Three rules are covered: restricted bands, working
 * range and channel raster. The board tables and the band list are globals, which the fixture sets
 * up before each test and clears afterwards.
 */
#include "model/channelfreqs.h"

#include "model/rangetables.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

using test::RecordingMessageService;

// A report result of -1 means no violation. Otherwise it names the channel and direction: the
// channel index for transmit, the index plus 8 for receive, so 8 is receive on channel 1 and 12 is
// receive on channel 5. Messages number the channels from 1.
class ChannelFreqsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset first, so the two board tables are filled into an otherwise default record
        // whatever ran before.
        DefaultTransceiverCopy = TransceiverRecord{};
        InitInfo7204(DefaultTransceiverCopy);
        InitInfo7214(DefaultTransceiverCopy);
        // Lower edge, upper edge and the distance a corrected frequency keeps from the band: 50
        // kHz above it is 406.15 MHz, 50 kHz below it is 405.95 MHz.
        RestrictedBands = {{406000000, 406100000, 50000}};
        // UHF range 2 (406..422 MHz), every channel valid.
        record.Eeprom.RadioType = 0;
        record.Eeprom.RadioRange = 2;
        // Steps of 12.5 and 6.25 kHz keep every channel on the 6.25 kHz raster, and all
        // frequencies stay clear of the restricted band.
        for (int c = 0; c < kChannelCount; ++c) {
            record.Flash.Channel[c].RxFrequency = 410000000 + c * 12500;
            record.Flash.Channel[c].TxFrequency = 415000000 + c * 6250;
        }
    }
    void TearDown() override
    {
        // Both globals outlive the fixture and would otherwise reach later tests in the same
        // process.
        DefaultTransceiverCopy = TransceiverRecord{};
        RestrictedBands.clear();
    }

    // Report mode: the result, and the record must stay as it was.
    int16_t Report()
    {
        // Validation takes the record by reference, so it works on a copy that can be compared
        // with the untouched original.
        ConfigRecord copy = record;
        const int16_t result = ValidateChannelFreqs(copy, true);
        EXPECT_EQ(copy, record);
        return result;
    }

    // Quiet-correct mode on a copy: nothing may be shown.
    int16_t Correct(ConfigRecord& corrected)
    {
        corrected = record;
        // Counted rather than expected to be empty, because messages from an earlier Report() may
        // still be in the list.
        const size_t shown = messages.messages.size();
        const int16_t result = ValidateChannelFreqs(corrected, false);
        EXPECT_EQ(messages.messages.size(), shown);
        return result;
    }

    // Band and range findings share the Critical icon but differ in their title, so the caller
    // passes it.
    static Message Critical(const std::string& text, const char* title)
    {
        return {text, title, MessageIcon::Critical, MessageButtons::Ok, 0};
    }
    // Raster findings carry no icon, and their title does not vary.
    static Message NoIcon(const std::string& text)
    {
        return {text, "Invalid Frequency!", MessageIcon::None, MessageButtons::Ok, 0};
    }

    RecordingMessageService messages;
    ConfigRecord record;
};

TEST_F(ChannelFreqsTest, ValidConfigurationPassesQuietly)
{
    EXPECT_EQ(Report(), -1);
    EXPECT_TRUE(messages.messages.empty());
    ConfigRecord corrected;
    EXPECT_EQ(Correct(corrected), -1);
    EXPECT_EQ(corrected, record);
}

TEST_F(ChannelFreqsTest, RestrictedBand)
{
    record.Flash.Channel[0].RxFrequency = 406050000;
    EXPECT_EQ(Report(), 8);
    EXPECT_EQ(messages.messages,
              (std::vector<Message>{Critical("Rx Frequency (406.050000 MHz) for Channel 1 is in a Restricted Frequency "
                                             "Band (406.000000 - 406.100000 MHz).",
                                             "Invalid Frequency!")}));

    // Moved just above the band, which lies inside 406..422 MHz.
    ConfigRecord corrected;
    // A band correction by itself does not count in the result, which stays -1 although the record
    // was changed.
    EXPECT_EQ(Correct(corrected), -1);
    EXPECT_EQ(corrected.Flash.Channel[0].RxFrequency, 406150000);

    // Above the band is beyond the record's own upper limit: just below it.
    record.Eeprom.MinFrequency = 400000000;
    record.Eeprom.MaxFrequency = 406100000;
    // The new limits are 400 to 406.1 MHz, so all channels move to 405 MHz; otherwise their 410
    // and 415 MHz would add range violations of their own.
    for (ChannelRecord& channel : record.Flash.Channel) channel = {405000000, 405000000, 0};
    record.Flash.Channel[0].RxFrequency = 406050000;
    EXPECT_EQ(Correct(corrected), -1);
    EXPECT_EQ(corrected.Flash.Channel[0].RxFrequency, 405950000);

    // Transmit side: the code is the channel index.
    record.Flash.Channel[0].RxFrequency = 405000000;
    // Exactly the lower edge of the band, which already counts as inside.
    record.Flash.Channel[6].TxFrequency = 406000000;
    messages.messages.clear();
    EXPECT_EQ(Report(), 6);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Tx Frequency (406.000000 MHz) for Channel 7 is in a "
                                                          "Restricted Frequency Band (406.000000 - 406.100000 MHz)."}));
}

TEST_F(ChannelFreqsTest, OutOfRangeEndsTheChannelLoopButNotTheRasterPass)
{
    record.Flash.Channel[0].RxFrequency = 405000000;  // too low
    record.Flash.Channel[0].TxFrequency = 430000000;  // never checked in report mode
    record.Flash.Channel[1].RxFrequency = 406050000;  // restricted: never checked in report mode
    record.Flash.Channel[2].TxFrequency = 415003125;  // off the raster
    // The code belongs to the range violation on channel 1. The raster finding on channel 3 is
    // shown but does not replace it.
    EXPECT_EQ(Report(), 8);
    EXPECT_EQ(messages.messages,
              (std::vector<Message>{
                  Critical("Rx Frequency (405.000000 MHz) for Channel 1 is out of Working Range (too LOW)!",
                           "Frequency Out Of Range!"),
                  NoIcon("Tx Frequency (415.003125 MHz) for Channel 3 is NOT on a 6.25 kHz Channel Spacing."),
              }));

    ConfigRecord corrected;
    // Correction does not stop at the first range violation: both directions of channel 1 are
    // brought to the nearest limit, and channels 2 and 3 are still treated. Range and raster
    // corrections make the result 0.
    EXPECT_EQ(Correct(corrected), 0);
    EXPECT_EQ(corrected.Flash.Channel[0].RxFrequency, 406000000);
    EXPECT_EQ(corrected.Flash.Channel[0].TxFrequency, 422000000);
    EXPECT_EQ(corrected.Flash.Channel[1].RxFrequency, 406150000);
    EXPECT_EQ(corrected.Flash.Channel[2].TxFrequency, 415000000);
}

TEST_F(ChannelFreqsTest, ResultNamesTheFirstViolationUnlessARangeViolationFollows)
{
    // The upper edge of the band counts as inside too.
    record.Flash.Channel[1].TxFrequency = 406100000; // restricted, code 1
    record.Flash.Channel[4].RxFrequency = 410001000; // off the raster, code 12
    EXPECT_EQ(Report(), 1);
    EXPECT_EQ(messages.messages.size(), 2u);

    // Channel 4 comes after the band finding on channel 2, yet its range code 3 replaces the
    // earlier code 1. The raster finding on channel 5 is still listed last.
    record.Flash.Channel[3].TxFrequency = 423000000; // too high, code 3
    messages.messages.clear();
    EXPECT_EQ(Report(), 3);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{
                  "Tx Frequency (406.100000 MHz) for Channel 2 is in a Restricted Frequency Band (406.000000 - "
                  "406.100000 MHz).",
                  "Tx Frequency (423.000000 MHz) for Channel 4 is out of Working Range (too HIGH)!",
                  "Rx Frequency (410.001000 MHz) for Channel 5 is NOT on a 6.25 kHz Channel Spacing.",
              }));
}

TEST_F(ChannelFreqsTest, RestrictedAndOutOfRangeBoth)
{
    // The lower limit is set inside the band, so that 406.0 MHz breaks the band rule and the range
    // rule at once and both messages appear in that order.
    record.Eeprom.MinFrequency = 406050000;
    record.Eeprom.MaxFrequency = 422000000;
    record.Flash.Channel[0].RxFrequency = 406000000;
    EXPECT_EQ(Report(), 8);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].title, "Invalid Frequency!");
    EXPECT_EQ(messages.messages[1].text,
              "Rx Frequency (406.000000 MHz) for Channel 1 is out of Working Range (too LOW)!");

    // The band correction comes first; the range correction overwrites it.
    ConfigRecord corrected;
    EXPECT_EQ(Correct(corrected), 0);
    EXPECT_EQ(corrected.Flash.Channel[0].RxFrequency, 406050000);
}

TEST_F(ChannelFreqsTest, RasterOfEachBoard)
{
    record.Eeprom.RadioRange = 5;
    for (ChannelRecord& channel : record.Flash.Channel) channel = {460000000, 460000000, 0};
    record.Flash.Channel[0].RxFrequency = 450003125;
    EXPECT_EQ(Report(), 8);
    EXPECT_EQ(messages.messages,
              (std::vector<Message>{
                  NoIcon("Rx Frequency (450.003125 MHz) for Channel 1 is NOT on a 6.25 kHz Channel Spacing.")}));
    ConfigRecord corrected;
    EXPECT_EQ(Correct(corrected), 0);
    EXPECT_EQ(corrected.Flash.Channel[0].RxFrequency, 450000000);

    record.Eeprom.RadioType = 1;
    record.Eeprom.RadioRange = 6;
    // 160.0025 MHz is a multiple of 2.5 kHz but not of 6.25 kHz, so the other channels pass only
    // if the raster follows the board type.
    for (ChannelRecord& channel : record.Flash.Channel) channel = {160002500, 160002500, 0};
    record.Flash.Channel[7].TxFrequency = 150001000;
    messages.messages.clear();
    EXPECT_EQ(Report(), 7);
    // The unit is spelled kHZ in this message and kHz in the 6.25 kHz one; the texts are compared
    // exactly.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Tx Frequency (150.001000 MHz) for Channel 8 is NOT on a "
                                                          "2.50 kHZ Channel Spacing."}));
    EXPECT_EQ(Correct(corrected), 0);
    EXPECT_EQ(corrected.Flash.Channel[7].TxFrequency, 150000000);
}

TEST_F(ChannelFreqsTest, OwnLimitsApplyToBothDirectionsOnlyWhenBothAreSet)
{
    // UHF range 1: receive 380..400 MHz, transmit 380..403 MHz.
    record.Eeprom.RadioRange = 1;
    for (ChannelRecord& channel : record.Flash.Channel) channel = {390000000, 390000000, 0};
    record.Flash.Channel[0] = {402000000, 402000000, 0};
    EXPECT_EQ(Report(), 8); // receive too high, transmit fine
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Rx Frequency (402.000000 MHz) for Channel 1 is out of "
                                                          "Working Range (too HIGH)!"}));

    record.Eeprom.MinFrequency = 380000000;
    // With the upper limit still unset, 402 MHz is judged by the table's 400 MHz receive edge.
    EXPECT_EQ(Report(), 8); // one limit alone: still the table's edges

    record.Eeprom.MaxFrequency = 401000000;
    messages.messages.clear();
    EXPECT_EQ(Report(), 8); // both set: the same limits for both directions
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Rx Frequency (402.000000 MHz) for Channel 1 is out of "
                                                          "Working Range (too HIGH)!"}));
    // 400 MHz receive is now within the limits, which leaves the transmit side to decide: 402 MHz
    // would pass the table's 403 MHz edge but exceeds the record's own 401 MHz.
    record.Flash.Channel[0].RxFrequency = 400000000;
    messages.messages.clear();
    // Here 0 is the transmit code of channel 1, not a sign of success.
    EXPECT_EQ(Report(), 0);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Tx Frequency (402.000000 MHz) for Channel 1 is out of "
                                                          "Working Range (too HIGH)!"}));
}

TEST_F(ChannelFreqsTest, BoardOutsideTheTablesHasNoRangeOrRasterCheck)
{
    // The tables have no such board type. The restricted bands do not depend on the board, so
    // channel 2 is still reported as 8 + 1 = 9, while the odd 1.000001 MHz on channel 1 passes.
    record.Eeprom.RadioType = 2;
    record.Flash.Channel[0].RxFrequency = 1000001;
    record.Flash.Channel[1].RxFrequency = 406050000;
    EXPECT_EQ(Report(), 9);
    EXPECT_EQ(messages.messages.size(), 1u);
    ConfigRecord corrected;
    EXPECT_EQ(Correct(corrected), -1);
    EXPECT_EQ(corrected.Flash.Channel[1].RxFrequency, 406150000);
    EXPECT_EQ(corrected.Flash.Channel[0].RxFrequency, 1000001);
}

TEST_F(ChannelFreqsTest, DefaultChannelFreqsChangesNothing)
{
    ConfigRecord copy = record;
    // The call is expected to be a no-op even on a fully populated record.
    DefaultChannelFreqs(copy);
    EXPECT_EQ(copy, record);
}

} // namespace
} // namespace zelt
