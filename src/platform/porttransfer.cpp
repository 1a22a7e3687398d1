/*
 * Drives a ZMODEM engine from serial port events. Arrivals, completed writes, timeouts and the
 * owner's orders each pass through Step, which drops them unless a transfer is running and
 * otherwise calls the engine, then Report. The engine acts on the port and the timer through the
 * Link overrides.
 */
#include "platform/porttransfer.h"

namespace zelt {

PortTransfer::PortTransfer(QSerialPort& port, Notify onChange, Notify onEnd)
    : port_(port), onChange_(std::move(onChange)), onEnd_(std::move(onEnd))
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Step([this] { engine_->Timeout(); }); });
}

PortTransfer::~PortTransfer() = default;

void PortTransfer::Upload(std::unique_ptr<zmodem::SourceFile> file, const zmodem::Options& options)
{
    upload_ = true;
    Begin(std::make_unique<zmodem::Sender>(static_cast<zmodem::Link&>(*this), options, std::move(file)));
}

void PortTransfer::Download(const std::string& folder, const zmodem::Options& options)
{
    upload_ = false;
    Begin(std::make_unique<zmodem::Receiver>(static_cast<zmodem::Link&>(*this), options, folder));
}

void PortTransfer::Begin(std::unique_ptr<zmodem::Transfer> engine)
{
    engine_ = std::move(engine);
    ended_ = false;
    // Step asks running() before it calls, so an engine must count as running from its
    // construction or it would not be started.
    Step([this] { engine_->Start(); });
}

void PortTransfer::Report()
{
    if (engine_->running()) {
        if (onChange_) onChange_();
    } else if (!ended_) {
        // An engine call may lead to a nested Step that reports the end first; this mark keeps the
        // outer one from reporting it again.
        ended_ = true;
        if (onEnd_) onEnd_();
    }
}

void PortTransfer::Received()
{
    Step([this] {
        // Read inside the Step, so with no transfer running the bytes stay in the port.
        const QByteArray bytes = port_.readAll();
        engine_->Receive(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    });
}

void PortTransfer::Written()
{
    Step([this] { engine_->Writable(); });
}

void PortTransfer::Cancel()
{
    Step([this] { engine_->Cancel(); });
}

void PortTransfer::Abandon(const std::string& why)
{
    Step([this, &why] { engine_->Abandon(why); });
}

void PortTransfer::Write(std::string_view bytes)
{
    if (!port_.isOpen() || bytes.empty()) return;
    port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

size_t PortTransfer::Queued() const
{
    return port_.isOpen() ? static_cast<size_t>(port_.bytesToWrite()) : 0;
}

void PortTransfer::DiscardQueued()
{
    if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

} // namespace zelt
