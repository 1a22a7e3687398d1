// The port object: one per serial port (PrimaryPort, SecondaryPort), the only
// driver of its comm control. It keeps the configured settings and the settings
// in force, opens and closes the port with a transmit mode, keeps the line
// states and counters, and derives the line's timing figures.
#pragma once

#include "comm/commcontrol.h"
#include "comm/ticktimer.h"

#include <array>
#include <cstdint>
#include <string>

namespace zelt {

// Transmit and handshake modes 0 to 12; 2, 3, 9 and 10 key the transmitter
// with RTS and wait for CTS.
bool IsKeyedTxMode(int32_t mode);

// Counters stop here instead of wrapping.
inline constexpr double kCommCounterLimit = 4294967295.0;

class classComm {
public:
    classComm();
    ~classComm();
    classComm(const classComm&) = delete;
    classComm& operator=(const classComm&) = delete;

    // Configured settings; a change takes effect at the next opening.
    bool comPortOpen = false;
    int16_t portNumber = 1;
    int16_t syncChar = 186;
    int16_t escChar = 218;
    bool dtrEnabled = false;
    int32_t baudRate = 9600;
    int16_t dataBits = 8;
    int16_t stopBits = 1;
    std::string parityStr = "n";
    int32_t txModeValue = 1;
    bool ignoreDCD = true;
    int16_t ipResponseInterval = 1000;
    int32_t vkpBaudRate = 9600;
    double dcdTimeoutTime = 1.5;
    double ctsTimeoutTime = 1.0;

    // Binding to the comm control and the polling timer. The port object keeps
    // references: both must outlive the binding (ReleaseCommCtrl ends it).
    void InitCommCtrl(CommControl& newCommCtrl, int16_t tmpID, int16_t tmpPortNumber, TickTimer& newTimerCtrl);
    void ReleaseCommCtrl();

    // Temporary line format and transmit mode while the port is open.
    void OverrideSettings(int32_t newBaudRate, bool tmpExtendedLengthMode, int16_t newDataBits, int16_t newStopBits,
                          const std::string& newParityStr);
    void RestoreSettings(bool tmpExtendedLengthMode);
    int32_t GetWorkingBaudRate() const { return workingBaudRate; }
    void OverrideHandshaking(int32_t newTxMode, bool tmpSimulatedVkpProtocol, int16_t tmpSimulatedVkpFunction);
    void RestoreHandshaking();
    int32_t GetWorkingTxMode() const { return workingTxMode; }

    // The cycle of VKP baud rates.
    int32_t FindNextVkpBaud();
    void SetVkpBaudRate(int32_t tmpBaudRate);
    void OverrideVkpSettings();

    // Opening and closing.
    bool OpenCommPort(bool doIpPreparation = false);
    void CloseCommPort();
    bool GetCommPortOpen() const { return comPortOpen; }
    void ResetPort();
    void ForceCommPortOpen(int32_t tmpTxModeVal, int32_t tmpBaudRate, int16_t tmpDataBits, int16_t tmpStopBits,
                           const std::string& tmpParityStr);
    // The state of the object's start and end: nothing pending, no subscriber,
    // counters cleared, port closed, forced settings released.
    void ResetCommState();

    // Timing of the line format in force (the configured one while closed).
    double GetBytesPerSecond() const;
    int32_t GetMaxBytes2Tx() const;
    int16_t GetTxTimeInTicks(int16_t tmpBytesSent) const;
    // Bytes per second of a line format: baud / (start + data + stop + parity bits).
    static double BytesPerSecondOf(int32_t baud, int16_t data, int16_t stop, const std::string& parity);

    // Line states and counters: the lines read off and the counters 0 while closed.
    bool GetDCD() const { return comPortOpen && dcdLine; }
    bool GetCTS() const { return comPortOpen && ctsLine; }
    bool GetDSR() const { return comPortOpen && dsrLine; }
    bool GetRTS() const { return comPortOpen && rtsLine; }
    bool GetDTR() const { return comPortOpen && dtrLine; }
    double GetTxBytes() const { return comPortOpen ? txBytes : 0; }
    double GetRxBytes() const { return comPortOpen ? rxBytes : 0; }
    double GetFramingErrors() const { return comPortOpen ? framingErrors : 0; }
    double GetDribbleBytes() const { return comPortOpen ? dribbleBytes : 0; }
    bool ClearCommStats();
    void SetRtsSignal(bool tmpFlag);
    void SetDtrSignal(bool tmpFlag);
    // A pulse of the opposite state for tmpDelay seconds, processing events.
    void ToggleRtsSignal(float tmpDelay);
    void ToggleDtrSignal(float tmpDelay);

    // The port's section of the settings file.
    void RestoreClassParameters(const std::string& Filename, const std::string& sectionName);
    void SaveClassParameters(const std::string& Filename, const std::string& sectionName);

private:
    friend struct classCommTestPeer;

    CommControl& Ctrl() const;
    CommStatus ApplyTxMode(int32_t mode);
    void ShowPortError(const std::string& lead, const std::string& error) const;
    void ChangeSettings(int32_t newBaudRate, bool tmpExtendedLengthMode, int16_t newDataBits, int16_t newStopBits,
                        const std::string& newParityStr, const std::string& failureLead);
    void ChangeTxMode(int32_t newTxMode, const std::string& failureLead);
    void ReForceVkpBaud();
    void BuildVkpBaudList();
    int32_t GetTxChunkSize() const;
    float GetTxTailDelay() const;
    void SetOutputLine(bool rts, bool on);
    void ToggleOutputLine(bool rts, float delay);

    static void AddToCounter(double& counter, int32_t count);
    void AddTxBytes(int32_t count) { AddToCounter(txBytes, count); }
    void AddRxBytes(int32_t count) { AddToCounter(rxBytes, count); }
    void AddFramingErrors(int32_t count) { AddToCounter(framingErrors, count); }
    void AddDribbleBytes(int32_t count) { AddToCounter(dribbleBytes, count); }

    CommControl* commCtrl = nullptr;
    TickTimer* timerCtrl = nullptr;
    int16_t portIndex = 0;
    int16_t slotBase = 0;

    // The settings in force while open.
    int32_t workingBaudRate = 0;
    int16_t workingDataBits = 0;
    int16_t workingStopBits = 0;
    std::string workingParityStr;
    int32_t workingTxMode = 0;
    bool workingIgnoreDCD = false;

    bool extendedLengthMode = false;
    bool simulatedVkpProtocol = false;
    int16_t simulatedVkpFunction = 0;
    std::array<int32_t, 3> vkpBaudList{9600, 19200, 38400};
    int16_t vkpBaudIndex = 0;

    double bytesPerSecond = 0;
    int32_t txChunkSize = 0;

    bool forcedOpen = false;
    int32_t forcedTxMode = 1;
    int32_t forcedBaudRate = 9600;
    int16_t forcedDataBits = 8;
    int16_t forcedStopBits = 1;
    std::string forcedParityStr = "n";

    bool rtsLine = false;
    bool dtrLine = false;
    bool dcdLine = false;
    bool dsrLine = false;
    bool ctsLine = false;
    double txBytes = 0;
    double rxBytes = 0;
    double framingErrors = 0;
    double dribbleBytes = 0;
};

// The two port objects, created on first use and kept for the whole run.
classComm& PrimaryPort();
classComm& SecondaryPort();

} // namespace zelt
