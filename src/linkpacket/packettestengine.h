// The packet test: framed test packets exchanged between a host and a remote
// modem through the two port objects. The host builds a packet, sends it and
// waits for the echo; the remote sends every packet it receives back under the
// reply opcode; the host compares the echo with what it sent. One host packet
// is in flight at a time, paced by three 125 ms timers whose ticks the window
// (or a test) hands in.
//
// Plain code: the engine is the port objects' client (decoded frames, CTS
// changes, the CTS time-out); what it shows, whether its window is the active
// child and what a multiple test does with its cells it asks of its window
// through PacketTestWindow.
#pragma once

#include "comm/commclient.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zelt {

class classComm;

// The test modes; the running state of a mode is its number, and the host
// modes' stopping states are one more.
enum PacketTestMode : int32_t {
    kPacketModeRemote = 2,         // echoes on the primary port what arrives there
    kPacketModeHost = 3,           // sends on the primary port and receives the echoes
    kPacketModeHostRemote1Port = 5, // sends and counts its own packets coming back (Y-cable)
    kPacketModeHostRemote2Ports = 7, // host on the primary, remote on the secondary port
    kPacketModeHostRemote1Way = 9,  // sends on the primary, counts arrivals on the secondary
};

// packetTestState: 0 idle, 1 a multiple test being resumed, 2, 3, 5, 7, 9
// running in that mode, 4, 6, 8, 10 stopping (host mode plus one).
inline constexpr int32_t kPacketIdle = 0;
inline constexpr int32_t kPacketResuming = 1;

// True in the states the window's commands treat as running: 1, 2, 3, 5, 7, 9.
bool PacketTestRunning(int32_t state);

// The counters of one test step.
struct PacketStatistics {
    int32_t packetDelay = 0;    // scroll bar value, 0.25 s steps
    int32_t bytesPerPacket = 0;
    double HostTx = 0;
    double HostRx = 0;
    double RemoteTx = 0;
    double RemoteRx = 0;
    double CtsFailures = 0;

    bool operator==(const PacketStatistics&) const = default;
};

// A counter that reaches this stops the test.
inline constexpr double kPacketCounterLimit = 2147483647.0;
// The payload and echo buffers: elements 0 to 10239.
inline constexpr int kPacketBufferSize = 10240;
// The opcodes before they are masked to the ports' data bits.
inline constexpr int16_t kHostOpcode = 201;
inline constexpr int16_t kReplyOpcode = 200;
inline constexpr int kPacketTimerMs = 125;

// The labels the engine writes.
enum class PacketLabel {
    HostPacketsTxed,
    RemotePacketsRxed,
    RemotePacketsTxed,
    HostPacketsRxed,
    CtsFailures,
    HostToRemotePercent,
    RemoteToHostPercent,
    OverallPercent,
    TestCalculatedTicks,
    TestHostTicks,
    TestTotalTime,
    TestTotalTicks,
};

enum class PacketTimer { TestTx = 0, Response = 1, TestRx = 2 };

// What the engine asks of the window that drives it.
class PacketTestWindow {
public:
    virtual ~PacketTestWindow() = default;
    // The window is the main window's active child: only then does the host
    // send and the remote store and echo.
    virtual bool GateOpen() = 0;
    // A multiple test is selected.
    virtual bool IsMultipleTest() = 0;
    virtual void SetLabel(PacketLabel label, const std::string& text) = 0;
    // A timer switched on or off; switching on starts its interval anew.
    virtual void SwitchTimer(PacketTimer timer, bool on) = 0;
    // Multiple test: the current counters go into their cell.
    virtual void StoreCell() = 0;
    // Multiple test: the cell's packet count is reached; the sweep goes on to
    // the next cell (or stops after the last).
    virtual void AdvanceSweep() = 0;
    // The test stopped or paused: buttons and settings controls unlocked.
    virtual void TestStopped(bool pause) = 0;
};

// What a test step reads from the window's controls when it starts.
struct PacketStepSettings {
    int32_t mode = kPacketModeHost;
    double packetsToSend = 0; // 0: no limit
    int32_t ratio = 1;        // the port-to-network ratio's list data
    bool asciiMode = false;
    bool turnAroundTest = false;
};

class PacketTestEngine : public CommClient {
public:
    PacketTestEngine(classComm& primary, classComm& secondary, PacketTestWindow& window);
    ~PacketTestEngine() override;
    PacketTestEngine(const PacketTestEngine&) = delete;
    PacketTestEngine& operator=(const PacketTestEngine&) = delete;

    // --- state the window shares ---
    int32_t packetTestState = kPacketIdle;
    int16_t hostOpcode = kHostOpcode;
    int16_t replyOpcode = kReplyOpcode;
    int32_t txModeHost = 0;
    int32_t txModeRemote = 0;
    PacketStatistics currentStats;
    int32_t packetDelayUnits = 0;
    int16_t bytesPerPacket = 0;
    float timeFactor = 1.5F;

    // The test TxMode of a port's configured mode: the flow-control modes 4
    // and 5 give 4, the RTS/CTS modes 2 and 3 give 2, any other gives 0.
    static int32_t TestTxModeOf(int32_t configuredMode);
    // Both test TxModes from the ports' configured modes.
    void TakeTestTxModes();

    // The echo time-out for a packet spacing, in ticks.
    static int32_t GetResponseTicks(int32_t ticks);

    // Opcodes, packet count, timing and state from the settings; the host
    // modes send their first packet.
    void StartPacketTestStep(const PacketStepSettings& settings);
    // Host step: ends or advances the test step, or sends the next packet;
    // re-arms the pacing timers.
    void SendHostPacket();
    // Sends the stored echo.
    void SendRemotePacket();
    // SendRemotePacket in states 2, 7 and 8; otherwise the echo is dropped.
    void SendRemoteReplyNow();
    void StopPacketTest(bool pause);
    // The three percentage labels of a record.
    void ShowPacketStatistics(const PacketStatistics& stats);
    // The counters of the current step back to 0 (the delay and size stay)
    // and their labels with them.
    void ClearCounters();
    // The window unloads: idle, timers off, no pending echo.
    void Shutdown();

    // --- the timers' ticks ---
    void timerTestTx_Timer();
    void timerResponse_Timer();
    void timerTestRx_Timer();
    bool TimerOn(PacketTimer timer) const { return timerOn_[static_cast<size_t>(timer)]; }

    // --- CommClient ---
    void RxDecodedData(int16_t& rxOpCode, int16_t& rxLength, std::span<int16_t> rxData) override;
    void RxCtsChange(bool ctsFlag) override;
    void TxCtsTimeout() override;

    // --- for the window and tests ---
    const PacketStepSettings& StepSettings() const { return step_; }
    int32_t TicksPerPacket() const { return ticksPerPacket; }
    int32_t EchoDelayTicks() const { return echoDelayTicks; }
    int32_t CalculatedTicks() const { return calculatedTicks; }
    bool SendOnReply() const { return sendOnReply; }
    bool ReplyReceived() const { return replyReceived; }
    int32_t SpacingCountdown() const { return spacingCountdown; }
    int32_t ResponseCountdown() const { return responseCountdown; }
    int32_t EchoCountdown() const { return echoCountdown; }
    float SendTime() const { return sendTime; }
    // The payload of the last host packet, as many values as it carried.
    std::span<const int16_t> HostPayload() const;
    std::span<const int16_t> RemoteEcho() const;
    // Payload values the packets carry: bytesPerPacket less the frame (5 in
    // the two-byte length form of engineering mode, else 4).
    int32_t PayloadLength() const;

private:
    void HostPacketReceived(std::span<const int16_t> rxData, int32_t rxLength);
    void RemotePacketReceived(std::span<const int16_t> rxData, int32_t rxLength);
    bool Stopping() const;
    bool HostRunning() const;
    void Switch(PacketTimer timer, bool on);
    void AllTimersOff();
    // Stopping state ends: idle, timers off, a multiple test's cell stored.
    void FinishStop();
    void ShowCounter(PacketLabel label, double value);
    // One payload value: the packet's letter in ASCII mode, else random below
    // 2^dataBits.
    int16_t NextPayloadValue(int16_t letter, int dataBits) const;
    // Characters a frame adds around its payload in the length form in force.
    static int32_t FrameOverhead();
    void SendTurnAround(classComm& port, int32_t count, int32_t txMode);

    classComm& primary_;
    classComm& secondary_;
    PacketTestWindow& window_;

    PacketStepSettings step_;
    std::vector<int16_t> hostTxData;
    std::vector<int16_t> remoteEchoData;
    int32_t hostTxLength = 0;
    int16_t remoteEchoLength = 0;
    bool replyReceived = false;
    bool sendOnReply = false;
    int32_t ticksPerPacket = 1;
    int32_t echoDelayTicks = 0;
    int32_t calculatedTicks = 1;
    int32_t spacingCountdown = 0;
    int32_t responseCountdown = 0;
    int32_t echoCountdown = 0;
    float sendTime = 0;
    std::array<bool, 3> timerOn_{};
};

} // namespace zelt
