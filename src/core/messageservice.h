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
//
// Boxes reach the screen one at a time, in the order they were asked for. A
// box shown at once (a question, or any box outside a callback) first shows
// the boxes waiting for their turn, in order. With a poster installed, a box
// with only OK asked for while another box is up waits for its turn like a
// queued one; a question cannot wait for its answer and is shown over it.
MessageAnswer ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok, const std::string& title = {},
                          int defaultButton = 0);

// While one lives (a window's opening), a box with only OK is held instead of
// shown: the caller goes on as after its OK. The held boxes, with the boxes
// asked for after them, are shown in order and each once when the last hold
// ends (from the event loop when it ends inside a callback or while a box is
// up); a box with a choice asked for meanwhile shows the held ones first,
// then itself.
class MessageHold {
public:
    MessageHold();
    ~MessageHold();
    MessageHold(const MessageHold&) = delete;
    MessageHold& operator=(const MessageHold&) = delete;
};

// Boxes asked for inside a callback that other work shares (a shared tick, a
// port's event, a peer's request) are shown from the event loop once that
// callback has returned, each in an event of its own, and never while another
// box is up: a box whose turn comes then waits until that one is answered.
// The poster hands a task to the event loop; the program installs Qt's, tests
// may install one. With none installed the boxes are shown at once. Replacing
// the poster hands the boxes still waiting to the new one; removing it (the
// program's end, when the event loop has stopped) shows them at once, in
// order.
using MessagePoster = std::function<void(std::function<void()>)>;
void SetMessagePoster(MessagePoster poster);

// An OK box shown from the event loop (at once without a poster). The same
// box (text and title) already waiting for its turn, or on screen, is not
// queued again. `answered`, when given, runs once the box has been answered
// (at once for a box not queued).
void QueueMessage(const std::string& text, MessageIcon icon = MessageIcon::None, const std::string& title = {},
                  std::function<void()> answered = {});

// While one lives (the handling of a tick, a port's event or a peer's
// request), a box with only OK is queued as by QueueMessage and the caller
// goes on as after its OK; so are the boxes a hold ends meanwhile. A box with
// a choice is still shown at once.
class MessageQueueScope {
public:
    MessageQueueScope();
    ~MessageQueueScope();
    MessageQueueScope(const MessageQueueScope&) = delete;
    MessageQueueScope& operator=(const MessageQueueScope&) = delete;
};

// An input box through the installed service: the text entered, or the empty
// text when cancelled. An empty title becomes "ZELT". Like a question, it
// shows the boxes waiting for their turn first.
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& defaultText = {});

} // namespace zelt
