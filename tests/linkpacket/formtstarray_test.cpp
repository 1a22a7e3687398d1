// The array test window on a null-modem line: the bytes of each pattern as
// they leave the port, the pacing of the bursts by transmit-complete and the
// delay timer, the pause, the packet limit and the dribble bit marker.
#include "linkpacket/formtstarray.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "core/randomsource.h"
#include "support/tempdir.h"
#include "support/twoportfixture.h"
#include "terminal/formhextext.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

// Draws the same number every time.
class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(double draw) : draw_(draw) {}
    double Next() override { return draw_; }

private:
    double draw_;
};

// Fixture that keeps two pieces of global state from leaking between tests: the engineer mode,
// read in SetUp and written back in TearDown, and the random source, which goes back to null.
class ArrayTestWindow : public test::TwoPortWindowTest {
protected:
    void SetUp() override
    {
        test::TwoPortWindowTest::SetUp();
        engineer = EngineerMode;
    }
    void TearDown() override
    {
        // A test's random source is a local of the test body and is already destroyed here, so the
        // global pointer to it has to go before anything draws again.
        SetRandomSource(nullptr);
        EngineerMode = engineer;
        test::TwoPortWindowTest::TearDown();
    }

    // Reaches the form without opening it, so a test can restore settings before the window is
    // shown and save them after it was closed.
    formTstArray& Window() { return *qobject_cast<formTstArray*>(catalog().Form("formTstArray")); }

    // Opens the window and runs the queued events before looking at it. The check is an EXPECT
    // because the fatal ASSERT macros cannot be used in a function that returns a value.
    formTstArray& Open()
    {
        catalog().Open("formTstArray");
        ProcessEvents();
        formTstArray& form = Window();
        EXPECT_TRUE(form.IsActiveChild());
        return form;
    }

    // What the primary port sent since the mark.
    std::string SentSince(size_t mark) const { return line.primaryEnd.wire.substr(mark); }

    bool engineer = false;
};

// 52 letters; with a three-digit stamp, a space and the line end they make the 58 bytes of an
// ASCII packet.
std::string Letters() { return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; }

// One 16-byte binary packet: the stamp, then 0x11, 0x22 and so on up to 0xFF, since 15 * 17 is
// 255.
std::string Binary(int first)
{
    std::string packet(1, static_cast<char>(first));
    for (int k = 1; k < 16; ++k) packet += static_cast<char>(k * 17);
    return packet;
}

TEST_F(ArrayTestWindow, EachPatternGoesOutStampedTwoPacketsABurst)
{
    // A draw of 0.0 turns into the byte 1, which is why the random data row below expects nothing
    // but 0x01.
    FixedRandom random(0.0);
    SetRandomSource(&random);
    // One space, sixteen groups of three characters and the line end are 51 bytes; the three-digit
    // stamp in front brings the packet to 54.
    const std::string numbers = " 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF \r\n";
    struct Case {
        int index;
        int16_t size;
        std::string first;
        std::string second;
    };
    // Each row holds two bursts of two packets. The stamps start again at 0 in each row because a
    // new start resets the count; random data carries no stamp, so its two bursts look alike.
    const Case cases[] = {
        {0, 58, "000 " + Letters() + "\r\n001 " + Letters() + "\r\n", "002 " + Letters() + "\r\n003 " + Letters() + "\r\n"},
        {1, 54, "000" + numbers + "001" + numbers, "002" + numbers + "003" + numbers},
        {2, 16, Binary(0) + Binary(1), Binary(2) + Binary(3)},
        {3, 16, std::string(32, '\x01'), std::string(32, '\x01')},
    };
    formTstArray& form = Open();
    form.scrollNumPackets->setValue(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        form.comboArrayType->setCurrentIndex(c.index);
        EXPECT_EQ(form.ArrayType(), c.index);
        EXPECT_EQ(form.labelPacketSize->text(), QString::number(c.size));
        EXPECT_EQ(form.labelNumPackets->text(), QStringLiteral("2"));
        form.valtrixOfPackets->SetNumVal(4);
        // The wire string keeps growing over the cases, so each one compares only what was added
        // after its own mark.
        const size_t mark = line.primaryEnd.wire.size();
        form.buttonStart->click();
        EXPECT_TRUE(form.Running());
        EXPECT_FALSE(form.comboArrayType->isEnabled());
        EXPECT_FALSE(form.frameComPort->isEnabled());
        EXPECT_TRUE(form.buttonStop->isEnabled());
        // The first burst is written during the click itself, before the line is pumped; later
        // bursts need a transmit-complete.
        EXPECT_EQ(SentSince(mark), c.first);
        EXPECT_EQ(form.labelPacketsTxed->text(), QStringLiteral("2"));
        line.PumpOnce(); // transmit-complete: the next burst at once
        EXPECT_EQ(SentSince(mark), c.first + c.second);
        // The second burst's transmit-complete finds the count at the limit of 4, so the test ends
        // here instead of sending a third burst.
        line.Pump();
        EXPECT_FALSE(form.Running()) << "four packets sent";
        EXPECT_EQ(SentSince(mark).size(), 4u * static_cast<size_t>(c.size));
        EXPECT_TRUE(form.buttonStart->isEnabled());
        EXPECT_FALSE(form.buttonStop->isEnabled());
    }
}

TEST_F(ArrayTestWindow, LimitIsCheckedBeforeEachBurstAndStampsWrap)
{
    formTstArray& form = Open();
    form.comboArrayType->setCurrentIndex(kBinaryPattern);
    form.scrollNumPackets->setValue(4);
    // 10 is deliberately no multiple of 4. The count is 4 and then 8 before the second and third
    // bursts, both below the limit, so the third leaves whole and the test ends at 12.
    form.valtrixOfPackets->SetNumVal(10);
    const size_t mark = line.primaryEnd.wire.size();
    form.buttonStart->click();
    line.Pump();
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(form.PacketCounter(), 12) << "three bursts of four";
    EXPECT_EQ(SentSince(mark).size(), 12u * 16);

    // Without a limit the binary stamp runs past 255 and wraps.
    form.valtrixOfPackets->SetNumVal(0);
    // 256 packets of 16 bytes make a burst of 4096 bytes, so the first burst carries the stamps 0
    // to 255 and the second begins at byte 4096 with packet 256, stamped 0 again.
    form.scrollNumPackets->setValue(256);
    const size_t second = line.primaryEnd.wire.size();
    form.buttonStart->click();
    line.PumpOnce();
    line.PumpOnce();
    EXPECT_TRUE(form.Running());
    const std::string sent = SentSince(second);
    // Fatal on failure, because the lines below index into the string.
    ASSERT_GE(sent.size(), 2u * 4096);
    // The cast matters where char is signed: the byte 0xFF would otherwise compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(sent[255 * 16]), 255);
    EXPECT_EQ(static_cast<unsigned char>(sent[4096]), 0) << "packet 256";
    form.buttonStop->click();
    EXPECT_FALSE(form.Running());
    EXPECT_FALSE(form.timerActive.Enabled());

    // The ASCII pattern at 200 packets a burst sends 70; the bar stays.
    form.comboArrayType->setCurrentIndex(kAsciiPattern);
    form.scrollNumPackets->setValue(200);
    // 4096 / 58 is 70 with 36 left over, so the label shows the packets that really go in a burst
    // while the bar keeps the wish for 200.
    EXPECT_EQ(form.labelNumPackets->text(), QStringLiteral("70"));
    EXPECT_EQ(form.scrollNumPackets->value(), 200);
}

TEST_F(ArrayTestWindow, DelayedBurstsLeaveAtTheLaterOfTransmitCompleteAndTheTimer)
{
    formTstArray& form = Open();
    form.comboArrayType->setCurrentIndex(kAsciiPattern);
    // One step of the bar is 250 ms.
    form.scrollPacketDelay->setValue(1);
    EXPECT_EQ(form.labelPacketDelay->text(), QStringLiteral("0.25 S"));
    const size_t mark = line.primaryEnd.wire.size();
    form.buttonStart->click();
    EXPECT_EQ(form.PacketDelayMs(), 250);
    EXPECT_EQ(form.timerTx.Interval(), 250);
    EXPECT_TRUE(form.timerTx.Enabled());
    // The bar for packets is left alone and gives one packet a burst here, so the sizes below grow
    // in steps of 58.
    EXPECT_EQ(SentSince(mark).size(), 58u);

    line.Pump(); // sent, but the delay has not passed
    EXPECT_EQ(SentSince(mark).size(), 58u);
    // Transmit-complete has already come, so this tick meets the second condition and the burst
    // leaves at once.
    form.timerTx.Tick();
    EXPECT_EQ(SentSince(mark).substr(58, 4), "001 ");

    form.timerTx.Tick(); // the delay passes first: the burst waits for the line
    EXPECT_EQ(SentSince(mark).size(), 116u);
    // The reverse order: the tick was remembered, and the transmit-complete of the second burst
    // now releases the third, making 3 * 58 = 174 bytes.
    line.PumpOnce();
    EXPECT_EQ(SentSince(mark).size(), 174u);
    EXPECT_EQ(SentSince(mark).substr(116, 4), "002 ");

    // Pause holds the next burst; the retry timer sends it once unchecked.
    form.checkPause->setChecked(true);
    // Both conditions are met again, so only the pause holds the fourth burst back; timerActive
    // then takes over the retrying.
    line.Pump();
    form.timerTx.Tick();
    EXPECT_EQ(SentSince(mark).size(), 174u);
    EXPECT_TRUE(form.timerActive.Enabled());
    form.timerActive.Tick();
    EXPECT_EQ(SentSince(mark).size(), 174u);
    form.checkPause->setChecked(false);
    // This tick alone sends the held burst: no further transmit-complete or delay tick is needed.
    // The retry timer then stops, or it would go on ticking beside the normal pacing.
    form.timerActive.Tick();
    EXPECT_EQ(SentSince(mark).substr(174, 4), "003 ");
    EXPECT_FALSE(form.timerActive.Enabled());

    // A CTS time-out stops the test.
    form.TxCtsTimeout();
    EXPECT_FALSE(form.Running());
    EXPECT_FALSE(form.timerTx.Enabled());
}

TEST_F(ArrayTestWindow, DribbleBitMarksEveryLoadedTerminalBeforeEachBurst)
{
    // Set before the window opens, since the box is shown only in engineering mode.
    EngineerMode = true;
    // One terminal on each port is opened and the primary text terminal is left out, to tell
    // marking the loaded terminals from creating missing ones.
    catalog().Open("PrimaryHexTerminal");
    catalog().Open("SecondaryTextTerminal");
    ProcessEvents();
    formTstArray& form = Open();
    ASSERT_TRUE(form.checkTestDribbleBit->isVisibleTo(&form));
    form.checkTestDribbleBit->setChecked(true);
    form.optionSecondaryCom->click(); // the bursts on the secondary port
    form.comboArrayType->setCurrentIndex(kBinaryPattern);
    // With one packet a burst, a limit of 2 gives two bursts and so two markers.
    form.valtrixOfPackets->SetNumVal(2);
    form.buttonStart->click();
    EXPECT_FALSE(form.checkTestDribbleBit->isEnabled());
    line.Pump();
    EXPECT_FALSE(form.Running());
    auto* hex = qobject_cast<formHexText*>(catalog().Existing("PrimaryHexTerminal"));
    auto* text = qobject_cast<formHexText*>(catalog().Existing("SecondaryTextTerminal"));
    // The primary terminal hears the bursts: each behind its marker.
    const std::string burst = "11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ";
    const std::string marked = "\r\n\r\n00 " + burst + "\r\n\r\n01 " + burst;
    EXPECT_EQ(hex->RxText(), marked);
    // This terminal sits on the sending port and receives no data, so it shows the two markers
    // alone.
    EXPECT_EQ(text->RxText(), "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(catalog().Existing("PrimaryTextTerminal"), nullptr) << "a terminal never opened is not made";
    // Two packets of 16 bytes: the markers are written into the terminals and never reach the
    // line.
    EXPECT_EQ(line.secondaryEnd.wire.size(), 32u);
    EXPECT_TRUE(form.checkTestDribbleBit->isEnabled());

    // Outside engineering mode the box is hidden and writes nothing.
    form.buttonClose->click();
    EngineerMode = false;
    formTstArray& again = Open();
    EXPECT_FALSE(again.checkTestDribbleBit->isVisibleTo(&again));
    // Pattern, port and limit survived the closing, so the same two packets go out, stamped from
    // 00 again, this time with no marker in either terminal.
    again.buttonStart->click();
    line.Pump();
    EXPECT_EQ(hex->RxText(), marked + "00 " + burst + "01 " + burst);
    EXPECT_EQ(text->RxText(), "\r\n\r\n\r\n\r\n");
}

TEST_F(ArrayTestWindow, KeptSettingsComeBackAndAnUnknownPatternIsTheFirst)
{
    const std::string settings = dir.file("zelt.ini");
    // Type 7 is outside the patterns 0 to 3 and 300 is above the bar's top of 256, so both must be
    // corrected on restoring. "Packets" is the limit and "Number of Packets" the bar.
    test::TempDir::WriteFile(settings, "[Test Array Window]\r\nData Type=7\r\nPackets=9\r\nNumber of Packets=300\r\n"
                                       "Packet Delay=4\r\nSecondary Port=True\r\n");
    Window().RestoreFormParameters(settings, "Test Array Window");
    formTstArray& form = Open();
    EXPECT_EQ(form.comboArrayType->currentIndex(), 0);
    EXPECT_EQ(form.ArrayType(), kAsciiPattern);
    EXPECT_EQ(form.labelPacketSize->text(), QStringLiteral("58"));
    EXPECT_EQ(form.scrollNumPackets->value(), 256);
    EXPECT_EQ(form.labelNumPackets->text(), QStringLiteral("70"));
    EXPECT_EQ(form.labelPacketDelay->text(), QStringLiteral("1.00 S"));
    EXPECT_EQ(form.valtrixOfPackets->Text(), QStringLiteral("9"));
    EXPECT_TRUE(form.optionSecondaryCom->isChecked());
    EXPECT_EQ(&form.ChosenPort(), &SecondaryPort());
    EXPECT_TRUE(SecondaryPort().GetCommPortOpen());

    // Back to the primary port: both registrations move.
    form.optionPrimaryCom->click();
    form.scrollPacketDelay->setValue(0);
    // The bar still stands at 256, which the ASCII pattern cuts to 70, so a limit of 70 is met by
    // exactly one burst.
    form.valtrixOfPackets->SetNumVal(70);
    form.buttonStart->click();
    line.Pump();
    EXPECT_EQ(line.primaryEnd.wire.size(), 70u * 58);
    // Nothing was sent in this test before the start, so no mark is needed, and an empty secondary
    // wire shows that the bursts moved with the port.
    EXPECT_TRUE(line.secondaryEnd.wire.empty());

    form.comboArrayType->setCurrentIndex(kRandomData);
    form.buttonClose->click();
    Window().SaveFormParameters(settings, "Test Array Window");
    const std::string text = test::TempDir::ReadFile(settings);
    // The bar is saved as 256, its own value, neither the 300 read earlier nor the 70 packets that
    // fitted in a burst.
    for (const char* key : {"Data Type=3", "Packets=70", "Number of Packets=256", "Packet Delay=0", "Secondary Port=False"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

} // namespace
} // namespace zelt
