// The comm control on a real serial device: Qt SerialPort for opening, the line
// format, data in and out, and break; ioctl on the port's handle for what Qt
// does not give: the output lines in every handshaking mode, the input lines and
// the driver's error counters (polled every 10 ms while open), and the driver's
// output queue.
//
// COM port n is the device ComPortDeviceName(n) (platform/comportdevice.h). Events are always delivered
// through the Qt event loop, never from inside a call on the control; events
// queued before a close are dropped.
//
// A device that goes away while open (a USB adapter pulled, the far end of a
// pseudo-terminal closed) hangs up: the control then closes itself, which drops
// its unsent output, and raises kCommEvDeviceLost once. Opening it again finds
// the device when it is back.
//
// ZMODEM transfers run on the open port with their progress dialog. While one
// runs it owns the port: received bytes go to it and raise no event, the port
// object's sends are refused, and closing the port ends it as failed.
#pragma once

#include "comm/commcontrol.h"
#include "platform/transfercontrol.h"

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

    CommStatus SetTransferFlag(bool flag) override { return transfers_.SetTransferFlag(flag); }
    CommStatus SetTransferProtocol(int16_t protocol) override { return transfers_.SetTransferProtocol(protocol); }
    CommStatus SetUploadFileName(const std::string& path) override;
    CommStatus SetDownloadFolder(const std::string& folder) override;
    CommReading<int16_t> TransferStatus() override { return {transfers_.TransferStatus(), {}}; }
    CommStatus SetTransferDialogMode(int16_t mode) override { return transfers_.SetTransferDialogMode(mode); }
    CommReading<double> XferDialogWidth() override { return transfers_.XferDialogWidth(); }
    CommReading<double> XferDialogHeight() override { return transfers_.XferDialogHeight(); }
    CommStatus SetXferDialogLeft(double twips) override { return transfers_.SetXferDialogLeft(twips); }
    CommStatus SetXferDialogTop(double twips) override { return transfers_.SetXferDialogTop(twips); }
    CommStatus LineFree() override;

    // The transfers: the main window their dialog is placed over, time-outs
    // and retries, and the last failure's reason.
    TransferControl& Transfers() { return transfers_; }

private:
    friend struct SerialCommControlTestPeer;

    CommStatus Open();
    void Close();
    CommStatus ApplyFormat(const CommLineFormat& format);
    CommStatus ApplyHandshaking(int handshaking);
    CommStatus SetOutputLine(int bit, const char* name, bool on, bool& stored);
    CommReading<bool> InputLine(int bit, const char* name);
    CommStatus NotOpen() const;
    double LineBytesPerSecond() const;
    void TransferEnded();
    std::string DeviceText() const;

    // A read or write error on a device that has hung up closes the port.
    void OnPortError(QSerialPort::SerialPortError error);
    bool HungUp() const;

    void QueueEvent(int eventCode);
    void DeliverEvent(unsigned generation, int eventCode);
    void OnReadyRead();
    void OnBytesWritten();
    void PollLines();

    QSerialPort port_;
    TransferControl transfers_{port_};
    bool sendEventOwed_ = false; // the port object's output was never reported drained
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
    bool lossQueued_ = false;
    unsigned generation_ = 0; // counts closes; events of an earlier opening are dropped

    bool pollLines_ = false;
    bool pollCounts_ = false;
    int lastLines_ = 0;
    serial_icounter_struct lastCounts_{};
};

} // namespace zelt
