// The progress dialog of a file transfer: the file name, the bytes done, the
// rate and a progress bar, with a Cancel button. Closing it (Cancel, Esc or
// the close box) asks for the transfer to be cancelled; the transfer's end
// hides it.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;

namespace zelt {

class TransferDialog : public QDialog {
public:
    TransferDialog();

    // A new transfer: caption and empty figures.
    void Begin(bool upload);
    // `fileSize` -1 while not known; `bytesPerSecond` below 0 while not known.
    void ShowProgress(const std::string& fileName, int64_t fileSize, int64_t bytesDone, double bytesPerSecond);

    std::function<void()> onCancel;

    // Texts shown, for tests.
    QString FileText() const;
    QString BytesText() const;
    QString RateText() const;
    int Permille() const;

    // Cancel, Esc and the close box.
    void reject() override;

private:
    QLabel* file_;
    QLabel* bytes_;
    QLabel* rate_;
    QProgressBar* bar_;
};

} // namespace zelt
