// The self-quieter sweep: the receiver of the modem on the primary port is
// stepped from a start to a stop frequency ("SET RX_FREQ1"); at each step,
// once the modem has acknowledged, its RSSI is asked for ("RSSI"), and each
// frequency whose reading reaches the trigger is listed. The modem answers
// with an "rssi voltage:" line (volts) or with a short reply record (minus
// dBm); the trigger is compared in the unit of the reply. A completed sweep
// appends its report to "quieters.txt" in the program's folder. One command
// is in flight at a time, under `state`.
#pragma once

#include "comm/commclient.h"
#include "core/wallclock.h"
#include "shell/childform.h"
#include "shell/formtimer.h"
#include "shell/textboxview.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace zelt {

class Valtrix;

enum SelfQuieterState : int32_t {
    kSqIdle = 0,      // idle, or between two steps
    kSqFrequency = 3, // "SET RX_FREQ1" sent, awaiting "ACK"
    kSqRssi = 4,      // "RSSI" sent, awaiting the reading
    kSqPaused = 5,
};

class formSelfQuieterZELT : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formSelfQuieterZELT();

    // Forces the primary port to transmit mode 7, 9600 baud 8N1; between two
    // steps the count of resends starts again.
    Q_INVOKABLE void Form_Activate() override;
    // Enter presses Start, Esc Pause; F7 (engineering mode) turns the RSSI
    // requests off and on.
    bool Form_KeyDown(QKeyEvent* event) override;

    // Replies of the primary port, active or not.
    void RxCrLfData(std::string rxStr) override;
    void RxSRecordData(int16_t rxSRecordIndex) override;

    void sendZeltRxFreq(int64_t rxFreq);
    void sendZeltRssiRequest();

    void buttonStart_Click();
    void buttonPause_Click();
    void buttonReset_Click();
    void buttonClose_Click();
    void timerDelay_Timer();
    void timerResponse_Timer();

    // --- controls ---
    Valtrix* textStartFreq = nullptr;
    Valtrix* textStopFreq = nullptr;
    Valtrix* textStepSize = nullptr;
    Valtrix* textTriggerLevel = nullptr;
    QLineEdit* textModelNumber = nullptr;
    QLineEdit* textSerialNumber = nullptr;
    QPlainTextEdit* textMainResults = nullptr;
    QGroupBox* frameDiagnostics = nullptr;
    QLabel* labelRxFreq = nullptr;
    QLabel* labelRssiVolts = nullptr;
    QLabel* labelRssiDBM = nullptr;
    QLabel* labelMainCount = nullptr;
    QProgressBar* panelPercent = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonPause = nullptr;
    QPushButton* buttonReset = nullptr;
    QPushButton* buttonClose = nullptr;
    FormTimer timerDelay{100};
    FormTimer timerResponse{1000};

    // --- for tests ---
    int32_t State() const { return state; }
    int16_t Retries() const { return retries; }
    int64_t CurrentFrequency() const { return currentFrequency; }
    bool Paused() const { return paused; }
    bool RssiRequested() const { return rssiRequest; }
    const std::vector<std::string>& Results() const { return results; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    // What load does, and Reset again: the port, the registrations and the
    // boxes' default texts.
    void LoadSteps();
    void StartSweep();
    void SendSweepFrequency();
    void ResetSweepState() { state = kSqIdle; }
    // A reading in the unit of its reply: listed when it reaches the
    // trigger; then the next frequency, or the end of the sweep.
    void TakeReading(float value);
    void CompleteSweep();
    void WriteQuietersReport();

    std::unique_ptr<PlainTextBoxView> resultsView;

    int32_t state = kSqIdle;
    int16_t retries = 0;
    int64_t startFrequency = 0;
    int64_t stopFrequency = 0;
    int64_t span = 0;
    float step = 0;
    float trigger = 0;
    int64_t currentFrequency = 0;
    LocalDateTime startMoment{};
    std::string startTimeText;
    std::string serialNumberText = "0";
    bool rssiRequest = false;
    std::vector<std::string> results;
    bool paused = false;
};

} // namespace zelt
