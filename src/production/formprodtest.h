// The production test window: puts the unit on the primary port into its
// test-and-tune code (through the code switch window), reads its calibration
// (through the current-parameters reader), makes it receive or transmit on one
// of three test frequency pairs or on one of its eight channels, steps its
// four calibration adjustments, polls and shows its status readings and has it
// commit its calibration to its EEPROM. Closing it with Close switches the
// unit back to its application code.
//
// One text command is in flight at a time, named by the state word. A change
// asked for while a command is in flight waits as a pending flag; the pending
// changes go out in a fixed order, one at a time, as each command completes or
// is given up.
#pragma once

#include "comm/commclient.h"
#include "model/calibration.h"
#include "model/configrecord.h"
#include "model/diagreply.h"
#include "programming/eewriteanswer.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/childform.h"
#include "shell/formtimer.h"
#include "shell/windowlink.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelt {

class Valtrix;
class WaitDoor;

// The state word: the command in flight.
enum ProdTestState : int32_t {
    kPtIdle = 0,
    kPtReadingParms = 1,    // the current-parameters reader runs
    kPtReady = 2,           // test code confirmed or parameters read: the next activation goes on
    kPtStatus = 3,          // "AS" (or "RSSI") sent
    kPtPairTest = 4,        // "RXT" or "TXT" sent
    kPtOffset = 5,          // "OFFSET" sent
    kPtTxDuration = 6,      // "SET TX_DURATION" sent
    kPtTxIndefinite = 7,    // "SET TX_INDEFINITE" sent
    kPtChannel = 8,         // "SELCHAN" sent
    kPtAdjust = 10,         // "ADJPWR", "ADJMODBAL" or "ADJFRONT" sent
    kPtAdjustDeviation = 11, // "ADJDEV" sent
    kPtEeWrite = 13,        // "EEWRITE" sent
    kPtEeWriteRepeat = 14,  // a bad checksum: "EEWRITE" again at the time-out
    kPtRxFreq = 16,         // "SET RX_FREQ1" sent
    kPtTxFreq = 17,         // "SET TX_FREQ1" sent
    kPtTransmitState = 18,  // "K" or "U" sent
};

// The four adjustments, as `optionAdjSelect` orders them.
enum ProdTestAdjustment : int {
    kAdjPower = 0,
    kAdjModBalance = 1,
    kAdjFrontEnd = 2,
    kAdjDeviation = 3,
};

// The changes that wait for the command in flight.
struct ProdTestPending {
    bool pair = false;
    bool channel = false;
    bool txTime = false;
    bool offset = false;
    bool eeWrite = false;
    bool close = false;

    bool operator==(const ProdTestPending&) const = default;
};

class formProdTest : public ChildForm, public CommClient, public ParmsListener {
    Q_OBJECT

public:
    formProdTest();
    ~formProdTest() override;

    // Every reply line of the primary port.
    void RxCrLfData(std::string rxStr) override;

    // The current-parameters reader has closed.
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override;
    // The code switch window has closed: 3 when the test-and-tune code runs.
    Q_INVOKABLE void codeSwitchComplete(short codeSwitched);

    Q_INVOKABLE void Form_Activate() override;
    Q_INVOKABLE void Form_Deactivate() override;

    // --- what the technician's controls do ---
    void comboRadioType_Click();
    void comboFreqPair_Click();
    void comboChannel_Click();
    void comboFreqOffset_Click();
    void comboTransmitMode_Click();
    void comboDiagnosticSelect_Click();
    void scrollTxTime_Change();
    void buttonDirectDac_Click();
    void buttonClearDiag_Click();
    void buttonClose_Click();
    // A key press, seen before the control with the focus gets it; true when
    // the window consumed it.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    // --- requests of the test-automation link ---
    // "SET RX_FREQ1" with the frequency; its acknowledgement sends "SET
    // TX_FREQ1" with the Tx frequency box's value and then "K" or "U".
    void SendRxFreq(int32_t hz);
    void SendTxFreq(int32_t hz);
    // "K" while transmitting, else "U", whatever the state.
    void SetTransmitState();
    // "AS" (or "RSSI"), as the status poll sends it.
    void RequestStatus(bool rssi);

    // --- the test-automation link (topic "EngTest") ---
    // An execute string of a peer: handled like a new text of labelDdeDst.
    // Refused, with the reason, when a value it carries is not one (nothing
    // of it is then done), when its link back fails while the message of an
    // earlier failure is still up, or when the window, the peer or the
    // program went while its link back waited (the rest is then not done).
    // `conversation` is the peer's (0: none).
    std::optional<std::string> LinkExecute(const std::string& command, int64_t conversation = 0);
    // A peer ended its conversation with the topic: the link back goes,
    // unless another peer asked for it.
    void LinkClose(int64_t conversation);
    // The link back to the automation program's item (`labelDdeDst`).
    LinkDestination ddeLink;
    // The application, topic and item of the link back.
    const LinkTarget& DdeTarget() const { return ddeTarget; }

    // --- controls ---
    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    QComboBox* comboFreqPair = nullptr;
    QComboBox* comboChannel = nullptr;
    QComboBox* comboFreqOffset = nullptr;
    QComboBox* comboTransmitMode = nullptr;
    Valtrix* textTestToneFreq = nullptr;
    QScrollBar* scrollTxTime = nullptr;
    QLabel* labelTxTime = nullptr;
    QGroupBox* frameAdjustments = nullptr;
    std::array<QRadioButton*, 4> optionAdjSelect{};
    QLabel* labelPwrAdj = nullptr;
    QLabel* labelModAdj = nullptr;
    QLabel* labelFrontEndAdj = nullptr;
    QLabel* labelDevAdj = nullptr;
    Valtrix* textDirectDac = nullptr;
    QPushButton* buttonDirectDac = nullptr;
    Valtrix* textTxFreq = nullptr;
    Valtrix* textRxFreq = nullptr;
    QGroupBox* frameDiags = nullptr;
    QComboBox* comboDiagnosticSelect = nullptr;
    QLabel* labelBatteryVoltage = nullptr;
    QLabel* labelTemperature = nullptr;
    QLabel* labelRssiLevel = nullptr;
    QLabel* labelXcvrStatus = nullptr;
    QLabel* labelSynthStatus = nullptr;
    QLabel* labelPreambleGood = nullptr;
    QLabel* labelPreambleTotal = nullptr;
    QLabel* labelPreambleDCD = nullptr;
    QCheckBox* checkDiagEn = nullptr;
    QPushButton* buttonClearDiag = nullptr;
    QLabel* labelTitleLevel = nullptr;
    QLabel* labelCurrentLevel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* buttonClose = nullptr;
    // The test-automation link's labels (not shown).
    QLabel* labelDdeDst = nullptr;
    QLabel* labelDdeSrc = nullptr;
    QLabel* labelTest = nullptr;
    FormTimer timerResponse{500};
    FormTimer timerDiagnostics{1500};

    // --- for tests ---
    int32_t State() const { return state; }
    int16_t Retries() const { return retries; }
    int16_t EeWriteRepeats() const { return eeWrite.Repeats(); }
    int32_t OffsetHz() const { return offsetHz; }
    bool Transmitting() const { return transmitting; }
    bool ParmsRequested() const { return parmsRequested; }
    bool TestCodeRunning() const { return testCodeRunning; }
    bool CloseRequested() const { return closeRequested; }
    int16_t PairIndex() const { return pairIndex; }
    const ProdTestPending& Pending() const { return pending; }
    const TestAdjustRecord& AdjustValues() const { return adjustValues; }
    const DiagnosticsRecord& DiagRecord() const { return diagRecord; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool Form_KeyDown(QKeyEvent* event) override;

private:
    QWidget* BuildSettings();
    QGroupBox* BuildAdjustments();
    QGroupBox* BuildDiagnostics();
    QWidget* BuildKeyHelp();
    void ResetControls();

    // --- the engine ---
    void RequestCurrentParms();
    void ProcessPendingChanges();
    template <typename Send>
    void SendTimed(ProdTestState newState, Send send);
    void SendFreqPairTest();
    void SendPairTestNow();
    void SendChannelSelect();
    void SelectChannelOrPair();
    void SendFreqOffset();
    void SendOffsetNow();
    void SendEeWrite();
    void SendEeWriteNow(bool repeat);
    void ChangeTxTime();
    void SendTxDurationNow();
    void SendTxDuration();
    void SendTxIndefinite();
    void CloseHandling();
    void ShowCodeSwitch(int32_t code);
    void Acknowledged();
    void EeWriteLine(const std::string& line);
    void StatusReplyLine(const std::string& line);
    void StopResponse();
    void timerResponse_Timer();
    void timerDiagnostics_Timer();
    void TimeOutResend(void (formProdTest::*resend)(), const char* silentMessage);

    // --- what the technician sees (prodtestcontrols.cpp) ---
    void ShowStatusReply();
    void ShowAdjustValues();
    void ShowTestFrequencies();
    void StepAdjustment(int step);
    void SendAdjustment(int option, int pair, int16_t value);
    bool AdjustmentAllowed(int option) const;
    bool ChannelSelected() const;
    int SelectedPair() const;
    int SelectedAdjustment() const;
    void StoreCurrentValues(int pair);
    void TransmitOrReceive(bool transmit);
    void OpenReadWriteWindow(int32_t mode);
    void CalibrateRssi();
    void SaveSettings();
    bool RefusedWhileReadWriteOpen();

    // --- the test-automation link (prodtestlink.cpp) ---
    std::optional<std::string> DdeDstText(const std::string& text, int64_t conversation);
    std::optional<std::string> EngTestLink(const std::string& text, int64_t conversation);
    void DdeConnect(const WaitDoor& door, int64_t asker);
    void DdeConnectFailed(const std::string& application, const std::string& reason, bool late);
    void SetDdeReply(const std::string& reply);

    int32_t state = kPtIdle;
    int16_t retries = 0;
    EeWriteAnswer eeWrite;
    int32_t offsetHz = 0;
    bool parmsRequested = false;
    bool testCodeRunning = false;
    bool transmitting = false;
    ProdTestPending pending;
    bool commandsReady = false;
    bool closeRequested = false;
    bool wasDeactivated = false;
    // A code switch that did not bring the test code: the activation that
    // follows it does not ask again at once.
    bool switchFailed = false;
    // A parameter read that took nothing: likewise.
    bool readFailed = false;
    int16_t pairIndex = 0;
    // The unit's calibration has been read since the window loaded.
    bool calibrationRead = false;
    ConfigRecord unitParmsCopy;
    TestAdjustRecord adjustValues;
    std::array<int16_t, 129> rxBytes{};
    DiagnosticsRecord diagRecord;
    int32_t lastPortNumber = 0;
    // The reader this window has asked, to be left however the window ends.
    QPointer<formParmsGetCurrent> askedReader;
    LinkTarget ddeTarget;
    // The message of a failed link back is queued or on screen.
    bool connectFailedShown = false;
    // Why the string being handled is refused, when it is.
    std::optional<std::string> linkRefusal;
    WindowLinkTopic linkTopic;
};

} // namespace zelt
