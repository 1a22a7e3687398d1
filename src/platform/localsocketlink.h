// The local link between programs over Qt local sockets. Each program's
// server listens on a socket named by its service in the link folder (see
// LinkSocketFolder); the folder and the socket are the user's only, and every
// peer, on either end, must run as the same user as this program. Never a
// network listener.
//
// A program serves at most kMaxLinkConnections peers at once (the next is
// told why and let go), ends a conversation whose peer leaves more than
// kMaxLinkUnread bytes of answers unread, and one whose started frame is not
// whole within kLinkFrameSeconds (the peer is told why). It takes at most
// kMaxLinkHeld bytes of a peer's requests off the socket ahead of their
// handling, and the peers' requests take turns (LinkWorkSlice).
#pragma once

#include "platform/locallink.h"

#include <QObject>

#include <cstdint>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;

namespace zelt {

class PeerTurns;
class TickTimer;

inline constexpr int kMaxLinkConnections = 64;
inline constexpr int64_t kMaxLinkUnread = 2 * static_cast<int64_t>(kMaxLinkBody + 4);
inline constexpr int kLinkFrameSeconds = 30;
// The most of a peer's bytes taken off its socket and not yet handled: one
// longest frame (the rest waits in the socket).
inline constexpr int64_t kMaxLinkHeld = static_cast<int64_t>(kMaxLinkBody + 4);

// How the peers' requests take turns: each peer handles at most `frames` of
// them in its turn, and a round of turns ends, to let the event loop run,
// once `milliseconds` have passed (a peer whose turn has begun ends it). A
// peer alone, with no other peer asking, takes turn after turn while the
// round lasts.
struct LinkWorkSlice {
    int frames = 8;
    int milliseconds = 10;
};

// The folder of the link sockets, one rule for the program and its peers:
// "zelt-link" in $XDG_RUNTIME_DIR when that is a folder of the user's that
// no one else may write to, else "zelt-link-<user id>" in the temporary
// folder ($TMPDIR, else /tmp). Made when missing; empty, with the reason,
// when it cannot be made or is not the user's only.
std::string LinkSocketFolder(std::string& error);

// The check of a peer: true when the process at the other end of the socket
// runs as this program's user (SO_PEERCRED). Tests replace it to play a peer
// of another user; an empty function puts the real check back.
using PeerUserCheck = std::function<bool(qintptr descriptor)>;
void SetPeerUserCheck(PeerUserCheck check);
bool PeerIsOurUser(qintptr descriptor);

// Other programs' servers through their sockets. A request waits at most
// `timeoutMs` for its answer, counted from the request (not restarted by each
// byte that comes), and a link to another program's item is made within
// `timeoutMs` as a whole (LinkMakeTime). While it waits the transport runs
// the event loop, so that the program's windows and its own server's peers
// are served (a peer that serves an item and links the program to it while
// it asks, a slow program at the other end); `serveWhileWaiting` false
// blocks instead.
class LocalSocketLinkTransport : public LinkTransport {
public:
    explicit LocalSocketLinkTransport(int timeoutMs = 5000, bool serveWhileWaiting = true)
        : timeoutMs_(timeoutMs), serveWhileWaiting_(serveWhileWaiting)
    {
    }
    std::unique_ptr<LinkChannel> Connect(const std::string& service, std::string& error,
                                         std::optional<LinkClock::time_point> deadline = std::nullopt) override;
    std::chrono::milliseconds LinkMakeTime() const override { return std::chrono::milliseconds(timeoutMs_); }

private:
    int timeoutMs_;
    bool serveWhileWaiting_;
};

// Serves a link server on its socket.
class LocalSocketLinkListener : public QObject {
public:
    // `frameClock` ticks once a second for the time a started frame may
    // take (tests tick it by hand); without one the listener starts its own
    // when it listens.
    explicit LocalSocketLinkListener(LinkServer& server, TickTimer* frameClock = nullptr, LinkWorkSlice slice = {});
    ~LocalSocketLinkListener() override;

    // Starts listening; false with the reason when the socket cannot be
    // made (another program of the same name serves it, the folder is not
    // the user's only, ...).
    bool Listen(std::string& error);
    std::string SocketPath() const { return path_; }

    // The peers in conversation now.
    int Connections() const;
    // The peers' bytes taken off their sockets and not yet handled.
    int64_t HeldBytes() const;

private:
    void Accept();
    void FrameTick();

    LinkServer& server_;
    QLocalServer* listener_ = nullptr;
    std::string path_;
    TickTimer* frameClock_;
    std::unique_ptr<TickTimer> ownClock_;
    LinkWorkSlice slice_;
    PeerTurns* turns_ = nullptr;
};

} // namespace zelt
