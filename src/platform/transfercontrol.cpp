/*
 * Runs one file transfer at a time on a serial port and shows its progress in a dialog. A start
 * passes the checks in CanStart and goes on to Begin, which sizes the queue for the line, replaces
 * the previous transfer object, shows the dialog and sets the transfer going. From then on the
 * transfer reports back through two callbacks: progress goes to UpdateDialog and the end goes to
 * Ended, which records the result before telling the owner. The transfer object is kept after its
 * end, so its byte count can still be read.
 */
#include "platform/transfercontrol.h"

#include "core/mainwindowview.h"
#include "core/numtext.h"
#include "platform/screenmetrics.h"
#include "platform/screenplacement.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

// The sender keeps about a quarter second of line time queued: enough to keep
// the line busy, little to throw away when the receiver asks for a resend.
constexpr size_t kMinWindow = 4096;
// Upper limit for fast lines: 1,000,000 bytes/s would give 250,000 queued bytes and is held to
// 65,536.
constexpr size_t kMaxWindow = 65536;
// Progress that arrives sooner than this after the last redraw is skipped, unless the update is
// forced.
constexpr qint64 kDialogUpdateMs = 100;

// A line at 57,600 bytes/s gets 14,400 bytes. One at 11,520 would get 2,880 and is raised to
// 4,096. An infinite or NaN speed counts as 0 and so also gets the minimum, which keeps the cast
// to size_t defined.
size_t WindowFor(double bytesPerSecond)
{
    const double quarter = std::isfinite(bytesPerSecond) ? bytesPerSecond / 4 : 0;
    return static_cast<size_t>(std::clamp(quarter, double{kMinWindow}, double{kMaxWindow}));
}

} // namespace

TransferControl::TransferControl(QSerialPort& port) : port_(port) {}

TransferControl::~TransferControl()
{
    // With the callback gone before the transfer is destroyed, tearing it down cannot call into
    // the owner.
    onEnd = nullptr;
    transfer_.reset();
}

// Records the failure directly, without going through Ended, so onEnd is not called for a refused
// start. The same status is handed back so that callers can return it in one step.
CommStatus TransferControl::Refuse(const CommStatus& why)
{
    status_ = zmodem::kStatusFailed;
    lastError_ = why.error();
    return why;
}

CommStatus TransferControl::SetTransferFlag(bool)
{
    return {}; // cleared before each transfer; nothing here depends on it
}

CommStatus TransferControl::SetTransferProtocol(int16_t protocol)
{
    // Any number is accepted here; CanStart turns down an unsupported one when a transfer is
    // started.
    protocol_ = protocol;
    return {};
}

CommStatus TransferControl::StartUpload(const std::string& path, double bytesPerSecond)
{
    if (CommStatus ready = CanStart(); !ready) return ready;
    auto file = std::make_unique<zmodem::SourceFile>();
    std::string error;
    // The file is opened before Begin, so a bad path leaves the previous transfer object and its
    // byte count in place, although the status now reads failed.
    if (!file->Open(path, error)) return Refuse(CommStatus::Failure(error));
    return Begin(true, std::move(file), {}, bytesPerSecond);
}

CommStatus TransferControl::StartDownload(const std::string& folder, double bytesPerSecond)
{
    if (CommStatus ready = CanStart(); !ready) return ready;
    return Begin(false, nullptr, folder, bytesPerSecond);
}

CommStatus TransferControl::CanStart()
{
    if (Running()) return CommStatus::Failure("A file transfer is already running");
    if (protocol_ != kTransferZmodem) {
        return Refuse(CommStatus::Failure("Transfer protocol " + FormatWholeNumber(protocol_) +
                                          " is not available: only ZMODEM (5)"));
    }
    return {};
}

CommStatus TransferControl::Begin(bool upload, std::unique_ptr<zmodem::SourceFile> file, const std::string& folder,
                                  double bytesPerSecond)
{
    // Works on a copy, so values fitted to this line's speed do not carry over to the next
    // transfer. The closing wait can only be shortened by the speed, never raised above the
    // configured one.
    zmodem::Options options = options_;
    options.window = WindowFor(bytesPerSecond);
    options.finishMs = std::min(options.finishMs, zmodem::FinishWaitMs(bytesPerSecond));
    // Assigning destroys the previous transfer, which is why CanStart must have ruled out a
    // running one.
    transfer_ = std::make_unique<PortTransfer>(port_, [this] { UpdateDialog(false); }, [this] { Ended(); });
    status_ = zmodem::kStatusRunning;
    lastError_.clear();
    clock_.start();
    sinceUpdate_.start();
    rateFile_.clear();
    rateStart_ = 0;
    rateBase_ = 0;

    if (TransferDialog* dialog = dialogMode_ != kTransferDialogNone ? EnsureDialog() : nullptr) {
        dialog->Begin(upload);
        // Qt applies a changed modality only when a window is next shown, so this has to come
        // before show().
        dialog->setWindowModality(dialogMode_ == kTransferDialogModal ? Qt::ApplicationModal : Qt::NonModal);
        // Placed once before showing, so that the dialog does not appear elsewhere and then jump.
        Place();
        dialog->show();
        Place(); // again with the frame the window system gave it
    }
    if (upload) {
        transfer_->Upload(std::move(file), options);
    } else {
        transfer_->Download(folder, options);
    }
    // The transfer may already have ended inside Upload or Download. Ended has then stored the
    // status and reason and hidden the dialog, and the caller gets the failure as the result of
    // the start.
    if (status_ == zmodem::kStatusFailed) return CommStatus::Failure(lastError_);
    // Forced, because sinceUpdate_ was started only just now and an ordinary update would be
    // skipped.
    UpdateDialog(true);
    return {};
}

void TransferControl::Ended()
{
    // Status and reason are stored before onEnd runs, so the callback reads the final result.
    status_ = transfer_->status();
    lastError_ = status_ == zmodem::kStatusFailed ? transfer_->error() : std::string();
    if (dialog_) {
        // The last figures must be drawn before hiding, since UpdateDialog does nothing for a
        // hidden dialog.
        UpdateDialog(true);
        dialog_->hide();
    }
    if (onEnd) onEnd();
}

void TransferControl::UpdateDialog(bool force)
{
    if (!dialog_ || !dialog_->isVisible() || !transfer_) return;
    if (!force && sinceUpdate_.elapsed() < kDialogUpdateMs) return;
    sinceUpdate_.restart();
    const zmodem::Progress& progress = transfer_->progress();
    // A new file name restarts the measurement from the bytes already done, so that a rate covers
    // one file only and leaves out a part that was there at the start.
    if (progress.fileName != rateFile_) {
        rateFile_ = progress.fileName;
        rateBase_ = progress.bytesDone;
        rateStart_ = clock_.elapsed();
    }
    const double seconds = static_cast<double>(clock_.elapsed() - rateStart_) / 1000;
    // Under 0.2 seconds the figure would jump about, so -1 (not known) is passed. Going from 1,000
    // to 5,000 bytes in 2 seconds gives 2,000 bytes/s.
    const double rate = seconds >= 0.2 ? static_cast<double>(progress.bytesDone - rateBase_) / seconds : -1;
    dialog_->ShowProgress(progress.fileName, progress.fileSize, progress.bytesDone, rate);
}

TransferDialog* TransferControl::EnsureDialog()
{
    if (!dialog_) {
        // Widgets need a desktop session (a QApplication).
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
        dialog_ = std::make_unique<TransferDialog>();
        // While a transfer runs the dialog is not hidden here; that is left to Ended.
        dialog_->onCancel = [this] {
            if (Running()) {
                transfer_->Cancel();
            } else {
                dialog_->hide();
            }
        };
    }
    return dialog_.get();
}

CommStatus TransferControl::SetTransferDialogMode(int16_t mode)
{
    if (mode < kTransferDialogNone || mode > kTransferDialogModeless) {
        return CommStatus::Failure("Invalid transfer dialog mode " + FormatWholeNumber(mode) +
                                   " (0 none, 1 modal, 2 modeless)");
    }
    // Begin reads the mode, so a change takes effect with the next transfer and leaves a dialog
    // already on screen as it is.
    dialogMode_ = mode;
    return {};
}

CommReading<double> TransferControl::XferDialogWidth()
{
    // Asking for the size makes the dialog if need be, without showing it, even when the mode is
    // none.
    TransferDialog* dialog = EnsureDialog();
    if (!dialog) return {0, CommStatus::Failure("The transfer dialog needs a desktop session")};
    return {PixelsToTwipsX(dialog->frameGeometry().width()), {}};
}

CommReading<double> TransferControl::XferDialogHeight()
{
    TransferDialog* dialog = EnsureDialog();
    if (!dialog) return {0, CommStatus::Failure("The transfer dialog needs a desktop session")};
    return {PixelsToTwipsY(dialog->frameGeometry().height()), {}};
}

CommStatus TransferControl::SetXferDialogLeft(double twips)
{
    if (!std::isfinite(twips)) return CommStatus::Failure("Invalid dialog position");
    // Once set, the value replaces centring on this axis for later transfers too; the other axis
    // keeps its own setting.
    dialogLeft_ = twips;
    if (dialog_ && dialog_->isVisible()) Place();
    return {};
}

CommStatus TransferControl::SetXferDialogTop(double twips)
{
    if (!std::isfinite(twips)) return CommStatus::Failure("Invalid dialog position");
    dialogTop_ = twips;
    if (dialog_ && dialog_->isVisible()) Place();
    return {};
}

// Needs dialog_ to exist: Begin makes it first, and the position setters check for it.
void TransferControl::Place()
{
    // The position is relative to the main window's top left corner (the
    // screen's without one); without a position the dialog is centred. It
    // always stays wholly on a screen.
    TransferDialog& dialog = *dialog_;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect base = area;
    if (const WindowView* mainWindow = MainWindowView()) {
        base = QRect(TwipsToPixelsX(mainWindow->Left()), TwipsToPixelsY(mainWindow->Top()),
                     TwipsToPixelsX(mainWindow->Width()), TwipsToPixelsY(mainWindow->Height()));
    }
    const QSize size = dialog.frameGeometry().size();
    // With the main window at 100 and 800 wide, a 300 wide dialog is centred at 100 + 250 = 350. A
    // set position worth 40 pixels gives 140 instead.
    const int x = base.left() + (dialogLeft_ ? TwipsToPixelsX(*dialogLeft_) : (base.width() - size.width()) / 2);
    const int y = base.top() + (dialogTop_ ? TwipsToPixelsY(*dialogTop_) : (base.height() - size.height()) / 2);
    dialog.move(PositionOnScreen(QRect(QPoint(x, y), size)));
}

} // namespace zelt
