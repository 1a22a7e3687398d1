/*
 * Checks the helpers behind a frequency sweep: decoding a voltage reply, advancing the frequency
 * and rating its progress, and building the text lines for model, serial number and elapsed time.
 * Each test passes arguments in and compares what comes back, so the tests share no state and need
 * no order.
 */
#include "model/quietersweep.h"

#include <gtest/gtest.h>

#include <string>

namespace zelt {
namespace {

TEST(QuieterSweep, TextRepliesReadTheLastThreeCharactersAsHundredthsOfVolts)
{
    struct Case {
        const char* line;
        float volts;
    };
    // The last three characters are taken as one number and divided by 100, so "1.5" gives 0.015.
    // A matching line without a number still gives 0, whereas a line that does not match gives no
    // value at all.
    const Case cases[] = {
        {"rssi voltage: 085", 0.85f},
        {"rssi voltage:070", 0.70f},
        {"rssi voltage: 1.5", 0.015f},
        {"rssi voltage: x12", 0.0f},  // no number where it is read
        {"rssi voltage: 12", 0.12f},  // a blank in front of the digits
        {"rssi voltage: -12", -0.12f},
    };
    for (const Case& c : cases) {
        const std::optional<float> volts = RssiVoltsReading(c.line);
        ASSERT_TRUE(volts.has_value()) << c.line;
        EXPECT_FLOAT_EQ(*volts, c.volts) << c.line;
    }
    EXPECT_FALSE(RssiVoltsReading("RSSI VOLTAGE: 085").has_value()) << "exact case only";
    EXPECT_FALSE(RssiVoltsReading("ACK").has_value());
    EXPECT_FALSE(RssiVoltsReading("").has_value());
    // The volts of "070" meet a trigger of 0.70 exactly.
    EXPECT_GE(*RssiVoltsReading("rssi voltage: 070"), static_cast<float>(0.70));
}

TEST(QuieterSweep, StepsRoundToWholeHertzHalvesToEvenAndTheProgressStaysInBounds)
{
    int64_t hz = 150000000;
    for (const int64_t expected : {150001236, 150002472, 150003708}) {
        // Each result is the next start, so rounding carries along: 150001235.5 becomes 150001236,
        // then 150002471.5 becomes 150002472. A float sum would not do, as floats of this size lie
        // 16 Hz apart.
        hz = NextSweepFrequency(hz, 1235.5f);
        EXPECT_EQ(hz, expected);
    }
    // The halves above all went up; this one, 150001234.5, goes down to the even neighbour.
    EXPECT_EQ(NextSweepFrequency(150000000, 1234.5f), 150001234);

    EXPECT_EQ(SweepPercent(150012500, 150000000, 25000), 50);
    // 27500 of 25000 Hz would be 110 percent, so the result is held at 100.
    EXPECT_EQ(SweepPercent(150027500, 150000000, 25000), 100) << "the step past the stop";
    EXPECT_EQ(SweepPercent(150002500, 150000000, -1000000), 0) << "stop below the start";
    EXPECT_FALSE(SweepPercent(150002500, 150000000, 0).has_value()) << "one frequency: no division";
}

TEST(QuieterSweep, TheSerialNumberStartsInColumn55)
{
    const std::string fits(40, 'M'); // "Model Number: " + 40 = 54 characters
    EXPECT_EQ(ModelSerialLines(fits, "7"), "Model Number: " + fits + "Serial Number: 7\r\n");
    // One character more would push the serial number past column 55, so it moves to a second line
    // behind 54 blanks.
    const std::string longer(41, 'M');
    EXPECT_EQ(ModelSerialLines(longer, "7"),
              "Model Number: " + longer + "\r\n" + std::string(54, ' ') + "Serial Number: 7\r\n");
    EXPECT_EQ(ModelSerialLines("", ""), "Model Number: " + std::string(40, ' ') + "Serial Number: \r\n");
}

TEST(QuieterSweep, TheTestTimeLeavesOutLeadingZeroUnits)
{
    struct Case {
        int64_t seconds;
        const char* line;
    };
    // A blank or a minus sign leads each number, hence the two blanks after "was". Hours do not
    // roll over into days: 90061 is 25 * 3600 + 60 + 1.
    const Case cases[] = {
        {0, "Total test time was  0 seconds"},
        {59, "Total test time was  59 seconds"},
        {60, "Total test time was  1 minutes 0 seconds"},
        {3600, "Total test time was  1 hours 0 minutes 0 seconds"},
        {90061, "Total test time was  25 hours 1 minutes 1 seconds"},
        {-61, "Total test time was -1 minutes-1 seconds"}, // the clock was set back
    };
    for (const Case& c : cases) EXPECT_EQ(TestTimeLine(c.seconds), c.line) << c.seconds;
}

} // namespace
} // namespace zelt
