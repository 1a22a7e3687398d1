// The packet test window: the settings of the packet test (packet count,
// packet size, delay, port-to-network ratio, mode), a single test or, in
// engineering mode, a multiple test that sweeps the delay and the packet size
// and keeps the counters of every combination, the counters and percentages,
// two receive lights, and the report. The test itself runs in the engine,
// which this window drives with its three 125 ms timers and its controls.
#pragma once

#include "linkpacket/packetsweep.h"
#include "linkpacket/packettestengine.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelt {

class Valtrix;

// A round receive light.
class PacketLight : public QWidget {
    Q_OBJECT

public:
    explicit PacketLight(QWidget* parent, const char* name);
    QRgb FillColor() const { return fill_; }
    void SetFillColor(QRgb fill);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRgb fill_ = 0;
};

class formPacketTst : public ChildForm, public PacketTestWindow {
    Q_OBJECT

public:
    formPacketTst();
    ~formPacketTst() override;

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;
    // The test TxModes from the ports' configured modes, applied to both
    // ports with their configured line formats; the packet-size list.
    Q_INVOKABLE void Form_Activate() override;
    bool Form_KeyDown(QKeyEvent* event) override;

    // --- handlers ---
    void comboNumDataBytes_Click();
    void scrollPacketDelay_Change();
    void optionStart_Click();
    void optionStop_Click();
    void optionMultipleTest_Click();
    void optionSingleTest_Click();
    void buttonStart_Click();
    void buttonPause_Click();
    void buttonResume_Click();
    void buttonClear_Click();
    void buttonSave_Click();
    void buttonClose_Click();
    void timerLED_Timer();
    void FillDataBytesList();

    // --- controls ---
    QLabel* labelHostPacketsTxed = nullptr;
    QLabel* labelRemotePacketsRxed = nullptr;
    QLabel* labelRemotePacketsTxed = nullptr;
    QLabel* labelHostPacketsRxed = nullptr;
    QLabel* labelHostToRemotePercent = nullptr;
    QLabel* labelRemoteToHostPercent = nullptr;
    QLabel* labelOverallPercent = nullptr;
    QLabel* labelCtsFailuresLabel = nullptr;
    QLabel* labelCtsFailures = nullptr;
    Valtrix* valtrixOfPackets = nullptr;
    QComboBox* comboNumDataBytes = nullptr;
    QComboBox* comboRateRatio = nullptr;
    QScrollBar* scrollPacketDelay = nullptr;
    QLabel* labelPacketDelay = nullptr;
    QGroupBox* frameHostRemote = nullptr;
    QRadioButton* optionRemote = nullptr;
    QRadioButton* optionHost = nullptr;
    QRadioButton* optionHostRemote1Port = nullptr;
    QRadioButton* optionHostRemote2Ports = nullptr;
    QRadioButton* optionHostRemote1Way = nullptr;
    QGroupBox* frameTestType = nullptr;
    QRadioButton* optionSingleTest = nullptr;
    QRadioButton* optionMultipleTest = nullptr;
    QGroupBox* frameStartStop = nullptr;
    QRadioButton* optionTesting = nullptr;
    QRadioButton* optionStart = nullptr;
    QRadioButton* optionStop = nullptr;
    QCheckBox* checkAsciiMode = nullptr;
    QCheckBox* checkTurnAroundTest = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonPause = nullptr;
    QPushButton* buttonResume = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonSave = nullptr;
    QPushButton* buttonClose = nullptr;
    PacketLight* shapeHostRx = nullptr;
    PacketLight* shapeRemoteRx = nullptr;
    QLabel* labelTestCalculatedTicks = nullptr;
    QLabel* labelTestHostTicks = nullptr;
    QLabel* labelTestTotalTime = nullptr;
    QLabel* labelTestTotalTicks = nullptr;
    // The captions of the four timing figures.
    std::array<QLabel*, 4> timingCaptions{};
    FormTimer timerTestTx{kPacketTimerMs, false};
    FormTimer timerResponse{kPacketTimerMs, false};
    FormTimer timerTestRx{kPacketTimerMs, false};
    FormTimer timerLED{kPacketTimerMs, false};

    // --- for tests ---
    PacketTestEngine& Engine() { return engine; }
    const PacketSweepResults& SweepResults() const { return sweepResults; }
    bool SweepResultsValid() const { return sweepResultsValid; }
    const std::string& PacketTestFile() const { return packetTestFile; }
    int16_t SweepDelay() const { return sweepDelay; }
    int16_t SweepBytesIndex() const { return sweepBytesIndex; }
    // The report as the Save button writes it.
    std::string PacketTestReport();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    // --- PacketTestWindow ---
    bool GateOpen() override { return IsActiveChild(); }
    bool IsMultipleTest() override;
    void SetLabel(PacketLabel label, const std::string& text) override;
    void SwitchTimer(PacketTimer timer, bool on) override;
    void StoreCell() override;
    void AdvanceSweep() override;
    void TestStopped(bool pause) override;

    void SetUpControls();
    bool Running() const { return PacketTestRunning(engine.packetTestState); }
    int32_t SelectedMode() const;
    void SelectMode(int32_t mode);
    // The controls a running test locks, and unlocks when it stops.
    void EnableSettings(bool enabled);
    void LockSettings();
    void Clear();
    void ShowStoredPacketResult();
    void ShowCounters(const PacketStatistics& stats);
    // The step's settings from the controls, then the engine's step.
    void StartPacketTestStep();
    // The secondary port's registrations of the two-port modes.
    void RegisterSecondary(bool applySettings);
    // The list data at an index, 0 when the index names no item.
    int32_t SizeAt(int32_t index) const;
    int32_t LastSizeIndex() const;
    void SetSizeIndex(int32_t index);
    // The window at its opening size: the whole window in engineering mode,
    // the smaller one outside it.
    void ShowWindowSize();

    PacketTestEngine engine;
    PacketSweepResults sweepResults;
    bool sweepResultsValid = false;
    bool listReady = false;
    bool lastListSingle = false;
    int32_t lastListLimit = 0;
    double lastPrimaryRxBytes = 0;
    double lastSecondaryRxBytes = 0;

    int16_t dataBytesSingle = 0;
    int16_t dataBytesStart = 0;
    int16_t dataBytesStop = 0;
    int16_t packetDelaySingle = 0;
    int16_t packetDelayStart = 0;
    int16_t packetDelayStop = 0;
    int16_t ratioIndex = 0;
    int16_t mode = 0;
    double packetsToSend = 0;
    std::string packetTestFile;

    int16_t sweepBytesIndex = 0;
    int16_t sweepBytesFirst = 0;
    int16_t sweepBytesLast = 0;
    int16_t sweepDelay = 0;
    int16_t sweepDelayFirst = 0;
    int16_t sweepDelayLast = 0;
};

} // namespace zelt
