// The whole read over a real serial control: the window on the primary port,
// bound to a pseudo-terminal with its 50 ms polling timer, and the scripted
// modem on the far end.
#include "programming/formparmsrdwr.h"

#include "comm/classcomm.h"
#include "model/configrecord.h"
#include "model/eepromimage.h"
#include "model/modemparameters.h"
#include "platform/ptywindowfixture.h"
#include "shell/filenames.h"
#include "support/scriptedmodem.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace zelt {
namespace {

class ReadOverPty : public test::PrimaryPortOverPtyTest {
protected:
    void SetUp() override
    {
        PrimaryPortOverPtyTest::SetUp();
        InitModemParameters(ModemParameterTable);
        ModemSoftwareVersion = 0;
        UserParms = ConfigRecord{};
        DataFileName = dir.file("Parms.dat");
        for (size_t i = 0; i < 382; ++i) modem.image[i] = static_cast<uint8_t>(i * 13 % 256);
        EepromImage image{};
        for (size_t i = 0; i < 384; ++i) image[i] = modem.image[i];
        const int32_t sum = ImageChecksum(image, 0, 381);
        modem.image[382] = static_cast<uint8_t>((sum >> 8) & 255);
        modem.image[383] = static_cast<uint8_t>(sum & 255);
        modem.listing = {"LONG_ID 123456 (id)", "COMMENT over the line", "USE_AUTODEV 0"};
        modem.sink = [this](const std::string& reply) { pty.Write(reply); };
    }

    // Opens the window in read mode and presses OK; null when it does not load.
    formParmsRdWr* StartRead()
    {
        catalog().SetMember("formParmsRdWr", "parmsMode", 1);
        catalog().Open("formParmsRdWr");
        auto* form = qobject_cast<formParmsRdWr*>(catalog().Existing("formParmsRdWr"));
        if (form == nullptr || !form->loaded) return nullptr;
        form->buttonOK_Click();
        return form;
    }

    test::ScriptedModem modem;
};

TEST_F(ReadOverPty, ReadParametersEndToEnd)
{
    formParmsRdWr* form = StartRead();
    ASSERT_NE(form, nullptr) << testing::PrintToString(messages.Texts());

    ASSERT_TRUE(test::WaitUntil([&] {
        modem.FromPc(pty.ReadAvailable());
        return !form->loaded;
    })) << testing::PrintToString(modem.commands);

    EXPECT_EQ(modem.commands, (std::vector<std::string>{"?", "MEMREAD 000 180", "GET *"}));
    // A pseudo-terminal has no modem control lines, so the port reports that
    // it cannot raise DTR for transmit mode 7; the read itself is unaffected.
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.Texts().back(), "Reading Parameters Complete.");
    for (const std::string& text : messages.Texts()) {
        if (text != "Reading Parameters Complete.") {
            EXPECT_TRUE(text.starts_with("Could Not Override Handshaking")) << text;
        }
    }
    EXPECT_EQ(ModemSoftwareVersion, 36);
    EXPECT_EQ(UserParms.Flash.LongId, 123456u);
    EXPECT_EQ(UserParms.Flash.Comment, "over the line");
    ConfigRecord expected;
    EepromImage image{};
    for (size_t i = 0; i < 384; ++i) image[i] = modem.image[i];
    EXPECT_TRUE(DecodeEepromImage(expected, image));
    EXPECT_EQ(UserParms.Eeprom, expected.Eeprom);
    EXPECT_EQ(main->labelLongID->text(), "123456");
}

TEST_F(ReadOverPty, AModemThatGoesAwayMidReadIsToldOnceAndTheReadTimesOut)
{
    formParmsRdWr* form = StartRead();
    ASSERT_NE(form, nullptr) << testing::PrintToString(messages.Texts());
    modem.FromPc(pty.ReadExactly(2)); // the banner goes back
    ASSERT_EQ(pty.ReadExactly(16), "MEMREAD 000 180\r");

    const long writesBefore = test::WriteCallsSoFar();
    pty.CloseFarEnd();
    ASSERT_TRUE(test::WaitUntil([] { return !PrimaryPort().GetCommPortOpen(); }));
    // Every response time-out resends until the window gives up.
    for (int tick = 0; tick < 8 && form->loaded; ++tick) {
        form->timerResponse.Tick();
        for (int pass = 0; pass < 100; ++pass) QCoreApplication::processEvents();
    }
    EXPECT_FALSE(form->loaded);
    EXPECT_LT(test::WriteCallsSoFar() - writesBefore, 100) << "the vanished device is retried in a busy loop";

    std::vector<std::string> told;
    for (const std::string& text : messages.Texts()) {
        if (!text.starts_with("Could Not Override Handshaking")) told.push_back(text);
    }
    // The request had gone out whole: the loss in the device's own words,
    // and the first resend on the port that stays away says it is not open.
    ASSERT_EQ(told.size(), 3u) << testing::PrintToString(told);
    EXPECT_EQ(told[0], pty.slaveName() + " (COM1) is no longer available: it was removed or hung up");
    EXPECT_EQ(told[1], "Com Port 1 Not Open!!");
    EXPECT_EQ(told[2], "Unit not responding to EEPROM Read!");
}

} // namespace
} // namespace zelt
