/*
 * Links a destination to an item of a server's source, by direct calls inside the program or
 * through the installed transport to another one. A conversation is opened, given its topic by
 * Initiate and subscribed by Advise; after that ItemChanged pushes each new text through the
 * channel to the destination's callback. Sources, peers and callbacks can call back in at nearly
 * every step, so the state is brought up to date before others are told, and a channel in use is
 * set aside, not destroyed.
 */
#include "platform/locallink.h"

#include <string>
#include <utility>

namespace zelt {

namespace {

// Neither pointer is owned. A server clears its own here when it is destroyed; the transport's
// changes only through SetProgramLink.
LinkServer* programServer = nullptr;
LinkTransport* programTransport = nullptr;

LinkMessage Refusal(std::string reason) { return {LinkOp::Refuse, {}, std::move(reason)}; }

// "5 seconds", "1 second", "1500 milliseconds".
std::string TimeText(std::chrono::milliseconds time)
{
    const auto count = time.count();
    if (count % 1000 != 0) return std::to_string(count) + " milliseconds";
    return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
}
LinkMessage Answer(std::string text = {}) { return {LinkOp::Reply, {}, std::move(text)}; }

// An in-process conversation: the requests are the server's calls, what the
// server sends unasked arrives at once.
class LocalChannel : public LinkChannel, public LinkPeer {
public:
    // The server keeps a pointer to this channel as its peer until the conversation ends.
    explicit LocalChannel(LinkServer& server) : server_(&server) { id_ = server.Open(*this); }
    ~LocalChannel() override
    {
        // A null server_ means the conversation has ended from either side, and the server may
        // itself be gone.
        if (server_ != nullptr) server_->Close(id_);
    }

    std::optional<LinkMessage> Call(const LinkMessage& request) override
    {
        if (server_ == nullptr) return std::nullopt;
        if (request.op == LinkOp::Terminate) {
            // Detached before the close, so a call that comes back through LinkClose finds the
            // channel ended and the destructor does not close it again.
            LinkServer* server = std::exchange(server_, nullptr);
            server->Close(id_);
            return Answer();
        }
        return server_->Handle(id_, request);
    }

    void Deliver(const LinkMessage& message) override
    {
        // The server has ended the conversation: nothing more goes to it.
        if (message.op == LinkOp::Terminate) server_ = nullptr;
        if (onMessage) onMessage(message);
    }

private:
    LinkServer* server_;
    int64_t id_ = 0;
};

} // namespace

// --- the server ---

LinkServer::LinkServer(std::string service) : service_(std::move(service)) {}

LinkServer::~LinkServer()
{
    // The peers are copied and the conversations cleared before anyone is told, so a peer that
    // calls back finds its conversation ended. The sources get no LinkClose from here.
    std::vector<LinkPeer*> peers;
    for (auto& [id, conversation] : conversations_) peers.push_back(conversation.peer);
    conversations_.clear();
    for (LinkPeer* peer : peers) peer->Deliver({LinkOp::Terminate, {}, {}});
    if (programServer == this) programServer = nullptr;
}

bool LinkServer::AddTopic(const std::string& topic, LinkSource& source)
{
    if (!IsValidLinkName(topic)) return false;
    // Several sources may share a topic, and the first one added answers for it. The others wait
    // in order: with A and B added, removing A makes B the source. Adding the same source twice
    // changes nothing and still succeeds.
    std::vector<LinkSource*>& sources = topics_[topic];
    for (LinkSource* each : sources)
        if (each == &source) return true;
    sources.push_back(&source);
    return true;
}

void LinkServer::RemoveSource(LinkSource& source)
{
    for (auto it = topics_.begin(); it != topics_.end();) {
        std::erase(it->second, &source);
        it = it->second.empty() ? topics_.erase(it) : std::next(it);
    }
    // The topics are already updated, so a conversation is ended only when no other source is left
    // for its topic. One that has no topic yet stays open. Peers are told last, when neither map
    // is being walked.
    std::vector<LinkPeer*> peers;
    for (auto it = conversations_.begin(); it != conversations_.end();) {
        if (SourceOf(it->second.topic) == nullptr && !it->second.topic.empty()) {
            peers.push_back(it->second.peer);
            it = conversations_.erase(it);
        } else {
            ++it;
        }
    }
    for (LinkPeer* peer : peers) peer->Deliver({LinkOp::Terminate, {}, {}});
}

LinkSource* LinkServer::SourceOf(const std::string& topic) const
{
    const auto it = topics_.find(topic);
    return it == topics_.end() || it->second.empty() ? nullptr : it->second.front();
}

// Sends the item's text to the conversations that advised it, but only where it differs from the
// text they last got. A peer that holds "5" hears nothing of another "5"; a "6" is stored first
// and then sent, so a nested call with the same text sends nothing twice. An item without text is
// not announced.
void LinkServer::ItemChanged(LinkSource& source, const std::string& item)
{
    const std::optional<std::string> text = source.LinkItemText(item);
    if (!text) return;
    std::vector<std::pair<int64_t, LinkPeer*>> peers;
    for (auto& [id, conversation] : conversations_) {
        if (SourceOf(conversation.topic) != &source) continue;
        const auto advised = conversation.advised.find(item);
        if (advised == conversation.advised.end() || advised->second == *text) continue;
        advised->second = *text;
        peers.emplace_back(id, conversation.peer);
    }
    // A peer may end its conversation while it is told: each is looked up
    // again before it is told.
    for (const auto& [id, peer] : peers)
        if (conversations_.contains(id)) peer->Deliver({LinkOp::Data, item, *text});
}

int64_t LinkServer::Open(LinkPeer& peer)
{
    // Numbers are not used again, so a late request with an old id cannot reach a newer
    // conversation.
    const int64_t id = nextConversation_++;
    conversations_[id].peer = &peer;
    return id;
}

LinkMessage LinkServer::Handle(int64_t id, const LinkMessage& request)
{
    const auto it = conversations_.find(id);
    if (it == conversations_.end()) return Refusal("The conversation has ended.");
    Conversation& conversation = it->second;
    if (request.op == LinkOp::Terminate) {
        Close(id);
        return Answer();
    }
    // A conversation takes its topic once and keeps it. A refused Initiate leaves the topic empty,
    // so another name may be tried.
    if (request.op == LinkOp::Initiate) {
        if (!conversation.topic.empty()) return Refusal("The conversation already has a topic.");
        if (!IsValidLinkName(request.name)) return Refusal("Not a valid topic name.");
        if (SourceOf(request.name) == nullptr) return Refusal("No topic " + request.name + ".");
        conversation.topic = request.name;
        return Answer();
    }
    LinkSource* source = SourceOf(conversation.topic);
    if (source == nullptr) return Refusal("No topic.");
    switch (request.op) {
    case LinkOp::Request:
    case LinkOp::Advise: {
        if (!IsValidLinkName(request.name)) return Refusal("Not a valid item name.");
        std::optional<std::string> text = source->LinkItemText(request.name);
        if (!text) return Refusal("No item " + request.name + ".");
        // The text sent in the answer is also remembered as the last one told, so the first Data
        // follows only when the item really changes.
        if (request.op == LinkOp::Advise) conversation.advised[request.name] = *text;
        return Answer(std::move(*text));
    }
    case LinkOp::Unadvise:
        conversation.advised.erase(request.name);
        return Answer();
    case LinkOp::Execute: {
        // The window may end conversations while it handles the string.
        const std::optional<std::string> refusal = source->LinkExecute(request.text, id);
        // No value is success; an empty string is a refusal without a reason and gets a stock one.
        // The conversation is not touched after LinkExecute, as it may be gone.
        if (!refusal) return Answer();
        return Refusal(refusal->empty() ? "The execute string was refused." : *refusal);
    }
    default:
        return Refusal("Not a request.");
    }
}

void LinkServer::Close(int64_t id)
{
    const auto it = conversations_.find(id);
    if (it == conversations_.end()) return;
    // The source is found before the erase, because the topic goes with the entry. LinkClose comes
    // after it, so a source that closes the same id again does nothing.
    LinkSource* source = it->second.topic.empty() ? nullptr : SourceOf(it->second.topic);
    conversations_.erase(it);
    if (source != nullptr) source->LinkClose(id);
}

bool LinkServer::Present(int64_t id) const
{
    const auto it = conversations_.find(id);
    return it != conversations_.end() && it->second.peer->Present();
}

std::unique_ptr<LinkChannel> LinkServer::ConnectLocal() { return std::make_unique<LocalChannel>(*this); }

// --- transports ---

void InProcessLinkTransport::Remove(LinkServer& server)
{
    const auto it = servers_.find(server.Service());
    // Another server may be registered under the same name by now; that one stays.
    if (it != servers_.end() && it->second == &server) servers_.erase(it);
}

std::unique_ptr<LinkChannel> InProcessLinkTransport::Connect(const std::string& service, std::string& error,
                                                             std::optional<LinkClock::time_point> /*deadline*/)
{
    const auto it = servers_.find(service);
    if (it == servers_.end()) {
        error = "The program " + service + " is not running.";
        return nullptr;
    }
    return it->second->ConnectLocal();
}

void SetProgramLink(LinkServer* server, LinkTransport* transport)
{
    programServer = server;
    programTransport = transport;
}

LinkServer* ProgramLinkServer() { return programServer; }

std::chrono::milliseconds ProgramLinkMakeTime()
{
    return programTransport != nullptr ? programTransport->LinkMakeTime() : kLinkMakeTime;
}

std::unique_ptr<LinkChannel> OpenLinkConversation(const std::string& service, const std::string& topic,
                                                  std::string& error, std::optional<LinkClock::time_point> deadline)
{
    if (!IsValidLinkName(service) || !IsValidLinkName(topic)) {
        error = "Not a valid application or topic name.";
        return nullptr;
    }
    std::unique_ptr<LinkChannel> channel;
    // The program's own service is reached directly, even when a transport is installed.
    if (programServer != nullptr && programServer->Service() == service) {
        channel = programServer->ConnectLocal();
    } else if (programTransport != nullptr) {
        channel = programTransport->Connect(service, error, deadline);
    } else {
        error = "The link to other programs is not available.";
    }
    if (channel == nullptr) return nullptr;
    const std::optional<LinkMessage> answer = channel->Call({LinkOp::Initiate, topic, {}});
    // No answer at all and a refusal both fail; a refusal passes on its own text. The channel is
    // destroyed on return.
    if (!answer || answer->op != LinkOp::Reply) {
        error = answer ? answer->text : "The program " + service + " did not answer.";
        return nullptr;
    }
    return channel;
}

// Without a bar find gives npos and the whole text is returned: "App|Main" and "App" both give
// "App".
std::string TextBeforeBar(const std::string& topic) { return topic.substr(0, topic.find('|')); }

// --- a label's link ---

LinkDestination::LinkDestination(std::function<void(const std::string&)> onText, std::function<void()> onClosed)
    : onText_(std::move(onText)), onClosed_(std::move(onClosed))
{
}

LinkDestination::~LinkDestination()
{
    if (!channel_) return;
    // The handler captures this object, so it is taken off before the Terminate, and nothing can
    // arrive during destruction.
    channel_->onMessage = nullptr;
    channel_->Call({LinkOp::Terminate, {}, {}});
}

void LinkDestination::Drop()
{
    if (!channel_) return;
    // It may be the channel whose message is being handled: it is kept
    // until nothing of it is on the stack.
    dead_.push_back(std::move(channel_));
}

void LinkDestination::ReleaseDead()
{
    // depth_ counts the channel calls and callbacks now running. Above zero, one of them may still
    // be inside a dropped channel, so the release waits for a later call at depth zero.
    if (depth_ == 0) dead_.clear();
}

bool LinkDestination::SetLinkMode(int mode, std::string* error,
                                  const LinkStillWanted& stillWanted)
{
    std::string reason;
    const bool made = MakeLink(mode, reason, stillWanted);
    if (!made && error != nullptr) *error = reason;
    ReleaseDead();
    return made;
}

bool LinkDestination::MakeLink(int mode, std::string& reason,
                               const LinkStillWanted& stillWanted)
{
    if (mode == 0) {
        // A link being made below is not kept.
        if (making_) dropWhileMaking_ = true;
        if (channel_) {
            // With the handler off, a link dropped from this side does not report itself through
            // onClosed_.
            channel_->onMessage = nullptr;
            channel_->Call({LinkOp::Terminate, {}, {}});
            Drop();
        }
        return true;
    }
    // A live link is kept whatever the name fields now hold; to link to other names, set mode 0
    // first.
    if (channel_) return true;
    if (making_) {
        reason = "Another link is being made.";
        return false;
    }
    late_ = false;
    // The first bar divides the topic: "Prog|Main" asks the application "Prog" for its topic
    // "Main".
    const size_t bar = linkTopic.find('|');
    if (bar == std::string::npos) {
        reason = "The link topic names no application.";
        return false;
    }
    if (!IsValidLinkName(linkItem)) {
        reason = "Not a valid item name.";
        return false;
    }
    // The names are the link's own: while the other program is waited for,
    // the event loop runs and the fields may be given others.
    const std::string topic = linkTopic;
    const std::string item = linkItem;
    const std::string application = topic.substr(0, bar);
    // One deadline for the whole of it: the connection, the topic and the
    // item's first text.
    const std::chrono::milliseconds allowed = ProgramLinkMakeTime();
    const LinkClock::time_point deadline = LinkClock::now() + allowed;
    making_ = true;
    dropWhileMaking_ = false;
    ++depth_;
    std::unique_ptr<LinkChannel> channel = OpenLinkConversation(application, topic.substr(bar + 1), reason, deadline);
    std::optional<LinkMessage> answer;
    // One request both subscribes to the item and brings its first text.
    if (channel != nullptr) answer = channel->Call({LinkOp::Advise, item, {}});
    --depth_;
    making_ = false;
    // What the link was for may have gone while it waited (the window, the
    // peer that asked, the program), or the link was dropped meanwhile: it
    // is not kept, and not reported made.
    std::optional<std::string> unwanted = stillWanted ? stillWanted() : std::nullopt;
    // The flag is cleared in any case, but the reason given by stillWanted goes first.
    if (std::exchange(dropWhileMaking_, false) && !unwanted) unwanted = "The link was dropped while it was being made.";
    if (unwanted) {
        if (channel != nullptr) channel->Call({LinkOp::Terminate, {}, {}});
        reason = *unwanted;
        return false;
    }
    const bool made = channel != nullptr && answer && answer->op == LinkOp::Reply;
    if (!made) {
        // Lateness is reported only when the deadline has passed and the item was not refused.
        // With 5 seconds allowed, silence gives "did not answer within 5 seconds", while a refusal
        // that comes just after them keeps its own text. When there is no channel and time is
        // left, the reason is the one OpenLinkConversation wrote.
        if (LinkClock::now() >= deadline && !(answer && answer->op == LinkOp::Refuse)) {
            late_ = true;
            reason = "The program " + application + " did not answer within " + TimeText(allowed) + ".";
        } else if (channel != nullptr) {
            reason = answer ? answer->text : "The program did not answer.";
        }
        if (channel != nullptr) channel->Call({LinkOp::Terminate, {}, {}});
        return false;
    }
    // Requests of the link from now on wait as long as each may.
    channel->SetDeadline(std::nullopt);
    // The names that were really linked are put back, since Received compares each message with
    // linkItem.
    linkTopic = topic;
    linkItem = item;
    channel->onMessage = [this](const LinkMessage& message) { Received(message); };
    channel_ = std::move(channel);
    // The item's text at once, with the link up.
    ++depth_;
    // The callback may drop the link it is told of. The raised depth_ keeps the channel until
    // SetLinkMode releases it, and the link still counts as made.
    if (onText_) onText_(answer->text);
    --depth_;
    return true;
}

void LinkDestination::Clear()
{
    // This also abandons a link that is still being made, so MakeLink does not write its names
    // back over the cleared fields.
    SetLinkMode(0);
    linkTopic.clear();
    linkItem.clear();
}

bool LinkDestination::LinkExecute(const std::string& command, std::string* error)
{
    if (!channel_) {
        if (error != nullptr) *error = "No link.";
        return false;
    }
    ++depth_;
    // A message handled during the call may drop the link. The channel then moves to dead_ and
    // lives on until the call has returned.
    const std::optional<LinkMessage> answer = channel_->Call({LinkOp::Execute, {}, command});
    --depth_;
    ReleaseDead();
    if (answer && answer->op == LinkOp::Reply) return true;
    if (error != nullptr) *error = answer ? answer->text : "The program did not answer.";
    return false;
}

void LinkDestination::Received(const LinkMessage& message)
{
    ++depth_;
    if (message.op == LinkOp::Data && message.name == linkItem) {
        if (onText_) onText_(message.text);
    } else if (message.op == LinkOp::Terminate) {
        // Dropped before onClosed_ runs, so the callback finds no link and may make a new one at
        // once. No Terminate goes back, as the other side has already ended the conversation.
        Drop();
        if (onClosed_) onClosed_();
    }
    --depth_;
    // The channel that delivered the message is still on the stack: what
    // was dropped goes at the next request of the window.
}

} // namespace zelt
