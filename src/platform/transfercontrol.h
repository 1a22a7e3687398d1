// The file transfer side of the serial comm control: the transfer properties,
// the ZMODEM upload or download running on the port, and its progress dialog
// placed over the main window (the port objects' MainWindowView).
#pragma once

#include "comm/commcontrol.h"
#include "platform/porttransfer.h"
#include "platform/transferdialog.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <memory>
#include <optional>
#include <string>

namespace zelt {

// Transfer protocol 5 is ZMODEM, the only one there is.
inline constexpr int16_t kTransferZmodem = 5;
// Dialog modes.
inline constexpr int16_t kTransferDialogNone = 0;
inline constexpr int16_t kTransferDialogModal = 1;
inline constexpr int16_t kTransferDialogModeless = 2;

class TransferControl {
public:
    explicit TransferControl(QSerialPort& port);
    ~TransferControl();
    TransferControl(const TransferControl&) = delete;
    TransferControl& operator=(const TransferControl&) = delete;

    // Time-outs and retries of the transfers started from now on.
    void SetOptions(const zmodem::Options& options) { options_ = options; }

    CommStatus SetTransferFlag(bool flag);
    CommStatus SetTransferProtocol(int16_t protocol);
    // Start a transfer on the open port; `bytesPerSecond` of the line sizes the
    // output the sender keeps queued and the receiver's wait for the sender's
    // closing "OO". A start that fails sets the status to failed at once.
    CommStatus StartUpload(const std::string& path, double bytesPerSecond);
    CommStatus StartDownload(const std::string& folder, double bytesPerSecond);
    // A transfer that cannot start (the port is closed): the status reads failed.
    CommStatus Refuse(const CommStatus& why);
    int16_t TransferStatus() const { return status_; }
    CommStatus SetTransferDialogMode(int16_t mode);
    CommReading<double> XferDialogWidth();
    CommReading<double> XferDialogHeight();
    CommStatus SetXferDialogLeft(double twips);
    CommStatus SetXferDialogTop(double twips);

    bool Running() const { return transfer_ && transfer_->running(); }
    // Why the last transfer failed (empty when it did not).
    const std::string& LastError() const { return lastError_; }
    // Bytes of the current file done by the current or last transfer.
    int64_t BytesDone() const { return transfer_ ? transfer_->progress().bytesDone : 0; }
    // The dialog, once made (null without a desktop session).
    TransferDialog* Dialog() const { return dialog_.get(); }

    // The port, while a transfer runs.
    void Received() { if (transfer_) transfer_->Received(); }
    void Written() { if (transfer_) transfer_->Written(); }
    void Abandon(const std::string& why) { if (transfer_) transfer_->Abandon(why); }

    // Called when a transfer has ended.
    std::function<void()> onEnd;

private:
    // Refuses a start while a transfer runs (the status stays the running
    // one's) or for a protocol other than ZMODEM.
    CommStatus CanStart();
    CommStatus Begin(bool upload, std::unique_ptr<zmodem::SourceFile> file, const std::string& folder,
                     double bytesPerSecond);
    void Ended();
    void UpdateDialog(bool force);
    // Makes the dialog when a desktop session can show it.
    TransferDialog* EnsureDialog();
    void Place();

    QSerialPort& port_;
    zmodem::Options options_;
    std::unique_ptr<PortTransfer> transfer_;
    std::unique_ptr<TransferDialog> dialog_;
    int16_t status_ = zmodem::kStatusFinished;
    int16_t protocol_ = kTransferZmodem;
    int16_t dialogMode_ = kTransferDialogModeless;
    std::optional<double> dialogLeft_;
    std::optional<double> dialogTop_;
    std::string lastError_;
    QElapsedTimer clock_;
    QElapsedTimer sinceUpdate_;
    std::string rateFile_; // the file the rate is measured for
    int64_t rateBase_ = 0;
    qint64 rateStart_ = 0;
};

} // namespace zelt
