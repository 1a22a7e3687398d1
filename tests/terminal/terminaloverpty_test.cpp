// A text terminal over a real serial control: the primary port bound to a
// pseudo-terminal with its 50 ms polling timer, the test at the far end.
#include "terminal/formhextext.h"

#include "comm/classcomm.h"
#include "platform/ptywindowfixture.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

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

} // namespace
} // namespace zelt
