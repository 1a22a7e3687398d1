// The local link between programs on this PC, in place of dynamic data
// exchange. A program serves topics under its service name (the program's
// name, "zelt"); each topic belongs to a window (a LinkSource), whose labels
// are the topic's items by control name. A peer opens a conversation with a
// topic and then asks for an item once (request), asks to be told of every
// change of an item (advise: its text at once, then each new text in order),
// or sends an execute string, which the window accepts or refuses. A window
// is told when a peer ends a conversation with its topic.
//
// The other way, a window's label links to another program's item
// (LinkDestination: link topic "app|topic", link item, link mode 0 none or 1
// automatic) and can send that program an execute string.
//
// The program's own service is reached in-process; other programs through
// the installed transport (the local socket in the program, an in-process
// registry in tests).
#pragma once

#include "comm/linkmessage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zelt {

// What a window offers under its topic.
class LinkSource {
public:
    virtual ~LinkSource() = default;
    // The text of the item named; nullopt when the window has no such item.
    virtual std::optional<std::string> LinkItemText(const std::string& item) const = 0;
    // An execute string from a peer (the conversation that sent it): nullopt
    // when it is accepted, else the reason it is refused, which the peer is
    // told (an empty reason: "The execute string was refused.").
    virtual std::optional<std::string> LinkExecute(const std::string& command, int64_t conversation) = 0;
    // A peer ended its conversation with the topic.
    virtual void LinkClose(int64_t conversation) = 0;
};

// The clock of the link's deadlines.
using LinkClock = std::chrono::steady_clock;

// The time a link to another program's item may take to be made, as a whole:
// the connection, the topic and the item's first text.
inline constexpr std::chrono::milliseconds kLinkMakeTime{5000};

// The client end of one conversation.
class LinkChannel {
public:
    virtual ~LinkChannel() = default;
    // Sends a request and returns the answer (Reply or Refuse); nullopt when
    // the peer is gone or did not answer (in time). A request asked for while
    // another of the channel waits for its answer gets nullopt at once.
    virtual std::optional<LinkMessage> Call(const LinkMessage& request) = 0;
    // From now on a request whose answer has not come by `deadline` is given
    // up, however long it could wait otherwise; nullopt lifts it. A channel
    // that answers at once has no use for it.
    virtual void SetDeadline(std::optional<LinkClock::time_point> deadline) { (void)deadline; }
    // What the server sends unasked: Data and Terminate.
    std::function<void(const LinkMessage&)> onMessage;
};

// Where the server side of a conversation sends what it sends unasked.
class LinkPeer {
public:
    virtual ~LinkPeer() = default;
    virtual void Deliver(const LinkMessage& message) = 0;
    // The peer is still there to be answered: false once it has gone, even
    // while one of its requests is still being handled.
    virtual bool Present() const { return true; }
};

// One program's topics and the conversations with them.
class LinkServer {
public:
    explicit LinkServer(std::string service);
    ~LinkServer();
    LinkServer(const LinkServer&) = delete;
    LinkServer& operator=(const LinkServer&) = delete;

    const std::string& Service() const { return service_; }

    // A window's topic. A topic already served by another window keeps that
    // window; this one takes over when that one leaves. False for a bad name.
    bool AddTopic(const std::string& topic, LinkSource& source);
    // The window leaves: its conversations end (peers are told).
    void RemoveSource(LinkSource& source);
    // An item of the window has a new text: each peer that advises it gets
    // the text when it differs from the last one it got, in the order of
    // the changes.
    void ItemChanged(LinkSource& source, const std::string& item);

    // --- for the transports ---
    int64_t Open(LinkPeer& peer);
    // A request of the conversation and its answer.
    LinkMessage Handle(int64_t conversation, const LinkMessage& request);
    // The peer went away or ended the conversation.
    void Close(int64_t conversation);
    // The conversation goes on and its peer is still there.
    bool Present(int64_t conversation) const;
    // An in-process conversation with this server (the program's own topics).
    std::unique_ptr<LinkChannel> ConnectLocal();

private:
    struct Conversation {
        LinkPeer* peer = nullptr;
        std::string topic;
        // The items advised and the text each was last given.
        std::map<std::string, std::string> advised;
    };
    LinkSource* SourceOf(const std::string& topic) const;

    std::string service_;
    // Topic -> its windows, the first serving.
    std::map<std::string, std::vector<LinkSource*>> topics_;
    std::map<int64_t, Conversation> conversations_;
    int64_t nextConversation_ = 1;
};

// The way to other programs' servers.
class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    // A conversation channel to the service; nullptr with the reason when
    // it cannot be reached (by `deadline`, when given, which then holds for
    // the channel's requests too, see LinkChannel::SetDeadline).
    virtual std::unique_ptr<LinkChannel> Connect(const std::string& service, std::string& error,
                                                 std::optional<LinkClock::time_point> deadline = std::nullopt) = 0;
    // The time a link to another program's item may take to be made.
    virtual std::chrono::milliseconds LinkMakeTime() const { return kLinkMakeTime; }
};

// Services of this process by name, for tests (and for several servers in
// one program).
class InProcessLinkTransport : public LinkTransport {
public:
    void Add(LinkServer& server) { servers_[server.Service()] = &server; }
    void Remove(LinkServer& server);
    std::unique_ptr<LinkChannel> Connect(const std::string& service, std::string& error,
                                         std::optional<LinkClock::time_point> deadline = std::nullopt) override;

private:
    std::map<std::string, LinkServer*> servers_;
};

// The program's own server and its transport to other programs; either may
// be absent (no link at all in most tests).
void SetProgramLink(LinkServer* server, LinkTransport* transport);
LinkServer* ProgramLinkServer();
// A conversation with the service's topic: the program's own service
// in-process, others through the transport. Names are checked first.
// `deadline`, when given, holds for the connection, the topic and the
// channel's requests after, until the caller lifts it.
std::unique_ptr<LinkChannel> OpenLinkConversation(const std::string& service, const std::string& topic,
                                                  std::string& error,
                                                  std::optional<LinkClock::time_point> deadline = std::nullopt);
// The time a link to another program's item may take to be made, by the
// program's transport (kLinkMakeTime without one).
std::chrono::milliseconds ProgramLinkMakeTime();

// Asked after a link's wait: the reason the link is no longer wanted (what it
// was for has gone), or nullopt.
using LinkStillWanted = std::function<std::optional<std::string>()>;

// The link of a label to another program's item.
class LinkDestination {
public:
    // `onText` receives the item's text when the link is made and at every
    // change; `onClosed` is told when the other program ends the link.
    explicit LinkDestination(std::function<void(const std::string&)> onText, std::function<void()> onClosed = {});
    ~LinkDestination();

    std::string linkTopic; // application "|" topic
    std::string linkItem;
    int LinkMode() const { return channel_ ? 1 : 0; }
    // The link is being made: its program has not answered yet.
    bool Making() const { return making_; }
    // 1 makes the link (the item's text arrives through onText before this
    // returns); 0 drops it. False, with the reason, when the link cannot be
    // made; the mode is then 0. Making it takes at most the program's link
    // time (ProgramLinkMakeTime) as a whole; while it waits for the other
    // program the event loop runs. After the wait the link is kept only
    // while `stillWanted` (when given) finds no reason against it; a link
    // asked for while one is being made is not made, and one dropped while
    // it is being made is not kept (each false, with the reason).
    bool SetLinkMode(int mode, std::string* error = nullptr,
                     const LinkStillWanted& stillWanted = {});
    // The last link that could not be made ran out of time.
    bool Late() const { return late_; }
    // No link, no link topic, no link item.
    void Clear();
    // Sends the linked program an execute string; true when it accepted it.
    bool LinkExecute(const std::string& command, std::string* error = nullptr);

private:
    bool MakeLink(int mode, std::string& reason, const LinkStillWanted& stillWanted);
    void Received(const LinkMessage& message);
    void Drop();
    void ReleaseDead();

    std::function<void(const std::string&)> onText_;
    std::function<void()> onClosed_;
    std::unique_ptr<LinkChannel> channel_;
    // Channels dropped while one of their messages was being handled.
    std::vector<std::unique_ptr<LinkChannel>> dead_;
    int depth_ = 0;
    bool making_ = false;
    // Dropped while it was being made.
    bool dropWhileMaking_ = false;
    bool late_ = false;
};

// The application part of a link topic, before the "|".
std::string TextBeforeBar(const std::string& topic);

} // namespace zelt
