// The diagnostics test window: plays a modem on the primary or the secondary
// port so that the diagnostics and link test windows can be exercised without
// one. Its offline test answers the modem's text commands (the simulator's
// replies); its online test sends a stream of raw diagnostic packets, paced by
// the port's transmit-complete or by the packet delay timer. The technician
// sets the simulated unit IDs and the limits of five readings; the window
// keeps them, the port, the test kind, the delay and the packet limit in its
// settings section.
#pragma once

#include "comm/commclient.h"
#include "diagnostics/modemsimulator.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <array>
#include <cstdint>
#include <string>
#include <variant>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelt {

class classComm;
class Valtrix;

class formDiagTst : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formDiagTst();

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    // The chosen port's configured handshaking and line format come back, the
    // packet delay timer starts its interval anew, and the older-family
    // configuration is taken for the EEPROM answer.
    Q_INVOKABLE void Form_Activate() override;

    // CommClient: the chosen port's lines and transmit-complete.
    void RxCrLfData(std::string rxStr) override;
    void TxComplete() override;

    // --- handlers ---
    void buttonStart_Click();
    void buttonStop_Click();
    void buttonClear_Click();
    void buttonClose_Click();
    void optionPrimaryComm_Click();
    void optionSecondaryComm_Click();
    void checkPause_Click();
    void timerTestTx_Timer();
    void timerActive_Timer();

    // --- controls ---
    Valtrix* textMasterID = nullptr;
    Valtrix* textStartRemoteID = nullptr;
    Valtrix* textEndRemoteID = nullptr;
    Valtrix* valtrixOfPackets = nullptr;
    Valtrix* textStartRssi = nullptr;
    Valtrix* textEndRssi = nullptr;
    Valtrix* textStartTemp = nullptr;
    Valtrix* textEndTemp = nullptr;
    Valtrix* textStartBatt = nullptr;
    Valtrix* textEndBatt = nullptr;
    Valtrix* textStartFwdP = nullptr;
    Valtrix* textEndFwdP = nullptr;
    Valtrix* textStartRevP = nullptr;
    Valtrix* textEndRevP = nullptr;
    QLineEdit* textShortMasterID = nullptr;
    QLineEdit* textShortStartRemoteID = nullptr;
    QLineEdit* textShortEndRemoteID = nullptr;
    QGroupBox* frameTestSelect = nullptr;
    QRadioButton* optionOnline = nullptr;
    QRadioButton* optionOffline = nullptr;
    QGroupBox* frameComPort = nullptr;
    QRadioButton* optionPrimaryComm = nullptr;
    QRadioButton* optionSecondaryComm = nullptr;
    QCheckBox* checkPause = nullptr;
    QComboBox* comboPacketDelay = nullptr;
    QLabel* labelPacketsTxed = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonStop = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonClose = nullptr;
    // The packet delay timer (no interval at design) and the retry of a packet
    // held back by the pause box or another active window.
    FormTimer timerTestTx{0};
    FormTimer timerActive{250};

    // --- for tests ---
    const ModemSimulator& Simulator() const { return simulator; }
    int32_t DiagTestState() const { return simulator.diagTestState; }
    int16_t PacketDelayMs() const { return packetDelayMs; }
    int32_t PacketsToSend() const { return packetsToSend; }
    // The port on which the window plays the modem.
    classComm& ChosenPort() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    // The fourteen number boxes, in the order the settings keep them after
    // the packet count: the IDs, then start and end of each reading.
    std::array<Valtrix*, 14> NumberBoxes() const;
    // The controls a running test locks.
    void EnableSettings(bool enabled);
    // Puts the controls back to their design states without their handlers.
    void ResetControls();
    void SubscribeTo(classComm& port, classComm& other);
    void StopTest();
    void SendTestPacket();
    void ShowPacketsTxed();
    void ShowShortIdOfBox(Valtrix* box);
    // The boxes' values into the fields (Start and unload).
    void TakeBoxValues();
    // One key of the settings section and the field it is read into and
    // written from.
    struct KeptSetting {
        const char* key;
        std::variant<int16_t*, int32_t*, double*, bool*> field;
    };
    // Every key after the placement, in the order of the section.
    std::array<KeptSetting, 17> KeptSettings();

    ModemSimulator simulator;
    // Item data of the selected delay, taken at Start; 0 paces the packets by
    // transmit-complete.
    int16_t packetDelayMs = 0;
    // Online packet limit; 0 or less: none.
    int32_t packetsToSend = 0;
    // Kept for the settings file.
    int16_t packetDelayIndex = 0;
    bool secondaryPort = false;
    bool offlineTest = false;
};

} // namespace zelt
