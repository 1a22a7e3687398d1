// The serial comm control: one per port, driven only by its port object.
//
// It carries the properties the port object sets and reads (line format, port
// number, open state, output lines, handshaking, buffers, data in and out, the
// receive threshold, break) and raises OnComm with an event code. Every
// operation answers success or failure with an error text; the port object puts
// that text in its "Com Port Error" messages. Data is text, one char per byte.
#pragma once

#include "core/messageservice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace zelt {

// OnComm event codes.
enum CommEventCode : int {
    kCommEvSend = 1,        // the output buffer has drained
    kCommEvReceive = 2,     // received data reached the receive threshold
    kCommEvCts = 3,         // CTS changed
    kCommEvDsr = 4,         // DSR changed
    kCommEvCd = 5,          // DCD changed
    kCommEventBreak = 1001, // a break was received
    kCommEventFrame = 1004, // framing error
    kCommEventRxParity = 1009,
    kCommEvDeviceLost = 1100, // the device went away while open; the control has closed itself
};

// Handshaking values.
inline constexpr int kHandshakeNone = 0;
inline constexpr int kHandshakeRtsCts = 2;

// Success, or failure with the control's error text.
class CommStatus {
public:
    CommStatus() = default;
    static CommStatus Failure(std::string error) { return CommStatus(std::move(error)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    explicit CommStatus(std::string error) : failed_(true), error_(std::move(error)) {}
    bool failed_ = false;
    std::string error_;
};

// A property read: the value, valid when status is ok.
template <typename T>
struct CommReading {
    T value{};
    CommStatus status;

    bool ok() const { return status.ok(); }
};

// A line format: baud rate, parity letter (lower case: n, e, o, m, s), data
// bits 5 to 8 and stop bits 1 or 2.
struct CommLineFormat {
    int32_t baudRate = 9600;
    char parity = 'n';
    int dataBits = 8;
    int stopBits = 1;
};

// Parses a settings text such as "9600,n,8,1" (parity letter in either case).
// Anything else fails with a text that says what is wrong.
CommStatus ParseCommSettings(std::string_view text, CommLineFormat& format);


class CommControl {
public:
    using EventHandler = std::function<void(int eventCode)>;

    virtual ~CommControl() = default;

    // The handler of OnComm; the port object installs it when it binds.
    void SetOnComm(EventHandler handler) { onComm_ = std::move(handler); }

    // Why the device went away, for the event kCommEvDeviceLost; it names the device.
    const std::string& DeviceLostError() const { return deviceLostError_; }

    // Line format text, e.g. "9600,n,8,1"; takes effect also while open.
    virtual CommStatus SetSettings(std::string_view settings) = 0;
    virtual std::string Settings() const = 0;

    // COM number; set while closed.
    virtual CommStatus SetPortNumber(int16_t portNumber) = 0;
    virtual int16_t PortNumber() const = 0;

    virtual CommStatus SetPortOpen(bool open) = 0;
    virtual bool PortOpen() const = 0;

    // Output lines. On a closed port a set stores the value and succeeds; the
    // read gives the value the control holds.
    virtual CommStatus SetRTSEnabled(bool on) = 0;
    virtual bool RTSEnabled() const = 0;
    virtual CommStatus SetDTREnabled(bool on) = 0;
    virtual bool DTREnabled() const = 0;

    // kHandshakeNone or kHandshakeRtsCts.
    virtual CommStatus SetHandshaking(int handshaking) = 0;
    virtual int Handshaking() const = 0;

    // Input lines of the open port.
    virtual CommReading<bool> CTSState() = 0;
    virtual CommReading<bool> DSRState() = 0;
    virtual CommReading<bool> DCDState() = 0;

    virtual CommStatus SetInputBufferSize(int32_t size) = 0;
    virtual CommStatus SetOutputBufferSize(int32_t size) = 0;
    virtual int32_t OutputBufferSize() const = 0;

    // Characters waiting in the control to go out.
    virtual CommReading<int32_t> OutputBufferCount() = 0;
    // Received characters waiting to be taken.
    virtual CommReading<int32_t> InputBufferCount() = 0;

    // Queues text for sending without blocking; all or nothing: text that does
    // not fit the free room of the output buffer is refused.
    virtual CommStatus SetOutputData(std::string_view data) = 0;
    // Takes every received character.
    virtual CommReading<std::string> InputData() = 0;

    // Characters waiting that raise event 2; until it is first set, every
    // arrival raises event 2.
    virtual CommStatus SetReceiveThreshold(int32_t threshold) = 0;

    // Holds (true) or releases a break on the open port.
    virtual CommStatus SetBreakState(bool on) = 0;

    // The characters in the driver's output queue, below the control's own
    // buffer (what ClearCommError reports on the port's handle).
    virtual CommReading<int32_t> ClearCommError() = 0;

    // Success while nothing but the port object uses the open port; while a
    // file transfer runs on it, a failure that says so: the transfer owns the
    // line, and the port object's sends and line changes wait or are refused.
    virtual CommStatus LineFree() = 0;

    // ZMODEM transfer properties.
    virtual CommStatus SetTransferFlag(bool flag) = 0;
    virtual CommStatus SetTransferProtocol(int16_t protocol) = 0;
    virtual CommStatus SetUploadFileName(const std::string& path) = 0;
    virtual CommStatus SetDownloadFolder(const std::string& folder) = 0;
    virtual CommReading<int16_t> TransferStatus() = 0;
    virtual CommStatus SetTransferDialogMode(int16_t mode) = 0;
    virtual CommReading<double> XferDialogWidth() = 0;
    virtual CommReading<double> XferDialogHeight() = 0;
    virtual CommStatus SetXferDialogLeft(double twips) = 0;
    virtual CommStatus SetXferDialogTop(double twips) = 0;

protected:
    void RaiseOnComm(int eventCode)
    {
        // A copy: the handler may rebind the control while it runs. Its
        // boxes are shown once the event is over.
        MessageQueueScope boxesAfterTheEvent;
        if (EventHandler handler = onComm_) handler(eventCode);
    }
    // For a control that has closed itself because its device went away.
    void RaiseDeviceLost(std::string error)
    {
        deviceLostError_ = std::move(error);
        RaiseOnComm(kCommEvDeviceLost);
    }

private:
    EventHandler onComm_;
    std::string deviceLostError_;
};

} // namespace zelt
