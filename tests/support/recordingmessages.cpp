#include "support/recordingmessages.h"

namespace zelt::test {

MessageAnswer RecordingMessageService::Show(const Message& message)
{
    messages.push_back(message);
    if (answers.empty()) return ButtonAnswer(message.buttons, message.defaultButton);
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<std::string> RecordingMessageService::Texts() const
{
    std::vector<std::string> texts;
    for (const Message& message : messages) texts.push_back(message.text);
    return texts;
}

} // namespace zelt::test
