// The diagnostics test window playing a modem on one end of a null-modem line,
// with a listener on the other port: the online packet generator and its
// pacing, the offline answers, the port and test options and the settings.
#include "diagnostics/formdiagtst.h"

#include "comm/commclient.h"
#include "comm/textcommands.h"
#include "core/profile.h"
#include "model/configv1record.h"
#include "support/tempdir.h"
#include "support/twoportfixture.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace zelt {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kSection = "Test Diags Window";
// The line that closes the window's answers in offline mode; after readings it follows kEnd. With
// its CR LF it is 10 bytes long.
const std::string kAck = "R80200FD\r\n";
const std::string kEnd = "R9030000FC\r\n";

// The program on the other port: what it receives, as lines and as bytes.
struct PortListener : CommClient {
    void RxCrLfData(std::string rxStr) override { lines.push_back(rxStr); }
    // Appends, so that a packet delivered in pieces is whole again before Packets cuts the stream
    // up.
    void RxRawData(const std::string& rxStr) override { raw += rxStr; }
    Lines lines;
    std::string raw;
};

class DiagTestWindow : public test::TwoPortWindowTest {
protected:
    // The catalog holds the window, and it is the same object before loading, while open and after
    // closing. Tests can therefore restore settings into it before Open and query it after Close.
    formDiagTst& Window() { return *qobject_cast<formDiagTst*>(catalog().Form("formDiagTst")); }

    formDiagTst& Open()
    {
        catalog().Open("formDiagTst");
        // Activation arrives through the event queue. It has to be done before a test starts,
        // because the online stream is held while another window is the active one.
        ProcessEvents();
        formDiagTst& form = Window();
        EXPECT_TRUE(form.loaded);
        EXPECT_TRUE(form.IsActiveChild());
        return form;
    }

    // The window on the secondary port, the listener on the primary one.
    formDiagTst& OpenOnSecondary()
    {
        formDiagTst& form = Open();
        // Clicking the option moves the window's own subscriptions to the secondary port, which
        // leaves the primary one for the listener at the far end of the line.
        form.optionSecondaryComm->click();
        PrimaryPort().RegisterForRawData(listener, false);
        PrimaryPort().RegisterForRxCrLf(listener, false);
        return form;
    }

    // Gives the IDs and the five readings their start and end values. The spans are at least four
    // wide, so five packets can step through them without a reading starting over; a narrow ID
    // span shows the IDs wrapping on their own.
    static void SetUnit(formDiagTst& form, double startId, double endId)
    {
        form.textMasterID->SetNumVal(7);
        form.textStartRemoteID->SetNumVal(startId);
        form.textEndRemoteID->SetNumVal(endId);
        const std::pair<Valtrix*, double> limits[] = {
            {form.textStartRssi, 60}, {form.textEndRssi, 70}, {form.textStartTemp, 20}, {form.textEndTemp, 30},
            {form.textStartBatt, 10}, {form.textEndBatt, 15}, {form.textStartFwdP, 40}, {form.textEndFwdP, 45},
            {form.textStartRevP, 5},  {form.textEndRevP, 9}};
        for (const auto& [box, value] : limits) box->SetNumVal(value);
    }

    static void SelectDelay(formDiagTst& form, const char* text)
    {
        // Looked up by its text, so the tests do not depend on the order of the list. An index of
        // -1 would clear the selection, hence the assertion.
        const int index = form.comboPacketDelay->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        form.comboPacketDelay->setCurrentIndex(index);
    }

    // The packets the listener has received, nine bytes each.
    std::vector<RawDiagPacket> Packets() const
    {
        std::vector<RawDiagPacket> packets;
        // Cuts the stream into nines from its first byte and leaves an incomplete tail out: 20
        // bytes give two packets. This holds as long as the listener hears the stream from its
        // beginning and nothing but packets is sent.
        for (size_t at = 0; at + kRawDiagPacketSize <= listener.raw.size(); at += kRawDiagPacketSize) {
            RawDiagPacket packet{};
            for (size_t i = 0; i < kRawDiagPacketSize; ++i) packet[i] = static_cast<uint8_t>(listener.raw[at + i]);
            packets.push_back(packet);
        }
        return packets;
    }

    PortListener listener;
};

// While a test runs the fourteen number boxes are disabled, and look it: each
// is drawn otherwise than with the same value before the test.
TEST_F(DiagTestWindow, TheNumberBoxesAreDisabledAndLookItDuringATest)
{
    formDiagTst& form = OpenOnSecondary();
    SetUnit(form, 1500, 1501);
    // 0 means no limit, so the test cannot end by itself while the boxes are compared.
    form.valtrixOfPackets->SetNumVal(0);
    SelectDelay(form, "0.500");
    Valtrix* const boxes[] = {form.textMasterID,   form.textStartRemoteID, form.textEndRemoteID,
                                    form.valtrixOfPackets, form.textStartRssi,   form.textEndRssi,
                                    form.textStartTemp,  form.textEndTemp,       form.textStartBatt,
                                    form.textEndBatt,    form.textStartFwdP,     form.textEndFwdP,
                                    form.textStartRevP,  form.textEndRevP};
    form.buttonClear->setFocus(); // no caret in a box
    ProcessEvents();
    std::vector<QImage> idle;
    // The pictures are taken after the values are set, so a later difference comes from the look
    // of the box and not from its number.
    for (Valtrix* box : boxes) idle.push_back(box->grab().toImage());

    form.buttonStart->click();
    ASSERT_EQ(form.DiagTestState(), kDiagTestOnline);
    ProcessEvents();
    for (size_t i = 0; i < std::size(boxes); ++i) {
        Valtrix* box = boxes[i];
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
        EXPECT_NE(box->grab().toImage(), idle[i]) << box->objectName().toStdString() << " looks enabled";
    }

    form.buttonStop->click();
    ProcessEvents();
    // Puts the focus back where it was for the idle pictures; a caret or focus frame in a box
    // would make them differ.
    form.buttonClear->setFocus();
    for (size_t i = 0; i < std::size(boxes); ++i) {
        EXPECT_TRUE(boxes[i]->isEnabled());
        EXPECT_EQ(boxes[i]->grab().toImage(), idle[i]) << boxes[i]->objectName().toStdString();
    }
}

TEST_F(DiagTestWindow, PacedByTransmitCompleteItSendsExactlyTheLimit)
{
    formDiagTst& form = OpenOnSecondary();
    // DeRegisterForTxComplete tells whether the client was subscribed, so false means that the
    // primary port no longer knows the window.
    ASSERT_FALSE(PrimaryPort().DeRegisterForTxComplete(form)) << "the subscriptions moved";
    SetUnit(form, 1500, 1501);
    form.valtrixOfPackets->SetNumVal(5);
    // Without a delay there is no timer at work: the transmit-complete of one packet sends the
    // next.
    SelectDelay(form, "0.000");
    form.buttonStart->click();
    EXPECT_EQ(form.DiagTestState(), kDiagTestOnline);
    // Nothing has been pumped yet, so this packet comes from the click itself and not from a
    // transmit-complete.
    EXPECT_EQ(line.secondaryEnd.wire.size(), 9u) << "the first packet at Start";
    EXPECT_FALSE(form.buttonStart->isEnabled());
    EXPECT_FALSE(form.optionPrimaryComm->isEnabled());
    EXPECT_TRUE(form.buttonStop->isEnabled());
    EXPECT_TRUE(form.checkPause->isEnabled());

    // Five packets of nine bytes. The pump runs until the line is quiet, which it becomes because
    // the limit ends the stream.
    EXPECT_EQ(line.Pump(), 45u);
    EXPECT_EQ(listener.raw.size(), 45u);
    EXPECT_EQ(PrimaryPort().GetRxBytes(), 45);
    EXPECT_EQ(SecondaryPort().GetTxBytes(), 45);
    EXPECT_EQ(form.DiagTestState(), kDiagTestIdle) << "the transmit-complete after the fifth stops the test";
    EXPECT_EQ(form.labelPacketsTxed->text(), QStringLiteral("5"));
    EXPECT_TRUE(form.buttonStart->isEnabled());
    EXPECT_FALSE(form.buttonStop->isEnabled());
    EXPECT_TRUE(form.optionPrimaryComm->isEnabled());
    EXPECT_FALSE(form.timerActive.Enabled());

    // IDs and readings step together, packet by packet.
    const std::vector<RawDiagPacket> packets = Packets();
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[0], ModemSimulator::MakeRawDiagPacket(1500, 60, 20, 10, 40, 5));
    EXPECT_EQ(packets[1], ModemSimulator::MakeRawDiagPacket(1501, 61, 21, 11, 41, 6));
    // The IDs run from 1500 to 1501 and are back at 1500 here, while the readings go on to 62, 22,
    // 12, 42 and 7.
    EXPECT_EQ(packets[2], ModemSimulator::MakeRawDiagPacket(1500, 62, 22, 12, 42, 7));
    EXPECT_EQ(packets[4], ModemSimulator::MakeRawDiagPacket(1500, 64, 24, 14, 44, 9));
}

TEST_F(DiagTestWindow, WithADelayEachTickSendsOnePacket)
{
    formDiagTst& form = OpenOnSecondary();
    SetUnit(form, 10, 20);
    form.valtrixOfPackets->SetNumVal(5);
    SelectDelay(form, "0.500");
    form.buttonStart->click();
    // The list shows seconds, the timer takes milliseconds: 0.500 becomes 500.
    EXPECT_EQ(form.PacketDelayMs(), 500);
    EXPECT_EQ(form.timerTestTx.Interval(), 500);
    EXPECT_TRUE(form.timerTestTx.Enabled());
    line.Pump();
    EXPECT_EQ(listener.raw.size(), 9u) << "transmit-complete does not pace a delayed test";
    // The ticks are given by hand, so no real time is waited for. Start sent the first packet and
    // four ticks send the others, which makes 45 bytes.
    for (int tick = 1; tick <= 4; ++tick) {
        form.timerTestTx.Tick();
        line.Pump();
        EXPECT_EQ(listener.raw.size(), 9u * static_cast<size_t>(tick + 1));
    }
    // Sending the fifth packet does not end the test. The next tick finds the limit reached and
    // stops without sending, so the line stays empty below.
    EXPECT_EQ(form.DiagTestState(), kDiagTestOnline);
    form.timerTestTx.Tick();
    EXPECT_EQ(form.DiagTestState(), kDiagTestIdle);
    EXPECT_FALSE(form.timerTestTx.Enabled());
    EXPECT_EQ(line.Pump(), 0u);
    EXPECT_EQ(listener.raw.size(), 45u);
}

TEST_F(DiagTestWindow, PauseAndAnotherActiveWindowHoldTheStreamUntilTheRetry)
{
    formDiagTst& form = OpenOnSecondary();
    SetUnit(form, 10, 20);
    form.valtrixOfPackets->SetNumVal(0); // no limit
    form.buttonStart->click();
    line.PumpOnce();
    // The wire keeps what has been sent: the first packet, now delivered, and the second, which
    // its transmit-complete brought out.
    EXPECT_EQ(line.secondaryEnd.wire.size(), 18u);

    form.checkPause->click();
    // Delivers the packet already on its way. Its transmit-complete meets the pause, so it sends
    // nothing and starts the retry timer instead.
    line.Pump();
    EXPECT_EQ(listener.raw.size(), 18u) << "the stream stops";
    EXPECT_TRUE(form.timerActive.Enabled());
    form.timerActive.Tick();
    EXPECT_EQ(line.Unsent(line.secondaryEnd), 0u) << "still paused";
    form.checkPause->click();
    // With the pause gone, the retry sends a packet and switches its own timer off; from here the
    // transmit-completes carry the stream again.
    form.timerActive.Tick();
    EXPECT_FALSE(form.timerActive.Enabled());
    // Three rounds deliver three packets: the one the retry sent and two that followed on
    // transmit-complete.
    EXPECT_EQ(line.Pump(3), 27u) << "and runs again from transmit-complete to transmit-complete";

    // Another window in front: held until this one is active again.
    catalog().Open("formComStats");
    ProcessEvents();
    ASSERT_FALSE(form.IsActiveChild());
    line.Pump();
    // Taken after the pump, so that the packet that was under way when the other window came to
    // the front is counted in.
    const size_t held = listener.raw.size();
    EXPECT_TRUE(form.timerActive.Enabled());
    form.timerActive.Tick();
    EXPECT_EQ(line.Unsent(line.secondaryEnd), 0u);
    form.BringToFront();
    ProcessEvents();
    ASSERT_TRUE(form.IsActiveChild());
    form.timerActive.Tick();
    line.Pump(2);
    // Two rounds, two packets of nine bytes on top of those held.
    EXPECT_EQ(listener.raw.size(), held + 18u);
    EXPECT_EQ(listener.raw.size() % 9, 0u);

    form.buttonStop->click();
    EXPECT_FALSE(form.timerActive.Enabled());
    line.Pump();
    // The last packet was still on the line at Stop. It is delivered all the same, so the
    // simulator's count and the packets received agree.
    EXPECT_EQ(Packets().size(), form.Simulator().packetsTxed);
}

TEST_F(DiagTestWindow, ClearStartsTheIdsAndTheLimitAfresh)
{
    formDiagTst& form = OpenOnSecondary();
    SetUnit(form, 100, 200);
    form.valtrixOfPackets->SetNumVal(3);
    SelectDelay(form, "0.125");
    form.buttonStart->click();
    form.timerTestTx.Tick();
    form.buttonClear->click();
    EXPECT_EQ(form.labelPacketsTxed->text(), QStringLiteral("0"));
    // Clear sets the count back to 0 while the test runs on, so three more packets are allowed.
    // One further tick is needed to notice the limit.
    for (int tick = 0; tick < 3; ++tick) form.timerTestTx.Tick();
    EXPECT_EQ(form.DiagTestState(), kDiagTestOnline) << "three packets since Clear";
    form.timerTestTx.Tick();
    EXPECT_EQ(form.DiagTestState(), kDiagTestIdle);
    line.Pump();
    const std::vector<RawDiagPacket> packets = Packets();
    // Two packets before Clear and three after it, with the IDs 100, 101, 100, 101, 102. Byte 1 of
    // a packet is compared, where IDs as small as these can be read off directly.
    ASSERT_EQ(packets.size(), 5u);
    EXPECT_EQ(packets[1][1], 101);
    EXPECT_EQ(packets[2][1], 100) << "back at the start";
    EXPECT_EQ(packets[4][1], 102);
}

TEST_F(DiagTestWindow, OfflineItAnswersTheOtherPortsCommands)
{
    // Set before the window opens, because it takes its copy of the configuration when it is
    // activated.
    LoadedConfigV1.EepromVersion = 6;
    LoadedConfigV1.ProductModel = 6;
    formDiagTst& form = OpenOnSecondary();
    SetUnit(form, 10, 12);
    // The mode is chosen before Start, which reads it to decide between sending at once and
    // waiting for commands.
    form.optionOffline->click();
    form.buttonStart->click();
    EXPECT_EQ(form.DiagTestState(), kDiagTestOffline);
    EXPECT_TRUE(line.secondaryEnd.wire.empty()) << "nothing until asked";

    PrimaryPort().SendString("REM0000000AAS\r", 7);
    line.Pump();
    const Lines diags = {"R1130FA01E140A320032143C28051E140A32003280\r\n",
                         "R1110FB0143C28051E140A320032143C280595\r\n", "R10F177000000001000000010000000166\r\n", kEnd,
                         kAck};
    EXPECT_EQ(listener.lines, diags);
    // The whole answer of several lines counts as one packet.
    EXPECT_EQ(form.labelPacketsTxed->text(), QStringLiteral("1"));

    // The configuration taken at activation answers "DE".
    listener.lines.clear();
    PrimaryPort().SendString("DE\r", 7);
    line.Pump();
    // The answer is checked by its number of lines and the start of the first one only.
    ASSERT_EQ(listener.lines.size(), 18u);
    EXPECT_EQ(listener.lines[0].substr(0, 16), "R11B000006060000");

    // The block test: its lines follow one another on transmit-complete.
    listener.lines.clear();
    // The port's total already holds the earlier answers, so the block test is measured as a
    // difference.
    const double sentBefore = SecondaryPort().GetTxBytes();
    PrimaryPort().SendString("REM12345678PSUDO03\r", 7);
    line.Pump();
    const std::string pattern(BlockTestPattern);
    const Lines block = {kAck, "          ASCII DATA TEST\r\n", " 003  " + pattern + "\r\n",
                         " 002  " + pattern + "\r\n", " 001  " + pattern + "\r\n"};
    EXPECT_EQ(listener.lines, block);
    // 255 bytes in all. The 10 is the acknowledgement with its CR LF, and the three numbered lines
    // take 72 each.
    EXPECT_EQ(SecondaryPort().GetTxBytes() - sentBefore, 10 + 29 + 3 * 72);
}

TEST_F(DiagTestWindow, StartDropsTheBlockTestLinesOfAStoppedTest)
{
    formDiagTst& form = OpenOnSecondary();
    form.optionOffline->click();
    form.buttonStart->click();
    // Asks for five lines, so some are still waiting when the test is stopped. The command is
    // accepted here without the REM prefix used above.
    PrimaryPort().SendString("PSUDO05\r", 7);
    for (int round = 0; round < 3; ++round) line.PumpOnce();
    EXPECT_EQ(listener.lines.size(), 4u) << "the acknowledgement, the banner and two lines";
    form.buttonStop->click();
    // Lets bytes already handed to the port arrive, so that they are cleared from the listener
    // below and not taken for output of the new test.
    line.Pump();

    listener.lines.clear();
    form.buttonStart->click();
    // Any answer will do: its transmit-complete is what would bring out block test lines left over
    // from before.
    PrimaryPort().SendString("AR\r", 7);
    line.Pump();
    EXPECT_EQ(listener.lines, (Lines{kEnd, kAck})) << "no line of the stopped test";
}

TEST_F(DiagTestWindow, KeptSettingsFillTheWindowAndComeBackAtExit)
{
    test::TempDir::WriteFile(settings, "[Test Diags Window]\r\nLeft=150\r\nTop=300\r\nPacket Delay=8\r\n"
                                       "Packets=7\r\nSecondary Port=True\r\nOffline Test=True\r\n"
                                       "Master ID=1500\r\nStart ID=4000000000\r\nEnd ID=5\r\n"
                                       "Start RSSI=3\r\nEnd RSSI=250\r\nStart Rev Pwr=9\r\n");
    // Restored into the window before it is loaded; loading then fills the boxes and subscribes to
    // the port the settings name.
    Window().RestoreFormParameters(settings, kSection);
    formDiagTst& form = Open();
    EXPECT_TRUE(form.optionSecondaryComm->isChecked());
    EXPECT_TRUE(form.optionOffline->isChecked());
    // This check removes the subscription it finds, so the window is registered again two lines
    // further down.
    EXPECT_TRUE(SecondaryPort().DeRegisterForRxCrLf(form)) << "subscribed to the secondary port at load";
    EXPECT_FALSE(PrimaryPort().DeRegisterForRxCrLf(form));
    SecondaryPort().RegisterForRxCrLf(form, false);
    // The file keeps a number and not the text shown: 8 comes back as 1.000 and is saved as 8
    // again below.
    EXPECT_EQ(form.comboPacketDelay->currentText(), QStringLiteral("1.000"));
    EXPECT_EQ(form.valtrixOfPackets->NumVal(), 7);
    // Above 2147483647, the largest signed 32-bit number, so an ID must not pass through a signed
    // int on its way in or out.
    EXPECT_EQ(form.textStartRemoteID->NumVal(), 4000000000.0);
    // 1500 is 1024 + 476. The start ID is an exact multiple of 1024, so its short form is 0, with
    // the plus sign still telling it from a real 0.
    EXPECT_EQ(form.textShortMasterID->text(), QStringLiteral("+ 476"));
    EXPECT_EQ(form.textShortStartRemoteID->text(), QStringLiteral("+ 0"));
    EXPECT_EQ(form.textShortEndRemoteID->text(), QStringLiteral("  5"));
    EXPECT_EQ(form.textEndRssi->NumVal(), 250);
    EXPECT_EQ(form.textStartRevP->NumVal(), 9);
    EXPECT_FALSE(form.buttonStop->isEnabled());

    // An empty ID box stands for 0; a count beyond 32 bits is not taken.
    form.textEndRemoteID->SetText(QString());
    EXPECT_EQ(form.textShortEndRemoteID->text(), QStringLiteral("  0"));
    form.textMasterID->SetNumVal(42);
    // 3000000000 is beyond the signed 32-bit range, so the 7 taken before stays in force and is
    // what the file gets.
    form.valtrixOfPackets->SetNumVal(3000000000.0);
    form.optionPrimaryComm->click();
    form.buttonClose->click();
    EXPECT_FALSE(form.loaded);
    // Closing ends the subscriptions on both ports; one left behind would make either call return
    // true.
    EXPECT_FALSE(PrimaryPort().DeRegisterForRxCrLf(form) || SecondaryPort().DeRegisterForRxCrLf(form));
    // Saved after the window has closed, so the values have to outlast the unload.
    form.SaveFormParameters(settings, kSection);
    const auto read = [this](const char* key) { return ReadProfileString(kSection, key, "<missing>", settings); };
    EXPECT_EQ(read("Packets"), "7");
    EXPECT_EQ(read("Packet Delay"), "8");
    EXPECT_EQ(read("Secondary Port"), "False");
    EXPECT_EQ(read("Offline Test"), "True");
    EXPECT_EQ(read("Master ID"), "42");
    EXPECT_EQ(read("Start ID"), "4000000000");
    EXPECT_EQ(read("End ID"), "0");
    EXPECT_EQ(read("End RSSI"), "250");
    EXPECT_EQ(read("Start Rev Pwr"), "9");
    // The settings had no such key, and the box without a value is written as 0.
    EXPECT_EQ(read("End Rev Pwr"), "0");
}

TEST_F(DiagTestWindow, ClosingDuringATestEndsItAndTheNextOpeningIsIdle)
{
    formDiagTst& form = OpenOnSecondary();
    SelectDelay(form, "0.250");
    form.buttonStart->click();
    ASSERT_EQ(form.DiagTestState(), kDiagTestOnline);
    form.buttonClose->click();
    // The window object is still there after closing, so its state can be asked for.
    EXPECT_EQ(form.DiagTestState(), kDiagTestIdle);
    EXPECT_FALSE(form.timerTestTx.Enabled());

    // No settings are restored in between: the port and the delay come from what the window itself
    // has kept.
    formDiagTst& again = Open();
    EXPECT_EQ(again.DiagTestState(), kDiagTestIdle);
    EXPECT_TRUE(again.buttonStart->isEnabled());
    EXPECT_FALSE(again.buttonStop->isEnabled());
    EXPECT_TRUE(again.textMasterID->isEnabled());
    EXPECT_TRUE(again.optionSecondaryComm->isChecked()) << "the port chosen before";
    EXPECT_EQ(again.comboPacketDelay->currentText(), QStringLiteral("0.250"));
}

} // namespace
} // namespace zelt
