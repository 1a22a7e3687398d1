/*
 * Checks the files that hold a radio's settings: they are written by the program or laid down by
 * hand in a temporary folder, read into a record and compared with the record expected. In general
 * a value that is missing or does not convert leaves its field alone, either decimal separator is
 * accepted, and a file without a known section is refused. The start-up tests follow the fallback
 * from a named file to the default file to built-in values. Locale, folders, day source, mode
 * flags and tables are process-wide, so the fixture sets them before a test and clears them after
 * it.
 */
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/busypointer.h"
#include "core/localeinfo.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "model/k58import.h"
#include "model/modemparameters.h"
#include "model/parmfiles.h"
#include "model/radspecs.h"
#include "model/rangetables.h"
#include "model/startup.h"
#include "model/rssitable.h"
#include "support/freshaccount.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zelt {
namespace {

using test::TempDir;

class ParmFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLocaleSeparators(".", "-");
        SetProgramFolder(dir.file("program"));
        SetConfigFolder(dir.file("config"));
        SetDataFolder(dir.file("data"));
        // Only the program folder is made. The config and data folders stay absent so that tests
        // can tell whether a write created them, and a test that needs the config folder
        // beforehand makes it itself.
        std::filesystem::create_directories(dir.file("program"));
        // A fixed day number makes the RSSI table's ID predictable: the defaults take it as 9000,
        // which the written test file then shows as Table ID.
        SetDaysSince2000Source([] { return 9000; });
        RadSpecsTable = RadSpecsArray{};
        RadSpecsDefaults.reset();
    }
    // The globals outlive the fixture, so folders still pointing at this test's directory, a fixed
    // day or mode flags turned on by one test would carry over into the next.
    void TearDown() override
    {
        SetLocaleSeparators(".", "-");
        SetProgramFolder("");
        SetConfigFolder("");
        SetDataFolder("");
        SetDaysSince2000Source({});
        SetModeFlags(false, false, false);
        RadSpecsTable = RadSpecsArray{};
        RadSpecsDefaults.reset();
    }

    // The arrays get values that tell both the array and the index: T1 Time runs from 10 to 14
    // over the five rates and T2 Time from 30 to 34, so a swapped key or a rate off by one shows
    // up in the comparison.
    static ConfigRecord SampleConfig()
    {
        ConfigRecord c;
        c.Eeprom.RadioType = 1;
        c.Eeprom.RadioRange = 6;
        FlashConfigRecord& f = c.Flash;
        f.RssiOffThreshold = -110;
        f.RssiOnThreshold = -105;
        f.DynamicCdEnable = true;
        f.DynamicCarrierThreshold = 12;
        f.OnlineDiagsEnable = true;
        f.RawDiagsOnly = false;
        f.ExtendedT1Enable = true;
        f.ExtendedT2Enable = false;
        f.RfChannel = 3;
        f.PttWatchdogTime = 30;
        f.PttWatchdogEnable = true;
        f.TxDutyCycle = 50;
        f.TxProhibited = false;
        f.TxWarpOffset = -7;
        f.UseAutoDeviation = true;
        f.InvertData = true;
        f.DataNetworkType = 2;
        f.Parity = 1;
        f.RadioRate = 19200;
        f.DataBits = 8;
        f.StopBits = 1;
        f.DoxMode = 2;
        for (int r = 0; r < 5; ++r) {
            const size_t i = static_cast<size_t>(r);
            f.T1Time[i] = static_cast<int16_t>(10 + r);
            f.ExtendedT1Time[i] = static_cast<int16_t>(20 + r);
            f.T2Time[i] = static_cast<int16_t>(30 + r);
            f.ExtendedT2Time[i] = static_cast<int16_t>(40 + r);
            f.DefaultDeviation[i] = 3000 + r;
            f.CustomDeviation[i] = 2000 + r;
        }
        for (int ch = 0; ch < kChannelCount; ++ch) {
            // Transmit frequencies rise by 12500 Hz per channel and receive frequencies fall by 1
            // Hz, so channel 2 is written as 406.112500 and 411.024999, which needs all six
            // decimals to survive.
            f.Channel[static_cast<size_t>(ch)] = {406100000 + ch * 12500, 411025000 - ch, static_cast<int16_t>(ch * 3)};
        }
        return c;
    }

    TempDir dir;
};

TEST_F(ParmFilesTest, UserFileContentsInTheirOrder)
{
    const std::string path = dir.file("unit.dat");
    ASSERT_TRUE(WriteUserParmFile(path, SampleConfig()));
    const std::string text = TempDir::ReadFile(path);
    // The order of sections and keys is part of the check, and lines in a new file end in CR LF.
    // Rate 2 has times of its own under 2FSK, but its deviations stand in the 4FSK section beside
    // those of rate 3, where only the number in the key tells them apart.
    const std::string head = "[Radio Types]\r\n7204=0\r\n7214=1\r\nRadio Type=1\r\nRadio Range=6\r\n"
                             "[User Parameters]\r\nRSSI Off Threshold=-110\r\nRSSI On Threshold=-105\r\n"
                             "Dynamic CD Enable=True\r\nDynamic Carrier Threshold=12\r\nOnline Diags Enable=True\r\n"
                             "Enable Raw Diags=False\r\nExtended T1 Enable=True\r\nExtended T2 Enable=False\r\n"
                             "RF Channel=3\r\nPTT Watchdog Time=30\r\nPTT Watchdog Enable=True\r\nTx Duty Cycle=50\r\n"
                             "TX Prohibited=False\r\nTX Warp Offset=-7\r\nUse Auto Deviation=True\r\nInvert Data=True\r\n"
                             "Data Network Type=2\r\n"
                             "[Data Parameters]\r\nParity=1\r\nBaud Rate=19200\r\nData Bits=8\r\nStop Bits=1\r\nDOX Mode=2\r\n"
                             "[4800 Baud]\r\nT1 Time=10\r\nExtended T1 Time=20\r\nT2 Time=30\r\nExtended T2 Time=40\r\n"
                             "Default Deviation0=3000\r\nCustom Deviation0=2000\r\n"
                             "[9600 Baud]\r\nT1 Time=11\r\nExtended T1 Time=21\r\nT2 Time=31\r\nExtended T2 Time=41\r\n"
                             "Default Deviation1=3001\r\nCustom Deviation1=2001\r\n"
                             "[19200 Baud 2FSK]\r\nT1 Time=12\r\nExtended T1 Time=22\r\nT2 Time=32\r\nExtended T2 Time=42\r\n"
                             "[19200 Baud 4FSK]\r\nT1 Time=13\r\nExtended T1 Time=23\r\nT2 Time=33\r\nExtended T2 Time=43\r\n"
                             "Default Deviation2=3002\r\nCustom Deviation2=2002\r\nDefault Deviation3=3003\r\n"
                             "Custom Deviation3=2003\r\n"
                             "[38400 Baud]\r\nT1 Time=14\r\nExtended T1 Time=24\r\nT2 Time=34\r\nExtended T2 Time=44\r\n"
                             "Default Deviation4=3004\r\nCustom Deviation4=2004\r\n"
                             "[Channel 1]\r\nTx Frequency=406.100000\r\nRx Frequency=411.025000\r\nPower Adjust=0\r\n"
                             "[Channel 2]\r\nTx Frequency=406.112500\r\nRx Frequency=411.024999\r\nPower Adjust=3\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(text.ends_with("[Channel 8]\r\nTx Frequency=406.187500\r\nRx Frequency=411.024993\r\nPower Adjust=21\r\n"));
}

TEST_F(ParmFilesTest, UserFileRoundTripsUnderTheOtherLocale)
{
    const std::string path = dir.file("unit.dat");
    const ConfigRecord written = SampleConfig();
    SetLocaleSeparators(",", "-");
    ASSERT_TRUE(WriteUserParmFile(path, written));
    EXPECT_NE(TempDir::ReadFile(path).find("Tx Frequency=406,100000"), std::string::npos);
    // The file holds decimal commas and is now read with a point as the separator, as when a file
    // moves between computers; the values must come out the same.
    SetLocaleSeparators(".", "-");
    ConfigRecord read;
    read.Flash.LongId = 4000000000u; // fields without a key keep their value
    read.Flash.Comment = "kept";
    ASSERT_TRUE(ReadUserParmFile(read, path));
    ConfigRecord expected = written;
    expected.Eeprom = EepromParmsRecord{}; // the board keys are not read back
    expected.Flash.LongId = 4000000000u;
    expected.Flash.Comment = "kept";
    EXPECT_EQ(read, expected); // rate 2 keeps its own times
}

TEST_F(ParmFilesTest, OlderFilesGiveRateTwoTheSharedTimes)
{
    const std::string path = dir.file("old.dat");
    // With no 2FSK section, T1 Time=77 has to reach both index 2 and index 3. Default Deviation2
    // stands in this section in files the program writes now too, so it needs no fallback.
    TempDir::WriteFile(path, "[19200 Baud 4FSK]\nT1 Time=77\nDefault Deviation2=5\n");
    ConfigRecord c;
    ASSERT_TRUE(ReadUserParmFile(c, path));
    EXPECT_EQ(c.Flash.T1Time[2], 77);
    EXPECT_EQ(c.Flash.T1Time[3], 77);
    EXPECT_EQ(c.Flash.DefaultDeviation[2], 5);
}

TEST_F(ParmFilesTest, UserFileValuesThatDoNotFitOrConvertKeepTheirFields)
{
    const std::string path = dir.file("hand.dat");
    // The sample's values show what is kept: RF Channel stays 3 because 40000 does not fit its
    // field, and Dynamic CD Enable stays true because yes does not convert. A fraction is no error
    // for a whole number, 2.5 giving 2, and 406,1 is read as 406.1 MHz although the separator is a
    // point.
    TempDir::WriteFile(path, "[User Parameters]\n"
                             "RSSI Off Threshold=\n"
                             "RF Channel=40000\n"
                             "PTT Watchdog Time=2.5\n"
                             "Dynamic CD Enable=yes\n"
                             "Online Diags Enable=TRUE\n"
                             "Extended T1 Enable=1\n"
                             "Tx Duty Cycle=abc\n"
                             "[Channel 3]\nTx Frequency=406,1\n"
                             "[Channel 4]\nTx Frequency=9999\n");
    ConfigRecord c = SampleConfig();
    const ConfigRecord before = c;
    ASSERT_TRUE(ReadUserParmFile(c, path));
    EXPECT_EQ(c.Flash.RssiOffThreshold, before.Flash.RssiOffThreshold);
    EXPECT_EQ(c.Flash.RfChannel, before.Flash.RfChannel);
    EXPECT_EQ(c.Flash.PttWatchdogTime, 2);
    EXPECT_TRUE(c.Flash.DynamicCdEnable);
    EXPECT_TRUE(c.Flash.OnlineDiagsEnable);
    EXPECT_TRUE(c.Flash.ExtendedT1Enable);
    EXPECT_EQ(c.Flash.TxDutyCycle, before.Flash.TxDutyCycle);
    EXPECT_EQ(c.Flash.Channel[2].TxFrequency, 406100000);
    EXPECT_EQ(c.Flash.Channel[3].TxFrequency, before.Flash.Channel[3].TxFrequency); // 9999 MHz does not fit

    ConfigRecord untouched = SampleConfig();
    EXPECT_FALSE(ReadUserParmFile(untouched, ""));
    EXPECT_FALSE(ReadUserParmFile(untouched, dir.file("missing.dat")));
    EXPECT_FALSE(ReadUserParmFile(untouched, dir.path()));
    // The content is a valid channel section, so the name with its leading dot is the only ground
    // for refusal here.
    TempDir::WriteFile(dir.file(".hidden.dat"), "[Channel 1]\nTx Frequency=1\n");
    EXPECT_FALSE(ReadUserParmFile(untouched, dir.file(".hidden.dat")));
    EXPECT_EQ(untouched, SampleConfig());
}

// Rate 2's times come from its own section; the shared section stands in only
// for a key that section lacks, never for one it holds that does not convert.
TEST_F(ParmFilesTest, RateTwoTimesAwkwardValues)
{
    struct Case {
        const char* what;
        const char* file;
        int16_t after; // T1 Time of rate 2; the field held 5 before
    };
    // An absent key and an unusable one part ways here. Where 2FSK lacks T1 Time the shared 77 is
    // used, but an empty value, 12abc or 40000, which is above the 16-bit limit of 32767, ends the
    // search and the old 5 stays.
    const Case cases[] = {
        {"no 2FSK section", "[19200 Baud 4FSK]\nT1 Time=77\n", 77},
        {"2FSK section without the key", "[19200 Baud 2FSK]\nT2 Time=1\n[19200 Baud 4FSK]\nT1 Time=77\n", 77},
        {"neither section", "[4800 Baud]\nT1 Time=77\n", 5},
        {"missing, shared value garbage", "[19200 Baud 4FSK]\nT1 Time=12abc\n", 5},
        {"empty", "[19200 Baud 2FSK]\nT1 Time=\n[19200 Baud 4FSK]\nT1 Time=77\n", 5},
        {"garbage", "[19200 Baud 2FSK]\nT1 Time=12abc\n[19200 Baud 4FSK]\nT1 Time=77\n", 5},
        {"out of range", "[19200 Baud 2FSK]\nT1 Time=40000\n[19200 Baud 4FSK]\nT1 Time=77\n", 5},
        {"valid", "[19200 Baud 2FSK]\nT1 Time=12\n[19200 Baud 4FSK]\nT1 Time=77\n", 12},
    };
    const std::string path = dir.file("rate2.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::WriteFile(path, c.file);
        ConfigRecord record;
        record.Flash.T1Time[2] = 5;
        ASSERT_TRUE(ReadUserParmFile(record, path));
        EXPECT_EQ(record.Flash.T1Time[2], c.after);
    }
}

TEST_F(ParmFilesTest, SavingKeepsOtherKeysAndReportsFailure)
{
    const std::string path = dir.file("unit.dat");
    // This file uses bare LF and has a section the writer does not know. RF Channel changes from 9
    // to 3 on its own line, and neither the foreign keys nor the line ends around it are altered.
    TempDir::WriteFile(path, "[Notes]\nTechnician=A. Smith\n[User Parameters]\nCustom Key=1\nRF Channel=9\n");
    ASSERT_TRUE(WriteUserParmFile(path, SampleConfig()));
    const std::string text = TempDir::ReadFile(path);
    EXPECT_TRUE(text.starts_with("[Notes]\nTechnician=A. Smith\n[User Parameters]\nCustom Key=1\nRF Channel=3\n"));

    int busy = 0;
    // One show and one hide add up to 1 - 10 = -9. A pointer not put back would leave 1, and one
    // hidden without being shown would leave -10.
    SetBusyPointerHook([&](bool on) { busy += on ? 1 : -10; });
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(WriteUserParmFile(path, ConfigRecord{}));
    EXPECT_EQ(busy, -9) << "busy pointer shown and put back";
    // The hook holds a reference to the local counter, so it has to be removed before the test
    // function returns.
    SetBusyPointerHook({});
    EXPECT_EQ(TempDir::ReadFile(path), text);
    EXPECT_FALSE(WriteTestParmFile(dir.file("no/such/folder.tst"), TransceiverRecord{}));
}

TEST_F(ParmFilesTest, TestFileContentsAndRoundTrip)
{
    SetModeFlags(false, false, false);
    InitGlobalDefaults();
    // InitGlobalDefaults must run first, as it fills this copy; the front-end values 74, 127 and
    // 190 and the table ID 9000 checked below come from it.
    TransceiverRecord t = DefaultTransceiverCopy;
    t.SerialNumber = "not in the file";
    t.EepromMapRevision = 2;
    t.BoardRevision = 3;
    t.SynthesizerType = 2;
    t.OvervoltageSet = 15;
    t.TxTime = 44;
    t.FreqOffset = -3;
    t.Deviation = {{{100, 406000000}, {200, 418000000}, {300, 430000000}}};
    t.RssiPoint = {1, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < t.RssiTempTable.size(); ++i) t.RssiTempTable[i] = static_cast<int16_t>(i * 5);
    // 300 is 0x12C and the file has two hex digits for an entry, so it is written as 2C, the
    // second item of the table line, and read back as 44. The entries after it, 10 and 15, appear
    // as 0A and 0F.
    t.RssiTempTable[1] = 300;
    t.MinFrequency = 450000000;
    t.MaxFrequency = 470000000;

    const std::string path = dir.file("unit.tst");
    SetLocaleSeparators(",", "-");
    ASSERT_TRUE(WriteTestParmFile(path, t));
    const std::string text = TempDir::ReadFile(path);
    EXPECT_TRUE(text.starts_with("[Radio Types]\r\n7204=0\r\n7214=1\r\n[Transceiver Parameters]\r\nRadio Type=0\r\n"
                                 "Radio Range=5\r\nEEPROM Map Revision=2\r\nBoard Revision=3\r\nSynthesizer Type=2\r\n"
                                 "Overvoltage Set=15\r\nTx Time=44\r\nFreq Offset=-3\r\n"
                                 "[Front-End Adj]\r\nLow=74\r\nMid=127\r\nHigh=190\r\n[Mod Adj]\r\n"));
    EXPECT_NE(text.find("[RSSI Temp Table]\r\nTable ID=9000\r\nTable=00,2C,0A,0F,"), std::string::npos);
    EXPECT_NE(text.find("[7204 Range 0]\r\nLow  Rx Frequency="), std::string::npos);
    EXPECT_TRUE(text.ends_with("[7214 Range 9]\r\nLow  Rx Frequency=236,450000\r\nLow  Tx Frequency=215,000000\r\n"
                               "Mid  Rx Frequency=219,000000\r\nMid  Tx Frequency=251,450000\r\n"
                               "High Rx Frequency=266,450000\r\nHigh Tx Frequency=245,000000\r\n"
                               "[Band Edges]\r\nMin Frequency=450,000000\r\nMax Frequency=470,000000\r\n"));

    SetLocaleSeparators(".", "-");
    TransceiverRecord read;
    ASSERT_TRUE(ReadTestParmFile(read, path));
    TransceiverRecord expected = t;
    expected.SerialNumber.clear();
    for (int16_t& entry : expected.RssiTempTable) entry &= 255; // the low byte only: 300 comes back as 44
    expected.RssiTempPoint = {};    // not kept in the file
    EXPECT_EQ(read, expected);
}

TEST_F(ParmFilesTest, TestFileRangeRuleAndTable)
{
    const std::string path = dir.file("hand.tst");
    TransceiverRecord t;
    t.RssiTempTable.fill(9);
    t.FrontEndAdj = {1, 2, 3};
    // The board keys are reduced by remainder, the range by 10 and the type by 2. Range 12 becomes
    // 2, and type -3 becomes -1 rather than 1 because a C++ remainder takes the sign of the
    // dividend.
    TempDir::WriteFile(path, "[Transceiver Parameters]\nRadio Range=12\nRadio Type=-3\n");
    ASSERT_TRUE(ReadTestParmFile(t, path));
    EXPECT_EQ(t.RadioRange, 2);
    EXPECT_EQ(t.RadioType, -1);
    // A missing key normally leaves its field, as here; the table is the exception and loses the
    // nines filled in above.
    EXPECT_EQ(t.FrontEndAdj, (std::array<int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(t.RssiTempTable, (std::array<int16_t, kRssiTableSize>{})) << "a missing Table empties the table";

    // Entries are hex in either letter case, and those past the end of a short list are 0.
    TempDir::WriteFile(path, "[RSSI Temp Table]\nTable=02,0A,ff\n");
    ASSERT_TRUE(ReadTestParmFile(t, path));
    EXPECT_EQ(t.RssiTempTable[0], 2);
    EXPECT_EQ(t.RssiTempTable[1], 10);
    EXPECT_EQ(t.RssiTempTable[2], 255);
    EXPECT_EQ(t.RssiTempTable[3], 0);
}

// The board keys keep the remainder of the file's number only; a key that is
// missing or does not convert leaves its field as it was. The fields start out
// of range so that a remainder taken of their old values would show.
TEST_F(ParmFilesTest, RadioTypeAndRangeAwkwardValues)
{
    struct Case {
        const char* what;
        const char* value; // nullptr: no key
        int32_t typeAfter;
        int32_t rangeAfter;
    };
    // The remainders of 13 are 1 and 3, and those of -13 are -1 and -3. The starting 3 and 15
    // would turn into 1 and 5 if the reader reduced a field that got no usable number. 4294967296
    // is one past the largest unsigned 32-bit value.
    const Case cases[] = {
        {"missing", nullptr, 3, 15},
        {"empty", "", 3, 15},
        {"garbage", "12abc", 3, 15},
        {"out of range", "4294967296", 3, 15},
        {"valid", "13", 1, 3},
        {"valid negative", "-13", -1, -3},
    };
    const std::string path = dir.file("board.tst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tx Time keeps the section in the file when both board keys are left out; without a known
        // section the reader would refuse the file.
        std::string text = "[Transceiver Parameters]\nTx Time=9\n";
        if (c.value != nullptr) text += std::string("Radio Type=") + c.value + "\nRadio Range=" + c.value + "\n";
        TempDir::WriteFile(path, text);
        TransceiverRecord t;
        t.RadioType = 3;
        t.RadioRange = 15;
        ASSERT_TRUE(ReadTestParmFile(t, path));
        EXPECT_EQ(t.RadioType, c.typeAfter);
        EXPECT_EQ(t.RadioRange, c.rangeAfter);
        EXPECT_EQ(t.TxTime, 9) << "the keys after them are still read";
    }
}

TEST_F(ParmFilesTest, RadSpecsFileLocationsAndRoundTrip)
{
    EXPECT_FALSE(ReadRadSpecs());
    // Only the program's copy: read from there.
    TempDir::WriteFile(dir.file("program/radspecs.cfg"), "[7214 Range 6]\nMid  Rx CN=17\n");
    ASSERT_TRUE(ReadRadSpecs());
    RadSpecsArray expected{};
    // The arguments are radio type, range and point: type 1 is 7214, and point 1 is Mid, with Low
    // at 0.
    expected[static_cast<size_t>(RangeTableIndex(1, 6, 1))].RxCn = 17;
    EXPECT_EQ(RadSpecsTable, expected);

    // Saving goes to the user's own folder, which is then read first.
    RadSpecsTable[static_cast<size_t>(RangeTableIndex(0, 2, 0))] = {406125000, 1, 2, 3, 418987654, -4, 5, 6};
    ASSERT_TRUE(WriteRadSpecs());
    EXPECT_EQ(RadSpecsReadPath(), dir.file("config/radspecs.cfg"));
    EXPECT_NE(TempDir::ReadFile(dir.file("config/radspecs.cfg")).find("[7204 Range 2]\r\nLow  Rx Frequency=406.125000\r\n"),
              std::string::npos);
    const RadSpecsArray saved = RadSpecsTable;
    RadSpecsTable = RadSpecsArray{};
    ASSERT_TRUE(ReadRadSpecs());
    EXPECT_EQ(RadSpecsTable, saved);
    // Saving must leave the installed copy as it was, since the factory defaults are read from it.
    EXPECT_EQ(TempDir::ReadFile(dir.file("program/radspecs.cfg")), "[7214 Range 6]\nMid  Rx CN=17\n");
}

TEST_F(ParmFilesTest, OnAFreshAccountRadSpecsAndTheRssiDumpMakeTheirFolders)
{
    test::RecordingMessageService messages;
    test::FreshAccount account;
    SetModeFlags(true, true, true);
    EXPECT_TRUE(WriteRadSpecs());
    EXPECT_EQ(RadSpecsReadPath(), account.home() + "/.config/zelt/radspecs.cfg");
    RssiTable table;
    BuildRssiTable(table, RssiPointSet{}, true);
    EXPECT_EQ(ReadProfileString("RSSI Table", "Row00", "", account.home() + "/.local/share/zelt/rssi_tbl.ini"),
              "045,045,045,045,045,045,045,045,045,045,045,045,045,045,045,045");
    EXPECT_TRUE(messages.messages.empty());

    // Without a home nothing is written anywhere, and the dump says why.
    account.WithoutHome();
    EXPECT_FALSE(WriteRadSpecs());
    // A failed dump costs only the debug file: the table is built and marked valid all the same,
    // and a single message names the variables that are not set.
    table = RssiTable{};
    BuildRssiTable(table, RssiPointSet{}, true);
    EXPECT_TRUE(table.RssiTableValid);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The RSSI table debug file rssi_tbl.ini could not be "
                                                         "written: neither $HOME nor $XDG_DATA_HOME is set."});
}

TEST_F(ParmFilesTest, StartUpWithoutAnyFiles)
{
    SetModeFlags(true, true, false);
    UserParms = ConfigRecord{};
    TransceiverParms = TransceiverRecord{};
    std::string testFile = dir.file("gone.tst");
    std::string dataFile = dir.file("gone.dat");
    // The call changes both strings. They end up naming the default files even though these do not
    // exist either, and the built-in values then fill the records.
    LoadStartupData(testFile, dataFile);
    EXPECT_EQ(testFile, dir.file("program/default.tst"));
    EXPECT_EQ(dataFile, dir.file("program/default.dat"));
    EXPECT_EQ(TransceiverParms, DefaultTransceiverCopy);
    EXPECT_EQ(DefaultTransceiverCopy.RssiTempTableId, 9000);
    EXPECT_EQ(DefaultTransceiverCopy.FrontEndAdj, (std::array<int16_t, 3>{74, 127, 190}));
    EXPECT_EQ(DefaultTransceiverCopy.RadioRange, 5);
    EXPECT_EQ(RestrictedBands, (std::vector<RestrictedBand>{{406000000, 406100000, 50000}}));
    EXPECT_TRUE(IsRangeEnabled(1, 9)) << "engineering mode enables every range";
    // With no data file, the board part of the user record still gets the default board values,
    // range 5 included, while the flash part stays as constructed.
    ConfigRecord expected;
    expected.Eeprom.RadioType = 0;
    expected.Eeprom.RadioRange = 5;
    expected.Eeprom.EepromMapRevision = 2;
    expected.Eeprom.SynthesizerType = 2;
    expected.Eeprom.OvervoltageSet = 15;
    expected.Eeprom.SerialNumber = "0";
    EXPECT_EQ(UserParms, expected);
    EXPECT_EQ(RadSpecsTable, RadSpecsArray{});
    EXPECT_FALSE(std::filesystem::exists(dir.file("data"))) << "no RSSI dump outside debug mode";

    // The day number goes through as it is: a clock set before 2000 gives a negative ID, which is
    // not raised to 0.
    SetDaysSince2000Source([] { return -5; });
    InitGlobalDefaults();
    EXPECT_EQ(DefaultTransceiver.RssiTempTableId, -5);
}

TEST_F(ParmFilesTest, StartUpReadsTheFilesThatExist)
{
    const std::string testFile = dir.file("unit.tst");
    const std::string dataFile = dir.file("unit.dat");
    TempDir::WriteFile(testFile, "[Transceiver Parameters]\nTx Time=5\n");
    TempDir::WriteFile(dataFile, "[Channel 3]\nTx Frequency=406.1\n");
    std::string t = testFile, d = dataFile;
    UserParms = ConfigRecord{};
    LoadStartupData(t, d);
    EXPECT_EQ(t, testFile);
    EXPECT_EQ(d, dataFile);
    EXPECT_EQ(TransceiverParms.TxTime, 5);
    // [Channel 3] is index 2, as the sections count from 1. Channel 2 has no section here and
    // stays at the 0 of the emptied record.
    EXPECT_EQ(UserParms.Flash.Channel[2].TxFrequency, 406100000);
    EXPECT_EQ(UserParms.Flash.Channel[1].TxFrequency, 0);
}

// A reader takes a file only when it holds one of the sections the reader
// looks in; any other file is refused and leaves the record whole, including
// the fields a missing key would reset (the test file's table, the K58 file's
// fixed defaults).
TEST_F(ParmFilesTest, ReadersRefuseFilesOfAnotherKindAndChangeNothing)
{
    const std::string userFile = dir.file("written.dat");
    const std::string testFile = dir.file("written.tst");
    ASSERT_TRUE(WriteUserParmFile(userFile, SampleConfig()));
    ASSERT_TRUE(WriteTestParmFile(testFile, TransceiverRecord{}));
    std::string randomBytes;
    for (int i = 0; i < 4096; ++i) randomBytes += static_cast<char>((i * 167 + i / 7) & 0xFF);

    struct Case {
        const char* what;
        std::string bytes;
        bool user, test, k58; // which readers take it
    };
    // Acceptance goes by section name, not by keys. [Band Edges] without a key is enough for the
    // test reader, while [Radio Types] satisfies none of the three: user files are written with
    // it, but its board keys are not read back.
    const Case cases[] = {
        {"random bytes", randomBytes, false, false, false},
        {"a text", "Readings of Tuesday\r\nRF Channel=3\r\n[Notes]\r\nT1 Time=5\r\n", false, false, false},
        {"an empty file", "", false, false, false},
        {"a user data file the program wrote", TempDir::ReadFile(userFile), true, false, false},
        {"a test file the program wrote", TempDir::ReadFile(testFile), false, true, false},
        {"a K58 file", "[HV-5190]\r\nEEProm Version=7\r\n", false, false, true},
        {"a known section without keys", "[Band Edges]\r\n", false, true, false},
        {"board keys only", "[Radio Types]\r\nRadio Type=1\r\n", false, false, false},
    };
    const std::string path = dir.file("chosen");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::WriteFile(path, c.bytes);

        ConfigRecord user = SampleConfig();
        EXPECT_EQ(ReadUserParmFile(user, path), c.user);
        if (!c.user) {
            EXPECT_EQ(user, SampleConfig());
        }

        TransceiverRecord before;
        // The nines make a wiped table visible, since a missing Table key resets it in a file that
        // is accepted; the two fields set in the K58 record serve the same purpose.
        before.RssiTempTable.fill(9);
        TransceiverRecord test = before;
        EXPECT_EQ(ReadTestParmFile(test, path), c.test);
        if (!c.test) {
            EXPECT_EQ(test, before);
        }

        ConfigV1Record oldBefore;
        oldBefore.RadioRange = 3;
        oldBefore.CompatMode = 1;
        ConfigV1Record old = oldBefore;
        EXPECT_EQ(ImportOldModemFile(old, path), c.k58);
        if (!c.k58) {
            EXPECT_EQ(old, oldBefore);
        }
    }
}

TEST_F(ParmFilesTest, StartUpFallsBackFromFilesOfAnotherKind)
{
    // Both named files exist, so it is their content that sends start-up to the defaults. Of the
    // default files only the .dat is there: it is read for the channel, while the test side ends
    // at the built-in values.
    TempDir::WriteFile(dir.file("notes.tst"), "Readings of Tuesday\n");
    TempDir::WriteFile(dir.file("notes.dat"), "Readings of Tuesday\n");
    TempDir::WriteFile(dir.file("program/default.dat"), "[Channel 3]\nTx Frequency=406.1\n");
    std::string t = dir.file("notes.tst"), d = dir.file("notes.dat");
    UserParms = ConfigRecord{};
    LoadStartupData(t, d);
    EXPECT_EQ(t, dir.file("program/default.tst"));
    EXPECT_EQ(d, dir.file("program/default.dat"));
    EXPECT_EQ(TransceiverParms, DefaultTransceiverCopy);
    EXPECT_EQ(UserParms.Flash.Channel[2].TxFrequency, 406100000);
}

// The table comes from the technician's file when there is one; the factory
// defaults always from the installed file beside the program, and there are
// none when that file is missing or holds no table.
TEST_F(ParmFilesTest, StartUpTakesTheFactoryRadSpecsFromBesideTheProgram)
{
    InitGlobalDefaults();
    EXPECT_FALSE(RadSpecsDefaults.has_value());
    TempDir::WriteFile(dir.file("program/radspecs.cfg"), "Readings of Tuesday\n");
    // The file exists now but holds no section of the table, which counts the same as having no
    // file.
    InitGlobalDefaults();
    EXPECT_FALSE(RadSpecsDefaults.has_value());

    TempDir::WriteFile(dir.file("program/radspecs.cfg"), "[7204 Range 2]\nLow  Rx Frequency=406.5\nMid  Tx CN=4\n");
    std::filesystem::create_directories(dir.file("config"));
    TempDir::WriteFile(dir.file("config/radspecs.cfg"), "[7204 Range 2]\nLow  Rx Frequency=410.25\n");
    InitGlobalDefaults();
    // The two tables stay separate. The user's file sets Low Rx to 410.25 MHz and lacks Mid Tx CN,
    // which remains 0 in RadSpecsTable instead of being filled in from the factory's 4.
    RadSpecsArray factory{};
    factory[static_cast<size_t>(RangeTableIndex(0, 2, 0))].RxHz = 406500000;
    factory[static_cast<size_t>(RangeTableIndex(0, 2, 1))].TxCn = 4;
    ASSERT_TRUE(RadSpecsDefaults.has_value());
    EXPECT_EQ(*RadSpecsDefaults, factory);
    RadSpecsArray own{};
    own[static_cast<size_t>(RangeTableIndex(0, 2, 0))].RxHz = 410250000;
    EXPECT_EQ(RadSpecsTable, own);
}

TEST_F(ParmFilesTest, BatchWriterSkipsARefusedKeyAndSaysSo)
{
    const std::string path = dir.file("batch.ini");
    // Write only queues a value and tells whether it is acceptable; Commit writes the accepted
    // ones together and returns false if one was refused. A line break in a value would start a
    // new line in the file, so that key is dropped while the two others still go in.
    IniWriter w(path);
    EXPECT_TRUE(w.Write("A", "one", int32_t{1}));
    EXPECT_FALSE(w.Write("A", "two", "line\nbreak"));
    EXPECT_TRUE(w.Write("A", "three", true));
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing is written before the commit";
    EXPECT_FALSE(w.Commit());
    EXPECT_EQ(TempDir::ReadFile(path), "[A]\r\none=1\r\nthree=True\r\n");
}

} // namespace
} // namespace zelt
