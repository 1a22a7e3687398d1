#include "core/messageservice.h"

#include <cstdio>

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

MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons, const std::string& title,
                          int defaultButton)
{
    Message message{text, title.empty() ? std::string(kDefaultMessageTitle) : title, icon, buttons, defaultButton};
    try {
        return CurrentMessageService().Show(message);
    } catch (...) {
        return ButtonAnswer(buttons, defaultButton);
    }
}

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
