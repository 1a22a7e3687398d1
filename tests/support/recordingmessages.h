// A message service for tests: installed for its lifetime, it records every
// message and answers as scripted (the default button when nothing is scripted).
#pragma once

#include "core/messageservice.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zelt::test {

class RecordingMessageService : public MessageService {
public:
    RecordingMessageService() { SetMessageService(this); }
    ~RecordingMessageService() override { SetMessageService(nullptr); }
    RecordingMessageService(const RecordingMessageService&) = delete;
    RecordingMessageService& operator=(const RecordingMessageService&) = delete;

    MessageAnswer Show(const Message& message) override;
    // Records the box as a message (its prompt as the text, the default as
    // the answer's place) and answers the next of `inputs`, else a cancel.
    std::string Input(const std::string& prompt, const std::string& title, const std::string& defaultText) override;

    // The texts shown, in order; first runs `beforeLook` (a window test lets
    // the event loop show the boxes waiting for their turn).
    std::vector<std::string> Texts() const;
    std::function<void()> beforeLook;

    std::vector<Message> messages;
    std::deque<MessageAnswer> answers;
    // Runs while a box is up, before it is answered: a test may run an event
    // loop here, as a real box does.
    std::function<void(const Message&)> whileShown;
    std::deque<std::string> inputs;
    // The default texts the input boxes offered.
    std::vector<std::string> inputDefaults;
};

// Stands for the event loop that queued boxes go to (QueueMessage): installed
// for its lifetime, it keeps them until the test runs them.
class HeldMessageQueue {
public:
    HeldMessageQueue()
    {
        SetMessagePoster([this](std::function<void()> show) { queued.push_back(std::move(show)); });
    }
    ~HeldMessageQueue() { SetMessagePoster({}); }
    HeldMessageQueue(const HeldMessageQueue&) = delete;
    HeldMessageQueue& operator=(const HeldMessageQueue&) = delete;

    // Shows the boxes queued so far, in order.
    void Run()
    {
        std::vector<std::function<void()>> calls = std::move(queued);
        queued.clear();
        for (std::function<void()>& show : calls) show();
    }

    std::vector<std::function<void()>> queued;
};

} // namespace zelt::test
