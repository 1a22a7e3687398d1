#include "core/messageservice.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <unordered_map>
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
int queueScopes = 0;
// The callback being handled, innermost (none outside callbacks).
const MessageQueueScope* innermostScope = nullptr;
// The program is ending: no box waits for a click.
int endings = 0;
MessagePoster poster;
// Changes with the poster: a turn posted to an earlier one is spent.
unsigned posterGeneration = 0;

// A box with only OK waiting for its turn, in the order the boxes were asked
// for. A held box (asked for while a hold lives) waits, with the boxes behind
// it, until the last hold ends.
struct WaitingBox {
    Message message;
    std::function<void()> answered;
    bool held = false;
    // Its text and title as one key (see TextKey), and the peer's kind of
    // box (see KindOf; empty for any other box).
    std::string textKey;
    std::string kind;
};
std::deque<WaitingBox> waitingBoxes;
// How many boxes of each text and title wait, beside the line: a box already
// waiting is found at once, however long the line.
std::unordered_map<std::string, int> waitingTexts;
// How many boxes of each peer's kind wait or are on screen.
std::unordered_map<std::string, int> peerKinds;
// Every box on screen: messages and input boxes.
int boxesUp = 0;
// A turn of the waiting boxes is posted and has not run yet.
bool turnPosted = false;

bool Queues() { return queueScopes > 0 && poster; }

std::string TextKey(const Message& message) { return message.title + '\0' + message.text; }

// A peer's kind of box: the peer, the title and the text with each run of
// digits as one "#", so that texts that differ only in their numbers are of
// one kind. Empty outside the handling of a peer's request.
std::string KindOf(const Message& message)
{
    if (innermostScope == nullptr || innermostScope->Peer().empty()) return {};
    std::string kind = innermostScope->Peer() + '\0' + message.title + '\0';
    kind.reserve(kind.size() + message.text.size());
    bool inNumber = false;
    for (char c : message.text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) {
            kind += c;
        } else if (!inNumber) {
            kind += '#';
        }
        inNumber = digit;
    }
    return kind;
}

// One more box of the key. A count that could not be kept only lets a
// duplicate in.
void CountIn(std::unordered_map<std::string, int>& counts, const std::string& key)
{
    if (key.empty()) return;
    try {
        ++counts[key];
    } catch (...) {
    }
}

void CountOut(std::unordered_map<std::string, int>& counts, const std::string& key)
{
    const auto it = key.empty() ? counts.end() : counts.find(key);
    if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

void RunAnswered(const std::function<void()>& answered)
{
    try {
        if (answered) answered();
    } catch (...) {
    }
}

// Counts a box while it is on screen; once the last one is answered, the
// boxes waiting meanwhile get their turn.
class BoxUp {
public:
    BoxUp() { ++boxesUp; }
    ~BoxUp();
    BoxUp(const BoxUp&) = delete;
    BoxUp& operator=(const BoxUp&) = delete;
};

MessageAnswer ShowNow(const Message& message)
{
    // A box waits in an event loop of its own, where a timer or a port can ask
    // for the very same box again: one of them on screen is enough.
    if (OnScreen::Shows(message)) return DeclinedAnswer(message.buttons);
    try {
        BoxUp up;
        OnScreen onScreen(message);
        return CurrentMessageService().Show(message);
    } catch (...) {
        return ButtonAnswer(message.buttons, message.defaultButton);
    }
}

// A box the program ending leaves no time for: written to standard error
// with its title, answered as closed without a choice.
MessageAnswer WriteOut(const Message& message)
{
    try {
        fallbackService.Show(message);
    } catch (...) {
    }
    return DeclinedAnswer(message.buttons);
}

WaitingBox TakeFirstWaiting()
{
    WaitingBox box = std::move(waitingBoxes.front());
    waitingBoxes.pop_front();
    CountOut(waitingTexts, box.textKey);
    return box;
}

// Shows the first waiting box, then tells its caller.
void ShowFirstWaiting()
{
    WaitingBox box = TakeFirstWaiting();
    ShowNow(box.message);
    // The peer's kind is free again once its box has been answered.
    CountOut(peerKinds, box.kind);
    RunAnswered(box.answered);
}

// Writes every waiting box out, in order.
void WriteOutWaiting()
{
    while (!waitingBoxes.empty()) {
        WaitingBox box = TakeFirstWaiting();
        WriteOut(box.message);
        CountOut(peerKinds, box.kind);
        RunAnswered(box.answered);
    }
}

void TakeTurn(unsigned generation);

// Posts a turn of the waiting boxes unless one is posted; false when it
// could not be posted.
bool PostTurn()
{
    if (turnPosted) return true;
    if (!poster) return false;
    // Marked before it is posted: a poster may run the turn at once.
    turnPosted = true;
    try {
        const unsigned generation = posterGeneration;
        poster([generation] { TakeTurn(generation); });
        return true;
    } catch (...) {
        turnPosted = false;
        return false;
    }
}

bool NextMayShow() { return !waitingBoxes.empty() && !(waitingBoxes.front().held && holds > 0); }

// One box a turn, each in an event of its own; none while another box is up
// (its answer gives the next turn).
void TakeTurn(unsigned generation)
{
    if (generation != posterGeneration) return;
    turnPosted = false;
    if (boxesUp > 0 || !NextMayShow()) return;
    ShowFirstWaiting();
    if (boxesUp == 0 && NextMayShow()) PostTurn();
}

BoxUp::~BoxUp()
{
    if (--boxesUp == 0 && NextMayShow()) PostTurn();
}

// Shows the boxes waiting, in order, before a box that is shown at once; not
// while another box is up, unless nothing could show them later.
void ShowWaitingFirst()
{
    while (!waitingBoxes.empty() && (boxesUp == 0 || !poster)) ShowFirstWaiting();
}

// Puts an OK box in line; `answered` runs once it has been answered. False
// when it could not be put in line.
bool Enqueue(const Message& message, std::function<void()> answered, bool held)
{
    std::string textKey;
    std::string kind;
    bool enough = false;
    try {
        textKey = TextKey(message);
        kind = KindOf(message);
        // The same box waiting, or on screen, is enough; so is, of one
        // peer's boxes, one of the same kind.
        enough = waitingTexts.contains(textKey) || OnScreen::Shows(message) ||
                 (!kind.empty() && peerKinds.contains(kind));
    } catch (...) {
        return false;
    }
    if (enough) {
        RunAnswered(answered);
        return true;
    }
    try {
        waitingBoxes.push_back(WaitingBox{message, std::move(answered), held, std::move(textKey), std::move(kind)});
    } catch (...) {
        return false;
    }
    CountIn(waitingTexts, waitingBoxes.back().textKey);
    CountIn(peerKinds, waitingBoxes.back().kind);
    if (held || PostTurn()) return true;
    CountOut(waitingTexts, waitingBoxes.back().textKey);
    CountOut(peerKinds, waitingBoxes.back().kind);
    waitingBoxes.pop_back();
    return false;
}

} // namespace

MessageHold::MessageHold() { ++holds; }

MessageHold::~MessageHold()
{
    if (--holds != 0) return;
    try {
        if (poster && (Queues() || boxesUp > 0)) {
            if (NextMayShow()) PostTurn();
        } else {
            ShowWaitingFirst();
        }
    } catch (...) {
    }
}

MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons, const std::string& title,
                          int defaultButton)
{
    Message message{text, title.empty() ? std::string(kDefaultMessageTitle) : title, icon, buttons, defaultButton};
    if (endings > 0) return WriteOut(message);
    if (buttons == MessageButtons::Ok) {
        if (holds > 0 && Enqueue(message, {}, true)) return MessageAnswer::Ok;
        // Inside a callback, or while another box is up: in line.
        if (poster && (queueScopes > 0 || boxesUp > 0) && Enqueue(message, {}, false)) return MessageAnswer::Ok;
    }
    ShowWaitingFirst();
    return ShowNow(message);
}

void SetMessagePoster(MessagePoster newPoster)
{
    poster = std::move(newPoster);
    ++posterGeneration;
    turnPosted = false;
    if (waitingBoxes.empty()) return;
    // The boxes still waiting: to the new poster, or, with none (the
    // program's end), shown now.
    if (!poster) {
        ShowWaitingFirst();
    } else if (boxesUp == 0 && NextMayShow()) {
        PostTurn();
    }
}

void QueueMessage(const std::string& text, MessageIcon icon, const std::string& title,
                  std::function<void()> answered)
{
    const Message message{text, title.empty() ? std::string(kDefaultMessageTitle) : title, icon, MessageButtons::Ok, 0};
    if (endings > 0) {
        WriteOut(message);
        RunAnswered(answered);
        return;
    }
    if (poster && Enqueue(message, answered, false)) return;
    ShowMessage(text, icon, MessageButtons::Ok, title);
    RunAnswered(answered);
}

MessageQueueScope::MessageQueueScope(std::string peer) noexcept : peer_(std::move(peer)), outer_(innermostScope)
{
    ++queueScopes;
    innermostScope = this;
}

MessageQueueScope::~MessageQueueScope()
{
    --queueScopes;
    innermostScope = outer_;
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& defaultText)
{
    try {
        const std::string shownTitle = title.empty() ? std::string(kDefaultMessageTitle) : title;
        if (endings > 0) {
            WriteOut(Message{prompt, shownTitle});
            return {};
        }
        ShowWaitingFirst();
        BoxUp up;
        return CurrentMessageService().Input(prompt, shownTitle, defaultText);
    } catch (...) {
        return {};
    }
}

UnattendedEnd::UnattendedEnd()
{
    if (endings++ == 0) WriteOutWaiting();
}

UnattendedEnd::~UnattendedEnd() { --endings; }

void ShowEndOfRunMessage(const std::string& text, MessageIcon icon)
{
    if (endings == 0) {
        ShowMessage(text, icon);
        return;
    }
    ShowNow(Message{text, kDefaultMessageTitle, icon, MessageButtons::Ok, 0});
}

} // namespace zelt
