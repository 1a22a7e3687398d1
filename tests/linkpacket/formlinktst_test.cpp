// The offline link test on the primary port, with the diagnostics test window
// playing the modem on the secondary port of a null-modem line: it answers
// the block test with its acknowledgement, a banner and the pattern lines.
#include "linkpacket/formlinktst.h"

#include "comm/classcomm.h"
#include "comm/textcommands.h"
#include "diagnostics/formdiagtst.h"
#include "model/alarmfilter.h"
#include "model/configrecord.h"
#include "model/configv1record.h"
#include "support/fakeclock.h"
#include "support/tempdir.h"
#include "support/twoportfixture.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace zelt {
namespace {

constexpr const char* kRequest = "REM000004D2PSUDO0A\r"; // unit 1234, 10 blocks

class LinkTestWindow : public test::TwoPortWindowTest {
protected:
    formDiagTst& Modem() { return *qobject_cast<formDiagTst*>(catalog().Form("formDiagTst")); }
    formLinkTst& Window() { return *qobject_cast<formLinkTst*>(catalog().Form("formLinkTst")); }
    formParmsGetCurrent& Reader() { return *qobject_cast<formParmsGetCurrent*>(catalog().Form("formParmsGetCurrent")); }

    // The simulated modem on the secondary port, answering text commands.
    void StartModem()
    {
        catalog().Open("formDiagTst");
        ProcessEvents();
        formDiagTst& modem = Modem();
        modem.optionSecondaryComm->click();
        modem.optionOffline->click();
        modem.buttonStart->click();
    }

    // The window opened with the remote units of the filter list; the reader
    // it starts is dismissed.
    formLinkTst& OpenReading(std::initializer_list<double> filterIds = {1234, 1200, 77})
    {
        SetFilterIds(filterIds);
        catalog().Open("formLinkTst");
        ProcessEvents();
        formLinkTst& form = Window();
        EXPECT_EQ(form.State(), kLinkTestParmsRequested);
        EXPECT_TRUE(Reader().loaded);
        DismissParmsReader(form);
        EXPECT_TRUE(form.IsActiveChild());
        return form;
    }

    // ... and its answer given by hand: unit 1200 at the radio rate.
    formLinkTst& Open(int32_t radioRate = 4, std::initializer_list<double> filterIds = {1234, 1200, 77})
    {
        formLinkTst& form = OpenReading(filterIds);
        UserParms.Flash.LongId = 1200;
        UserParms.Flash.RadioRate = radioRate;
        form.UpdateParms(true);
        EXPECT_EQ(form.State(), kLinkTestIdle);
        return form;
    }

    // The simulated modem answers the block test but not the parameter read,
    // and the loaded model 6 file gives 19200 baud; `blocks` asked for.
    formLinkTst& OpenWithTheFilesRateOnly(const char* blocks)
    {
        LoadedConfigV1.EepromVersion = 7;
        LoadedConfigV1.ProductModel = 6;
        LoadedConfigV1.DataBaudCode = 2; // 19200
        StartModem();
        formLinkTst& form = OpenReading();
        form.UpdateParms(false);
        form.valtrixOfBlocks->SetText(QString::fromLatin1(blocks));
        return form;
    }

    std::string Sent() const { return line.primaryEnd.wire; }
    std::string Settings() const { return line.primaryEnd.settings; }
    bool Dtr() const { return line.primaryEnd.dtr; }

    // The modem's answer, carried across until the window asks no more.
    void RunTrain() { line.Pump(); }

    test::FakeClock clock{0, 0.05};
    test::ScopedWaitClock useClock{clock};
};

TEST_F(LinkTestWindow, FiniteTestAsksForEveryTrainAndEndsAtNineSixHundred)
{
    StartModem();
    formLinkTst& form = Open(4); // 38400 baud on the link
    EXPECT_EQ(form.LinkBaudRate(), 38400);
    EXPECT_EQ(form.textLocalId->Text(), QStringLiteral("1200"));
    EXPECT_EQ(form.textLocalShortId->text(), QStringLiteral("+ 176"));
    ASSERT_EQ(form.comboFilterIDs->count(), 2) << "the local unit is no remote";
    EXPECT_EQ(form.comboFilterIDs->itemText(0), QStringLiteral("1234"));
    EXPECT_EQ(form.comboFilterIDs->currentIndex(), 0);
    EXPECT_EQ(form.textRemoteShortId->text(), QStringLiteral("+ 210"));

    form.valtrixOfBlocks->SetText(QStringLiteral("3"));
    const size_t before = Sent().size();
    form.buttonStart->click();
    EXPECT_EQ(form.State(), kLinkTestRequestSent);
    EXPECT_FALSE(form.buttonStart->isEnabled());
    EXPECT_TRUE(form.buttonPause->isEnabled());
    EXPECT_FALSE(form.scrollBlockSize->isEnabled());
    EXPECT_TRUE(form.QuickNext()); // 2 s delay against 3.2 s of train
    EXPECT_EQ(form.NextRequestTicks(), 7);
    EXPECT_EQ(Sent().substr(before), kRequest);

    line.primaryEnd.sets.clear();
    RunTrain();
    EXPECT_EQ(form.State(), kLinkTestWaiting);
    EXPECT_EQ(form.BlocksRxed(), 10);
    // The acknowledgement switches to the link rate with DTR off; the last
    // block back to 9600 with DTR on.
    EXPECT_EQ(line.primaryEnd.SetsOf({"Settings", "DTREnabled"}),
              (std::vector<std::string>{"Settings=38400,n,8,1", "DTREnabled=False", "Settings=9600,n,8,1",
                                        "DTREnabled=True"}));
    EXPECT_EQ(form.labelLinkQuality->text(), QStringLiteral("100.000 %"));

    // The next request follows at once (quick next), the third likewise.
    for (int train = 2; train <= 3; ++train) {
        form.timerTestTx.Tick();
        EXPECT_EQ(form.State(), kLinkTestRequestSent) << train;
        RunTrain();
    }
    EXPECT_EQ(Sent().substr(before), std::string(kRequest) + kRequest + kRequest);
    form.timerTestTx.Tick();
    EXPECT_EQ(form.State(), kLinkTestIdle) << "three requests of ten blocks";
    EXPECT_EQ(Sent().substr(before).size(), 3 * std::string(kRequest).size());
    EXPECT_EQ(form.labelBlocksTxed->text(), QStringLiteral("30"));
    EXPECT_EQ(form.labelBlocksRxed->text(), QStringLiteral("30"));
    EXPECT_TRUE(form.buttonStart->isEnabled());
    EXPECT_FALSE(form.buttonPause->isEnabled());
    EXPECT_TRUE(form.scrollBlockSize->isEnabled());
    EXPECT_EQ(Settings(), "9600,n,8,1");
    EXPECT_TRUE(Dtr());

    // Start again without Clear: the total is reached already.
    form.buttonStart->click();
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.BlocksTxed(), 30);
    EXPECT_EQ(Sent().substr(before).size(), 3 * std::string(kRequest).size());
}

// On a fast line the acknowledgement and the block lines after it arrive in
// one read: every line is counted, as when each comes in a read of its own.
TEST_F(LinkTestWindow, ATrainThatArrivesInOneReadIsCountedWhole)
{
    StartModem();
    formLinkTst& form = Open(4);
    form.valtrixOfBlocks->SetText(QStringLiteral("3"));
    form.buttonStart->click();
    for (int train = 1; train <= 3; ++train) {
        ASSERT_EQ(form.State(), kLinkTestRequestSent) << train;
        line.PumpInOneRead();
        EXPECT_EQ(form.BlocksRxed(), 10 * train);
        EXPECT_EQ(form.State(), kLinkTestWaiting) << train;
        form.timerTestTx.Tick();
    }
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.labelBlocksTxed->text(), QStringLiteral("30"));
    EXPECT_EQ(form.labelBlocksRxed->text(), QStringLiteral("30"));
    EXPECT_EQ(form.labelLinkQuality->text(), QStringLiteral("100.000 %"));
}

// The last request goes unanswered, or its train is cut short: when its time
// has passed, the test ends with the port back at 9600 and DTR set.
TEST_F(LinkTestWindow, FiniteTestEndsWhenItsLastRequestTimesOut)
{
    for (const bool acknowledged : {false, true}) {
        SCOPED_TRACE(acknowledged ? "train cut short" : "no acknowledgement");
        formLinkTst& form = Open(4);
        form.buttonClear->click();
        form.valtrixOfBlocks->SetText(QStringLiteral("1"));
        form.buttonStart->click();
        line.Pump(); // nobody answers
        ASSERT_EQ(form.State(), kLinkTestRequestSent);
        if (acknowledged) {
            line.primaryEnd.Receive("R80200FD\r\n          ASCII DATA TEST\r\n\r\n");
            for (int n = 10; n > 7; --n)
                line.primaryEnd.Receive(" 0" + std::to_string(n) + "  " + std::string(BlockTestPattern) + "\r\n");
            ASSERT_EQ(form.State(), kLinkTestReceiving);
            EXPECT_EQ(Settings(), "38400,n,8,1");
            EXPECT_FALSE(Dtr());
        }
        for (int tick = 0; tick < form.ResponseLimitTicks(); ++tick) form.timerResponse.Tick();
        EXPECT_NE(form.State(), kLinkTestIdle) << "not before the limit";
        form.timerResponse.Tick();
        EXPECT_EQ(form.State(), kLinkTestIdle);
        EXPECT_EQ(Settings(), "9600,n,8,1");
        EXPECT_TRUE(Dtr());
        EXPECT_FALSE(form.timerResponse.Enabled());
        EXPECT_TRUE(form.buttonStart->isEnabled());
        EXPECT_EQ(form.BlocksTxed(), 10);
        EXPECT_EQ(form.labelLinkQuality->text(), acknowledged ? QStringLiteral("30.000 %") : QStringLiteral("0.000 %"));
        form.buttonClose->click();
    }
}

TEST_F(LinkTestWindow, ContinuousTestPausedDuringATrainAndResumed)
{
    StartModem();
    formLinkTst& form = Open(2); // 19200 baud
    form.valtrixOfBlocks->SetText(QStringLiteral("0"));
    form.scrollBlockDelay->setValue(240); // 120 s: each request waits its limit
    EXPECT_EQ(form.labelBlockDelay->text(), QStringLiteral("120.0 S"));
    form.buttonStart->click();
    EXPECT_FALSE(form.QuickNext());
    EXPECT_EQ(form.ResponseLimitTicks(), 240);
    RunTrain();
    EXPECT_EQ(form.State(), kLinkTestWaiting);
    EXPECT_EQ(form.BlocksRxed(), 10);
    form.timerTestTx.Tick(); // no early request without quick next
    for (int tick = 0; tick < 240; ++tick) form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kLinkTestWaiting);
    form.timerResponse.Tick(); // the 241st tick asks again
    EXPECT_EQ(form.State(), kLinkTestRequestSent);
    EXPECT_EQ(form.BlocksTxed(), 20);

    // Pause in the middle of the second train: the rest is still counted.
    for (int round = 0; round < 20 && form.BlocksRxed() < 14; ++round) line.PumpOnce();
    ASSERT_EQ(form.State(), kLinkTestReceiving);
    ASSERT_LT(form.BlocksRxed(), 20);
    form.buttonPause->click();
    EXPECT_EQ(form.State(), kLinkTestPausedReceiving);
    EXPECT_TRUE(form.buttonStart->isEnabled());
    EXPECT_EQ(Settings(), "19200,n,8,1");
    RunTrain();
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.BlocksRxed(), 20);
    EXPECT_EQ(Settings(), "9600,n,8,1");
    EXPECT_TRUE(Dtr());

    // Resumed: counting goes on from the old counts.
    const size_t before = Sent().size();
    form.buttonStart->click();
    EXPECT_EQ(Sent().substr(before), kRequest);
    RunTrain();
    EXPECT_EQ(form.BlocksTxed(), 30);
    EXPECT_EQ(form.BlocksRxed(), 30);
    EXPECT_EQ(form.labelLinkQuality->text(), QStringLiteral("100.000 %"));

    // Pause before the acknowledgement: the request still finishes.
    for (int tick = 0; tick <= 240; ++tick) form.timerResponse.Tick();
    ASSERT_EQ(form.State(), kLinkTestRequestSent);
    form.buttonPause->click();
    EXPECT_EQ(form.State(), kLinkTestPausedSent);
    RunTrain();
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.BlocksRxed(), 40);

    // Clear zeroes both counters.
    form.buttonClear->click();
    EXPECT_EQ(form.labelBlocksTxed->text(), QStringLiteral("0"));
    EXPECT_EQ(form.labelLinkQuality->text(), QStringLiteral("0.000 %"));
}

TEST_F(LinkTestWindow, StartWaitsForTheParametersAndAnUnknownRateIsRefused)
{
    StartModem();
    // Start pressed while the parameters are read starts once they are in.
    formLinkTst& form = OpenReading();
    form.buttonStart->click();
    EXPECT_TRUE(form.RestartRequested());
    const size_t before = Sent().size();
    UserParms.Flash.LongId = 1200;
    UserParms.Flash.RadioRate = 1;
    form.UpdateParms(true);
    EXPECT_EQ(form.State(), kLinkTestRequestSent);
    EXPECT_EQ(Sent().substr(before), kRequest);
    RunTrain();
    form.buttonPause->click();
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.BlocksRxed(), 10);
    form.buttonClose->click();
}

// Another primary port means another modem: its parameters are read at the
// next activation, also in the middle of a test.
TEST_F(LinkTestWindow, APortChangeReadsTheParametersAgain)
{
    StartModem();
    formLinkTst& form = Open(1);
    form.Form_Activate();
    EXPECT_FALSE(Reader().loaded) << "the same port: nothing to read";
    form.buttonStart->click();
    ASSERT_EQ(form.State(), kLinkTestRequestSent);
    PrimaryPort().portNumber = 3;
    form.Form_Activate();
    EXPECT_EQ(form.State(), kLinkTestParmsRequested);
    EXPECT_TRUE(Reader().loaded);
    EXPECT_FALSE(form.buttonStart->isEnabled()) << "the buttons keep their running state";
    DismissParmsReader(form);
    UserParms.Flash.LongId = 1300;
    form.UpdateParms(true);
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.textLocalId->Text(), QStringLiteral("1300"));
    form.buttonPause->click();
    EXPECT_TRUE(form.buttonStart->isEnabled());
}

TEST_F(LinkTestWindow, AFailedParameterReadLeavesNoRateToTestAt)
{
    formLinkTst& form = OpenReading();
    form.UpdateParms(false);
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.LinkBaudRate(), 0);
    const size_t before = Sent().size();
    form.buttonStart->click();
    EXPECT_EQ(Sent().size(), before) << "no request at an unknown rate";
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(form.State(), kLinkTestParmsRequested) << "the parameters are read again";
    EXPECT_TRUE(Reader().loaded);
    EXPECT_TRUE(form.buttonStart->isEnabled());
}

// The simulator answers the block test but not the parameter read: the rate
// of the loaded older-family file stands in, and the window says so.
TEST_F(LinkTestWindow, WithoutTheUnitsParametersTheLoadedFilesRateRunsTheTest)
{
    formLinkTst& form = OpenWithTheFilesRateOnly("2");
    form.buttonStart->click();
    EXPECT_TRUE(messages.messages.empty()) << testing::PrintToString(messages.Texts());
    EXPECT_EQ(form.LinkBaudRate(), 19200);
    EXPECT_TRUE(form.RateFromFile());
    EXPECT_FALSE(form.labelRateSource->isHidden());
    EXPECT_EQ(form.labelRateSource->text(), QStringLiteral("Link rate 19200 baud from the loaded parameter file."));

    line.primaryEnd.sets.clear();
    RunTrain();
    form.timerTestTx.Tick();
    RunTrain();
    form.timerTestTx.Tick();
    EXPECT_EQ(form.State(), kLinkTestIdle);
    EXPECT_EQ(form.labelBlocksTxed->text(), QStringLiteral("20"));
    EXPECT_EQ(form.labelBlocksRxed->text(), QStringLiteral("20"));
    EXPECT_EQ(form.labelLinkQuality->text(), QStringLiteral("100.000 %"));
    const std::vector<std::string> rates = line.primaryEnd.SetsOf({"Settings"});
    EXPECT_NE(std::find(rates.begin(), rates.end(), "Settings=19200,n,8,1"), rates.end());

    // Read later, the unit's own rate takes over.
    PrimaryPort().portNumber = 3;
    form.Form_Activate();
    DismissParmsReader(form);
    UserParms.Flash.RadioRate = 0;
    form.UpdateParms(true);
    EXPECT_EQ(form.LinkBaudRate(), 4800);
    EXPECT_FALSE(form.RateFromFile());
    EXPECT_TRUE(form.labelRateSource->isHidden());
}

// The loaded file's rate is taken again at each Start: another file loaded
// after a test gives its own rate, or none, and the line under the link
// quality follows; without a rate nothing goes out.
TEST_F(LinkTestWindow, EachStartTakesTheRateOfTheFileLoadedThen)
{
    formLinkTst& form = OpenWithTheFilesRateOnly("1");
    form.buttonStart->click();
    RunTrain();
    form.timerTestTx.Tick();
    ASSERT_EQ(form.State(), kLinkTestIdle);
    ASSERT_EQ(form.labelLinkQuality->text(), QStringLiteral("100.000 %"));

    // A model 6 file at 9600.
    LoadedConfigV1.DataBaudCode = 1;
    form.buttonClear->click();
    line.primaryEnd.sets.clear();
    form.buttonStart->click();
    EXPECT_EQ(form.State(), kLinkTestRequestSent);
    EXPECT_EQ(form.LinkBaudRate(), 9600);
    EXPECT_EQ(form.labelRateSource->text(), QStringLiteral("Link rate 9600 baud from the loaded parameter file."));
    RunTrain();
    form.timerTestTx.Tick();
    EXPECT_EQ(form.labelLinkQuality->text(), QStringLiteral("100.000 %"));
    const std::vector<std::string> rates = line.primaryEnd.SetsOf({"Settings"});
    EXPECT_EQ(std::find(rates.begin(), rates.end(), "Settings=19200,n,8,1"), rates.end());

    // A model 12 file, whose 2400 is no link rate.
    LoadedConfigV1.ProductModel = 12;
    LoadedConfigV1.EepromVersion = 6;
    LoadedConfigV1.DataBaudCode = 2;
    form.buttonClear->click();
    const size_t before = Sent().size();
    form.buttonStart->click();
    EXPECT_EQ(Sent().size(), before) << "no request at a rate from a file no longer loaded";
    EXPECT_EQ(form.LinkBaudRate(), 0);
    EXPECT_FALSE(form.RateFromFile());
    EXPECT_TRUE(form.labelRateSource->isHidden());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(form.State(), kLinkTestParmsRequested) << "the unit's parameters are read again";
}

// A loaded file whose rate is no link rate, or no file at all, leaves the rate unknown.
TEST_F(LinkTestWindow, ALoadedFileWithoutALinkRateIsNoStandIn)
{
    LoadedConfigV1.EepromVersion = 6;
    LoadedConfigV1.ProductModel = 12;
    LoadedConfigV1.DataBaudCode = 2; // 2400
    formLinkTst& form = OpenReading();
    form.UpdateParms(false);
    form.buttonStart->click();
    EXPECT_EQ(form.LinkBaudRate(), 0);
    EXPECT_TRUE(form.labelRateSource->isHidden());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(form.State(), kLinkTestParmsRequested);
}

TEST_F(LinkTestWindow, KeptSettingsFillTheBarsAndComeBackAtExit)
{
    const std::string settings = dir.file("zelt.ini");
    test::TempDir::WriteFile(settings, "[Link Test Window]\r\nBlocks=12\r\nBlock Size=500\r\nBlock Delay=3\r\n");
    Window().RestoreFormParameters(settings, "Link Test Window");
    formLinkTst& form = Open(0);
    EXPECT_EQ(form.valtrixOfBlocks->Text(), QStringLiteral("12"));
    EXPECT_EQ(form.scrollBlockSize->value(), 200);
    EXPECT_EQ(form.labelBlockSize->text(), QStringLiteral("200"));
    EXPECT_EQ(form.scrollBlockDelay->value(), 3);
    EXPECT_EQ(form.labelBlockDelay->text(), QStringLiteral("1.5 S"));
    form.scrollBlockSize->setValue(20);
    form.valtrixOfBlocks->SetText(QStringLiteral("5"));
    form.buttonClose->click();
    Window().SaveFormParameters(settings, "Link Test Window");
    const std::string text = test::TempDir::ReadFile(settings);
    for (const char* key : {"Blocks=5", "Block Size=20", "Block Delay=3"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;


    // A window never opened during the run writes nothing.
    const std::string fresh = dir.file("fresh.ini");
    formLinkTst other;
    other.SaveFormParameters(fresh, "Link Test Window");
    EXPECT_FALSE(std::filesystem::exists(fresh));
}

} // namespace
} // namespace zelt
