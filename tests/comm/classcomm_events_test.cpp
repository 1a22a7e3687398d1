/*
 * Checks what classComm does when something happens to it: text to send, control events, timer
 * ticks, received data and a device that disappears. The tests change the fake control's lines or
 * input and then raise an event or fire the tick by hand. Results are read from the fake's log and
 * wire, from the port's countdowns and pending text through the peer, and from the callbacks a
 * recording window writes down. A held send keeps its text and mode until a line changes or its
 * countdown runs out, at 20 ticks a second. Settings such as ignoreDCD are taken over at an
 * opening, so they are set before it.
 */
#include "comm/commclient.h"
#include "comm/rxtables.h"
#include "portfixture.h"
#include "support/fakeclock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelt {
namespace {

using Calls = std::vector<std::string>;
using Sets = std::vector<std::string>;

constexpr const char* kCtsTimeout = "CTS Timeout.  Make sure RTS and CTS are connected.";
constexpr const char* kDcdTimeout = "DCD Timeout.  Can Not Transmit Data while Receiving Data (DCD is active).";

// A window that writes down every callback.
struct Recorder : CommClient {
    // All kinds of callback go into one list, so the order between different kinds can be compared
    // too.
    Calls calls;
    // Runs inside the line callback, after the line is recorded, so a test can make things happen
    // in the middle of a delivery.
    std::function<void(const std::string&)> onLine;

    void RxRawData(const std::string& s) override { calls.push_back("raw:" + s); }
    void RxCrLfData(std::string s) override
    {
        calls.push_back("line:" + s);
        if (onLine) onLine(s);
    }
    void RxVkpData(int16_t slot) override
    {
        // Copies the text out of the shared table during the call, because the record may be
        // overwritten as soon as the callback returns.
        calls.push_back("vkp:" + std::to_string(slot) + ":" + RxVkpMessageTable[static_cast<size_t>(slot)].data);
    }
    void RxDecodedDataRS485(int16_t&, int16_t&, std::span<int16_t>, int32_t& src) override
    {
        calls.push_back("rs485:" + std::to_string(src));
    }
    void RxBreakSignal() override { calls.push_back("break"); }
    void RxCtsChange(bool on) override { calls.push_back(on ? "cts:on" : "cts:off"); }
    void RxDcdChange(bool on) override { calls.push_back(on ? "dcd:on" : "dcd:off"); }
    void RxDsrChange(bool on) override { calls.push_back(on ? "dsr:on" : "dsr:off"); }
    void TxCtsTimeout() override { calls.push_back("cts timeout"); }
    void TxComplete() override { calls.push_back("complete"); }
};

// Waits read a clock that moves a millisecond per reading.
class PortEvents : public test::PortFixture {
protected:
    PortEvents() : clock(1000, 0.001), scoped(clock) {}

    // The clock has to be declared before the object that refers to it: members are built in this
    // order and destroyed in the reverse one.
    test::FakeClock clock;
    test::ScopedWaitClock scoped;
    Recorder window;
};

// ---- Transmit states: one test per row of the state table -------------------

class TransmitStates : public PortEvents {};

// The text is not lost or refused: it is kept with its mode 7, and 0 says that nothing has gone
// out. The countdown is the 1.5 s DCD timeout in ticks of 0.05 s, which is 30.
TEST_F(TransmitStates, IdleSendWhileDcdIsOnWaitsForDcd)
{
    port.ignoreDCD = false;
    fake.dcd = true;
    Open();
    EXPECT_EQ(port.SendString("x", 7), 0);
    EXPECT_EQ(peer.pendingTxStr(), "x");
    EXPECT_EQ(peer.dcdWaitTicks(), 30);
    EXPECT_EQ(peer.pendingTxMode(), 7);
}

// In a keyed send CTS is expected as the answer to RTS. If it is on while RTS is still off, it
// cannot be that answer, so the port waits up to 20 ticks for it to drop and sets nothing until
// then.
TEST_F(TransmitStates, IdleKeyedSendWithRtsOffAndCtsOnWaitsForCtsToDrop)
{
    fake.cts = true;
    Open();
    EXPECT_EQ(port.SendString("k", 2), 0);
    EXPECT_EQ(peer.ctsBusyTicks(), 20);
    EXPECT_TRUE(fake.sets.empty());
}

// With RTS already on, an active CTS counts as a valid answer and the text goes out in the same
// call. The log fixes the order: RTS, handshaking, then data.
TEST_F(TransmitStates, IdleKeyedSendRaisesRtsAndSendsOnceCtsIsOn)
{
    port.txModeValue = 4; // RTS on in this mode
    fake.cts = true;
    Open();
    EXPECT_EQ(port.SendString("on", 3), 2);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=True", "Handshaking=2", "OutputData=on"}));

    // No event or tick reports this drop. The send has to read the line from the control itself
    // after raising RTS, and then holds the text.
    fake.cts = false;
    fake.sets.clear();
    EXPECT_EQ(port.SendString("off", 3), 0);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=True", "Handshaking=2"}));
    EXPECT_EQ(peer.ctsWaitTicks(), 20);
    EXPECT_EQ(peer.pendingTxStr(), "off");
}

TEST_F(TransmitStates, IdleOtherSendHandsTextOver)
{
    Open();
    EXPECT_EQ(port.SendString("?\r", 1), 2);
    EXPECT_EQ(fake.wire, "?\r");
}

// The end of the wait is noticed in two ways, by the control's event and by the tick, and both
// must send the held text.
TEST_F(TransmitStates, DcdWaitEndsWhenDcdDropsByEventOrTick)
{
    port.ignoreDCD = false;
    fake.dcd = true;
    Open();
    // Mode 2 has to be stored along with the text: RTS=True below appears only if the text is sent
    // again as a keyed send.
    port.SendString("first", 2); // held with the keyed mode
    fake.dcd = false;
    fake.RaiseEvent(kCommEvCd);
    EXPECT_EQ(peer.dcdWaitTicks(), 0);
    EXPECT_EQ(fake.SetsOf({"RTSEnabled"}), Sets{"RTSEnabled=True"}); // sent again as a keyed send

    peer.pendingTxStr().clear(); // the keyed send now waits for CTS: leave it
    peer.ctsWaitTicks() = 0;
    fake.dcd = true;
    // Lets the port see that DCD is on again, so that the next send is held.
    fake.RaiseEvent(kCommEvCd);
    port.SendString("second", 1);
    fake.dcd = false;
    // No event is raised for this drop; the tick finds it by reading the line.
    timer.Fire();
    EXPECT_EQ(peer.dcdWaitTicks(), 0);
    EXPECT_EQ(fake.wire, "second");
}

// The last tick counts: after 29 ticks one is left and nothing is told, and the 30th drops the
// text and shows the box.
TEST_F(TransmitStates, DcdWaitTimesOut)
{
    port.ignoreDCD = false;
    fake.dcd = true;
    Open();
    port.SendString("held", 1);
    timer.Fire(29);
    EXPECT_EQ(peer.dcdWaitTicks(), 1);
    EXPECT_TRUE(messages.messages.empty());
    timer.Fire();
    EXPECT_EQ(peer.dcdWaitTicks(), 0);
    EXPECT_TRUE(peer.pendingTxStr().empty());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0],
              (Message{kDcdTimeout, "Com Port Error", MessageIcon::Exclamation, MessageButtons::Ok, 0}));
    EXPECT_TRUE(fake.wire.empty());

    // A time-out shorter than one tick waits one tick.
    port.dcdTimeoutTime = 0.01;
    // 0.01 s is a fifth of a tick and would round down to no wait at all, so the countdown starts
    // at 1.
    port.SendString("again", 1);
    timer.Fire();
    EXPECT_EQ(messages.Texts().size(), 2u);
}

// When CTS drops, the keyed send only begins: RTS goes up and a second wait starts, now for CTS to
// come on. The text stays pending through both.
TEST_F(TransmitStates, CtsBusyEndsWhenCtsDropsByEventOrTick)
{
    fake.cts = true;
    Open();
    port.SendString("busy", 2);
    fake.cts = false;
    fake.RaiseEvent(kCommEvCts);
    EXPECT_EQ(peer.ctsBusyTicks(), 0);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=True", "Handshaking=2"})); // keyed: now waiting for CTS
    EXPECT_EQ(peer.ctsWaitTicks(), 20);
    EXPECT_EQ(peer.pendingTxStr(), "busy");

    // Clears the unfinished send. The tick after CTS is switched on then makes the port record
    // that state, so the next keyed send is held as busy again.
    port.ResetPort();
    fake.cts = true;
    timer.Fire();
    port.SendString("tick", 2);
    fake.cts = false;
    fake.sets.clear();
    timer.Fire();
    EXPECT_EQ(fake.SetsOf({"RTSEnabled"}).front(), "RTSEnabled=True");
    EXPECT_EQ(peer.ctsBusyTicks(), 0);
}

// This time-out resets the port and shows the same box as the one in CtsWaitTimesOut, but a window
// registered for CTS time-outs is not called, since RTS was never raised.
TEST_F(TransmitStates, CtsBusyTimesOutWithoutCtsTimeoutCallback)
{
    port.RegisterForCtsTimeout(window);
    fake.cts = true;
    Open();
    port.SendString("busy", 10);
    timer.Fire(19);
    EXPECT_TRUE(messages.messages.empty());
    timer.Fire();
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), (Sets{"PortOpen=False", "PortOpen=True"})); // reset
    EXPECT_EQ(messages.Texts(), Sets{kCtsTimeout});
    EXPECT_TRUE(window.calls.empty());
}

// Covers CTS arriving with text pending, which sends it, and with nothing pending, which ends the
// transmission.
TEST_F(TransmitStates, CtsWaitEndsWhenCtsComes)
{
    Open();
    port.SendString("wait", 2);
    fake.cts = true;
    fake.RaiseEvent(kCommEvCts);
    EXPECT_EQ(fake.wire, "wait");
    EXPECT_EQ(peer.ctsWaitTicks(), 0);

    // Nothing pending when CTS comes: tail delay, RTS off; the event also
    // sets handshaking 0, the tick leaves it.
    port.RegisterForTxComplete(window);
    for (bool byEvent : {true, false}) {
        SCOPED_TRACE(byEvent ? "event" : "tick");
        fake.cts = false;
        // The port must have seen CTS off before the keyed send, or it would hold the text as busy
        // and not raise RTS.
        timer.Fire();
        port.SendString("x", 2);
        // Emptied by hand while the countdown still runs, which is how the branch with nothing to
        // send is reached.
        peer.pendingTxStr().clear();
        fake.cts = true;
        fake.sets.clear();
        const double before = clock.SecondsSinceMidnight();
        if (byEvent) {
            fake.RaiseEvent(kCommEvCts);
            EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "Handshaking=0"}));
        } else {
            timer.Fire();
            EXPECT_EQ(fake.sets, Sets{"RTSEnabled=False"});
        }
        EXPECT_GE(clock.SecondsSinceMidnight() - before, 0.075); // tail delay at 9600
        EXPECT_FALSE(port.GetRTS());
        // Ending the wait this way does not count as a completed transmission, so no window is
        // told.
        EXPECT_TRUE(window.calls.empty());
    }
}

// RTS is held for 19 ticks and dropped first of all on the 20th. The port is then reset, the text
// is discarded, and both the box and the window's callback report it.
TEST_F(TransmitStates, CtsWaitTimesOut)
{
    port.RegisterForCtsTimeout(window);
    Open();
    port.SendString("never", 9);
    timer.Fire(19);
    EXPECT_TRUE(port.GetRTS());
    fake.sets.clear();
    timer.Fire();
    EXPECT_EQ(fake.sets.front(), "RTSEnabled=False");
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), (Sets{"PortOpen=False", "PortOpen=True"}));
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_EQ(messages.Texts(), Sets{kCtsTimeout});
    EXPECT_EQ(window.calls, Calls{"cts timeout"});
}

// At 2400 baud a chunk is 2200 characters, so 5000 go out in parts: 2200 from the call itself and
// 2200 more when the output drains. 600 are still to come, so RTS must stay on.
TEST_F(TransmitStates, KeyedTransmittingHandsOverTheNextChunk)
{
    port.baudRate = 2400;
    port.txModeValue = 2;
    fake.cts = true;
    Open();
    // The port believes CTS is off while the fake has it on. The busy check therefore passes, and
    // the reading after RTS is raised finds CTS on, so the send starts at once.
    peer.ctsLine() = false;
    EXPECT_EQ(port.SendString(std::string(5000, 'k'), 2), 2200);
    fake.DrainOutput();
    EXPECT_EQ(fake.wire.size(), 4400u);
    EXPECT_TRUE(port.GetRTS());
}

// RTS may drop only when the driver's queue is empty, or the end of the text would be cut off. The
// fake hands out the queue readings one by one, so the number of polls can be counted.
TEST_F(TransmitStates, KeyedTransmittingEndsWithDrainTailDelayAndRtsDrop)
{
    port.txModeValue = 2;
    port.RegisterForTxComplete(window);
    Recorder second;
    port.RegisterForTxComplete(second);
    fake.cts = true;
    Open();
    peer.ctsLine() = false;
    ASSERT_EQ(port.SendString("0123456789", 2), 10);
    fake.driverQueue = {0};
    fake.sets.clear();
    double before = clock.SecondsSinceMidnight();
    fake.DrainOutput();
    // One poll, 0.005 s, then the tail delay of 0.075 s.
    EXPECT_EQ(fake.driverQueueReads, 1);
    EXPECT_GE(clock.SecondsSinceMidnight() - before, 0.08);
    EXPECT_LT(clock.SecondsSinceMidnight() - before, 0.09);
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "Handshaking=0"}));
    EXPECT_EQ(window.calls, Calls{"complete"});
    EXPECT_EQ(second.calls, Calls{"complete"});

    // A queue still emptying: polled until empty, no tail delay.
    port.SendString("again", 2);
    // Three polls of 0.005 s take 0.015 s. With the tail delay of 0.075 s added, the limit of 0.03
    // s below would be exceeded.
    fake.driverQueue = {30, 12, 0};
    fake.driverQueueReads = 0;
    before = clock.SecondsSinceMidnight();
    fake.DrainOutput();
    EXPECT_EQ(fake.driverQueueReads, 3);
    EXPECT_LT(clock.SecondsSinceMidnight() - before, 0.03);

    // No reading at all: at most 200 polls.
    port.SendString("more", 2);
    // With every reading failing, the wait has to end by its own limit: 200 polls of 0.005 s are
    // one second. RTS drops all the same, so a failing driver cannot leave the transmitter keyed.
    fake.Fail("ClearCommError", "no handle");
    fake.driverQueueReads = 0;
    fake.DrainOutput();
    EXPECT_EQ(fake.driverQueueReads, 200);
    EXPECT_FALSE(port.GetRTS());
}

// There is no Open() here, because the registration opens the port. A plain send completes without
// polling the queue and without touching the lines.
TEST_F(TransmitStates, AnySendEventWithNothingPendingInANonKeyedModeCompletes)
{
    port.RegisterForTxComplete(window);
    port.OverrideHandshaking(7, false, 0);
    port.SendString("plain", 1);
    fake.sets.clear();
    fake.DrainOutput();
    EXPECT_EQ(window.calls, Calls{"complete"});
    EXPECT_EQ(fake.driverQueueReads, 0);
    EXPECT_TRUE(fake.sets.empty());

    // A keyed send in this mode: once its text is out, RTS drops again (after
    // the drain), the mode's handshaking comes back, and the windows hear of it.
    fake.cts = true;
    EXPECT_EQ(port.SendString("keyed", 2), 5);
    EXPECT_TRUE(port.GetRTS());
    fake.driverQueue = {0};
    fake.sets.clear();
    fake.DrainOutput();
    EXPECT_EQ(fake.sets, (Sets{"RTSEnabled=False", "Handshaking=0"}));
    EXPECT_FALSE(port.GetRTS());
    EXPECT_EQ(window.calls, (Calls{"complete", "complete"}));
    EXPECT_EQ(fake.driverQueueReads, 1);
}

// ---- Receiving, lines and other events ----------------------------------------

TEST_F(PortEvents, ReceiveBurstRaisesTheThresholdAndTheTickTakesTheRest)
{
    port.RegisterForRawData(window);
    fake.sets.clear();
    // A step of 0 stops the clock between the Set calls, so the gaps between the receptions are
    // exact.
    clock = test::FakeClock(100, 0);
    fake.Receive("a");
    clock.Set(100.2);
    fake.Receive("b");
    EXPECT_TRUE(fake.SetsOf({"ReceiveThreshold"}).empty()); // 0.2 s apart
    clock.Set(100.25);
    fake.Receive("c");
    // "c" follows 0.05 s after "b", which counts as a burst where 0.2 s did not. From now on the
    // control reports only every 192 characters.
    EXPECT_EQ(fake.SetsOf({"ReceiveThreshold"}), Sets{"ReceiveThreshold=192"});
    EXPECT_EQ(peer.rxBurstTicks(), 2);
    timer.Fire();
    clock.Set(100.3);
    fake.Receive("d"); // restarts the countdown
    EXPECT_EQ(peer.rxBurstTicks(), 2);
    timer.Fire();
    // Placed straight in the input, and with 4 characters far below 192, this raises no event. The
    // tick that ends the countdown has to fetch it and set the threshold back to 1, or the end of
    // a burst would stay unread.
    fake.input = "rest"; // below the threshold: no event
    timer.Fire();
    EXPECT_EQ(peer.rxBurstTicks(), 0);
    EXPECT_EQ(fake.SetsOf({"ReceiveThreshold"}), (Sets{"ReceiveThreshold=192", "ReceiveThreshold=1"}));
    EXPECT_EQ(window.calls, (Calls{"raw:a", "raw:b", "raw:c", "raw:d", "raw:rest"}));
    EXPECT_EQ(port.GetRxBytes(), 8);
}

TEST_F(PortEvents, LineChangesGoToSubscribersAndAreNotReportedTwice)
{
    port.RegisterForCtsChange(window);
    fake.cts = fake.dcd = fake.dsr = true;
    timer.Fire();
    EXPECT_EQ(window.calls, Calls{"cts:on"}); // only the subscribed kind is told...
    EXPECT_TRUE(port.GetDCD() && port.GetDSR()); // ...but every state is kept
    fake.RaiseEvent(kCommEvCts);
    EXPECT_EQ(window.calls, Calls{"cts:on"}); // seen by the tick already
    fake.cts = false;
    fake.RaiseEvent(kCommEvCts);
    port.RegisterForDsrChange(window);
    port.RegisterForDcdChange(window);
    fake.dsr = fake.dcd = false;
    fake.RaiseEvent(kCommEvDsr);
    fake.RaiseEvent(kCommEvCd);
    EXPECT_EQ(window.calls, (Calls{"cts:on", "cts:off", "dsr:off", "dcd:off"}));

    // A line the device cannot read keeps its last state.
    fake.Fail("CTSState", "no lines");
    fake.cts = true;
    timer.Fire();
    EXPECT_FALSE(port.GetCTS());
}

// Five events, of which only the break reaches the window and two raise the framing error count.
// None of them sets anything on the control, including the numbers it does not know.
TEST_F(PortEvents, BreakFramingAndUnknownEvents)
{
    port.RegisterForRxBreak(window);
    fake.sets.clear();
    fake.RaiseEvent(kCommEventBreak);
    fake.RaiseEvent(kCommEventFrame);
    fake.RaiseEvent(kCommEventRxParity);
    fake.RaiseEvent(6);
    fake.RaiseEvent(1002);
    EXPECT_EQ(window.calls, Calls{"break"});
    EXPECT_EQ(port.GetFramingErrors(), 2);
    EXPECT_TRUE(fake.sets.empty());
}

// The 40 ticks would be enough to end the wait of 30, so an unchanged countdown shows that a
// closed port does not count. The text also survives the closing, and it goes out once the port is
// open and DCD has dropped.
TEST_F(PortEvents, AClosedPortIgnoresEventsAndTicksButKeepsItsCountdowns)
{
    port.ignoreDCD = false;
    fake.dcd = true;
    port.RegisterForRawData(window);
    port.SendString("held", 1);
    port.CloseCommPort();
    fake.Receive("lost");
    timer.Fire(40);
    EXPECT_EQ(peer.dcdWaitTicks(), 30);
    EXPECT_EQ(peer.pendingTxStr(), "held");
    EXPECT_TRUE(window.calls.empty());

    port.OpenCommPort();
    fake.dcd = false;
    timer.Fire();
    EXPECT_EQ(fake.wire, "held");
}

// Follows a device through its loss, its absence and its return. Text was held for DCD at the
// time, so the loss is told as a failed send, and that text is discarded along with its countdown.
TEST_F(PortEvents, ALostDeviceIsToldOnceAndTheNextRegistrationReopensThePort)
{
    const std::string why = "/dev/ttyUSB0 (COM1) is no longer available: it was removed or hung up";
    port.ignoreDCD = false;
    fake.dcd = true;
    ASSERT_TRUE(port.RegisterForRxCrLf(window));
    port.SendString("held", 1);
    fake.LoseDevice(why);

    EXPECT_EQ(messages.Texts(), Sets{"Could Not Send Data For Com Port 1\r\n" + why});
    EXPECT_FALSE(port.GetCommPortOpen());
    EXPECT_TRUE(port.GetCommPortLost());
    EXPECT_TRUE(peer.pendingTxStr().empty());
    EXPECT_EQ(peer.dcdWaitTicks(), 0);

    // While the device stays away, the first resend says the port is not
    // open; further resends, ticks, restores and the window leaving add nothing.
    EXPECT_EQ(port.SendString("?\r", 1), 0);
    EXPECT_EQ(messages.Texts().back(), "Com Port 1 Not Open!!");
    EXPECT_EQ(port.SendString("?\r", 1), 0);
    timer.Fire(40);
    port.RestoreHandshaking();
    port.RestoreSettings(false);
    EXPECT_TRUE(port.DeRegisterForRxCrLf(window));
    // Two boxes in all: one for the loss and one for the first resend. Whatever follows while the
    // device is away has to stay quiet, or the user would get a box for every retry.
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(fake.wire.empty());

    fake.ReturnDevice();
    fake.sets.clear();
    ASSERT_TRUE(port.RegisterForRxCrLf(window));
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), Sets{"PortOpen=True"});
    EXPECT_FALSE(port.GetCommPortLost());
    fake.dcd = false;
    port.ignoreDCD = true;
    // The changed ignoreDCD counts only from an opening on, so the port is closed and opened
    // again.
    port.ResetPort();
    EXPECT_EQ(port.SendString("?\r", 1), 2);
    EXPECT_EQ(fake.wire, "?\r");
    // Closed on purpose, the port says so again.
    port.CloseCommPort();
    port.SendString("?\r", 1);
    EXPECT_EQ(messages.Texts().back(), "Com Port 1 Not Open!!");
}

// The heading about unsent data appears only if text was held or not yet reported as drained. In
// the other cases the box holds the control's reason alone.
TEST_F(PortEvents, ALossIsToldAsAFailedSendOnlyWhenTextWasOnItsWay)
{
    const std::string why = "/dev/ttyUSB0 (COM1) is no longer available: it was removed or hung up";
    struct Case {
        const char* name;
        std::function<void()> before;
        bool sending;
    };
    const Case cases[] = {
        {"only receiving", [] {}, false},
        {"everything sent has drained", [&] { port.SendString("?\r", 1); fake.DrainOutput(); }, false},
        {"sent text not drained yet", [&] { port.SendString("?\r", 1); }, true},
        {"text held for DCD", [&] { fake.dcd = true; port.ignoreDCD = false; port.ResetPort(); port.SendString("x", 1); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closes the port, so that the registration below opens it afresh for each case, with
        // nothing left from the one before.
        port.ResetCommState();
        fake.ReturnDevice();
        fake.dcd = false;
        port.ignoreDCD = true;
        messages.messages.clear();
        ASSERT_TRUE(port.RegisterForRxCrLf(window));
        c.before();
        fake.LoseDevice(why);
        EXPECT_EQ(messages.Texts(), Sets{c.sending ? "Could Not Send Data For Com Port 1\r\n" + why : why});
        EXPECT_EQ(messages.messages.back().title, "Com Port Error");
    }
}

// The overridden rate 38400 and mode 7 must survive the loss. A reopening that went back to the
// configured 9600 and mode 1 would leave the window talking at the wrong speed.
TEST_F(PortEvents, ALostPortIsReopenedByTheNextSendOrActivationWithTheLineItHad)
{
    ASSERT_TRUE(port.RegisterForRxCrLf(window));
    port.OverrideHandshaking(7, false, 0);
    port.OverrideSettings(38400, false, 8, 1, "n");
    fake.LoseDevice("gone");
    EXPECT_EQ(port.SendString("x", 1), 0) << "the device is still away";
    fake.ReturnDevice();

    struct Case {
        const char* name;
        std::function<void()> act;
        std::string wire;
    };
    const Case cases[] = {
        {"a send", [&] { EXPECT_EQ(port.SendString("AB", 1), 2); }, "AB"},
        {"an activation", [&] { port.OverrideHandshaking(7, false, 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.wire.clear();
        // Boxes from the losses stay in the list, so the count before the action is what shows a
        // quiet reopening.
        const size_t told = messages.messages.size();
        c.act();
        EXPECT_TRUE(port.GetCommPortOpen());
        EXPECT_FALSE(port.GetCommPortLost());
        EXPECT_EQ(fake.settings, "38400,n,8,1");
        EXPECT_EQ(port.GetWorkingTxMode(), 7);
        EXPECT_TRUE(fake.dtr);
        EXPECT_EQ(fake.wire, c.wire);
        EXPECT_EQ(messages.messages.size(), told) << "reopened quietly";
        // Leaves the port lost with its device back, which is the state the next case starts from.
        fake.LoseDevice("gone");
        fake.ReturnDevice();
    }
}

// A port that only listens: the tick looks for its device once a second,
// quietly, and reopens it with the line it had; its windows receive again.
// A port closed on purpose is not looked for.
TEST_F(PortEvents, TheTickLooksForALostDeviceOnceASecondAndItsWindowsReceiveAgain)
{
    ASSERT_TRUE(port.RegisterForRxCrLf(window));
    port.OverrideHandshaking(7, false, 0);
    port.OverrideSettings(38400, false, 8, 1, "n");
    fake.LoseDevice("gone");
    const size_t told = messages.messages.size();

    fake.sets.clear();
    // One tick short of the interval, so an early look would show here, and the single tick after
    // it has to bring exactly one look.
    timer.Fire(port.kLostDeviceLookTicks - 1);
    EXPECT_TRUE(fake.SetsOf({"PortOpen"}).empty()) << "not before a second has passed";
    timer.Fire(1);
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), Sets{"PortOpen=True"}) << "one look";
    EXPECT_FALSE(port.GetCommPortOpen()) << "the device is still away";

    fake.ReturnDevice();
    fake.sets.clear();
    timer.Fire(port.kLostDeviceLookTicks);
    EXPECT_EQ(fake.SetsOf({"PortOpen"}), Sets{"PortOpen=True"});
    ASSERT_TRUE(port.GetCommPortOpen());
    EXPECT_FALSE(port.GetCommPortLost());
    EXPECT_EQ(fake.settings, "38400,n,8,1");
    EXPECT_EQ(port.GetWorkingTxMode(), 7);
    EXPECT_TRUE(fake.dtr);
    fake.Receive("OK\r\n");
    EXPECT_EQ(window.calls, Calls{"line:OK\r\n"});
    EXPECT_EQ(messages.messages.size(), told) << "quietly";

    fake.LoseDevice("gone");
    // Closing after the loss ends the search. Three full intervals with the device back must not
    // bring a single attempt.
    port.CloseCommPort();
    fake.ReturnDevice();
    fake.sets.clear();
    timer.Fire(3 * port.kLostDeviceLookTicks);
    EXPECT_FALSE(port.GetCommPortOpen());
    EXPECT_TRUE(fake.SetsOf({"PortOpen"}).empty());
}

// A device without modem lines cannot take a mode that raises DTR: every
// opening with that override says so once, whatever reopens the port; from
// the tick the box waits for the event loop.
TEST_F(PortEvents, AReopeningTellsAFailedOverrideOnceAsAFirstOpeningDoes)
{
    const std::string box = "Could Not Override Handshaking For Com Port 1\r\nno modem lines";
    // Holds back boxes that are queued for the event loop until Run() is called, so boxes shown at
    // once and queued ones can be told apart.
    test::HeldMessageQueue eventLoop;
    // Only raising DTR fails, so the opening itself still succeeds and the override is the one
    // thing to be told.
    fake.Fail("DTREnabled=True", "no modem lines");
    ASSERT_TRUE(port.RegisterForRxCrLf(window));
    port.OverrideHandshaking(7, false, 0);
    port.OverrideHandshaking(7, false, 0);
    EXPECT_EQ(messages.Texts(), Sets{box});

    struct Case {
        const char* name;
        std::function<void()> reopen;
    };
    const Case cases[] = {
        {"an activation", [&] { port.OverrideHandshaking(7, false, 0); }},
        {"a send", [&] { port.SendString("x", 1); }},
        {"the tick", [&] { timer.Fire(port.kLostDeviceLookTicks); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.LoseDevice("gone");
        fake.ReturnDevice();
        eventLoop.Run(); // the loss's own box
        messages.messages.clear();
        c.reopen();
        ASSERT_TRUE(port.GetCommPortOpen());
        // The box of the tick case arrives only now; in the other two cases it was shown during
        // the call.
        eventLoop.Run();
        port.OverrideHandshaking(7, false, 0); // the window's next activation
        // Neither another activation nor another send may add a second box for the same opening.
        port.SendString("y", 1);
        EXPECT_EQ(messages.Texts(), Sets{box});
        EXPECT_EQ(port.GetWorkingTxMode(), 7);
    }

    // Inside the tick the box is only queued.
    fake.LoseDevice("gone");
    fake.ReturnDevice();
    eventLoop.Run();
    messages.messages.clear();
    // A box shown here would hold up the timer's own call until the user closed it, so the tick
    // may only queue it.
    timer.Fire(port.kLostDeviceLookTicks);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(eventLoop.queued.size(), 1u);
    eventLoop.Run();
    EXPECT_EQ(messages.Texts(), Sets{box});
}

// ---- Receive dispatch ---------------------------------------------------------

TEST_F(PortEvents, RawBeforeLinesAndLinesWithCrLf)
{
    struct RawOnly : CommClient {
        Calls calls;
        void RxRawData(const std::string& s) override { calls.push_back(s); }
    } rawOnly;
    port.RegisterForRxCrLf(rawOnly); // has no line callback: the others still get the lines
    port.RegisterForRxCrLf(window);
    port.RegisterForRawData(window);
    // A single carriage return ends a line too, and the line is delivered with a carriage return
    // and newline. The raw text comes first and unchanged.
    fake.Receive("ZELT v1\r\nOK\r");
    EXPECT_EQ(window.calls, (Calls{"raw:ZELT v1\r\nOK\r", "line:ZELT v1\r\n", "line:OK\r\n"}));
    EXPECT_TRUE(rawOnly.calls.empty());
}

// A window destroyed while it is still on the lists (never unloaded) leaves
// them as it goes: the next line reaches only those still there, and the port
// closes when the last data subscriber has gone.
TEST_F(PortEvents, AClientDestroyedWhileSubscribedLeavesEveryList)
{
    auto going = std::make_unique<Recorder>();
    port.RegisterForRxCrLf(*going);
    port.RegisterForRawData(*going);
    port.RegisterForCtsChange(*going);
    port.RegisterForRxCrLf(window);
    // Destroying the window has to remove it from all three lists, or the reception below would
    // call into a freed object.
    going.reset();
    fake.Receive("OK\r\n");
    EXPECT_EQ(window.calls, (Calls{"line:OK\r\n"}));
    EXPECT_TRUE(port.comPortOpen);
    port.DeRegisterForAll(window);
    EXPECT_FALSE(port.comPortOpen);

    auto last = std::make_unique<Recorder>();
    port.RegisterForRawData(*last);
    EXPECT_TRUE(port.comPortOpen);
    last.reset();
    EXPECT_FALSE(port.comPortOpen);
}

// Text received before anyone asked for lines is not saved up: the first "OK" reaches the raw
// callback only, and the later registration does not bring it back.
TEST_F(PortEvents, LinesAreOnlySplitWhileSomeoneListens)
{
    port.RegisterForRawData(window);
    fake.Receive("OK\r\n");
    port.RegisterForRxCrLf(window);
    fake.Receive("AB\r\n");
    EXPECT_EQ(window.calls, (Calls{"raw:OK\r\n", "raw:AB\r\n", "line:AB\r\n"}));
}

// All 70 lines arrive in one reception and must come out complete and in order.
TEST_F(PortEvents, NoLineIsLostInABigChunk)
{
    port.RegisterForRxCrLf(window);
    std::string chunk;
    Calls expected;
    for (int i = 0; i < 70; ++i) {
        chunk += "REPLY " + std::to_string(i) + "\r\n";
        expected.push_back("line:REPLY " + std::to_string(i) + "\r\n");
    }
    fake.Receive(chunk);
    EXPECT_EQ(window.calls, expected);
}

// The callback for "A" receives 32 more lines while "B" and "C" are still waiting. These two must
// not be overwritten by the nested lines, and they come after them: 1 + 32 + 2 = 35 calls, with
// "B" at index 33.
TEST_F(PortEvents, ANestedDispatchDoesNotChangeLinesStillToBeDelivered)
{
    port.RegisterForRxCrLf(window);
    bool nested = false;
    window.onLine = [&](const std::string& line) {
        if (line != "A\r\n" || nested) return;
        nested = true;
        std::string many;
        for (int i = 0; i < 32; ++i) many += "n" + std::to_string(i) + "\r";
        fake.Receive(many); // as if events ran during a wait in the callback
    };
    fake.Receive("A\rB\rC\r");
    ASSERT_EQ(window.calls.size(), 35u);
    EXPECT_EQ(window.calls[1], "line:n0\r\n");
    EXPECT_EQ(window.calls[33], "line:B\r\n");
    EXPECT_EQ(window.calls[34], "line:C\r\n");
}

TEST_F(PortEvents, VkpMessagesAreAcknowledgedFirstAndLieInThePortsHalf)
{
    test::FakeCommControl control; // outlives the port bound to it
    test::FakeTickTimer tick;
    classComm secondary;
    secondary.InitCommCtrl(control, 1, 2, tick);
    ASSERT_TRUE(secondary.RegisterForVkpData(window));
    classCommTestPeer second(secondary);
    struct Msg { int16_t func; const char* data; };
    const Msg msgs[] = {{'s', "HELLO\r"}, {'r', "read"}, {5, ""}, {21, ""}};
    for (int k = 0; k < 4; ++k) {
        // The slots wrap round inside the port's own half: starting at 30, the four records lie at
        // 62, 63, 32 and 33.
        RxVkpMessage& m = RxVkpMessageTable[static_cast<size_t>(32 + ((30 + k) & 31))];
        m.func = msgs[k].func;
        m.data = msgs[k].data;
    }
    // A window's callback overwrites the next record, as a nested dispatch
    // would; every window still receives the record as decoded.
    struct Overwriter : Recorder {
        void RxVkpData(int16_t slot) override
        {
            Recorder::RxVkpData(slot);
            // Destroys the text of record 63 while 62 is being delivered. The windows read the
            // table themselves, so "read" appears in both lists only if the port puts its decoded
            // copy back before the call.
            RxVkpMessageTable[63].data = "overwritten";
        }
    } overwriter;
    secondary.RegisterForVkpData(overwriter);
    second.DeliverVkpData(30, 4);
    EXPECT_EQ(overwriter.calls, (Calls{"vkp:62:HELLO\r", "vkp:63:read", "vkp:32:", "vkp:33:"}));
    EXPECT_EQ(window.calls, overwriter.calls);
    EXPECT_EQ(control.wire, "\x06\x06"); // for "s" and ENQ, not for "r" or NAK

    control.wire.clear();
    // The line settings do not matter here; the second argument switches the simulated protocol
    // on, and the same "s" record then gets no answer.
    secondary.OverrideHandshaking(7, true, 115); // simulated VKP: nothing is acknowledged
    second.DeliverVkpData(30, 1);
    EXPECT_TRUE(control.wire.empty());
}

// Of the four frames, the first comes from our own address 65534 and the second is meant for
// address 7, so both are dropped. The third goes to everyone, 65535, and the last to us.
TEST_F(PortEvents, Rs485FramesReachWindowsOnlyFromOthersToUsOrAll)
{
    port.RegisterForDecodedDataRS485(window);
    struct Frame { int32_t src; int32_t dst; };
    const Frame frames[] = {{65534, 65535}, {3, 7}, {3, 65535}, {9, 65534}};
    for (int k = 0; k < 4; ++k) {
        RxMessageRS485Table[static_cast<size_t>(k)].srcAddr = frames[k].src;
        RxMessageRS485Table[static_cast<size_t>(k)].dstAddr = frames[k].dst;
    }
    peer.DeliverDecodedDataRS485(0, 4);
    EXPECT_EQ(window.calls, (Calls{"rs485:3", "rs485:9"}));
}

} // namespace
} // namespace zelt
