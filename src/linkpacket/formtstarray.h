// The array test window: streams a fixed data pattern out of the primary or
// the secondary port, burst after burst, as fast as the port sends them or
// with a set delay between bursts. Every packet of a burst carries a running
// number; the window counts the packets until a set number, Stop, or without
// end. In engineering mode the dribble bit test writes a marker into every
// loaded terminal before each burst, so that their receive views show where
// each burst begins. The window only sends.
#pragma once

#include "comm/commclient.h"
#include "linkpacket/linktestdata.h"
#include "shell/childform.h"
#include "shell/formtimer.h"

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelt {

class classComm;
class Valtrix;

class formTstArray : public ChildForm, public CommClient {
    Q_OBJECT

public:
    formTstArray();

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    // The chosen port's configured transmit mode and line format come back,
    // and the delay between bursts counts afresh.
    Q_INVOKABLE void Form_Activate() override;
    bool Form_KeyDown(QKeyEvent* event) override;

    // --- port callbacks (the chosen port) ---
    void TxComplete() override;
    void TxCtsTimeout() override { StopArrayTest(); }

    // --- what the controls do ---
    void comboArrayType_Click();
    void scrollNumPackets_Change();
    void scrollPacketDelay_Change();
    void buttonStart_Click();
    void buttonStop_Click() { StopArrayTest(); }
    void buttonClose_Click();
    void optionPrimaryCom_Click();
    void optionSecondaryCom_Click();
    void timerTx_Timer();
    void timerActive_Timer() { SendNextArrayPacket(); }

    // --- controls ---
    QComboBox* comboArrayType = nullptr;
    Valtrix* valtrixOfPackets = nullptr;
    QScrollBar* scrollNumPackets = nullptr;
    QLabel* labelNumPackets = nullptr;
    QScrollBar* scrollPacketDelay = nullptr;
    QLabel* labelPacketDelay = nullptr;
    QLabel* labelPacketSize = nullptr;
    QLabel* labelPacketsTxed = nullptr;
    QCheckBox* checkTestDribbleBit = nullptr;
    QCheckBox* checkPause = nullptr;
    QGroupBox* frameComPort = nullptr;
    QRadioButton* optionPrimaryCom = nullptr;
    QRadioButton* optionSecondaryCom = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonStop = nullptr;
    QPushButton* buttonClose = nullptr;
    // The delay between bursts (its interval set at Start) and the retry of a
    // burst held back by the pause box or another active window.
    FormTimer timerTx{0};
    FormTimer timerActive{250};

    // --- for tests ---
    bool Running() const { return arrayTestRunning != 0; }
    int32_t ArrayType() const { return arrayType; }
    int64_t PacketCounter() const { return packetCounter; }
    int32_t PacketsToSend() const { return packetsToSend; }
    int16_t PacketDelayMs() const { return packetDelayMs; }
    const BurstShape& Shape() const { return shape; }
    // The port the bursts go out on.
    classComm& ChosenPort() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

private:
    void BuildControls();
    void EnableSettings(bool enabled);
    void SubscribeTo(classComm& port, classComm& other);
    void SendNextArrayPacket();
    void StopArrayTest();
    // The dribble bit marker into every loaded terminal.
    void MarkTerminals();

    int32_t arrayTestRunning = 0;
    int32_t arrayType = kAsciiPattern;
    // Packets sent since Start (wider than the 32-bit limit it stops at, so a
    // burst that passes the limit cannot overflow it).
    int64_t packetCounter = 0;
    bool txDone = false;
    bool delayElapsed = false;
    int16_t packetDelayMs = 0;
    BurstShape shape;
    int16_t asciiPacketSize = 0;
    int16_t numberPacketSize = 0;
    int32_t packetsToSend = 0;
    // Kept for the settings file.
    int16_t typeIndex = 0;
    int16_t numPacketsPosition = 0;
    int16_t delayPosition = 0;
    bool secondaryPort = false;
    std::vector<int16_t> testArray;
};

} // namespace zelt
