// The plain way of a bounded receive display, the reference of the terminal
// benchmarks: a QPlainTextEdit with undo off that appends each text at the end
// with a cursor and, once its text and the new text reach 80 % of the bound,
// first removes with a cursor the first lines holding `trimCharacters`.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

namespace zelt::bench {

inline void PlainAppend(QPlainTextEdit& box, const std::string& text, long maxLength, int trimCharacters)
{
    QTextDocument* document = box.document();
    if (static_cast<double>(document->characterCount() + document->blockCount() + text.size()) >=
        0.8 * static_cast<double>(maxLength)) {
        QTextCursor front(document);
        front.setPosition(document->findBlock(trimCharacters).next().position(), QTextCursor::KeepAnchor);
        front.removeSelectedText();
    }
    QTextCursor end = box.textCursor();
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    box.setTextCursor(end);
}

} // namespace zelt::bench
