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

// Inside a tick, a port's event or a peer's request, a box with only OK waits
// for the event loop, one event a box, and the caller goes on as after its
// OK; the same box is not queued twice; boxes a hold ends meanwhile wait too.
// A question asked meanwhile shows the waiting boxes first, in order, then
// itself.
TEST(QueuedBoxes, OkBoxesAskedInsideACallbackAreShownFromTheEventLoop)
{
    test::RecordingMessageService messages;
    test::HeldMessageQueue loop;
    {
        MessageQueueScope callback;
        EXPECT_EQ(ShowMessage("DCD Timeout.", MessageIcon::Exclamation, MessageButtons::Ok, "Com Port Error"),
                  MessageAnswer::Ok);
        QueueMessage("DCD Timeout.", MessageIcon::Exclamation, "Com Port Error"); // waiting already
        ShowMessage("DCD Timeout.");                                              // another title
        {
            MessageHold opening;
            ShowMessage("Held");
        }
        EXPECT_TRUE(messages.messages.empty());
        messages.answers = {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::No};
        EXPECT_EQ(ShowMessage("Save?", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"DCD Timeout.", "DCD Timeout.", "Held", "Save?"}));
    }
    EXPECT_EQ(messages.messages[0],
              (Message{"DCD Timeout.", "Com Port Error", MessageIcon::Exclamation, MessageButtons::Ok, 0}));
    EXPECT_EQ(messages.messages[1].title, kDefaultMessageTitle);
    loop.Run(); // nothing is left to show
    EXPECT_EQ(messages.messages.size(), 4u);

    // Outside a callback a box is shown at once, after the boxes waiting.
    // A queued box's caller hears when it has been answered.
    messages.messages.clear();
    std::vector<std::string> answered;
    QueueMessage("DCD Timeout.", MessageIcon::Exclamation, "Com Port Error", [&] {
        answered.push_back("first after " + messages.Texts().back());
    });
    QueueMessage("DCD Timeout.", MessageIcon::Exclamation, "Com Port Error", [&] { answered.push_back("again"); });
    EXPECT_EQ(answered, (std::vector<std::string>{"again"})); // not queued: at once
    ShowMessage("Now");
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"DCD Timeout.", "Now"}));
    EXPECT_EQ(answered, (std::vector<std::string>{"again", "first after DCD Timeout."}));
    loop.Run();
    EXPECT_EQ(messages.messages.size(), 2u);
}

// A box whose turn comes while another box is up waits until that one is
// answered; so does a box with only OK asked for then. Each comes in an event
// of its own, in the order asked.
TEST(QueuedBoxes, AWaitingBoxWaitsWhileAnotherBoxIsUp)
{
    test::RecordingMessageService messages;
    test::HeldMessageQueue loop;
    {
        MessageQueueScope callback;
        ShowMessage("First");
    }
    size_t queuedWhileUp = 0;
    messages.whileShown = [&](const Message& message) {
        if (message.text != "Go on?") return;
        {
            MessageQueueScope callback;
            ShowMessage("Second");
        }
        ShowMessage("Third"); // outside a callback, but a box is up
        loop.Run();           // the event loop of the box: no turn while it is up
        queuedWhileUp = loop.queued.size();
    };
    // Shown at once, after "First"; "Second" and "Third" wait for its answer.
    EXPECT_EQ(ShowMessage("Go on?", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"First", "Go on?"}));
    EXPECT_EQ(queuedWhileUp, 0u);
    loop.Run();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"First", "Go on?", "Second"}));
    loop.Run();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"First", "Go on?", "Second", "Third"}));
    EXPECT_TRUE(loop.queued.empty());
}

// The boxes still waiting when the poster goes (the program's end, after its
// event loop has stopped) are shown then, in order; a turn posted to the old
// poster shows nothing twice.
TEST(QueuedBoxes, TheBoxesLeftWaitingAtTheEndAreShown)
{
    test::RecordingMessageService messages;
    std::vector<std::function<void()>> stale;
    {
        test::HeldMessageQueue loop;
        MessageQueueScope callback;
        ShowMessage("Could not close the port.");
        QueueMessage("Unable to Connect to auto!");
        stale = std::move(loop.queued);
    }
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Could not close the port.", "Unable to Connect to auto!"}));
    for (auto& turn : stale) turn();
    EXPECT_EQ(messages.messages.size(), 2u);
}

// Without an event loop to post to, the boxes are shown at once.
TEST(QueuedBoxes, WithoutAPosterTheBoxesAreShownAtOnce)
{
    test::RecordingMessageService messages;
    MessageQueueScope callback;
    QueueMessage("One");
    ShowMessage("Two");
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"One", "Two"}));
}

// Of one peer's boxes, those that differ only in their numbers are one while
// one of them waits or is up; another peer's, and the boxes of work that is
// no peer's (a tick, a step of the window's own), are each shown, in order.
TEST(QueuedBoxes, APeersBoxesOfOneKindAreOneWhileOneWaitsOrIsUp)
{
    test::RecordingMessageService messages;
    test::HeldMessageQueue loop;
    const auto ask = [](const std::string& peer, const std::string& text) {
        MessageQueueScope request(peer);
        ShowMessage(text);
    };
    ask("peer 1", "The line holds 300 bytes.");
    ask("peer 1", "The line holds 301 bytes.");  // of the first one's kind
    ask("peer 1", "The line holds 3 lines.");     // another kind
    ask("peer 2", "The line holds 302 bytes.");  // another peer
    {
        MessageQueueScope tick;
        ShowMessage("Codec Value for -90: 419");
        ShowMessage("Codec Value for -80: 455");
    }
    messages.whileShown = [&](const Message& message) {
        if (message.text == "The line holds 300 bytes.") ask("peer 1", "The line holds 303 bytes."); // it is up
    };
    while (!loop.queued.empty()) loop.Run();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"The line holds 300 bytes.", "The line holds 3 lines.",
                                                          "The line holds 302 bytes.", "Codec Value for -90: 419",
                                                          "Codec Value for -80: 455"}));
    // Once it has been answered, the kind comes on screen again.
    ask("peer 1", "The line holds 304 bytes.");
    loop.Run();
    EXPECT_EQ(messages.Texts().back(), "The line holds 304 bytes.");
}

// Once the program is ending, no box waits for a click: the boxes waiting,
// and those asked for then, go to standard error with their titles; a
// question answers as closed without a choice. Only the end-of-run report is
// still shown.
TEST(QueuedBoxes, AsTheProgramEndsBoxesGoToStandardErrorSaveTheEndOfRunReport)
{
    test::RecordingMessageService messages;
    test::HeldMessageQueue loop;
    {
        MessageQueueScope tick;
        ShowMessage("Waiting", MessageIcon::None, MessageButtons::Ok, "Port Error");
    }
    bool answered = false;
    testing::internal::CaptureStderr();
    {
        UnattendedEnd ending;
        QueueMessage("Queued", MessageIcon::None, {}, [&] { answered = true; });
        EXPECT_EQ(ShowMessage("Save?", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
        EXPECT_EQ(InputBox("Serial number?"), "");
        ShowEndOfRunMessage("The settings could not be saved.", MessageIcon::Exclamation);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Port Error: Waiting\nZELT: Queued\nZELT: Save?\nZELT: Serial number?\n");
    EXPECT_TRUE(answered);
    loop.Run();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The settings could not be saved."});
}

} // namespace
} // namespace zelt
