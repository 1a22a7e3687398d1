// The production test window driven by a test-automation program over the
// local link: the words of an execute string, what each puts on the wire,
// the replies on labelDdeSrc in the order a peer hears them, the link back
// to the automation program's item, and the end of the conversation.
#include "prodtestfixture.h"
#include "platform/localsocketlink.h"
#include "support/linkpeers.h"
#include "support/runtimefolder.h"
#include "support/scriptedui.h"
#include "support/slowlinkprogram.h"
#include "support/socketpeer.h"
#include "support/waitleavers.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <chrono>

#include <gtest/gtest.h>

namespace zelt {
namespace {

using Commands = std::vector<std::string>;
using Texts = std::vector<std::string>;

class ProdTestLink : public test::ProdTestWindowTest {
protected:
    // Opens the window ready, with a peer in conversation with "EngTest"
    // and another that advises the replies.
    formProdTest& OpenLinked(bool linkBack = true)
    {
        formProdTest& form = OpenReady();
        peer = link.Converse("EngTest");
        EXPECT_NE(peer, nullptr);
        replies = link.Advise("EngTest", "labelDdeSrc");
        EXPECT_NE(replies, nullptr);
        replies->heard.clear(); // the design text "Source"
        if (linkBack) {
            EXPECT_TRUE(Execute("App=auto Topic=Script Item=Command"));
        }
        return form;
    }
    bool Execute(const std::string& command) { return test::ProgramLink::Execute(*peer, command); }

    // Boxes wait for the event loop, as in the program.
    test::EventLoopBoxes queuedBoxes;
    test::ProgramLink link;
    test::OutsideProgram automation{link.transport, "auto", "Script", "Command"};
    std::unique_ptr<LinkChannel> peer;
    std::unique_ptr<test::ProgramLink::Adviser> replies;
};

TEST_F(ProdTestLink, NamesOfTheLinkBackMakeItOnceAndItsItemActsLikeAnExecuteString)
{
    formProdTest& form = OpenLinked(false);
    automation.value = "TXOFF";
    line.modem.silent = true;
    // Each name alone makes no link; the third makes it, and the item's text
    // is handled at once.
    EXPECT_TRUE(Execute("App=auto"));
    EXPECT_TRUE(Execute("Topic=Script"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_TRUE(Execute("Item=Command"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    EXPECT_EQ(form.labelTest->text(), "App=auto Topic=Script Item=Command");
    EXPECT_EQ(Sent(), Commands{"U"});
    EXPECT_EQ(replies->heard, (Commands{"OK Rx"}));

    automation.SetItem("TXON");
    EXPECT_EQ(Sent(), Commands{"K"});
    EXPECT_TRUE(form.Transmitting());
    EXPECT_EQ(replies->heard, (Commands{"OK Rx", "OK Tx"}));
    // Names of a link that is up change nothing.
    EXPECT_TRUE(Execute("App=other Topic=x Item=y"));
    EXPECT_EQ(form.ddeLink.linkTopic, "auto|Script");
}

// Each word's wire effect and reply; words are whole: "MASTER" asks for no
// status and "TXONE" keys nothing.
TEST_F(ProdTestLink, EachWordSendsItsCommandAndReplies)
{
    formProdTest& form = OpenLinked();
    line.modem.silent = true;
    struct Case {
        const char* command;
        Commands wire;
        Commands heard;
        int32_t state;
    };
    const Case cases[] = {
        {"Freq=151.625", {"SET RX_FREQ1 151.625000"}, {"OK Freq"}, kPtRxFreq},
        {"Adjust2=100", {}, {"OK Adjust"}, kPtRxFreq},
        {"TXON 0", {"K"}, {"OK Tx"}, kPtTransmitState},
        {"TXOFF", {"U"}, {"OK Rx"}, kPtTransmitState},
        {"AS", {"AS"}, {}, kPtStatus},
        {"RSSI", {"RSSI"}, {}, kPtStatus},
        {"MASTER TXONE Frequency=1", {}, {}, kPtStatus},
    };
    for (const Case& c : cases) {
        replies->heard.clear();
        EXPECT_TRUE(Execute(c.command)) << c.command;
        EXPECT_EQ(Sent(), c.wire) << c.command;
        EXPECT_EQ(replies->heard, c.heard) << c.command;
        EXPECT_EQ(form.State(), c.state) << c.command;
    }
    EXPECT_EQ(form.textTxFreq->Text(), "151.625000");
    EXPECT_EQ(form.textRxFreq->Text(), "151.625000");
    // "TXON 0" chose the first entry whose value is 0.
    EXPECT_EQ(form.comboTransmitMode->currentText(), "No Modulation");
    // The RSSI request ends with the response time-out.
    line.modem.silent = false;
    Reply("rssi voltage: 1.2");
    EXPECT_EQ(form.State(), kPtStatus);
    form.timerResponse.Tick();
    EXPECT_EQ(form.State(), kPtIdle);
}

// Strings whose values are values: the exact bytes that reach the wire while
// the unit acknowledges each command, and the replies a peer hears.
TEST_F(ProdTestLink, ValidStringsPutTheirBytesOnTheWireAndReply)
{
    OpenLinked();
    struct Case {
        const char* command;
        const char* wire;
        Commands heard;
    };
    const Case cases[] = {
        {"Freq=151.625", "SET RX_FREQ1 151.625000\rSET TX_FREQ1 151.625000\rU\r", {"OK Freq"}},
        {"Freq=151.625 TXON", "SET RX_FREQ1 151.625000\rSET TX_FREQ1 151.625000\rK\r", {"", "OK Freq", "OK Tx"}},
        {"TXOFF Freq=152", "SET RX_FREQ1 152.000000\rSET TX_FREQ1 152.000000\rU\r", {"OK Freq", "OK Rx"}},
        {"Freq=+1.5e2", "SET RX_FREQ1 150.000000\rSET TX_FREQ1 150.000000\rU\r", {"OK Freq"}},
        {"Freq=151.6250004", "SET RX_FREQ1 151.625000\rSET TX_FREQ1 151.625000\rU\r", {"", "OK Freq"}},
        {"Adjust2=100", "", {"OK Adjust"}},
        {"Adjust", "", {"", "OK Adjust"}},
        {"Adjust0=-5 TXON 1", "K\r", {"", "OK Adjust", "OK Tx"}},
        {"TXON", "K\r", {"", "OK Tx"}},
        {"TXOFF", "U\r", {"OK Rx"}},
        {"App=other Topic=x Item=y", "", {}},
        {"", "", {}},
        {"AS", "AS\r", {}},
        {"RSSI", "RSSI\r", {}},
    };
    for (const Case& c : cases) {
        replies->heard.clear();
        const size_t before = line.wire.size();
        EXPECT_TRUE(Execute(c.command)) << c.command;
        Settle();
        EXPECT_EQ(line.wire.substr(before), c.wire) << c.command;
        EXPECT_EQ(replies->heard, c.heard) << c.command;
    }
}

// The frequency and the transmitter in one string: both frequencies are set
// and acknowledged before the unit is keyed.
TEST_F(ProdTestLink, FrequencyWithTxOnKeysOnlyAfterBothFrequenciesAreAcknowledged)
{
    formProdTest& form = OpenLinked();
    line.modem.silent = true;
    EXPECT_TRUE(Execute("Freq=151.625 TXON"));
    EXPECT_EQ(replies->heard, (Commands{"OK Freq", "OK Tx"}));
    const std::pair<Commands, int32_t> steps[] = {
        {{"SET RX_FREQ1 151.625000"}, kPtRxFreq},
        {{"SET TX_FREQ1 151.625000"}, kPtTxFreq},
        {{"K"}, kPtTransmitState},
        {{}, kPtIdle},
    };
    bool first = true;
    for (const auto& [wire, state] : steps) {
        if (!first) Reply("ACK");
        first = false;
        EXPECT_EQ(Sent(), wire);
        EXPECT_EQ(form.State(), state);
    }
    EXPECT_TRUE(form.Transmitting());

    // And the receiver likewise.
    EXPECT_TRUE(Execute("Freq=152 TXOFF"));
    Reply("ACK");
    Reply("ACK");
    EXPECT_EQ(Sent(), (Commands{"SET RX_FREQ1 152.000000", "SET TX_FREQ1 152.000000", "U"}));
    EXPECT_FALSE(form.Transmitting());
}

// A repeated reply is preceded by an empty text; a frequency that is no
// number sends nothing.
TEST_F(ProdTestLink, RepeatedReplyGoesThroughAnEmptyText)
{
    formProdTest& form = OpenLinked();
    line.modem.silent = true;
    EXPECT_TRUE(Execute("TXON"));
    EXPECT_TRUE(Execute("TXON"));
    EXPECT_TRUE(Execute("TXOFF"));
    EXPECT_EQ(replies->heard, (Commands{"OK Tx", "", "OK Tx", "OK Rx"}));
    EXPECT_EQ(form.labelDdeSrc->text(), "OK Rx");
    Sent();
    EXPECT_FALSE(Execute("Freq=abc"));
    EXPECT_EQ(Sent(), Commands{});
}

// A number a word carries that is not one: nothing is sent, no box changes,
// no reply comes, and the peer hears why the string is refused.
TEST_F(ProdTestLink, ValuesThatAreNotValuesRefuseTheWholeString)
{
    formProdTest& form = OpenLinked();
    form.textTxFreq->SetText(QStringLiteral("151.000000"));
    form.textRxFreq->SetText(QStringLiteral("152.000000"));
    const std::string notAFrequency = " is not a frequency: a number of MHz above 0 and at most 2147.483647.";
    const std::pair<const char*, std::string> cases[] = {
        {"Freq=abc TXON", "Freq=abc" + notAFrequency},
        {"Freq= TXOFF", "Freq=" + notAFrequency},
        {"Freq=0", "Freq=0" + notAFrequency},
        {"Freq=-151.625", "Freq=-151.625" + notAFrequency},
        {"Freq=0.0000004", "Freq=0.0000004" + notAFrequency},
        {"Freq=151,625", "Freq=151,625" + notAFrequency},
        {"Freq=1e400", "Freq=1e400" + notAFrequency},
        {"Freq=2147.4836475", "Freq=2147.4836475" + notAFrequency},
        {"AS Adjust2=abc", "Adjust2=abc does not give a whole index and a whole value."},
        {"Adjustx=5", "Adjustx=5 does not give a whole index and a whole value."},
        {"Adjust=5", "Adjust=5 does not give a whole index and a whole value."},
        {"App=gone Freq=x", "Freq=x" + notAFrequency},
    };
    for (const auto& [command, reason] : cases) {
        replies->heard.clear();
        const size_t before = line.wire.size();
        const std::optional<LinkMessage> answer = peer->Call({LinkOp::Execute, {}, command});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->op, LinkOp::Refuse) << command;
        EXPECT_EQ(answer->text, reason) << command;
        Settle();
        EXPECT_EQ(line.wire.substr(before), "") << command;
        EXPECT_TRUE(replies->heard.empty()) << command;
    }
    EXPECT_EQ(form.textTxFreq->Text(), "151.000000");
    EXPECT_EQ(form.textRxFreq->Text(), "152.000000");
    EXPECT_EQ(form.DdeTarget().app, "auto");
    EXPECT_FALSE(form.Transmitting());
    EXPECT_TRUE(messages.messages.empty());
}

// A command to the unit that its port refuses: the peer is refused with the
// port's reason, not told the string was done; the port tells the technician.
TEST_F(ProdTestLink, AStringWhoseCommandThePortRefusesIsRefusedWithThePortsReason)
{
    OpenLinked();
    line.LoseDevice("The device is gone");
    Settle();
    messages.messages.clear();
    const std::optional<LinkMessage> answer = peer->Call({LinkOp::Execute, {}, "TXON"});
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->op, LinkOp::Refuse);
    EXPECT_EQ(answer->text, "Com Port 1 Not Open!!");
    EXPECT_EQ(messages.Texts(), Texts{"Com Port 1 Not Open!!"});
}

TEST_F(ProdTestLink, WithoutTheLinkBackNoReplyAndNoReadingButTheRequestsAct)
{
    formProdTest& form = OpenLinked(false);
    line.modem.silent = true;
    EXPECT_TRUE(Execute("Freq=151.625 TXON AS RSSI"));
    EXPECT_EQ(Sent(), Commands{"SET RX_FREQ1 151.625000"});
    EXPECT_TRUE(form.Transmitting());
    EXPECT_TRUE(replies->heard.empty());
    EXPECT_EQ(form.labelDdeSrc->text(), "Source");
}

// Bad names and a program that is not running: the technician is told, the
// names are kept and the next name tries again.
TEST_F(ProdTestLink, ALinkBackThatCannotBeMadeIsReportedAndTriedAgain)
{
    formProdTest& form = OpenLinked(false);
    messages.messages.clear();
    EXPECT_TRUE(Execute("App=../x Topic=Script Item=Command"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    // The message comes from the event loop, not inside the request.
    EXPECT_TRUE(messages.messages.empty());
    ProcessEvents();
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Unable to Connect to ../x!\r\n", 0), 0u);
    EXPECT_TRUE(form.ddeLink.linkTopic.empty());
    EXPECT_EQ(form.DdeTarget().topic, "Script");

    EXPECT_TRUE(Execute("App=" + std::string(65, 'a')));
    ProcessEvents();
    EXPECT_TRUE(Execute("App=gone"));
    ProcessEvents();
    ASSERT_EQ(messages.Texts().size(), 3u);
    EXPECT_EQ(messages.Texts()[2].rfind("Unable to Connect to gone!\r\n", 0), 0u);
    EXPECT_TRUE(Execute("Item=No/Item"));
    ProcessEvents();
    ASSERT_EQ(messages.Texts().size(), 4u);
    EXPECT_EQ(messages.Texts()[3], "Unable to Connect to gone!\r\nNot a valid item name.");
    // Each name tries: App= with the bad item still fails, Item= links.
    EXPECT_TRUE(Execute("App=auto Item=Command"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    ProcessEvents();
    EXPECT_EQ(messages.Texts().size(), 5u);
}

// One such message at a time: while it is up, a further failure is refused
// to its peer with the reason and opens no second message. A failed link
// back to the program's own topic names the program.
TEST_F(ProdTestLink, OneFailedLinkMessageAtATimeAndItNamesTheProgramTried)
{
    formProdTest& form = OpenLinked(false);
    std::unique_ptr<LinkChannel> second = link.Converse("EngTest");
    ASSERT_NE(second, nullptr);
    std::vector<LinkMessage> heardWhileUp;
    messages.whileShown = [&](const Message&) {
        heardWhileUp.push_back(*second->Call({LinkOp::Execute, {}, "App=other Topic=x Item=y TXON"}));
        heardWhileUp.push_back(*peer->Call({LinkOp::Execute, {}, "Item=z"}));
    };
    EXPECT_TRUE(Execute("App=gone Topic=x Item=y"));
    // Queued and not yet on screen: a further failure already waits.
    const std::optional<LinkMessage> queued = second->Call({LinkOp::Execute, {}, "App=gone2"});
    ASSERT_TRUE(queued.has_value());
    EXPECT_EQ(queued->op, LinkOp::Refuse);
    EXPECT_EQ(queued->text, "Unable to Connect to gone2! The program gone2 is not running.");
    ProcessEvents();
    EXPECT_EQ(messages.Texts(), (Commands{"Unable to Connect to gone!\r\nThe program gone is not running."}));
    ASSERT_EQ(heardWhileUp.size(), 2u);
    EXPECT_EQ(heardWhileUp[0], (LinkMessage{LinkOp::Refuse, {}, "Unable to Connect to other! The program other is not running."}));
    EXPECT_EQ(heardWhileUp[1], (LinkMessage{LinkOp::Refuse, {}, "Unable to Connect to other! The program other is not running."}));
    // The refused string did nothing more.
    EXPECT_FALSE(form.Transmitting());

    // Dismissed: the next failure has its message again. A link back to
    // the program's own topic whose item is missing names the program (a
    // new conversation starts without names).
    messages.whileShown = nullptr;
    peer->Call({LinkOp::Terminate, {}, {}});
    peer = link.Converse("EngTest");
    EXPECT_TRUE(Execute("App=zelt Topic=EngTest Item=labelNone"));
    ProcessEvents();
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[1], "Unable to Connect to zelt!\r\nNo item labelNone.");
}

// The automation program ends its conversation: the link back goes, and so
// do the names.
TEST_F(ProdTestLink, TheEndOfTheConversationClosesTheLinkBack)
{
    formProdTest& form = OpenLinked();
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    peer->Call({LinkOp::Terminate, {}, {}});
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(form.labelTest->text(), "Link Closed!!!");
    EXPECT_EQ(form.DdeTarget().app, "");
    EXPECT_EQ(form.DdeTarget().item, "");

    // The window's labels are items; one it does not have is refused.
    const std::optional<LinkMessage> status = link.Converse("EngTest")->Call({LinkOp::Request, "labelXcvrStatus", {}});
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->text, "Rx'ing");
    EXPECT_EQ(link.Converse("EngTest")->Call({LinkOp::Request, "textTxFreq", {}})->op, LinkOp::Refuse);

    // Unloading ends the peers' conversations.
    form.Unload();
    EXPECT_TRUE(replies->closed);
    EXPECT_EQ(link.Converse("EngTest"), nullptr);
}

// --- through the real socket ---

class ProdTestLinkOverSocket : public test::ProdTestWindowTest {
protected:
    void SetUp() override
    {
        test::ProdTestWindowTest::SetUp();
        std::string error;
        ASSERT_TRUE(listener.Listen(error)) << error;
        SetProgramLink(&server, &transport);
    }
    void TearDown() override
    {
        // The windows leave the server before it goes.
        test::ProdTestWindowTest::TearDown();
        SetProgramLink(nullptr, nullptr);
    }

    // A peer in conversation with "EngTest".
    std::unique_ptr<test::SocketPeer> Peer()
    {
        auto peer = std::make_unique<test::SocketPeer>(listener.SocketPath());
        EXPECT_EQ(peer->Call({LinkOp::Initiate, "EngTest", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));
        return peer;
    }

    // From now on a link back is given 1 second.
    void QuickLinkBacks() { SetProgramLink(&server, &quick); }

    test::EventLoopBoxes queuedBoxes;
    test::ScopedRuntimeFolder runtime;
    LinkServer server{"zelt"};
    LocalSocketLinkTransport transport{5000};
    LocalSocketLinkTransport quick{1000};
    LocalSocketLinkListener listener{server};
};

// The message about a link back that failed is up (its own event loop runs)
// when the peer that caused it disconnects; then it is dismissed. The
// program lives on and serves the next peer.
TEST_F(ProdTestLinkOverSocket, APeerThatLeavesWhileItsMessageIsUpHarmsNothing)
{
    formProdTest& form = OpenReady();
    std::unique_ptr<test::SocketPeer> first = Peer();
    bool closedWhileUp = false;
    messages.whileShown = [&](const Message&) {
        // The peer goes while the box is on screen; the box's loop runs on
        // until the program has seen it go, and a while after.
        first->socket.abort();
        QEventLoop loop;
        int passes = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (form.labelTest->text() == "Link Closed!!!") closedWhileUp = true;
            if (closedWhileUp && ++passes > 5) loop.quit();
        });
        poll.start(0);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit); // a safety net only
        loop.exec();
    };
    first->Send({LinkOp::Execute, {}, "App=MASTER Topic=x Item=y"});
    ASSERT_TRUE(test::ServeUntil([&] { return !messages.messages.empty(); }));
    EXPECT_TRUE(closedWhileUp);
    EXPECT_EQ(messages.Texts()[0].rfind("Unable to Connect to MASTER!\r\n", 0), 0u) << messages.Texts()[0];
    ProcessEvents();
    EXPECT_EQ(listener.Connections(), 0);

    messages.whileShown = nullptr;
    line.modem.silent = true;
    std::unique_ptr<test::SocketPeer> next = Peer();
    EXPECT_EQ(next->Call({LinkOp::Execute, {}, "TXON"}), (LinkMessage{LinkOp::Reply, {}, {}}));
    EXPECT_EQ(Sent(), Commands{"K"});
    EXPECT_EQ(next->Call({LinkOp::Request, "labelTest", {}}), (LinkMessage{LinkOp::Reply, {}, "Link Closed!!!"}));
}

// The automation program answers the link back slowly: a byte at a time (each
// byte within the wait of one request), or each answer whole but late. The
// link back has one deadline for the whole of it: the execute that asked for
// it is refused with the reason, the rest of the string is not done, and the
// message says why. While the program waits, the window's timers run and
// another peer is answered.
TEST_F(ProdTestLinkOverSocket, ALinkBackToASlowProgramIsRefusedAtItsDeadlineAndHoldsNothing)
{
    using std::chrono::milliseconds;
    OpenReady();
    line.modem.silent = true;
    QuickLinkBacks();
    struct Case {
        const char* name;
        test::SlowLinkProgram::Pace pace;
    };
    const Case cases[] = {
        {"a byte every 300 ms", {milliseconds(0), milliseconds(300)}},
        {"each answer whole after 700 ms", {milliseconds(700), milliseconds(0)}},
    };
    for (const Case& c : cases) {
        std::string error;
        test::SlowLinkProgram automation(LinkSocketFolder(error) + "/auto", c.pace);
        ASSERT_TRUE(automation.Listening()) << c.name;
        const size_t boxesBefore = messages.messages.size();
        std::unique_ptr<test::SocketPeer> asking = Peer();
        std::unique_ptr<test::SocketPeer> other = Peer();

        // What happens, in order: each peer's answer, with the ticks of a
        // timer of the window's event loop so far.
        std::vector<std::pair<std::string, int>> heard;
        int ticks = 0;
        QTimer ping;
        QObject::connect(&ping, &QTimer::timeout, [&] { ++ticks; });
        QObject::connect(&other->socket, &QLocalSocket::readyRead, [&] { heard.emplace_back("other", ticks); });
        QObject::connect(&asking->socket, &QLocalSocket::readyRead, [&] { heard.emplace_back("asking", ticks); });
        ping.start(20);

        asking->Send({LinkOp::Execute, {}, "App=auto Topic=Script Item=Command TXON"});
        other->Send({LinkOp::Request, "labelXcvrStatus", {}});
        EXPECT_EQ(asking->Next(), (LinkMessage{LinkOp::Refuse, {},
                                               "Unable to Connect to auto! The program auto did not answer within 1 "
                                               "second."}))
            << c.name;
        const std::optional<LinkMessage> status = other->Next();
        ASSERT_TRUE(status.has_value()) << c.name;
        EXPECT_EQ(status->op, LinkOp::Reply) << c.name;
        ping.stop();
        // The other peer was answered while the link back waited, and the
        // timer went on ticking.
        ASSERT_EQ(heard.size(), 2u) << c.name;
        EXPECT_EQ(heard[0].first, "other") << c.name;
        EXPECT_EQ(heard[1].first, "asking") << c.name;
        EXPECT_GT(heard[1].second, heard[0].second) << c.name;

        EXPECT_EQ(Window().ddeLink.LinkMode(), 0) << c.name;
        EXPECT_EQ(Sent(), Commands{}) << c.name;
        ASSERT_TRUE(test::ServeUntil([&] { return messages.messages.size() > boxesBefore; })) << c.name;
        EXPECT_EQ(messages.Texts().back(), "Unable to Connect to auto!\r\nThe program auto did not answer within 1 second.")
            << c.name;
        // The conversation with the slow program was ended.
        EXPECT_TRUE(test::ServeUntil([&] { return automation.Ended() == 1; })) << c.name;
    }
}

// While a link back waits for a slow program, the peer that asked for it goes
// on sending and a second peer asks for the same link back: the asking peer's
// requests are answered in the order it sent them, after the refusal; the
// second peer is answered while the first waits, without a second link.
TEST_F(ProdTestLinkOverSocket, WhileALinkBackWaitsEachPeersRequestsKeepTheirOrderAndNoSecondLinkIsMade)
{
    using std::chrono::milliseconds;
    OpenReady();
    line.modem.silent = true;
    QuickLinkBacks();
    std::string error;
    test::SlowLinkProgram automation(LinkSocketFolder(error) + "/auto", {milliseconds(0), milliseconds(300)});
    ASSERT_TRUE(automation.Listening());
    const std::string names = "App=auto Topic=Script Item=Command";
    const LinkMessage accepted{LinkOp::Reply, {}, {}};
    std::unique_ptr<test::SocketPeer> asking = Peer();
    std::unique_ptr<test::SocketPeer> second = Peer();
    Texts heard;
    QObject::connect(&second->socket, &QLocalSocket::readyRead, [&] { heard.push_back("second"); });
    QObject::connect(&asking->socket, &QLocalSocket::readyRead, [&] { heard.push_back("asking"); });
    asking->Send({LinkOp::Execute, {}, names});
    asking->Send({LinkOp::Execute, {}, "TXON"});
    asking->Send({LinkOp::Request, "labelDdeDst", {}});
    second->Send({LinkOp::Execute, {}, names + " TXOFF"});
    EXPECT_EQ(asking->Next(), (LinkMessage{LinkOp::Refuse, {},
                                           "Unable to Connect to auto! The program auto did not answer within 1 "
                                           "second."}));
    EXPECT_EQ(asking->Next(), accepted);
    EXPECT_EQ(asking->Next(), (LinkMessage{LinkOp::Reply, {}, "TXON"}));
    EXPECT_EQ(second->Next(), accepted);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "second");
    // The second peer's TXOFF went out while the link back waited, the
    // asking peer's TXON after it.
    EXPECT_EQ(Sent(), (Commands{"U", "K"}));
    EXPECT_EQ(automation.Opened(), 1);
    EXPECT_TRUE(test::ServeUntil([&] { return automation.Ended() == 1; }));
}

// Another peer of the window opens its conversation and leaves while the link
// back that one peer asked for waits: that ends only the other peer's
// conversation. A link back the program does not make in time is refused to
// the asking peer (never reported made) and the rest of its string is not
// done; one it makes in time is kept, and the string is done.
TEST_F(ProdTestLinkOverSocket, AnotherPeerLeavingDuringALinkBackEndsOnlyItsOwnConversation)
{
    using std::chrono::milliseconds;
    OpenReady();
    line.modem.silent = true;
    QuickLinkBacks();
    std::string error;
    const std::string path = LinkSocketFolder(error) + "/auto";
    struct Case {
        const char* name;
        test::SlowLinkProgram::Pace pace;
        bool made;
    };
    const Case cases[] = {
        {"the program never answers in time", {milliseconds(0), milliseconds(300)}, false},
        {"the program answers in time", {milliseconds(100), milliseconds(0)}, true},
    };
    for (const Case& c : cases) {
        const size_t boxes = messages.messages.size();
        test::SlowLinkProgram automation(path, c.pace);
        ASSERT_TRUE(automation.Listening()) << c.name;
        std::unique_ptr<test::SocketPeer> asking = Peer();
        std::unique_ptr<test::SocketPeer> leaving = Peer();
        // The other peer leaves once the program has called the slow one.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (automation.Opened() == 1 && leaving->Connected()) leaving->socket.abort();
        });
        watch.start(5);
        asking->Send({LinkOp::Execute, {}, "App=auto Topic=Script Item=Command TXON"});
        const std::optional<LinkMessage> answer = asking->Next();
        watch.stop();
        EXPECT_FALSE(leaving->Connected()) << c.name;
        ASSERT_TRUE(answer.has_value()) << c.name;
        if (c.made) {
            EXPECT_EQ(*answer, (LinkMessage{LinkOp::Reply, {}, {}})) << c.name;
            EXPECT_EQ(Window().ddeLink.LinkMode(), 1) << c.name;
            EXPECT_EQ(Window().labelTest->text(), "App=auto Topic=Script Item=Command") << c.name;
            // The item's text (TXOFF), then the string's TXON.
            EXPECT_EQ(Sent(), (Commands{"U", "K"})) << c.name;
            // The asking peer's leaving ends the link back it asked for.
            asking->socket.abort();
            EXPECT_TRUE(test::ServeUntil([&] { return Window().labelTest->text() == "Link Closed!!!"; })) << c.name;
            EXPECT_EQ(Window().ddeLink.LinkMode(), 0) << c.name;
        } else {
            EXPECT_EQ(*answer, (LinkMessage{LinkOp::Refuse, {},
                                            "Unable to Connect to auto! The program auto did not answer within 1 "
                                            "second."}))
                << c.name;
            EXPECT_EQ(Window().ddeLink.LinkMode(), 0) << c.name;
            EXPECT_EQ(Sent(), Commands{}) << c.name;
            ASSERT_TRUE(test::ServeUntil([&] { return messages.messages.size() > boxes; })) << c.name;
            EXPECT_EQ(messages.Texts().back(),
                      "Unable to Connect to auto!\r\nThe program auto did not answer within 1 second.")
                << c.name;
        }
        EXPECT_TRUE(test::ServeUntil([&] { return automation.Ended() == 1; })) << c.name;
        ProcessEvents();
    }
}

// The link back runs the event loop while it waits; meanwhile the window is
// closed, the asking peer leaves, or the program is told to end. Nothing of
// the string is done afterwards: the unit is sent nothing (no "K", no "SET
// RX_FREQ1 155.500000", whether or not the primary terminal keeps COM1 open),
// no "Com Port 1 Not Open!!" comes up, the response timer stays off and the
// link back is not kept. A peer still there is refused with the reason, then
// its conversation ends with the window's topic.
enum class Gone { Window, Program, Nothing };

struct DoorCase {
    const char* name;
    const char* words;
    bool terminalHoldsThePort;
    bool peerLeaves;
    Gone gone;
    const char* refusal;
};

class ProdTestLinkDoor : public ProdTestLinkOverSocket, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(ProdTestLinkDoor, NothingIsDoneForWhatWentDuringTheLinkBack)
{
    using std::chrono::milliseconds;
    const DoorCase& c = GetParam();
    if (c.terminalHoldsThePort) {
        catalog().Open("PrimaryTextTerminal");
        ProcessEvents();
    }
    formProdTest& form = OpenReady();
    line.modem.silent = true;
    std::string error;
    // It answers each request in time, but after the window, the peer or the
    // program has gone.
    test::SlowLinkProgram automation(LinkSocketFolder(error) + "/auto", {milliseconds(150), milliseconds(0)});
    ASSERT_TRUE(automation.Listening());
    std::unique_ptr<test::SocketPeer> asking = Peer();
    const size_t boxes = messages.messages.size();
    test::ExecuteWhileLeaving(
        *asking, automation, std::string("App=auto Topic=Script Item=Command ") + c.words, c.peerLeaves,
        [&] {
            if (c.gone == Gone::Program) test::EndProgram(catalog());
            if (c.gone == Gone::Window) form.SubWindow()->close();
        },
        c.refusal);

    EXPECT_EQ(form.loaded, c.gone == Gone::Nothing);
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_FALSE(form.timerResponse.Enabled());
    for (const std::string& command : Sent())
        EXPECT_TRUE(command != "K" && command != "U" && command.rfind("SET ", 0) != 0) << command;
    const Texts shown = messages.Texts();
    for (size_t i = boxes; i < shown.size(); ++i) EXPECT_NE(shown[i], "Com Port 1 Not Open!!");
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ProdTestLinkDoor,
    ::testing::Values(
        DoorCase{"TxOnWindowClosedTerminalHoldsThePort", "TXON", true, false, Gone::Window,
                 "The window Production Test was closed."},
        DoorCase{"FreqWindowClosedTerminalHoldsThePort", "Freq=155.5", true, false, Gone::Window,
                 "The window Production Test was closed."},
        DoorCase{"TxOnWindowClosedPortLeftClosed", "TXON", false, false, Gone::Window,
                 "The window Production Test was closed."},
        DoorCase{"TxOnPeerLeaves", "TXON", false, true, Gone::Nothing, ""},
        DoorCase{"FreqAndTxOnProgramEnds", "Freq=155.5 TXON", true, false, Gone::Program, "The program is ending."},
        DoorCase{"TxOnPeerLeavesAndProgramEnds", "TXON", true, true, Gone::Program, ""}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelt
