// The main window with the program's windows, the primary port on a fake
// control with a scripted modem behind it, and fresh modem data.
#pragma once

#include "comm/classcomm.h"
#include "model/configrecord.h"
#include "model/eepromimage.h"
#include "model/modemparameters.h"
#include "programming/formparmsrdwr.h"
#include "shell/filenames.h"
#include "shell/shellfixture.h"
#include "support/fakecommcontrol.h"
#include "support/scriptedmodem.h"

#include <QComboBox>
#include <QKeyEvent>

#include <array>
#include <string>
#include <vector>

namespace zelt::test {

inline EepromImage AsImage(const std::array<uint8_t, 384>& bytes)
{
    EepromImage image{};
    for (size_t i = 0; i < 384; ++i) image[i] = bytes[i];
    return image;
}

// Puts the checksum of the bytes before it into the last two bytes.
inline void SealImage(std::array<uint8_t, 384>& bytes)
{
    const int32_t sum = ImageChecksum(AsImage(bytes), 0, 381);
    bytes[382] = static_cast<uint8_t>((sum >> 8) & 255);
    bytes[383] = static_cast<uint8_t>(sum & 255);
}

// An image with a matching checksum in its last two bytes.
inline std::array<uint8_t, 384> ModemImage()
{
    std::array<uint8_t, 384> bytes{};
    for (size_t i = 0; i < 382; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
    SealImage(bytes);
    return bytes;
}

// A unit whose EEPROM has never been written.
inline std::array<uint8_t, 384> BlankImage()
{
    std::array<uint8_t, 384> bytes{};
    bytes.fill(255);
    return bytes;
}

inline const std::vector<std::string> kListing = {
    "LONG_ID 3000000001 (unit id)",
    "COMMENT pump7",
    "",
    "RADIO_RATE 1",
    "DATA_BITS 8",
    "USE_AUTODEV 0",
};

// The commands that start with the prefix, in order.
inline std::vector<std::string> CommandsStartingWith(const std::vector<std::string>& commands,
                                                     const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& command : commands)
        if (command.rfind(prefix, 0) == 0) found.push_back(command);
    return found;
}

class ModemWindowTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        PrimaryPort().ResetCommState();
        PrimaryPort().InitCommCtrl(line, 0, 1, tick);
        InitModemParameters(ModemParameterTable);
        ModemSoftwareVersion = 0;
        UserParms = ConfigRecord{};
        UnitParms = ConfigRecord{};
        DataFileName = dir.file("Site/Parms.DAT");
        line.modem.image = ModemImage();
        line.modem.listing = kListing;
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        PrimaryPort().ResetCommState();
        PrimaryPort().ReleaseCommCtrl();
    }

    // The read/write window opened in the given mode.
    formParmsRdWr& OpenReadWindow(int mode, bool autoStart = false)
    {
        catalog().SetMember("formParmsRdWr", "autoStart", autoStart);
        catalog().SetMember("formParmsRdWr", "parmsMode", mode);
        catalog().Open("formParmsRdWr");
        ProcessEvents();
        auto* form = qobject_cast<formParmsRdWr*>(catalog().Existing("formParmsRdWr"));
        EXPECT_NE(form, nullptr);
        return *form;
    }

    // The commands sent since the last look.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent = std::move(line.modem.commands);
        line.modem.commands.clear();
        return sent;
    }

    // A line from the modem.
    void Reply(const std::string& text) { line.Receive(text + "\r\n"); }

    // A key pressed while the control has the focus.
    static void Press(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        control->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(control, &press);
    }

    // Selects the entry of a drop-down list by its text.
    static void Select(QComboBox* combo, const char* text)
    {
        const int index = combo->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
    }

    ConfigRecord DecodedModemImage()
    {
        ConfigRecord record;
        DecodeEepromImage(record, AsImage(line.modem.image));
        return record;
    }

    ScriptedModemControl line;
    FakeTickTimer tick;
};

} // namespace zelt::test
