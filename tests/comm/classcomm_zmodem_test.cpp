#include "core/mainwindowview.h"
#include "core/numtext.h"
#include "portfixture.h"

#include <string>
#include <vector>

namespace zelt {
namespace {

using Sets = std::vector<std::string>;

class MainWindowSize : public WindowView {
public:
    MainWindowSize(double width, double height) : width_(width), height_(height) { SetMainWindowView(this); }
    ~MainWindowSize() override { SetMainWindowView(nullptr); }
    double Left() const override { return 500; }
    double Top() const override { return 700; }
    double Width() const override { return width_; }
    double Height() const override { return height_; }
    bool IsMdiChild() const override { return false; }
    void SetLeft(double) override {}
    void SetTop(double) override {}

private:
    double width_;
    double height_;
};

class PortZmodem : public test::PortFixture {};

TEST_F(PortZmodem, UploadStartsTheSendThenPlacesTheDialog)
{
    MainWindowSize mainWindow(12000, 9000);
    fake.xferDialogWidth = 6000;
    fake.xferDialogHeight = 3000;
    port.ZmodemUpload("/data/app.ldr");
    EXPECT_EQ(fake.sets, (Sets{"TransferFlag=False", "TransferProtocol=5", "UploadFileName=/data/app.ldr",
                               "XferDialogLeft=3000", "XferDialogTop=3000"}));
}

TEST_F(PortZmodem, DownloadPlacesTheDialogThenStartsTheReceive)
{
    MainWindowSize mainWindow(12000, 9000);
    fake.xferDialogWidth = 6000;
    fake.xferDialogHeight = 3000;
    port.ZmodemDownload("/data/in");
    EXPECT_EQ(fake.sets, (Sets{"XferDialogLeft=3000", "XferDialogTop=3000", "TransferFlag=False",
                               "TransferProtocol=5", "DownloadFolder=/data/in"}));
}

TEST_F(PortZmodem, PlacementRoundsTheDifferenceThenHalvesItTowardZero)
{
    struct Case {
        double mainWidth, dialogWidth, left;
    };
    const Case cases[] = {
        {12000, 6000, 3000},
        {5000, 6001, -500},    // a dialog wider than the main window: negative, halved toward zero
        {10000.5, 5000, 2500}, // 5000.5 rounds to 5000 (half to even)
        {10001.5, 5000, 2501}, // 5001.5 rounds to 5002
        {10003, 5000, 2501},   // 5003 halved drops the remainder
    };
    for (const Case& c : cases) {
        MainWindowSize mainWindow(c.mainWidth, 9000);
        fake.xferDialogWidth = c.dialogWidth;
        fake.xferDialogHeight = 3000;
        fake.sets.clear();
        port.ZmodemUpload("f");
        EXPECT_EQ(fake.SetsOf({"XferDialogLeft"}), Sets{"XferDialogLeft=" + FormatWholeNumber(c.left)})
            << c.mainWidth << " " << c.dialogWidth;
    }
}

TEST_F(PortZmodem, AFailingStepIsSkipped)
{
    // Without a main window, or when the control cannot tell the dialog's
    // size, the dialog is not placed; the transfer starts all the same.
    port.ZmodemUpload("f");
    EXPECT_EQ(fake.SetsOf({"XferDialogLeft", "XferDialogTop", "UploadFileName"}), Sets{"UploadFileName=f"});

    MainWindowSize mainWindow(12000, 9000);
    fake.Fail("XferDialogWidth", "no dialog");
    fake.Fail("TransferFlag", "refused");
    fake.sets.clear();
    port.ZmodemDownload("d");
    EXPECT_EQ(fake.sets, (Sets{"XferDialogTop=4500", "TransferFlag=False", "TransferProtocol=5",
                               "DownloadFolder=d"}));
}

TEST_F(PortZmodem, StatusDialogModeAndTheSettersThatDoNothing)
{
    for (int16_t status : {int16_t{0}, int16_t{7}, int16_t{-1}, int16_t{3}}) {
        fake.transferStatus = status;
        EXPECT_EQ(port.GetZmodemStatus(), status); // other values pass unchanged
    }
    fake.Fail("TransferStatus", "unreadable");
    EXPECT_EQ(port.GetZmodemStatus(), -1); // a status that cannot be read ends the caller's wait

    port.SetZmodemDialogBox(false, true);
    port.SetZmodemDialogBox(true, true);
    port.SetZmodemDialogBox(true, false);
    port.SetZmodemDialogBox(false, false);
    port.SetZmodemStatus(7);
    port.SetZmodemXferFilename("x");
    EXPECT_EQ(fake.sets, (Sets{"TransferDialogMode=0", "TransferDialogMode=1", "TransferDialogMode=2",
                               "TransferDialogMode=0"}));
}

TEST_F(PortZmodem, NothingLooksAtThePortOrTheSendPath)
{
    // A closed port with text pending: the transfer still starts, the
    // pending text stays.
    peer.pendingTxStr() = "pending";
    port.ZmodemUpload("f");
    EXPECT_EQ(fake.SetsOf({"UploadFileName"}), Sets{"UploadFileName=f"});
    EXPECT_EQ(peer.pendingTxStr(), "pending");
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
} // namespace zelt
