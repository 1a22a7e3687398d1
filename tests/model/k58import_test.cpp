/*
 * Checks ImportOldModemFile, which reads an old unit's key=value text file into a ConfigV1Record,
 * along with helpers for range codes, baud rates and dates. A test writes a file into a temporary
 * folder, imports it and compares the record, whole or field by field. Two rules run through the
 * cases: plain fields keep their earlier value when a key is missing or unreadable, while mapped
 * fields and switches fall back to a fixed value. The fixture sets the locale, config folder and
 * range table before each test and resets them afterwards, because the date order, folder and
 * table steer the result.
 */
#include "core/appfolders.h"
#include "core/localeinfo.h"
#include "model/k58import.h"
#include "model/radspecs.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zelt {
namespace {

using test::TempDir;

// A model 6 unit's file as the older programs write it: CR LF line ends and
// the timing keys padded with blanks in front.
const char* const kModel6File =
    "[HV-5190]\r\n"
    "EEProm Version=7\r\n"
    "Product Model=6\r\n"
    "Code Version=3.12\r\n"
    "EEProm Writes=142\r\n"
    "ID Number=1234567\r\n"
    "Radio Type Code=720112\r\n"
    "Radio Range Code=9\r\n"
    "Lowest Frequency=403.500000\r\n"
    "Data Baud Rate=19200\r\n"
    "BT Filter=0.5\r\n"
    "Data Bits=8\r\n"
    "Repeater Mode=DISABLED\r\n"
    "PTT Watchdog=ENABLED\r\n"
    "Diagnostic Gateway=ENABLED\r\n"
    "Extended Turnoff=DISABLED\r\n"
    "Data Level=HIGH\r\n"
    "Data Stop Bits=1\r\n"
    "Dynamic RSSI=ENABLED\r\n"
    "Xtal Compatibility=DISABLED\r\n"
    "Transmitter=ENABLED\r\n"
    "Receiver=ENABLED\r\n"
    "K58SH Base Configuration=DISABLED\r\n"
    "K58S Back Compatibility=ENABLED\r\n"
    "RSSI Low=-110\r\n"
    "RSSI High=-95\r\n"
    "PTT Timeout Sec=30.5\r\n"
    "Setup date was=12/03/2001\r\n"
    "Comment=Pump station 4, north tank\r\n"
    "         T1 Time @4800=12\r\n"
    "Extended T1 Time @4800=40\r\n"
    "         T2 Time @4800=6\r\n"
    "Extended T2 Time @4800=20\r\n"
    "   Clamping Time @4800=3\r\n"
    "         T1 Time @9600=10\r\n"
    "Extended T1 Time @9600=35\r\n"
    "         T2 Time @9600=5\r\n"
    "Extended T2 Time @9600=18\r\n"
    "   Clamping Time @9600=2\r\n"
    "         T1 Time @19200=8\r\n"
    "Extended T1 Time @19200=30\r\n"
    "         T2 Time @19200=4\r\n"
    "Extended T2 Time @19200=16\r\n"
    "   Clamping Time @19200=1\r\n"
    "         T1 Time @N9600=11\r\n"
    "Extended T1 Time @N9600=36\r\n"
    "         T2 Time @N9600=7\r\n"
    "Extended T2 Time @N9600=19\r\n"
    "   Clamping Time @N9600=4\r\n"
    "Transmit Channel1=403.125000\r\n"
    "Receiver Channel1=413.125000\r\n"
    "Transmit Power Channel1=80\r\n"
    "Transmit Channel2=403.250000\r\n"
    "Receiver Channel2=413.250000\r\n"
    "Transmit Power Channel2=60\r\n"
    "Transmit Channel8=404.000000\r\n"
    "Receiver Channel8=414.000000\r\n"
    "Transmit Power Channel8=100\r\n";

class K58ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A decimal point is the starting state; one test switches to a comma and expects the same
        // record.
        SetLocaleSeparators(".", "-");
        // Day first makes 12/03/2001 in the sample file 12 March; month first would make it 3
        // December.
        SetLocaleDateOrder("DMY");
        // File names given without a folder are looked up here. A test that puts a file in it
        // creates the folder first.
        SetConfigFolder(dir.file("config"));
        // Clearing the table means only the two rows filled below can influence a case.
        RadSpecsTable = RadSpecsArray{};
        // Board 0, range 0 begins at 398 MHz. A lowest frequency more than 5 MHz above this, so
        // beyond 403 MHz, marks the unit as above its range.
        RadSpecsTable[static_cast<size_t>(RangeTableIndex(0, 0, 0))].RxHz = 398000000;
        // Range 5 is the fallback when a file gives no usable range code; this row is the one for
        // board 1.
        RadSpecsTable[static_cast<size_t>(RangeTableIndex(1, 5, 0))].RxHz = 150000000;
    }
    void TearDown() override
    {
        // These settings outlive the fixture object, so values left behind would reach whatever
        // test runs next.
        SetLocaleSeparators(".", "-");
        SetLocaleDateOrder("");
        SetConfigFolder("");
        RadSpecsTable = RadSpecsArray{};
    }

    // Calls that leave out the name share one path, so a test that wants two files side by side
    // passes a second name.
    std::string Write(const std::string& text, const std::string& name = "unit.k58")
    {
        const std::string path = dir.file(name);
        TempDir::WriteFile(path, text);
        return path;
    }

    // Imports a file of the given lines (section header added) into the record.
    ConfigV1Record Import(const std::string& lines, ConfigV1Record record = {})
    {
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return a record. The record arrives by value, so the caller's starting
        // copy stays unchanged for later comparison.
        EXPECT_TRUE(ImportOldModemFile(record, Write("[HV-5190]\r\n" + lines)));
        return record;
    }

    // What the sample file must give when read into a default record. Other tests use it as an
    // already filled record, to see which fields an import keeps and which it resets.
    static ConfigV1Record ExpectedModel6()
    {
        ConfigV1Record r;
        r.EepromVersion = 7;
        r.ProductModel = 6;
        r.CodeVersionMajor = 3;
        // The fraction of 3.12 counted in ten-thousandths: 0.12 * 10000 = 1200.
        r.CodeVersionMinor = 1200;
        r.EepromWrites = 142;
        r.IdNumber = 1234567;
        // Code 720112 gives board type 0 with half-channel 1, and range code 9 on that board is
        // range 0.
        r.RadioType = 0;
        r.HalfChannel = 1;
        r.RadioRange = 0;
        r.LowestFreqAboveRange = true; // 403.5 MHz > 398 MHz + 5 MHz
        // K58S compatibility is on while Xtal and K58SH are off, which gives mode 0.
        r.CompatMode = 0;
        // On model 6 the codes are 0 for 4800, 1 for 9600, 2 for 19200 and 3 for N9600.
        r.DataBaudCode = 2;
        r.BtFilterHalf = true;
        r.PttWatchdog = true;
        r.DiagnosticGateway = true;
        r.DataLevelChanged = true;
        r.DynamicRssi = true;
        r.K58SBackCompat = true;
        // Raw values are dBm plus 130: -110 gives 20, and the high limit of -95 gives 35.
        r.RssiLowRaw = 20;
        r.RssiHighRaw = 35;
        r.PttTimeoutSec = 30.5f;
        r.SetupDate = {2001, 3, 12};
        r.Comment = "Pump station 4, north tank";
        // The slots follow the model's rate codes, here 4800, 9600, 19200 and N9600. No key fills
        // the fifth slot, so it stays 0.
        r.T1Time = {12, 10, 8, 11, 0};
        r.ExtendedT1Time = {40, 35, 30, 36, 0};
        r.T2Time = {6, 5, 4, 7, 0};
        r.ExtendedT2Time = {20, 18, 16, 19, 0};
        r.ClampingTime = {3, 2, 1, 4, 0};
        // Transmit frequency first, then receive, both in Hz: 403.125 MHz becomes 403125000. The
        // power goes to TxPower instead, so the third member stays 0.
        r.Channels[0] = {403125000, 413125000, 0};
        r.Channels[1] = {403250000, 413250000, 0};
        r.Channels[7] = {404000000, 414000000, 0};
        // Channels 3 to 7 are not in the file, so their powers stay at the default 0.
        r.TxPower = {80, 60, 0, 0, 0, 0, 0, 100};
        return r;
    }

    TempDir dir;
};

TEST_F(K58ImportTest, ReadsARealisticFileWithOrWithoutBlanksBeforeKeys)
{
    ConfigV1Record record;
    record.RadioExtra2 = 9; // cleared by the import
    ASSERT_TRUE(ImportOldModemFile(record, Write(kModel6File)));
    EXPECT_EQ(record, ExpectedModel6());

    // The same file with the blanks at the start of each line taken out.
    std::string unpadded;
    for (const char c : std::string_view(kModel6File)) {
        // Drops a whole run of blanks: a skipped blank leaves the newline as the last character
        // kept, so the next blank meets the same condition. Blanks inside a line, as in the
        // comment text, survive.
        if (c == ' ' && !unpadded.empty() && unpadded.back() == '\n') continue;
        unpadded += c;
    }
    // Proves that the stripping changed something; otherwise the second import would merely repeat
    // the first.
    ASSERT_NE(unpadded, kModel6File);
    ConfigV1Record other;
    ASSERT_TRUE(ImportOldModemFile(other, Write(unpadded, "unpadded.k58")));
    EXPECT_EQ(other, ExpectedModel6());
}

// The sample has fractions in the code version, filter, timeout and frequencies, so a reader that
// expected the locale's comma would not arrive at this record.
TEST_F(K58ImportTest, ReadsNumbersWrittenWithAPointUnderACommaLocale)
{
    SetLocaleSeparators(",", "-");
    ConfigV1Record record;
    ASSERT_TRUE(ImportOldModemFile(record, Write(kModel6File)));
    EXPECT_EQ(record, ExpectedModel6());
}

// A failed import returns false and changes nothing, whether the name is empty, the file is absent
// or the path is a folder.
TEST_F(K58ImportTest, MissingFileLeavesTheRecordAlone)
{
    ConfigV1Record record = ExpectedModel6();
    EXPECT_FALSE(ImportOldModemFile(record, ""));
    EXPECT_FALSE(ImportOldModemFile(record, dir.file("none.k58")));
    EXPECT_FALSE(ImportOldModemFile(record, dir.path()));
    // The folder has to exist before a file can be written into it.
    std::filesystem::create_directories(dir.file("config"));
    TempDir::WriteFile(dir.file("config/bare.k58"), "[HV-5190]\r\nEEProm Version=9\r\n");
    EXPECT_EQ(record, ExpectedModel6());
    // A name without a folder is looked for where the program keeps its files.
    EXPECT_TRUE(ImportOldModemFile(record, "bare.k58"));
    // The version moves from 7 to 9, which shows that the bare name led to the file in the config
    // folder.
    EXPECT_EQ(record.EepromVersion, 9);
}

// Imports a file without any keys over a filled record. The ID, comment, timings, channels and
// similar fields keep their values, while mapped fields and switches are reset.
TEST_F(K58ImportTest, MissingKeysKeepValuesOrTakeTheirFixedDefaults)
{
    ConfigV1Record before = ExpectedModel6();
    // The last three of these differ from the defaults expected below, so a reset can be told
    // apart from a field left alone. Board type and half-channel behave otherwise: without a code
    // in the file they are rebuilt from the record, and type 1 with half-channel 2 comes back as
    // it was.
    before.RadioType = 1;
    before.HalfChannel = 2;
    before.XtalCompatibility = true;
    before.TransmitterDisabled = true;
    before.RssiLowRaw = 40;
    const ConfigV1Record record = Import("", before);

    ConfigV1Record expected = before;
    expected.RadioRange = 5; // code 5 on the VHF board
    expected.LowestFreqAboveRange = false;
    // With none of the three compatibility keys present, the mode is 2.
    expected.CompatMode = 2;
    expected.DataBaudCode = 1; // 9600 on model 6
    // Some defaults are on: a file without these keys gives a 0.5 filter, a running PTT watchdog
    // and dynamic RSSI.
    expected.BtFilterHalf = true;
    expected.NineDataBits = false;
    expected.RepeaterMode = false;
    expected.PttWatchdog = true;
    expected.DiagnosticGateway = false;
    expected.ExtendedTurnoff = false;
    expected.DataLevelChanged = false;
    expected.TwoStopBits = false;
    expected.DynamicRssi = true;
    expected.XtalCompatibility = false;
    expected.TransmitterDisabled = false;
    expected.ReceiverDisabled = false;
    expected.K58SHBaseConfig = false;
    expected.K58SBackCompat = false;
    expected.RssiLowRaw = 15; // -115 dBm
    expected.RssiHighRaw = 15;
    EXPECT_EQ(record, expected);
}

// Each row sets the record's own board type and half-channel first, to separate what the file's
// code overrides from what is derived from the record.
TEST_F(K58ImportTest, RadioTypeCodesAndRangeCodes)
{
    struct Case {
        const char* lines;
        int32_t startType, startHalf;
        int32_t type, half, range;
    };
    // Codes 7204, 720112 and 720120 are board type 0 with half-channel 0, 1 and 2; 7214, 721112
    // and 721120 are the same for type 1. Unknown text such as 7204x gives type 0, half-channel 1.
    // The range code is then read for the resulting board: 9 is range 0 on type 0, but on type 1
    // it is unknown and becomes 5.
    const Case cases[] = {
        {"Radio Type Code=721112\r\nRadio Range Code=12\r\n", 0, 0, 1, 1, 6},
        {"Radio Type Code=7214\r\nRadio Range Code=10\r\n", 0, 0, 1, 0, 4},
        {"Radio Type Code=7214\r\nRadio Range Code=9\r\n", 0, 0, 1, 0, 5},
        {"Radio Type Code=721120\r\nRadio Range Code=13\r\n", 0, 0, 1, 2, 7},
        {"Radio Type Code=7204\r\nRadio Range Code=4\r\n", 1, 1, 0, 0, 5},
        {"Radio Type Code=720120\r\nRadio Range Code=100\r\n", 1, 1, 0, 2, 9},
        {"Radio Type Code=720112\r\nRadio Range Code=9\r\n", 1, 1, 0, 1, 0},
        {"Radio Type Code=720112\r\nRadio Range Code=0\r\n", 1, 1, 0, 1, 1},
        {"Radio Type Code=7204x\r\n", 1, 0, 0, 1, 5},
        {"Radio Type Code=721112 \r\n", 0, 0, 1, 1, 5}, // blanks around a value do not count
        // No code in the file: the record's own code, "7211" for the VHF board
        // without a channel variant, which is no code at all.
        {"", 1, 0, 0, 1, 5},
        {"", 1, 2, 1, 2, 5},
        {"", 1, 1, 1, 1, 5},
        {"", 0, 2, 0, 2, 5},
        {"", 0, 0, 0, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ConfigV1Record start;
        start.RadioType = c.startType;
        start.HalfChannel = c.startHalf;
        const ConfigV1Record r = Import(c.lines, start);
        EXPECT_EQ(r.RadioType, c.type);
        EXPECT_EQ(r.HalfChannel, c.half);
        EXPECT_EQ(r.RadioRange, c.range);
    }
}

TEST_F(K58ImportTest, MapOldRangeCodeByBoard)
{
    // Board 0 raises codes 0 to 4 by one and leaves 5 to 8 alone, so 4 and 5 both end at 5. Code 9
    // is range 0 and 100 is range 9; the other values tried, a negative one included, give 5.
    const int16_t uhf[][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 5}, {6, 6}, {7, 7},
                              {8, 8}, {9, 0}, {10, 5}, {100, 9}, {-1, 5}, {32767, 5}};
    for (const auto& m : uhf) EXPECT_EQ(MapOldRangeCode(0, m[0]), m[1]) << m[0];
    // Board 1 lowers codes 10 to 13 by 6, so 12 gives 6. Codes on either side of that span give 5.
    const int16_t vhf[][2] = {{10, 4}, {11, 5}, {12, 6}, {13, 7}, {9, 5}, {14, 5}, {100, 5}};
    for (const auto& m : vhf) EXPECT_EQ(MapOldRangeCode(1, m[0]), m[1]) << m[0];
    // An unknown board gets range 5 whatever the code: 12 would be 6 on board 1.
    EXPECT_EQ(MapOldRangeCode(2, 0), 5);
    EXPECT_EQ(MapOldRangeCode(-1, 12), 5);
}

TEST_F(K58ImportTest, DataBaudOfTheRecordsRateCode)
{
    struct Case {
        int16_t eepromVersion, productModel, code;
        int32_t baud;
    };
    // The same code means different rates by model: 2 is 19200 on model 6 but 2400 on model 12.
    // Codes outside 0 to 3, and a version and model that do not belong together, give 0.
    const Case cases[] = {
        {7, 6, 0, 4800},  {7, 6, 2, 19200}, {7, 6, 3, 9600},  {6, 12, 1, 9600}, {6, 12, 2, 2400},
        {2, 4, 0, 1200},  {3, 4, 3, 9600},  {0, 0, 1, 0},     {7, 6, 4, 0},     {7, 6, -1, 0},
        {5, 6, 1, 0}, // a version the model does not have
    };
    for (const Case& c : cases) {
        ConfigV1Record record;
        record.EepromVersion = c.eepromVersion;
        record.ProductModel = c.productModel;
        record.DataBaudCode = c.code;
        EXPECT_EQ(OldModemDataBaud(record), c.baud) << c.eepromVersion << "/" << c.productModel << "/" << c.code;
    }
    // As the file says it: 19200 for a model 6 unit.
    ConfigV1Record imported;
    ASSERT_TRUE(ImportOldModemFile(imported, Write(kModel6File)));
    EXPECT_EQ(OldModemDataBaud(imported), 19200);
}

// Each row carries its own check, so one table can cover fields of different types. Every import
// here starts from a default record.
TEST_F(K58ImportTest, MappedValues)
{
    struct Case {
        const char* lines;
        std::function<bool(const ConfigV1Record&)> check;
    };
    // A rate the model lacks takes its 9600 code: 1 on models 6 and 12, 3 on model 4. RSSI is dBm
    // plus 130, held within 0 to 85: -20 gives 110, so 85, and -131 gives -1, so 0. 32767 ends at
    // 0 too, as a 16-bit sum would: 32897 wraps to -32639. Switch words match by letter case, so
    // "Transmitter=enabled" turns the transmitter off. Xtal outranks K58S when both are enabled.
    const Case cases[] = {
        {"Product Model=6\r\nData Baud Rate=19200\r\n", [](auto& r) { return r.DataBaudCode == 2; }},
        {"Product Model=6\r\nData Baud Rate=4800\r\n", [](auto& r) { return r.DataBaudCode == 0; }},
        {"Product Model=6\r\nData Baud Rate=2400\r\n", [](auto& r) { return r.DataBaudCode == 1; }},
        {"Product Model=12\r\nData Baud Rate=19200\r\n", [](auto& r) { return r.DataBaudCode == 1; }},
        {"Product Model=12\r\nData Baud Rate=2400\r\n", [](auto& r) { return r.DataBaudCode == 2; }},
        {"Product Model=12\r\nData Baud Rate=4800\r\n", [](auto& r) { return r.DataBaudCode == 0; }},
        {"Product Model=4\r\nData Baud Rate=19200\r\n", [](auto& r) { return r.DataBaudCode == 3; }},
        {"Product Model=4\r\nData Baud Rate=1200\r\n", [](auto& r) { return r.DataBaudCode == 0; }},
        {"Product Model=4\r\nData Baud Rate=2400\r\n", [](auto& r) { return r.DataBaudCode == 1; }},
        {"Product Model=4\r\nData Baud Rate=4800\r\n", [](auto& r) { return r.DataBaudCode == 2; }},
        {"Product Model=4\r\nData Baud Rate=38400\r\n", [](auto& r) { return r.DataBaudCode == 3; }},
        {"RSSI Low=-115\r\nRSSI High=-20\r\n", [](auto& r) { return r.RssiLowRaw == 15 && r.RssiHighRaw == 85; }},
        {"RSSI Low=40\r\nRSSI High=-131\r\n", [](auto& r) { return r.RssiLowRaw == 85 && r.RssiHighRaw == 0; }},
        {"RSSI Low=-32768\r\nRSSI High=32767\r\n", [](auto& r) { return r.RssiLowRaw == 0 && r.RssiHighRaw == 0; }},
        {"BT Filter=0.50\r\n", [](auto& r) { return r.BtFilterHalf; }},
        {"BT Filter=0.5001\r\n", [](auto& r) { return !r.BtFilterHalf; }},
        {"BT Filter=0.3\r\n", [](auto& r) { return !r.BtFilterHalf; }},
        {"Data Bits=9\r\nData Stop Bits=2\r\n", [](auto& r) { return r.NineDataBits && r.TwoStopBits; }},
        {"Data Bits=7\r\nData Stop Bits=1\r\n", [](auto& r) { return !r.NineDataBits && !r.TwoStopBits; }},
        {"Code Version=3.12\r\n", [](auto& r) { return r.CodeVersionMajor == 3 && r.CodeVersionMinor == 1200; }},
        {"Code Version=2.00005\r\n", [](auto& r) { return r.CodeVersionMajor == 2 && r.CodeVersionMinor == 0; }},
        {"Code Version=4\r\n", [](auto& r) { return r.CodeVersionMajor == 4 && r.CodeVersionMinor == 0; }},
        {"Transmitter=DISABLED\r\nReceiver=DISABLED\r\n",
         [](auto& r) { return r.TransmitterDisabled && r.ReceiverDisabled; }},
        {"Transmitter=enabled\r\nReceiver=ENABLED\r\n",
         [](auto& r) { return r.TransmitterDisabled && !r.ReceiverDisabled; }},
        {"Repeater Mode=enabled\r\nData Level=normal\r\n",
         [](auto& r) { return !r.RepeaterMode && r.DataLevelChanged; }},
        {"Xtal Compatibility=ENABLED\r\nK58S Back Compatibility=ENABLED\r\n",
         [](auto& r) { return r.CompatMode == 1 && r.XtalCompatibility && r.K58SBackCompat; }},
        {"Xtal Compatibility=ENABLED\r\n", [](auto& r) { return r.CompatMode == 1 && !r.K58SBackCompat; }},
        {"K58S Back Compatibility=ENABLED\r\n", [](auto& r) { return r.CompatMode == 0 && !r.XtalCompatibility; }},
        {"K58SH Base Configuration=ENABLED\r\n", [](auto& r) { return r.CompatMode == 2 && r.K58SHBaseConfig; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        EXPECT_TRUE(c.check(Import(c.lines)));
    }
}

// A mapped key whose value does not convert takes its own default, never the
// number of an earlier key.
TEST_F(K58ImportTest, UnreadableMappedValuesTakeTheirDefaults)
{
    // The earlier numbers make a leftover visible: 12 carried over into RSSI Low would give 142,
    // held to 85, where the default is 15.
    const ConfigV1Record r = Import("Product Model=12\r\n"
                                    "Radio Type Code=720112\r\n"
                                    "Radio Range Code=none\r\n"
                                    "Data Baud Rate=fast\r\n"
                                    "BT Filter=half\r\n"
                                    "Data Bits=70000\r\n"
                                    "Data Stop Bits=two\r\n"
                                    "RSSI Low=low\r\n"
                                    "RSSI High=\r\n");
    EXPECT_EQ(r.RadioRange, 5);
    EXPECT_EQ(r.DataBaudCode, 1); // 9600
    EXPECT_TRUE(r.BtFilterHalf);
    EXPECT_FALSE(r.NineDataBits);
    EXPECT_FALSE(r.TwoStopBits);
    EXPECT_EQ(r.RssiLowRaw, 15);
    EXPECT_EQ(r.RssiHighRaw, 15);
}

TEST_F(K58ImportTest, UnreadableOrOversizedValuesKeepTheField)
{
    ConfigV1Record before = ExpectedModel6();
    // Each value is either no number or date, or too large for its field: 3000000000 exceeds a
    // signed 32-bit count, 1e40 exceeds a float, 40000 exceeds 16 bits, and 5000 and -2200 MHz
    // leave the signed 32-bit range once in Hz. Product Model stays 6, so the T1 key for 4800 is
    // still one that this model reads.
    const ConfigV1Record r = Import("EEProm Version=seven\r\n"
                                    "Product Model=99999\r\n"
                                    "Code Version=v3\r\n"
                                    "EEProm Writes=3000000000\r\n"
                                    "ID Number=x\r\n"
                                    "PTT Timeout Sec=1e40\r\n"
                                    "Setup date was=31/02/2001\r\n"
                                    "         T1 Time @4800=40000\r\n"
                                    "Transmit Channel1=5000\r\n"
                                    "Receiver Channel1=-2200\r\n"
                                    "Transmit Power Channel1=big\r\n",
                                    before);
    EXPECT_EQ(r.EepromVersion, before.EepromVersion);
    EXPECT_EQ(r.ProductModel, before.ProductModel);
    EXPECT_EQ(r.CodeVersionMajor, before.CodeVersionMajor);
    EXPECT_EQ(r.CodeVersionMinor, before.CodeVersionMinor);
    EXPECT_EQ(r.EepromWrites, before.EepromWrites);
    EXPECT_EQ(r.IdNumber, before.IdNumber);
    EXPECT_EQ(r.PttTimeoutSec, before.PttTimeoutSec);
    EXPECT_EQ(r.SetupDate, before.SetupDate);
    EXPECT_EQ(r.T1Time, before.T1Time);
    EXPECT_EQ(r.Channels, before.Channels);
    EXPECT_EQ(r.TxPower, before.TxPower);
}

TEST_F(K58ImportTest, TimingKeysFollowTheProductModel)
{
    // Model 12 has 2400 in slot 2, where model 6 has 19200. Its 19200 key is therefore ignored,
    // and the 99 must not turn up in any slot.
    const ConfigV1Record m12 = Import("Product Model=12\r\n"
                                      "         T1 Time @2400=21\r\n"
                                      "   Clamping Time @N9600=22\r\n"
                                      "         T1 Time @19200=99\r\n");
    EXPECT_EQ(m12.T1Time, (V1RateArray{0, 0, 21, 0, 0}));
    EXPECT_EQ(m12.ClampingTime, (V1RateArray{0, 0, 0, 22, 0}));

    // Model 4 uses keys ending in " Baud", with 1200 in slot 0 and 9600 in slot 3. The 4800 key
    // without that ending is not read.
    const ConfigV1Record m4 = Import("Product Model=4\r\n"
                                     "   Clamping Time @1200 Baud=5\r\n"
                                     "Extended T2 Time @9600 Baud=6\r\n"
                                     "   Clamping Time @4800=99\r\n");
    EXPECT_EQ(m4.ClampingTime, (V1RateArray{5, 0, 0, 0, 0}));
    EXPECT_EQ(m4.ExtendedT2Time, (V1RateArray{0, 0, 0, 6, 0}));
}

TEST_F(K58ImportTest, LowestFrequencyMarksUnitsAboveTheBottomRange)
{
    struct Case {
        const char* lines;
        bool above;
    };
    // The limit is 398 + 5 = 403 MHz and the comparison is strict: 1 Hz more counts, exactly 403
    // does not. It applies to board 0 in range 0 only, so 450 MHz marks neither range 5 nor board
    // 1. A missing or unreadable frequency is replaced by the table's 398 MHz, which is never
    // above the limit.
    const Case cases[] = {
        {"Radio Type Code=7204\r\nRadio Range Code=9\r\nLowest Frequency=403.000001\r\n", true},
        {"Radio Type Code=7204\r\nRadio Range Code=9\r\nLowest Frequency=403.000000\r\n", false},
        {"Radio Type Code=7204\r\nRadio Range Code=9\r\n", false}, // the table's own frequency
        {"Radio Type Code=7204\r\nRadio Range Code=9\r\nLowest Frequency=low\r\n", false},
        {"Radio Type Code=7204\r\nRadio Range Code=9\r\nLowest Frequency=9000\r\n", false}, // beyond 32 bits
        {"Radio Type Code=7204\r\nRadio Range Code=5\r\nLowest Frequency=450\r\n", false},
        {"Radio Type Code=7214\r\nRadio Range Code=9\r\nLowest Frequency=450\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ConfigV1Record start;
        // Starts from the opposite of the expected answer, so an import that left the flag alone
        // would fail in every row.
        start.LowestFreqAboveRange = !c.above;
        start.RadioExtra2 = 3;
        const ConfigV1Record r = Import(c.lines, start);
        EXPECT_EQ(r.LowestFreqAboveRange, c.above);
        EXPECT_EQ(r.RadioExtra2, 0);
    }
}

TEST_F(K58ImportTest, SetupDateFollowsTheLocaleOrder)
{
    struct Case {
        const char* order;
        const char* text;
        bool valid;
        CalendarDate date;
    };
    // A four-digit first part is taken as the year under any order. Two-digit years land in 1999
    // for 99 and in 2029 for 29. A time of day may follow, but other trailing words, mixed
    // separators, a three-digit year or an impossible day are refused.
    const Case cases[] = {
        {"DMY", "12/03/2001", true, {2001, 3, 12}},
        {"MDY", "12/03/2001", true, {2001, 12, 3}},
        {"DMY", "1.2.99", true, {1999, 2, 1}},
        {"MDY", "2-29-2000", true, {2000, 2, 29}},
        {"DMY", "3/12/29 10:22:05 AM", true, {2029, 12, 3}},
        {"DMY", "2001-03-12", true, {2001, 3, 12}},
        {"MDY", "2001/03/12 14:00", true, {2001, 3, 12}},
        {"YMD", "01/03/12", true, {2001, 3, 12}},
        {"MDY", "2/29/2001", false, {}},
        {"MDY", "13/1/2001", false, {}},
        {"DMY", "12/03", false, {}},
        {"DMY", "12/03-2001", false, {}},
        {"DMY", "12/03/2001 noon", false, {}},
        {"DMY", "12/03/201", false, {}},
        {"DMY", "March 12, 2001", false, {}},
        {"DMY", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order << " " << c.text);
        SetLocaleDateOrder(c.order);
        // A marker date that no row contains: after a refused text it must still be there.
        CalendarDate date{1990, 1, 1};
        EXPECT_EQ(ReadLocaleDate(c.text, date), c.valid);
        EXPECT_EQ(date, (c.valid ? c.date : CalendarDate{1990, 1, 1}));
    }
    // A date the import keeps is read back under any order.
    SetLocaleDateOrder("MDY");
    // The stored date is held as year, month and day, so a change of locale order cannot swap its
    // parts. Text from a file is still read by the current order, which makes 12/03/2001 the third
    // of December here.
    ConfigV1Record start;
    start.SetupDate = {2001, 3, 12};
    EXPECT_EQ(IsoDateText(start.SetupDate), "2001-03-12");
    EXPECT_EQ(Import("", start).SetupDate, start.SetupDate);
    EXPECT_EQ(Import("Setup date was=12/03/2001\r\n").SetupDate, (CalendarDate{2001, 12, 3}));
}

} // namespace
} // namespace zelt
