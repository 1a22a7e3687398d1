/*
 * Runs a serial port over QSerialPort and turns its signals and the polled line states into queued
 * events. Settings made while the port is closed are only stored, and Open puts them on the
 * device. Arrivals, drained output and line changes go through QueueEvent to DeliverEvent, which
 * compares the generation_ they were queued under with the present one. While transfers_ runs,
 * arrivals and written bytes are handed to it instead, and TransferEnded picks up what is left
 * over. A failed operation clears the port's error after copying its text into the answer.
 */
#include "platform/serialcommcontrol.h"

#include "comm/classcomm.h"
#include "platform/comportdevice.h"
#include "core/numtext.h"

#include <QMetaObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zelt {

namespace {

constexpr int kLinePollMs = 10;

// Any letter but the four listed, 'n' among them, gives no parity.
QSerialPort::Parity QtParity(char parity)
{
    switch (parity) {
    case 'e': return QSerialPort::EvenParity;
    case 'o': return QSerialPort::OddParity;
    case 'm': return QSerialPort::MarkParity;
    case 's': return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

// ioctl answers of a device without modem control lines (a pseudo-terminal).
bool LacksModemLines(int error) { return error == ENOTTY || error == EINVAL; }

// Copied into a string at once, because a later strerror call may overwrite the text it points to.
std::string SystemErrorText(int error) { return std::strerror(error); }

} // namespace

SerialCommControl::SerialCommControl()
{
    linePoll_.setInterval(kLinePollMs);
    // port_ is the context of every connection, so they all end with it and no handler runs on a
    // port already destroyed.
    QObject::connect(&linePoll_, &QTimer::timeout, &port_, [this] { PollLines(); });
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { OnReadyRead(); });
    QObject::connect(&port_, &QSerialPort::bytesWritten, &port_, [this] { OnBytesWritten(); });
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { OnPortError(error); });
    transfers_.onEnd = [this] { TransferEnded(); };
}

// Close also copes with a port that is not open, so no check is needed here.
SerialCommControl::~SerialCommControl() { Close(); }

// device_ is filled by Open, so callers use this text only once an opening has been tried; NotOpen
// names the COM number alone.
std::string SerialCommControl::DeviceText() const
{
    return device_ + " (COM" + FormatWholeNumber(portNumber_) + ")";
}

CommStatus SerialCommControl::NotOpen() const
{
    return CommStatus::Failure("COM" + FormatWholeNumber(portNumber_) + " is not open");
}

// Taken from the stored format, which SetSettings changes only after an open port has accepted it.
double SerialCommControl::LineBytesPerSecond() const
{
    return classComm::BytesPerSecondOf(format_.baudRate, static_cast<int16_t>(format_.dataBits),
                                       static_cast<int16_t>(format_.stopBits), std::string(1, format_.parity));
}

// While a transfer runs the call goes on to transfers_ even with the port closed, so that the
// answer to a second start is given there.
CommStatus SerialCommControl::SetUploadFileName(const std::string& path)
{
    if (!port_.isOpen() && !transfers_.Running()) return transfers_.Refuse(NotOpen());
    return transfers_.StartUpload(path, LineBytesPerSecond());
}

CommStatus SerialCommControl::SetDownloadFolder(const std::string& folder)
{
    if (!port_.isOpen() && !transfers_.Running()) return transfers_.Refuse(NotOpen());
    return transfers_.StartDownload(folder, LineBytesPerSecond());
}

void SerialCommControl::TransferEnded()
{
    // The port is the port object's again: what came meanwhile and was not
    // the transfer's, and a drain it was still waiting for, are reported.
    if (!port_.isOpen()) return;
    // A drain during the transfer went to transfers_, or its event was held back by DeliverEvent.
    // sendEventOwed_ still being set shows that, so the event is queued again.
    if (sendEventOwed_ && port_.bytesToWrite() == 0) QueueEvent(kCommEvSend);
    // Called by hand because Qt signals only new arrivals: bytes already in its buffer would
    // otherwise wait for the next one.
    OnReadyRead();
}

// Parses first and stores last, so a failure at either step leaves settings_ and format_ as they
// were.
CommStatus SerialCommControl::SetSettings(std::string_view settings)
{
    CommLineFormat format;
    if (CommStatus parsed = ParseCommSettings(settings, format); !parsed) return parsed;
    if (port_.isOpen()) {
        if (CommStatus applied = ApplyFormat(format); !applied) {
            // ApplyFormat may have changed part of the format before it failed, so the old one is
            // put back. The first failure is the one answered.
            ApplyFormat(format_);
            return applied;
        }
    }
    format_ = format;
    settings_ = std::string(settings);
    return {};
}

CommStatus SerialCommControl::ApplyFormat(const CommLineFormat& format)
{
    // Stops at the first setter that fails, with the earlier ones already in effect. On a closed
    // port the setters only store their values for the opening.
    const bool ok = port_.setBaudRate(format.baudRate) &&
                    port_.setDataBits(static_cast<QSerialPort::DataBits>(format.dataBits)) &&
                    port_.setParity(QtParity(format.parity)) &&
                    port_.setStopBits(format.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    if (ok) return {};
    // The text must be copied before clearError, which resets it.
    const std::string why = port_.errorString().toStdString();
    port_.clearError();
    return CommStatus::Failure("Cannot set the line format of " + DeviceText() + ": " + why);
}

// Takes effect at the next Open, which derives the device name from the number.
CommStatus SerialCommControl::SetPortNumber(int16_t portNumber)
{
    if (port_.isOpen()) return CommStatus::Failure("The port number cannot change while the port is open");
    if (portNumber < 1) return CommStatus::Failure("Invalid port number " + FormatWholeNumber(portNumber));
    portNumber_ = portNumber;
    return {};
}

CommStatus SerialCommControl::SetPortOpen(bool open)
{
    // Asking for the state the port already has succeeds and touches nothing: events in the queue
    // stay valid and the lines keep their levels.
    if (open == port_.isOpen()) return {};
    if (!open) {
        Close();
        return {};
    }
    return Open();
}

// Brings the device up in a fixed order: name, format and flow control before opening, then the
// output lines, and last the first readings for the polling. Only a failed opening makes it fail;
// missing modem lines or counters do not.
CommStatus SerialCommControl::Open()
{
    device_ = ComPortDeviceName(portNumber_);
    port_.setPortName(QString::fromStdString(device_));
    // Qt applies the stored format when it opens the device.
    ApplyFormat(format_);
    port_.setFlowControl(handshaking_ == kHandshakeRtsCts ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        std::string text = "Cannot open " + DeviceText() + ": ";
        // Qt gives PermissionError both for missing rights and for a device held by someone else,
        // so access() is asked which of the two it is.
        if (port_.error() != QSerialPort::PermissionError) {
            text += port_.errorString().toStdString();
        } else if (::access(device_.c_str(), R_OK | W_OK) == 0) {
            // The user may use the device: another program holds its lock
            // file or has it open for itself alone.
            text += "the device is in use by another program";
        } else {
            // Saved at once, since the string work that follows may change errno.
            const int error = errno;
            text += port_.errorString().toStdString();
            if (error == EACCES) {
                text += ". The user must be allowed to use serial devices (for example as a member of the dialout "
                        "group).";
            }
        }
        port_.clearError();
        return CommStatus::Failure(text);
    }
    rxEventQueued_ = false;
    // Opening a terminal raises DTR and RTS; put them as the control holds them.
    // A device without modem lines cannot raise them, and then reads them off.
    if (!SetOutputLine(TIOCM_RTS, "RTS", rts_, rts_)) rts_ = false;
    // A failure does not end the opening; the stored state just becomes off, so that DTREnabled
    // does not claim a line that was not raised.
    if (!SetOutputLine(TIOCM_DTR, "DTR", dtr_, dtr_)) dtr_ = false;
    port_.setBreakEnabled(false);
    port_.clearError();

    // These readings are the baseline for PollLines. Without them the first poll would report the
    // lines' present levels, and errors counted before the opening, as new events. Each of the two
    // is polled only if the device answers here.
    pollLines_ = ::ioctl(port_.handle(), TIOCMGET, &lastLines_) == 0;
    pollCounts_ = ::ioctl(port_.handle(), TIOCGICOUNT, &lastCounts_) == 0;
    if (pollLines_ || pollCounts_) linePoll_.start();
    return {};
}

// Ends the transfer first, while the port is still open, and resets the flags last, so that the
// next opening starts without leftovers.
void SerialCommControl::Close()
{
    transfers_.Abandon("The port was closed");
    linePoll_.stop();
    if (port_.isOpen()) port_.close();
    port_.clearError();
    // Comes after the transfer's end and the port's close, so anything queued up to here is
    // outdated: an event queued under 3 is dropped once this is 4.
    ++generation_;
    rxEventQueued_ = false;
    sendEventOwed_ = false;
    lossQueued_ = false;
}

// With the port closed the level is only remembered, and Open applies it. With the port open,
// stored changes only after the driver has accepted the level, or when a line the device lacks is
// switched off.
CommStatus SerialCommControl::SetOutputLine(int bit, const char* name, bool on, bool& stored)
{
    if (!port_.isOpen()) {
        stored = on;
        return {};
    }
    // Straight to the driver: Qt refuses RTS while RTS/CTS flow control is on,
    // and the keyed sends need exactly that.
    int bits = bit;
    // TIOCMBIS and TIOCMBIC set or clear just the given bit and leave the other output line alone.
    if (::ioctl(port_.handle(), on ? TIOCMBIS : TIOCMBIC, &bits) == 0) {
        stored = on;
        return {};
    }
    const int error = errno;
    if (LacksModemLines(error)) {
        // A line the device does not have is never on.
        if (!on) {
            stored = false;
            return {};
        }
        return CommStatus::Failure(std::string("Cannot raise ") + name + ": " + DeviceText() +
                                   " has no modem control lines");
    }
    return CommStatus::Failure(std::string("Cannot ") + (on ? "raise " : "drop ") + name + " on " + DeviceText() +
                               ": " + SystemErrorText(error));
}

CommStatus SerialCommControl::SetRTSEnabled(bool on) { return SetOutputLine(TIOCM_RTS, "RTS", on, rts_); }

CommStatus SerialCommControl::SetDTREnabled(bool on) { return SetOutputLine(TIOCM_DTR, "DTR", on, dtr_); }

// The new mode is stored only after an open port has taken it, so a refusal leaves Handshaking()
// telling the mode still in force.
CommStatus SerialCommControl::SetHandshaking(int handshaking)
{
    if (handshaking != kHandshakeNone && handshaking != kHandshakeRtsCts) {
        return CommStatus::Failure("Handshaking " + FormatWholeNumber(handshaking) +
                                   " is not supported (0 none, 2 RTS/CTS)");
    }
    if (port_.isOpen()) {
        const auto flow = handshaking == kHandshakeRtsCts ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl;
        if (!port_.setFlowControl(flow)) {
            const std::string why = port_.errorString().toStdString();
            port_.clearError();
            return CommStatus::Failure("Cannot set the handshaking of " + DeviceText() + ": " + why);
        }
        // Without flow control RTS follows the control's setting again.
        if (handshaking == kHandshakeNone) SetOutputLine(TIOCM_RTS, "RTS", rts_, rts_);
    }
    handshaking_ = handshaking;
    return {};
}

// A false value can mean a line that is off or a reading that failed; only the status tells them
// apart.
CommReading<bool> SerialCommControl::InputLine(int bit, const char* name)
{
    if (!port_.isOpen()) return {false, NotOpen()};
    int bits = 0;
    if (::ioctl(port_.handle(), TIOCMGET, &bits) == 0) return {(bits & bit) != 0, {}};
    const int error = errno;
    if (LacksModemLines(error)) {
        return {false, CommStatus::Failure(std::string("Cannot read ") + name + ": " + DeviceText() +
                                           " has no modem status lines")};
    }
    return {false, CommStatus::Failure(std::string("Cannot read ") + name + " of " + DeviceText() + ": " +
                                       SystemErrorText(error))};
}

CommReading<bool> SerialCommControl::CTSState() { return InputLine(TIOCM_CTS, "CTS"); }
CommReading<bool> SerialCommControl::DSRState() { return InputLine(TIOCM_DSR, "DSR"); }
CommReading<bool> SerialCommControl::DCDState() { return InputLine(TIOCM_CAR, "DCD"); }

CommStatus SerialCommControl::SetInputBufferSize(int32_t size)
{
    if (size < 1) return CommStatus::Failure("Invalid input buffer size " + FormatWholeNumber(size));
    inputBufferSize_ = size;
    return {};
}

// This is a limit that SetOutputData checks, not memory set aside here.
CommStatus SerialCommControl::SetOutputBufferSize(int32_t size)
{
    if (size < 1) return CommStatus::Failure("Invalid output buffer size " + FormatWholeNumber(size));
    outputBufferSize_ = size;
    return {};
}

CommReading<int32_t> SerialCommControl::OutputBufferCount()
{
    if (!port_.isOpen()) return {0, NotOpen()};
    // Capped before the cast, so that a count beyond 32 bits cannot turn negative.
    return {static_cast<int32_t>(std::min<qint64>(port_.bytesToWrite(), INT32_MAX)), {}};
}

CommReading<int32_t> SerialCommControl::InputBufferCount()
{
    if (!port_.isOpen()) return {0, NotOpen()};
    // What waits now belongs to the transfer, so the count agrees with InputData, which hands out
    // nothing meanwhile.
    if (transfers_.Running()) return {0, {}};
    return {static_cast<int32_t>(std::min<qint64>(port_.bytesAvailable(), INT32_MAX)), {}};
}

// Takes the data whole or not at all. Success means that Qt has buffered it, not that it has left
// the device.
CommStatus SerialCommControl::SetOutputData(std::string_view data)
{
    if (!port_.isOpen()) return NotOpen();
    if (CommStatus free = LineFree(); !free) return free;
    // Nothing would be written, so no send event may be owed for it.
    if (data.empty()) return {};
    // With a size of 512 and 500 bytes waiting there is room for 12, and 13 are refused. If the
    // size was lowered below what waits, room is negative and every send fails until enough has
    // drained.
    const qint64 room = outputBufferSize_ - port_.bytesToWrite();
    if (static_cast<qint64>(data.size()) > room) {
        return CommStatus::Failure("The output buffer of " + DeviceText() + " is full");
    }
    if (port_.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size())) {
        const std::string why = port_.errorString().toStdString();
        port_.clearError();
        return CommStatus::Failure("Cannot send on " + DeviceText() + ": " + why);
    }
    sendEventOwed_ = true;
    return {};
}

// A closed port counts as free, which is why SetOutputData checks for an open port first.
CommStatus SerialCommControl::LineFree()
{
    if (port_.isOpen() && transfers_.Running()) {
        return CommStatus::Failure("A file transfer is running on " + DeviceText());
    }
    return {};
}

CommReading<std::string> SerialCommControl::InputData()
{
    if (!port_.isOpen()) return {{}, NotOpen()};
    if (transfers_.Running()) return {{}, {}}; // the transfer's
    // Empties the buffer; a receive event still in the queue then finds no bytes and is dropped by
    // DeliverEvent.
    const QByteArray bytes = port_.readAll();
    return {std::string(bytes.constData(), static_cast<size_t>(bytes.size())), {}};
}

// Looked at on the next arrival, where values below 1 count as 1.
CommStatus SerialCommControl::SetReceiveThreshold(int32_t threshold)
{
    receiveThreshold_ = threshold;
    thresholdSet_ = true;
    return {};
}

// A break that is on stays on until it is released here or the port is opened again.
CommStatus SerialCommControl::SetBreakState(bool on)
{
    if (!port_.isOpen()) return NotOpen();
    if (!port_.setBreakEnabled(on)) {
        const std::string why = port_.errorString().toStdString();
        port_.clearError();
        return CommStatus::Failure("Cannot " + std::string(on ? "hold" : "release") + " a break on " + DeviceText() +
                                   ": " + why);
    }
    return {};
}

// Answers the bytes in the driver's own queue. Those still in Qt's buffer are not among them;
// OutputBufferCount tells those.
CommReading<int32_t> SerialCommControl::ClearCommError()
{
    if (!port_.isOpen()) return {0, NotOpen()};
    int queued = 0;
    if (::ioctl(port_.handle(), TIOCOUTQ, &queued) != 0) {
        return {0, CommStatus::Failure("Cannot read the output queue of " + DeviceText() + ": " +
                                       SystemErrorText(errno))};
    }
    return {queued, {}};
}

bool SerialCommControl::HungUp() const
{
    // The zero time-out makes this a glance that never waits. The system reports hang-up, error
    // and bad handle whether or not they were asked for.
    pollfd device{port_.handle(), POLLIN | POLLOUT, 0};
    return ::poll(&device, 1, 0) == 1 && (device.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void SerialCommControl::OnPortError(QSerialPort::SerialPortError error)
{
    // Other kinds of error come from calls in this class that read the error text and answer it
    // themselves.
    const bool ioError =
        error == QSerialPort::ReadError || error == QSerialPort::WriteError || error == QSerialPort::ResourceError;
    if (!ioError || !port_.isOpen()) return;
    if (!HungUp()) {
        // A passing error (Qt reports EAGAIN as a ResourceError too): the
        // device is still there. Qt keeps unwritten output and writes it when
        // the device takes it again, but stops reading after a failed read:
        // reading starts again here, and a running transfer goes on.
        port_.clearError();
        if (error == QSerialPort::ResourceError) port_.setReadBufferSize(port_.readBufferSize());
        return;
    }
    if (error == QSerialPort::ResourceError) transfers_.Abandon("The port is no longer available");
    // A hung-up device stays readable and writable with every call failing:
    // left open, Qt would retry for ever.
    if (lossQueued_) return;
    // Further failing calls before the queued close find this set, so one loss is reported once;
    // Close resets it.
    lossQueued_ = true;
    // Closed from the event loop, not from inside Qt's failing call.
    QMetaObject::invokeMethod(
        &port_,
        [this, generation = generation_] {
            // The port may have been closed, or even closed and opened again, since this was
            // queued; the new opening must not be shut for the old one's loss.
            if (generation != generation_ || !port_.isOpen()) return;
            const std::string why = DeviceText() + " is no longer available: it was removed or hung up";
            // Output that went out whole is reported drained before the
            // loss, as it would have been a moment later: the port object
            // then knows that nothing it sent was lost with the line.
            int queued = 0;
            // Both Qt's buffer and the driver's queue must be empty. A device that no longer
            // answers the ioctl counts as having an empty queue.
            const bool drained = port_.bytesToWrite() == 0 &&
                                 (::ioctl(port_.handle(), TIOCOUTQ, &queued) != 0 || queued <= 0);
            if (sendEventOwed_ && drained && !transfers_.Running()) {
                sendEventOwed_ = false;
                RaiseOnComm(kCommEvSend);
                if (generation != generation_ || !port_.isOpen()) return; // closed meanwhile
            }
            // Closed before the report, so that its receiver finds the port closed and may try to
            // open it again.
            Close();
            RaiseDeviceLost(why);
        },
        Qt::QueuedConnection);
}

// The generation is captured now, not at delivery; that is what lets DeliverEvent recognize events
// of an earlier opening.
void SerialCommControl::QueueEvent(int eventCode)
{
    QMetaObject::invokeMethod(
        &port_, [this, generation = generation_, eventCode] { DeliverEvent(generation, eventCode); },
        Qt::QueuedConnection);
}

void SerialCommControl::DeliverEvent(unsigned generation, int eventCode)
{
    if (generation != generation_ || !port_.isOpen()) return;
    if (eventCode == kCommEvReceive) {
        // Cleared before the event is raised, so bytes that arrive while it is handled can queue
        // another.
        rxEventQueued_ = false;
        // Taken meanwhile by a read of InputData or by a transfer: nothing to tell.
        if (port_.bytesAvailable() == 0 || transfers_.Running()) return;
    }
    if (eventCode == kCommEvSend) {
        // sendEventOwed_ stays set here, and TransferEnded queues the event anew.
        if (transfers_.Running()) return;
        // Cleared first, so that a send made while the event is handled is owed an event of its
        // own.
        sendEventOwed_ = false;
    }
    RaiseOnComm(eventCode);
}

void SerialCommControl::OnReadyRead()
{
    if (transfers_.Running()) {
        transfers_.Received();
        return;
    }
    // Until the threshold is first set every arrival counts.
    const qint64 threshold = thresholdSet_ ? std::max<int32_t>(receiveThreshold_, 1) : 1;
    // With a threshold of 5, 3 bytes raise nothing and 4 more make 7, which queues one event.
    // Later arrivals add none until it is delivered, since its receiver can read everything at
    // once.
    if (!rxEventQueued_ && port_.bytesAvailable() >= threshold) {
        rxEventQueued_ = true;
        QueueEvent(kCommEvReceive);
    }
}

void SerialCommControl::OnBytesWritten()
{
    if (transfers_.Running()) {
        transfers_.Written();
        return;
    }
    // Qt signals each portion written, so only the one that empties its buffer counts. The driver
    // may still hold bytes then.
    if (port_.bytesToWrite() == 0) QueueEvent(kCommEvSend);
}

void SerialCommControl::PollLines()
{
    if (!port_.isOpen()) return;
    if (pollLines_) {
        int lines = 0;
        if (::ioctl(port_.handle(), TIOCMGET, &lines) == 0) {
            // The exclusive or leaves just the lines that differ from the last poll: if CTS
            // dropped and DSR stayed on, only CTS remains. A pulse that starts and ends between
            // two polls leaves no trace. The events carry no level; CTSState and its like read it.
            const int changed = lines ^ lastLines_;
            lastLines_ = lines;
            if (changed & TIOCM_CTS) QueueEvent(kCommEvCts);
            if (changed & TIOCM_DSR) QueueEvent(kCommEvDsr);
            if (changed & TIOCM_CAR) QueueEvent(kCommEvCd);
        } else {
            // A failed reading ends this half of the polling until the next Open tries it again.
            pollLines_ = false;
        }
    }
    if (pollCounts_) {
        serial_icounter_struct counts{};
        if (::ioctl(port_.handle(), TIOCGICOUNT, &counts) == 0) {
            // One event per counted occurrence; a counter that went back starts a
            // new baseline.
            auto raise = [this](int now, int before, int eventCode) {
                // From 3 to 5 queues two events, from 3 to 0 none. The 64-bit difference cannot
                // overflow.
                for (int64_t n = int64_t{now} - before; n > 0; --n) QueueEvent(eventCode);
            };
            raise(counts.brk, lastCounts_.brk, kCommEventBreak);
            raise(counts.frame, lastCounts_.frame, kCommEventFrame);
            raise(counts.parity, lastCounts_.parity, kCommEventRxParity);
            // Stored after the three comparisons, which need the old counts.
            lastCounts_ = counts;
        } else {
            pollCounts_ = false;
        }
    }
    // With nothing left to poll the timer would only wake the program; Open starts it again.
    if (!pollLines_ && !pollCounts_) linePoll_.stop();
}

} // namespace zelt
