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

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
            if (!text.starts_with("Could Not Override Handshaking")) texts.push_back(text);
        return texts;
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
    test::TempDir::WriteFile(source.file("app.ldr"), image);
    AppCodeFileName = source.file("app.ldr");

    formZmodem* form = OpenInBootCode();
    ASSERT_NE(form, nullptr);

    form->buttonProgram_Click();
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

} // namespace
} // namespace zelt
