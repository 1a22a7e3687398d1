// A window's multi-line text box as the shared text operations see it
// (TextBoxView): its text as bytes, one char per Latin-1 character, with CR LF
// between lines, and selection positions counted in those bytes. Lines the
// operations put in with CR LF, a lone CR or a lone LF all show as line breaks
// and read back as CR LF. Lengths and positions come from the box's document
// (its character and line-break counts), so appending at the end and cutting
// the front never copy the whole text. The view's edits are never undone and
// leave nothing behind for undo: a box the program fills for hours holds only
// the text it shows.
#pragma once

#include "core/textutil.h"

class QPlainTextEdit;

namespace zelt {

class PlainTextBoxView : public TextBoxView {
public:
    // maxLength as the box's design value: 0 for none. The trimming of the
    // appends measures against it; typing is not limited by it.
    explicit PlainTextBoxView(QPlainTextEdit* box, long maxLength = 0) : box_(box), maxLength_(maxLength) {}

    long MaxLength() const override { return maxLength_; }
    void SetMaxLength(long maxLength) { maxLength_ = maxLength; }
    std::string Text() const override;
    void SetText(const std::string& text) override;
    double WidthTwips() const override;
    void SetSelStart(long start) override;
    void SetSelText(const std::string& text) override;
    void SetSelLength(long length) override;
    size_t TextLength() const override;
    void RemoveFront(size_t count) override;
    void AppendAtEnd(const std::string& text) override;
    // Each line break (CR LF, a lone CR or a lone LF) counts two.
    size_t InsertedLength(std::string_view text) const override;

    long SelStart() const;
    long SelLength() const;
    std::string SelText() const;

    QPlainTextEdit* Box() const { return box_; }

private:
    QPlainTextEdit* box_;
    long maxLength_;
};

} // namespace zelt
