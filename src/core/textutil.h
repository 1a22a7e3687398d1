// Small shared operations on reply lines, file paths, characters, text boxes
// and window positions. Paths use "/" between their parts.
#pragma once

#include "core/corehelpers.h"

#include <string>
#include <string_view>

namespace zelt {

std::string CleanReplyLine(std::string_view line);
std::string TextBeforeBar(std::string_view text);
std::string TrimTrailingNul(std::string_view text);
std::string NormaliseLineEnds(std::string_view text);
// The text without the blanks at its start and end.
std::string_view TrimBlanks(std::string_view text);
// The text with blanks in front to the width (a longer text stays whole).
std::string RightAligned(std::string_view text, size_t width);

std::string GetFolderPath(std::string_view path);
std::string GetFileNamePart(std::string_view path);
std::string ChangeFileExtension(std::string_view path, std::string_view extension);

// ASCII letters compared without regard to case; other bytes must match.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
// The text with its ASCII letters in upper case.
std::string UpperCaseText(std::string_view text);

bool IsPrintableChar(std::string_view text);
bool IsHexChar(std::string_view text);

// A text box as the terminal and report windows have it (width in twips).
class TextBoxView {
public:
    virtual ~TextBoxView() = default;
    virtual long MaxLength() const = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual double WidthTwips() const = 0;
    virtual void SetSelStart(long start) = 0;
    virtual void SetSelText(const std::string& text) = 0;
    virtual void SetSelLength(long length) = 0;

    // What the appends below need; a view that can do them without building
    // the whole text overrides them.
    // The length of Text().
    virtual size_t TextLength() const { return Text().size(); }
    // Removes the first `count` characters of Text() (all of it when count
    // reaches its length).
    virtual void RemoveFront(size_t count);
    // Puts the caret at the end, inserts the text there and leaves the caret
    // after it with nothing selected.
    virtual void AppendAtEnd(const std::string& text);
    // How much longer Text() grows when the text is inserted (its size; a box
    // that reads a lone CR or LF back as CR LF counts those twice).
    virtual size_t InsertedLength(std::string_view text) const;
};

// The most characters the appends below leave in a box: its maximum length,
// or for a box without one 16777216 and 64 lines of its width. Fed in pieces
// no longer than the block a trim removes, the trim alone keeps it within.
size_t BoxBound(const TextBoxView& box);
// Cuts the front of the box so that the text, inserted at its end, leaves it
// within BoxBound; returns the part of the text that fits there: all of it,
// or its end when the text alone is longer than the bound.
std::string_view MakeRoomAtEnd(TextBoxView& box, std::string_view text);

// With `limit` set, the box is trimmed by whole lines' worth of characters
// from its front when the text reaches 80 % of its maximum length (a box
// without one: 16777216 characters), and whatever the size of the text it
// then holds no more than BoxBound; with `limit` clear nothing is removed.
void AppendTextLimited(TextBoxView& box, std::string_view text, bool limit);
void AppendTextNormalised(TextBoxView& box, std::string_view text, bool normalise, bool limit);

// A window's position and size in twips.
class WindowView {
public:
    virtual ~WindowView() = default;
    virtual double Left() const = 0;
    virtual double Top() const = 0;
    virtual double Width() const = 0;
    virtual double Height() const = 0;
    // True for a child of the multiple-document main window (placed relative to
    // the parent's client area).
    virtual bool IsMdiChild() const = 0;
    virtual void SetLeft(double left) = 0;
    virtual void SetTop(double top) = 0;
};

void CenterForm(const WindowView& parent, WindowView& child);

} // namespace zelt
