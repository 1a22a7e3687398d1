// The packet test window over the two-port line: the window is host on the
// primary port and remote on the secondary port (one computer, two ports),
// so every packet crosses the line and comes back. Single and multiple tests,
// Resume, the report and the remembered settings.
#include "linkpacket/formpackettst.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "core/randomsource.h"
#include "core/settingsfile.h"
#include "support/fakeclock.h"
#include "support/twoportfixture.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

std::string Text(const QLabel* label) { return label->text().toStdString(); }

// The columns of a report line, right-aligned to their widths.
std::string Line(std::vector<std::string> fields)
{
    static const size_t widths[] = {12, 13, 12, 12, 12, 12, 9, 9, 10};
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += std::string(widths[i] - fields[i].size(), ' ') + fields[i];
    return line;
}

// Payload values from a fixed walk through [0, 1), installed for a test's life.
class SteppingRandom : public RandomSource {
public:
    SteppingRandom() { SetRandomSource(this); }
    ~SteppingRandom() override { SetRandomSource(nullptr); }
    double Next() override
    {
        next_ = next_ + 0.6180339887 >= 1 ? next_ - 0.3819660113 : next_ + 0.6180339887;
        return next_;
    }

private:
    double next_ = 0.1;
};

class PacketWindow : public test::TwoPortWindowTest {
protected:
    void TearDown() override
    {
        test::TwoPortWindowTest::TearDown();
        PrimaryPort().dataBits = 8;
        SecondaryPort().dataBits = 8;
        SetModeFlags(engineer, production, debug);
    }

    formPacketTst& Open(bool engineerMode, bool debugMode = false)
    {
        SetModeFlags(engineerMode, false, debugMode);
        catalog().Open("formPacketTst");
        ProcessEvents();
        auto* form = qobject_cast<formPacketTst*>(catalog().Existing("formPacketTst"));
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(form->loaded);
        return *form;
    }

    // Host on the primary port, remote on the secondary.
    static void TwoPorts(formPacketTst& form, double packets)
    {
        form.optionHostRemote2Ports->setChecked(true);
        form.valtrixOfPackets->SetNumVal(packets);
    }

    // The line carries each packet and its echo; a test that sends on each
    // echo runs to its end.
    void RunOut() { line.Pump(1000); }

    // One tick of each running timer of the test, then the line.
    void Tick(formPacketTst& form, int ticks = 1)
    {
        for (int n = 0; n < ticks; ++n) {
            for (FormTimer* timer : {&form.timerTestTx, &form.timerResponse, &form.timerTestRx})
                if (timer->Enabled()) timer->Tick();
            line.Pump();
        }
    }

    bool engineer = EngineerMode;
    bool production = ProductionMode;
    bool debug = DebugMode;
    SteppingRandom random;
    test::ScriptedFileDialog files;
    test::FakeWallClock wallClock{{2026, 12, 17, 13, 5, 9}};
    test::ScopedWallClock scopedWallClock{wallClock};
};

TEST_F(PacketWindow, ASingleTestCountsEveryPacketBothWaysAndUnlocksAtItsEnd)
{
    formPacketTst& form = Open(false);
    EXPECT_EQ(form.Caption(), "Packet Test");
    // Outside engineering mode: the normal list, no engineering controls, the smaller window.
    EXPECT_EQ(form.comboNumDataBytes->count(), 7);
    EXPECT_EQ(form.comboNumDataBytes->itemText(6), "256");
    EXPECT_FALSE(form.frameTestType->isVisibleTo(&form));
    EXPECT_FALSE(form.checkAsciiMode->isVisibleTo(&form));
    EXPECT_FALSE(form.labelCtsFailures->isVisibleTo(&form));
    EXPECT_GE(form.Width(), 4680);
    EXPECT_GE(form.Height(), 5880);

    TwoPorts(form, 3);
    form.comboNumDataBytes->setCurrentIndex(2); // 16 bytes
    form.buttonStart->click();
    EXPECT_FALSE(form.buttonStart->isEnabled());
    EXPECT_TRUE(form.buttonPause->isEnabled());
    EXPECT_FALSE(form.comboNumDataBytes->isEnabled());
    EXPECT_FALSE(form.frameHostRemote->isEnabled());
    // The first host packet: 16 characters, opcode 201.
    ASSERT_EQ(line.primaryEnd.wire.size(), 16U);
    EXPECT_EQ(static_cast<uint8_t>(line.primaryEnd.wire[2]), 201);

    RunOut();
    EXPECT_EQ(Text(form.labelHostPacketsTxed), "3");
    EXPECT_EQ(Text(form.labelRemotePacketsRxed), "3");
    EXPECT_EQ(Text(form.labelRemotePacketsTxed), "3");
    EXPECT_EQ(Text(form.labelHostPacketsRxed), "3");
    EXPECT_EQ(Text(form.labelHostToRemotePercent), "100.000 %");
    EXPECT_EQ(Text(form.labelRemoteToHostPercent), "100.000 %");
    EXPECT_EQ(Text(form.labelOverallPercent), "100.000 %");
    EXPECT_TRUE(form.buttonStart->isEnabled());
    EXPECT_FALSE(form.buttonPause->isEnabled());
    EXPECT_FALSE(form.buttonResume->isEnabled());
    EXPECT_TRUE(form.comboNumDataBytes->isEnabled());

    // The receive lights blink while bytes arrive and go dark when they stop.
    form.timerLED_Timer();
    EXPECT_EQ(form.shapeHostRx->FillColor(), 0x00FF00U);
    EXPECT_EQ(form.shapeRemoteRx->FillColor(), 0x00FF00U);
    form.timerLED_Timer();
    EXPECT_EQ(form.shapeHostRx->FillColor(), 0U);

    // Clear zeroes the counters; Start clears them too.
    form.buttonClear->click();
    EXPECT_EQ(Text(form.labelHostPacketsRxed), "0");
    EXPECT_EQ(Text(form.labelOverallPercent), "0.000 %");
}

TEST_F(PacketWindow, PauseStopsTheHostAndResumeContinuesItsCounters)
{
    formPacketTst& form = Open(false);
    TwoPorts(form, 0);
    form.scrollPacketDelay->setValue(2); // 4 ticks apart, the echo 2 ticks late
    EXPECT_EQ(Text(form.labelPacketDelay), "0.50 S");
    form.buttonStart->click();
    line.Pump();
    Tick(form, 2);
    EXPECT_EQ(form.Engine().currentStats.HostRx, 1);
    Tick(form, 2);
    ASSERT_EQ(form.Engine().currentStats.HostTx, 2);
    form.buttonPause->click();
    EXPECT_TRUE(form.buttonResume->isEnabled());
    EXPECT_FALSE(form.buttonPause->isEnabled());
    EXPECT_EQ(form.Engine().packetTestState, 8);
    Tick(form, 2); // the echo in flight ends the stop
    EXPECT_EQ(form.Engine().packetTestState, 0);
    EXPECT_EQ(form.Engine().currentStats.HostRx, 2);

    form.buttonResume->click();
    EXPECT_EQ(form.Engine().packetTestState, 7);
    EXPECT_EQ(form.Engine().currentStats.HostTx, 3); // counting on
    EXPECT_FALSE(form.buttonResume->isEnabled());
}

TEST_F(PacketWindow, AMultipleTestSweepsEverySizeAndKeepsEachCell)
{
    formPacketTst& form = Open(true);
    EXPECT_TRUE(form.frameTestType->isVisibleTo(&form));
    EXPECT_FALSE(form.frameStartStop->isVisibleTo(&form));
    TwoPorts(form, 2);
    form.optionMultipleTest->setChecked(true);
    EXPECT_TRUE(form.frameStartStop->isVisibleTo(&form));
    EXPECT_EQ(form.comboNumDataBytes->count(), 11); // 8 .. 8192
    ASSERT_TRUE(form.optionStart->isChecked());
    form.comboNumDataBytes->setCurrentIndex(0); // from 8 bytes
    form.optionStop->setChecked(true);
    form.comboNumDataBytes->setCurrentIndex(2); // to 32 bytes
    form.buttonStart->click();
    EXPECT_TRUE(form.optionTesting->isChecked());
    RunOut();

    // Each size ran its two packets; the list stays on the last cell.
    for (int index = 0; index <= 2; ++index) {
        const PacketStatistics* cell = form.SweepResults().Cell(0, index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->bytesPerPacket, 8 << index);
        EXPECT_EQ(cell->HostTx, 2);
        EXPECT_EQ(cell->RemoteRx, 2);
        EXPECT_EQ(cell->HostRx, 2);
    }
    EXPECT_EQ(form.comboNumDataBytes->currentIndex(), 2);
    EXPECT_TRUE(form.buttonStart->isEnabled());
    // The start and stop settings were left alone by the sweep.
    form.optionStart->setChecked(true);
    EXPECT_EQ(form.comboNumDataBytes->currentIndex(), 0);
    // Stepping through the sizes shows each stored cell.
    form.comboNumDataBytes->setCurrentIndex(1);
    EXPECT_EQ(Text(form.labelHostPacketsRxed), "2");

    // Resume after a finished sweep does nothing.
    form.buttonResume->setEnabled(true);
    form.buttonResume->click();
    EXPECT_EQ(form.Engine().packetTestState, 0);
    EXPECT_TRUE(form.buttonStart->isEnabled());

    // The report: the header block at the fixed clock, then one line per cell.
    const std::string path = dir.file("sweep.txt");
    files.Choose(path);
    form.buttonSave->click();
    ASSERT_EQ(files.calls.size(), 1U);
    EXPECT_EQ(files.calls[0].settings.DialogTitle, "Save Packet Test File As");
    EXPECT_EQ(files.calls[0].settings.Flags & kDialogFileMustExist, 0); // a new file may be named
    EXPECT_EQ(files.calls[0].settings.FilterIndex, 2);
    EXPECT_EQ(files.calls[0].settings.FileName, "PacktTst.txt");
    std::string expected = "Time       13:05:09\r\nDate       12/17/2026\r\nHostPort   9600/8n1\r\n"
                           "RemotePort 9600/8n1\r\nHostHS     1\r\nRemoteHS   1\r\n"
                           "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx"
                           "    HtoR%    RtoH%  Overall%\r\n";
    for (const char* size : {"8", "16", "32"})
        expected += Line({size, "0.00", "2", "2", "2", "2", "100.000", "100.000", "100.000"}) + "\r\n";
    expected += "\r\n";
    EXPECT_EQ(test::TempDir::ReadFile(path), expected);
    EXPECT_EQ(form.PacketTestFile(), path);
}

TEST_F(PacketWindow, ResumeRunsTheSweepOnFromItsFirstUnfinishedCell)
{
    formPacketTst& form = Open(true);
    TwoPorts(form, 2);
    form.optionMultipleTest->setChecked(true);
    form.comboNumDataBytes->setCurrentIndex(0);
    form.optionStop->setChecked(true);
    form.comboNumDataBytes->setCurrentIndex(2);
    form.scrollPacketDelay->setValue(1); // delays 0 and 1: six cells
    form.buttonStart->click();
    // Two exchanges finish the first cell; the second cell's first packet is
    // on its way when the test pauses.
    line.PumpOnce();
    line.PumpOnce();
    form.buttonPause->click();
    RunOut(); // the echo in flight ends the stop
    EXPECT_EQ(form.Engine().packetTestState, 0);
    ASSERT_NE(form.SweepResults().Cell(0, 1), nullptr);
    EXPECT_EQ(form.SweepResults().Cell(0, 1)->HostTx, 1);
    EXPECT_EQ(form.SweepResults().Cell(0, 1)->HostRx, 1);
    EXPECT_EQ(form.SweepResults().Cell(1, 2)->HostTx, 0);

    form.buttonResume->click();
    EXPECT_EQ(form.comboNumDataBytes->currentIndex(), 1);
    EXPECT_EQ(form.scrollPacketDelay->value(), 0);
    RunOut();
    Tick(form, 20); // the delay of 0.25 s spaces the packets by two ticks
    for (int delay = 0; delay <= 1; ++delay) {
        for (int index = 0; index <= 2; ++index) {
            const PacketStatistics* cell = form.SweepResults().Cell(delay, index);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->HostTx, 2) << delay << "," << index;
            EXPECT_EQ(cell->HostRx, 2) << delay << "," << index;
            EXPECT_EQ(cell->packetDelay, delay);
        }
    }
    EXPECT_EQ(form.scrollPacketDelay->value(), 1);
    EXPECT_EQ(form.comboNumDataBytes->currentIndex(), 2);
}

TEST_F(PacketWindow, TheReportOutsideEngineeringModeHasOneLineAndAppendsAsAsked)
{
    formPacketTst& form = Open(false);
    TwoPorts(form, 3);
    form.comboNumDataBytes->setCurrentIndex(2); // 16 bytes
    form.scrollPacketDelay->setValue(6);        // 1.50 s
    form.buttonStart->click();
    line.Pump();
    Tick(form, 40);
    ASSERT_EQ(form.Engine().currentStats.HostRx, 3);

    const std::string path = dir.file("single.txt");
    const std::string report = "Bytes/Packet  PacketDelay      HostTx    RemoteRx    RemoteTx      HostRx\r\n" +
                               Line({"16", "1.50", "3", "3", "3", "3"}) + "\r\n\r\n";
    EXPECT_EQ(report.find("\r\n"), 73U);
    files.Choose(path);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), report);
    EXPECT_TRUE(messages.messages.empty());

    // The file exists: No appends, Cancel leaves it, Yes over-writes.
    files.Choose(path);
    messages.answers.push_back(MessageAnswer::No);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), report + report);
    ASSERT_EQ(messages.messages.size(), 1U);
    EXPECT_EQ(messages.messages[0].text, path + " already exists!\r\nClick Yes to Over-Write.\r\n"
                                                "Click No to Append data to end of file.\r\nClick Cancel to do nothing.");
    EXPECT_EQ(messages.messages[0].title, "Save Packet Test File As");
    files.Choose(path);
    messages.answers.push_back(MessageAnswer::Cancel);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), report + report);
    files.Choose(path);
    messages.answers.push_back(MessageAnswer::Yes);
    form.buttonSave->click();
    EXPECT_EQ(test::TempDir::ReadFile(path), report);
}

TEST_F(PacketWindow, RememberedSettingsAreClampedAndASweepBeyondTheListRunsItsLastSizes)
{
    const std::string section = "Packet Test Window";
    for (const auto& [key, value] : std::vector<std::pair<const char*, const char*>>{
             {"Packets", "1"}, {"Mode", "7"}, {"Data Bytes Start", "8"}, {"Data Bytes Stop", "10"},
             {"ComPort/Network Ratio", "9"}, {"Packet Delay", "50"}, {"Packet Delay Start", "0"},
             {"Packet Delay Stop", "0"}, {"Time Factor", "1.5"}})
        WriteIniValue(settings, section, key, std::string(value));
    SetModeFlags(true, false, false);
    catalog().Form("formPacketTst")->RestoreFormParameters(settings, section);
    // Six data bits: packets of 8 to 4096 bytes, ten sizes where eight bits
    // give eleven.
    PrimaryPort().dataBits = 6;
    SecondaryPort().dataBits = 6;
    formPacketTst& form = Open(true);
    EXPECT_EQ(form.comboRateRatio->currentText(), "16");
    EXPECT_EQ(form.scrollPacketDelay->value(), 40);
    EXPECT_EQ(Text(form.labelPacketDelay), "10.00 S");
    EXPECT_TRUE(form.optionHostRemote2Ports->isChecked());
    form.comboRateRatio->setCurrentIndex(0);

    form.optionMultipleTest->setChecked(true);
    EXPECT_EQ(form.comboNumDataBytes->count(), 10);
    form.buttonStart->click();
    RunOut();
    // The sweep ran the two sizes the list has from index 8 on.
    EXPECT_EQ(form.SweepResults().BytesFirst(), 8);
    EXPECT_EQ(form.SweepResults().BytesLast(), 9);
    ASSERT_NE(form.SweepResults().Cell(0, 9), nullptr);
    EXPECT_EQ(form.SweepResults().Cell(0, 8)->bytesPerPacket, 2048);
    EXPECT_EQ(form.SweepResults().Cell(0, 9)->bytesPerPacket, 4096);
    EXPECT_EQ(form.SweepResults().Cell(0, 9)->HostRx, 1);
    EXPECT_EQ(form.comboNumDataBytes->currentIndex(), 9);

    // The settings go back as they were chosen.
    form.Unload();
    form.SaveFormParameters(settings, section);
    EXPECT_EQ(GetIniValue(settings, section, "Data Bytes Stop", std::string()), "10");
    EXPECT_EQ(GetIniValue(settings, section, "ComPort/Network Ratio", std::string()), "0");
    EXPECT_EQ(GetIniValue(settings, section, "Mode", std::string()), "7");
}

} // namespace
} // namespace zelt
