// The tune window's settings through a whole run of the program: read at
// start-up from its section and "tune.ini", shown and changed in its
// controls, written at exit (the limits only in engineering mode).
#include "core/profile.h"
#include "production/formtune.h"
#include "startupfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <filesystem>

namespace zelt {
namespace {

using test::StartedProgram;
using test::TempDir;

class TuneWindow : public StartedProgram {
protected:
    formTune& Window() { return *qobject_cast<formTune*>(catalog().Form("formTune")); }
    std::string Read(const std::string& file, const char* section, const char* key)
    {
        return ReadProfileString(section, key, "<missing>", file);
    }
    std::string tuneIni = program + "/tune.ini";
};

TEST_F(TuneWindow, SettingsAreReadAtStartShownInTheControlsAndWrittenAtExit)
{
    TempDir::WriteFile(settings, "[Tune Test Window]\r\nTest_03=0\r\nTest_07=abc\r\nTest_09=2\r\n"
                                 "Rx Freq Offset Index=4\r\nTx Freq Offset Index=40\r\nMod Balance Tx Time=12\r\n");
    TempDir::WriteFile(tuneIni, "[Rx Tuning]\r\nFront End Sig Gen Level (dBm)=-75\r\n");
    Start();
    formTune& tune = Window();
    EXPECT_EQ(tune.TestSelection(3), 0);
    EXPECT_EQ(tune.TestSelection(7), 1); // not a number: selected
    EXPECT_EQ(tune.TestSelection(9), 2);
    EXPECT_EQ(tune.TestSelection(14), 1);
    EXPECT_EQ(tune.RxFreqOffsetIndex(), 4);
    EXPECT_EQ(tune.TxFreqOffsetIndex(), 40);
    EXPECT_EQ(tune.ModBalanceTxTime(), 12);
    EXPECT_EQ(tune.Limits().FrontEndSigGenLevel, 55);
    EXPECT_EQ(tune.Limits().RxFcSigGenLevel, 80);

    catalog().Open("formTune");
    EXPECT_FALSE(tune.checkTests[3]->isChecked());
    EXPECT_TRUE(tune.checkTests[7]->isChecked());
    EXPECT_FALSE(tune.checkTests[9]->isChecked());
    EXPECT_EQ(tune.comboRxOffset->currentText(), QStringLiteral("+150 kHz"));
    EXPECT_EQ(tune.comboTxOffset->currentIndex(), -1); // no such entry: none shown
    EXPECT_EQ(tune.scrollTxTime->value(), 12);
    EXPECT_EQ(tune.labelTxTime->text(), QStringLiteral("12 S"));

    // What the technician changes is kept; what is untouched stays as read.
    tune.checkTests[0]->setChecked(false);
    tune.checkTests[3]->setChecked(true);
    tune.comboRxOffset->setCurrentIndex(16);
    tune.scrollTxTime->setValue(30);
    EXPECT_EQ(tune.labelTxTime->text(), QStringLiteral("30 S"));
    tune.buttonClose->click();
    EXPECT_FALSE(tune.loaded);
    ASSERT_TRUE(Close());

    const char* section = "Tune Test Window";
    EXPECT_EQ(Read(settings, section, "Test_00"), "0");
    EXPECT_EQ(Read(settings, section, "Test_03"), "1");
    EXPECT_EQ(Read(settings, section, "Test_07"), "1");
    EXPECT_EQ(Read(settings, section, "Test_09"), "2");
    EXPECT_EQ(Read(settings, section, "Test_14"), "1");
    EXPECT_EQ(Read(settings, section, "Rx Freq Offset Index"), "16");
    EXPECT_EQ(Read(settings, section, "Tx Freq Offset Index"), "40");
    EXPECT_EQ(Read(settings, section, "Mod Balance Tx Time"), "30");
    EXPECT_NE(Read(settings, section, "Left"), "<missing>");
    // Outside engineering mode the file is only read.
    EXPECT_EQ(TempDir::ReadFile(tuneIni), "[Rx Tuning]\r\nFront End Sig Gen Level (dBm)=-75\r\n");
}

// "tune.ini" is written only in engineering mode and only when the window was
// opened; the other modes never create it.
TEST_F(TuneWindow, TheLimitsAreWrittenOnlyInEngineeringModeForAnOpenedWindow)
{
    struct Case {
        const char* arguments;
        bool open;
        bool written;
    };
    const Case cases[] = {
        {"", true, false},
        {"/ProductionTest", true, false},
        {"/EngineerTest", false, false},
        {"/EngineerTest", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + (c.open ? " opened" : " not opened"));
        std::filesystem::remove(tuneIni);
        std::filesystem::remove(settings);
        Start(c.arguments);
        if (c.open) catalog().Open("formTune");
        ASSERT_TRUE(Close());
        main.reset();
        ASSERT_EQ(std::filesystem::exists(tuneIni), c.written);
        if (!c.written) continue;
        EXPECT_EQ(Read(tuneIni, "Tx Tuning", "Power Cal Tolerance (Watts)"), "0.01");
        EXPECT_EQ(Read(tuneIni, "Rx Tuning", "Front End Sig Gen Level (dBm)"), "-90");
        EXPECT_EQ(Read(tuneIni, "Verification Tests", "Power Cal Verify Tolerance (Watts)"), "0.2");
    }
}

} // namespace
} // namespace zelt
