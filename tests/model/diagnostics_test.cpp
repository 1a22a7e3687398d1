/*
 * Follows diagnostic data from raw bytes to readable values: scaling and formatting, splitting of
 * unit IDs, decoding of binary, text and per-station replies, and the building and clearing of
 * RSSI lookup tables. Decoders are given buffers and records prefilled with marker values, so a
 * stray write or a stale byte that gets used shows up. RSSI is held in a raw form offset by 130,
 * so raw 45 stands for -85 dBm, and the conversions and the table tests both rely on that.
 * Separators, data folder and mode flags are shared state that is reset after use.
 */
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "core/profile.h"
#include "model/diagconv.h"
#include "model/diagreply.h"
#include "model/rssitable.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace zelt {
namespace {

TEST(DiagnosticConversions, TextsUnderBothSeparators)
{
    struct Case { std::string (*format)(int16_t); int16_t raw; const char* point; const char* comma; };
    // Volts and watts are raw tenths, so 125 reads 12.5. Temperatures are signed bytes held in a
    // wider type: 251 is 251 - 256 = -5, while 127 stays positive. The two dBm formats differ in
    // their input: one negates a magnitude, so 85 gives -85, and the other subtracts 130 from the
    // raw form, so 45 gives -85.
    const Case cases[] = {
        {FormatVoltsText, 125, "12.5 V", "12,5 V"},
        {FormatVoltsText, 0, "0.0 V", "0,0 V"},
        {FormatVoltsText, 3, "0.3 V", "0,3 V"},
        {FormatBatteryVoltsText, 137, "13.7 V", "13,7 V"},
        {FormatWattsText, 25, "2.5 W", "2,5 W"},
        {FormatTemperatureText, 251, "-5 C", "-5 C"},
        {FormatTemperatureText, 200, "-56 C", "-56 C"},
        {FormatTemperatureText, 127, "127 C", "127 C"},
        {FormatNegRssiText, 85, "-85 dBm", "-85 dBm"},
        {FormatNegRssiText, 0, "0 dBm", "0 dBm"},
        {FormatRssiDbmText, 45, "-85 dBm", "-85 dBm"},
        {FormatRssiDbmText, 130, "0 dBm", "0 dBm"},
        {FormatRssiNumber, 130, "0", "0"},
        {FormatRssiNumber, 150, "20", "20"},
    };
    // Whole-number texts must come out the same under both separators; the tenths must follow the
    // separator in force.
    for (const char* separator : {".", ","}) {
        SetLocaleSeparators(separator, "-");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(separator) + " " + std::to_string(c.raw));
            EXPECT_EQ(c.format(c.raw), *separator == '.' ? c.point : c.comma);
        }
    }
    SetLocaleSeparators(".", "-");
}

TEST(DiagnosticConversions, ValuesLevelsAndQuality)
{
    EXPECT_EQ(TemperatureValue(127), 127);
    EXPECT_EQ(TemperatureValue(128), -128);
    EXPECT_EQ(TemperatureValue(255), -1);
    EXPECT_FLOAT_EQ(VoltsValue(125), 12.5f);
    EXPECT_FLOAT_EQ(WattsValue(3), 0.3f);
    EXPECT_EQ(RssiDbmValue(85), -85);
    // The sign of the input does not matter: the raw value is 130 minus the magnitude, so -85 and
    // 85 both give 45. Nothing is limited here, and 140 gives -10.
    for (auto [dbm, raw] : std::vector<std::pair<int16_t, int16_t>>{{-85, 45}, {85, 45}, {0, 130}, {140, -10}, {-60, 70}}) {
        EXPECT_EQ(RssiDbmToRaw(dbm), raw) << dbm;
    }
    // Quality falls from 100 at raw 45 to 0 at raw 130 and is limited outside that span. Raw 87 is
    // (130 - 87) / 85 = 50.6 percent, rounded to 51.
    for (auto [raw, percent] : std::vector<std::pair<int16_t, int16_t>>{{45, 100}, {130, 0}, {40, 100}, {140, 0}, {87, 51}, {85, 53}}) {
        EXPECT_EQ(SignalQualityPercent(raw), percent) << raw;
    }
}

TEST(SplitUnitId, ShortIdsTruncationAndIdsNoLoopCouldHandle)
{
    struct Case { double id; int16_t shortId; bool truncated; };
    // The short ID is the remainder after division by 1024, with any fraction dropped: 3000000000
    // leaves 512, and 1536.5 leaves 512 as well. An ID from 0 to 1023 is not truncated, and -1
    // passes through unchanged.
    const Case cases[] = {
        {1023, 1023, false}, {1024, 0, true}, {4294967295.0, 1023, true}, {2147483648.0, 0, true},
        {3000000000.0, 512, true}, {0, 0, false}, {1536.5, 512, true}, {1e300, 0, true},
        {-1, -1, false}, {4294967296.0 * 1024 + 7, 7, true},
    };
    for (const Case& c : cases) {
        const ShortUnitId s = SplitUnitId(c.id);
        EXPECT_EQ(s.ShortId, c.shortId) << c.id;
        EXPECT_EQ(s.Truncated, c.truncated) << c.id;
    }
    EXPECT_EQ(SplitUnitId(std::numeric_limits<double>::infinity()).ShortId, 0);
    EXPECT_FALSE(SplitUnitId(std::numeric_limits<double>::quiet_NaN()).Truncated);
    // The text starts with a two-character prefix, a plus sign and a blank for a truncated ID or
    // two blanks otherwise, so both kinds line up.
    EXPECT_EQ(ShortUnitIdText(SplitUnitId(3000000000.0)), "+ 512");
    EXPECT_EQ(ShortUnitIdText(SplitUnitId(7)), "  7");
}

TEST(DiagnosticsReply, BinaryAndTextForms)
{
    std::vector<int16_t> image(42);
    // The thirty values come as three sets of ten, with the set as the second index: element 0
    // lands in Values[0][0] and element 29 in Values[9][2].
    for (int i = 0; i < 30; ++i) image[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    // The counts follow the values, high byte first: the 1 at index 32 is worth 256, while the 9
    // at 37 and the 255 at 41 are the low bytes of their counts.
    image[30] = 0; image[31] = 0; image[32] = 1; image[33] = 0;
    image[37] = 9; image[41] = 255;
    DiagnosticsRecord record;
    record.Values[4][3] = 77;
    EXPECT_TRUE(DecodeDiagnosticsReply(record, image));
    EXPECT_EQ(record.Values[0][0], 1);
    EXPECT_EQ(record.Values[9][2], 30);
    EXPECT_EQ(record.Values[4][3], 77); // set 3 is never written
    EXPECT_EQ(record.Status, 0);
    EXPECT_EQ(record.PreambleGood, 256);
    EXPECT_EQ(record.PreambleTotal, 9);
    EXPECT_EQ(record.PreambleDcd, 255);

    // An empty reply (current battery voltage 0) changes nothing.
    const DiagnosticsRecord before = record;
    // The 99s would alter the record if any of them were decoded; the zero at index 2 alone makes
    // the reply count as empty.
    std::vector<int16_t> empty(42, 99);
    empty[2] = 0;
    EXPECT_FALSE(DecodeDiagnosticsReply(record, empty));
    EXPECT_EQ(record, before);

    // The 31-byte text form: status byte, no counts even over a stale buffer.
    std::vector<int16_t> buffer(42, 200);
    const int32_t found = HexTextToBytes(buffer, "01 02 7D 04 05 78 14 55 19 02 "
                                                 "00 00 70 00 00 70 10 40 00 00 "
                                                 "00 00 80 00 00 80 20 60 20 05 03", 0);
    // The decoder is told this size. Without it, the 200s left behind the 31 bytes could be taken
    // for preamble counts.
    ASSERT_EQ(found, kDiagnosticsTextReplySize);
    DiagnosticsRecord text;
    DecodeDiagnosticsReply(text, buffer, found);
    EXPECT_EQ(text.Status, 3);
    EXPECT_EQ(text.Values[2][0], 0x7D);
    EXPECT_EQ(text.PreambleGood, 0);
    EXPECT_EQ(text.PreambleTotal, 0);
    EXPECT_EQ(text.PreambleDcd, 0);
}

// The status reply line: the hex pairs after "REPLY AS ", decoded only when
// there are exactly the 31 of the text form.
TEST(DiagnosticsReply, StatusReplyLine)
{
    const std::string values = "01 02 7d 04 05 78 14 55 19 02 00 00 70 00 00 70 10 40 00 00 "
                               "00 00 80 00 00 80 20 60 20 05 03";
    struct Case {
        std::string line;
        bool decoded;
    };
    // The pairs are counted, not the characters, so single hex digits are accepted. Adding " 07"
    // makes 32 pairs and cutting the last three characters leaves 30; both are refused.
    const Case cases[] = {
        {"REPLY AS " + values, true},
        {"ACK REPLY AS " + values, true}, // what comes before the reply's text is not read
        {"REPLY AS 1 2 7D 4 5 78 14 55 19 2 0 0 70 0 0 70 10 40 0 0 0 0 80 0 0 80 20 60 20 5 3", true},
        {"REPLY AS " + values + " 07", false},
        {"REPLY AS " + values.substr(0, values.size() - 3), false},
        {"REPLY AB " + values, false},
        {"REPLY AS", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<int16_t> bytes(129, -7);
        DiagnosticsRecord record;
        // A refused line must leave the record alone, so 99 has to survive; an accepted one
        // replaces it with the last byte, 3.
        record.Status = 99;
        EXPECT_EQ(DecodeStatusReplyLine(c.line, bytes, record), c.decoded);
        EXPECT_EQ(record.Status, c.decoded ? 3 : 99);
        EXPECT_EQ(record.Values[2][0], c.decoded ? 0x7D : 0);
    }

    // No byte is stored beyond the buffer, and a short buffer decodes nothing.
    std::vector<int16_t> storage(12, -7);
    DiagnosticsRecord record;
    // The span covers ten of the twelve elements. The tenth pair, 02, is still stored at index 9,
    // and index 10 keeps its marker.
    EXPECT_FALSE(DecodeStatusReplyLine("REPLY AS " + values, ByteImage(storage).first(10), record));
    EXPECT_EQ(storage[10], -7);
    EXPECT_EQ(storage[9], 2);
    EXPECT_EQ(record, DiagnosticsRecord{});
}

TEST(StationStats, PresenceFlagsAndFixedEntrySize)
{
    // An entry takes nine elements whatever its flags say: the flag byte, the ID high byte first,
    // then six readings. In the first entry 3 * 256 + 255 gives ID 1023, and its readings are
    // ignored because their flags are clear.
    const std::vector<int16_t> image{
        1, 3, 255, 10, 20, 30, 40, 50, 60,    // ID only
        255, 0, 7, 85, 251, 125, 4, 25, 3,    // everything, truncated
        0, 9, 9, 9, 9, 9, 9, 9, 9,            // nothing
        0x0A, 0, 5, 80, 0, 120, 0, 0, 0,      // RSSI and battery, no ID
    };
    std::vector<StationStatsRecord> stations(3);
    DecodeStationStats(stations, image, 4); // one more than the array holds
    EXPECT_EQ(stations[0].UnitId, 1023);
    EXPECT_EQ(stations[0].Truncated, 0);
    EXPECT_EQ(stations[0].Rssi, kAbsentValue);
    EXPECT_EQ(stations[0].ReversePower, kAbsentValue);
    EXPECT_EQ(stations[1], (StationStatsRecord{1, 7, 85, 251, 125, 4, 25, 3}));
    EXPECT_EQ(stations[2], StationStatsRecord{});

    std::vector<StationStatsRecord> one(1);
    // Element 27 starts the fourth entry, as 3 * 9 = 27. Flags 0x0A select the first and third
    // readings, 80 and 120. Without an ID the truncation mark is -1 too, not 0.
    DecodeStationStats(one, std::span<const int16_t>(image).subspan(27), 1);
    EXPECT_EQ(one[0], (StationStatsRecord{-1, -1, 80, kAbsentValue, 120, kAbsentValue, kAbsentValue, kAbsentValue}));
}

// Points the data folder into a temporary directory so that debug dumps stay out of the real one.
// Folder and mode flags outlive a test, so TearDown clears both; otherwise debug mode would leak
// into the test that expects no dump.
class RssiTableTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataFolder(dir.file("data")); }
    void TearDown() override
    {
        SetDataFolder("");
        SetModeFlags(false, false, false);
    }
    test::TempDir dir;
};

// Builds a point set from pairs of RSSI magnitude and A/D value, in the order given. The caller
// must not pass more pairs than the set has points; points without a pair keep their defaults.
RssiPointSet Points(std::vector<std::pair<int16_t, int16_t>> pairs)
{
    RssiPointSet p;
    for (size_t i = 0; i < pairs.size(); ++i) {
        p.RssiValues[i] = pairs[i].first;
        p.AdValues[i] = pairs[i].second;
    }
    return p;
}

TEST_F(RssiTableTest, BuildsTheLookupFromSortedOrUnsortedPoints)
{
    const RssiPointSet sorted = Points({{10, 20}, {20, 40}, {30, 60}, {40, 80}, {50, 100}, {60, 120}});
    const RssiPointSet shuffled = Points({{60, 120}, {10, 20}, {30, 60}, {20, 40}, {50, 100}, {40, 80}});
    RssiTable a, b;
    BuildRssiTable(a, sorted, false);
    // The date is read after the first build, so if midnight passes in between the table's ID is
    // one day behind; the check below allows for that.
    const int32_t today = DaysSince2000Today();
    BuildRssiTable(b, shuffled, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(shuffled.RssiValues[0], 60) << "the caller's set keeps its order";
    EXPECT_TRUE(a.RssiTableValid);
    EXPECT_GE(a.RssiTableId, today - 1);
    EXPECT_LE(a.RssiTableId, today);
    // On these points RSSI is half the A/D value. A lookup entry spans four A/D values, so the
    // magnitude grows by 2 and the stored value falls by 2 per entry. It levels off at 45, the raw
    // form of -85 dBm.
    std::vector<int16_t> expected;
    for (int v = 129; v >= 49; v -= 2) expected.push_back(static_cast<int16_t>(v)); // entries 0..40
    expected.push_back(47);
    expected.push_back(46);
    while (expected.size() < 64) expected.push_back(45);
    EXPECT_EQ(std::vector<int16_t>(a.RssiLookup.begin(), a.RssiLookup.end()), expected);
    EXPECT_FALSE(std::filesystem::exists(dir.file("data"))) << "no trace outside debug mode";
}

TEST_F(RssiTableTest, DebugDumpOfTheStartUpCall)
{
    SetModeFlags(true, true, true);
    RssiTable table;
    // The points are left at their defaults, which makes the table flat: magnitude 85 throughout
    // the rows checked, and 130 - 85 = 45 once converted.
    BuildRssiTable(table, RssiPointSet{}, true);
    const std::string file = RssiDebugFileName();
    EXPECT_EQ(file, dir.file("data/rssi_tbl.ini"));
    for (const char* section : {"Raw RSSI Pts", "Sorted RSSI Pts"}) {
        EXPECT_EQ(ReadProfileString(section, "RSSI Pt 5", "", file), "000 -> -130");
        EXPECT_EQ(ReadProfileString(section, "A/D Pt 0", "", file), "000");
    }
    const std::string row16 = "085,085,085,085,085,085,085,085,085,085,085,085,085,085,085,085";
    EXPECT_EQ(ReadProfileString("Raw RSSI Table", "Row0F", "", file), row16);
    EXPECT_EQ(ReadProfileString("RSSI Table", "Row00", "", file), "045,045,045,045,045,045,045,045,045,045,045,045,045,045,045,045");
    // Compression turns 16 rows of 16 entries into 8 rows of 8, so Row07 is the last one and
    // asking for Row08 returns the default.
    EXPECT_EQ(ReadProfileString("Compressed and Converted RSSI Table", "Row07", "", file), "045,045,045,045,045,045,045,045");
    EXPECT_EQ(ReadProfileString("Compressed and Converted RSSI Table", "Row08", "none", file), "none");
    EXPECT_EQ(table.RssiLookup[63], 45);
}

TEST_F(RssiTableTest, DebugDumpNeverFollowsALink)
{
    test::RecordingMessageService messages;
    SetModeFlags(true, true, true);
    // The folder must exist before the link can be placed where the dump would be written.
    std::filesystem::create_directories(dir.file("data"));
    const std::string elsewhere = dir.file("elsewhere.ini");
    test::TempDir::WriteFile(elsewhere, "keep me");
    ASSERT_EQ(symlink(elsewhere.c_str(), RssiDebugFileName().c_str()), 0);
    RssiTable table;
    BuildRssiTable(table, RssiPointSet{}, true);
    EXPECT_EQ(test::TempDir::ReadFile(elsewhere), "keep me");
    EXPECT_TRUE(table.RssiTableValid) << "the table is built all the same";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The RSSI table debug file " + RssiDebugFileName() +
                                                         " could not be written: it is not an ordinary file."});
}

TEST(ClearRssiTable, EmptiesOneTableOrNothing)
{
    // Both tables are filled with different values, so clearing the wrong one would be noticed.
    // Selector 0 clears the main table, 1 the temporary one, and 2 must change nothing.
    EepromParmsRecord filled;
    filled.RssiTableValid = filled.RssiTempTableValid = true;
    filled.RssiTableId = filled.RssiTempTableId = 9000;
    filled.RssiLookup.fill(50);
    filled.RssiTempTable.fill(60);

    EepromParmsRecord r = filled;
    ClearRssiTable(r, 2);
    EXPECT_EQ(r, filled);
    ClearRssiTable(r, 0);
    EXPECT_FALSE(r.RssiTableValid);
    EXPECT_EQ(r.RssiTableId, 0);
    EXPECT_EQ(r.RssiLookup[10], 0);
    EXPECT_EQ(r.RssiTempTable[10], 60);
    ClearRssiTable(r, 1);
    EXPECT_FALSE(r.RssiTempTableValid);
    EXPECT_EQ(r.RssiTempTableId, 0);
    EXPECT_EQ(r.RssiTempTable[10], 0);
}

} // namespace
} // namespace zelt
