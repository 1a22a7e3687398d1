// The offline diagnostics window: polls the modem on the primary port (the
// local unit), and remote units through it over the air, for their diagnostic
// readings ("AS") and network statistics ("NS"), shows them unit by unit,
// watches the local unit's receive level, reads its channel switch setting,
// clears readings and statistics, changes a unit's default channel, keys a
// test tone, and writes the collected readings to the report "offdiags.txt".
//
// One command is in flight at a time, named by the state word. A button
// pressed while another command is in flight waits as a pending action; the
// pending actions start, in a fixed order, as the engine returns to idle.
#pragma once

#include "comm/commclient.h"
#include "model/offlinediags.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelt {

class Valtrix;

// The state word: the command in flight.
enum OffLineState : int32_t {
    kOffIdle = 0,
    kOffParmsRequested = 1, // the current-parameters reader runs
    kOffParmsIn = 2,        // "CSWITCH" goes out at the next activation
    kOffDiags = 3,          // "AS" sent, collecting its data
    kOffClearDiags = 4,     // "AR" sent
    kOffStats = 5,          // "NS" sent, collecting its data
    kOffClearStats = 6,     // "NR" sent
    kOffSwitch = 7,         // "CSWITCH" sent
    kOffRssi = 8,           // "RSSI" sent
    kOffDiagsData = 9,      // the 42 bytes of "AS" in, waiting for the end record
    kOffFinalAck = 10,      // waiting for the acknowledgement after "AS" or "NS"
    kOffTone = 11,          // "TONE" sent
    kOffChannel = 12,       // "CHANNEL" sent
};

// The step of a Get run.
enum OffLineRunStep : int32_t {
    kRunNone = 0,
    kRunFirstDiags = 1, // the first "AS" of the run sent
    kRunNextDiags = 2,  // the "AS" of a later unit of a list run sent
    kRunStats = 3,      // an "NS" of the run sent
};

// The actions that wait for the idle state.
struct OffLinePending {
    bool get = false;
    bool stop = false;
    bool clearDiags = false;
    bool clearStats = false;
    bool channel = false;
    bool tone = false;

    bool operator==(const OffLinePending&) const = default;
};

class formOffLine : public ChildForm, public CommClient, public ParmsListener {
    Q_OBJECT

public:
    formOffLine();
    ~formOffLine() override;

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    // --- port callbacks (primary port) ---
    void RxSRecordData(int16_t rxSRecordIndex) override;
    void RxCrLfData(std::string rxStr) override;

    // --- the current-parameters reader has closed ---
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override;

    Q_INVOKABLE void Form_Activate() override;
    Q_INVOKABLE void Form_Deactivate() override;

    // --- what the controls do ---
    void buttonDiagsStatsGet_Click() { StartDiagsRequest(); }
    void buttonDiagsStatsStop_Click();
    void buttonClearDiags_Click();
    void buttonClearStats_Click();
    void buttonChannelChange_Click();
    void buttonTxTone_Click();
    void buttonSave_Click();
    void buttonClose_Click();
    void optionLocal_Click();
    void optionRemote_Click();
    void scrollTxTime_Change();
    void timerResponse_Timer();
    void timerDiagnostics_Timer();
    void timerTxDisplay_Timer();

    // --- display ---
    void ShowUnitDiagnostics(const DiagnosticsRecord& record);
    void FillStationList(int unit);
    void ClearDiagnosticsDisplay();
    void ClearStatisticsDisplay();
    void FillRemoteIdCombo();

    // --- controls ---
    QGroupBox* frameRadioModemSource = nullptr;
    QRadioButton* optionLocal = nullptr;
    Valtrix* textLocalId = nullptr;
    QRadioButton* optionRemote = nullptr;
    QComboBox* comboRemoteIDs = nullptr;
    QGroupBox* frameRemoteSelection = nullptr;
    QRadioButton* optionRemoteSelected = nullptr;
    QRadioButton* optionRemoteList = nullptr;
    QPushButton* buttonDiagsStatsGet = nullptr;
    QPushButton* buttonDiagsStatsStop = nullptr;
    QGroupBox* frameDiags = nullptr;
    QComboBox* comboDiagnosticSelect = nullptr;
    QLabel* labelRssiLevel = nullptr;
    QLabel* labelFwdPwr = nullptr;
    QLabel* labelBatteryVoltage = nullptr;
    QLabel* labelTemperature = nullptr;
    QLabel* labelRevPwr = nullptr;
    QLabel* labelAnalogVcc = nullptr;
    QLabel* labelPreambleGood = nullptr;
    QLabel* labelPreambleTotal = nullptr;
    QLabel* labelPreambleDCD = nullptr;
    QPushButton* buttonClearDiags = nullptr;
    QGroupBox* frameStats = nullptr;
    QComboBox* comboRemoteSelect = nullptr;
    QLabel* labelIDTruncated = nullptr;
    QLabel* labelStatsRssi = nullptr;
    QLabel* labelStatsTemp = nullptr;
    QLabel* labelStatsBatt = nullptr;
    QLabel* labelStatsFwdPwr = nullptr;
    QLabel* labelStatsRevPwr = nullptr;
    QPushButton* buttonClearStats = nullptr;
    QComboBox* comboChannel = nullptr;
    QLabel* labelChannelWarning = nullptr;
    QPushButton* buttonChannelChange = nullptr;
    QLabel* labelSwitchSetting = nullptr;
    QScrollBar* scrollTxTime = nullptr;
    QLabel* labelTxTime = nullptr;
    QPushButton* buttonTxTone = nullptr;
    QLabel* labelCurrentLevel = nullptr;
    QProgressBar* panelCurrentLevel = nullptr;
    QProgressBar* panelProgress = nullptr;
    QPushButton* buttonSave = nullptr;
    QPushButton* buttonClose = nullptr;
    QLabel* labelNote = nullptr;
    std::array<QLabel*, 10> labelDiagnostics{};
    std::array<QLabel*, 7> labelStatistics{};
    std::array<QLabel*, 4> labelGeneral{};
    FormTimer timerResponse{1000};
    FormTimer timerDiagnostics{750, true};
    FormTimer timerTxDisplay{0};

    // --- for tests ---
    int32_t State() const { return state; }
    int32_t RunStep() const { return runStep; }
    int16_t TryCount() const { return tryCount; }
    bool ParmsRequested() const { return parmsRequested; }
    bool LocalTone() const { return localTone; }
    const OffLinePending& Pending() const { return pending; }
    const std::vector<UnitDiagRecord>& Units() const { return units; }
    int32_t CurrentUnit() const { return currentUnit; }
    const std::string& ReportFileName() const { return reportFile; }
    bool DtrWasOn() const { return dtrWasOn; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    QGroupBox* BuildModemSelect();
    QGroupBox* BuildDiagnostics();
    QGroupBox* BuildStatistics();
    QWidget* BuildGeneral();

    // --- the engine (formoffline.cpp) ---
    void RequestCurrentParms();
    void ProcessNextStep();
    void StartDiagsRequest();
    void RequestStatistics(bool force);
    void RequestNextRemote(bool force);
    void SendClearDiags();
    void SendClearStats();
    void SendChannelChange();
    void SendTxTone();
    // A command to the local unit, or to the remote ID when `local` is false.
    void SendTo(bool local, const std::string& command);
    void SendByteTo(bool local, const std::string& command, int16_t operand);
    // The remote ID: the text of the remote-ID list as a number.
    double RemoteId() const;
    double LocalId() const;
    UnitDiagRecord* CurrentRecord();
    void ShowRunProgress();

    // --- display and list (offlinecontrols.cpp) ---
    void ShowSelectedUnit();
    void ShowStationStats(const StationStatsRecord& entry);
    void AddComboIdIfNew(const std::string& idText);
    // Selects an entry of a list with the selection handlers kept quiet.
    void SelectQuietly(QComboBox* combo, int index);
    // Selects an entry of the remote-ID list as the technician would (the
    // unit it names is shown).
    void SelectRemoteEntry(int index);

    int32_t state = kOffIdle;
    int32_t runStep = kRunNone;
    bool allRemotes = false;
    int16_t tryCount = 0;
    bool parmsRequested = false;
    bool localTone = false;
    OfflineReply reply;
    int32_t currentUnit = 0;
    int32_t unitsInRun = 1;
    int32_t savedRemoteIndex = -1;
    int64_t runByteTotal = 0;
    OffLinePending pending;
    bool dtrWasOn = false;
    int16_t lastPortNumber = -1;
    std::vector<UnitDiagRecord> units = std::vector<UnitDiagRecord>(1);

    // Display guard: the selection handlers do nothing while it is false.
    bool displayGuard = false;
    double builtForLocalId = 0;
    bool remoteListBuilt = false; // the list has been built at least once
    int16_t toneTime = 5;
    std::string reportFile;
    QPointer<formParmsGetCurrent> askedReader;
};

} // namespace zelt
