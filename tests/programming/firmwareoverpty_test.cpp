// A whole firmware download over a real serial control: the firmware window on
// the primary port, bound to a pseudo-terminal, and on the far end a modem in
// its boot code that answers the code switch and "getesn", then hands the
// line to lrzsz's rz when it hears "zmodem ".
#include "programming/formzmodem.h"

#include "comm/classcomm.h"
#include "platform/lrzszpeer.h"
#include "platform/ptypair.h"
#include "platform/qtticktimer.h"
#include "platform/serialcommcontrol.h"
#include "platform/zmodemtestdata.h"
#include "programming/formswmode.h"
#include "shell/filenames.h"
#include "shell/shellfixture.h"
#include "support/scriptedmodem.h"
#include "terminal/formhextext.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <termios.h>

namespace zelt {
namespace {

class FirmwareOverPty : public test::ShellTest {
protected:
    static void SetUpTestSuite() { test::WidgetApplication(); }
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(line.ok());
        devices.Map(1, line.slaveName());
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(control, 0, 1, timer);
        savedName = AppCodeFileName;
        modem.running = 1;
        modem.codeRates = {0, 0, 0, 0};
        modem.AnswerOnce("getesn", {"E12345"});
        modem.sink = [this](const std::string& reply) { line.WriteMaster(reply); };
    }
    void TearDown() override
    {
        rz.reset();
        ShellTest::TearDown();
        PrimaryPort().ResetCommState();
        PrimaryPort().ReleaseCommCtrl();
        AppCodeFileName = savedName;
    }

    // The modem hears the line until it is handed to rz.
    void Pump()
    {
        if (rz && !rz->Ended()) return;
        if (rz && !rzLeftovers) {
            rzLeftovers = true;
            line.ReadMaster(); // what rz left of the transfer's end ("OO")
        }
        modem.FromPc(line.ReadMaster());
        const auto zmodem = [](const std::string& command) { return command.starts_with("zmodem "); };
        if (!rz && std::any_of(modem.commands.begin(), modem.commands.end(), zmodem)) {
            // The boot code's receiver takes the line from here.
            modem.ForgetPartialCommand();
            rz = std::make_unique<test::PeerProcess>(std::vector<std::string>{"rz", "-vv"}, line.masterFd(),
                                                     target.path(), logs.file("rz.log"));
        }
    }

    // Opens the firmware window and waits until the modem is in its boot
    // code and the window has its ESN; nullptr when that does not come.
    formZmodem* OpenInBootCode()
    {
        catalog().Open("formZmodem");
        auto* form = qobject_cast<formZmodem*>(catalog().Existing("formZmodem"));
        if (form == nullptr) return nullptr;
        const bool ready = test::WaitUntil([&] {
            Pump();
            return form->InBootCode() && form->UnitEsn() == "E12345";
        });
        EXPECT_TRUE(ready) << testing::PrintToString(modem.commands) << testing::PrintToString(messages.Texts());
        return ready ? form : nullptr;
    }

    // Writes the image as the application code's file, opens the window in
    // boot code and starts the load; nullptr when it did not start.
    formZmodem* StartLoad(const std::string& image)
    {
        test::TempDir::WriteFile(source.file("app.ldr"), image);
        AppCodeFileName = source.file("app.ldr");
        formZmodem* form = OpenInBootCode();
        if (form == nullptr) return nullptr;
        form->buttonProgram_Click();
        EXPECT_TRUE(TransferRunning());
        return TransferRunning() ? form : nullptr;
    }

    // Waits for the end of the load: the window says it was successful, the
    // boot code's receiver has the image byte for byte and ends well.
    void ExpectLoaded(const std::string& image)
    {
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                Pump();
                return !WindowMessages().empty();
            },
            60000))
            << test::TempDir::ReadFile(logs.file("rz.log")) << testing::PrintToString(modem.commands) << " "
            << control.Transfers().LastError();
        EXPECT_EQ(WindowMessages(), std::vector<std::string>{"Firmware Update was Successful!"});
        EXPECT_TRUE(test::SameBytes(test::TempDir::ReadFile(target.file("app.ldr")), image));
        ASSERT_NE(rz, nullptr);
        ASSERT_TRUE(test::WaitUntil([&] { return rz->Ended(); })) << "rz did not end";
        EXPECT_EQ(rz->exitCode(), 0) << test::TempDir::ReadFile(logs.file("rz.log"));
    }

    // The window's messages, without the port's complaint that a
    // pseudo-terminal has no modem control lines.
    std::vector<std::string> WindowMessages() const
    {
        std::vector<std::string> texts;
        for (const std::string& text : messages.Texts())
            if (!text.starts_with("Could Not Override Handshaking") &&
                !text.starts_with("Could Not Restore Handshaking"))
                texts.push_back(text);
        return texts;
    }

    // The line settings as the far end sees them: the pseudo-terminal's
    // speed and whether RTS/CTS flow control is on.
    struct LineSettings {
        speed_t speed;
        bool rtsCts;
        bool operator==(const LineSettings&) const = default;
    };
    LineSettings FarEndSettings() const
    {
        termios settings{};
        EXPECT_EQ(tcgetattr(line.slaveFd(), &settings), 0);
        return {cfgetospeed(&settings), (settings.c_cflag & CRTSCTS) != 0};
    }
    bool TransferRunning() { return control.TransferStatus().value == 7; }

    // Opens the primary text terminal in front of the firmware window.
    formHexText* OpenPrimaryTerminal()
    {
        catalog().Open("PrimaryTextTerminal");
        auto* terminal = qobject_cast<formHexText*>(catalog().Existing("PrimaryTextTerminal"));
        EXPECT_NE(terminal, nullptr);
        if (terminal != nullptr) {
            EXPECT_TRUE(InFront(*terminal));
        }
        return terminal;
    }

    test::PtyLine line;
    test::PortDeviceMap devices;
    SerialCommControl control;
    QtTickTimer timer{50};
    test::ScriptedModem modem;
    std::unique_ptr<test::PeerProcess> rz;
    bool rzLeftovers = false;
    test::TempDir source;
    test::TempDir target;
    test::TempDir logs;
    std::string savedName;
};

TEST_F(FirmwareOverPty, LoadsTheApplicationImageIntoTheBootCodeByteForByte)
{
    const std::string image = test::RandomBytes(200000, 11);
    test::TempDir::WriteFile(source.file("app.ldr"), image);
    AppCodeFileName = source.file("app.ldr");

    formZmodem* form = OpenInBootCode();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TxtFilename[0]->text().toStdString(), source.file("app.ldr"));
    EXPECT_EQ(std::count(modem.commands.begin(), modem.commands.end(), "getesn"), 1);

    form->buttonProgram_Click();
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(image));

    // Close: "go 6" starts the application code, whose "OK" closes the window.
    form->buttonClose_Click();
    ASSERT_TRUE(test::WaitUntil([&] {
        Pump();
        return !form->loaded;
    }));
    EXPECT_EQ(modem.commands.back(), "go 6");
    EXPECT_EQ(modem.running, 2);
}

// The technician looks at the primary terminal while a load runs, then
// comes back by the menu: the window goes on watching the transfer, which
// owns the port meanwhile, and reports its end.
TEST_F(FirmwareOverPty, ALoadGoesOnToItsEndWhenAnotherWindowIsActivatedMeanwhile)
{
    const std::string image = test::RandomBytes(2000000, 12);
    formZmodem* form = StartLoad(image);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->State(), kZmTransfer);
    ASSERT_EQ(PrimaryPort().GetZmodemStatus(), 7);
    catalog().Open("PrimaryTextTerminal");
    ChildForm* terminal = catalog().Existing("PrimaryTextTerminal");
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(InFront(*terminal));
    catalog().Open("formZmodem");
    EXPECT_TRUE(InFront(*form));
    // Still the transfer's: nothing went to the boot code for the activation.
    EXPECT_EQ(PrimaryPort().GetZmodemStatus(), 7);
    EXPECT_EQ(form->State(), kZmTransfer);

    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(image));
    EXPECT_EQ(std::count(modem.commands.begin(), modem.commands.end(), "getesn"), 1)
        << testing::PrintToString(modem.commands);
    EXPECT_TRUE(form->buttonProgram->isEnabled());
}

// The technician brings the primary terminal ("Buffered with Flow Control
// HS" at 9600) to the front during the load and stays there: the line keeps
// the transfer's settings to its end, then takes the terminal's. Back in the
// firmware window, the load is reported whole.
TEST_F(FirmwareOverPty, TheLineKeepsTheTransfersSettingsWhileTheTerminalIsActive)
{
    PrimaryPort().baudRate = 9600;
    PrimaryPort().txModeValue = 5;
    const std::string image = test::RandomBytes(300000, 13);
    ASSERT_NE(StartLoad(image), nullptr);
    const LineSettings transfers{B115200, false};
    ASSERT_EQ(FarEndSettings(), transfers);
    ASSERT_NE(OpenPrimaryTerminal(), nullptr);

    // Read at the far end all through the transfer.
    size_t samples = 0;
    size_t others = 0;
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            Pump();
            if (!TransferRunning()) return true;
            ++samples;
            if (!(FarEndSettings() == transfers)) ++others;
            return false;
        },
        60000));
    EXPECT_GT(samples, 0u);
    EXPECT_EQ(others, 0u) << "of " << samples << " samples";

    // Ended: the terminal, still in front, has its own settings. (rz, which
    // works the pseudo-terminal from the master, puts back the settings it
    // found when it exits, so here the control tells what the port set.)
    EXPECT_TRUE(test::WaitUntil([&] {
        Pump();
        return control.Settings() == "9600,n,8,1" && control.Handshaking() == kHandshakeRtsCts;
    }));

    catalog().Open("formZmodem");
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(image));
    EXPECT_EQ(FarEndSettings(), transfers);
}

// A line typed in the primary terminal in "Buffered with RTS/CTS HS" during
// the load is refused with the transfer's reason, as in every other mode,
// before the key is raised; the load ends whole and the line never goes out.
TEST_F(FirmwareOverPty, ALineTypedInAKeyedModeDuringTheLoadIsRefusedAndTheLoadEndsWhole)
{
    PrimaryPort().txModeValue = 3;
    const std::string image = test::RandomBytes(300000, 14);
    ASSERT_NE(StartLoad(image), nullptr);
    formHexText* terminal = OpenPrimaryTerminal();
    ASSERT_NE(terminal, nullptr);
    messages.messages.clear();

    terminal->textTxData->setText(QStringLiteral("hello"));
    terminal->SendTxData();
    EXPECT_TRUE(TransferRunning());
    EXPECT_EQ(WindowMessages(), std::vector<std::string>{"Could Not Send Data For Com Port 1\r\nA file transfer is "
                                                         "running on " +
                                                         line.slaveName() + " (COM1)"});
    messages.messages.clear();

    catalog().Open("formZmodem");
    ASSERT_NO_FATAL_FAILURE(ExpectLoaded(image));
    for (int i = 0; i < 5; ++i) Pump();
    EXPECT_TRUE(std::none_of(modem.commands.begin(), modem.commands.end(),
                             [](const std::string& command) { return command.find("hello") != std::string::npos; }))
        << testing::PrintToString(modem.commands);
}

} // namespace
} // namespace zelt
