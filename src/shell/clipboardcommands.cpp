/*
 * Serves the three edit commands by moving text between the clipboard and the focused control of a
 * window. Each command first asks ServedControl for the control and does nothing when that gives
 * none. The selection is then read, tested and replaced through SelText, Locked and SetSelText,
 * which try the control's own properties first and the Qt widget classes after.
 */
#include "shell/clipboardcommands.h"

#include "platform/clipboard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace zelt {

namespace {

// Looks in the meta-object for declared properties, then asks for a value, which also finds
// properties added at run time with setProperty.
bool HasProperty(const QObject* object, const char* name)
{
    return object->metaObject()->indexOfProperty(name) >= 0 || object->property(name).isValid();
}

// The focused control of a window: the focus widget, or the nearest control
// around it that offers "SelText" (a numeric box's inner line edit belongs to
// the box).
QWidget* FocusedControl(QWidget* window)
{
    if (window == nullptr) return nullptr;
    QWidget* focused = window->focusWidget();
    if (focused == nullptr || focused == window) return nullptr;
    // The walk starts at the focus widget itself and stops below the window, so a property of the
    // window is never considered.
    for (QWidget* w = focused; w != nullptr && w != window; w = w->parentWidget()) {
        if (HasProperty(w, "SelText")) return w;
    }
    return focused;
}

QLineEdit* LineEditOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit;
    // A combo box that is not editable has no line edit, so the result is null and it counts as a
    // control without text.
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->lineEdit();
    return nullptr;
}

// The control's selected text; none when it has no selectable text.
std::optional<QString> SelText(QWidget* control)
{
    if (HasProperty(control, "SelText")) {
        const QVariant value = control->property("SelText");
        if (!value.canConvert<QString>()) return std::nullopt;
        return value.toString();
    }
    if (QLineEdit* edit = LineEditOf(control)) return edit->selectedText();
    QString text;
    if (auto* edit = qobject_cast<QTextEdit*>(control))
        text = edit->textCursor().selectedText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        text = plain->textCursor().selectedText();
    else
        return std::nullopt;
    // Qt separates the paragraphs of a selection with U+2029; other programs expect a line feed.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Whether the control is read-only; none when it cannot tell.
std::optional<bool> Locked(QWidget* control)
{
    if (HasProperty(control, "Locked")) return control->property("Locked").toBool();
    if (QLineEdit* edit = LineEditOf(control)) return edit->isReadOnly();
    if (auto* edit = qobject_cast<QTextEdit*>(control)) return edit->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) return plain->isReadOnly();
    return std::nullopt;
}

// Each branch replaces the selection, so an empty text deletes it, which is how EditCut uses this.
void SetSelText(QWidget* control, const QString& text)
{
    if (HasProperty(control, "SelText")) {
        control->setProperty("SelText", text);
    } else if (QLineEdit* edit = LineEditOf(control)) {
        edit->insert(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->insertPlainText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        plain->insertPlainText(text);
    }
}

// The control to serve, or nullptr when there is none or it is a rich text box.
QWidget* ServedControl(QWidget* window)
{
    QWidget* control = FocusedControl(window);
    if (control == nullptr || control->property("Tag").toString() == QLatin1String("RichTextBox")) return nullptr;
    return control;
}

void CopySelection(QWidget* control)
{
    // Clearing comes first, so a control without selectable text, such as a button, still leaves
    // the old clipboard text gone.
    Clipboard().Clear();
    if (const std::optional<QString> text = SelText(control)) Clipboard().SetText(text->toStdString());
}

// A control that cannot tell gives none, which differs from false, so it counts as not writable.
bool Writable(QWidget* control) { return Locked(control) == std::optional<bool>(false); }

} // namespace

void EditCopy(QWidget* window)
{
    if (QWidget* control = ServedControl(window)) CopySelection(control);
}

void EditCut(QWidget* window)
{
    QWidget* control = ServedControl(window);
    if (control == nullptr) return;
    // The copy must come before the deletion, which would leave nothing to read. A read-only
    // control gets the copy alone.
    CopySelection(control);
    if (Writable(control)) SetSelText(control, QString());
}

void EditPaste(QWidget* window)
{
    QWidget* control = ServedControl(window);
    if (control == nullptr || !Writable(control)) return;
    SetSelText(control, QString::fromStdString(Clipboard().GetText()));
}

} // namespace zelt
