#include "shell/textboxview.h"

#include "platform/screenmetrics.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace zelt {

namespace {

QString FromBytes(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The box's text with each line break as CR LF.
std::string BoxBytes(const QPlainTextEdit* box)
{
    const QString plain = box->toPlainText();
    std::string bytes;
    bytes.reserve(static_cast<size_t>(plain.size()) + static_cast<size_t>(plain.count(QLatin1Char('\n'))));
    for (const QChar c : plain) {
        if (c == QLatin1Char('\n')) bytes += '\r';
        bytes += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
    }
    return bytes;
}

// The length in bytes: the box's characters with one more for each line break.
long ByteLength(const QTextDocument* document)
{
    return static_cast<long>(document->characterCount() - 1) + static_cast<long>(document->blockCount() - 1);
}

// The byte position where a line (block) starts: its position in the box plus
// one for each line break before it.
long LineStartByte(const QTextBlock& line) { return static_cast<long>(line.position()) + line.blockNumber(); }

// The box's position (a line break counts one) of a byte position (a line
// break counts two; a position between its CR and LF stands before it).
int BoxPosition(const QTextDocument* document, long position)
{
    position = std::clamp<long>(position, 0, ByteLength(document));
    // The last line that starts at or before the position.
    int low = 0;
    int high = document->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (LineStartByte(document->findBlockByNumber(middle)) <= position)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock line = document->findBlockByNumber(low);
    const long inLine = std::min<long>(position - LineStartByte(line), line.length() - 1);
    return line.position() + static_cast<int>(inLine);
}

// The byte position of a position of the box.
long BytePosition(const QTextDocument* document, int boxPosition)
{
    boxPosition = std::clamp(boxPosition, 0, document->characterCount() - 1);
    return static_cast<long>(boxPosition) + document->findBlock(boxPosition).blockNumber();
}

// Undo off for the length of one edit the program makes. While undo is on, the
// document keeps every text ever inserted (undo may need it), however often
// its stacks are cleared; only with undo off does it let go of what was cut.
// Typing in the box keeps its undo between the program's edits.
class ProgramEdit {
public:
    explicit ProgramEdit(QTextDocument* document) : document_(document), undo_(document->isUndoRedoEnabled())
    {
        if (undo_) document_->setUndoRedoEnabled(false);
    }
    ~ProgramEdit()
    {
        if (undo_) document_->setUndoRedoEnabled(true);
    }
    ProgramEdit(const ProgramEdit&) = delete;
    ProgramEdit& operator=(const ProgramEdit&) = delete;

private:
    QTextDocument* document_;
    bool undo_;
};

} // namespace

std::string PlainTextBoxView::Text() const { return BoxBytes(box_); }

void PlainTextBoxView::SetText(const std::string& text)
{
    const ProgramEdit edit(box_->document());
    box_->setPlainText(FromBytes(text));
}

double PlainTextBoxView::WidthTwips() const { return PixelsToTwipsX(box_->width()); }

void PlainTextBoxView::SetSelStart(long start)
{
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(BoxPosition(box_->document(), start));
    box_->setTextCursor(cursor);
}

void PlainTextBoxView::SetSelText(const std::string& text)
{
    const ProgramEdit edit(box_->document());
    QTextCursor cursor = box_->textCursor();
    cursor.insertText(FromBytes(text));
    box_->setTextCursor(cursor);
}

void PlainTextBoxView::SetSelLength(long length)
{
    const QTextDocument* document = box_->document();
    QTextCursor cursor = box_->textCursor();
    const long start = BytePosition(document, cursor.selectionStart());
    cursor.setPosition(BoxPosition(document, start));
    cursor.setPosition(BoxPosition(document, start + std::max<long>(length, 0)), QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
}

size_t PlainTextBoxView::TextLength() const { return static_cast<size_t>(ByteLength(box_->document())); }

void PlainTextBoxView::RemoveFront(size_t count)
{
    if (count >= TextLength()) {
        SetText(std::string());
        return;
    }
    QTextDocument* document = box_->document();
    const ProgramEdit edit(document);
    QTextCursor cursor(document);
    cursor.setPosition(BoxPosition(document, static_cast<long>(count)), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void PlainTextBoxView::AppendAtEnd(const std::string& text)
{
    const ProgramEdit edit(box_->document());
    QTextCursor cursor = box_->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(FromBytes(text));
    box_->setTextCursor(cursor);
}

size_t PlainTextBoxView::InsertedLength(std::string_view text) const
{
    size_t length = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            length += 2;
        } else {
            ++length;
        }
    }
    return length;
}

long PlainTextBoxView::SelStart() const
{
    return BytePosition(box_->document(), box_->textCursor().selectionStart());
}

long PlainTextBoxView::SelLength() const
{
    const QTextDocument* document = box_->document();
    const QTextCursor cursor = box_->textCursor();
    return BytePosition(document, cursor.selectionEnd()) - BytePosition(document, cursor.selectionStart());
}

std::string PlainTextBoxView::SelText() const
{
    const long start = SelStart();
    return Text().substr(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
}

} // namespace zelt
