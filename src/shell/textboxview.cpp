#include "shell/textboxview.h"

#include "platform/screenmetrics.h"

#include <QPlainTextEdit>
#include <QTextCursor>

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

// The box's position (a line break counts one) of a byte position (a line
// break counts two; a position between its CR and LF stands before it).
int BoxPosition(const std::string& bytes, long position)
{
    const size_t end = static_cast<size_t>(std::clamp<long>(position, 0, static_cast<long>(bytes.size())));
    int boxPosition = 0;
    for (size_t i = 0; i < end; ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            if (i + 1 == end) break;
            ++i;
        }
        ++boxPosition;
    }
    return boxPosition;
}

// The byte position of a position of the box.
long BytePosition(const std::string& bytes, int boxPosition)
{
    long position = 0;
    for (int n = 0; n < boxPosition && static_cast<size_t>(position) < bytes.size(); ++n) {
        if (bytes[static_cast<size_t>(position)] == '\r' && static_cast<size_t>(position) + 1 < bytes.size() &&
            bytes[static_cast<size_t>(position) + 1] == '\n')
            ++position;
        ++position;
    }
    return position;
}

} // namespace

std::string PlainTextBoxView::Text() const { return BoxBytes(box_); }

void PlainTextBoxView::SetText(const std::string& text) { box_->setPlainText(FromBytes(text)); }

double PlainTextBoxView::WidthTwips() const { return PixelsToTwipsX(box_->width()); }

void PlainTextBoxView::SetSelStart(long start)
{
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(BoxPosition(Text(), start));
    box_->setTextCursor(cursor);
}

void PlainTextBoxView::SetSelText(const std::string& text)
{
    QTextCursor cursor = box_->textCursor();
    cursor.insertText(FromBytes(text));
    box_->setTextCursor(cursor);
}

void PlainTextBoxView::SetSelLength(long length)
{
    const std::string bytes = Text();
    QTextCursor cursor = box_->textCursor();
    const long start = BytePosition(bytes, cursor.selectionStart());
    cursor.setPosition(BoxPosition(bytes, start));
    cursor.setPosition(BoxPosition(bytes, start + std::max<long>(length, 0)), QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
}

long PlainTextBoxView::SelStart() const { return BytePosition(Text(), box_->textCursor().selectionStart()); }

long PlainTextBoxView::SelLength() const
{
    const std::string bytes = Text();
    const QTextCursor cursor = box_->textCursor();
    return BytePosition(bytes, cursor.selectionEnd()) - BytePosition(bytes, cursor.selectionStart());
}

std::string PlainTextBoxView::SelText() const
{
    const long start = SelStart();
    return Text().substr(static_cast<size_t>(start), static_cast<size_t>(SelLength()));
}

} // namespace zelt
