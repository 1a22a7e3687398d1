// The RSSI calibration window: with the unit's parameters read, it has the
// modem set up its RSSI calibration ("INITRSSI") and receive on the test
// frequency of the middle calibration point ("RXT1"); the technician feeds the
// receiver from a signal generator at the six calibration levels in turn, and
// OK has the modem sample its RSSI converter at each ("SAMPLERSSI"). After the
// sixth level the modem fills its RSSI table ("FILLRSSI") and commits its
// EEPROM ("EEWRITE"). Clear writes the unit's image again through the
// read/write window with an empty RSSI table, so that the unit goes back to
// the default curve. One command is in flight at a time, under `state`.
#pragma once

#include "comm/commclient.h"
#include "model/configrecord.h"
#include "programming/eewriteanswer.h"
#include "programming/formparmsgetcurrent.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <QMetaObject>

#include <array>
#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

namespace zelt {

// The state word.
enum ProgRssiState : int32_t {
    kRssiIdle = 0,
    kRssiParmsRequested = 1, // the current-parameters reader is reading the unit
    kRssiParmsIn = 2,        // the instructions are shown: INITRSSI (or RXT1) at the next activation
    kRssiInit = 3,           // "INITRSSI" sent
    kRssiSample = 4,         // "SAMPLERSSI" sent
    kRssiFill = 5,           // "FILLRSSI" sent
    kRssiRxTest = 6,         // "RXT1" sent
    kRssiEeWrite = 7,        // "EEWRITE" sent: two "ACK" lines complete it
    kRssiChecksumRetry = 8,  // the modem reported a bad RF EEPROM checksum: EEWRITE again at the time-out
};

class formProgRssi : public ChildForm, public CommClient, public ParmsListener {
    Q_OBJECT
    Q_PROPERTY(int freqOffset MEMBER freqOffset)

public:
    formProgRssi();

    // The production test window's frequency offset, set before it shows
    // this window; the calibration itself does not use it.
    int32_t freqOffset = 0;

    // Forces the primary port to transmit mode 7, 9600 baud 8N1; asks for the
    // unit's parameters when they are not asked for on this port yet, or
    // starts the calibration once they are in.
    Q_INVOKABLE void Form_Activate() override;
    // Enter presses OK (while it is enabled), Esc Cancel.
    bool Form_KeyDown(QKeyEvent* event) override;

    // ParmsListener: the reader has closed.
    bool ListenerLoaded() const override { return loaded; }
    void UpdateParms(bool parmsWereFound) override;

    // Every reply line of the primary port, active or not.
    void RxCrLfData(std::string rxStr) override;

    void buttonOK_Click();
    void buttonCancel_Click();
    void buttonClear_Click();
    void timerResponse_Timer();

    // --- controls ---
    QLabel* labelProg = nullptr;
    QLabel* labelFreq = nullptr;
    QLabel* labelLevel = nullptr;
    std::array<QLabel*, 2> labelDiagnostics{};
    QLabel* labelRssiA2D = nullptr;
    QLabel* labelRssiA2DHex = nullptr;
    QLabel* labelTemp = nullptr;
    QLabel* labelTempA2DHex = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    QPushButton* buttonClear = nullptr;
    FormTimer timerResponse{1000};

    // --- for tests ---
    int32_t State() const { return state; }
    int16_t LevelIndex() const { return levelIndex; }
    int16_t Retries() const { return retries; }

    // "SAMPLERSSI " and the level shown, in dBm, as three digits with the
    // sign in front (raw level 40 is -90 dBm: "SAMPLERSSI -090").
    static std::string SampleCommand(int16_t rawLevel);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void RequestCurrentParms();
    void ShowLevel(int16_t index);

    void SendInitRssi();
    void SendRxTest();
    void SendSampleRssi();
    void SendFillRssi();
    void SendEeWrite();
    void SendPendingChanges();
    // Sends a command of the calibration with a fresh count of tries.
    void SendStep(const std::string& command, int32_t newState);

    // True for "ACK" (the timer stopped, the tries renewed).
    bool Acknowledged(const std::string& line, const char* command);
    void InitRssiLine(const std::string& line);
    void RxTestLine(const std::string& line);
    void SampleLine(const std::string& line);
    void FillRssiLine(const std::string& line);
    void EeWriteLine(const std::string& line);
    // The modem answered "NACK" or "PNACK": the step has failed.
    void Refused(const char* command);
    // A step silent after its resends.
    void ResendOrGiveUp(const std::string& command, const char* name);

    // The read/write window that Clear opened has closed.
    void ClearWriteEnded();

    int32_t state = kRssiParmsRequested;
    int16_t retries = 0;
    bool parmsRequested = false;
    int16_t lastPortNumber = 0;
    bool initRssiDone = false;
    bool pendingRxTest = false;
    bool pendingEeWrite = false;
    // The unit's parameters have been taken over in this opening.
    bool parmsTaken = false;
    ConfigRecord unitParmsCopy{};
    int16_t calPoint = 1;
    int16_t levelIndex = 0;
    // The raw level on labelLevel, the one OK samples.
    int16_t shownLevel = 0;
    EeWriteAnswer eeWrite;
    QMetaObject::Connection clearWatch;
};

} // namespace zelt
