// The comm control on a real serial device: Qt SerialPort for opening, the line
// format, data in and out, and break; ioctl on the port's handle for what Qt
// does not give: the output lines in every handshaking mode, the input lines and
// the driver's error counters (polled every 10 ms while open), and the driver's
// output queue.
//
// COM port n is the device ComPortDeviceName(n). Events are always delivered
// through the Qt event loop, never from inside a call on the control; events
// queued before a close are dropped.
#pragma once

#include "comm/commcontrol.h"

#include <QSerialPort>
#include <QTimer>

#include <linux/serial.h>

namespace zelt {

class SerialCommControl : public CommControl {
public:
    SerialCommControl();
    ~SerialCommControl() override;
    SerialCommControl(const SerialCommControl&) = delete;
    SerialCommControl& operator=(const SerialCommControl&) = delete;

    CommStatus SetSettings(std::string_view settings) override;
    std::string Settings() const override { return settings_; }
    CommStatus SetPortNumber(int16_t portNumber) override;
    int16_t PortNumber() const override { return portNumber_; }
    CommStatus SetPortOpen(bool open) override;
    bool PortOpen() const override { return port_.isOpen(); }
    CommStatus SetRTSEnabled(bool on) override;
    bool RTSEnabled() const override { return rts_; }
    CommStatus SetDTREnabled(bool on) override;
    bool DTREnabled() const override { return dtr_; }
    CommStatus SetHandshaking(int handshaking) override;
    int Handshaking() const override { return handshaking_; }
    CommReading<bool> CTSState() override;
    CommReading<bool> DSRState() override;
    CommReading<bool> DCDState() override;
    CommStatus SetInputBufferSize(int32_t size) override;
    CommStatus SetOutputBufferSize(int32_t size) override;
    int32_t OutputBufferSize() const override { return outputBufferSize_; }
    CommReading<int32_t> OutputBufferCount() override;
    CommReading<int32_t> InputBufferCount() override;
    CommStatus SetOutputData(std::string_view data) override;
    CommReading<std::string> InputData() override;
    CommStatus SetReceiveThreshold(int32_t threshold) override;
    CommStatus SetBreakState(bool on) override;
    CommReading<int32_t> ClearCommError() override;

    // ZMODEM transfers are not part of this control yet: the properties are
    // kept, a transfer cannot start and the status reads "failed".
    CommStatus SetTransferFlag(bool) override { return {}; }
    CommStatus SetTransferProtocol(int16_t) override { return {}; }
    CommStatus SetUploadFileName(const std::string&) override { return NoTransfers(); }
    CommStatus SetDownloadFolder(const std::string&) override { return NoTransfers(); }
    CommReading<int16_t> TransferStatus() override { return {-1, {}}; }
    CommStatus SetTransferDialogMode(int16_t) override { return {}; }
    CommReading<double> XferDialogWidth() override { return {0, {}}; }
    CommReading<double> XferDialogHeight() override { return {0, {}}; }
    CommStatus SetXferDialogLeft(double) override { return {}; }
    CommStatus SetXferDialogTop(double) override { return {}; }

private:
    CommStatus Open();
    void Close();
    CommStatus ApplyFormat(const CommLineFormat& format);
    CommStatus ApplyHandshaking(int handshaking);
    CommStatus SetOutputLine(int bit, const char* name, bool on, bool& stored);
    CommReading<bool> InputLine(int bit, const char* name);
    CommStatus NotOpen() const;
    static CommStatus NoTransfers();
    std::string DeviceText() const;

    void QueueEvent(int eventCode);
    void DeliverEvent(unsigned generation, int eventCode);
    void OnReadyRead();
    void OnBytesWritten();
    void PollLines();

    QSerialPort port_;
    QTimer linePoll_;
    std::string device_;
    std::string settings_ = "9600,n,8,1";
    CommLineFormat format_;
    int16_t portNumber_ = 1;
    bool rts_ = false;
    bool dtr_ = false;
    int handshaking_ = kHandshakeNone;
    int32_t inputBufferSize_ = 1024;
    int32_t outputBufferSize_ = 512;
    int32_t receiveThreshold_ = 0;
    bool thresholdSet_ = false;
    bool rxEventQueued_ = false;
    unsigned generation_ = 0; // counts closes; events of an earlier opening are dropped

    bool pollLines_ = false;
    bool pollCounts_ = false;
    int lastLines_ = 0;
    serial_icounter_struct lastCounts_{};
};

} // namespace zelt
