// A text terminal over a real serial control: the primary port bound to a
// pseudo-terminal with its 50 ms polling timer, the test at the far end.
#include "terminal/formhextext.h"

#include "comm/classcomm.h"
#include "platform/ptywindowfixture.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt {
namespace {

using TerminalOverPty = test::PrimaryPortOverPtyTest;

TEST_F(TerminalOverPty, TypedLinesGoOutAndArrivingTextIsShown)
{
    catalog().Open("PrimaryTextTerminal");
    auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryTextTerminal"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());

    QTest::keyClicks(form->textTxData, "AT?");
    QTest::keyClick(form->textTxData, Qt::Key_Return);
    EXPECT_EQ(pty.ReadExactly(5), "AT?\r\n");
    EXPECT_EQ(form->TxText(), "\r\nAT?");

    pty.Write("OK\r\nREADY");
    ASSERT_TRUE(test::WaitUntil([&] { return form->RxText() == "OK\r\nREADY"; })) << form->RxText();

    form->Unload();
    EXPECT_FALSE(PrimaryPort().GetCommPortOpen());
}

// The line is cut under a hex terminal that was only receiving, and comes
// back at the same path.
TEST_F(TerminalOverPty, ALostLineIsToldOnceRefusesTypedLinesAndIsUsedAgainWhenBack)
{
    const std::string link = devices.MapThroughLink(1, pty.slaveName());
    catalog().Open("PrimaryHexTerminal");
    auto* form = qobject_cast<formHexText*>(catalog().Existing("PrimaryHexTerminal"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(PrimaryPort().GetCommPortOpen()) << testing::PrintToString(messages.Texts());
    const size_t before = messages.messages.size();
    const auto typeLine = [&] {
        form->textTxData->setText(QStringLiteral("AA BB"));
        QTest::keyClick(form->textTxData, Qt::Key_Return);
    };

    pty.CloseFarEnd();
    ASSERT_TRUE(test::WaitUntil([&] { return PrimaryPort().GetCommPortLost(); }));
    test::RunQueuedEvents();
    // Nothing was on its way: the loss in the device's own words, once.
    const std::vector<std::string> texts = messages.Texts();
    const std::vector<std::string> lost(texts.begin() + static_cast<long>(before), texts.end());
    EXPECT_EQ(lost, std::vector<std::string>{link + " (COM1) is no longer available: it was removed or hung up"});

    // While the line is away a typed line is refused, once with a word.
    typeLine();
    typeLine();
    EXPECT_EQ(form->TxText(), "");
    EXPECT_EQ(messages.Texts().back(), "Com Port 1 Not Open!!");
    EXPECT_EQ(messages.messages.size(), before + 2);

    // Back at the same path: the next line reopens the port and goes out.
    pty.Reopen();
    devices.MapThroughLink(1, pty.slaveName());
    typeLine();
    EXPECT_TRUE(PrimaryPort().GetCommPortOpen());
    EXPECT_EQ(pty.ReadExactly(2), "\xAA\xBB");
    EXPECT_EQ(form->TxText(), "\r\n" + form->textTxData->text().toStdString()); // the line as the box holds it
    EXPECT_EQ(messages.messages.size(), before + 2);
    form->Unload();
}

} // namespace
} // namespace zelt
