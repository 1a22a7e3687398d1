// The program's message boxes. Every message the user must see goes through the
// service installed here: the program installs a Qt message box, tests a double
// that records each message and answers as scripted.
#pragma once

#include <functional>
#include <string>

namespace zelt {

enum class MessageIcon { None, Critical, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

// One message box. Texts are UTF-8; "\r\n" breaks a line.
struct Message {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int defaultButton = 0; // 0-based position among the buttons

    bool operator==(const Message&) const = default;
};

// The title of a message given none.
inline constexpr const char* kDefaultMessageTitle = "ZELT";

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the message until the user answers; returns the answer.
    virtual MessageAnswer Show(const Message& message) = 0;
    // Asks for one line of text, offering `defaultText`; the empty text when
    // the user cancels. A service without input boxes answers as a cancel.
    virtual std::string Input(const std::string& /*prompt*/, const std::string& /*title*/,
                              const std::string& /*defaultText*/)
    {
        return {};
    }
};

// Installs the service (nullptr: the fallback, which writes the message to
// standard error and gives the default button's answer).
void SetMessageService(MessageService* service);
MessageService& CurrentMessageService();

// The answer of the button at the given position of a button set (the first
// button for a position outside the set).
MessageAnswer ButtonAnswer(MessageButtons buttons, int position);

// The answer of a box closed without a choice: Cancel, No or Abort where the
// set has one of them, else OK.
MessageAnswer DeclinedAnswer(MessageButtons buttons);

// Shows a message through the installed service; an empty title becomes "ZELT".
// A box with the same text and title as one still on screen (asked for while
// that one waits for its answer) is not opened again: it answers as closed
// without a choice (DeclinedAnswer).
MessageAnswer ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok, const std::string& title = {},
                          int defaultButton = 0);

// While one lives (a window's opening), a box with only OK is held instead of
// shown: the caller goes on as after its OK. The held boxes are shown, in
// order and each once, when the last hold ends; a box with a choice asked for
// meanwhile shows the held ones first, then itself.
class MessageHold {
public:
    MessageHold();
    ~MessageHold();
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;
};

// Shows a box with only OK later, from the event loop, through ShowMessage;
// the caller goes on at once. For a box asked for inside a timer, port or
// socket callback, which must not wait on it. A box already waiting to be
// shown is not queued again.
void QueueMessage(const std::string& text, MessageIcon icon = MessageIcon::None, const std::string& title = {});
// Installs how a queued box reaches the event loop: the hook is given the
// call that shows it (empty: a queued box is shown at once, where no event
// loop runs). The program installs a queued call on its event loop.
void SetMessageQueueHook(std::function<void(std::function<void()>)> post);

// An input box through the installed service: the text entered, or the empty
// text when cancelled. An empty title becomes "ZELT".
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& defaultText = {});

} // namespace zelt
