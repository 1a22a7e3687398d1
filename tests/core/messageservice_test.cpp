// One box per cause: a box asked for again while the same one is still on
// screen (a timer or a port firing inside the box's own event loop) is not
// stacked on it.
#include "core/messageservice.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace zelt {
namespace {

// Runs `whileShown` while the first box is on screen, as the event loop of a
// real box would run a timer or a port callback.
class ReentrantMessages : public test::RecordingMessageService {
public:
    MessageAnswer Show(const Message& message) override
    {
        const MessageAnswer answer = RecordingMessageService::Show(message);
        if (whileShown) std::exchange(whileShown, nullptr)();
        return answer;
    }
    std::function<void()> whileShown;
};

TEST(MessageBoxes, TheSameBoxIsNotStackedWhileItIsOnScreen)
{
    ReentrantMessages messages;
    std::vector<MessageAnswer> inner;
    messages.whileShown = [&] {
        inner.push_back(ShowMessage("Checksum!", MessageIcon::Exclamation));         // the same box
        inner.push_back(ShowMessage("Checksum!", MessageIcon::None, MessageButtons::YesNo, "Other")); // another title
        inner.push_back(ShowMessage("Save?", MessageIcon::None, MessageButtons::YesNo, "Checksum!"));
    };
    EXPECT_EQ(ShowMessage("Checksum!", MessageIcon::Exclamation), MessageAnswer::Ok);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Checksum!", "Checksum!", "Save?"}));
    EXPECT_EQ(messages.messages[1].title, "Other");
    EXPECT_EQ(inner, (std::vector<MessageAnswer>{MessageAnswer::Ok, MessageAnswer::Yes, MessageAnswer::Yes}));

    // Once answered, the same box may come again.
    EXPECT_EQ(ShowMessage("Checksum!", MessageIcon::Exclamation), MessageAnswer::Ok);
    EXPECT_EQ(messages.messages.size(), 4u);
}

// A question asked again while it is on screen is answered as a box closed
// without a choice, never with its default button.
TEST(MessageBoxes, AQuestionAskedAgainWhileOnScreenIsDeclined)
{
    struct Case {
        MessageButtons buttons;
        MessageAnswer declined;
    };
    for (const Case& c : {Case{MessageButtons::Ok, MessageAnswer::Ok}, Case{MessageButtons::OkCancel, MessageAnswer::Cancel},
                          Case{MessageButtons::YesNo, MessageAnswer::No},
                          Case{MessageButtons::YesNoCancel, MessageAnswer::Cancel},
                          Case{MessageButtons::RetryCancel, MessageAnswer::Cancel},
                          Case{MessageButtons::AbortRetryIgnore, MessageAnswer::Abort}}) {
        ReentrantMessages messages;
        MessageAnswer again = MessageAnswer::Retry;
        messages.whileShown = [&] { again = ShowMessage("Go on?", MessageIcon::Question, c.buttons); };
        ShowMessage("Go on?", MessageIcon::Question, c.buttons);
        EXPECT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(again, c.declined);
    }
}

// A box queued from a callback waits for the event loop: the caller goes on
// at once, the same box waiting is not queued twice, and once shown it may be
// queued again. Without an event loop it is shown at once.
TEST(MessageBoxes, AQueuedBoxWaitsForTheEventLoopAndIsNotQueuedTwice)
{
    test::RecordingMessageService messages;
    {
        test::HeldMessageQueue eventLoop;
        QueueMessage("CTS Timeout.", MessageIcon::Exclamation, "Com Port Error");
        QueueMessage("CTS Timeout.", MessageIcon::Exclamation, "Com Port Error");
        QueueMessage("CTS Timeout.", MessageIcon::Exclamation, "Other");
        EXPECT_TRUE(messages.messages.empty());
        eventLoop.Run();
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"CTS Timeout.", "CTS Timeout."}));
        EXPECT_EQ(messages.messages[0],
                  (Message{"CTS Timeout.", "Com Port Error", MessageIcon::Exclamation, MessageButtons::Ok, 0}));
        QueueMessage("CTS Timeout.", MessageIcon::Exclamation, "Com Port Error");
        eventLoop.Run();
        EXPECT_EQ(messages.messages.size(), 3u);
    }
    QueueMessage("Done");
    EXPECT_EQ(messages.Texts().back(), "Done");
    EXPECT_EQ(messages.messages.back().title, kDefaultMessageTitle);
}

} // namespace
} // namespace zelt
