/*
 * Checks three-point interpolation first, then the same arithmetic fed from the shared
 * RadSpecsTable, then the functions that carry a unit's calibration between records. The
 * interpolation cases pin limits and rounding with worked numbers. The record cases start from
 * Unit(), adjust an expected record by hand and compare whole records, so a field copied by
 * mistake fails as surely as one left out. RadSpecsTable is global, so the test that fills it
 * empties it before and after.
 */
#include "model/calibration.h"

#include "model/interpolation.h"
#include "model/radspecs.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

constexpr std::array<int32_t, 3> kPoints = {406000000, 418000000, 430000000};

TEST(InterpolationTest, ThreePoints)
{
    // Each segment's line also serves one width beyond its outer point: 394 MHz gives 74 - 53 = 21
    // and 442 MHz gives 190 + 63 = 253. The result is then held within 0 to 255, so -83.3 at 410
    // MHz comes out as 0.
    struct Case { int32_t hz; std::array<int16_t, 3> values; std::array<int32_t, 3> points; int16_t result; };
    // Two coinciding points have no slope, so the mean of their values is taken: (90 + 165) / 2 =
    // 127.5 at 420 MHz. In the last case 1 Hz lies below the mid point, which selects the lower
    // pair and gives (16 + 17) / 2 = 16.5.
    const Case cases[] = {
        {406000000, {74, 127, 190}, kPoints, 74},
        {418000000, {74, 127, 190}, kPoints, 127},   // the mid point takes the upper segment
        {430000000, {74, 127, 190}, kPoints, 190},
        {412000000, {74, 127, 190}, kPoints, 100},   // 100.5: halves to even
        {424000000, {74, 127, 190}, kPoints, 158},   // 158.5
        {390000000, {74, 127, 190}, kPoints, 21},    // limited to 394 MHz, one segment width below
        {450000000, {74, 127, 190}, kPoints, 253},   // limited to 442 MHz
        {417000000, {0, 200, 255}, kPoints, 183},    // 200 x 11 MHz does not fit 32 bits
        {380000000, {0, 200, 255}, kPoints, 0},      // limited below
        {442000000, {100, 200, 255}, kPoints, 255},  // 310 limited above
        {410000000, {-100, -50, 0}, kPoints, 0},
        {420000000, {50, 90, 165}, {406000000, 418000000, 418000000}, 128},  // equal points: 127.5 -> 128
        {418000000, {90, 165, 166}, {406000000, 418000000, 418000000}, 166}, // 165.5 -> 166
        {400000000, {90, 165, 166}, {406000000, 418000000, 418000000}, 52},  // below the mid point: lower segment
        {1, {16, 17, 0}, {5, 5, 10}, 16},                                    // 16.5 -> 16
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Interpolate3Point(c.hz, c.values, c.points), c.result) << c.hz;
    }
}

TEST(InterpolationTest, RadioSpecificationPoints)
{
    RadSpecsTable = {};
    for (int point = 0; point < 3; ++point) {
        // Only the three points of board (1, 6) are filled; every other entry stays at 0 Hz for
        // the checks further down.
        RadSpecsPoint& p = RadSpecsTable[static_cast<size_t>(RangeTableIndex(1, 6, point))];
        p.RxHz = 150000000 + point * 12000000;
        p.TxHz = 140000000 + point * 10000000;
    }
    const std::array<int16_t, 3> values = {10, 70, 100};
    EXPECT_EQ(InterpolateRadSpecs(156000000, 1, 6, false, values), 40);
    // The flag selects the transmit points 140, 150 and 160 MHz, so the same 156 MHz now lies in
    // the upper segment: 70 + 30 x 6 / 10 = 88.
    EXPECT_EQ(InterpolateRadSpecs(156000000, 1, 6, true, values), 88);
    // A table no file filled (or a board outside it): three points at 0 Hz.
    EXPECT_EQ(InterpolateRadSpecs(156000000, 0, 6, false, values), 85);
    // Above three coinciding points the upper pair decides, again by its mean: (70 + 100) / 2 =
    // 85.
    EXPECT_EQ(InterpolateRadSpecs(156000000, 2, 6, false, values), 85);
    RadSpecsTable = {};
}

TEST(RadSpecsTest, NamesAndNoFactoryDefaultsBeforeStartUp)
{
    EXPECT_EQ(RadioRangeName(0, 2), "7204 Range 2");
    EXPECT_EQ(RadioRangeName(1, 12), "7214 Range 12");
    EXPECT_EQ(RadioRangeName(2, 0), "UnKnown");
    // Point names are padded to five characters, so a label can be appended without a separator.
    EXPECT_EQ(PointName(0) + "Rx Frequency", "Low  Rx Frequency");
    EXPECT_EQ(PointName(1), "Mid  ");
    EXPECT_EQ(PointName(2), "High ");
    EXPECT_EQ(PointName(3), "UnKnown");
    // Holds only as long as nothing run earlier in the same process has set the defaults.
    EXPECT_FALSE(RadSpecsDefaults.has_value());
}

// Fields that could be mistaken for one another hold different values, so a copy from the wrong
// one shows up in the comparisons.
EepromParmsRecord Unit()
{
    EepromParmsRecord u;
    u.SerialNumber = "123456";
    u.RadioType = 1;
    u.RadioRange = 6;
    u.EepromMapRevision = 1;
    u.BoardRevision = 4;
    u.SynthesizerType = 3;
    u.OvervoltageSet = 99;
    u.RxFrequency = {150000000, 162000000, 174000000};
    u.TxFrequency = {151000000, 163000000, 175000000};
    u.MinFrequency = 150000000;
    u.MaxFrequency = 174000000;
    u.HundredsSettings = {1600, 1500, 400, 300};
    u.FrontEndAdj = {10, 20, 30};
    u.ModAdj = {40, 50, 60};
    u.PowerAdj = {70, 80, 90};
    u.DeviationAdj = {100, 110, 120};
    u.DeviationFreq = {1000, 2000, 3000};
    u.RssiTableValid = true;
    u.RssiTableId = 5;
    u.RssiLookup.fill(33);
    u.RssiTempTableId = 777;
    u.RssiTempTable.fill(44);
    return u;
}

TEST(CalibrationTest, CopyToTransceiverRecord)
{
    TransceiverRecord t;
    t.RangeTable.fill({1, 1});
    t.OvervoltageSet = 15;
    t.MinFrequency = 450000000;
    t.MaxFrequency = 470000000;
    t.RssiTempTableId = 9000;
    t.RssiTempTable.fill(7);
    t.FreqOffset = 12;
    t.RssiPoint.fill(3);
    // Taken after the filler values are set: whatever is not assigned below must keep them, such
    // as OvervoltageSet 15 against the unit's 99.
    TransceiverRecord expected = t;

    const EepromParmsRecord u = Unit();
    CopyCalibrationToEepromV1(t, u);

    expected.SerialNumber = "123456";
    expected.RadioType = 1;
    expected.RadioRange = 6;
    expected.EepromMapRevision = 1;
    expected.BoardRevision = 4;
    expected.SynthesizerType = 3;
    for (int point = 0; point < 3; ++point) {
        *RangeTableEntry(expected.RangeTable, 1, 6, point) = {u.RxFrequency[point], u.TxFrequency[point]};
    }
    expected.HundredsSettings = u.HundredsSettings;
    expected.FrontEndAdj = u.FrontEndAdj;
    expected.ModAdj = u.ModAdj;
    expected.PowerAdj = u.PowerAdj;
    // The unit's two separate arrays become one array of pairs, adjustment first and frequency
    // second.
    expected.Deviation = {{{100, 1000}, {110, 2000}, {120, 3000}}};
    expected.RssiLookup = u.RssiLookup;
    EXPECT_EQ(t, expected);

    // A board outside the tables: everything but the frequency points.
    EepromParmsRecord odd = u;
    odd.RadioType = 5;
    // Changed so that the second copy leaves a visible trace; the first one already made the other
    // tables equal.
    odd.ModAdj = {1, 2, 3};
    const RangeTableArray before = t.RangeTable;
    CopyCalibrationToEepromV1(t, odd);
    EXPECT_EQ(t.RangeTable, before);
    EXPECT_EQ(t.RadioType, 5);
    EXPECT_EQ(t.ModAdj, odd.ModAdj);
}

TEST(CalibrationTest, AdjustValuesAndCopyBack)
{
    const EepromParmsRecord u = Unit();
    TestAdjustRecord a;
    a.TxHz = 163000000; // the mid transmit point
    a.RxHz = 150000000; // the low receive point
    a.AdjustWord = 9;
    ComputeAdjustValues(a, u);
    // The first three values are looked up at TxHz and the front end value at RxHz, using the
    // frequency points of the unit's own record. Exactly on a point, the table value comes back
    // unchanged.
    EXPECT_EQ(a.ModAdjValue, 50);
    EXPECT_EQ(a.PowerAdjValue, 80);
    EXPECT_EQ(a.DeviationAdjValue, 110);
    EXPECT_EQ(a.FrontEndAdjValue, 10);
    EXPECT_EQ(a.SavedRxHz, 150000000);
    EXPECT_EQ(a.AdjustWord, 0);
    EXPECT_EQ(a.FrontEndAdj, u.FrontEndAdj);
    EXPECT_EQ(a.DeviationAdj, u.DeviationAdj);
    EXPECT_EQ(a.EepromMapRevision, 1);
    EXPECT_EQ(a.RadioType, 1);
    EXPECT_EQ(a.RadioRange, 6);

    a.TxHz = 157000000;
    a.RxHz = 168000000;
    ComputeAdjustValues(a, u);
    // 157 MHz is halfway from 151 to 163, giving (40 + 50) / 2 = 45; 168 MHz is halfway from 162
    // to 174, giving (20 + 30) / 2 = 25.
    EXPECT_EQ(a.ModAdjValue, 45);
    EXPECT_EQ(a.FrontEndAdjValue, 25);

    // The test window changed the tables; the deviation table does not go back.
    a.FrontEndAdj = {11, 21, 31};
    a.ModAdj = {41, 51, 61};
    a.PowerAdj = {71, 81, 91};
    a.DeviationAdj = {0, 0, 0};
    a.RadioRange = 7;
    EepromParmsRecord unit = u;
    CopyCalibrationTables(unit, a);
    EepromParmsRecord expected = u;
    expected.FrontEndAdj = a.FrontEndAdj;
    expected.ModAdj = a.ModAdj;
    expected.PowerAdj = a.PowerAdj;
    expected.RadioRange = 7;
    EXPECT_EQ(unit, expected);
}

} // namespace
} // namespace zelt
