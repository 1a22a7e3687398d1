// The program's message boxes. Every message the user must see goes through the
// service installed here: the program installs a Qt message box, tests a double
// that records each message and answers as scripted.
#pragma once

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

// Shows a message through the installed service; an empty title becomes "ZELT".
MessageAnswer ShowMessage(const std::string& text, MessageIcon icon = MessageIcon::None,
                          MessageButtons buttons = MessageButtons::Ok, const std::string& title = {},
                          int defaultButton = 0);

// An input box through the installed service: the text entered, or the empty
// text when cancelled. An empty title becomes "ZELT".
std::string InputBox(const std::string& prompt, const std::string& title = {}, const std::string& defaultText = {});

} // namespace zelt
