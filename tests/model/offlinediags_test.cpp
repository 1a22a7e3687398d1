// The offline diagnostics data: reply collection, station counts, the master
// RSSI lookup and the report's lines.
#include "model/offlinediags.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelt {
namespace {

StationStatsRecord Station(int32_t shortId, int16_t truncated, int16_t rssi)
{
    StationStatsRecord s;
    s.UnitId = shortId;
    s.Truncated = truncated;
    s.Rssi = rssi;
    return s;
}

TEST(OfflineDiags, MasterRssiMatchesShortIdAndTruncatedFlag)
{
    // The lookup compares an ID's low ten bits and whether the ID is above 1023: 1200 is 1024 +
    // 176, so it finds the truncated entry for 176. An ID of 0 must not take the entry of 1024,
    // which shares short ID 0 but is truncated, and 4294967295, whose low bits are 1023, must not
    // take the slot holding -1.
    UnitDiagRecord unit;
    unit.stations[0] = Station(176, 1, 70); // 1200, or any truncated ID with short ID 176
    unit.stations[1] = Station(176, 0, 71); // 176 itself
    unit.stations[2] = Station(0, 1, 72);   // 1024
    unit.stations[3] = Station(-1, -1, 73); // no ID
    unit.stationCount = 4;
    struct Case {
        double localId;
        int16_t rssi;
    } const cases[] = {{1200, 70}, {176, 71}, {1024, 72}, {0, -1}, {4294967295.0, -1}, {177, -1}};
    for (const Case& c : cases) EXPECT_EQ(FindMasterRssi(unit, c.localId), c.rssi) << c.localId;

    unit.stationCount = 1; // only the unit's own listed stations count
    EXPECT_EQ(FindMasterRssi(unit, 176), -1);
}

TEST(OfflineDiags, StationCountIsWholeEntriesAtMostThirtyThree)
{
    // An entry takes 9 bytes and an incomplete one is not counted: 8 bytes give 0, 144 give 16.
    // From 297 bytes, 33 * 9, the count stays at 33, and a negative length gives 0.
    const std::pair<int32_t, int16_t> cases[] = {{0, 0},     {8, 0},     {9, 1},      {144, 16},         {297, 33},
                                                 {298, 33},  {1025, 33}, {70000, 33}, {2147483647, 33}, {-5, 0}};
    for (const auto& [bytes, stations] : cases) EXPECT_EQ(StationCountOfReply(bytes), stations) << bytes;
}

TEST(OfflineDiags, ReplyKeepsItsCapacityAndCountsTheRest)
{
    OfflineReply reply;
    std::vector<int16_t> record(250, 0x1A5); // only the low byte is kept
    for (int n = 0; n < 5; ++n) reply.Append(record);
    // Count goes on past the capacity, 5 * 250 = 1250, while the stored bytes stop there. Index
    // 1024 lies in the fifth record, which spans 1000 to 1249, so a record that does not fit whole
    // is still stored as far as it goes.
    EXPECT_EQ(reply.Count(), 1250);
    EXPECT_EQ(reply.Bytes().size(), static_cast<size_t>(kOfflineReplyCapacity));
    EXPECT_EQ(reply.Bytes()[1024], 0xA5);

    // A long "NS" reply fills the 33 stations and no more.
    UnitDiagRecord unit;
    TakeStatisticsReply(unit, reply);
    EXPECT_TRUE(unit.statisticsValid);
    EXPECT_EQ(unit.stationCount, kUnitStations);
    reply.Clear();
    EXPECT_EQ(reply.Count(), 0);
}

TEST(OfflineDiags, RefusedDiagnosticsLeaveTheUnitAlone)
{
    OfflineReply reply;
    std::vector<int16_t> bytes(42, 7);
    bytes[2] = 0; // no current battery reading
    reply.Append(bytes);
    UnitDiagRecord unit;
    // A refusal has to come before anything is copied, so the unit still equals a fresh record
    // although the other 41 bytes held values.
    EXPECT_FALSE(TakeDiagnosticsReply(unit, reply));
    EXPECT_FALSE(unit.diagnosticsValid);
    EXPECT_EQ(unit.diagnostics, DiagnosticsRecord{});
}

TEST(OfflineDiags, UnitIdText)
{
    // Leading blanks are skipped and digits are taken up to the first other character, so 12ab
    // gives 12. Text without a leading number, a negative number or one past 32 bits gives 0.
    const std::pair<const char*, double> cases[] = {{"65535", 65535},       {"  1200", 1200}, {"12ab", 12},
                                                    {"", 0},                {"x1", 0},        {"4294967295", 4294967295.0},
                                                    {"4294967296", 0},      {"-5", 0}};
    for (const auto& [text, value] : cases) EXPECT_EQ(UnitIdTextValue(text), value) << text;
}

TEST(OfflineDiags, ReportBlockLinesUnderTheHeader)
{
    std::vector<UnitDiagRecord> units(3);
    units[0].diagnosticsValid = true;
    units[0].unitId = 1200;
    units[0].masterRssi = -1;
    auto& high = units[0].diagnostics.Values;
    // The report prints column 2 of these rows. Voltages and powers are in tenths, 25 giving 2.5
    // W; the temperature is a signed byte, 236 - 256 = -20; and RSSI is kept positive, 85 printing
    // as -85 dBm.
    high[2][2] = 125; // battery 12.5 V
    high[3][2] = 50;  // analog 5.0 V
    high[5][2] = 33;  // not in the report
    high[6][2] = 236; // -20 C
    high[7][2] = 85;
    high[8][2] = 25;
    high[9][2] = 3;
    units[0].diagnostics.PreambleGood = 4294967295.0;
    units[0].diagnostics.PreambleTotal = 12;
    units[0].diagnostics.PreambleDcd = 0;
    units[1].unitId = 65535; // never answered: no line
    units[2] = units[0];
    units[2].unitId = 65534;
    units[2].masterRssi = 85;

    std::vector<size_t> written;
    const std::string block =
        OfflineReportBlock(LocalDateTime{2024, 3, 5, 9, 7, 3}, units, [&](size_t k) { written.push_back(k); });
    const std::string line0 =
        "      1200  ---- dBm   12.5 V  5.0 V   -20 C   -85 dBm   2.5 W  0.3 W  4294967295          12           0";
    const std::string line2 =
        "     65534   -85 dBm   12.5 V  5.0 V   -20 C   -85 dBm   2.5 W  0.3 W  4294967295          12           0";
    EXPECT_EQ(line0.size(), kOfflineReportHeader.size());
    EXPECT_EQ(block, "09:07:03  03/05/2024\r\n" + std::string(kOfflineReportHeader) + "\r\n" + line0 + "\r\n" +
                         line2 + "\r\n\r\n\r\n");
    // The callback gets indexes into the units passed in, so the silent unit 1 leaves a gap.
    EXPECT_EQ(written, (std::vector<size_t>{0, 2}));

    units[0].masterRssi = 29; // below 30 reads as unknown
    EXPECT_EQ(FormatReportLine(units[0]).substr(10, 10), "  ---- dBm");
    units[0].masterRssi = 30;
    EXPECT_EQ(FormatReportLine(units[0]).substr(10, 10), "   -30 dBm");
}

} // namespace
} // namespace zelt
