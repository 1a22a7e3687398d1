// A ZMODEM transfer on an open serial port, driven from the Qt event loop.
// While it runs it owns the port: the owner hands it every arrival and every
// write the port reports, it writes straight to the port, and the engine's
// timer is a QTimer.
#pragma once

#include "platform/zmodemengine.h"

#include <QSerialPort>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace zelt {

class PortTransfer : private zmodem::Link {
public:
    using Notify = std::function<void()>;

    // `onChange` follows every step that may have moved the transfer on;
    // `onEnd` comes once, when it has finished or failed.
    PortTransfer(QSerialPort& port, Notify onChange, Notify onEnd);
    ~PortTransfer() override;
    PortTransfer(const PortTransfer&) = delete;
    PortTransfer& operator=(const PortTransfer&) = delete;

    void Upload(std::unique_ptr<zmodem::SourceFile> file, const zmodem::Options& options);
    void Download(const std::string& folder, const zmodem::Options& options);

    bool upload() const { return upload_; }
    bool running() const { return engine_ && engine_->running(); }
    int16_t status() const { return engine_ ? engine_->status() : zmodem::kStatusFailed; }
    const std::string& error() const { return engine_->error(); }
    const zmodem::Progress& progress() const { return engine_->progress(); }

    // What the port reports while the transfer runs.
    void Received();
    void Written();
    // The technician cancels; the line is gone.
    void Cancel();
    void Abandon(const std::string& why);

private:
    void Write(std::string_view bytes) override;
    size_t Queued() const override;
    void DiscardQueued() override;
    void StartTimer(int milliseconds) override { timer_.start(milliseconds); }
    void StopTimer() override { timer_.stop(); }

    void Begin(std::unique_ptr<zmodem::Transfer> engine);
    // Runs one engine call, then tells the owner.
    template <typename Call>
    void Step(Call call)
    {
        if (!running()) return;
        call();
        Report();
    }
    void Report();

    QSerialPort& port_;
    QTimer timer_;
    std::unique_ptr<zmodem::Transfer> engine_;
    Notify onChange_;
    Notify onEnd_;
    bool upload_ = false;
    bool ended_ = false;
};

} // namespace zelt
