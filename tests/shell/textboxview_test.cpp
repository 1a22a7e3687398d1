#include "shell/textboxview.h"

#include "support/scriptedui.h"
#include "support/widgetapp.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <memory>
#include <random>
#include <string>

namespace zelt {
namespace {

// The bytes the process has allocated and not yet freed.
size_t AllocatedBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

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

// A box as it reads back, on plain bytes: every line break put in (CR LF, a
// lone CR or a lone LF) reads as CR LF, a no-break space as a blank, and a
// caret or selection end between CR and LF stands before the break. It
// appends and trims through the base view's own steps: the whole text read
// and set anew.
class PlainBox : public TextBoxView {
public:
    PlainBox(long maxLength, double width) : max_(maxLength), width_(width) {}
    long MaxLength() const override { return max_; }
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override
    {
        text_ = Shown(text);
        anchor_ = caret_ = 0;
    }
    double WidthTwips() const override { return width_; }
    void SetSelStart(long start) override { anchor_ = caret_ = Valid(start); }
    void SetSelText(const std::string& text) override
    {
        const size_t from = std::min(anchor_, caret_);
        const std::string shown = Shown(text);
        text_.replace(from, std::max(anchor_, caret_) - from, shown);
        anchor_ = caret_ = from + shown.size();
    }
    void SetSelLength(long length) override
    {
        const size_t start = std::min(anchor_, caret_);
        anchor_ = Valid(static_cast<long>(start));
        caret_ = Valid(static_cast<long>(start) + std::max<long>(length, 0));
    }
    long SelStart() const { return static_cast<long>(std::min(anchor_, caret_)); }
    long SelLength() const { return static_cast<long>(std::max(anchor_, caret_) - std::min(anchor_, caret_)); }

private:
    static std::string Shown(const std::string& text)
    {
        std::string shown;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                shown += "\r\n";
            } else {
                shown += text[i] == '\xa0' ? ' ' : text[i];
            }
        }
        return shown;
    }
    size_t Valid(long position) const
    {
        const size_t p = static_cast<size_t>(std::clamp<long>(position, 0, static_cast<long>(text_.size())));
        return p > 0 && p < text_.size() && text_[p - 1] == '\r' && text_[p] == '\n' ? p - 1 : p;
    }

    long max_;
    double width_;
    std::string text_;
    size_t anchor_ = 0;
    size_t caret_ = 0;
};

TEST_F(TextBoxViewTest, AppendsTrimsAndSelectionsMatchTheWholeTextRule)
{
    edit.resize(100, 50); // 1500 twips: trims of 320 (normalised) and 512 (limited) characters
    box.SetMaxLength(1500);
    PlainBox plain(1500, box.WidthTwips());
    std::mt19937 random(63);
    const std::string alphabet = std::string("ab \xe9\xa0\t") + '\0' + "\r\n\r\n";
    const auto randomText = [&](size_t most) {
        std::string text(std::uniform_int_distribution<size_t>(0, most)(random), ' ');
        for (char& c : text) c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        return text;
    };
    const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
    for (int step = 0; step < 3000; ++step) {
        const int kind = pick(9);
        const std::string text = randomText(kind == 0 ? 400 : 90);
        if (kind <= 3) {
            const bool normalise = pick(1) == 1;
            AppendTextNormalised(box, text, normalise, true);
            AppendTextNormalised(plain, text, normalise, true);
        } else if (kind <= 6) {
            AppendTextLimited(box, text, true);
            AppendTextLimited(plain, text, true);
        } else if (kind == 7) {
            // A selection anywhere, then text typed over it.
            const long start = pick(static_cast<int>(plain.Text().size()) + 4);
            const long length = pick(12) - 2;
            for (TextBoxView* view : {static_cast<TextBoxView*>(&box), static_cast<TextBoxView*>(&plain)}) {
                view->SetSelStart(start);
                view->SetSelLength(length);
            }
            ASSERT_EQ(box.SelStart(), plain.SelStart()) << "step " << step;
            ASSERT_EQ(box.SelLength(), plain.SelLength()) << "step " << step;
            box.SetSelText(text.substr(0, 3));
            plain.SetSelText(text.substr(0, 3));
        } else if (kind == 8) {
            AppendTextNormalised(box, text, false, false);
            AppendTextNormalised(plain, text, false, false);
        } else if (pick(20) == 0) {
            box.SetText(text);
            plain.SetText(text);
        }
        ASSERT_EQ(box.Text(), plain.Text()) << "step " << step;
        ASSERT_EQ(box.TextLength(), plain.Text().size()) << "step " << step;
        ASSERT_EQ(box.SelStart(), plain.SelStart()) << "step " << step;
        ASSERT_EQ(box.SelLength(), plain.SelLength()) << "step " << step;
    }
}

TEST_F(TextBoxViewTest, AtTheLimitOnlyTheFrontBlockLeavesAndOnlyTheNewTextComesIn)
{
    edit.resize(100, 50); // 32 lines of 10 characters leave at each trim
    box.SetMaxLength(1000);
    std::string lines;
    for (int n = 0; n < 80; ++n) lines += "abcdefgh\r\n"; // 800 characters, 80 line breaks
    box.SetText(lines);
    long removed = 0;
    long added = 0;
    QObject::connect(edit.document(), &QTextDocument::contentsChange, [&](int, int charsRemoved, int charsAdded) {
        removed += charsRemoved;
        added += charsAdded;
    });
    AppendTextNormalised(box, "xyz\r\n", false, true); // 800 + 5 reaches 0.8 x 1000
    EXPECT_EQ(box.Text(), lines.substr(320) + "xyz\r\n");
    EXPECT_EQ(removed, 320 - 32) << "32 lines of 8 characters and a break each";
    EXPECT_EQ(added, 4) << "three characters and a line break";
}

// The program's own box at the terminal displays' maximum length, fed in
// reads of every size at several widths: after every append it holds at most
// its maximum length and ends with the newest text; where the reads are no
// longer than the block a trim cuts, it stays below 80 % of its maximum.
TEST_F(TextBoxViewTest, EveryAppendKeepsTheBoxWithinItsBoundWhateverTheReadSize)
{
    constexpr long kMax = 256 * 1024;
    box.SetMaxLength(kMax);
    struct Case {
        int widthPixels; // 15 twips a pixel
        size_t read;
        bool hex;        // the hex display's append, else the text display's
    };
    const Case cases[] = {
        {410, 1536, false}, // 49 characters a line: 1568 cut at each trim
        {410, 2048, false}, {410, 4096, false}, {410, 4096, true}, {410, 300000, false},
        {100, 102, false},  // 10 characters a line: 320 cut
        {100, 1000, true},
        {24, 102, false},   // no whole line: the trim cuts nothing
        {24, 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.widthPixels) + " px, reads of " + std::to_string(c.read) +
                     (c.hex ? ", hex" : ", text"));
        edit.resize(c.widthPixels, 200);
        box.SetText(std::string());
        size_t fed = 0;
        std::string last;
        size_t most = 0;
        for (size_t n = 0; fed < 3 * static_cast<size_t>(kMax); ++n) {
            // Text with a lone LF and a CR LF in it, as a modem's output may be.
            std::string text(c.read, static_cast<char>('a' + n % 26));
            if (c.read > 40) {
                text[c.read / 3] = '\n';
                text.replace(2 * c.read / 3, 2, "\r\n");
            }
            if (c.hex) {
                AppendTextLimited(box, text, true);
            } else {
                AppendTextNormalised(box, text, false, true);
            }
            fed += text.size();
            ASSERT_LE(box.TextLength(), static_cast<size_t>(kMax)) << "after " << fed << " bytes";
            most = std::max(most, box.TextLength());
            last = text;
            if (n % 64 == 0) QCoreApplication::processEvents();
        }
        const std::string shown = box.Text();
        EXPECT_EQ(shown.size(), box.TextLength());
        const std::string newest = NormaliseLineEnds(last); // as the box reads it back
        EXPECT_TRUE(shown.ends_with(newest.substr(newest.size() - std::min<size_t>(newest.size(), 200))))
            << "the newest text is at the end";
        EXPECT_EQ(box.SelStart(), static_cast<long>(shown.size())) << "the caret after it";
        // Reads shorter than the front block a trim cuts: where the trim keeps it.
        long n = (c.widthPixels * 15 - 250) / 120;
        if (c.hex) n -= n % 4;
        const size_t block = n > 0 ? static_cast<size_t>((c.hex ? 64 : 32) * n) : 0;
        if (c.read < block) {
            EXPECT_LE(most, static_cast<size_t>(0.8 * kMax) + c.read);
        }
    }
}

// A box the program fills for a long time, read-only as the terminal's
// displays or open to typing as the self-quieter's results: once it holds its
// bound, appending and trimming leave nothing for undo and the memory stays
// where it was however much more text goes through. Typing in the open box
// still has its undo until the program's next append.
TEST_F(TextBoxViewTest, LongAppendingKeepsNoUndoAndNoMemoryBeyondTheBound)
{
    edit.resize(524, 250); // 7860 twips: 2016 characters leave at each trim
    box.SetMaxLength(64 * 1024);
    std::string line(98, 'x');
    line += "\r\n";
    const auto stream = [&](size_t bytes) {
        for (size_t n = 0; n * line.size() < bytes; ++n) {
            line[n % 98] = static_cast<char>('a' + n % 26);
            AppendTextNormalised(box, line, false, true);
            // The program's event loop runs between the port's chunks.
            if (n % 64 == 0) QCoreApplication::processEvents();
        }
    };
    for (const bool typing : {false, true}) {
        SCOPED_TRACE(typing ? "open to typing" : "read-only");
        edit.setReadOnly(!typing);
        edit.setUndoRedoEnabled(typing);
        box.SetText(std::string());
        stream(512 * 1024); // full, and trimmed long enough to settle
        const size_t settled = AllocatedBytes();
        constexpr size_t kStreamed = 1024 * 1024;
        stream(kStreamed);
        const size_t after = AllocatedBytes();
        // Text kept for undo would take two bytes for each byte streamed.
        EXPECT_LT(after, settled + kStreamed / 4) << "grew by " << (after - std::min(after, settled)) << " bytes";
        EXPECT_LT(box.TextLength(), 64u * 1024);
        EXPECT_FALSE(edit.document()->isUndoAvailable());
        EXPECT_EQ(edit.isUndoRedoEnabled(), typing) << "the box's own setting stays";
        if (!typing) continue;

        const std::string shown = box.Text();
        edit.moveCursor(QTextCursor::End);
        QTest::keyClicks(&edit, "typed");
        EXPECT_EQ(box.Text(), shown + "typed");
        ASSERT_TRUE(edit.document()->isUndoAvailable());
        edit.undo();
        EXPECT_EQ(box.Text(), shown) << "what was typed is undone";
        edit.redo();
        AppendTextNormalised(box, "more\r\n", false, true);
        EXPECT_EQ(box.Text(), shown + "typedmore\r\n");
        EXPECT_FALSE(edit.document()->isUndoAvailable()) << "the program's text is not undone";
    }
}

} // namespace
} // namespace zelt
