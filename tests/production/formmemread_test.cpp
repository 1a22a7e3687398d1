/*
 * Checks the reading of a modem's two memories at two levels. The window tests click, press keys
 * and feed reply lines through a simulated modem, then compare the window's boxes and its stored
 * dump with the modem's own bytes. The record tests leave out window and modem and hand single
 * records to MemoryDumpRead, checking the step each one returns and the state it leaves. A read
 * runs through the EEPROM first and then the RAM, and records count only between its start and its
 * end. Timers are ticked by hand, so a time-out happens exactly where a test asks for it.
 */
#include "production/formmemread.h"

#include "comm/rxtables.h"
#include "modemfixture.h"
#include "valtrix/valtrix.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

constexpr const char* kUnableMessage = "Unable to Complete Reading of Memory!";

class MemoryReadTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        FormTimer::SetTicksByHandOnly(true);
        ModemWindowTest::SetUp();
        // Each memory gets its own pattern, so a byte taken from the wrong address or the wrong
        // memory shows up. Byte 5 is 16 in the EEPROM and 32 in the RAM; values wrap at 256.
        for (size_t i = 0; i < line.modem.image.size(); ++i) line.modem.image[i] = static_cast<uint8_t>(i * 3 + 1);
        for (size_t i = 0; i < line.modem.ram.size(); ++i) line.modem.ram[i] = static_cast<uint8_t>(i * 5 + 7);
    }
    void TearDown() override
    {
        ModemWindowTest::TearDown();
        FormTimer::SetTicksByHandOnly(false);
    }

    formMemRead& Open()
    {
        catalog().Open("formMemRead");
        ProcessEvents();
        auto& form = *qobject_cast<formMemRead*>(catalog().Form("formMemRead"));
        EXPECT_TRUE(form.IsActiveChild());
        return form;
    }

    // A key pressed while the address box has the focus.
    static void Press(formMemRead& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to the line edit inside the address box, where a user's typing would
        // arrive. sendEvent returns after the key is handled, so callers can check the boxes at
        // once, and the event may live on the stack.
        QLineEdit* entry = form.textAddress->TextEntry();
        entry->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(entry, &press);
    }

    static std::string Shown(const Valtrix* box) { return box->Text().toStdString(); }

    // A reply line from the modem.
    void Reply(const std::string& text) { line.Receive(text + "\r\n"); }
};

TEST_F(MemoryReadTest, UpdateReadsBothMemoriesAndTheKeysWrapAtEachEnd)
{
    formMemRead& form = Open();
    form.textAddress->SetText(QStringLiteral("0005"));
    form.buttonUpdate->click();
    EXPECT_FALSE(form.buttonUpdate->isEnabled());
    line.modem.Flush();

    // One click reads both memories: the second command follows by itself when the first dump is
    // done.
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{"DE", "DA"}));
    EXPECT_EQ(form.Dumps().State(), kMemIdle);
    EXPECT_TRUE(form.buttonUpdate->isEnabled());
    // A timer left running after a complete read could later report a failure that did not happen.
    EXPECT_FALSE(form.timerResponse.Enabled());
    for (size_t i = 0; i < 384; ++i) ASSERT_EQ(form.Dumps().Eeprom()[i], line.modem.image[i]) << i;
    for (size_t i = 0; i < 2048; ++i) ASSERT_EQ(form.Dumps().Ram()[i], line.modem.ram[i]) << i;
    EXPECT_EQ(Shown(form.textAddress), "0005");
    EXPECT_EQ(Shown(form.textValue), "10"); // 5 * 3 + 1

    // The key is pressed at address `from` in the chosen memory; `address` is the hex text
    // expected afterwards and `value` the byte there as a number.
    struct Case {
        int key;
        const char* from;
        bool ram;
        const char* address;
        int value;
    };
    // Up and Down move by 1, the page keys by 16, and a step past an end lands on the opposite end
    // itself, with no remainder carried over. PageDown from 0008 would be -8, so it gives 017F,
    // where the byte is 1150 & 255 = 126.
    const Case cases[] = {
        {Qt::Key_Up, "017F", false, "0000", 1},
        {Qt::Key_Down, "0000", false, "017F", (383 * 3 + 1) & 255},
        {Qt::Key_Down, "0000", true, "07FF", (2047 * 5 + 7) & 255},
        {Qt::Key_Up, "07FF", true, "0000", 7},
        {Qt::Key_PageUp, "0178", false, "0000", 1}, // 0x188 is past the end: 0, not 8
        {Qt::Key_PageDown, "0008", false, "017F", (383 * 3 + 1) & 255},
        {Qt::Key_PageUp, "0010", true, "0020", (32 * 5 + 7) & 255},
    };
    // The memory is chosen before the address is set, because switching can itself rewrite an
    // address that does not fit.
    for (const Case& c : cases) {
        (c.ram ? form.optionRam : form.optionEeprom)->setChecked(true);
        form.textAddress->SetText(QString::fromLatin1(c.from));
        Press(form, c.key);
        EXPECT_EQ(Shown(form.textAddress), c.address) << c.from << (c.ram ? " ram" : " eeprom");
        EXPECT_EQ(form.textValue->NumVal(), c.value) << c.from;
    }

    // Switching memories brings the address inside the one selected.
    form.optionRam->setChecked(true);
    // 0x400 is 1024: inside the 2048 bytes of RAM but past the 384 of EEPROM, so the switch resets
    // it to 0000.
    form.textAddress->SetText(QStringLiteral("0400"));
    form.optionEeprom->setChecked(true);
    EXPECT_EQ(Shown(form.textAddress), "0000");

    // With Ctrl the key goes to the box: its own step, no new value shown.
    form.textAddress->SetText(QStringLiteral("0001"));
    // AA is a marker: the EEPROM bytes at 0001 and 0101 are both 04, so any refresh of the value
    // would overwrite it.
    form.textValue->SetText(QStringLiteral("AA"));
    Press(form, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Shown(form.textAddress), "0101");
    EXPECT_EQ(Shown(form.textValue), "AA");
}

TEST_F(MemoryReadTest, SilenceGivesUpWithAMessageAndKeepsTheBytesReceived)
{
    formMemRead& form = Open();
    // Silenced before the click, so the command gets no answer and the only record is the one fed
    // in below.
    line.modem.silent = true;
    form.buttonUpdate->click();
    Reply(test::ReplyRecordLine(1, 24, {0xAB, 0xCD}));
    EXPECT_EQ(form.Dumps().ReceivedRecords(), 1);

    // Stands for the time-out: one tick ends the read, although a record has already come in.
    form.timerResponse.Tick();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{kUnableMessage});
    EXPECT_EQ(messages.messages[0].title, "ZELT");
    EXPECT_EQ(form.Dumps().State(), kMemIdle);
    EXPECT_TRUE(form.buttonUpdate->isEnabled());
    EXPECT_EQ(form.Dumps().Eeprom()[24], 0xAB);
    EXPECT_EQ(form.Dumps().Eeprom()[25], 0xCD);
    EXPECT_EQ(line.modem.commands, std::vector<std::string>{"DE"}) << "no retry";

    // Records while idle change nothing.
    Reply(test::ReplyRecordLine(1, 0, {0x55}));
    // Byte 0 was not among those received, so it still has its initial 0; a record accepted while
    // idle would make it 0x55.
    EXPECT_EQ(form.Dumps().Eeprom()[0], 0);
    form.timerResponse.Tick();
    EXPECT_EQ(messages.messages.size(), 1u);
}

// The records of a dump, one at a time, as the window takes them.
class DumpRecordsTest : public ::testing::Test {
protected:
    DumpStep Take(int type, int32_t address, std::vector<int16_t> data, int16_t letter = 'R')
    {
        // Held in a member so the values outlive the call, and the record's count is taken from
        // it, so count and data agree.
        held_ = std::move(data);
        return dumps.Take(DumpRecord{letter, static_cast<int16_t>(type), static_cast<int16_t>(held_.size()), address,
                                     held_});
    }
    DumpStep Data(int32_t address, size_t count) { return Take(1, address, std::vector<int16_t>(count, 0x5A)); }

    MemoryDumpRead dumps;

private:
    std::vector<int16_t> held_;
};

TEST_F(DumpRecordsTest, RecordsMoveTheReadAsTheyCome)
{
    EXPECT_EQ(Data(0, 24), DumpStep::None) << "idle";
    dumps.Begin();
    // 360 + 24 = 384, exactly the size of the EEPROM; one address higher the record would need 385
    // bytes and is refused whole.
    EXPECT_EQ(Data(360, 24), DumpStep::Restart) << "ends on the last byte";
    EXPECT_EQ(Data(361, 24), DumpStep::None) << "would pass byte 383: ignored, not counted";
    EXPECT_EQ(Take(1, 0, {1}, 'S'), DumpStep::None);
    // Of the four records so far only the one at 360 counts: the others came while idle, ran past
    // the end or had the wrong letter.
    EXPECT_EQ(dumps.ReceivedRecords(), 1);
    EXPECT_EQ(dumps.Eeprom()[383], 0x5A);

    // An end record before all the data moves on to the final record; a final
    // record at another address does not complete the dump.
    EXPECT_EQ(Take(9, 0, {}), DumpStep::Restart);
    EXPECT_EQ(dumps.State(), kMemEepromFinal);
    // Once the end record has come, data is no longer taken, even at a valid address.
    EXPECT_EQ(Data(0, 24), DumpStep::None);
    EXPECT_EQ(Take(8, 1, {}), DumpStep::None);
    EXPECT_EQ(Take(8, 0, {}), DumpStep::SendRam);
    EXPECT_EQ(dumps.State(), kMemRam);
    // The expected count now belongs to the RAM dump, which starts afresh after the EEPROM's final
    // record.
    EXPECT_EQ(dumps.ExpectedRecords(), kRamDumpRecords);

    for (int32_t at = 0; at < kRamDumpSize; at += 16) ASSERT_EQ(Data(at, 16), DumpStep::Restart);
    // The last data record moves the state on by itself, without waiting for the end record.
    EXPECT_EQ(dumps.State(), kMemRamData);
    EXPECT_EQ(Data(0, 16), DumpStep::None) << "the dump is complete";
    EXPECT_EQ(Take(9, 0, {}), DumpStep::Restart);
    EXPECT_EQ(Take(8, 0, {}), DumpStep::Complete);
    EXPECT_EQ(dumps.State(), kMemIdle);
    EXPECT_EQ(Data(2032, 16), DumpStep::None);
}

} // namespace
} // namespace zelt
