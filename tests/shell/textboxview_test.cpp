#include "shell/textboxview.h"

#include "support/scriptedui.h"
#include "support/widgetapp.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelt {
namespace {

class TextBoxViewTest : public ::testing::Test {
protected:
    static QPlainTextEdit* NewEdit()
    {
        test::WidgetApplication();
        return new QPlainTextEdit;
    }

    test::FixedScreenMetrics twips{15, 15};
    std::unique_ptr<QPlainTextEdit> owned{NewEdit()};
    QPlainTextEdit& edit = *owned;
    PlainTextBoxView box{owned.get()};
};

TEST_F(TextBoxViewTest, LinesReadBackWithCrLfAndPositionsCountBothCharacters)
{
    box.SetText("ab\r\ncd");
    EXPECT_EQ(box.Text(), "ab\r\ncd");
    EXPECT_EQ(edit.toPlainText().toStdString(), "ab\ncd");

    box.SetSelStart(4); // before "c"
    box.SetSelLength(2);
    EXPECT_EQ(box.SelStart(), 4);
    EXPECT_EQ(box.SelText(), "cd");
    box.SetSelText("X\nY");
    EXPECT_EQ(box.Text(), "ab\r\nX\r\nY");
    EXPECT_EQ(box.SelStart(), 8) << "the caret after the text put in";

    box.SetSelStart(3); // between CR and LF: before the line break
    box.SetSelLength(3);
    EXPECT_EQ(box.SelText(), "\r\nX");
    box.SetSelStart(100);
    EXPECT_EQ(box.SelStart(), 8);

    box.SetText("\xe9t\xe9");
    EXPECT_EQ(box.Text(), "\xe9t\xe9") << "one byte per Latin-1 character";
}

TEST_F(TextBoxViewTest, AppendsGoToTheEndAndTrimWholeLinesAtTheLimit)
{
    edit.resize(100, 50); // 1500 twips: 10 characters a line, 32 lines 320 characters
    box.SetMaxLength(500);
    box.SetText(std::string(390, 'a'));
    box.SetSelStart(0);
    AppendTextNormalised(box, "line1\r\n", false, true);
    EXPECT_EQ(box.Text(), std::string(390, 'a') + "line1\r\n");
    EXPECT_EQ(box.SelStart(), 397);

    AppendTextNormalised(box, "line2\r\n", false, true); // 397 + 7 reaches 0.8 x 500
    EXPECT_EQ(box.Text(), std::string(70, 'a') + "line1\r\nline2\r\n");
    EXPECT_DOUBLE_EQ(box.WidthTwips(), 1500);
}

} // namespace
} // namespace zelt
