/*
 * Checks that tuning limits survive the trip to an ini file and back, and what happens to missing
 * or malformed entries. A key table holds the expected text of each entry for the default limits
 * and for a sample set, and the tests compare the raw file text with it as well as the limits read
 * back. The fixture points the program folder at a temporary directory and resets that global
 * setting and the locale afterwards.
 */
#include "core/appfolders.h"
#include "core/localeinfo.h"
#include "core/profile.h"
#include "model/tunelimits.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace zelt {
namespace {

using test::TempDir;

class TuneLimitsFile : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolder(dir.path()); }
    void TearDown() override
    {
        SetLocaleSeparators(".", "-");
        SetProgramFolder("");
    }

    std::string Read(const char* section, const char* key) const
    {
        // The fallback text differs from every expected value, so a key that was never written
        // cannot pass for a written one.
        return ReadProfileString(section, key, "<missing>", file);
    }

    // The directory has to be declared before the file path, since members are initialised in this
    // order and the path is built from it.
    TempDir dir;
    std::string file = dir.file("tune.ini");
};

// Every key: its text for the default value, the value given in the test, and
// the text that value is written as.
struct KeyCase {
    const char* section;
    const char* key;
    const char* defaultText;
    const char* writtenText;
};

// The last column must match SampleLimits field by field, so a new key needs an entry in both.
// Whole values of fractional fields keep one decimal, as in "5.0", while integer fields have none.
const KeyCase kKeys[] = {
    {"Tx Tuning", "TCXO Tolerance (Hz)", "200", "-150"},
    {"Tx Tuning", "TCXO DC Level (V)", "2.5", "2.125"},
    {"Tx Tuning", "TCXO DC Level Tolerance(V)", "0.5", "0.05"},
    {"Tx Tuning", "Power Cal Tolerance (Watts)", "0.01", "0.005"},
    {"Tx Tuning", "Power (Watts)", "5.0", "12.5"},
    {"Tx Tuning", "Power Tolerance (Watts)", "0.1", "0.3"},
    {"Tx Tuning", "Deviation Wide (kHz)", "4.0", "3.5"},
    {"Tx Tuning", "Deviation Wide Tolerance (Hz)", "100", "250"},
    {"Tx Tuning", "Deviation Narrow (kHz)", "2.5", "1.8"},
    {"Tx Tuning", "Deviation Narrow Tolerance (Hz)", "50", "75"},
    {"Rx Tuning", "Front End Sig Gen Level (dBm)", "-90", "-75"},
    {"Rx Tuning", "Rx FC Sig Gen Level (dBm)", "-50", "-45"},
    {"Rx Tuning", "Rx Gain Audio Gen Level (Vrms)", "1.414", "0.707"},
    {"Rx Tuning", "Rx Gain Audio Gen Freq (kHz)", "1.2", "2.4"},
    {"Rx Tuning", "Rx Gain Sig Gen Level (dBm)", "-80", "-100"},
    {"Rx Tuning", "Rx Gain Sig Gen Level Wide (kHz)", "4.0", "3.0"},
    {"Rx Tuning", "Rx Gain Sig Gen Level Narrow (kHz)", "2.5", "1.5"},
    {"Rx Tuning", "Rx Gain Test Point Voltage (Vp-p)", "2.0", "2.2"},
    {"Verification Tests", "RSSI Cal Verify Tolerance (dBm)", "3", "2"},
    {"Verification Tests", "RSSI Cal Verify On Tolerance (dBm)", "5", "4"},
    {"Verification Tests", "RSSI Cal Verify Off Tolerance (dBm)", "5", "6"},
    {"Verification Tests", "Power Cal Verify (Watts)", "5.0", "4.5"},
    {"Verification Tests", "Power Cal Verify Tolerance (Watts)", "0.2", "0.4"},
};

// Every value differs from its default, so a field that is not written or not read shows up. The
// On and Off tolerances share the default 5, and only the distinct 4 and 6 here would reveal
// swapped keys.
TuneLimits SampleLimits()
{
    TuneLimits l;
    l.TcxoToleranceHz = -150;
    l.TcxoDcLevelVolts = 2.125f;
    l.TcxoDcLevelToleranceVolts = 0.05f;
    l.PowerCalToleranceWatts = 0.005f;
    l.PowerWatts = 12.5f;
    l.PowerToleranceWatts = 0.3f;
    l.DeviationWideKhz = 3.5f;
    l.DeviationWideToleranceHz = 250;
    l.DeviationNarrowKhz = 1.8f;
    l.DeviationNarrowToleranceHz = 75;
    // Signal generator levels are held as dBm plus 130: -75 + 130 = 55, and likewise -100 gives
    // 30.
    l.FrontEndSigGenLevel = 55; // -75 dBm
    l.RxFcSigGenLevel = 85;     // -45 dBm
    l.RxGainAudioGenLevelVrms = 0.707f;
    l.RxGainAudioGenFreqKhz = 2.4f;
    l.RxGainSigGenLevel = 30; // -100 dBm
    l.RxGainSigGenLevelWideKhz = 3.0f;
    l.RxGainSigGenLevelNarrowKhz = 1.5f;
    l.RxGainTestPointVoltsPp = 2.2f;
    l.RssiCalVerifyToleranceDbm = 2;
    l.RssiCalVerifyOnToleranceDbm = 4;
    l.RssiCalVerifyOffToleranceDbm = 6;
    l.PowerCalVerifyWatts = 4.5f;
    l.PowerCalVerifyToleranceWatts = 0.4f;
    return l;
}

std::string InLocale(std::string text, char separator)
{
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

// Each key in its written form, in the locale's form, and read back as the
// same limits; written defaults read back as the defaults too.
TEST_F(TuneLimitsFile, EveryKeyIsWrittenInItsFormAndReadBack)
{
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        SetLocaleSeparators(std::string(1, separator), "-");
        // The second pass starts without the file, so entries written with the other separator
        // cannot satisfy its checks.
        std::filesystem::remove(file);

        ASSERT_TRUE(WriteTuneLimits(TuneLimits{}, file));
        for (const KeyCase& k : kKeys)
            EXPECT_EQ(Read(k.section, k.key), InLocale(k.defaultText, separator)) << k.key;
        // Starting from the sample values forces the read to overwrite every field. Had it started
        // from the defaults, a read that did nothing would pass.
        TuneLimits reread = SampleLimits();
        ReadTuneLimits(reread, file);
        EXPECT_EQ(reread, TuneLimits{});

        const TuneLimits sample = SampleLimits();
        ASSERT_TRUE(WriteTuneLimits(sample, file));
        for (const KeyCase& k : kKeys)
            EXPECT_EQ(Read(k.section, k.key), InLocale(k.writtenText, separator)) << k.key;
        // Here the target still holds the defaults from the read above, so each sample value has
        // to come from the file.
        ReadTuneLimits(reread, file);
        EXPECT_EQ(reread, sample);
    }
}

TEST_F(TuneLimitsFile, MissingKeysGiveDefaultsAndBadValuesLeaveTheField)
{
    // A missing file counts as every key missing: the sample values are replaced by defaults, not
    // kept.
    TuneLimits limits = SampleLimits();
    ReadTuneLimits(limits, file); // no file
    EXPECT_EQ(limits, TuneLimits{});

    // Each value tries one rule: no number, a number above 32767, a fraction for a whole-number
    // field, a level without its minus sign, and trailing text after a number.
    TempDir::WriteFile(file, "[Tx Tuning]\r\nPower (Watts)=abc\r\nTCXO Tolerance (Hz)=40000\r\n"
                             "Deviation Wide Tolerance (Hz)=99.5\r\n"
                             "[Rx Tuning]\r\nFront End Sig Gen Level (dBm)=-75\r\nRx FC Sig Gen Level (dBm)=60\r\n"
                             "Rx Gain Sig Gen Level (dBm)=-80.2x\r\n");
    // The limits are set back to the sample so that a field left alone can be told from one reset
    // to its default.
    limits = SampleLimits();
    ReadTuneLimits(limits, file);
    EXPECT_EQ(limits.PowerWatts, 12.5f);          // not a number
    EXPECT_EQ(limits.TcxoToleranceHz, -150);      // beyond a 16-bit whole number
    EXPECT_EQ(limits.DeviationWideToleranceHz, 100); // halves to even
    EXPECT_EQ(limits.FrontEndSigGenLevel, 55);
    // 60 is taken as -60 dBm, and -60 + 130 = 70.
    EXPECT_EQ(limits.RxFcSigGenLevel, 70); // a level given as its magnitude
    // The trailing "x" rejects the whole entry. Reading just the number, or falling back to the
    // default of -80, would both have given 50.
    EXPECT_EQ(limits.RxGainSigGenLevel, 30);
    EXPECT_EQ(limits.PowerToleranceWatts, 0.1f); // missing: the default

    // Writing back turns the level that was given as 60 into its regular form, -60.
    ASSERT_TRUE(WriteTuneLimits(limits, file));
    EXPECT_EQ(Read("Rx Tuning", "Front End Sig Gen Level (dBm)"), "-75");
    EXPECT_EQ(Read("Rx Tuning", "Rx FC Sig Gen Level (dBm)"), "-60");
}

// The expected path is the fixture's own, so this holds only while SetUp has pointed the program
// folder at the temporary directory.
TEST_F(TuneLimitsFile, LivesInTheProgramFolder) { EXPECT_EQ(TuneLimitsPath(), file); }

} // namespace
} // namespace zelt
