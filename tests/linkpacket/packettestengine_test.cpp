// The packet test engine over a null-modem line between two port objects:
// the host on one end, the far side on the other (a second engine in remote
// mode, a loop-back, or frames written by the test). Timers tick by hand and
// the clock is a fake.
#include "linkpacket/packettestengine.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "core/appmodes.h"
#include "core/randomsource.h"
#include "support/fakeclock.h"
#include "support/nullmodemline.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace zelt {
namespace {

using test::FakeTickTimer;

// The window side as a record: labels, timers, stops and the sweep hooks.
class RecordingWindow : public PacketTestWindow {
public:
    bool active = true;
    bool multiple = false;
    std::map<PacketLabel, std::string> labels;
    std::array<bool, 3> timers{};
    std::array<int, 3> starts{}; // times each timer was switched on
    int storedCells = 0;
    int advances = 0;
    std::vector<bool> stops; // the pause flag of each stop

    bool GateOpen() override { return active; }
    bool IsMultipleTest() override { return multiple; }
    void SetLabel(PacketLabel label, const std::string& text) override { labels[label] = text; }
    void SwitchTimer(PacketTimer timer, bool on) override
    {
        timers[static_cast<size_t>(timer)] = on;
        if (on) ++starts[static_cast<size_t>(timer)];
    }
    void StoreCell() override { ++storedCells; }
    void AdvanceSweep() override { ++advances; }
    void TestStopped(bool pause) override { stops.push_back(pause); }

    std::string Label(PacketLabel label) const
    {
        const auto found = labels.find(label);
        return found == labels.end() ? "" : found->second;
    }
    std::vector<std::string> Counts() const
    {
        return {Label(PacketLabel::HostPacketsTxed), Label(PacketLabel::RemotePacketsRxed),
                Label(PacketLabel::RemotePacketsTxed), Label(PacketLabel::HostPacketsRxed)};
    }
    std::vector<std::string> Percents() const
    {
        return {Label(PacketLabel::HostToRemotePercent), Label(PacketLabel::RemoteToHostPercent),
                Label(PacketLabel::OverallPercent)};
    }
};

// Values given in turn, then a fixed step through [0, 1).
class ScriptedRandom : public RandomSource {
public:
    std::deque<double> script;
    double Next() override
    {
        if (!script.empty()) {
            const double value = script.front();
            script.pop_front();
            return value;
        }
        next_ = std::fmod(next_ + 0.6180339887, 1.0);
        return next_;
    }

private:
    double next_ = 0.1;
};

// The random fraction that draws `value` out of 2^bits.
double Draws(int value, int bits = 8) { return (value + 0.5) / static_cast<double>(1 << bits); }

std::vector<int16_t> Values(std::span<const int16_t> values) { return {values.begin(), values.end()}; }

class PacketLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetModeFlags(false, false, false);
        SetRandomSource(&random);
        primary.InitCommCtrl(line.primaryEnd, 0, 1, primaryTick);
        secondary.InitCommCtrl(line.secondaryEnd, 1, 2, secondaryTick);
    }
    void TearDown() override
    {
        for (classComm* port : {&primary, &secondary}) {
            port->ResetCommState();
            port->ReleaseCommCtrl();
        }
        SetRandomSource(nullptr);
        SetModeFlags(engineer, production, debug);
    }

    // The engine takes the port's decoded frames, CTS changes and time-outs.
    static void Listen(PacketTestEngine& engine, classComm& port)
    {
        ASSERT_TRUE(port.RegisterForDecodedData(engine));
        port.RegisterForCtsChange(engine);
        port.RegisterForCtsTimeout(engine);
    }

    // The host on the primary port and a remote engine on the secondary port
    // (its own primary), both with the same packet size and delay.
    void ListenHostAndRemote()
    {
        Listen(host, primary);
        Listen(remote, secondary);
    }

    static void Start(PacketTestEngine& engine, int32_t mode, int16_t bytes, int32_t delay, double packets,
                      int32_t ratio = 1, bool ascii = false)
    {
        engine.bytesPerPacket = bytes;
        engine.packetDelayUnits = delay;
        engine.TakeTestTxModes();
        engine.StartPacketTestStep({.mode = mode, .packetsToSend = packets, .ratio = ratio, .asciiMode = ascii});
    }

    // One 125 ms tick of every running timer of both engines, then the line.
    // A timer switched on again during the round starts its interval anew and
    // does not tick in it.
    void Tick(int ticks = 1)
    {
        for (int n = 0; n < ticks; ++n) {
            for (auto [engine, view] : {std::pair{&host, &hostView}, std::pair{&remote, &remoteView}}) {
                const std::array<int, 3> starts = view->starts;
                const auto due = [&](PacketTimer timer) {
                    return engine->TimerOn(timer) && view->starts == starts;
                };
                if (due(PacketTimer::TestTx)) engine->timerTestTx_Timer();
                if (due(PacketTimer::Response)) engine->timerResponse_Timer();
                if (due(PacketTimer::TestRx)) engine->timerTestRx_Timer();
            }
            line.Pump(1);
        }
    }

    bool engineer = EngineerMode;
    bool production = ProductionMode;
    bool debug = DebugMode;
    test::RecordingMessageService messages;
    ScriptedRandom random;
    test::FakeClock clock{3600};
    test::ScopedWaitClock scopedClock{clock};
    test::NullModemLine line;
    FakeTickTimer primaryTick;
    FakeTickTimer secondaryTick;
    classComm primary;
    classComm secondary;
    RecordingWindow hostView;
    RecordingWindow remoteView;
    PacketTestEngine host{primary, secondary, hostView};
    PacketTestEngine remote{secondary, primary, remoteView};
};

// --- each mode's counts and percentages ---

TEST_F(PacketLink, HostAndRemoteEngineCountEveryPacketBothWays)
{
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 16, 0, 0);
    EXPECT_EQ(remote.packetTestState, kPacketModeRemote);
    EXPECT_TRUE(line.primaryEnd.wire.empty()); // the remote waits

    Start(host, kPacketModeHost, 16, 0, 5);
    EXPECT_EQ(host.packetTestState, kPacketModeHost);
    EXPECT_EQ(host.hostOpcode, 201);
    EXPECT_EQ(host.replyOpcode, 200);
    // The first packet is out: SYNC, length, opcode, 12 values and the checksum.
    ASSERT_GE(line.primaryEnd.wire.size(), 3U);
    EXPECT_EQ(static_cast<uint8_t>(line.primaryEnd.wire[0]), 186);
    EXPECT_EQ(static_cast<uint8_t>(line.primaryEnd.wire[2]), 201);
    EXPECT_EQ(host.HostPayload().size(), 12U);

    // Delay 0 sends on each echo: one exchange per pass of the line.
    line.Pump(10);
    EXPECT_EQ(hostView.Counts(), (std::vector<std::string>{"5", "", "", "5"}));
    EXPECT_EQ(hostView.Percents(), (std::vector<std::string>{"0.000 %", "0.000 %", "100.000 %"}));
    EXPECT_EQ(remoteView.Counts(), (std::vector<std::string>{"", "5", "5", ""}));
    EXPECT_EQ(remote.currentStats.RemoteRx, 5);
    EXPECT_EQ(remote.currentStats.RemoteTx, 5);
    EXPECT_EQ(Values(remote.RemoteEcho()), Values(host.HostPayload()));

    // The count reached, the step after the last echo stops the test. Sending
    // on each echo, no timer runs: the state stays stopping until a stray echo
    // or the next start.
    EXPECT_EQ(host.currentStats.HostTx, 5);
    EXPECT_EQ(hostView.stops, (std::vector<bool>{false}));
    EXPECT_EQ(host.packetTestState, 4);
    EXPECT_EQ(hostView.timers, (std::array<bool, 3>{}));
    std::vector<int16_t> echo = Values(host.HostPayload());
    secondary.SendOpcodeAndDataMessage(200, echo, static_cast<int16_t>(echo.size()), 0, -1);
    line.Pump();
    EXPECT_EQ(host.packetTestState, kPacketIdle);
    EXPECT_EQ(host.currentStats.HostRx, 6); // counted all the same
}

TEST_F(PacketLink, TwoPortsOnOneComputerEchoOnTheSecondaryAndCountAllFour)
{
    Listen(host, primary);
    Listen(host, secondary);
    Start(host, kPacketModeHostRemote2Ports, 32, 0, 4);
    line.Pump(10);
    EXPECT_EQ(hostView.Counts(), (std::vector<std::string>{"4", "4", "4", "4"}));
    EXPECT_EQ(hostView.Percents(), (std::vector<std::string>{"100.000 %", "100.000 %", "100.000 %"}));
    // The echoes went out on the secondary port under the reply opcode.
    EXPECT_EQ(static_cast<uint8_t>(line.secondaryEnd.wire[2]), 200);
}

// Replies the secondary port refuses are not counted as sent; the packets
// that reached it are still counted as received.
TEST_F(PacketLink, ARefusedReplyIsNotCountedAsSent)
{
    Listen(host, primary);
    Listen(host, secondary);
    line.secondaryEnd.Fail("OutputData", "A file transfer is running");
    Start(host, kPacketModeHostRemote2Ports, 32, 0, 4);
    line.Pump(10);
    Tick(40);
    EXPECT_GT(host.currentStats.RemoteRx, 0);
    EXPECT_EQ(host.currentStats.RemoteTx, 0);
    EXPECT_TRUE(line.secondaryEnd.wire.empty());
    EXPECT_EQ(host.currentStats.HostRx, 0);
}

// A Y-cable: what the primary port sends comes back to it.
class LoopBack : public CommClient {
public:
    explicit LoopBack(classComm& port) : port_(port) {}
    void RxRawData(const std::string& rxStr) override { port_.SendString(rxStr, 0); }

private:
    classComm& port_;
};

TEST_F(PacketLink, OneWayModesCountTheHostsOwnPacketsAndNoRemoteSide)
{
    struct Case {
        int32_t mode;
        bool loopBack; // the Y-cable of the one-port mode
    };
    for (const Case& c : {Case{kPacketModeHostRemote1Port, true}, Case{kPacketModeHostRemote1Way, false}}) {
        SCOPED_TRACE(c.mode);
        RecordingWindow view;
        PacketTestEngine engine(primary, secondary, view);
        LoopBack loop(secondary);
        const size_t echoed = line.secondaryEnd.wire.size();
        Listen(engine, primary);
        if (c.loopBack) {
            ASSERT_TRUE(secondary.RegisterForRawData(loop));
        } else {
            Listen(engine, secondary);
        }
        Start(engine, c.mode, 64, 0, 3);
        line.Pump(10);
        EXPECT_EQ(view.Counts(), (std::vector<std::string>{"3", "", "", "3"}));
        EXPECT_EQ(view.Percents(), (std::vector<std::string>{"0.000 %", "0.000 %", "100.000 %"}));
        EXPECT_EQ(engine.currentStats.RemoteRx, 0);
        EXPECT_EQ(engine.currentStats.RemoteTx, 0);
        EXPECT_TRUE(c.loopBack || line.secondaryEnd.wire.size() == echoed); // nothing echoed
        primary.DeRegisterForAll(engine);
        secondary.DeRegisterForAll(engine);
        secondary.DeRegisterForAll(loop);
    }
}

// --- echoes that are not intact ---

TEST_F(PacketLink, OnlyAnEchoOfTheWholePayloadWithEveryValueCountsAsIntact)
{
    struct Case {
        const char* name;
        int lengthChange; // values added to (or taken from) the payload
        int corrupt;      // index of a changed value, or -1
        bool intact;
    };
    const Case cases[] = {
        {"exact", 0, -1, true},       {"truncated", -1, -1, false}, {"empty", -12, -1, false},
        {"corrupted", 0, 5, false},  {"one more", 1, -1, false},
    };
    Listen(host, primary);
    ASSERT_TRUE(secondary.OpenCommPort());
    // The far side answers each packet as the case says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearCounters();
        Start(host, kPacketModeHost, 16, 4, 0);
        std::vector<int16_t> echo = Values(host.HostPayload());
        ASSERT_EQ(echo.size(), 12U);
        echo.resize(echo.size() + static_cast<size_t>(c.lengthChange), 0x41);
        if (c.corrupt >= 0) echo[static_cast<size_t>(c.corrupt)] ^= 1;
        secondary.SendOpcodeAndDataMessage(200, echo, static_cast<int16_t>(echo.size()), 0, -1);
        line.Pump();
        EXPECT_EQ(host.currentStats.HostRx, c.intact ? 1 : 0);
        EXPECT_EQ(hostView.Label(PacketLabel::OverallPercent), c.intact ? "100.000 %" : "0.000 %");
        // Intact or not, the echo ends the wait for it: the response timer is
        // off and the spacing sends the next packet.
        EXPECT_TRUE(host.ReplyReceived());
        EXPECT_FALSE(host.TimerOn(PacketTimer::Response));
        Tick(8);
        EXPECT_EQ(host.currentStats.HostTx, 2);
    }
}

TEST_F(PacketLink, AFrameOfTheDecodersLargestSizeIsComparedAndKeptWithinTheBuffers)
{
    Listen(host, primary);
    Start(host, kPacketModeHost, 16, 0, 0);
    std::vector<int16_t> frame(kRxMessageDataSize, 0); // 10241 values
    std::copy(host.HostPayload().begin(), host.HostPayload().end(), frame.begin());
    int16_t opcode = 200;
    int16_t length = kRxMessageDataSize;
    host.RxDecodedData(opcode, length, frame);
    EXPECT_EQ(host.currentStats.HostRx, 0);

    // The remote keeps the first 10240 values.
    remote.StartPacketTestStep({.mode = kPacketModeRemote});
    frame.back() = 99;
    frame[kPacketBufferSize - 1] = 77;
    opcode = 201;
    remote.RxDecodedData(opcode, length, frame);
    EXPECT_EQ(remote.currentStats.RemoteRx, 1);
    ASSERT_EQ(remote.RemoteEcho().size(), static_cast<size_t>(kPacketBufferSize));
    EXPECT_EQ(remote.RemoteEcho().back(), 77);
    // A length beyond the values delivered, or below 0, reads nothing more.
    length = 20000;
    remote.RxDecodedData(opcode, length, std::span<int16_t>(frame).first(8));
    EXPECT_EQ(remote.RemoteEcho().size(), 8U);
    length = -3;
    remote.RxDecodedData(opcode, length, frame);
    EXPECT_EQ(remote.RemoteEcho().size(), 0U);
}

TEST_F(PacketLink, TheSmallestPacketCarriesNoPayloadAndItsEmptyEchoIsIntact)
{
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 4, 0, 0);
    Start(host, kPacketModeHost, 4, 0, 3);
    EXPECT_EQ(line.primaryEnd.wire.size(), 4U);
    line.Pump(10);
    EXPECT_EQ(host.currentStats.HostRx, 3);
}

// --- the payload ---

TEST_F(PacketLink, SyncOrEscInThePayloadShortensItAndTheFrameKeepsItsLength)
{
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 8, 0, 0);
    // 186 (SYNC) first drops the last value; 218 (ESC) at the new last place becomes 0.
    random.script = {Draws(186), Draws(10), Draws(218)};
    Start(host, kPacketModeHost, 8, 0, 1);
    EXPECT_EQ(Values(host.HostPayload()), (std::vector<int16_t>{186, 10, 0}));
    EXPECT_EQ(line.primaryEnd.wire.size(), 8U); // SYNC, length, opcode, ESC 186, 10, 0, checksum
    line.Pump(10);
    EXPECT_EQ(Values(remote.RemoteEcho()), (std::vector<int16_t>{186, 10, 0}));
    EXPECT_EQ(host.currentStats.HostRx, 1);
}

TEST_F(PacketLink, AsciiPacketsRepeatTheirLetterAndStartOverAfterZ)
{
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 8, 0, 0);
    Start(host, kPacketModeHost, 8, 0, 0, 1, true);
    std::string letters;
    for (int n = 0; n < 27; ++n) {
        ASSERT_EQ(host.HostPayload().size(), 4U);
        EXPECT_EQ(Values(host.HostPayload()), std::vector<int16_t>(4, host.HostPayload()[0]));
        letters += static_cast<char>(host.HostPayload()[0]);
        line.PumpOnce();
    }
    EXPECT_EQ(letters, "ABCDEFGHIJKLMNOPQRSTUVWXYZA");
    EXPECT_EQ(host.currentStats.HostRx, 27);
}

TEST_F(PacketLink, SevenDataBitsMaskTheOpcodesAndThePayload)
{
    primary.dataBits = 7;
    secondary.dataBits = 7;
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 32, 0, 0);
    Start(host, kPacketModeHost, 32, 0, 4);
    EXPECT_EQ(host.replyOpcode, 72);
    EXPECT_EQ(host.hostOpcode, 73);
    for (int16_t value : host.HostPayload()) EXPECT_LT(value, 128);
    line.Pump(10);
    EXPECT_EQ(host.currentStats.HostRx, 4);
}

// --- timing ---

TEST_F(PacketLink, ResponseTicksFollowTheSpacing)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 12},  {4, 12},  {5, 10},         {16, 32},
                                                 {17, 21}, {80, 100}, {52428, 65535}, {52429, 65535}};
    for (const auto& [ticks, response] : cases) EXPECT_EQ(PacketTestEngine::GetResponseTicks(ticks), response) << ticks;
}

TEST_F(PacketLink, TimingFollowsTheLineRateTheDelayAndTheRatio)
{
    struct Case {
        int32_t primaryBaud;
        int32_t secondaryBaud;
        int32_t mode;
        int16_t bytes;
        int32_t delay;
        int32_t ratio;
        const char* calculatedLabel;
        int32_t calculated;
        int32_t ticksPerPacket;
        bool sendOnReply;
        int32_t echoDelay;
    };
    const Case cases[] = {
        // 9600 8N1: 4 bytes are 0.033 ticks; x 2 x 1.5 = 0.1 gives 0, raised to 1.
        {9600, 9600, kPacketModeHost, 4, 0, 1, "0", 1, 1, true, 0},
        // 1200 8N1: 256 bytes are 17.07 ticks; 2 legs 34.13, x 1.5 = 51.2; ratio 2 x 0.9.
        {1200, 1200, kPacketModeHost, 256, 4, 2, "34", 51, 92, true, 0},
        // 115200 and 19200: 6.94 + 41.67 = 48.61 ticks, x 1.5 = 72.9; 80 ticks leave
        // (80 - 73) / 2 = 3.5, which is 4; ratio 4 x 0.9.
        {115200, 19200, kPacketModeHostRemote2Ports, 10000, 40, 4, "49", 73, 288, false, 4},
        // One leg only: 9600, 64 bytes, 0.53 ticks (0.8 x 1.5 is 1); delay 10 s.
        {9600, 9600, kPacketModeHostRemote1Way, 64, 40, 1, "1", 1, 80, false, 40},
        // 9600, 64 bytes both ways: 1.07, x 1.5 = 1.6 is 2; 2 ticks leave no echo delay
        // after the round trip, so the echo waits half the spacing.
        {9600, 9600, kPacketModeHost, 64, 1, 1, "1", 2, 2, false, 1},
        // A ratio below 1 counts as 1.
        {9600, 9600, kPacketModeHost, 64, 10, 0, "1", 2, 20, false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.primaryBaud) + " " + std::to_string(c.bytes));
        primary.ResetCommState();
        secondary.ResetCommState();
        primary.baudRate = c.primaryBaud;
        secondary.baudRate = c.secondaryBaud;
        RecordingWindow view;
        PacketTestEngine engine(primary, secondary, view);
        Listen(engine, primary);
        Start(engine, c.mode, c.bytes, c.delay, 0, c.ratio);
        EXPECT_EQ(view.Label(PacketLabel::TestCalculatedTicks), c.calculatedLabel);
        EXPECT_EQ(engine.CalculatedTicks(), c.calculated);
        EXPECT_EQ(engine.TicksPerPacket(), c.ticksPerPacket);
        EXPECT_EQ(view.Label(PacketLabel::TestHostTicks), std::to_string(c.ticksPerPacket));
        EXPECT_EQ(engine.SendOnReply(), c.sendOnReply);
        EXPECT_EQ(engine.EchoDelayTicks(), c.echoDelay);
        EXPECT_EQ(engine.SpacingCountdown(), c.ticksPerPacket);
        EXPECT_EQ(engine.ResponseCountdown(), PacketTestEngine::GetResponseTicks(c.ticksPerPacket));
        primary.DeRegisterForAll(engine);
    }
}

TEST_F(PacketLink, TheNextPacketWaitsForTheSpacingAndTheEchoOrTheTimeOut)
{
    ListenHostAndRemote();
    // 64 bytes at 9600 with delay 2: 4 ticks a packet, the echo 1 tick late.
    Start(remote, kPacketModeRemote, 64, 2, 0);
    Start(host, kPacketModeHost, 64, 2, 0);
    ASSERT_EQ(host.TicksPerPacket(), 4);
    ASSERT_EQ(remote.EchoDelayTicks(), 1);
    line.Pump(1);
    EXPECT_EQ(remote.currentStats.RemoteRx, 1);
    EXPECT_EQ(remote.currentStats.RemoteTx, 0); // held for its delay
    clock.Advance(0.375);
    Tick(1);
    EXPECT_EQ(host.currentStats.HostRx, 1);
    EXPECT_EQ(hostView.Label(PacketLabel::TestTotalTime), "0.38");
    EXPECT_EQ(hostView.Label(PacketLabel::TestTotalTicks), "3");
    Tick(2);
    EXPECT_EQ(host.currentStats.HostTx, 1);
    Tick(1);
    EXPECT_EQ(host.currentStats.HostTx, 2); // the spacing ran out with the echo in

    // A lost echo: the spacing runs out and waits; the time-out (12 ticks)
    // sends the next packet.
    remote.StopPacketTest(false);
    Tick(11);
    EXPECT_EQ(host.currentStats.HostTx, 2);
    EXPECT_EQ(host.SpacingCountdown(), 0);
    Tick(1);
    EXPECT_EQ(host.currentStats.HostTx, 3);
    EXPECT_EQ(host.currentStats.HostRx, 1);

    // A late echo after the spacing has run out lets the next tick send.
    Tick(5);
    ASSERT_EQ(host.SpacingCountdown(), 0);
    std::vector<int16_t> echo = Values(host.HostPayload());
    secondary.SendOpcodeAndDataMessage(200, echo, static_cast<int16_t>(echo.size()), 0, -1);
    line.Pump(1);
    EXPECT_EQ(host.SpacingCountdown(), 1);
    EXPECT_EQ(host.currentStats.HostTx, 3);
    Tick(1);
    EXPECT_EQ(host.currentStats.HostTx, 4);
}

// --- stopping, pausing, the gate and CTS ---

TEST_F(PacketLink, StopAndPauseLeaveEachStateAsItsModeSays)
{
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 16, 4, 0);
    Start(host, kPacketModeHost, 16, 4, 0);
    line.Pump(1);
    ASSERT_TRUE(remote.TimerOn(PacketTimer::TestRx));

    // The remote stops at once: its pending echo is dropped.
    remote.StopPacketTest(false);
    EXPECT_EQ(remote.packetTestState, kPacketIdle);
    EXPECT_EQ(remoteView.timers, (std::array<bool, 3>{}));
    for (int n = 0; n < 4; ++n) remote.timerTestRx_Timer();
    EXPECT_EQ(remote.currentStats.RemoteTx, 0);

    // The host pauses into its stopping state; the next host event ends it.
    host.TxCtsTimeout();
    EXPECT_EQ(host.packetTestState, 4);
    EXPECT_EQ(hostView.stops, (std::vector<bool>{true}));
    EXPECT_TRUE(host.TimerOn(PacketTimer::Response));
    host.StopPacketTest(false); // stopping stays stopping; the buttons are unlocked again
    EXPECT_EQ(host.packetTestState, 4);
    EXPECT_EQ(hostView.stops, (std::vector<bool>{true, false}));
    Tick(16); // the echo time-out of an 8-tick spacing
    EXPECT_EQ(host.packetTestState, kPacketIdle);
    EXPECT_EQ(host.currentStats.HostTx, 1);
    host.StopPacketTest(true); // idle: nothing at all
    EXPECT_EQ(hostView.stops.size(), 2U);

    // The two-port mode stops into 8 with its timers running.
    RecordingWindow view;
    PacketTestEngine both(primary, secondary, view);
    Start(both, kPacketModeHostRemote2Ports, 16, 4, 0);
    both.StopPacketTest(false);
    EXPECT_EQ(both.packetTestState, 8);
    EXPECT_TRUE(both.TimerOn(PacketTimer::TestTx));
    EXPECT_TRUE(both.TimerOn(PacketTimer::Response));
}

TEST_F(PacketLink, AClosedGateSkipsTheSendAndTheEchoButKeepsCountingAndCycling)
{
    ListenHostAndRemote();
    Start(remote, kPacketModeRemote, 16, 0, 0);
    hostView.active = false;
    Start(host, kPacketModeHost, 16, 0, 0);
    EXPECT_EQ(host.currentStats.HostTx, 0);
    EXPECT_TRUE(line.primaryEnd.wire.empty());
    EXPECT_TRUE(host.TimerOn(PacketTimer::Response));
    hostView.active = true;
    remoteView.active = false;
    Tick(12); // the time-out sends, now that the window is active
    EXPECT_EQ(host.currentStats.HostTx, 1);
    EXPECT_EQ(remote.currentStats.RemoteRx, 1);
    EXPECT_EQ(remote.currentStats.RemoteTx, 0);
    EXPECT_EQ(host.currentStats.HostRx, 0);
}

TEST_F(PacketLink, CtsDropsCountOnlyWhileRunningWithoutKeyedRtsOnThePrimary)
{
    Listen(host, primary);
    host.RxCtsChange(false); // idle
    EXPECT_EQ(host.currentStats.CtsFailures, 0);
    Start(host, kPacketModeHost, 16, 4, 0);
    host.RxCtsChange(true); // a rise
    host.RxCtsChange(false);
    host.RxCtsChange(false);
    EXPECT_EQ(host.currentStats.CtsFailures, 2);
    EXPECT_EQ(hostView.Label(PacketLabel::CtsFailures), "2");
    host.txModeHost = 2; // keyed per message: CTS drops after each
    host.RxCtsChange(false);
    EXPECT_EQ(host.currentStats.CtsFailures, 2);
    EXPECT_EQ(PacketTestEngine::TestTxModeOf(3), 2);
    EXPECT_EQ(PacketTestEngine::TestTxModeOf(5), 4);
    EXPECT_EQ(PacketTestEngine::TestTxModeOf(1), 0);
    EXPECT_EQ(PacketTestEngine::TestTxModeOf(7), 0);
}

TEST_F(PacketLink, ACounterAtItsLimitStopsTheTest)
{
    Listen(host, primary);
    Start(host, kPacketModeHost, 16, 4, 0);
    host.currentStats.HostTx = kPacketCounterLimit;
    Tick(16);
    EXPECT_EQ(host.packetTestState, 4);
    EXPECT_EQ(hostView.stops, (std::vector<bool>{false}));
    EXPECT_EQ(host.currentStats.HostTx, kPacketCounterLimit);
}

TEST_F(PacketLink, AMultipleTestAdvancesItsSweepAndStoresTheCellWhenAStopEnds)
{
    ListenHostAndRemote();
    hostView.multiple = true;
    Start(remote, kPacketModeRemote, 16, 0, 0);
    Start(host, kPacketModeHost, 16, 0, 2);
    line.Pump(10);
    EXPECT_EQ(hostView.advances, 1);
    EXPECT_TRUE(hostView.stops.empty());
    EXPECT_EQ(host.packetTestState, kPacketModeHost);

    host.StopPacketTest(true);
    EXPECT_EQ(hostView.storedCells, 1);
    host.SendHostPacket(); // as the spacing or the time-out would
    EXPECT_EQ(host.packetTestState, kPacketIdle);
    EXPECT_EQ(hostView.storedCells, 2);
}

} // namespace
} // namespace zelt
