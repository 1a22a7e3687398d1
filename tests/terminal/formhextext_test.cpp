// The terminal windows on the fake comm control of a null-modem line: what
// each send path puts on the wire, what the displays show of received data,
// and the two test modes of the text terminals.
#include "terminal/formhextext.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "platform/controlhost/controldrag.h"
#include "platform/screenmetrics.h"
#include "support/twoportfixture.h"
#include "terminal/terminaltext.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

namespace zelt {
namespace {

class Terminal : public test::TwoPortWindowTest {
protected:
    void SetUp() override
    {
        test::TwoPortWindowTest::SetUp();
        modes = {EngineerMode, ProductionMode, DebugMode};
    }
    void TearDown() override
    {
        EngineerMode = modes[0];
        ProductionMode = modes[1];
        DebugMode = modes[2];
        test::TwoPortWindowTest::TearDown();
    }

    formHexText& Open(const char* name)
    {
        catalog().Open(name);
        ProcessEvents();
        auto* form = qobject_cast<formHexText*>(catalog().Existing(name));
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(form->loaded);
        return *form;
    }

    // Types the line and presses Enter in it.
    static void TypeAndSend(formHexText& form, const QString& text)
    {
        form.textTxData->clear();
        QTest::keyClicks(form.textTxData, text);
        QTest::keyClick(form.textTxData, Qt::Key_Return);
    }

    // What the primary end sent since the last call.
    std::string Sent()
    {
        std::string sent = line.primaryEnd.wire.substr(seen);
        seen = line.primaryEnd.wire.size();
        return sent;
    }

    std::array<bool, 3> modes{};
    size_t seen = 0;
};

TEST_F(Terminal, TextLinesGoOutWithCrLfAndNumbersAndAreEchoed)
{
    formHexText& form = Open("PrimaryTextTerminal");
    EXPECT_EQ(form.Caption(), "Primary ASCII Terminal");
    EXPECT_TRUE(form.checkPacketNumbers->isVisible());
    EXPECT_FALSE(form.checkVkpTest->isVisible()); // not in production mode
    Sent();

    TypeAndSend(form, "HELLO");
    EXPECT_EQ(Sent(), "HELLO\r\n");
    EXPECT_EQ(form.textTxData->text(), "HELLO"); // the line keeps its text
    TypeAndSend(form, "");
    EXPECT_EQ(Sent(), "\r\n");
    EXPECT_EQ(form.TxText(), "\r\nHELLO"); // the empty line is not echoed

    form.checkPacketNumbers->setChecked(true);
    TerminalTxCounter = 999;
    TypeAndSend(form, "a");
    TypeAndSend(form, "b");
    EXPECT_EQ(Sent(), "999 a\r\n000 b\r\n");
    EXPECT_EQ(form.TxText(), "\r\nHELLO\r\n999 a\r\n000 b");

    form.buttonClearTx->click();
    EXPECT_EQ(form.TxText(), "");
    EXPECT_EQ(TerminalTxCounter, 0);
}

TEST_F(Terminal, ReceivedBurstShowsAsTextOrHexAndPauseDropsIt)
{
    formHexText& text = Open("PrimaryTextTerminal");
    formHexText& hex = Open("PrimaryHexTerminal");
    EXPECT_EQ(hex.Caption(), "Primary Hex Terminal");
    line.primaryEnd.Receive("AB\r\n");
    EXPECT_EQ(text.RxText(), "AB\r\n");
    EXPECT_EQ(hex.RxText(), "41 42 0D 0A ");

    text.checkPause->setChecked(true);
    line.primaryEnd.Receive("lost");
    text.checkPause->setChecked(false);
    line.primaryEnd.Receive("C");
    EXPECT_EQ(text.RxText(), "AB\r\nC");
    EXPECT_EQ(hex.RxText(), "41 42 0D 0A 6C 6F 73 74 43 ");

    // Marker text goes in as it stands, also in a hex terminal.
    hex.RxSpecial("\r\n\r\n");
    EXPECT_EQ(hex.RxText(), "41 42 0D 0A 6C 6F 73 74 43 \r\n\r\n");

    // The secondary terminal hears only its own port.
    formHexText& secondary = Open("SecondaryTextTerminal");
    EXPECT_EQ(secondary.TerminalPort(), &SecondaryPort());
    line.secondaryEnd.Receive("xy");
    EXPECT_EQ(secondary.RxText(), "xy");
    EXPECT_EQ(text.RxText(), "AB\r\nC");
}

// The displays are filled by the window only: nothing in them is kept for
// undo, and their text goes when the window closes.
TEST_F(Terminal, DisplaysKeepNoUndoAndEmptyWhenTheWindowCloses)
{
    for (const char* name : {"PrimaryTextTerminal", "PrimaryHexTerminal"}) {
        SCOPED_TRACE(name);
        formHexText& form = Open(name);
        line.primaryEnd.Receive("AB\r\n");
        TypeAndSend(form, "41");
        ASSERT_FALSE(form.RxText().empty());
        ASSERT_FALSE(form.TxText().empty());
        for (QPlainTextEdit* display : {form.textRxedData, form.textTxedData}) {
            EXPECT_FALSE(display->isUndoRedoEnabled()) << display->objectName().toStdString();
            EXPECT_FALSE(display->document()->isUndoAvailable());
        }
        form.buttonClose->click();
        EXPECT_FALSE(form.loaded);
        EXPECT_TRUE(form.textRxedData->document()->isEmpty());
        EXPECT_TRUE(form.textTxedData->document()->isEmpty());
    }
}

// The transmit line is a drag source and a drop target like the number boxes:
// the text of one terminal's line dropped on another's becomes its line.
TEST_F(Terminal, TransmitLineDragsItsTextAndTakesADroppedOne)
{
    formHexText& from = Open("PrimaryTextTerminal");
    from.textTxData->setText(QStringLiteral("AT&V"));
    std::unique_ptr<QMimeData> data(BoxDragData(from.textTxData));
    formHexText& to = Open("SecondaryTextTerminal");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to.textTxData, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to.textTxData, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(to.textTxData->text(), QStringLiteral("AT&V"));
    EXPECT_EQ(to.focusWidget(), to.textTxData);
}

TEST_F(Terminal, DisplayIsTrimmedFromTheFrontAtTheLimit)
{
    formHexText& form = Open("PrimaryTextTerminal");
    const long limit = kTerminalDisplayMaxLength * 8 / 10;
    std::string fill;
    for (long k = 0; k < limit - 10; ++k) fill += k % 64 == 62 ? '\r' : k % 64 == 63 ? '\n' : static_cast<char>('a' + k % 26);
    form.RxRawData(fill);
    ASSERT_EQ(form.RxText(), fill);

    const long k = (static_cast<long>(std::nearbyint(PixelsToTwipsX(form.textRxedData->width()))) - 250) / 120;
    ASSERT_GT(k, 0);
    form.RxRawData("0123456789"); // short of 80 % of the maximum: kept whole
    ASSERT_EQ(form.RxText(), fill + "0123456789");
    fill += "0123456789";
    form.RxRawData("0123456789"); // reaches it
    const std::string shown = form.RxText();
    ASSERT_EQ(shown.size(), fill.size() - static_cast<size_t>(32 * k) + 10) << k;
    EXPECT_LT(shown.size(), static_cast<size_t>(kTerminalDisplayMaxLength));
    EXPECT_TRUE(shown == fill.substr(static_cast<size_t>(32 * k)) + "0123456789");
}

TEST_F(Terminal, HexLineIsFilteredAndRegroupedAsTyped)
{
    formHexText& form = Open("PrimaryHexTerminal");
    QTest::keyClicks(form.textTxData, "abc");
    EXPECT_EQ(form.textTxData->text(), "AB C");
    QTest::keyClicks(form.textTxData, "d");
    EXPECT_EQ(form.textTxData->text(), "AB CD ");
    QTest::keyClick(form.textTxData, Qt::Key_Backspace);
    EXPECT_EQ(form.textTxData->text(), "AB C");
    QTest::keyClicks(form.textTxData, "g!x,");
    EXPECT_EQ(form.textTxData->text(), "AB C");
    QTest::keyClicks(form.textTxData, "0123");
    EXPECT_EQ(form.textTxData->text(), "AB C0 12 3");
    EXPECT_EQ(form.textTxData->cursorPosition(), 10);

    // The ruler: engineering mode only, 512 copies in debug mode.
    form.textTxData->clear();
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    EngineerMode = false;
    EXPECT_FALSE(form.Form_KeyDown(&f12));
    EngineerMode = true;
    DebugMode = false;
    EXPECT_TRUE(form.Form_KeyDown(&f12));
    EXPECT_EQ(form.textTxData->text().toStdString(), std::string(kHexRuler));
    form.textTxData->clear();
    DebugMode = true;
    EXPECT_TRUE(form.Form_KeyDown(&f12));
    EXPECT_EQ(form.textTxData->text().size(), 24576);
}

TEST_F(Terminal, HexBytesGoOutNumberedOrFramedByTheTxMode)
{
    formHexText& form = Open("PrimaryHexTerminal");
    Sent();
    std::string line32;
    for (int b = 0; b < 32; ++b) line32 += "0" + std::string(1, "0123456789ABCDEF"[b % 16]) + " ";

    // A plain mode: the bytes as typed, numbered at 0 and 16 when asked.
    PrimaryPort().txModeValue = 1;
    ProductionMode = true;
    form.Unload();
    formHexText& numbered = Open("PrimaryHexTerminal");
    ASSERT_TRUE(numbered.checkPacketNumbers->isVisible());
    numbered.checkPacketNumbers->setChecked(true);
    TerminalTxCounter = 7;
    Sent();
    TypeAndSend(numbered, QString::fromLatin1(line32));
    const std::string typed = numbered.textTxData->text().toStdString();
    std::string expected;
    for (int b = 0; b < 32; ++b) expected += static_cast<char>(b % 16);
    expected[0] = 7;
    expected[16] = 8;
    EXPECT_EQ(Sent(), expected);
    EXPECT_EQ(numbered.TxText(), "\r\n" + typed);

    // A sync/escape mode: one frame of the bytes, without numbers.
    PrimaryPort().txModeValue = 0;
    std::vector<int16_t> bytes;
    for (int b = 0; b < 32; ++b) bytes.push_back(static_cast<int16_t>(b % 16));
    std::vector<int16_t> frame(2 * (32 + 3) + 1);
    frame.resize(static_cast<size_t>(PrimaryPort().MessSyncEsc(frame, bytes, 32)));
    std::string framed;
    for (int16_t v : frame) framed += static_cast<char>(v);
    TypeAndSend(numbered, QString::fromLatin1(line32));
    EXPECT_EQ(Sent(), framed);
    EXPECT_EQ(TerminalTxCounter, 9);

    // More than one frame carries is refused whole, and not echoed.
    const std::string echoed = numbered.TxText();
    std::string tooLong;
    for (int b = 0; b < 255; ++b) tooLong += "5A ";
    numbered.textTxData->setText(QString::fromLatin1(tooLong));
    numbered.SendTxData();
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(numbered.TxText(), echoed);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The line holds 255 bytes; one frame carries at most 254.");
    numbered.textTxData->setText(QString::fromLatin1(tooLong.substr(3)));
    numbered.SendTxData();
    EXPECT_GT(Sent().size(), 254u);

    // A line without hex digits sends nothing.
    numbered.SendLine("  ");
    EXPECT_EQ(Sent(), "");
}

TEST_F(Terminal, VkpTestSendsFramesWidensTheWindowAndShowsMessages)
{
    ProductionMode = true;
    PrimaryPort().vkpBaudRate = 19200;
    formHexText& form = Open("PrimaryTextTerminal");
    ASSERT_TRUE(form.checkVkpTest->isVisible());
    const double width = form.Width();

    form.checkVkpTest->setChecked(true);
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 8);
    EXPECT_EQ(line.primaryEnd.settings, "19200,n,8,1");
    EXPECT_TRUE(form.textVkpID->isVisible());
    EXPECT_NEAR(form.Width(), width + kVkpColumnWidth, 15);
    // The S-record test is refused while the VKP test is on.
    form.checkSRecordTest->setChecked(true);
    EXPECT_FALSE(form.checkSRecordTest->isChecked());
    EXPECT_TRUE(form.checkVkpTest->isChecked());

    Sent();
    TypeAndSend(form, "HELLO");
    EXPECT_EQ(Sent(), classComm::MessVkp("HELLO", 0, 's', 0));
    TypeAndSend(form, "");
    EXPECT_EQ(Sent(), classComm::MessVkp("", 0, 's', 0));
    EXPECT_EQ(form.TxText(), "\r\n       P 0 s HELLO\r\n       P 0 s ");

    // Received frames show one line each, numbered while asked.
    form.checkPacketNumbers->setChecked(true);
    line.primaryEnd.Receive(classComm::MessVkp("HI", 1, 'q', 4) + "\x06");
    EXPECT_EQ(form.RxText(), "000 ->        A 4 q HI\r\n001 ->            A \r\n");
    form.buttonClearRx->click();
    EXPECT_EQ(TerminalRxCounter, 0);
    form.checkPacketNumbers->setChecked(false);
    line.primaryEnd.Receive(classComm::MessVkp("", 0, 'r', 1));
    EXPECT_EQ(form.RxText(), "!ReStart! \r\n");

    // Closing in the VKP test keeps the normal width; back to plain text.
    form.checkVkpTest->setChecked(false);
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), PrimaryPort().txModeValue);
    EXPECT_EQ(line.primaryEnd.settings, "9600,n,8,1");
    EXPECT_FALSE(form.textVkpID->isVisible());
    EXPECT_NEAR(form.Width(), width, 15);
    form.checkVkpTest->setChecked(true);
    form.Unload();
    formHexText& again = Open("PrimaryTextTerminal");
    EXPECT_FALSE(again.checkVkpTest->isChecked());
    EXPECT_NEAR(again.Width(), width, 15);
}

TEST_F(Terminal, SRecordsGoOutByTheTxModeAndComeInDecoded)
{
    ProductionMode = true;
    PrimaryPort().txModeValue = 7;
    formHexText& form = Open("PrimaryTextTerminal");
    Sent();
    TypeAndSend(form, "1234AABB");
    EXPECT_EQ(Sent(), "S1051234AABB4F\r\n");
    EXPECT_EQ(form.TxText(), "\r\nS1051234AABB4F");

    // The address runs past FFFF: a type 2 record.
    TypeAndSend(form, "FFFE010203");
    EXPECT_EQ(Sent().substr(0, 12), "S20700FFFE01");

    // More data than one record carries: refused with a message.
    form.SendLine("0000" + std::string(2 * 253, '1'));
    EXPECT_EQ(Sent(), "");
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The line holds 253 data bytes; one S-record carries at most 252 from this address.");

    // The S-record test shows decoded records, each on a new line.
    form.checkSRecordTest->setChecked(true);
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
    line.primaryEnd.Receive("S1051234AABB4F\r\nS1030012EA\r\n");
    EXPECT_EQ(form.RxText(), "\r\nS1 02 1234  AA BB\r\nS1 00 0012 ");
    // The VKP test is refused while the S-record test is on.
    const double width = form.Width();
    form.checkVkpTest->setChecked(true);
    EXPECT_FALSE(form.checkVkpTest->isChecked());
    EXPECT_EQ(form.Width(), width);

    // In Tx mode 1 the line goes out as text, also in the S-record test.
    PrimaryPort().txModeValue = 1;
    TypeAndSend(form, "1234AABB");
    EXPECT_EQ(Sent(), "1234AABB\r\n");

    // Activation puts the mode's handshaking back after another window's.
    PrimaryPort().OverrideHandshaking(3, false, 0);
    form.Form_Activate();
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 7);
    form.checkSRecordTest->setChecked(false);
    PrimaryPort().OverrideHandshaking(3, false, 0);
    form.Form_Activate();
    EXPECT_EQ(PrimaryPort().GetWorkingTxMode(), 1);
}

} // namespace
} // namespace zelt
