#include "core/appfolders.h"
#include "core/textutil.h"

#include <gtest/gtest.h>

namespace zelt {
namespace {

TEST(ReplyLines, CleaningAndSmallTextHelpers)
{
    EXPECT_EQ(CleanReplyLine(" >REPLY AS 01\r\n"), "REPLY AS 01");
    EXPECT_EQ(CleanReplyLine(">OK"), "OK");
    EXPECT_EQ(CleanReplyLine("  OK \r\n"), "OK ");
    EXPECT_EQ(CleanReplyLine("\r\n"), "");
    EXPECT_EQ(CleanReplyLine("> OK"), " OK");
    EXPECT_EQ(TextBeforeBar("no bar"), "no bar");
    EXPECT_EQ(TextBeforeBar("|5"), "");
    EXPECT_EQ(TextBeforeBar("Tx power|20"), "Tx power");
    EXPECT_EQ(TrimTrailingNul(std::string(" name\0\0", 7)), std::string("name\0", 5));
    EXPECT_EQ(TrimTrailingNul("  plain  "), "plain");
}

TEST(ReplyLines, NormaliseLineEnds)
{
    EXPECT_EQ(NormaliseLineEnds("\r\r\n"), "\r\n\r\n");
    EXPECT_EQ(NormaliseLineEnds(std::string("a\0b\0", 4)), "ab");
    EXPECT_EQ(NormaliseLineEnds("\nx\ry\r\n"), "\r\nx\r\ny\r\n");
    EXPECT_EQ(NormaliseLineEnds(std::string("\r\0\n", 3)), "\r\n");
}

TEST(Paths, SplitAtSlashOnly)
{
    SetProgramFolder("/opt/zelt");
    EXPECT_EQ(GetFolderPath("default.dat"), "/opt/zelt");
    EXPECT_EQ(GetFolderPath("/home/tech/units/a.dat"), "/home/tech/units");
    EXPECT_EQ(GetFolderPath("/a.dat"), "");
    EXPECT_EQ(GetFileNamePart("/home/tech/"), "");
    EXPECT_EQ(GetFileNamePart("plain.dat"), "plain.dat");
    EXPECT_EQ(GetFileNamePart("/x/back\\slash.dat"), "back\\slash.dat");
    EXPECT_EQ(ChangeFileExtension("/x/y/a.b.c", "dat"), "a.dat");
    EXPECT_EQ(ChangeFileExtension("/x/y/unit1", "dat"), "unit1.dat");
    EXPECT_EQ(ChangeFileExtension("old.k58", "dat"), "old.dat");
    SetProgramFolder("");
}

TEST(CharacterTests, FirstCharacterOnly)
{
    EXPECT_FALSE(IsPrintableChar(""));
    EXPECT_FALSE(IsLowerChar(""));
    EXPECT_FALSE(IsUpperChar(""));
    EXPECT_FALSE(IsDigitChar(""));
    EXPECT_FALSE(IsHexChar(""));
    EXPECT_TRUE(IsHexChar("f"));
    EXPECT_FALSE(IsHexChar("g"));
    EXPECT_FALSE(IsPrintableChar("\t"));
    EXPECT_FALSE(IsPrintableChar("\x7f"));
    EXPECT_TRUE(IsPrintableChar("\r"));
    EXPECT_TRUE(IsPrintableChar("~x"));
    EXPECT_FALSE(IsPrintableChar("\xe9"));
    EXPECT_TRUE(IsLowerChar("z9"));
    EXPECT_TRUE(IsUpperChar("Q"));
    EXPECT_TRUE(IsDigitChar("0a"));
}

class FakeBox : public TextBoxView {
public:
    FakeBox(long maxLength, double width, std::string text) : max_(maxLength), width_(width), text_(std::move(text)) {}
    long MaxLength() const override { return max_; }
    std::string Text() const override { return text_; }
    void SetText(const std::string& t) override { text_ = t; sel_ = 0; }
    double WidthTwips() const override { return width_; }
    void SetSelStart(long s) override { sel_ = static_cast<size_t>(s); }
    void SetSelText(const std::string& t) override { text_.insert(sel_, t); sel_ += t.size(); }
    void SetSelLength(long) override {}
    long max_;
    double width_;
    std::string text_;
    size_t sel_ = 0;
};

std::string Digits(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

TEST(AppendText, TrimsWholeLinesWhenTheLimitIsReached)
{
    // Width 1210 twips: n = 8 characters a line; limited removes 64 * 8 = 512.
    FakeBox box(1000, 1210, Digits(700));
    AppendTextLimited(box, std::string(99, 'x'), true);
    EXPECT_EQ(box.text_.size(), 799u);
    FakeBox trimmed(1000, 1210, Digits(700));
    AppendTextLimited(trimmed, std::string(100, 'x'), true);
    EXPECT_EQ(trimmed.text_, Digits(700).substr(512) + std::string(100, 'x'));

    // Normalised removes 32 lines; width 1330 gives n = 9, 288 characters, and
    // counts the text before its line ends are doubled.
    FakeBox normalised(1000, 1330, Digits(700));
    AppendTextNormalised(normalised, std::string(99, '\n'), true, true);
    EXPECT_EQ(normalised.text_.size(), 700u + 198u);
    AppendTextNormalised(normalised, "a\nb", true, true);
    EXPECT_EQ(normalised.text_.substr(normalised.text_.size() - 4), "a\r\nb");
    EXPECT_EQ(normalised.text_.size(), 898u - 288u + 4u);
}

TEST(AppendText, NarrowBoxesAndTheClearFlagNeverTrim)
{
    FakeBox limited(1000, 729, Digits(900)); // n = 3, rounded down to 0
    AppendTextLimited(limited, "abc", true);
    EXPECT_EQ(limited.text_.size(), 903u);
    FakeBox normalised(1000, 369, Digits(900)); // n = 0
    AppendTextNormalised(normalised, "abc", false, true);
    EXPECT_EQ(normalised.text_.size(), 903u);
    FakeBox unlimited(1000, 5000, Digits(900));
    AppendTextLimited(unlimited, "abc", false);
    EXPECT_EQ(unlimited.text_.size(), 903u);
    FakeBox noMax(0, 5000, Digits(900));
    AppendTextLimited(noMax, "abc", true);
    EXPECT_EQ(noMax.text_, Digits(900) + "abc");
}

// What the trim alone does to a box's text (the rule the appends keep where
// it holds the box within its bound): whole lines' worth cut from the front
// when the text reaches 80 % of the maximum length, then the text appended.
std::string TrimOnly(std::string box, long maxLength, double width, std::string_view text, bool limited)
{
    const bool due = maxLength > 0 ? static_cast<double>(box.size() + text.size()) >= 0.8 * maxLength
                                   : box.size() >= 16777216u;
    long long n = static_cast<long long>(width - 250) / 120;
    if (limited) n -= n % 4;
    const long long block = (limited ? 64 : 32) * n;
    if (due && block > 0) box.erase(0, static_cast<size_t>(block));
    return box + (limited ? std::string(text) : NormaliseLineEnds(text));
}

// A stream of digits with a line end every 50 characters.
std::string Stream(size_t from, size_t count)
{
    std::string s;
    for (size_t i = from; i < from + count; ++i) s += i % 50 == 49 ? '\n' : static_cast<char>('0' + i % 10);
    return s;
}

// Whatever the size of the reads and the width of the box, after every
// append the box holds at most its maximum length, and what it holds is the
// end of what was fed; where the trim alone keeps it within that bound (the
// reads no longer than the block it cuts), the box is exactly what the trim
// alone gives.
TEST(AppendText, EveryAppendKeepsTheBoxWithinItsBoundWhateverTheReadSize)
{
    constexpr long kMax = 2000;
    // Twips: no whole line, 3 characters (limited: none), 8, 24 and 63 a line.
    const double widths[] = {360, 729, 1210, 3130, 7860};
    const size_t reads[] = {1, 7, 100, 255, 256, 257, 512, 1000, 1999, 2000, 2001, 6000};
    for (const bool limited : {true, false}) {
        for (const double width : widths) {
            for (const size_t read : reads) {
                SCOPED_TRACE(std::string(limited ? "limited" : "normalised") + ", width " + std::to_string(width) +
                             ", reads of " + std::to_string(read));
                FakeBox box(kMax, width, "");
                std::string fed;
                size_t partSteps = 0;
                for (size_t from = 0; from < 6 * kMax + 3 * read; from += read) {
                    const std::string text = Stream(from, read);
                    const std::string part = TrimOnly(box.text_, kMax, width, text, limited);
                    if (limited) {
                        AppendTextLimited(box, text, true);
                        fed += text;
                    } else {
                        AppendTextNormalised(box, text, true, true);
                        fed += NormaliseLineEnds(text);
                    }
                    ASSERT_LE(box.text_.size(), static_cast<size_t>(kMax)) << "after " << fed.size();
                    ASSERT_TRUE(fed.ends_with(box.text_)) << "after " << fed.size();
                    if (part.size() <= static_cast<size_t>(kMax)) {
                        ASSERT_EQ(box.text_, part) << "after " << fed.size();
                        ++partSteps;
                    }
                }
                // Small reads never need more than the trim.
                if (read <= 100 && width >= 1210) {
                    EXPECT_EQ(partSteps, (6 * kMax + 3 * read + read - 1) / read);
                }
                // The box is as full as the trim leaves it, never emptied for nothing.
                EXPECT_GE(box.text_.size(), std::min<size_t>(read, kMax / 4));
            }
        }
    }
}

// A box without a maximum length keeps to 16777216 characters and 64 lines
// of its width, even when one read is longer than that.
TEST(AppendText, ABoxWithoutAMaximumKeepsToItsBound)
{
    FakeBox box(0, 1210, ""); // 8 characters a line
    const size_t bound = 16777216 + 64 * 8;
    EXPECT_EQ(BoxBound(box), bound);
    const std::string big = Stream(0, 20'000'000);
    AppendTextLimited(box, big, true);
    EXPECT_EQ(box.text_.size(), bound);
    EXPECT_TRUE(big.ends_with(box.text_));
    AppendTextLimited(box, "tail", true);
    EXPECT_LE(box.text_.size(), bound);
    EXPECT_TRUE(box.text_.ends_with("tail"));
}

class FakeWindow : public WindowView {
public:
    FakeWindow(double l, double t, double w, double h, bool mdi = false) : l_(l), t_(t), w_(w), h_(h), mdi_(mdi) {}
    double Left() const override { return l_; }
    double Top() const override { return t_; }
    double Width() const override { return w_; }
    double Height() const override { return h_; }
    bool IsMdiChild() const override { return mdi_; }
    void SetLeft(double v) override { l_ = v; }
    void SetTop(double v) override { t_ = v; }
    double l_, t_, w_, h_;
    bool mdi_;
};

TEST(CenterForm, PlacesDialogsAndMdiChildren)
{
    const FakeWindow parent(1000, 500, 9000, 6000);
    FakeWindow dialog(0, 0, 3001, 2000);
    CenterForm(parent, dialog);
    EXPECT_EQ(dialog.l_, 1000 + 2999);
    EXPECT_EQ(dialog.t_, 500 + 2000);

    FakeWindow child(7, 7, 3000, 2000, true);
    CenterForm(parent, child);
    EXPECT_EQ(child.l_, 3000);
    EXPECT_EQ(child.t_, 1500);

    FakeWindow wide(0, 0, 12000, 9000);
    CenterForm(FakeWindow(0, 0, 9000, 6000), wide);
    EXPECT_EQ(wide.l_, 0);
    EXPECT_EQ(wide.t_, 0);
}

} // namespace
} // namespace zelt
