/*
 * Shows modal message boxes and text prompts on Qt, and queues tasks on the event loop. Show gets
 * a row of button and answer pairs for the message and uses that one row to add the buttons, pick
 * the default and translate the click back into an answer. Both dialogs take the active window as
 * their parent.
 */
#include "platform/qtmessageservice.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace zelt {

namespace {

QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The order of a row matters, because defaultButton is an index into it: with YesNoCancel, 1 means
// No.
std::vector<std::pair<QMessageBox::StandardButton, MessageAnswer>> QtButtons(MessageButtons buttons)
{
    using A = MessageAnswer;
    switch (buttons) {
    case MessageButtons::Ok: return {{QMessageBox::Ok, A::Ok}};
    case MessageButtons::OkCancel: return {{QMessageBox::Ok, A::Ok}, {QMessageBox::Cancel, A::Cancel}};
    case MessageButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, A::Abort}, {QMessageBox::Retry, A::Retry}, {QMessageBox::Ignore, A::Ignore}};
    case MessageButtons::YesNoCancel:
        return {{QMessageBox::Yes, A::Yes}, {QMessageBox::No, A::No}, {QMessageBox::Cancel, A::Cancel}};
    case MessageButtons::YesNo: return {{QMessageBox::Yes, A::Yes}, {QMessageBox::No, A::No}};
    case MessageButtons::RetryCancel: return {{QMessageBox::Retry, A::Retry}, {QMessageBox::Cancel, A::Cancel}};
    }
    // Reached only by a value outside the enumeration; it keeps the row from being empty, which
    // Show needs to index it.
    return {{QMessageBox::Ok, A::Ok}};
}

} // namespace

void PostToEventLoop(std::function<void()> task)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        task();
        return;
    }
    // Queued even when the caller is on the application's thread, so the task does not run inside
    // the caller but later, on the application object's thread.
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

MessageAnswer QtMessageService::Show(const Message& message)
{
    QMessageBox box(QtIcon(message.icon), QString::fromStdString(message.title), QString::fromStdString(message.text),
                    QMessageBox::NoButton, QApplication::activeWindow());
    const auto buttons = QtButtons(message.buttons);
    for (const auto& [button, answer] : buttons) box.addButton(button);
    // An index outside the row falls back to the first button: for three buttons 0 to 2 are taken
    // as they are, 3 and -1 become 0.
    const size_t defaultIndex =
        message.defaultButton >= 0 && static_cast<size_t>(message.defaultButton) < buttons.size()
            ? static_cast<size_t>(message.defaultButton)
            : 0;
    box.setDefaultButton(buttons[defaultIndex].first);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const auto& [button, answer] : buttons) {
        if (button == clicked) return answer;
    }
    // A box that ends with a value not in the row counts as answered with its default button.
    return buttons[defaultIndex].second;
}

std::string QtMessageService::Input(const std::string& prompt, const std::string& title,
                                    const std::string& defaultText)
{
    bool accepted = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(prompt),
                              QLineEdit::Normal, QString::fromStdString(defaultText), &accepted);
    // A cancelled prompt and an accepted empty text both come back as the empty string.
    return accepted ? text.toStdString() : std::string();
}

} // namespace zelt
