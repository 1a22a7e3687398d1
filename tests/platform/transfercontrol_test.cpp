// The transfer side of the serial comm control without a peer: the progress
// dialog's modes, placement and figures, cancelling, and the refusals.
#include "core/mainwindowview.h"
#include "lrzszpeer.h"
#include "platform/screenmetrics.h"
#include "platform/serialcommcontrol.h"
#include "ptypair.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

#include <gtest/gtest.h>

#include <QScreen>

#include <cmath>

namespace zelt {
namespace {

using test::TempDir;

class TransferDialogOnPort : public ::testing::Test {
protected:
    // The dialog is a widget, and Qt needs its application object before the first widget is
    // built, so this runs before a fixture and its control exist.
    static void SetUpTestSuite() { test::WidgetApplication(); }

    // Port 1 has to be in the device map before the control selects and opens it. A fatal
    // assertion here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(line.ok());
        devices.Map(1, line.slaveName());
        ASSERT_TRUE(control.SetPortNumber(1).ok());
        ASSERT_TRUE(control.SetPortOpen(true).ok());
        TempDir::WriteFile(files.file("image.ldr"), std::string(5000, 'x'));
    }

    // Starts an upload nobody answers.
    void StartUpload()
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
        // with its own checks.
        const CommStatus started = control.SetUploadFileName(files.file("image.ldr"));
        ASSERT_TRUE(started.ok()) << started.error();
        ASSERT_EQ(control.TransferStatus().value, 7);
    }

    TransferDialog* Dialog() { return control.Transfers().Dialog(); }

    // Members are destroyed in reverse order, so the control goes before the device map and the
    // pty it was opened on.
    test::PtyLine line;
    test::PortDeviceMap devices;
    SerialCommControl control;
    TempDir files;
};

TEST_F(TransferDialogOnPort, ModelessByDefaultAndCancelTellsThePeer)
{
    StartUpload();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(Dialog()->windowModality(), Qt::NonModal);
    EXPECT_EQ(Dialog()->windowTitle(), "ZMODEM Upload");
    EXPECT_EQ(Dialog()->FileText(), "image.ldr");
    EXPECT_EQ(Dialog()->BytesText(), "0 of 5000");

    Dialog()->reject(); // Cancel, Esc or the close box
    // reject() settles the transfer before it returns, so status and error are read at once; the
    // bytes for the peer need the wait below.
    EXPECT_EQ(control.TransferStatus().value, -1);
    EXPECT_EQ(control.Transfers().LastError(), "The transfer was cancelled");
    EXPECT_FALSE(Dialog()->isVisible());
    ASSERT_TRUE(test::WaitUntil([&] { return control.OutputBufferCount().value == 0; }));
    const std::string wire = line.ReadMaster();
    // The literal is split after \x18 because a hex escape swallows the hex digits that follow it,
    // and B and 0 are such digits. The length is 4 + 14 + 3 = 21 bytes.
    EXPECT_EQ(wire.substr(0, 21), std::string("**\x18" "B00000000000000\r\x8a\x11", 21));
    EXPECT_NE(wire.find(std::string(8, '\x18') + std::string(8, '\b')), std::string::npos);
    // The port is the port object's again.
    EXPECT_TRUE(control.SetOutputData("?\r").ok());
}

TEST_F(TransferDialogOnPort, ModalOrNoneAsTheModeSays)
{
    ASSERT_TRUE(control.SetTransferDialogMode(1).ok());
    StartUpload();
    EXPECT_TRUE(Dialog()->isVisible());
    EXPECT_EQ(Dialog()->windowModality(), Qt::ApplicationModal);
    ASSERT_TRUE(control.SetPortOpen(false).ok()); // ends the transfer as failed
    EXPECT_EQ(control.TransferStatus().value, -1);
    EXPECT_FALSE(Dialog()->isVisible());

    // The same control starts a second upload after the failed one, so losing the port must leave
    // it ready for another transfer.
    ASSERT_TRUE(control.SetPortOpen(true).ok());
    ASSERT_TRUE(control.SetTransferDialogMode(0).ok());
    StartUpload();
    // Mode 0 keeps the dialog object and leaves it hidden, which is why Dialog() can still be used
    // here.
    EXPECT_FALSE(Dialog()->isVisible());
    EXPECT_FALSE(control.SetTransferDialogMode(3).ok());
}

// The main window as the port objects see it, in twips.
class MainWindowAt : public WindowView {
public:
    // Registers itself for its lifetime. The destructor clears the slot and does not restore an
    // earlier view, so use one instance at a time.
    explicit MainWindowAt(QRect pixels) : pixels_(pixels) { SetMainWindowView(this); }
    ~MainWindowAt() override { SetMainWindowView(nullptr); }
    double Left() const override { return PixelsToTwipsX(pixels_.left()); }
    double Top() const override { return PixelsToTwipsY(pixels_.top()); }
    double Width() const override { return PixelsToTwipsX(pixels_.width()); }
    double Height() const override { return PixelsToTwipsY(pixels_.height()); }
    bool IsMdiChild() const override { return false; }
    void SetLeft(double) override {}
    void SetTop(double) override {}

private:
    QRect pixels_;
};

TEST_F(TransferDialogOnPort, PlacedRelativeToTheMainWindowAndKeptOnTheScreen)
{
    const QRect frame(40, 30, 700, 500);
    MainWindowAt mainWindow(frame);

    // The size can be read before a transfer starts, so a caller can work out a position first.
    const CommReading<double> width = control.XferDialogWidth();
    ASSERT_TRUE(width.ok());
    EXPECT_DOUBLE_EQ(width.value, PixelsToTwipsX(Dialog()->frameGeometry().width()));
    EXPECT_GT(control.XferDialogHeight().value, 0);

    StartUpload(); // nothing placed it: centred over the main window
    // QRect::center() drops halves: this frame gives x = (40 + 739) / 2 = 389. Depending on its
    // own size the dialog may land a pixel off, hence the tolerance.
    EXPECT_NEAR(Dialog()->frameGeometry().center().x(), frame.center().x(), 1);
    EXPECT_NEAR(Dialog()->frameGeometry().center().y(), frame.center().y(), 1);

    ASSERT_TRUE(control.SetXferDialogLeft(1500).ok());
    ASSERT_TRUE(control.SetXferDialogTop(750).ok());
    // Left and Top are offsets from the main window's corner. At 15 twips per pixel they would be
    // 100 and 50 pixels, giving (140, 80).
    EXPECT_EQ(Dialog()->pos(), frame.topLeft() + QPoint(TwipsToPixelsX(1500), TwipsToPixelsY(750)));

    ASSERT_TRUE(control.SetXferDialogLeft(-1e7).ok()); // far off: kept on the screen
    EXPECT_GE(Dialog()->pos().x(), Dialog()->screen()->availableGeometry().left());
    // NaN compares false with every bound, so it cannot be pulled back onto the screen as -1e7
    // was; it is refused.
    EXPECT_FALSE(control.SetXferDialogTop(std::nan("")).ok());
}

TEST(TransferDialog, ShowsTheFigures)
{
    test::WidgetApplication();
    TransferDialog dialog;
    dialog.Begin(false);
    EXPECT_EQ(dialog.windowTitle(), "ZMODEM Download");
    EXPECT_EQ(dialog.FileText(), "Waiting for the other side...");
    EXPECT_EQ(dialog.RateText(), "-");
    EXPECT_EQ(dialog.Permille(), -1); // busy while the size is not known

    // 1000 of 2000 bytes is 500 permille, and 20480 / 1024 is 20 KB/s.
    dialog.ShowProgress("report.bin", 2000, 1000, 20480);
    EXPECT_EQ(dialog.FileText(), "report.bin");
    EXPECT_EQ(dialog.BytesText(), "1000 of 2000");
    EXPECT_EQ(dialog.RateText(), "20 KB/s");
    EXPECT_EQ(dialog.Permille(), 500);

    // A size of -1 means unknown, so the "of" part is dropped. A rate of 950 is below 1024 and
    // stays in bytes.
    dialog.ShowProgress("report.bin", -1, 1000, 950);
    EXPECT_EQ(dialog.BytesText(), "1000");
    EXPECT_EQ(dialog.RateText(), "950 bytes/s");
    // 0 / 0 has no value, so an empty file has to be treated as complete.
    dialog.ShowProgress("empty.bin", 0, 0, -1);
    EXPECT_EQ(dialog.Permille(), 1000);
}

} // namespace
} // namespace zelt
