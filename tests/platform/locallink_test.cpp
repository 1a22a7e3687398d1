// The local link's server and a label's link, in-process; and the socket's
// folder and listener: the user's only, one rule for where it is, one program
// per name, a socket left behind taken over; the bounds a program keeps
// against its peers.
#include "platform/localsocketlink.h"

#include "support/fakecommcontrol.h"
#include "support/recordingmessages.h"
#include "support/linkpeers.h"
#include "support/runtimefolder.h"
#include "support/socketpeer.h"
#include "support/widgetapp.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace zelt {
namespace {

using Texts = std::vector<std::string>;

class LinkServerTest : public ::testing::Test {
protected:
    test::ProgramLink link;
    test::OutsideProgram window{link.transport, "other", "Topic", "labelValue"};

    std::unique_ptr<LinkChannel> Converse(const std::string& topic)
    {
        std::string error;
        return OpenLinkConversation("other", topic, error);
    }
};

// A peer hears the item's text at once and then each change, in order; a
// text equal to the last one it heard is no change.
TEST_F(LinkServerTest, AdviseDeliversTheTextAtOnceThenEachChangeInOrder)
{
    window.value = "start";
    std::vector<std::string> heard;
    bool closed = false;
    LinkDestination label([&](const std::string& text) { heard.push_back(text); }, [&] { closed = true; });
    label.linkTopic = "other|Topic";
    label.linkItem = "labelValue";
    ASSERT_TRUE(label.SetLinkMode(1));
    EXPECT_EQ(label.LinkMode(), 1);
    for (const char* text : {"a", "a", "", "a", "b"}) window.SetItem(text);
    EXPECT_EQ(heard, (Texts{"start", "a", "", "a", "b"}));

    // Execute strings reach the window, which accepts or refuses them.
    EXPECT_TRUE(label.LinkExecute("RUN"));
    window.acceptExecutes = false;
    std::string error;
    EXPECT_FALSE(label.LinkExecute("STOP", &error));
    EXPECT_EQ(error, "The execute string was refused.");
    EXPECT_EQ(window.executes, (Texts{"RUN", "STOP"}));

    // Dropping the link ends the conversation: the window is told.
    ASSERT_TRUE(label.SetLinkMode(0));
    EXPECT_EQ(window.closes, 1);
    window.SetItem("c");
    EXPECT_EQ(heard.back(), "b");
    EXPECT_FALSE(closed);

    // The window leaving ends the link from its side.
    ASSERT_TRUE(label.SetLinkMode(1));
    window.server.RemoveSource(window);
    EXPECT_TRUE(closed);
    EXPECT_EQ(label.LinkMode(), 0);
}

TEST_F(LinkServerTest, BadNamesAndMissingTopicsAndItemsAreRefused)
{
    std::string error;
    EXPECT_EQ(OpenLinkConversation("other", "No Topic", error), nullptr);
    EXPECT_EQ(OpenLinkConversation("other/..", "Topic", error), nullptr);
    EXPECT_EQ(OpenLinkConversation("other", "Missing", error), nullptr);
    EXPECT_EQ(error, "No topic Missing.");
    EXPECT_EQ(OpenLinkConversation("nobody", "Topic", error), nullptr);
    EXPECT_EQ(error, "The program nobody is not running.");

    std::unique_ptr<LinkChannel> channel = Converse("Topic");
    ASSERT_NE(channel, nullptr);
    const std::pair<LinkMessage, std::string> refusals[] = {
        {{LinkOp::Request, "label Value", {}}, "Not a valid item name."},
        {{LinkOp::Advise, std::string(65, 'a'), {}}, "Not a valid item name."},
        {{LinkOp::Request, "labelOther", {}}, "No item labelOther."},
        {{LinkOp::Initiate, "Topic", {}}, "The conversation already has a topic."},
        {{LinkOp::Data, "labelValue", "x"}, "Not a request."},
    };
    for (const auto& [request, reason] : refusals) {
        const std::optional<LinkMessage> answer = channel->Call(request);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->op, LinkOp::Refuse);
        EXPECT_EQ(answer->text, reason);
    }
    // A window cannot serve a bad topic name either.
    EXPECT_FALSE(window.server.AddTopic("a|b", window));

    LinkDestination label([](const std::string&) {});
    label.linkTopic = "other";
    label.linkItem = "labelValue";
    EXPECT_FALSE(label.SetLinkMode(1, &error));
    EXPECT_EQ(error, "The link topic names no application.");
    label.linkTopic = "other|Topic";
    label.linkItem = "label/Value";
    EXPECT_FALSE(label.SetLinkMode(1, &error));
    EXPECT_EQ(label.LinkMode(), 0);
}

// --- the socket ---

class LinkSocketTest : public ::testing::Test {
protected:
    void SetUp() override { test::WidgetApplication(); }
    test::ScopedRuntimeFolder runtime;
};

TEST_F(LinkSocketTest, TheFolderAndTheSocketAreTheUsersOnly)
{
    LinkServer server("zelt");
    LocalSocketLinkListener listener(server);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    EXPECT_EQ(listener.SocketPath(), runtime.folder.path() + "/zelt-link/zelt");
    struct stat folder{}, socket{};
    ASSERT_EQ(::stat((runtime.folder.path() + "/zelt-link").c_str(), &folder), 0);
    ASSERT_EQ(::stat(listener.SocketPath().c_str(), &socket), 0);
    EXPECT_EQ(folder.st_mode & 077, 0u);
    EXPECT_EQ(socket.st_mode & 077, 0u);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));

    // A second program of the same name serves nothing.
    LinkServer second("zelt");
    LocalSocketLinkListener secondListener(second);
    EXPECT_FALSE(secondListener.Listen(error));
    EXPECT_EQ(error, "Another program serves zelt.");

    // A peer of another user is cut off before it is heard.
    SetPeerUserCheck([](qintptr) { return false; });
    QLocalSocket peer;
    peer.connectToServer(QString::fromStdString(listener.SocketPath()));
    ASSERT_TRUE(peer.waitForConnected(5000));
    for (int i = 0; i < 1000 && peer.state() == QLocalSocket::ConnectedState; ++i) {
        QCoreApplication::processEvents();
        peer.waitForDisconnected(10);
    }
    EXPECT_EQ(peer.state(), QLocalSocket::UnconnectedState);
    SetPeerUserCheck(nullptr);
}

TEST_F(LinkSocketTest, AFolderOthersMayEnterIsRefusedAndALeftSocketIsTakenOver)
{
    const std::string folder = runtime.folder.path() + "/zelt-link";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    std::string error;
    EXPECT_EQ(LinkSocketFolder(error), "");
    EXPECT_EQ(error, "The folder " + folder + " is not the user's only.");
    LinkServer server("zelt");
    {
        LocalSocketLinkListener refused(server);
        EXPECT_FALSE(refused.Listen(error));
    }

    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    // A socket file whose program has gone.
    {
        LocalSocketLinkListener gone(server);
        ASSERT_TRUE(gone.Listen(error)) << error;
    }
    LocalSocketLinkListener listener(server);
    EXPECT_TRUE(listener.Listen(error)) << error;
}

// The program and its peers find the socket by one rule, whatever the mode of
// the runtime folder: there when no one else may write to it, else in the
// temporary folder.
TEST_F(LinkSocketTest, TheSocketsFolderFollowsOneRule)
{
    const std::string runtimeFolder = runtime.folder.path() + "/zelt-link";
    const std::string tempFolder = runtime.temp.path() + "/zelt-link-" + std::to_string(::geteuid());
    struct Case {
        int mode; // 0: no $XDG_RUNTIME_DIR
        std::string folder;
    };
    const Case cases[] = {{0700, runtimeFolder}, {0755, runtimeFolder}, {0711, runtimeFolder},
                          {0775, tempFolder},    {0777, tempFolder},    {0, tempFolder}};
    for (const Case& c : cases) {
        if (c.mode == 0) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            ASSERT_EQ(::chmod(runtime.folder.path().c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        std::string error;
        EXPECT_EQ(LinkSocketFolder(error), c.folder) << c.mode << " " << error;
        LinkServer server("zelt");
        LocalSocketLinkListener listener(server);
        ASSERT_TRUE(listener.Listen(error)) << c.mode << " " << error;
        EXPECT_EQ(listener.SocketPath(), c.folder + "/zelt") << c.mode;
        // The runtime folder itself is left as it was.
        struct stat info{};
        ASSERT_EQ(::stat(runtime.folder.path().c_str(), &info), 0);
        if (c.mode != 0) {
            EXPECT_EQ(info.st_mode & 0777, static_cast<mode_t>(c.mode));
        }
    }
}

// --- the bounds a program keeps against its peers ---

TEST_F(LinkSocketTest, AtMost64PeersAtOnceAndTheNextHearsWhy)
{
    LinkServer server("zelt");
    LocalSocketLinkListener listener(server);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    std::vector<std::unique_ptr<test::SocketPeer>> peers;
    for (int i = 0; i < kMaxLinkConnections; ++i) {
        peers.push_back(std::make_unique<test::SocketPeer>(listener.SocketPath()));
        ASSERT_TRUE(test::ServeUntil([&] { return listener.Connections() == i + 1; }));
    }
    test::SocketPeer extra(listener.SocketPath());
    const std::optional<LinkMessage> refusal = extra.Next();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->op, LinkOp::Refuse);
    EXPECT_EQ(refusal->text, "zelt serves at most 64 conversations at once.");
    EXPECT_TRUE(extra.Ended());
    EXPECT_EQ(listener.Connections(), kMaxLinkConnections);

    // One leaves: the next is served.
    peers.pop_back();
    ASSERT_TRUE(test::ServeUntil([&] { return listener.Connections() == kMaxLinkConnections - 1; }));
    test::SocketPeer next(listener.SocketPath());
    ASSERT_TRUE(test::ServeUntil([&] { return listener.Connections() == kMaxLinkConnections; }));
    EXPECT_TRUE(next.Connected());
}

// A peer that asks and never reads: its conversation ends before the answers
// pile up in the program.
TEST_F(LinkSocketTest, APeerThatLeavesItsAnswersUnreadIsLetGo)
{
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    program.value = std::string(512 * 1024, 'x');
    LocalSocketLinkListener listener(program.server);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    test::SocketPeer peer(listener.SocketPath());
    ASSERT_EQ(peer.Call({LinkOp::Initiate, "Topic", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));
    // One answer read whole: the text is served as it is.
    const std::optional<LinkMessage> answer = peer.Call({LinkOp::Request, "labelValue", {}});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->text.size(), program.value.size());

    peer.StopReading();
    for (int i = 0; i < 12; ++i) peer.Send({LinkOp::Request, "labelValue", {}});
    EXPECT_TRUE(test::ServeUntil([&] { return program.closes == 1; }));
    EXPECT_EQ(listener.Connections(), 0);
}

// A frame started and not whole within 30 seconds of the frame clock ends
// the conversation; the peer hears why.
TEST_F(LinkSocketTest, AFrameNotWholeInTimeEndsTheConversation)
{
    test::FakeTickTimer clock;
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    LocalSocketLinkListener listener(program.server, &clock);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    test::SocketPeer peer(listener.SocketPath());
    // A whole frame and the start of the next in one write: once the first
    // is answered the program holds the start.
    const std::string next = EncodeLinkMessage({LinkOp::Request, "labelValue", {}});
    peer.SendBytes(EncodeLinkMessage({LinkOp::Initiate, "Topic", {}}) + next.substr(0, 6));
    ASSERT_EQ(peer.Next(), (LinkMessage{LinkOp::Reply, {}, {}}));
    clock.Fire(kLinkFrameSeconds - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.Connections(), 1);
    // The rest comes: the time starts again with the next frame.
    peer.SendBytes(next.substr(6) + next.substr(0, 2));
    ASSERT_EQ(peer.Next(), (LinkMessage{LinkOp::Reply, {}, program.value}));
    clock.Fire(kLinkFrameSeconds - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(listener.Connections(), 1);
    clock.Fire();
    const std::optional<LinkMessage> refusal = peer.Next();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->op, LinkOp::Refuse);
    EXPECT_EQ(refusal->text, "A frame was not whole within 30 seconds.");
    EXPECT_TRUE(peer.Ended());
    EXPECT_EQ(program.closes, 1);
}

// --- a request being handled holds neither the program nor its peers ---

// A request whose handling asks a question (a box with a choice, shown
// inside it): the peer streams on meanwhile. The program takes at most one
// longest frame of the stream off the socket, the rest waits there (the peer
// with it), and all is served in order once the box is answered.
TEST_F(LinkSocketTest, APeersBytesWaitInTheSocketWhileItsRequestIsHandled)
{
    test::RecordingMessageService messages;
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    program.onExecute = [](const std::string& command) {
        if (command == "ask") ShowMessage("Go on?", MessageIcon::Question, MessageButtons::YesNo);
    };
    LocalSocketLinkListener listener(program.server);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    test::SocketPeer peer(listener.SocketPath());
    ASSERT_EQ(peer.Call({LinkOp::Initiate, "Topic", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));

    constexpr int kFrames = 128;
    const std::string frame = EncodeLinkMessage({LinkOp::Execute, {}, std::string(64 * 1024 - 16, 'x')});
    std::string stream;
    for (int i = 0; i < kFrames; ++i) stream += frame;
    int64_t held = -1;
    int64_t unsent = -1;
    messages.whileShown = [&](const Message&) {
        peer.SendBytes(stream);
        // The event loop runs, as under a box, until the peer's writing has
        // stood still for a few rounds (or all of it was taken).
        int still = 0;
        for (int64_t last = -1; still < 5 && peer.socket.bytesToWrite() > 0;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const int64_t now = peer.socket.bytesToWrite();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        held = listener.HeldBytes();
        unsent = peer.socket.bytesToWrite();
    };
    peer.Send({LinkOp::Execute, {}, "ask"});
    for (int i = 0; i <= kFrames; ++i) ASSERT_EQ(peer.Next(), (LinkMessage{LinkOp::Reply, {}, {}})) << i;
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_GE(held, 0);
    EXPECT_LE(held, kMaxLinkHeld);
    // Most of the stream was still the peer's (the sockets' own buffers
    // hold a little).
    EXPECT_GT(unsent, static_cast<int64_t>(stream.size()) / 2);
    EXPECT_EQ(program.executes.size(), static_cast<size_t>(kFrames) + 1);
    EXPECT_EQ(listener.HeldBytes(), 0);
    EXPECT_EQ(listener.Connections(), 1);
}

// Whole requests waiting behind one that is being handled are not a frame
// that is late: the box may stay up longer than the frame clock allows, and
// then both are answered, in order.
TEST_F(LinkSocketTest, AWholeRequestWaitingBehindABusyOneIsServedInOrder)
{
    test::RecordingMessageService messages;
    test::FakeTickTimer clock;
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    program.onExecute = [](const std::string& command) {
        if (command == "first") ShowMessage("Go on?", MessageIcon::Question, MessageButtons::YesNo);
    };
    LocalSocketLinkListener listener(program.server, &clock);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    test::SocketPeer peer(listener.SocketPath());
    ASSERT_EQ(peer.Call({LinkOp::Initiate, "Topic", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));
    messages.whileShown = [&](const Message&) {
        // The second request comes whole while the box is up.
        ASSERT_TRUE(test::ServeUntil([&] { return listener.HeldBytes() > 0; }));
        clock.Fire(kLinkFrameSeconds + 1);
        QCoreApplication::processEvents();
    };
    peer.SendBytes(EncodeLinkMessage({LinkOp::Execute, {}, "first"}) +
                   EncodeLinkMessage({LinkOp::Execute, {}, "second"}));
    EXPECT_EQ(peer.Next(), (LinkMessage{LinkOp::Reply, {}, {}}));
    EXPECT_EQ(peer.Next(), (LinkMessage{LinkOp::Reply, {}, {}}));
    EXPECT_EQ(program.executes, (Texts{"first", "second"}));
    EXPECT_EQ(listener.Connections(), 1);
    EXPECT_EQ(messages.messages.size(), 1u);
}

// Peers that flood the program take turns: a few requests of one, then the
// others and the event loop, so that each is served while the others' floods
// go on; every request is answered, each peer's in its order.
TEST_F(LinkSocketTest, FloodingPeersTakeTurns)
{
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    LocalSocketLinkListener listener(program.server);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    constexpr int kPeers = 3;
    constexpr int kRequests = 100;
    std::vector<std::unique_ptr<test::SocketPeer>> peers;
    for (int p = 0; p < kPeers; ++p) {
        peers.push_back(std::make_unique<test::SocketPeer>(listener.SocketPath()));
        ASSERT_EQ(peers.back()->Call({LinkOp::Initiate, "Topic", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));
    }
    for (int p = 0; p < kPeers; ++p) {
        std::string flood;
        for (int i = 0; i < kRequests; ++i)
            flood += EncodeLinkMessage({LinkOp::Execute, {}, std::to_string(p) + " " + std::to_string(i)});
        peers[static_cast<size_t>(p)]->SendBytes(flood);
    }
    for (auto& peer : peers)
        for (int i = 0; i < kRequests; ++i) ASSERT_EQ(peer->Next(), (LinkMessage{LinkOp::Reply, {}, {}}));
    ASSERT_EQ(program.executes.size(), static_cast<size_t>(kPeers * kRequests));
    // Each peer's requests in its order; every peer's first is handled
    // before any peer's last.
    std::vector<int> next(kPeers, 0);
    size_t lastOfAny = program.executes.size();
    std::vector<size_t> first(kPeers, program.executes.size());
    for (size_t at = 0; at < program.executes.size(); ++at) {
        const std::string& text = program.executes[at];
        const int p = text[0] - '0';
        ASSERT_EQ(text, std::to_string(p) + " " + std::to_string(next[static_cast<size_t>(p)]));
        if (next[static_cast<size_t>(p)] == 0) first[static_cast<size_t>(p)] = at;
        if (++next[static_cast<size_t>(p)] == kRequests) lastOfAny = std::min(lastOfAny, at);
    }
    for (int p = 0; p < kPeers; ++p) EXPECT_LT(first[static_cast<size_t>(p)], lastOfAny) << p;
}

// A peer alone that pipelines its requests has them handled one after the
// other while the round lasts, with no pass of the event loop between every
// few of them; once another peer asks, even with its request still in its
// socket, the turns are shared again.
TEST_F(LinkSocketTest, ALonePeerKeepsItsTurnUntilAnotherPeerAsks)
{
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    // Rounds far longer than the test: only the peers end a turn here.
    constexpr int kFrames = 8;
    LocalSocketLinkListener listener(program.server, nullptr, LinkWorkSlice{kFrames, 600000});
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    test::SocketPeer lone(listener.SocketPath());
    test::SocketPeer other(listener.SocketPath());
    for (test::SocketPeer* peer : {&lone, &other})
        ASSERT_EQ(peer->Call({LinkOp::Initiate, "Topic", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));

    constexpr int kRequests = 100;
    const auto pipeline = [&](const std::string& name) {
        std::string stream;
        for (int i = 0; i < kRequests; ++i) stream += EncodeLinkMessage({LinkOp::Execute, {}, name + std::to_string(i)});
        lone.SendBytes(stream);
    };

    // The other peer idle: the event loop's next pass comes after the last of
    // the lone peer's requests.
    size_t handledBeforeTheLoop = 0;
    program.onExecute = [&](const std::string& command) {
        if (command != "a0") return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { handledBeforeTheLoop = program.executes.size(); },
            Qt::QueuedConnection);
    };
    pipeline("a");
    for (int i = 0; i < kRequests; ++i) ASSERT_EQ(lone.Next(), (LinkMessage{LinkOp::Reply, {}, {}})) << i;
    EXPECT_EQ(handledBeforeTheLoop, static_cast<size_t>(kRequests));

    // The other peer asks while the lone peer's turn runs: it is served
    // within a few turns, long before the lone peer's last request.
    program.executes.clear();
    program.onExecute = [&](const std::string& command) {
        if (command == "b0") other.Send({LinkOp::Execute, {}, "other"});
    };
    pipeline("b");
    for (int i = 0; i < kRequests; ++i) ASSERT_EQ(lone.Next(), (LinkMessage{LinkOp::Reply, {}, {}})) << i;
    ASSERT_EQ(other.Next(), (LinkMessage{LinkOp::Reply, {}, {}}));
    const auto at = std::find(program.executes.begin(), program.executes.end(), "other");
    ASSERT_NE(at, program.executes.end());
    EXPECT_LE(at - program.executes.begin(), 3 * kFrames);
    EXPECT_EQ(program.executes.size(), static_cast<size_t>(kRequests) + 1);
}

// A peer that sends its requests and goes at once, its answers unread: every
// one of them is handled, also when they are more than the program takes off
// the socket in one turn.
TEST_F(LinkSocketTest, APeerThatGoesAtOnceHasAllItsRequestsHandled)
{
    InProcessLinkTransport transport;
    test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
    LocalSocketLinkListener listener(program.server);
    std::string error;
    ASSERT_TRUE(listener.Listen(error)) << error;
    for (const size_t length : {size_t{1}, size_t{64 * 1024}}) {
        SCOPED_TRACE(length);
        program.executes.clear();
        constexpr int kRequests = 40;
        std::string stream = EncodeLinkMessage({LinkOp::Initiate, "Topic", {}});
        for (int i = 0; i < kRequests; ++i)
            stream += EncodeLinkMessage({LinkOp::Execute, {}, std::to_string(i) + std::string(length, 'x')});
        {
            test::SocketPeer peer(listener.SocketPath());
            peer.SendBytes(stream);
            peer.socket.disconnectFromServer();
            ASSERT_TRUE(test::ServeUntil([&] { return peer.socket.state() == QLocalSocket::UnconnectedState; }));
        }
        ASSERT_TRUE(test::ServeUntil([&] { return listener.Connections() == 0 && listener.HeldBytes() == 0; }));
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
        ASSERT_EQ(program.executes.size(), static_cast<size_t>(kRequests));
        EXPECT_EQ(program.executes.back(), std::to_string(kRequests - 1) + std::string(length, 'x'));
    }
}

} // namespace
} // namespace zelt
