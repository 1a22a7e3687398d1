#include "core/messageservice.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace zelt {

namespace {

class StandardErrorMessages : public MessageService {
public:
    MessageAnswer Show(const Message& message) override
    {
        std::fprintf(stderr, "%s: %s\n", message.title.c_str(), message.text.c_str());
        return ButtonAnswer(message.buttons, message.defaultButton);
    }
};

StandardErrorMessages fallbackService;
MessageService* installedService = nullptr;

// The text and title of every box on screen, that is, shown and not yet answered.
std::vector<std::pair<std::string, std::string>> boxesOnScreen;

// Holds a box's place in the list while it is on screen.
class OnScreen {
public:
    explicit OnScreen(const Message& message) : entry_(message.text, message.title) { boxesOnScreen.push_back(entry_); }
    ~OnScreen()
    {
        const auto it = std::find(boxesOnScreen.rbegin(), boxesOnScreen.rend(), entry_);
        if (it != boxesOnScreen.rend()) boxesOnScreen.erase(std::next(it).base());
    }
    OnScreen(const OnScreen&) = delete;
    OnScreen& operator=(const OnScreen&) = delete;

    static bool Shows(const Message& message)
    {
        return std::find(boxesOnScreen.begin(), boxesOnScreen.end(), std::pair(message.text, message.title)) !=
               boxesOnScreen.end();
    }

private:
    std::pair<std::string, std::string> entry_;
};

} // namespace

void SetMessageService(MessageService* service) { installedService = service; }

MessageService& CurrentMessageService() { return installedService != nullptr ? *installedService : fallbackService; }

MessageAnswer ButtonAnswer(MessageButtons buttons, int position)
{
    using A = MessageAnswer;
    auto pick = [position](std::initializer_list<A> answers) {
        const int index = (position >= 0 && position < static_cast<int>(answers.size())) ? position : 0;
        return *(answers.begin() + index);
    };
    switch (buttons) {
    case MessageButtons::Ok: return A::Ok;
    case MessageButtons::OkCancel: return pick({A::Ok, A::Cancel});
    case MessageButtons::AbortRetryIgnore: return pick({A::Abort, A::Retry, A::Ignore});
    case MessageButtons::YesNoCancel: return pick({A::Yes, A::No, A::Cancel});
    case MessageButtons::YesNo: return pick({A::Yes, A::No});
    case MessageButtons::RetryCancel: return pick({A::Retry, A::Cancel});
    }
    return A::Ok;
}

MessageAnswer DeclinedAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::AbortRetryIgnore: return MessageAnswer::Abort;
    }
    return MessageAnswer::Ok;
}

namespace {

int holds = 0;
std::vector<Message> heldMessages;
int queueScopes = 0;
MessagePoster poster;
// The boxes posted and not yet shown.
std::vector<std::pair<std::string, std::string>> queuedBoxes;

MessageAnswer ShowNow(const Message& message)
{
    // A box waits in an event loop of its own, where a timer or a port can ask
    // for the very same box again: one of them on screen is enough.
    if (OnScreen::Shows(message)) return DeclinedAnswer(message.buttons);
    try {
        OnScreen onScreen(message);
        return CurrentMessageService().Show(message);
    } catch (...) {
        return ButtonAnswer(message.buttons, message.defaultButton);
    }
}

bool Queues() { return queueScopes > 0 && poster; }

void ForgetQueued(const std::pair<std::string, std::string>& entry)
{
    const auto it = std::find(queuedBoxes.begin(), queuedBoxes.end(), entry);
    if (it != queuedBoxes.end()) queuedBoxes.erase(it);
}

// Posts an OK box to the event loop, `answered` to run after it; false when
// it could not be posted.
bool Post(const Message& message, std::function<void()> answered = {})
{
    const std::pair<std::string, std::string> entry(message.text, message.title);
    if (std::find(queuedBoxes.begin(), queuedBoxes.end(), entry) != queuedBoxes.end()) {
        if (answered) answered();
        return true;
    }
    try {
        queuedBoxes.push_back(entry);
        poster([message, entry, answered = std::move(answered)] {
            ForgetQueued(entry);
            ShowNow(message);
            try {
                if (answered) answered();
            } catch (...) {
            }
        });
        return true;
    } catch (...) {
        ForgetQueued(entry);
        return false;
    }
}

void ShowHeldMessages()
{
    while (!heldMessages.empty()) {
        const Message next = heldMessages.front();
        heldMessages.erase(heldMessages.begin());
        if (!Queues() || !Post(next)) ShowNow(next);
    }
}

} // namespace

MessageHold::MessageHold() { ++holds; }

MessageHold::~MessageHold()
{
    if (--holds != 0) return;
    try {
        ShowHeldMessages();
    } catch (...) {
        heldMessages.clear();
    }
}

MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons, const std::string& title,
                          int defaultButton)
{
    Message message{text, title.empty() ? std::string(kDefaultMessageTitle) : title, icon, buttons, defaultButton};
    if (holds > 0 && buttons == MessageButtons::Ok) {
        const auto same = [&message](const Message& held) {
            return held.text == message.text && held.title == message.title;
        };
        try {
            if (std::none_of(heldMessages.begin(), heldMessages.end(), same)) heldMessages.push_back(message);
        } catch (...) {
        }
        return MessageAnswer::Ok;
    }
    if (buttons == MessageButtons::Ok && Queues() && Post(message)) return MessageAnswer::Ok;
    ShowHeldMessages();
    return ShowNow(message);
}

void SetMessagePoster(MessagePoster newPoster) { poster = std::move(newPoster); }

void QueueMessage(const std::string& text, MessageIcon icon, const std::string& title,
                  std::function<void()> answered)
{
    const Message message{text, title.empty() ? std::string(kDefaultMessageTitle) : title, icon, MessageButtons::Ok, 0};
    if (poster && Post(message, answered)) return;
    ShowMessage(text, icon, MessageButtons::Ok, title);
    if (answered) answered();
}

MessageQueueScope::MessageQueueScope() { ++queueScopes; }

MessageQueueScope::~MessageQueueScope() { --queueScopes; }

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText)
{
    try {
        return CurrentMessageService().Input(prompt, title.empty() ? std::string(kDefaultMessageTitle) : title,
                                             defaultText);
    } catch (...) {
        return {};
    }
}

} // namespace zelt
