/*
 * Logs a box first, then answers it from the front of a queue, falling back to a default once the
 * queue is empty.
 */
#include "support/recordingmessages.h"

namespace zelt::test {

MessageAnswer RecordingMessageService::Show(const Message& message)
{
    messages.push_back(message);
    // A copy: the hook may replace itself.
    if (const std::function<void(const Message&)> hook = whileShown) hook(message);
    // Checked after the hook, so a hook can still push the answer to the box it is watching.
    if (answers.empty()) return ButtonAnswer(message.buttons, message.defaultButton);
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

std::string RecordingMessageService::Input(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText)
{
    messages.push_back(Message{prompt, title});
    inputDefaults.push_back(defaultText);
    if (inputs.empty()) return {};
    std::string answer = inputs.front();
    inputs.pop_front();
    return answer;
}

std::vector<std::string> RecordingMessageService::Texts() const
{
    // Runs before the loop, so that boxes the hook brings up are included.
    if (const std::function<void()> look = beforeLook) look();
    std::vector<std::string> texts;
    for (const Message& message : messages) texts.push_back(message.text);
    return texts;
}

} // namespace zelt::test
