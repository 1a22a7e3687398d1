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
// the poster hands the boxes still waiting to the new one; removing it (no
// event loop will run them) shows them at once, in order. At the program's
// end, see UnattendedEnd.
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
//
// The handling of a peer's requests names the peer (any text that tells the
// peers apart): of the boxes queued while the innermost scope names a peer,
// those of one kind (the same title, texts that differ only in their
// numbers: "The line holds 300 bytes" and "... 301 bytes") are one box while
// one of them waits or is on screen; the first stands for the others. A
// scope without a peer (a tick, a port's event, the window's own work inside
// a peer's wait) merges nothing beyond the same box.
class MessageQueueScope {
public:
    explicit MessageQueueScope(std::string peer = {}) noexcept;
    ~MessageQueueScope();
    MessageQueueScope(const MessageQueueScope&) = delete;
    MessageQueueScope& operator=(const MessageQueueScope&) = delete;

    const std::string& Peer() const { return peer_; }

private:
    std::string peer_;
    const MessageQueueScope* outer_;
};

// While one lives, the program is ending (the technician has chosen to end
// it, or its event loop has stopped): no box waits for a click. The boxes
// waiting for their turn when the first one is made, and every box asked for
// while one lives, are written to standard error with their titles ("Port
// Error: Com Port 1 Not Open!!") instead of being shown; a box with a choice
// answers as closed without one (DeclinedAnswer), an input box as cancelled,
// and a queued box's `answered` runs at once.
class UnattendedEnd {
public:
    UnattendedEnd();
    ~UnattendedEnd();
    UnattendedEnd(const UnattendedEnd&) = delete;
    UnattendedEnd& operator=(const UnattendedEnd&) = delete;
};

// The end-of-run report of what the run could not keep (settings that could
// not be saved): an OK box shown even while the program ends; otherwise as
// ShowMessage.
void ShowEndOfRunMessage(const std::string& text, MessageIcon icon);

// An input box through the installed service: the text entered, or the empty
// text when cancelled. An empty title becomes "ZELT". Like a question, it
// shows the boxes waiting for their turn first.
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& defaultText = {});

} // namespace zelt
