// Typing into a number box, shared by the control's inner box and the
// property page's boxes: which character a key types, how the filtered
// character goes in, and the box's length limit.
#pragma once

#include <QValidator>

class QKeyEvent;
class QLineEdit;

namespace zelt {

// The character the key types, as a Latin-1 code, or -1 when it types none.
// Ctrl with a letter types that letter's control code (Ctrl+C is 3, Ctrl+V 22);
// a character beyond Latin-1 types SUB (26), which no number kind takes.
int TypedCode(const QKeyEvent* event);

// Puts the filtered code into the box: a printable character, or the
// clipboard and Backspace actions of the control codes 3, 8, 22 and 24.
// True when the key stayed what was typed and the box's own handling of it
// (Backspace, Enter, Escape) should run.
bool InsertTypedCode(QLineEdit* box, int code, int typedCode);

// A box's maximum length: it limits what the user types or pastes, never
// what a program writes (a longer text may stand; the user may shorten it).
class BoxLengthLimit : public QValidator {
public:
    using QValidator::QValidator;
    int limit = 0;    // 0 or less: no limit
    int previous = 0; // length of the text as it stood before the edit

    State validate(QString& input, int&) const override
    {
        const int length = static_cast<int>(input.size());
        return limit <= 0 || length <= limit || length <= previous ? Acceptable : Invalid;
    }
};

} // namespace zelt
