/*
 * Typing passes through here twice, first when TypedCode turns a key event into a code and again
 * when InsertTypedCode applies the code left after filtering.
 */
#include "valtrix/boxinput.h"

#include "valtrix/boxtext.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace zelt {

int TypedCode(const QKeyEvent* event)
{
    // Named keys are settled before the modifiers, so Ctrl+Backspace still gives 8.
    switch (event->key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return -1;
    default: break;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::AltModifier) return -1;
    if (modifiers & Qt::ControlModifier) {
        return event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z ? event->key() - Qt::Key_A + 1 : -1;
    }
    const QString text = event->text();
    if (text.isEmpty()) return -1;
    const char16_t c = text.at(0).unicode();
    if (c < 32 || c == 127) return -1;
    return c <= 0xFF ? c : kSubstituteChar;
}

bool InsertTypedCode(QLineEdit* box, int code, int typedCode)
{
    // The box's own Backspace, Enter and Escape handling, when the key stayed what it was.
    if (code == typedCode && (code == 8 || code == 13 || code == 27)) return true;
    // Copying comes before the read-only test, so it works in a read-only box too.
    if (code == 3) {
        box->copy();
        return false;
    }
    if (code <= 0 || box->isReadOnly()) return false;
    switch (code) {
    case 8: box->backspace(); break;
    case 22: box->paste(); break;
    case 24: box->cut(); break;
    default:
        // Control codes without a case above fall through here and change nothing.
        if (code >= 32) box->insert(QString(QChar(static_cast<char16_t>(code))));
        break;
    }
    return false;
}

} // namespace zelt
