#include "comm/commclient.h"
#include "portfixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zelt {
namespace {

using Sets = std::vector<std::string>;

struct Window : CommClient {};

class Registry : public test::PortFixture {
protected:
    std::vector<CommClient*>& List(CommSubscription kind) { return peer.subscribers(kind); }
    Window a, b, c;
};

TEST_F(Registry, RegistrationOpensThePortAndKeepsOneEntryPerWindow)
{
    EXPECT_TRUE(port.RegisterForRxCrLf(a));
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_TRUE(port.RegisterForRxCrLf(a));
    EXPECT_EQ(List(CommSubscription::RxCrLf), std::vector<CommClient*>{&a});
    fake.sets.clear();
    // Registering again with "close first" closes and reopens the port.
    EXPECT_TRUE(port.RegisterForRxCrLf(a, true));
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), (Sets{"PortOpen=False", "PortOpen=True"}));
    EXPECT_EQ(List(CommSubscription::RxCrLf).size(), 1u);
}

TEST_F(Registry, AWindowWhosePortCannotOpenIsNotRegistered)
{
    ASSERT_TRUE(port.RegisterForRawData(a));
    port.CloseCommPort();
    fake.Fail("PortOpen", "Permission denied");
    EXPECT_FALSE(port.RegisterForRawData(b)); // the answer is about b, though a is listed
    EXPECT_EQ(List(CommSubscription::RawData), std::vector<CommClient*>{&a});
    EXPECT_TRUE(port.RegisterForRawData(a)); // a is in the list
    EXPECT_EQ(messages.Texts(), (Sets{"Could Not Open Com Port 1\r\nPermission denied",
                                      "Could Not Open Com Port 1\r\nPermission denied"}));
}

TEST_F(Registry, SignalSubscriptionsDoNotHoldThePortOpen)
{
    EXPECT_TRUE(port.RegisterForCtsChange(a));
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_FALSE(port.DeRegisterForTxComplete(b)); // never registered: answers false, closes
    EXPECT_FALSE(port.GetCommPortOpen());
    EXPECT_EQ(List(CommSubscription::CtsChange), std::vector<CommClient*>{&a}); // stays listed

    ASSERT_TRUE(port.RegisterForSRecord(b));
    EXPECT_TRUE(port.DeRegisterForCtsChange(a));
    EXPECT_TRUE(port.GetCommPortOpen()); // b still holds it
    EXPECT_TRUE(port.DeRegisterForSRecord(b));
    EXPECT_FALSE(port.GetCommPortOpen());
}

TEST_F(Registry, OrderAndRemoval)
{
    for (Window* w : {&a, &b, &c}) ASSERT_TRUE(port.RegisterForDecodedData(*w));
    EXPECT_TRUE(port.DeRegisterForDecodedData(b));
    EXPECT_EQ(List(CommSubscription::DecodedData), (std::vector<CommClient*>{&a, &c}));
    EXPECT_FALSE(port.DeRegisterForDecodedData(b));
    EXPECT_TRUE(port.GetCommPortOpen());

    // DeRegisterForAll works through every list; the port closes with the last.
    ASSERT_TRUE(port.RegisterForVkpData(a));
    ASSERT_TRUE(port.RegisterForDsrChange(a));
    ASSERT_TRUE(port.RegisterForCtsTimeout(a));
    port.DeRegisterForAll(a);
    port.DeRegisterForAll(c);
    for (size_t kind = 0; kind < kCommSubscriptionCount; ++kind) {
        EXPECT_TRUE(List(static_cast<CommSubscription>(kind)).empty()) << kind;
    }
    EXPECT_FALSE(port.GetCommPortOpen());
}

TEST_F(Registry, AForcedPortStaysOpenWithItsForcedSettings)
{
    port.ForceCommPortOpen(7, 9600, 8, 1, "n");
    ASSERT_TRUE(port.RegisterForRxCrLf(a));
    port.OverrideHandshaking(8, true, 3);
    port.OverrideSettings(19200, true, 8, 1, "n");
    port.DeRegisterForAll(a);
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_EQ(port.GetWorkingTxMode(), 7);
    EXPECT_EQ(port.GetWorkingBaudRate(), 9600);
    EXPECT_FALSE(peer.simulatedVkpProtocol());
    EXPECT_FALSE(peer.extendedLengthMode());
    EXPECT_TRUE(port.AnyCommFormRegistered());
}

TEST_F(Registry, CallbacksSurviveDeregistrationAndFailures)
{
    struct Leaver : CommClient {
        classComm* port = nullptr;
        int calls = 0;
        void TxComplete() override
        {
            ++calls;
            port->DeRegisterForTxComplete(*this);
        }
    };
    struct Thrower : CommClient {
        int calls = 0;
        void TxComplete() override
        {
            ++calls;
            throw std::runtime_error("broken window");
        }
    };
    Leaver first, last;
    first.port = last.port = &port;
    Thrower middle;
    for (CommClient* w : std::initializer_list<CommClient*>{&first, &middle, &last}) port.RegisterForTxComplete(*w);
    peer.ForEachSubscriber(CommSubscription::TxComplete, [](CommClient& w) { w.TxComplete(); });
    // first left during its call: the pass goes on at the same position, so
    // middle was skipped this time; last was called and left too.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(middle.calls, 0);
    EXPECT_EQ(last.calls, 1);
    peer.ForEachSubscriber(CommSubscription::TxComplete, [](CommClient& w) { w.TxComplete(); });
    EXPECT_EQ(middle.calls, 1); // its failure stops nothing
    EXPECT_EQ(List(CommSubscription::TxComplete), std::vector<CommClient*>{&middle});
}

class SendPath : public test::PortFixture {};

TEST_F(SendPath, ClosedPortAndEmptyText)
{
    EXPECT_EQ(port.SendString("", 1), 0);
    EXPECT_EQ(port.SendString("AS\r", 1), 0);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0],
              (Message{"Com Port 1 Not Open!!", "Com Port Error", MessageIcon::Exclamation, MessageButtons::Ok, 0}));

    Open();
    peer.pendingTxStr() = "held";
    peer.dcdWaitTicks() = 7;
    EXPECT_EQ(port.SendString("", 1), 0);
    EXPECT_EQ(peer.pendingTxStr(), "held");
    EXPECT_EQ(peer.dcdWaitTicks(), 7);
    EXPECT_TRUE(fake.sets.empty());
}

TEST_F(SendPath, DcdGateHoldsTextBackWhenDcdIsNotIgnored)
{
    port.ignoreDCD = false;
    fake.dcd = true;
    Open(); // mode 1 takes ignoreDCD from the member
    EXPECT_EQ(port.SendString("one", 1), 0);
    peer.dcdWaitTicks() = 5;
    EXPECT_EQ(port.SendString("two", 7), 0);
    EXPECT_EQ(peer.pendingTxStr(), "onetwo");
    EXPECT_EQ(peer.pendingTxMode(), 7);
    EXPECT_EQ(peer.dcdWaitTicks(), 30); // restarted
    EXPECT_TRUE(fake.wire.empty());

    // Mode 7 ignores DCD.
    port.OverrideHandshaking(7, false, 0);
    peer.pendingTxStr().clear();
    EXPECT_EQ(port.SendString("?\r", 1), 2);
    EXPECT_EQ(fake.wire, "?\r");
}

TEST_F(SendPath, KeyedSends)
{
    Open();
    // RTS off and CTS on: wait for CTS to drop.
    peer.ctsLine() = true;
    EXPECT_EQ(port.SendString("busy", 2), 0);
    EXPECT_EQ(peer.ctsBusyTicks(), 20);
    EXPECT_EQ(peer.pendingTxStr(), "busy");
    EXPECT_TRUE(fake.sets.empty());

    // CTS off: RTS rises, the text waits for CTS.
    peer.ctsLine() = false;
    peer.pendingTxStr().clear();
    port.ctsTimeoutTime = 0.5;
    EXPECT_EQ(port.SendString("wait", 3), 0);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=True", "Handshaking=2"}));
    EXPECT_TRUE(port.GetRTS());
    EXPECT_EQ(peer.ctsWaitTicks(), 10);
    EXPECT_EQ(peer.ctsBusyTicks(), 0);
    EXPECT_EQ(peer.pendingTxStr(), "wait");

    // CTS on once RTS is up: handed over at once, after what was pending.
    fake.cts = true;
    fake.sets.clear();
    EXPECT_EQ(port.SendString("go", 9), 6);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=True", "Handshaking=2", "OutputData=waitgo"}));
    EXPECT_EQ(peer.ctsWaitTicks(), 0);
    EXPECT_EQ(port.GetTxBytes(), 6);
}

// A key that cannot be raised: the port is reset, the text dropped and the
// technician told why, as for every refused send.
TEST_F(SendPath, AFailedKeyResetsThePortDropsTheTextAndSaysWhy)
{
    Open();
    fake.Fail("RTSEnabled=True", "no RTS");
    EXPECT_FALSE(port.SendStringAccepted("text", 10));
    EXPECT_EQ(fake.SetsOf({"PortOpen", "Handshaking"}),
              (Sets{"Handshaking=2", "Handshaking=0", "PortOpen=False", "PortOpen=True", "Handshaking=0",
                    "Handshaking=0", "Handshaking=2"}));
    EXPECT_TRUE(port.GetCommPortOpen());
    EXPECT_FALSE(port.GetRTS());
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_EQ(messages.Texts(), Sets{"Could Not Send Data For Com Port 1\r\nno RTS"});
    EXPECT_TRUE(fake.wire.empty());

    // Likewise when RTS/CTS flow control cannot be turned on.
    fake.Succeed("RTSEnabled=True");
    fake.Fail("Handshaking=2", "no flow control");
    messages.messages.clear();
    EXPECT_FALSE(port.SendStringAccepted("text", 3));
    EXPECT_EQ(messages.Texts(), Sets{"Could Not Send Data For Com Port 1\r\nno flow control"});
    EXPECT_TRUE(fake.wire.empty());
}

TEST_F(SendPath, ChunksAndPendingText)
{
    port.baudRate = 2400;
    Open();
    EXPECT_EQ(port.SendString(std::string(10000, 'a'), 1), 2200);
    EXPECT_EQ(peer.pendingTxStr().size(), 7800u);
    EXPECT_EQ(port.GetTxBytes(), 2200);
    // Newer text queues behind the pending text; the output is full.
    EXPECT_EQ(port.SendString("b", 1), 0);
    EXPECT_EQ(peer.pendingTxStr().size(), 7801u);
    EXPECT_EQ(peer.pendingTxStr().back(), 'b');
    fake.outputBufferCount = 0;
    EXPECT_FALSE(peer.ContinuePendingTx());
    EXPECT_EQ(fake.wire.size(), 4400u);
    EXPECT_EQ(peer.pendingTxStr().size(), 5601u);

    port.OverrideSettings(9600, false, 8, 1, "n");
    peer.pendingTxStr().clear();
    fake.outputBufferCount = 0;
    EXPECT_EQ(port.SendString(std::string(20000, 'c'), 1), 8750);
    EXPECT_EQ(peer.pendingTxStr().size(), 11250u);
    fake.outputBufferCount = 9000; // more than a chunk still waiting
    EXPECT_EQ(port.SendString("d", 1), 0);
    EXPECT_EQ(peer.pendingTxStr().size(), 11251u);

    // Pending text does not survive a send on a closed port.
    port.CloseCommPort();
    EXPECT_FALSE(peer.ContinuePendingTx());
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_TRUE(peer.ContinuePendingTx());
}

// A line that stops draining while answers keep coming: every character
// waits, and once the line drains chunk by chunk all of them go out in order.
TEST_F(SendPath, AHeldUpLineKeepsEveryCharacterInOrder)
{
    port.baudRate = 2400; // chunks of 2200
    Open();
    std::string sent;
    for (int i = 0; i < 9000; ++i) {
        const std::string text(1 + i % 3, static_cast<char>('a' + i % 26));
        sent += text;
        port.SendString(text, 1);
    }
    EXPECT_EQ(fake.wire.size(), 2200u);
    EXPECT_EQ(peer.pendingTxStr().size(), sent.size() - 2200);
    while (!peer.pendingTxStr().empty()) {
        fake.outputBufferCount = 0;
        EXPECT_FALSE(peer.ContinuePendingTx());
    }
    EXPECT_EQ(fake.wire, sent);
    EXPECT_EQ(port.GetTxBytes(), static_cast<double>(sent.size()));
}

// A send the control refuses is reported refused and never written; text
// the port took before it (the rest of a chunk, text held for DCD) is still
// written, after the refusal has passed.
TEST_F(SendPath, ARefusedSendIsNeverWrittenAndTextTakenBeforeItStillIs)
{
    Open();
    fake.Fail("OutputData", "A file transfer is running");
    EXPECT_FALSE(port.SendStringAccepted("first", 1));
    EXPECT_EQ(messages.Texts(), Sets{"Could Not Send Data For Com Port 1\r\nA file transfer is running"});
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_EQ(port.GetTxBytes(), 0);
    fake.Succeed("OutputData");
    EXPECT_TRUE(port.SendStringAccepted("second", 1));
    EXPECT_EQ(fake.wire, "second");

    // The rest of a chunk was taken: a refused send behind it leaves it pending.
    fake.wire.clear();
    fake.outputBufferCount = peer.txChunkSize() - 2;
    EXPECT_EQ(port.SendString("first", 1), 2);
    fake.outputBufferCount = 0;
    fake.Fail("OutputData", "A file transfer is running");
    EXPECT_FALSE(port.SendStringAccepted("second", 1));
    EXPECT_EQ(peer.pendingTxStr(), "rst");
    fake.Succeed("OutputData");
    fake.DrainOutput();
    EXPECT_EQ(fake.wire, "first");

    // Text held for DCD was taken: refused when DCD drops, it stays pending
    // for the next hand-over.
    fake.wire.clear();
    fake.dcd = true;
    port.ignoreDCD = false;
    port.ResetPort();
    EXPECT_TRUE(port.SendStringAccepted("held", 1));
    fake.Fail("OutputData", "A file transfer is running");
    fake.dcd = false;
    timer.Fire();
    EXPECT_EQ(peer.pendingTxStr(), "held");
    fake.Succeed("OutputData");
    fake.DrainOutput();
    EXPECT_EQ(fake.wire, "held");
}

TEST_F(SendPath, BufferCharacterAndBreak)
{
    Open();
    const int16_t values[] = {65, 0, 255, 256, -1, 0x141};
    EXPECT_EQ(port.SendBuffer(values, 0, 1), 0);
    EXPECT_TRUE(fake.wire.empty());
    EXPECT_EQ(port.SendBuffer(values, 6, 1), 6);
    EXPECT_EQ(fake.wire, std::string("A\0\xff\0\xff" "A", 6));
    EXPECT_EQ(port.SendBuffer(values, 100, 1), 6); // never past the array
    fake.wire.clear();
    port.SendCharacter(6, 1);
    EXPECT_EQ(fake.wire, "\x06");

    port.SendBreak(true);
    port.SendBreak(false);
    EXPECT_EQ(fake.SetsOf({"BreakState"}), (Sets{"BreakState=True", "BreakState=False"}));
    fake.Fail("BreakState", "no break");
    port.SendBreak(true);
    EXPECT_EQ(messages.Texts(), Sets{"Could Not Send Break For Com Port 1\r\nno break"});
    port.CloseCommPort();
    fake.sets.clear();
    port.SendBreak(true);
    EXPECT_TRUE(fake.sets.empty());
}

TEST(SendTimeouts, SecondsToTicks)
{
    using Peer = classCommTestPeer;
    EXPECT_EQ(Peer::TimeoutTicks(1.5), 30);
    EXPECT_EQ(Peer::TimeoutTicks(1.0), 20);
    EXPECT_EQ(Peer::TimeoutTicks(0.125), 2); // 2.5 to the even neighbour
    EXPECT_EQ(Peer::TimeoutTicks(0.01), 1);  // shorter than a tick: one tick
    EXPECT_EQ(Peer::TimeoutTicks(-3), 1);
    EXPECT_EQ(Peer::TimeoutTicks(1e12), 2147483647);
}

} // namespace
} // namespace zelt
