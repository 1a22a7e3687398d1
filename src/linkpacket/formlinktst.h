// The offline link test window: measures the radio link between the modem on
// the primary port and one remote unit with the modem's block test. Each
// request asks the remote unit, through the local one, for a train of text
// lines ("blocks"); the window counts those that arrive whole and shows the
// blocks received against the blocks requested as the link quality. Requests
// go out one at a time at 9600 baud with DTR set; the blocks come back at the
// radio link rate, with DTR cleared, so the port switches rate around every
// train. The local unit ID and the link rate come from the current-parameters
// reader.
#pragma once

#include "comm/commclient.h"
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
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace zelt {

class Valtrix;

// The state word.
enum LinkTestState : int32_t {
    kLinkTestIdle = 0,
    kLinkTestParmsRequested = 1, // the current-parameters reader runs
    kLinkTestParmsIn = 2,        // read; the window was not active
    kLinkTestWaiting = 3,        // waiting for the next request
    kLinkTestRequestSent = 4,    // waiting for the acknowledgement
    kLinkTestReceiving = 5,      // receiving blocks at the link rate
    kLinkTestPausedSent = 6,     // Pause pressed before the acknowledgement
    kLinkTestPausedReceiving = 7 // Pause pressed while receiving
};

class formLinkTst : public ChildForm, public CommClient, public ParmsListener {
    Q_OBJECT

public:
    formLinkTst();
    ~formLinkTst() override;

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    // --- port callbacks (primary port) ---
    void RxSRecordData(int16_t rxSRecordIndex) override;
    void RxCrLfData(std::string rxStr) override;

    // --- the current-parameters reader has closed ---
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override;

    Q_INVOKABLE void Form_Activate() override;
    bool Form_KeyDown(QKeyEvent* event) override;

    // --- what the controls do ---
    void buttonStart_Click();
    void buttonPause_Click() { PauseLinkTest(); }
    void buttonClear_Click();
    void buttonClose_Click();
    void scrollBlockSize_Change();
    void scrollBlockDelay_Change();
    void timerResponse_Timer();
    void timerTestTx_Timer();

    // --- controls ---
    QGroupBox* frameRadioModemSource = nullptr;
    Valtrix* textLocalId = nullptr;
    QLineEdit* textLocalShortId = nullptr;
    QComboBox* comboFilterIDs = nullptr;
    QLineEdit* textRemoteShortId = nullptr;
    Valtrix* valtrixOfBlocks = nullptr;
    QScrollBar* scrollBlockSize = nullptr;
    QLabel* labelBlockSize = nullptr;
    QScrollBar* scrollBlockDelay = nullptr;
    QLabel* labelBlockDelay = nullptr;
    QLabel* labelBlocksTxed = nullptr;
    QLabel* labelBlocksRxed = nullptr;
    QLabel* labelLinkQuality = nullptr;
    // Says where the link rate comes from when it is not the unit's.
    QLabel* labelRateSource = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonPause = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonClose = nullptr;
    FormTimer timerResponse{500};
    FormTimer timerTestTx{6000};

    // --- for tests ---
    int32_t State() const { return linkTestState; }
    double BlocksTxed() const { return blocksTxed; }
    double BlocksRxed() const { return blocksRxed; }
    int32_t LinkBaudRate() const { return linkBaudRate; }
    int32_t TickCount() const { return tickCount; }
    int32_t ResponseLimitTicks() const { return responseLimitTicks; }
    int32_t NextRequestTicks() const { return nextRequestTicks; }
    bool QuickNext() const { return quickNext; }
    double RemoteId() const { return remoteId; }
    bool RestartRequested() const { return restartRequested; }
    bool RateFromFile() const { return rateFromFile; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void BuildControls();
    void RequestCurrentParms();
    void FillRemoteIdList();
    void StartLinkTest();
    void SendNextLinkBlock();
    void ShowBlocksReceived();
    void ShowLinkQuality();
    void PauseLinkTest();
    void EndLinkTestPort();
    // The primary port at 9600 baud 8N1 with DTR set, as requests go out.
    void RequestLine();
    // The primary port at the link rate 8N1 with DTR cleared, as blocks come in.
    void LinkLine();
    void EnableSettings(bool enabled);
    void ShowRemoteShortId();
    void ShowLocalShortId();
    // The unit's parameters could not be read: the link rate of the loaded
    // older-family parameter file stands in, and the window says so. False
    // when that file gives no link rate either.
    bool TakeRateFromLoadedFile();
    // A rate taken from a file no longer stands: it is 0 again, and the line
    // under the link quality goes.
    void ForgetRateFromFile();

    int32_t linkTestState = kLinkTestIdle;
    double numOfBlocks = 0;
    double blocksTxed = 0;
    double blocksRxed = 0;
    bool parmsRequested = false;
    bool restartRequested = false;
    bool quickNext = false;
    bool blockReceived = false;
    int32_t tickCount = 0;
    int32_t blockDelayMs = 0;
    int16_t blockDelay = 4;
    int32_t responseLimitTicks = 0;
    int32_t nextRequestTicks = 0;
    int16_t blockSize = 10;
    int16_t testBlockSize = 10;
    double remoteId = 0;
    int32_t linkBaudRate = 0;
    bool rateFromFile = false; // linkBaudRate is the loaded file's, not the unit's
    int16_t blocksThisTransmission = 0;
    int16_t lastPortNumber = 0;
    QPointer<formParmsGetCurrent> askedReader;
};

} // namespace zelt
