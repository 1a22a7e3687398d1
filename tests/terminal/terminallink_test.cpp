// The terminals' link with outside programs: as a relay, execute strings and
// the linked item's texts go out of the port like typed lines, and a string
// naming application, topic and item makes the link; as a sender ("&DDE"
// checked) the window links to Sortel and its lines become replies. Then the
// relay through the real local socket with zelt-link as the outside program,
// and a peer of another user refused.
#include "terminal/formhextext.h"

#include "core/appmodes.h"
#include "platform/localsocketlink.h"
#include "support/linkpeers.h"
#include "support/programboxes.h"
#include "support/runtimefolder.h"
#include "support/scriptedui.h"
#include "support/slowlinkprogram.h"
#include "support/socketpeer.h"
#include "support/twoportfixture.h"
#include "support/waitleavers.h"
#include "support/widgetapp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>

namespace zelt {
namespace {

using Texts = std::vector<std::string>;

class TerminalLink : public test::TwoPortWindowTest {
protected:
    void SetUp() override
    {
        test::TwoPortWindowTest::SetUp();
        modes = {ProductionMode, DebugMode};
    }
    void TearDown() override
    {
        test::TwoPortWindowTest::TearDown();
        ProductionMode = modes[0];
        DebugMode = modes[1];
    }

    formHexText& Open(const char* name)
    {
        catalog().Open(name);
        ProcessEvents();
        auto* form = qobject_cast<formHexText*>(catalog().Existing(name));
        EXPECT_NE(form, nullptr);
        Sent();
        return *form;
    }

    std::string Sent()
    {
        std::string sent = line.primaryEnd.wire.substr(seen);
        seen = line.primaryEnd.wire.size();
        return sent;
    }

    std::array<bool, 2> modes{};
    size_t seen = 0;
    // Boxes wait for the event loop, as in the program.
    test::EventLoopBoxes queuedBoxes;
};

class TerminalInProcess : public TerminalLink {
protected:
    bool Execute(const std::string& command) { return test::ProgramLink::Execute(*peer, command); }

    test::ProgramLink link;
    std::unique_ptr<LinkChannel> peer;
};

TEST_F(TerminalInProcess, RelaySendsExecuteStringsAndTheLinkedItemOutOfThePort)
{
    formHexText& form = Open("PrimaryTextTerminal");
    EXPECT_EQ(form.LinkTopicName(), "EngTerminalPrimary");
    peer = link.Converse("EngTerminalPrimary");
    ASSERT_NE(peer, nullptr);

    form.checkPacketNumbers->setChecked(true);
    TerminalTxCounter = 5;
    EXPECT_TRUE(Execute("ATZ"));
    EXPECT_EQ(Sent(), "005 ATZ\r\n");
    EXPECT_EQ(form.TxText(), "\r\n005 ATZ");
    form.checkPacketNumbers->setChecked(false);

    // A string short of one name makes no link and goes out whole; the
    // three names make it and the string itself stays off the port.
    test::OutsideProgram outside(link.transport, "X", "Y", "Z");
    outside.value = "first";
    EXPECT_TRUE(Execute("App=X Topic=Y"));
    EXPECT_EQ(Sent(), "App=X Topic=Y\r\n");
    EXPECT_TRUE(Execute("Item=Z"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 1);
    EXPECT_EQ(form.ddeLink.linkTopic, "X|Y");
    // The item's text comes at once and goes out.
    EXPECT_EQ(Sent(), "first\r\n");

    outside.SetItem("AT&V");
    outside.SetItem("");
    outside.SetItem("ATI");
    EXPECT_EQ(Sent(), "AT&V\r\nATI\r\n"); // an empty text is not sent over a link
    // Further names make no second link and go out like any line.
    EXPECT_TRUE(Execute("App=Q Topic=R Item=S"));
    EXPECT_EQ(Sent(), "App=Q Topic=R Item=S\r\n");
    EXPECT_EQ(form.ddeLink.linkTopic, "X|Y");

    // The peer ends its conversation: the link goes; the text held is
    // emptied, which sends an empty line.
    peer->Call({LinkOp::Terminate, {}, {}});
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(Sent(), "\r\n");
    outside.SetItem("lost");
    EXPECT_EQ(Sent(), "");
}

// The names are whole words: a word that only contains a key is text.
TEST_F(TerminalInProcess, KeysAreWholeWordsAndBadNamesMakeNoLink)
{
    formHexText& form = Open("PrimaryTextTerminal");
    peer = link.Converse("EngTerminalPrimary");
    test::OutsideProgram outside(link.transport, "X", "Y", "Z");
    EXPECT_TRUE(Execute("XApp=X Topic=Y Item=Z"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    Sent();
    EXPECT_TRUE(Execute("App=X/.. Topic=Y Item=Z"));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    // The skip flag kept the string asking for the failed link off the port.
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TerminalInProcess, SenderHandsTheTechniciansLinesToSortel)
{
    ProductionMode = true;
    DebugMode = true;
    formHexText& form = Open("PrimaryTextTerminal");
    ASSERT_TRUE(form.checkDdeEnable->isVisible());

    // Sortel not running: the box stays checked and lines go to the port.
    form.checkDdeEnable->setChecked(true);
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    form.textTxData->setText(QStringLiteral("AT"));
    form.SendTxData();
    EXPECT_EQ(Sent(), "AT\r\n");
    form.checkDdeEnable->setChecked(false);
    Sent();

    test::OutsideProgram sortel(link.transport, "Sortel", "EngTerminal", "labelDdeSrc");
    form.checkDdeEnable->setChecked(true);
    ASSERT_EQ(form.ddeLink.LinkMode(), 1);
    EXPECT_EQ(sortel.executes, Texts{"App=zelt Topic=EngTerminalPrimary Item=labelDdeSrc"});
    auto replies = link.Advise("EngTerminalPrimary", "labelDdeSrc");
    ASSERT_NE(replies, nullptr);
    for (const char* typed : {"one", "one", "two"}) {
        form.textTxData->setText(QString::fromLatin1(typed));
        form.SendTxData();
    }
    EXPECT_EQ(replies->heard, (Texts{"Source", "one", "", "one", "two"}));
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(form.TxText(), "\r\nAT");
    // Text arriving from Sortel is neither handled nor sent.
    sortel.SetItem("App=A Topic=B Item=C");
    EXPECT_EQ(Sent(), "");

    // Unchecking drops the link; the emptied text goes out as an empty line.
    form.checkDdeEnable->setChecked(false);
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(Sent(), "\r\n");
    EXPECT_EQ(sortel.closes, 1);
}

// The port speaks one byte a character: a peer's text (UTF-8 on the link)
// goes out in Latin-1; a character without a Latin-1 byte, or more than the
// transmit line takes, is refused with the reason and nothing is sent.
TEST_F(TerminalInProcess, PeerTextGoesOutOneByteACharacterOrIsRefusedWhole)
{
    formHexText& form = Open("PrimaryTextTerminal");
    peer = link.Converse("EngTerminalPrimary");
    ASSERT_NE(peer, nullptr);
    const auto execute = [&](const std::string& text) { return *peer->Call({LinkOp::Execute, {}, text}); };
    EXPECT_EQ(execute("\xC3\x84x \xC3\xBF").op, LinkOp::Reply); // "Äx ÿ"
    EXPECT_EQ(Sent(), "\xC4x \xFF\r\n");

    struct Case {
        std::string text;
        std::string reason;
    };
    const Case refused[] = {
        {"\xC3\x84\xE2\x82\xAC", "The character \xE2\x82\xAC (U+20AC) has no Latin-1 byte for the serial line."},
        {"ok \xF0\x9F\x98\x80", "The character \xF0\x9F\x98\x80 (U+01F600) has no Latin-1 byte for the serial line."},
        {"\xC4x", "The text is not UTF-8."},
        {std::string(20003, 'A'), "The text has 20003 characters; the terminal sends at most 16384 in a line."},
    };
    for (const Case& c : refused) {
        const LinkMessage answer = execute(c.text);
        EXPECT_EQ(answer.op, LinkOp::Refuse) << c.reason;
        EXPECT_EQ(answer.text, c.reason);
        EXPECT_EQ(Sent(), "") << c.reason;
    }
    // The linked item's texts likewise: one that cannot go out is not sent.
    test::OutsideProgram outside(link.transport, "X", "Y", "Z");
    outside.value = "first";
    EXPECT_EQ(execute("App=X Topic=Y Item=Z").op, LinkOp::Reply);
    EXPECT_EQ(Sent(), "first\r\n");
    outside.SetItem("\xE2\x82\xAC" "1");
    outside.SetItem("\xC3\xA9");
    EXPECT_EQ(Sent(), "\xE9\r\n");

    // The longest line the transmit line takes goes out whole (the port
    // passes it on in pieces as its output drains).
    outside.SetItem(std::string(16384, 'B'));
    EXPECT_EQ(form.textTxData->text(), QString(16384, u'B'));
    EXPECT_EQ(Sent().substr(0, 4096), std::string(4096, 'B'));
}

// Every line the terminal or its port does not send is refused to the peer
// with the reason, nothing of it going out; the window's own limits and the
// port's refusals are told to the technician in a box as well.
TEST_F(TerminalInProcess, ALineTheTerminalOrItsPortDoesNotSendIsRefusedWithTheReason)
{
    ProductionMode = true;
    DebugMode = true;
    struct Case {
        const char* window;
        std::function<void(formHexText&)> setUp;
        std::string text;
        std::string reason;
        bool box;
    };
    const Case cases[] = {
        {"PrimaryHexTerminal", [](formHexText&) { PrimaryPort().txModeValue = 1; }, "XYZ",
         "The line holds no hex digits.", false},
        {"PrimaryHexTerminal", [](formHexText&) { PrimaryPort().txModeValue = 0; }, std::string(255 * 2, 'A'),
         "The line holds 255 bytes; one frame carries at most 254.", true},
        {"PrimaryTextTerminal", [](formHexText&) { PrimaryPort().txModeValue = 9; }, "1234" + std::string(506, 'A'),
         "The line holds 253 data bytes; one S-record carries at most 252 from this address.", true},
        {"PrimaryTextTerminal", [this](formHexText&) { line.primaryEnd.LoseDevice("The device is gone"); }, "ATZ",
         "Com Port 1 Not Open!!", true},
        {"PrimaryTextTerminal", [](formHexText& form) { form.checkDdeEnable->setChecked(true); }, "ATZ",
         "DDE is checked: the terminal's lines go to Sortel, and no text from outside is sent.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        formHexText& form = Open(c.window);
        c.setUp(form);
        peer = link.Converse("EngTerminalPrimary");
        ASSERT_NE(peer, nullptr);
        const size_t before = messages.Texts().size();
        const std::optional<LinkMessage> answer = peer->Call({LinkOp::Execute, {}, c.text});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->op, LinkOp::Refuse);
        EXPECT_EQ(answer->text, c.reason);
        EXPECT_EQ(Sent(), "");
        const std::vector<std::string> shown = messages.Texts();
        EXPECT_EQ(shown.size(), before + (c.box ? 1 : 0));
        peer.reset();
        form.Unload();
        Sent();
    }
}

// A typed or pasted character without a Latin-1 byte is not taken by the
// transmit line.
TEST_F(TerminalInProcess, TheTransmitLineTakesOnlyCharactersWithALatin1Byte)
{
    formHexText& form = Open("PrimaryTextTerminal");
    form.textTxData->setFocus();
    for (const QChar typed : QString::fromUtf8("\xC3\x84\xE2\x82\xAC!")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(typed));
        QCoreApplication::sendEvent(form.textTxData, &press);
    }
    EXPECT_EQ(form.textTxData->text(), QString::fromUtf8("\xC3\x84!"));
    form.textTxData->insert(QString::fromUtf8("\xE2\x82\xAC"));
    EXPECT_EQ(form.textTxData->text(), QString::fromUtf8("\xC3\x84!"));
    QTest::keyClick(form.textTxData, Qt::Key_Return);
    EXPECT_EQ(Sent(), "\xC4!\r\n");
    // Text set from code that has such a character is not sent at all.
    form.textTxData->setText(QString::fromUtf8("a\xE2\x82\xAC"));
    form.SendTxData();
    EXPECT_EQ(Sent(), "");
}

// A text and a hex terminal on one port share the topic: the first loaded
// serves it, the other when the first goes.
TEST_F(TerminalInProcess, TerminalsOfOnePortShareTheirTopic)
{
    formHexText& text = Open("PrimaryTextTerminal");
    formHexText& hex = Open("PrimaryHexTerminal");
    peer = link.Converse("EngTerminalPrimary");
    EXPECT_TRUE(Execute("41 42"));
    EXPECT_EQ(Sent(), "41 42\r\n");
    text.Unload();
    peer = link.Converse("EngTerminalPrimary");
    EXPECT_TRUE(Execute("41 42"));
    EXPECT_EQ(Sent(), "AB");
    EXPECT_EQ(hex.TxText(), "\r\n41 42 ");
}

// --- through the real socket ---

class TerminalOverSocket : public TerminalLink {
protected:
    void SetUp() override
    {
        TerminalLink::SetUp();
        std::string error;
        ASSERT_TRUE(listener.Listen(error)) << error;
        SetProgramLink(&server, &transport);
    }
    void TearDown() override
    {
        SetPeerUserCheck(nullptr);
        TerminalLink::TearDown();
        SetProgramLink(nullptr, nullptr);
    }

    // Runs zelt-link with the arguments and the input, serving the link
    // while it runs; its exit status.
    int RunZeltLink(const QStringList& arguments, const QByteArray& input = {})
    {
        QProcess peer;
        peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelt-link"), arguments);
        EXPECT_TRUE(peer.waitForStarted());
        peer.write(input);
        peer.closeWriteChannel();
        // A safety net only: the peer ends on its own.
        const QDeadlineTimer limit(60000);
        while (peer.state() != QProcess::NotRunning && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished();
        }
        output = peer.readAllStandardOutput().toStdString();
        errors = peer.readAllStandardError().toStdString();
        return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
    }

    // From now on a link back is given 1 second, and "auto" answers a byte
    // every 300 ms: a link back to it is late.
    std::unique_ptr<test::SlowLinkProgram> LateProgram()
    {
        SetProgramLink(&server, &quick);
        std::string error;
        auto automation = std::make_unique<test::SlowLinkProgram>(
            LinkSocketFolder(error) + "/auto", test::SlowLinkProgram::Pace{{}, std::chrono::milliseconds(300)});
        EXPECT_TRUE(automation->Listening()) << error;
        return automation;
    }
    // A peer in conversation with the primary terminals' topic.
    std::unique_ptr<test::SocketPeer> Peer()
    {
        auto peer = std::make_unique<test::SocketPeer>(listener.SocketPath());
        EXPECT_EQ(peer->Call({LinkOp::Initiate, "EngTerminalPrimary", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));
        return peer;
    }

    test::ScopedRuntimeFolder runtime;
    LinkServer server{"zelt"};
    LocalSocketLinkTransport transport{5000};
    LocalSocketLinkTransport quick{1000};
    LocalSocketLinkListener listener{server};
    std::string output;
    std::string errors;
};

TEST_F(TerminalOverSocket, ZeltLinkExecutesRequestsAndServesTheItemTheTerminalRelays)
{
    formHexText& form = Open("PrimaryTextTerminal");
    EXPECT_EQ(RunZeltLink({"--topic", "EngTerminalPrimary", "--execute", "ATZ", "--request", "labelDdeSrc"}), 0)
        << errors;
    EXPECT_EQ(output, "Source\n");
    // The line, then the empty line of the label emptied when the peer left.
    EXPECT_EQ(Sent(), "ATZ\r\n\r\n");

    // zelt-link as the outside program: the terminal links back to the item
    // it serves, and the lines of its input go out of the port.
    EXPECT_EQ(RunZeltLink({"--serve", "auto|Script", "--item", "Command", "--topic", "EngTerminalPrimary",
                           "--execute", "App=auto Topic=Script Item=Command"},
                          "AT1\n"),
              0)
        << errors;
    const std::string sent = Sent();
    EXPECT_EQ(sent.rfind("AT1\r\n", 0), 0u) << sent;
    EXPECT_EQ(sent.find("App="), std::string::npos);
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);

    // A topic nobody serves.
    EXPECT_EQ(RunZeltLink({"--topic", "EngTerminalSecondary", "--execute", "ATZ"}), 2);
}

// zelt-link prints the reason of a refusal and ends with status 3.
TEST_F(TerminalOverSocket, ZeltLinkPrintsARefusalsReason)
{
    Open("PrimaryTextTerminal");
    EXPECT_EQ(RunZeltLink({"--topic", "EngTerminalPrimary", "--execute", QString::fromUtf8("\xE2\x82\xAC")}), 3);
    EXPECT_EQ(errors, "zelt-link: execute refused: The character \xE2\x82\xAC (U+20AC) has no Latin-1 byte for the "
                      "serial line.\n");
    EXPECT_EQ(Sent(), "\r\n"); // the emptied label when the peer left, as ever
}

// A peer sends the longest lines while the port's far end reads nothing:
// what waits to be sent stops at its bound. The execute that would pass it is
// refused with the reason and nothing of it is written; the technician is
// told, and a long line typed then is refused too and not echoed. Once the
// line has sent what waited, every line taken has gone out whole and in
// order, and lines are taken again.
TEST_F(TerminalOverSocket, WhatWaitsToBeSentIsBoundedAndALineBeyondItIsRefused)
{
    test::EventLoopBoxes queued;
    formHexText& form = Open("PrimaryTextTerminal");
    test::SocketPeer peer(listener.SocketPath());
    ASSERT_EQ(peer.Call({LinkOp::Initiate, "EngTerminalPrimary", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));
    const size_t before = messages.messages.size();

    const auto lineOf = [](int n) { return std::string(16000, static_cast<char>('A' + n % 26)); };
    constexpr size_t kLineBytes = 16000 + 2;
    int taken = 0;
    std::optional<LinkMessage> answer;
    for (; taken < 1000; ++taken) {
        answer = peer.Call({LinkOp::Execute, {}, lineOf(taken)});
        if (answer != LinkMessage{LinkOp::Reply, {}, {}}) break;
    }
    ASSERT_EQ(answer, (LinkMessage{LinkOp::Refuse, {}, kPendingTxFullText}));
    // The control took its buffer's worth; no more than the bound waits.
    const size_t written = line.primaryEnd.wire.size();
    EXPECT_LE(static_cast<size_t>(taken) * kLineBytes, written + kPendingTxLimit);
    EXPECT_GT(static_cast<size_t>(taken + 1) * kLineBytes, written + kPendingTxLimit);

    // The technician is told.
    ASSERT_TRUE(test::ServeUntil([&] { return messages.messages.size() > before; }));
    EXPECT_EQ(messages.Texts().back(), std::string("Could Not Send Data For Com Port 1\r\n") + kPendingTxFullText);
    const std::string echoed = form.TxText();
    form.textTxData->setText(QString(16000, QLatin1Char('t')));
    QTest::keyClick(form.textTxData, Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(form.TxText(), echoed) << "a line the port refused is not echoed";
    EXPECT_EQ(messages.messages.size(), before + 2);

    // The far end reads at last: exactly the lines taken went out.
    for (int n = 0; n < 10000 && line.primaryEnd.outputBufferCount > 0; ++n) line.primaryEnd.DrainOutput();
    std::string expected;
    for (int n = 0; n < taken; ++n) expected += lineOf(n) + "\r\n";
    EXPECT_EQ(line.primaryEnd.wire, expected);
    EXPECT_EQ(peer.Call({LinkOp::Execute, {}, "ATZ"}), (LinkMessage{LinkOp::Reply, {}, {}}));
    EXPECT_EQ(line.primaryEnd.wire.substr(expected.size()), "ATZ\r\n");
}

// zelt-link finds the program whatever the mode of the runtime folder, or
// without one.
TEST(ZeltLinkFolder, ZeltLinkFindsTheProgramWhereverItsSocketIs)
{
    test::WidgetApplication();
    test::ScopedRuntimeFolder runtime;
    for (const int mode : {0755, 0777, 0}) {
        if (mode == 0)
            qunsetenv("XDG_RUNTIME_DIR");
        else
            ASSERT_EQ(::chmod(runtime.folder.path().c_str(), static_cast<mode_t>(mode)), 0);
        InProcessLinkTransport transport;
        test::OutsideProgram program(transport, "zelt", "Topic", "labelValue");
        program.value = "here";
        LocalSocketLinkListener listener(program.server);
        std::string error;
        ASSERT_TRUE(listener.Listen(error)) << error;
        QProcess peer;
        peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zelt-link"),
                   {"--topic", "Topic", "--request", "labelValue"});
        ASSERT_TRUE(peer.waitForStarted());
        ASSERT_TRUE(test::ServeUntil([&] { return peer.state() == QProcess::NotRunning; }));
        EXPECT_EQ(peer.exitCode(), 0) << mode << " " << peer.readAllStandardError().toStdString();
        EXPECT_EQ(peer.readAllStandardOutput().toStdString(), "here\n") << mode;
    }
}

TEST_F(TerminalOverSocket, APeerOfAnotherUserIsRefused)
{
    Open("PrimaryTextTerminal");
    SetPeerUserCheck([](qintptr) { return false; });
    EXPECT_EQ(RunZeltLink({"--topic", "EngTerminalPrimary", "--execute", "ATZ"}), 2);
    EXPECT_EQ(Sent(), "");
    // Nor does the program link to a program of another user.
    std::string error;
    EXPECT_EQ(transport.Connect("zelt", error), nullptr);
    EXPECT_EQ(error, "The program zelt runs as another user.");
}

// A link back to a program that answers a byte at a time (each byte within
// the wait of one request) is given up at its one deadline: the peer's
// execute is refused with the reason and nothing goes out of the port; while
// the program waits, another peer is answered.
TEST_F(TerminalOverSocket, ALinkBackToASlowProgramIsRefusedAtItsDeadline)
{
    formHexText& form = Open("PrimaryTextTerminal");
    const std::unique_ptr<test::SlowLinkProgram> automation = LateProgram();
    const std::unique_ptr<test::SocketPeer> asking = Peer();
    const std::unique_ptr<test::SocketPeer> other = Peer();

    Texts heard;
    QObject::connect(&other->socket, &QLocalSocket::readyRead, [&] { heard.push_back("other"); });
    QObject::connect(&asking->socket, &QLocalSocket::readyRead, [&] { heard.push_back("asking"); });
    asking->Send({LinkOp::Execute, {}, "App=auto Topic=Script Item=Command"});
    other->Send({LinkOp::Request, "labelDdeSrc", {}});
    EXPECT_EQ(asking->Next(), (LinkMessage{LinkOp::Refuse, {}, "The program auto did not answer within 1 second."}));
    EXPECT_EQ(other->Next(), (LinkMessage{LinkOp::Reply, {}, "Source"}));
    EXPECT_EQ(heard, (Texts{"other", "asking"}));
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(test::ServeUntil([&] { return automation->Ended() == 1; }));
}

// The port is lost under the text terminal: "Com Port 1 Not Open!!", asked
// for in the handling of a peer's execute, is shown once that request has
// been answered (refused, with that reason), and while it is up the peer's
// further requests are served as they come (nothing of theirs piles up in
// the program).
TEST_F(TerminalOverSocket, ABoxOfAPeersRequestIsShownAfterItsAnswer)
{
    Open("PrimaryTextTerminal");
    line.primaryEnd.LoseDevice("The device is gone");
    ProcessEvents();
    const size_t before = messages.messages.size();
    test::SocketPeer peer(listener.SocketPath());
    ASSERT_EQ(peer.Call({LinkOp::Initiate, "EngTerminalPrimary", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));

    constexpr int kFrames = 128;
    const std::string line(16000, 'A'); // as long as a line may be
    const LinkMessage notOpen{LinkOp::Refuse, {}, "Com Port 1 Not Open!!"};
    int answeredUnderTheBox = 0;
    messages.whileShown = [&](const Message& message) {
        if (message.text != "Com Port 1 Not Open!!") return;
        // The execute that asked for the box was answered before it came up.
        if (peer.Next() != notOpen) return;
        std::string stream;
        for (int i = 0; i < kFrames; ++i) stream += EncodeLinkMessage({LinkOp::Execute, {}, line});
        peer.SendBytes(stream);
        for (int i = 0; i < kFrames; ++i) {
            if (peer.Next() != notOpen) return;
            ++answeredUnderTheBox;
        }
    };
    peer.Send({LinkOp::Execute, {}, "ATZ"});
    ASSERT_TRUE(test::ServeUntil([&] { return messages.messages.size() > before; }));
    EXPECT_EQ(messages.Texts().back(), "Com Port 1 Not Open!!");
    EXPECT_EQ(answeredUnderTheBox, kFrames);
    // A lost port is told once per loss.
    EXPECT_EQ(messages.messages.size(), before + 1);
    EXPECT_EQ(listener.HeldBytes(), 0);
    EXPECT_EQ(Sent(), "");
}

// A peer sends a hex terminal in a sync/escape mode 30 lines, each too long
// for one frame and each of another length, with the program's poster and
// real boxes. Each is refused to the peer with the reason and nothing goes
// out; the technician, who clicks nothing while they come, gets one box for
// them all (its kind is on screen while the others come), not 30.
TEST_F(TerminalOverSocket, APeersLinesTooLongForAFrameAreRefusedWithTheReasonUnderOneBox)
{
    test::ProgramBoxes boxes;
    Open("PrimaryHexTerminal");
    PrimaryPort().txModeValue = 0;
    test::SocketPeer peer(listener.SocketPath());
    ASSERT_EQ(peer.Call({LinkOp::Initiate, "EngTerminalPrimary", {}}), (LinkMessage{LinkOp::Reply, {}, {}}));

    constexpr int kLines = 30;
    const auto lineOf = [](int n) {
        std::string line;
        for (int b = 0; b < 255 + n; ++b) line += "5A ";
        return line;
    };
    const auto reasonOf = [](int n) {
        return "The line holds " + std::to_string(255 + n) + " bytes; one frame carries at most 254.";
    };
    std::vector<std::optional<LinkMessage>> answers;
    boxes.whileShown = [&](const std::string&) {
        if (!answers.empty()) return;
        answers.push_back(peer.Next());
        for (int n = 1; n < kLines; ++n) answers.push_back(peer.Call({LinkOp::Execute, {}, lineOf(n)}));
    };
    peer.Send({LinkOp::Execute, {}, lineOf(0)});
    ASSERT_TRUE(test::ProgramBoxes::RunUntil([&] { return answers.size() == kLines; }));
    ASSERT_TRUE(boxes.Settle());

    for (int n = 0; n < kLines; ++n) EXPECT_EQ(answers[n], (LinkMessage{LinkOp::Refuse, {}, reasonOf(n)})) << n;
    EXPECT_LE(boxes.shown.size(), 2u);
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(boxes.shown.front(), reasonOf(0));
    EXPECT_EQ(Sent(), "");
}

// A relay link back waits for a program that answers in time, but after the
// terminal was closed, the asking peer left or the program was told to end:
// the link is not kept and nothing of it goes out of the port (not the item's
// text); a peer still there is refused with the reason, then its
// conversation ends with the window's topic.
struct TerminalDoorCase {
    const char* name;
    bool peerLeaves;
    bool windowCloses;
    bool programEnds;
    const char* refusal;
};

class TerminalDoor : public TerminalOverSocket, public ::testing::WithParamInterface<TerminalDoorCase> {};

TEST_P(TerminalDoor, NothingGoesOutForWhatWentDuringTheLinkBack)
{
    using std::chrono::milliseconds;
    const TerminalDoorCase& c = GetParam();
    formHexText& form = Open("PrimaryTextTerminal");
    std::string error;
    test::SlowLinkProgram automation(LinkSocketFolder(error) + "/auto", {milliseconds(150), milliseconds(0)},
                                     "ITEMTEXT");
    ASSERT_TRUE(automation.Listening());
    const std::unique_ptr<test::SocketPeer> asking = Peer();
    test::ExecuteWhileLeaving(
        *asking, automation, "App=auto Topic=Script Item=Command", c.peerLeaves,
        [&] {
            if (c.programEnds) test::EndProgram(catalog());
            if (c.windowCloses) form.SubWindow()->close();
        },
        c.refusal);
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(Sent().find("ITEMTEXT"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, TerminalDoor,
    ::testing::Values(TerminalDoorCase{"WindowClosed", false, true, false, "The window Primary ASCII Terminal was closed."},
                      TerminalDoorCase{"PeerLeaves", true, false, false, ""},
                      TerminalDoorCase{"ProgramEnds", false, false, true, "The program is ending."}),
    [](const ::testing::TestParamInfo<TerminalDoorCase>& info) { return std::string(info.param.name); });

// Another peer opens its conversation with the terminal's topic and leaves
// while the link back that one peer asked for waits for a program that does
// not answer in time: the asking peer is refused, never told its link back
// was made.
TEST_F(TerminalOverSocket, AnotherPeerLeavingDuringALinkBackDoesNotMakeItReportedMade)
{
    formHexText& form = Open("PrimaryTextTerminal");
    const std::unique_ptr<test::SlowLinkProgram> automation = LateProgram();
    const std::unique_ptr<test::SocketPeer> asking = Peer();
    const std::unique_ptr<test::SocketPeer> leaving = Peer();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (automation->Opened() == 1 && leaving->Connected()) leaving->socket.abort();
    });
    watch.start(5);
    asking->Send({LinkOp::Execute, {}, "App=auto Topic=Script Item=Command"});
    EXPECT_EQ(asking->Next(), (LinkMessage{LinkOp::Refuse, {}, "The program auto did not answer within 1 second."}));
    EXPECT_FALSE(leaving->Connected());
    EXPECT_EQ(form.ddeLink.LinkMode(), 0);
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(test::ServeUntil([&] { return automation->Ended() == 1; }));
}

} // namespace
} // namespace zelt
