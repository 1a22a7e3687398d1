// The offline diagnostics window on the primary port, with the diagnostics
// test window playing the modem on the secondary port of a null-modem line.
#include "diagnostics/formoffline.h"

#include "comm/classcomm.h"
#include "diagnostics/formdiagtst.h"
#include "model/alarmfilter.h"
#include "model/configrecord.h"
#include "support/fakeclock.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"
#include "support/twoportfixture.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelt {
namespace {

class OffLineWindow : public test::TwoPortWindowTest {
protected:
    void TearDown() override
    {
        FilterIds.fill(-1);
        FilterIdCount = 0;
        UserParms = ConfigRecord{};
        test::TwoPortWindowTest::TearDown();
    }

    formDiagTst& Modem() { return *qobject_cast<formDiagTst*>(catalog().Form("formDiagTst")); }
    formOffLine& Window() { return *qobject_cast<formOffLine*>(catalog().Form("formOffLine")); }

    // The simulated modem on the secondary port, answering text commands.
    void StartModem(double masterId, double battStart, double battEnd)
    {
        catalog().Open("formDiagTst");
        ProcessEvents();
        formDiagTst& modem = Modem();
        modem.optionSecondaryComm->click();
        modem.optionOffline->click();
        modem.textMasterID->SetNumVal(masterId);
        modem.textStartRemoteID->SetNumVal(1500);
        modem.textEndRemoteID->SetNumVal(1503);
        modem.textStartRssi->SetNumVal(60);
        modem.textEndRssi->SetNumVal(90);
        modem.textStartBatt->SetNumVal(battStart);
        modem.textEndBatt->SetNumVal(battEnd);
        modem.textStartTemp->SetNumVal(20);
        modem.textEndTemp->SetNumVal(40);
        modem.buttonStart->click();
    }

    // Opens the window for a modem with that unit ID and default channel; the
    // parameter reader is dismissed and its answer given by hand.
    formOffLine& Open(uint32_t localId, std::initializer_list<double> filterIds = {})
    {
        SetFilterIds(filterIds);
        catalog().Open("formOffLine");
        ProcessEvents();
        formOffLine& form = Window();
        DismissParmsReader(form);
        EXPECT_TRUE(form.IsActiveChild());
        line.Pump();
        UserParms.Flash.LongId = localId;
        UserParms.Flash.RfChannel = 0;
        form.UpdateParms(true);
        line.Pump();
        if (form.State() == kOffSwitch) { // no simulator: the switch answer by hand
            SecondaryPort().SendString("R803800775\r\n", 7);
            line.Pump();
        }
        EXPECT_EQ(form.State(), kOffIdle);
        return form;
    }

    std::string Sent() const { return line.primaryEnd.wire; }

    test::ScriptedFileDialog files;
    test::FakeWallClock clock{{2024, 3, 5, 9, 7, 3}};
    test::ScopedWallClock useClock{clock};
};

// The reader the window opens reads only while it is the active window: it
// opens in front of the window, which is back in front when it closes.
TEST_F(OffLineWindow, TheParameterReaderOpensInFrontOfTheWindow)
{
    catalog().Open("formOffLine");
    ProcessEvents();
    ChildForm* reader = catalog().Form("formParmsGetCurrent");
    ASSERT_TRUE(reader->loaded);
    EXPECT_TRUE(InFront(*reader));
    reader->Unload();
    ProcessEvents();
    EXPECT_TRUE(InFront(Window()));
}

TEST_F(OffLineWindow, LocalPollShowsReadingsAndStationsAndSavesTheReport)
{
    StartModem(1200, 100, 140);
    formOffLine& form = Open(1200);
    EXPECT_EQ(form.labelSwitchSetting->text(), QStringLiteral("CS0, CS1 and CS2 are set to Channel 8"));
    EXPECT_EQ(form.labelChannelWarning->text(), QStringLiteral("Note: No Default Channel is Selected - Using Channel 8."));
    EXPECT_EQ(form.comboChannel->currentText(), QStringLiteral("8"));

    const size_t before = Sent().size();
    form.buttonDiagsStatsGet->click();
    line.Pump();
    EXPECT_EQ(Sent().substr(before), "AS\rNS\r");
    EXPECT_EQ(form.State(), kOffIdle);
    EXPECT_EQ(form.RunStep(), kRunNone);
    EXPECT_EQ(form.panelProgress->value(), 0);
    const UnitDiagRecord& local = form.Units()[0];
    ASSERT_TRUE(local.diagnosticsValid);
    ASSERT_TRUE(local.statisticsValid);
    EXPECT_EQ(local.stationCount, 16);
    EXPECT_EQ(form.labelBatteryVoltage->text(), QStringLiteral("10.0 V"));
    EXPECT_EQ(form.labelTemperature->text(), QStringLiteral("20 C"));
    EXPECT_EQ(form.labelRssiLevel->text(), QStringLiteral("-60 dBm"));
    EXPECT_EQ(form.comboRemoteSelect->count(), 16);
    EXPECT_EQ(form.comboRemoteSelect->itemText(0), QStringLiteral("+ 176")); // 1200, truncated
    EXPECT_EQ(form.comboRemoteSelect->itemText(1), QStringLiteral("+ 476")); // 1500
    EXPECT_EQ(form.labelIDTruncated->text(), QStringLiteral("Yes"));

    // The report: a new file, then appended to (No), then over-written (Yes).
    const std::string path = dir.file("offdiags.txt");
    const std::string block = "09:07:03  03/05/2024\r\n" + std::string(kOfflineReportHeader) + "\r\n" +
                              FormatReportLine(local) + "\r\n\r\n\r\n";
    EXPECT_EQ(FormatReportLine(local).substr(0, 20), "      1200  ---- dBm"); // no master RSSI outside list runs
    files.Choose(path);
    form.buttonSave->click();
    ASSERT_EQ(files.calls.size(), 1u);
    EXPECT_EQ(files.calls[0].kind, FileDialogKind::Save);
    EXPECT_EQ(files.calls[0].settings.DialogTitle, "Save Diagnostics Text File As");
    EXPECT_EQ(files.calls[0].settings.Flags, 4);
    EXPECT_EQ(files.calls[0].settings.FilterIndex, 2);
    EXPECT_EQ(test::TempDir::ReadFile(path), block);
    EXPECT_TRUE(messages.messages.empty());

    files.Choose(path);
    messages.answers.push_back(MessageAnswer::No);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), block + block);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, path + " already exists!\r\nDo you want to over-write the file?\r\n"
                                                "Click Yes to Over-Write File.\r\nClick No to Append Data to End "
                                                "of File.\r\nClick Cancel to Save Nothing.");
    EXPECT_EQ(messages.messages[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages.messages[0].title, "Save Diagnostics Text File As");

    files.Choose(path);
    messages.answers.push_back(MessageAnswer::Cancel);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), block + block);

    clock.Advance(61);
    files.Choose(path);
    messages.answers.push_back(MessageAnswer::Yes);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), "09:08:04" + block.substr(8));
    EXPECT_EQ(form.ReportFileName(), path);
}

TEST_F(OffLineWindow, ListRunSkipsTheRemoteWhoseReplyIsRefused)
{
    // The battery readings run 0..4, one step per "AS" reply and sixteen per
    // "NS" reply: a local poll first takes the 0 (refused), then the list run
    // reads 1, 3, 0 (refused: the second remote) and 1.
    StartModem(1200, 0, 4);
    formOffLine& form = Open(1200, {1200, 65535, 70000, 1024});
    ASSERT_EQ(form.comboRemoteIDs->count(), 3);
    form.buttonDiagsStatsGet->click();
    line.Pump();
    EXPECT_FALSE(form.Units()[0].diagnosticsValid);

    form.optionRemote->click();
    form.optionRemoteList->click();
    const size_t before = Sent().size();
    form.buttonDiagsStatsGet->click();
    line.Pump();
    EXPECT_EQ(Sent().substr(before), "AS\rNS\rREM0000FFFFAS\rREM0000FFFFNS\rREM00011170AS\rREM00000400AS\r"
                                     "REM00000400NS\r");
    EXPECT_EQ(form.RunStep(), kRunNone);
    EXPECT_EQ(form.comboRemoteIDs->currentIndex(), 0) << "the selection at the start comes back";

    const std::vector<UnitDiagRecord>& units = form.Units();
    ASSERT_EQ(units.size(), 4u);
    for (size_t k : {0, 1, 3}) EXPECT_TRUE(units[k].diagnosticsValid && units[k].statisticsValid) << k;
    EXPECT_FALSE(units[2].diagnosticsValid) << "a refused reply leaves the unit without readings";
    EXPECT_FALSE(units[2].statisticsValid);
    EXPECT_EQ(units[1].diagnostics.Values[2][2], 3);
    EXPECT_EQ(units[3].diagnostics.Values[2][2], 1);
    // Every unit heard the local unit (1200, truncated) as its first station.
    for (size_t k : {0, 1, 3}) EXPECT_GE(units[k].masterRssi, 60) << k;
    EXPECT_EQ(units[2].masterRssi, 0);

    // Each unit's own station list.
    form.comboRemoteIDs->setCurrentIndex(2);
    EXPECT_EQ(form.comboRemoteSelect->count(), 16);
    form.comboRemoteIDs->setCurrentIndex(1);
    EXPECT_EQ(form.comboRemoteSelect->count(), 0);
    EXPECT_EQ(form.labelBatteryVoltage->text(), QStringLiteral("---- V"));

    const std::string path = dir.file("list.txt");
    files.Choose(path);
    form.buttonSave->click();
    const std::string report = test::TempDir::ReadFile(path);
    EXPECT_NE(report.find("\r\n      1200 "), std::string::npos);
    EXPECT_NE(report.find("\r\n     65535 "), std::string::npos);
    EXPECT_EQ(report.find("70000"), std::string::npos);
    EXPECT_NE(report.find("\r\n      1024 "), std::string::npos);
}

// A filter list with 0 and a repeat gives a shorter list of remotes; the
// readings collected survive the next activation, and a new opening builds
// the list for its units afresh.
TEST_F(OffLineWindow, RemoteReadingsSurviveActivationWithZeroAndRepeatsInTheFilterList)
{
    StartModem(1200, 100, 140);
    formOffLine& form = Open(1200, {1200, 0, 65535, 65535, 1024});
    ASSERT_EQ(form.comboRemoteIDs->count(), 2);
    form.optionRemote->click();
    form.optionRemoteList->click();
    form.buttonDiagsStatsGet->click();
    line.Pump();
    ASSERT_TRUE(form.Units()[1].diagnosticsValid);
    form.Form_Activate();
    ASSERT_EQ(form.Units().size(), 3u);
    EXPECT_TRUE(form.Units()[1].diagnosticsValid);
    EXPECT_TRUE(form.Units()[2].diagnosticsValid);

    form.Unload();
    ProcessEvents();
    formOffLine& again = Open(1200, {1200, 0, 65535, 65535, 1024});
    EXPECT_EQ(again.comboRemoteIDs->count(), 2);
    EXPECT_EQ(again.Units().size(), 3u);
}

// DTR is raised only on a port the window's registration opened, and lowered
// at closing when the window raised it; a port that stays closed is never
// told to raise it.
TEST_F(OffLineWindow, DtrFollowsThePortOnlyWhileItIsOpen)
{
    for (const bool opens : {false, true}) {
        SCOPED_TRACE(opens);
        line.primaryEnd.sets.clear();
        if (!opens) line.primaryEnd.Fail("PortOpen=True", "no such device");
        catalog().Open("formOffLine");
        ProcessEvents();
        EXPECT_EQ(line.primaryEnd.open, opens);
        EXPECT_EQ(line.primaryEnd.dtr, opens);
        Window().Unload();
        if (catalog().IsLoaded("formParmsGetCurrent")) catalog().Form("formParmsGetCurrent")->Unload();
        ProcessEvents();
        const std::vector<std::string>& sets = line.primaryEnd.sets;
        const auto raised = std::count(sets.begin(), sets.end(), "DTREnabled=True");
        if (opens) {
            EXPECT_FALSE(line.primaryEnd.dtr);
        } else {
            EXPECT_EQ(raised, 0) << testing::PrintToString(sets);
        }
        line.primaryEnd.Succeed("PortOpen=True");
        messages.messages.clear();
    }
}

TEST_F(OffLineWindow, OversizedStatisticsReplyFillsThirtyThreeStations)
{
    // A modem of our own on the secondary port.
    struct Quiet : CommClient {} peer;
    SecondaryPort().RegisterForRxCrLf(peer, false);
    formOffLine& form = Open(7);
    form.buttonDiagsStatsGet->click();
    std::vector<int16_t> diags(42, 0);
    diags[2] = 120;
    std::string answer = ModemSimulator::DataRecordLine(0, diags.data(), 42) + "R9030000FC\r\nR80200FD\r\n";
    std::vector<int16_t> station = {127, 0, 7, 70, 20, 120, 0, 5, 1};
    std::vector<int16_t> stations;
    for (int n = 0; n < 40; ++n) stations.insert(stations.end(), station.begin(), station.end()); // 360 bytes
    for (size_t at = 0; at < stations.size(); at += 120)
        answer += ModemSimulator::DataRecordLine(static_cast<int32_t>(at), stations.data() + at, 120);
    SecondaryPort().SendString(answer.substr(0, answer.find("R80200FD\r\n") + 10), 7);
    line.Pump();
    ASSERT_EQ(form.State(), kOffStats);
    SecondaryPort().SendString(answer.substr(answer.find("R80200FD\r\n") + 10) + "R9030000FC\r\nR80200FD\r\n", 7);
    line.Pump();
    EXPECT_EQ(form.State(), kOffIdle);
    const UnitDiagRecord& local = form.Units()[0];
    EXPECT_TRUE(local.statisticsValid);
    EXPECT_EQ(local.stationCount, kUnitStations);
    EXPECT_EQ(form.comboRemoteSelect->count(), kUnitStations);
    EXPECT_EQ(form.labelStatsRssi->text(), QStringLiteral("-70 dBm"));
}

} // namespace
} // namespace zelt
