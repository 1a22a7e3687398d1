// The user test window: exercises a modem that runs its application code. It
// brings the modem on the primary port into its application code (through the
// code switch window), reads its FLASH configuration (through the
// current-parameters reader), asks which channel its DIP switches select
// ("CSWITCH"), and then lets the technician override the channel, change a
// channel's Tx power setting, the Tx duration and the transmit mode, key the
// transmitter and return to receive, clear the modem's diagnostics and save
// the settings in the modem. While idle and active it polls "AS" and shows the
// readings.
//
// One text command is in flight at a time, named by the state word. A setting
// changed while a command is in flight waits as a pending flag; the pending
// requests go out one at a time as the window returns to idle.
#pragma once

#include "comm/commclient.h"
#include "model/configrecord.h"
#include "model/diagreply.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;

namespace zelt {

class Valtrix;

// The state word: the command in flight.
enum UserTestState : int32_t {
    kUtIdle = 0,
    kUtCodeSwitch = 1,      // waiting for the code switch
    kUtReadingParms = 2,    // parameter read requested
    kUtParmsIn = 3,         // "CSWITCH" goes out at the next activation
    kUtStatus = 4,          // "AS" sent
    kUtStatusData = 5,      // "AS" data complete; waiting for the end record
    kUtTransmitState = 6,   // "K", "CARRIER", "TONE" or "U" sent, or the "AS" end arrived
    kUtTxDuration = 7,      // "SET TX_DURATION" sent
    kUtSwitchQuery = 8,     // "CSWITCH" sent
    kUtChannel = 10,        // "SET RF_CHANNEL" sent
    kUtToneFreq = 11,       // "SET TT_FREQ" sent
    kUtTxPower = 12,        // "SET TX_PWR_SETTING_n" sent
    kUtClear = 13,          // "AR" sent
    kUtSave = 15,           // "SAVE" sent
};

// The requests that wait for the idle state.
struct UserTestPending {
    bool clear = false;
    bool channel = false;
    bool txTime = false;
    bool tone = false;
    bool power = false;

    bool operator==(const UserTestPending&) const = default;
};

class formUserTest : public ChildForm, public CommClient, public ParmsListener {
    Q_OBJECT

public:
    formUserTest();
    ~formUserTest() override;

    // --- port callbacks ---
    void RxCrLfData(std::string rxStr) override;
    void RxSRecordData(int16_t rxSRecordIndex) override;

    // --- the current-parameters reader has closed ---
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override;
    // --- the code switch window has closed: 2 when the application code runs ---
    Q_INVOKABLE void codeSwitchComplete(short codeSwitched);

    Q_INVOKABLE void Form_Activate() override;

    // --- what the controls do ---
    void comboChannelOverride_Click();
    void comboTransmitMode_Click();
    void comboDiagnosticSelect_Click();
    void sliderTxPower_Change();
    void scrollTxTime_Change();
    void buttonDefaultTxPower_Click();
    void buttonClearDiag_Click();
    void buttonClose_Click();
    // A key press seen before the control with the focus; true when swallowed.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    // --- controls ---
    QGroupBox* frameChannel = nullptr;
    QComboBox* comboChannelOverride = nullptr;
    Valtrix* textTxFreq = nullptr;
    Valtrix* textRxFreq = nullptr;
    QSlider* sliderTxPower = nullptr;
    QLabel* labelTxPower = nullptr;
    QLabel* labelPwrDiff = nullptr;
    QPushButton* buttonDefaultTxPower = nullptr;
    QScrollBar* scrollTxTime = nullptr;
    QLabel* labelTxTime = nullptr;
    QComboBox* comboTransmitMode = nullptr;
    QLabel* labelXcvrStatus = nullptr;
    QLabel* labelChannelWarning = nullptr;
    QLabel* labelSwitchSetting = nullptr;
    QGroupBox* frameDiags = nullptr;
    QComboBox* comboDiagnosticSelect = nullptr;
    QLabel* labelRssiLevel = nullptr;
    QLabel* labelBatteryVoltage = nullptr;
    QLabel* labelTemperature = nullptr;
    QLabel* labelPreambleGood = nullptr;
    QLabel* labelPreambleTotal = nullptr;
    QLabel* labelPreambleDCD = nullptr;
    QLabel* labelCurrentLevel = nullptr;
    QProgressBar* progressCurrentLevel = nullptr;
    QPushButton* buttonClearDiag = nullptr;
    QPushButton* buttonClose = nullptr;
    FormTimer timerResponse{1000};
    FormTimer timerDiagnostics{1500};

    // --- for tests ---
    int32_t State() const { return state; }
    int16_t Retries() const { return retries; }
    bool Transmitting() const { return transmitting; }
    bool PollEnabled() const { return pollEnabled; }
    bool AppCodeRunning() const { return appCodeRunning; }
    bool ParmsRequested() const { return parmsRequested; }
    int16_t OverrideChannel() const { return overrideChannel; }
    int16_t DipChannel() const { return dipChannel; }
    int16_t ToneFreq() const { return toneFreq; }
    const UserTestPending& Pending() const { return pending; }
    const ConfigRecord& ParmsCopy() const { return parmsCopy; }
    const DiagnosticsRecord& DiagRecord() const { return diagRecord; }

protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload(bool& cancel) override;
    bool Form_KeyDown(QKeyEvent* event) override;

private:
    QGroupBox* BuildChannel();
    QGroupBox* BuildDiagnostics();
    QWidget* BuildKeyHelp();
    void ResetControls();

    // --- the engine (formusertest.cpp) ---
    void RequestCurrentParms();
    void SendPendingChanges();
    void ShowStatusReply(const DiagnosticsRecord& record);
    void SendClearDiagnostics();
    void SendTxPower();
    void SendChannelOverride();
    void SendTxDuration(int seconds);
    void SendToneFrequency();
    void ShowOwnTxTime(int seconds);
    bool CanSendSetting() const;
    void StartCommand(UserTestState newState);
    void Acknowledged();
    void ReKey();
    void StatusReplyLine(const std::string& line);
    void StopResponse();
    void timerResponse_Timer();
    void timerDiagnostics_Timer();

    // --- what the technician sees and does (usertestcontrols.cpp) ---
    void ShowPower();
    void ShowTxTime(int seconds);
    void ShowFrequencies(int32_t txHz, int32_t rxHz);
    void ShowChannelNote(int channel);
    void Transmit();
    void Receive();
    void Save();
    void CloseStep();
    bool SettingsDiffer() const;

    int32_t state = kUtIdle;
    int16_t retries = 0;
    bool pollEnabled = false;
    bool appCodeRunning = false;
    bool parmsRequested = false;
    bool transmitting = false;
    UserTestPending pending;
    int16_t overrideChannel = 0;
    int16_t dipChannel = 0;
    int16_t toneFreq = 0;
    int32_t asByteCount = 0;
    std::array<int16_t, 129> rxBytes{};
    DiagnosticsRecord diagRecord;
    ConfigRecord parmsCopy;
    int32_t lastPortNumber = 0;
    std::array<int32_t, 2> shownPair{};
    // The window is putting its own starting values or the modem's values in
    // the channel and Tx time controls: those are not requests to change the
    // modem, so their handlers queue and send nothing.
    bool settingOwnControls = false;
    // The close step has run for this closing.
    bool closeStepDone = false;
    QPointer<formParmsGetCurrent> askedReader;
};

} // namespace zelt
