// ZMODEM transfers: the comm control carries them out with its own progress
// dialog; the port object starts them, places the dialog over the main window
// and reports the control's transfer status.
#include "comm/classcomm.h"

#include "core/mainwindowview.h"

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

constexpr int16_t kProtocolZmodem = 5;
constexpr int16_t kStatusFailed = -1;

// The difference taken to a whole number (halves to even), then halved with
// the remainder dropped.
double HalvedDifference(double whole, double part)
{
    const double difference = std::nearbyint(whole - part);
    if (!std::isfinite(difference)) return 0;
    const auto rounded = static_cast<long long>(std::clamp(difference, -9.0e15, 9.0e15));
    return static_cast<double>(rounded / 2);
}

} // namespace

void classComm::PlaceZmodemDialog()
{
    const WindowView* mainWindow = MainWindowView();
    if (mainWindow == nullptr) return;
    CommControl& ctrl = Ctrl();
    const CommReading<double> width = ctrl.XferDialogWidth();
    if (width.ok()) ctrl.SetXferDialogLeft(HalvedDifference(mainWindow->Width(), width.value));
    const CommReading<double> height = ctrl.XferDialogHeight();
    if (height.ok()) ctrl.SetXferDialogTop(HalvedDifference(mainWindow->Height(), height.value));
}

void classComm::ZmodemUpload(const std::string& uploadFilename)
{
    LineFreeOfTransfer(); // an earlier transfer's end, if not yet seen
    CommControl& ctrl = Ctrl();
    ctrl.SetTransferFlag(false);
    ctrl.SetTransferProtocol(kProtocolZmodem);
    ctrl.SetUploadFileName(uploadFilename);
    transferOnLine = true;
    PlaceZmodemDialog();
}

void classComm::ZmodemDownload(const std::string& downloadFilename)
{
    PlaceZmodemDialog();
    LineFreeOfTransfer();
    CommControl& ctrl = Ctrl();
    ctrl.SetTransferFlag(false);
    ctrl.SetTransferProtocol(kProtocolZmodem);
    ctrl.SetDownloadFolder(downloadFilename);
    transferOnLine = true;
}

int16_t classComm::GetZmodemStatus()
{
    // A status that cannot be read counts as failed: a caller waiting for
    // the end must not wait for ever.
    const CommReading<int16_t> status = Ctrl().TransferStatus();
    // A transfer seen to end gives the line back before its caller goes on.
    LineFreeOfTransfer();
    return status.ok() ? status.value : kStatusFailed;
}

void classComm::SetZmodemDialogBox(bool show, bool modal)
{
    Ctrl().SetTransferDialogMode(static_cast<int16_t>(!show ? 0 : (modal ? 1 : 2)));
}

void classComm::SetZmodemStatus(int16_t) {}

void classComm::SetZmodemXferFilename(const std::string&) {}

} // namespace zelt
