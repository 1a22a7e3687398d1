#include "platform/localsocketlink.h"

#include "core/appfolders.h"
#include "core/messageservice.h"
#include "platform/qtticktimer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

namespace zelt {

namespace {

constexpr const char* kFolderName = "zelt-link";
constexpr int kProbeMs = 1000;

PeerUserCheck& UserCheck()
{
    static PeerUserCheck check;
    return check;
}

bool OwnerOnlySocket(const std::string& path)
{
    struct stat info{};
    if (::lstat(path.c_str(), &info) != 0) return false;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::string Bytes(const QByteArray& bytes) { return std::string(bytes.constData(), static_cast<size_t>(bytes.size())); }

// While the program waits for another program (from the event loop), the
// peers of its own servers that have requests waiting take their turns: those
// whose turn in the round under way had not come yet too.
void ServeWaitingPeers();

// The wait of `waitMs` from now, cut short at `deadline` when that comes
// first.
QDeadlineTimer WaitUntil(int waitMs, std::optional<LinkClock::time_point> deadline)
{
    QDeadlineTimer wait(std::max(waitMs, 0));
    if (deadline) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - LinkClock::now()).count();
        const qint64 ms = std::max<qint64>(left, 0);
        if (ms < wait.remainingTime()) wait = QDeadlineTimer(ms);
    }
    return wait;
}

int Remaining(const QDeadlineTimer& wait) { return static_cast<int>(std::max<qint64>(wait.remainingTime(), 0)); }

// Ends `loop` once `wait` is over, and not a moment before (a timer may fire
// a little early).
void EndAtTheDeadline(QTimer& timer, QEventLoop& loop, const QDeadlineTimer& wait)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&timer, &loop, wait] {
        if (wait.hasExpired())
            loop.quit();
        else
            timer.start(std::max(Remaining(wait), 1));
    });
    timer.start(Remaining(wait));
}

// Waits until the socket is connected or `wait` is over: blocked, or running
// the event loop.
bool WaitConnected(QLocalSocket& socket, const QDeadlineTimer& wait, bool serving)
{
    if (socket.state() == QLocalSocket::ConnectedState) return true;
    if (!serving) return socket.waitForConnected(Remaining(wait));
    if (socket.state() == QLocalSocket::UnconnectedState || wait.hasExpired()) return false;
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&socket, &QLocalSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    EndAtTheDeadline(timer, loop, wait);
    ServeWaitingPeers();
    loop.exec();
    return socket.state() == QLocalSocket::ConnectedState;
}

void Write(QLocalSocket& socket, const LinkMessage& message)
{
    const std::string frame = EncodeLinkMessage(message);
    if (frame.empty()) return;
    socket.write(frame.data(), static_cast<qint64>(frame.size()));
    socket.flush();
}

// Tells the channels apart as peers whose boxes are merged by kind.
uint64_t linkChannels = 0;

// The client end of a conversation over a socket. A request waits for its
// answer; what the server sends unasked in the meantime is handed on after
// the request has returned, in order. Answers come in the order of the
// requests, so one request waits at a time: one asked for meanwhile (from the
// event loop the wait runs) is given up at once, save the channel's end.
class SocketChannel : public QObject, public LinkChannel {
public:
    SocketChannel(QLocalSocket* socket, int timeoutMs, bool serveWhileWaiting,
                  std::optional<LinkClock::time_point> deadline)
        : socket_(socket), timeoutMs_(timeoutMs), serveWhileWaiting_(serveWhileWaiting), deadline_(deadline)
    {
        socket_->setParent(this);
        // What the server sends is handed on from the event loop, never
        // inside the socket's signals.
        connect(socket_, &QLocalSocket::readyRead, this, [this] {
            if (calling_) return;
            ReadAvailable();
            QueueDispatch();
        });
        connect(socket_, &QLocalSocket::disconnected, this, [this] {
            if (calling_) return;
            Ended();
            QueueDispatch();
        });
    }

    void SetDeadline(std::optional<LinkClock::time_point> deadline) override { deadline_ = deadline; }

    std::optional<LinkMessage> Call(const LinkMessage& request) override
    {
        if (ended_) return std::nullopt;
        if (calling_ && request.op != LinkOp::Terminate) return std::nullopt;
        Write(*socket_, request);
        if (request.op == LinkOp::Terminate) {
            // Our own end: nothing more is handed on.
            ended_ = true;
            terminateQueued_ = true;
            unasked_.clear();
            socket_->disconnectFromServer();
            return LinkMessage{LinkOp::Reply, {}, {}};
        }
        calling_ = true;
        // One wait from the request on, whatever comes in the meantime.
        const QDeadlineTimer wait = WaitUntil(timeoutMs_, deadline_);
        if (serveWhileWaiting_)
            WaitServing(wait);
        else
            while (answers_.empty() && !ended_ && !wait.hasExpired() && socket_->waitForReadyRead(Remaining(wait)))
                ReadAvailable();
        std::optional<LinkMessage> answer;
        if (!answers_.empty()) {
            answer = std::move(answers_.front());
            answers_.pop_front();
        }
        if (socket_->state() != QLocalSocket::ConnectedState) Ended();
        calling_ = false;
        QueueDispatch();
        return answer;
    }

private:
    void WaitServing(const QDeadlineTimer& wait)
    {
        QEventLoop loop;
        QTimer timer;
        connect(socket_, &QLocalSocket::readyRead, &loop, [this, &loop] {
            ReadAvailable();
            if (!answers_.empty() || ended_) loop.quit();
        });
        connect(socket_, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
        ReadAvailable();
        if (!answers_.empty() || ended_ || socket_->state() != QLocalSocket::ConnectedState || wait.hasExpired())
            return;
        // What the windows do meanwhile is their own, not the asking peer's.
        MessageQueueScope windowsWork;
        EndAtTheDeadline(timer, loop, wait);
        ServeWaitingPeers();
        loop.exec();
    }

    void ReadAvailable()
    {
        reader_.Append(Bytes(socket_->readAll()));
        while (std::optional<LinkMessage> message = reader_.Next()) {
            if (message->op == LinkOp::Reply || message->op == LinkOp::Refuse)
                answers_.push_back(std::move(*message));
            else if (message->op == LinkOp::Data)
                unasked_.push_back(std::move(*message));
            else if (message->op == LinkOp::Terminate)
                Ended();
        }
        if (reader_.Failed()) {
            socket_->abort();
            Ended();
        }
    }

    void Ended()
    {
        if (ended_ && terminateQueued_) return;
        ended_ = true;
        if (!terminateQueued_) unasked_.push_back({LinkOp::Terminate, {}, {}});
        terminateQueued_ = true;
    }

    void QueueDispatch()
    {
        if (dispatchQueued_ || unasked_.empty()) return;
        dispatchQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                dispatchQueued_ = false;
                Dispatch();
            },
            Qt::QueuedConnection);
    }

    void Dispatch()
    {
        // The boxes of what is handed on are shown once it is over; the
        // other program's texts are its requests.
        MessageQueueScope boxesAfterTheDispatch(linkPeer_);
        while (!unasked_.empty() && !calling_) {
            const LinkMessage message = std::move(unasked_.front());
            unasked_.pop_front();
            if (onMessage) onMessage(message);
        }
    }

    QLocalSocket* socket_;
    int timeoutMs_;
    bool serveWhileWaiting_;
    std::optional<LinkClock::time_point> deadline_;
    LinkFrameReader reader_;
    std::deque<LinkMessage> answers_;
    std::deque<LinkMessage> unasked_;
    bool calling_ = false;
    bool ended_ = false;
    bool terminateQueued_ = false;
    bool dispatchQueued_ = false;
    const std::string linkPeer_ = "linked program " + std::to_string(++linkChannels);
};

class ServerConnection;

} // namespace

// The turns of the peers that have requests waiting: from the event loop, in
// rounds, each peer in its turn handles a few of its requests; a round ends
// once its time is up, and the event loop runs before the next one. A peer
// that still has requests after its turn waits for its next turn behind the
// others; a peer alone, with no other peer asking, keeps its turn while the
// round's time lasts.
class PeerTurns : public QObject {
public:
    PeerTurns(const LinkWorkSlice& slice, QObject* parent) : QObject(parent), slice_(slice) {}

    // The peer has something to do (requests, or its ending).
    void Schedule(ServerConnection* connection);

private:
    void Round();
    // One round at a time waits in the event loop.
    void QueueRound();
    // A peer other than `peer` has sent bytes that are still in its socket,
    // not yet seen by the event loop (a peer seen asking waits in waiting_).
    bool OthersAsk(const ServerConnection* peer) const;

    LinkWorkSlice slice_;
    std::deque<QPointer<ServerConnection>> waiting_;
    bool roundQueued_ = false;
};

namespace {

// The server end of one peer's conversation. Nothing the peer sends is
// handled inside the socket's signals: the window that handles a request may
// run an event loop (a box with a choice), in which the peer may go. The
// requests are handled in the peer's turns, one after the other, and the
// connection is deleted only once no frame of its handling is on the stack.
// At most one longest frame of the peer is held: the rest waits in the
// socket, and the peer with it, until its requests have been handled.
class ServerConnection : public QObject, public LinkPeer {
public:
    ServerConnection(LinkServer& server, QLocalSocket* socket, PeerTurns& turns, int framesATurn, QObject* parent)
        : QObject(parent), server_(server), socket_(socket), turns_(turns), framesATurn_(framesATurn)
    {
        socket_->setParent(this);
        socket_->setReadBufferSize(kReadChunk);
        id_ = server_.Open(*this);

        connect(socket_, &QLocalSocket::readyRead, this, [this] {
            Fill();
            QueueWork();
        });
        connect(socket_, &QLocalSocket::disconnected, this, [this] {
            gone_ = true;
            QueueWork();
        });
    }
    ~ServerConnection() override
    {
        MessageQueueScope boxesAfterTheClose;
        if (open_) server_.Close(id_);
    }

    void Deliver(const LinkMessage& message) override
    {
        if (message.op == LinkOp::Terminate) {
            // The server has ended the conversation. A request of the peer
            // being handled still has its answer sent first: the peer hears
            // why it was not done, then the end.
            open_ = false;
            if (busy_ > 0) {
                terminateOwed_ = true;
                return;
            }
            Send(message);
            ending_ = true;
            QueueWork();
            return;
        }
        Send(message);
    }

    // Still in conversation (not ending).
    bool Live() const { return !ending_ && !gone_; }
    bool Present() const override { return Live() && !HungUp(); }

    // Has something to do (requests, or its end) and no turn of its own on
    // the stack.
    bool Waits() const
    {
        return busy_ == 0 && !finished_ && (ending_ || gone_ || reader_.Pending() || socket_->bytesAvailable() > 0);
    }

    // The peer has sent bytes that are not taken off its socket yet.
    bool Unread() const
    {
        if (finished_) return false;
        if (socket_->bytesAvailable() > 0) return true;
        pollfd end{static_cast<int>(socket_->socketDescriptor()), POLLIN, 0};
        return ::poll(&end, 1, 0) == 1 && (end.revents & POLLIN) != 0;
    }

    // The peer's bytes taken off the socket and not yet handled.
    int64_t Held() const { return static_cast<int64_t>(reader_.Held()); }

    // A second of the frame clock: a frame started and not whole for too
    // long ends the conversation. Whole frames waiting for a request being
    // handled are not late.
    void FrameTick()
    {
        if (!Live() || !reader_.PartFrame()) {
            frameSeconds_ = 0;
            return;
        }
        if (++frameSeconds_ < kLinkFrameSeconds) return;
        Send({LinkOp::Refuse, {}, "A frame was not whole within " + std::to_string(kLinkFrameSeconds) + " seconds."});
        ending_ = true;
        QueueWork();
    }

    // The peer's turn: a few of its requests.
    void Work()
    {
        // A request of this peer is being handled below: that frame goes on
        // with what has come meanwhile, and asks for the next turn.
        if (busy_ > 0) return;
        ++busy_;
        // Boxes asked for here are shown once this turn is over; of this
        // peer's boxes, those of one kind are one.
        MessageQueueScope boxesAfterTheTurn("peer " + std::to_string(id_));
        Fill();
        int handled = 0;
        while (open_ && !ending_ && handled < framesATurn_) {
            std::optional<LinkMessage> message = reader_.Next();
            if (!message) break;
            frameSeconds_ = 0;
            if (message->op == LinkOp::Terminate) {
                ending_ = true;
                break;
            }
            const LinkMessage answer = server_.Handle(id_, *message);
            Send(answer);
            ++handled;
        }
        if (std::exchange(terminateOwed_, false)) {
            Send({LinkOp::Terminate, {}, {}});
            ending_ = true;
        }
        Fill();
        if (reader_.Failed()) ending_ = true;
        // Whole requests (or a malformed frame) wait for the next turn; a
        // peer that has gone has all it sent handled first.
        const bool more = open_ && !ending_ && reader_.Pending() && !reader_.PartFrame();
        if (ending_ || (gone_ && !more)) Finish();
        --busy_;
        if (finished_) {
            deleteLater();
            return;
        }
        if (more) QueueWork();
    }

private:
    void Send(const LinkMessage& message)
    {
        if (ending_ || gone_ || socket_->state() != QLocalSocket::ConnectedState) return;
        // A peer that has closed its end reads no answer, and writing one
        // would close the socket with the peer's last requests still in it.
        if (HungUp()) return;
        Write(*socket_, message);
        // A peer that does not read its answers: the conversation ends
        // before they pile up.
        if (socket_->bytesToWrite() > kMaxLinkUnread) {
            socket_->abort();
            ending_ = true;
            QueueWork();
        }
    }

    void QueueWork() { turns_.Schedule(this); }

    bool HungUp() const
    {
        pollfd end{static_cast<int>(socket_->socketDescriptor()), 0, 0};
        return ::poll(&end, 1, 0) == 1 && (end.revents & POLLHUP) != 0;
    }

    // Takes the peer's bytes off the socket while less than one longest
    // frame is held.
    void Fill()
    {
        while (!finished_ && socket_->isReadable()) {
            const int64_t room = kMaxLinkHeld - Held();
            if (room <= 0) return;
            const QByteArray bytes = socket_->read(std::min<int64_t>(room, kReadChunk));
            if (bytes.isEmpty()) return;
            reader_.Append(Bytes(bytes));
        }
    }

    void Finish()
    {
        if (finished_) return;
        finished_ = true;
        if (open_) {
            open_ = false;
            server_.Close(id_);
        }
        // What was written goes out before the socket closes.
        socket_->disconnectFromServer();
    }

    // Qt's own buffer of the socket: what it reads ahead of us.
    static constexpr int64_t kReadChunk = 64 * 1024;

    LinkServer& server_;
    QLocalSocket* socket_;
    PeerTurns& turns_;
    int framesATurn_;
    LinkFrameReader reader_;
    int64_t id_ = 0;
    bool open_ = true;
    bool ending_ = false;
    bool gone_ = false;
    bool finished_ = false;
    // The server ended the conversation while a request was being handled.
    bool terminateOwed_ = false;
    int busy_ = 0;
    int frameSeconds_ = 0;
};

// The turns of each listener of the program, by the listener.
std::vector<std::pair<QObject*, PeerTurns*>>& Listeners()
{
    static std::vector<std::pair<QObject*, PeerTurns*>> listeners;
    return listeners;
}

void ServeWaitingPeers()
{
    for (const auto& [listener, turns] : Listeners())
        for (QObject* child : listener->children())
            if (auto* connection = dynamic_cast<ServerConnection*>(child); connection != nullptr && connection->Waits())
                turns->Schedule(connection);
}

std::string SocketPathOf(const std::string& service, std::string& error)
{
    const std::string folder = LinkSocketFolder(error);
    return folder.empty() ? std::string() : folder + "/" + service;
}

} // namespace

void PeerTurns::Schedule(ServerConnection* connection)
{
    if (std::find(waiting_.begin(), waiting_.end(), connection) == waiting_.end()) waiting_.emplace_back(connection);
    QueueRound();
}

void PeerTurns::QueueRound()
{
    if (roundQueued_) return;
    roundQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { Round(); }, Qt::QueuedConnection);
}

void PeerTurns::Round()
{
    roundQueued_ = false;
    const QDeadlineTimer round(slice_.milliseconds);
    // The peers waiting when the round began; those that ask again wait for
    // the next one.
    std::deque<QPointer<ServerConnection>> turns;
    turns.swap(waiting_);
    while (!turns.empty()) {
        const QPointer<ServerConnection> next = turns.front();
        turns.pop_front();
        if (next) next->Work();
        if (round.hasExpired()) break;
        // Turns are shared only when others wait: a peer alone that still has
        // requests goes on while the round lasts.
        if (turns.empty() && waiting_.size() == 1 && waiting_.front() && !OthersAsk(waiting_.front()))
            turns.swap(waiting_);
    }
    // Those whose turn did not come go first in the next round.
    if (turns.empty()) return;
    for (auto& connection : waiting_)
        if (std::find(turns.begin(), turns.end(), connection) == turns.end()) turns.push_back(connection);
    waiting_.swap(turns);
    QueueRound();
}

bool PeerTurns::OthersAsk(const ServerConnection* peer) const
{
    // The peers are the listener's, as this is.
    for (QObject* child : parent()->children()) {
        const auto* other = dynamic_cast<const ServerConnection*>(child);
        if (other != nullptr && other != peer && other->Unread()) return true;
    }
    return false;
}

std::string LinkSocketFolder(std::string& error) { return UserRuntimeFolder(kFolderName, error); }

void SetPeerUserCheck(PeerUserCheck check) { UserCheck() = std::move(check); }

bool PeerIsOurUser(qintptr descriptor)
{
    if (UserCheck()) return UserCheck()(descriptor);
    struct ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == ::geteuid();
}

std::unique_ptr<LinkChannel> LocalSocketLinkTransport::Connect(const std::string& service, std::string& error,
                                                               std::optional<LinkClock::time_point> deadline)
{
    if (!IsValidLinkName(service)) {
        error = "Not a valid application name.";
        return nullptr;
    }
    const std::string path = SocketPathOf(service, error);
    if (path.empty()) return nullptr;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(QString::fromStdString(path));
    if (!WaitConnected(*socket, WaitUntil(timeoutMs_, deadline), serveWhileWaiting_)) {
        error = "The program " + service + " is not running.";
        return nullptr;
    }
    if (!PeerIsOurUser(socket->socketDescriptor())) {
        socket->abort();
        error = "The program " + service + " runs as another user.";
        return nullptr;
    }
    return std::make_unique<SocketChannel>(socket.release(), timeoutMs_, serveWhileWaiting_, deadline);
}

LocalSocketLinkListener::LocalSocketLinkListener(LinkServer& server, TickTimer* frameClock, LinkWorkSlice slice)
    : server_(server), frameClock_(frameClock), slice_(slice)
{
    if (frameClock_ != nullptr) frameClock_->SetOnTick([this] { FrameTick(); });
    turns_ = new PeerTurns(slice_, this);
    Listeners().emplace_back(this, turns_);
}

LocalSocketLinkListener::~LocalSocketLinkListener()
{
    std::erase(Listeners(), std::pair<QObject*, PeerTurns*>(this, turns_));
    // The conversations end before the socket goes.
    delete listener_;
    listener_ = nullptr;
    const QObjectList children = this->children();
    for (QObject* child : children) delete dynamic_cast<ServerConnection*>(child);
}

bool LocalSocketLinkListener::Listen(std::string& error)
{
    if (listener_ != nullptr) return true;
    if (!IsValidLinkName(server_.Service())) {
        error = "Not a valid service name.";
        return false;
    }
    const std::string path = SocketPathOf(server_.Service(), error);
    if (path.empty()) return false;
    const QString name = QString::fromStdString(path);
    // A program that answers on the socket keeps it; a socket left behind
    // by a program that ended is taken over.
    {
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeMs)) {
            probe.abort();
            error = "Another program serves " + server_.Service() + ".";
            return false;
        }
    }
    QLocalServer::removeServer(name);
    auto* listener = new QLocalServer(this);
    listener->setSocketOptions(QLocalServer::UserAccessOption);
    if (!listener->listen(name)) {
        error = listener->errorString().toStdString();
        delete listener;
        return false;
    }
    if (!OwnerOnlySocket(path)) {
        delete listener;
        error = "The socket " + path + " is not the user's only.";
        return false;
    }
    listener_ = listener;
    path_ = path;
    if (frameClock_ == nullptr) {
        ownClock_ = std::make_unique<QtTickTimer>(1000);
        frameClock_ = ownClock_.get();
        frameClock_->SetOnTick([this] { FrameTick(); });
    }
    connect(listener_, &QLocalServer::newConnection, this, [this] { Accept(); });
    return true;
}

int LocalSocketLinkListener::Connections() const
{
    int count = 0;
    for (QObject* child : children())
        if (const auto* connection = dynamic_cast<ServerConnection*>(child); connection != nullptr && connection->Live())
            ++count;
    return count;
}

int64_t LocalSocketLinkListener::HeldBytes() const
{
    int64_t held = 0;
    for (QObject* child : children())
        if (const auto* connection = dynamic_cast<ServerConnection*>(child)) held += connection->Held();
    return held;
}

void LocalSocketLinkListener::Accept()
{
    while (QLocalSocket* socket = listener_->nextPendingConnection()) {
        if (!PeerIsOurUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (Connections() >= kMaxLinkConnections) {
            Write(*socket,
                  {LinkOp::Refuse, {}, server_.Service() + " serves at most " + std::to_string(kMaxLinkConnections) +
                                           " conversations at once."});
            socket->disconnectFromServer();
            socket->deleteLater();
            continue;
        }
        new ServerConnection(server_, socket, *turns_, slice_.frames, this);
    }
}

void LocalSocketLinkListener::FrameTick()
{
    for (QObject* child : children())
        if (auto* connection = dynamic_cast<ServerConnection*>(child)) connection->FrameTick();
}

} // namespace zelt
