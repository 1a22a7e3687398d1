/*
 * Shows the figures of a transfer and passes on the user's wish to stop it. It keeps no transfer
 * state: Begin resets the display through ShowProgress, and each later call to ShowProgress
 * redraws all the figures from its arguments. Closing goes through reject, which leaves the
 * decision to onCancel when one is set.
 */
#include "platform/transferdialog.h"

#include "core/numtext.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelt {

namespace {

// The bar counts in thousandths, because QProgressBar takes int values and a 64-bit file size may
// not fit.
constexpr int kBarRange = 1000;

// Latin-1 maps each byte to one character, so the conversion cannot fail on any byte in a name.
QString Text(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QString Number(double value) { return Text(FormatWholeNumber(value)); }

} // namespace

// The labels, bar and buttons are children of the dialog, so Qt deletes them with it and the raw
// pointers need no cleanup.
TransferDialog::TransferDialog()
    : file_(new QLabel(this)), bytes_(new QLabel(this)), rate_(new QLabel(this)), bar_(new QProgressBar(this))
{
    file_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    // Otherwise QLabel could take a file name containing tags for rich text and render it.
    file_->setTextFormat(Qt::PlainText);
    auto* figures = new QFormLayout;
    figures->addRow(QStringLiteral("File:"), file_);
    figures->addRow(QStringLiteral("Bytes:"), bytes_);
    figures->addRow(QStringLiteral("Rate:"), rate_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(figures);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Fills in the texts first, so that adjustSize measures real content.
    Begin(true);
    adjustSize();
}

void TransferDialog::Begin(bool upload)
{
    setWindowTitle(upload ? QStringLiteral("ZMODEM Upload") : QStringLiteral("ZMODEM Download"));
    ShowProgress({}, -1, 0, -1);
}

void TransferDialog::ShowProgress(const std::string& fileName, int64_t fileSize, int64_t bytesDone, double bytesPerSecond)
{
    file_->setText(fileName.empty() ? QStringLiteral("Waiting for the other side...") : Text(fileName));
    bytes_->setText(fileSize >= 0 ? Number(static_cast<double>(bytesDone)) + QStringLiteral(" of ") +
                                        Number(static_cast<double>(fileSize))
                                  : Number(static_cast<double>(bytesDone)));
    // 9,000 is shown in bytes/s, while 20,480 becomes 20 KB/s.
    if (bytesPerSecond < 0) {
        rate_->setText(QStringLiteral("-"));
    } else if (bytesPerSecond < 10000) {
        rate_->setText(Number(bytesPerSecond) + QStringLiteral(" bytes/s"));
    } else {
        rate_->setText(Number(bytesPerSecond / 1024) + QStringLiteral(" KB/s"));
    }
    if (fileSize < 0) {
        bar_->setRange(0, 0); // busy until the size is known
    } else {
        bar_->setRange(0, kBarRange);
        // An empty file counts as complete, which also avoids dividing by zero.
        const double share = fileSize == 0 ? 1.0 : static_cast<double>(bytesDone) / static_cast<double>(fileSize);
        // 512 of 2,048 bytes gives 0.25 and so 250. The clamp keeps the value in range if more
        // bytes arrive than the size announced.
        bar_->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * kBarRange));
    }
}

QString TransferDialog::FileText() const { return file_->text(); }
QString TransferDialog::BytesText() const { return bytes_->text(); }
QString TransferDialog::RateText() const { return rate_->text(); }
// A maximum of 0 marks the busy bar of an unknown size, reported as -1 to tell it from 0 progress.
int TransferDialog::Permille() const { return bar_->maximum() == 0 ? -1 : bar_->value(); }

// Does not call QDialog::reject, so with a callback set the dialog stays visible until someone
// hides it.
void TransferDialog::reject()
{
    if (onCancel) {
        onCancel();
    } else {
        hide();
    }
}

} // namespace zelt
