/*
 * Runs a packet test as a state machine driven by timer ticks and received packets.
 * StartPacketTestStep turns the settings into tick counts and sends the first host packet; after
 * that an echo, the end of the spacing or a missing echo leads back to SendHostPacket.
 * RxDecodedData sends each arrival to the host or the remote side according to packetTestState,
 * and both sides count in currentStats. StopPacketTest moves a host test only into a stop state,
 * and the next echo or send attempt ends it in FinishStop. The window supplies timers, labels and
 * the gate that holds sending back.
 */
#include "linkpacket/packettestengine.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "core/numtext.h"
#include "core/randomsource.h"
#include "core/saturate.h"
#include "core/wait.h"
#include "model/conversions.h"

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

// The largest value of a character of `bits` data bits.
int16_t MaskOf(int bits)
{
    if (bits <= 0) return 0;
    // From 15 bits on the mask is the largest int16_t; 8 bits give 255.
    if (bits >= 15) return 0x7FFF;
    return static_cast<int16_t>((1 << bits) - 1);
}

// A tick count from a real figure: the nearest whole number (halves to even),
// limited to lo..hi; a figure that is no number counts as lo.
int32_t RoundedTicksWithin(double value, int32_t lo, int32_t hi)
{
    const double whole = std::nearbyint(value);
    // Every comparison with NaN is false, so the negated test catches it here, before the cast,
    // which is undefined for NaN.
    if (!(whole >= lo)) return lo;
    if (whole > hi) return hi;
    return static_cast<int32_t>(whole);
}

// The ratio of a count to another as "0.000 %"; 0 when the denominator is 0.
std::string PercentText(double count, double of)
{
    return FixedText(of == 0 ? 0.0 : count / of * 100.0, 3) + " %";
}

// The leg time of a packet in 125 ms ticks at a port's character rate.
double LegTicks(int16_t bytes, const classComm& port)
{
    // At 960 characters a second a tick carries 120, so 240 bytes take 2 ticks. A port without a
    // rate gets a very long leg instead of a division by zero.
    const double rate = port.GetBytesPerSecond();
    return rate > 0 ? bytes / (0.125 * rate) : 65535.0;
}

} // namespace

// The stop states are not listed, so a host test that still waits for its last echo no longer
// counts as running.
bool PacketTestRunning(int32_t state)
{
    return state == kPacketResuming || state == kPacketModeRemote || state == kPacketModeHost ||
           state == kPacketModeHostRemote1Port || state == kPacketModeHostRemote2Ports ||
           state == kPacketModeHostRemote1Way;
}

// The ports and the window are held by reference and must outlive the engine. Both buffers get
// their full size here, and the payload lengths are limited to it later.
PacketTestEngine::PacketTestEngine(classComm& primary, classComm& secondary, PacketTestWindow& window)
    : primary_(primary), secondary_(secondary), window_(window), hostTxData(kPacketBufferSize, 0),
      remoteEchoData(kPacketBufferSize, 0)
{
}

PacketTestEngine::~PacketTestEngine() = default;

// --- settings of a step ---

int32_t PacketTestEngine::TestTxModeOf(int32_t configuredMode)
{
    if (configuredMode == 4 || configuredMode == 5) return 4;
    if (configuredMode == 2 || configuredMode == 3) return 2;
    return 0;
}

void PacketTestEngine::TakeTestTxModes()
{
    // The host mode comes from the primary port and the remote mode from the secondary. A
    // remote-only test answers on the primary port and so uses txModeHost for its replies.
    txModeHost = TestTxModeOf(primary_.txModeValue);
    txModeRemote = TestTxModeOf(secondary_.txModeValue);
}

int32_t PacketTestEngine::GetResponseTicks(int32_t ticks)
{
    // A spacing of 4 ticks waits 12 for the echo, 8 waits 16, and 100 waits 125.
    if (ticks < 5) return 12;
    if (ticks <= 16) return ticks * 2;
    return RoundedTicksWithin(1.25 * ticks, 0, 65535);
}

int32_t PacketTestEngine::FrameOverhead() { return EngineerMode ? 5 : 4; }

int32_t PacketTestEngine::PayloadLength() const
{
    // A packet of 64 bytes carries 60 values, or 59 in engineering mode. The upper limit keeps the
    // fill loop in SendHostPacket inside hostTxData, and a packet smaller than its frame carries
    // none.
    return std::clamp<int32_t>(bytesPerPacket - FrameOverhead(), 0, kPacketBufferSize);
}

// A view into the live buffer, not a copy: the next host packet overwrites what it shows.
std::span<const int16_t> PacketTestEngine::HostPayload() const
{
    return std::span<const int16_t>(hostTxData).first(static_cast<size_t>(hostTxLength));
}

std::span<const int16_t> PacketTestEngine::RemoteEcho() const
{
    return std::span<const int16_t>(remoteEchoData).first(static_cast<size_t>(remoteEchoLength));
}

void PacketTestEngine::StartPacketTestStep(const PacketStepSettings& settings)
{
    step_ = settings;
    // RxDecodedData compares received opcodes with these masked values, so they must be set before
    // the first packet goes out.
    replyOpcode = static_cast<int16_t>(kReplyOpcode & MaskOf(primary_.dataBits));
    hostOpcode = static_cast<int16_t>(kHostOpcode & MaskOf(secondary_.dataBits));

    // The legs of one packet in ticks, and the round trip the mode waits for.
    double hostLeg = LegTicks(bytesPerPacket, primary_);
    double remoteLeg = LegTicks(bytesPerPacket, secondary_);
    const auto roundTrip = [mode = step_.mode](double host, double remote) {
        // The single-port and one-way modes count one leg, as the host's own packet is what comes
        // back. Two ports add one leg at each rate; otherwise packet and echo both count at the
        // primary port's rate.
        if (mode == kPacketModeHostRemote1Port || mode == kPacketModeHostRemote1Way) return host;
        if (mode == kPacketModeHostRemote2Ports) return host + remote;
        return 2 * host;
    };
    // The label shows the plain figure; timeFactor stretches only the values the test works with.
    window_.SetLabel(PacketLabel::TestCalculatedTicks, FormatWholeNumber(roundTrip(hostLeg, remoteLeg)));
    hostLeg *= timeFactor;
    remoteLeg *= timeFactor;
    calculatedTicks = RoundedTicksWithin(roundTrip(hostLeg, remoteLeg), 1, 65535);

    // A delay unit is 0.25 s, two ticks of 125 ms. A delay of 0 means that each echo sets off the
    // next packet.
    ticksPerPacket = 2 * packetDelayUnits;
    sendOnReply = false;
    echoDelayTicks = 0;
    if (ticksPerPacket < 1) {
        sendOnReply = true;
        ticksPerPacket = 1;
    }
    // A delay shorter than the round trip cannot be kept. With 6 ticks set and 9 calculated, the
    // spacing becomes 9 and the echo triggers the next packet.
    if (ticksPerPacket < calculatedTicks) {
        sendOnReply = true;
        ticksPerPacket = calculatedTicks;
    }
    // The echo waits half of the spare time: 8 ticks of spacing and a round trip of 4 give 2. If
    // that rounds to 0 although a delay is set, half the spacing is taken, so 6 ticks with a round
    // trip of 5 give 3.
    echoDelayTicks = RoundedTicksWithin((ticksPerPacket - calculatedTicks) / 2.0, INT32_MIN, INT32_MAX);
    if (!sendOnReply && echoDelayTicks < 1) echoDelayTicks = RoundedTicksWithin(ticksPerPacket / 2.0, 0, INT32_MAX);
    echoDelayTicks = std::clamp<int32_t>(echoDelayTicks, 0, 32768);

    // Ports faster than the radio network: the spacing grows by 0.9 x the ratio.
    double ratio = step_.ratio < 1 ? 1.0 : static_cast<double>(step_.ratio);
    // A ratio of 2 becomes 1.8 and turns 10 ticks into 18. This follows the echo delay, which
    // therefore rests on the unstretched spacing.
    if (ratio > 1) ratio *= 0.9;
    ticksPerPacket = RoundedTicksWithin(ratio * ticksPerPacket, 1, INT32_MAX);
    window_.SetLabel(PacketLabel::TestHostTicks, DecimalText(ticksPerPacket));

    switch (step_.mode) {
    // The remote sends nothing of its own; it waits for host packets to arrive through
    // RxDecodedData.
    case kPacketModeRemote: packetTestState = kPacketModeRemote; return;
    case kPacketModeHostRemote1Port:
    case kPacketModeHostRemote2Ports:
    case kPacketModeHostRemote1Way: packetTestState = step_.mode; break;
    default: packetTestState = kPacketModeHost; break;
    }
    SendHostPacket();
}

// --- the host ---

bool PacketTestEngine::Stopping() const
{
    // StopPacketTest reaches these states by adding 1 to a running host state, so the numbering of
    // the modes must leave each of them a free successor.
    return packetTestState == 4 || packetTestState == 6 || packetTestState == 8 || packetTestState == 10;
}

bool PacketTestEngine::HostRunning() const
{
    return packetTestState == kPacketModeHost || packetTestState == kPacketModeHostRemote1Port ||
           packetTestState == kPacketModeHostRemote2Ports || packetTestState == kPacketModeHostRemote1Way;
}

int16_t PacketTestEngine::NextPayloadValue(int16_t letter, int dataBits) const
{
    if (step_.asciiMode) return letter;
    // The cap at 32768 keeps the values below it within int16_t; 8 data bits give a range of 256.
    const int32_t range = dataBits <= 0 ? 1 : (dataBits >= 15 ? 32768 : (1 << dataBits));
    return static_cast<int16_t>(RandomBelow(range));
}

void PacketTestEngine::SendHostPacket()
{
    ShowPacketStatistics(currentStats);
    // Checked before the gate, so that a stop can finish while the window holds sending back.
    if (Stopping()) {
        FinishStop();
        return;
    }
    // With the gate closed nothing is sent, but the countdowns below still restart, so the test
    // tries again later.
    if (window_.GateOpen()) {
        if (currentStats.HostTx >= kPacketCounterLimit) {
            StopPacketTest(false);
            return;
        }
        // The check comes before a send, not after one, so the last packet still gets its time for
        // an echo. A packetsToSend of 0 sets no number, and only the counter limit ends the test.
        if (step_.packetsToSend > 0 && currentStats.HostTx >= step_.packetsToSend) {
            if (window_.IsMultipleTest()) {
                window_.AdvanceSweep();
            } else {
                StopPacketTest(false);
            }
            return;
        }
        // HostTx is a floating-point count, hence fmod. The first packet carries A, the 27th A
        // again; a packet the port did not take leaves the letter unchanged.
        const auto letter = static_cast<int16_t>('A' + static_cast<int>(std::fmod(currentStats.HostTx, 26.0)));

        // A value equal to SYNC or ESC goes with its escape in front: the
        // payload drops its last value for it, so that the frame keeps its
        // length on the wire; at the last place the value becomes 0 instead.
        int32_t length = PayloadLength();
        const int16_t sync = primary_.GetCompensatedSyncChar();
        const int16_t esc = primary_.GetCompensatedEscChar();
        const int dataBits = primary_.dataBits;
        for (int32_t i = 0; i < length; ++i) {
            int16_t value = NextPayloadValue(letter, dataBits);
            if (value == sync || value == esc) {
                // For 10 values with one SYNC at the fourth place, length drops to 9, and nine
                // values plus the escape fill the ten places. The loop bound shrinks along with
                // it.
                if (i < length - 1) {
                    --length;
                } else {
                    value = 0;
                }
            }
            hostTxData[static_cast<size_t>(i)] = value;
        }
        // The shortened length is kept because HostPacketReceived compares the echo against it.
        hostTxLength = length;
        // A packet the port did not take (a lost line) is not counted as sent.
        const bool taken = PortTookSend(primary_, [&] {
            primary_.SendOpcodeAndDataMessage(hostOpcode, hostTxData, static_cast<int16_t>(length), txModeHost, -1);
        });
        if (taken) {
            currentStats.HostTx += 1;
            ShowCounter(PacketLabel::HostPacketsTxed, currentStats.HostTx);
        }
        if (step_.turnAroundTest) SendTurnAround(primary_, bytesPerPacket, txModeHost);
        sendTime = static_cast<float>(CurrentWaitClock().SecondsSinceMidnight());
    }
    Switch(PacketTimer::TestTx, false);
    // Both countdowns restart and replyReceived is cleared even when no packet went out. Without
    // an echo the spacing alone does not send, so the response countdown brings the next attempt.
    spacingCountdown = ticksPerPacket;
    Switch(PacketTimer::TestTx, true);
    replyReceived = false;
    Switch(PacketTimer::Response, false);
    responseCountdown = GetResponseTicks(ticksPerPacket);
    Switch(PacketTimer::Response, true);
}

void PacketTestEngine::HostPacketReceived(std::span<const int16_t> rxData, int32_t rxLength)
{
    // Set before the contents are checked: a damaged echo still lets the next packet go but is not
    // counted in HostRx.
    replyReceived = true;
    if (currentStats.HostRx >= kPacketCounterLimit) {
        StopPacketTest(false);
        return;
    }
    // Intact: as long as the payload that went out, every value the same.
    const bool intact = rxLength == hostTxLength && static_cast<size_t>(rxLength) <= rxData.size() &&
                        std::equal(rxData.begin(), rxData.begin() + rxLength, hostTxData.begin());
    if (intact) {
        currentStats.HostRx += 1;
        ShowCounter(PacketLabel::HostPacketsRxed, currentStats.HostRx);
        // From here to the next send sendTime holds elapsed seconds, no longer the clock reading;
        // 0.50 s shows as 4 ticks.
        sendTime = static_cast<float>(CurrentWaitClock().SecondsSinceMidnight()) - sendTime;
        window_.SetLabel(PacketLabel::TestTotalTime, FixedText(sendTime, 2));
        window_.SetLabel(PacketLabel::TestTotalTicks, FormatWholeNumber(sendTime / 0.125));
    }
    ShowPacketStatistics(currentStats);
    // An echo that arrives during a stop has been counted by now, and then ends the test.
    if (Stopping()) {
        FinishStop();
        return;
    }
    if (!HostRunning()) return;
    // The echo is here, so the timeout must not send another packet while the spacing still runs.
    Switch(PacketTimer::Response, false);
    if (sendOnReply) {
        Switch(PacketTimer::TestTx, false);
        SendHostPacket();
    } else if (spacingCountdown == 0) {
        spacingCountdown = 1; // the spacing has run out: the next tick sends
    }
}

// --- the remote ---

void PacketTestEngine::RemotePacketReceived(std::span<const int16_t> rxData, int32_t rxLength)
{
    currentStats.RemoteRx += 1;
    ShowCounter(PacketLabel::RemotePacketsRxed, currentStats.RemoteRx);
    if (currentStats.RemoteRx >= kPacketCounterLimit) {
        StopPacketTest(false);
        return;
    }
    // Comes after the count: a packet that arrives while the gate is closed is counted as received
    // but gets no echo.
    if (!window_.GateOpen()) return;
    // Only what the echo buffer holds is kept.
    const int32_t room = std::min<int32_t>(kPacketBufferSize, static_cast<int32_t>(rxData.size()));
    const int32_t kept = std::clamp<int32_t>(rxLength, 0, room);
    std::copy_n(rxData.begin(), kept, remoteEchoData.begin());
    remoteEchoLength = static_cast<int16_t>(kept);
    // There is one echo buffer. A packet that arrives while an echo still waits replaces its
    // contents and starts the delay afresh, so the earlier echo is not sent.
    Switch(PacketTimer::TestRx, false);
    // A zero delay must be answered here, because timerTestRx_Timer ignores a countdown of 0.
    if (echoDelayTicks == 0) {
        SendRemoteReplyNow();
    } else {
        echoCountdown = echoDelayTicks;
        Switch(PacketTimer::TestRx, true);
    }
}

void PacketTestEngine::SendRemoteReplyNow()
{
    // The stop state of the two-port mode still answers, so that the host's last packet can get
    // its echo.
    if (packetTestState == kPacketModeRemote || packetTestState == kPacketModeHostRemote2Ports ||
        packetTestState == kPacketModeHostRemote2Ports + 1)
        SendRemotePacket();
}

void PacketTestEngine::SendRemotePacket()
{
    // Asked again because the gate may have closed during the echo delay; the waiting echo is then
    // dropped.
    if (!window_.GateOpen()) return;
    const bool onPrimary = packetTestState == kPacketModeRemote;
    classComm& port = onPrimary ? primary_ : secondary_;
    const int32_t txMode = onPrimary ? txModeHost : txModeRemote;
    // The count's last step stops the test instead of sending; a reply the
    // port did not take is not counted as sent.
    const bool last = currentStats.RemoteTx + 1 >= kPacketCounterLimit;
    if (!last && !PortTookSend(port, [&] {
            port.SendOpcodeAndDataMessage(replyOpcode, remoteEchoData, remoteEchoLength, txMode, -1);
        }))
        return;
    currentStats.RemoteTx += 1;
    ShowCounter(PacketLabel::RemotePacketsTxed, currentStats.RemoteTx);
    if (last) {
        StopPacketTest(false);
        return;
    }
    // The echo length is the payload alone, so the frame overhead is added to send as many
    // characters as the whole packet has.
    if (step_.turnAroundTest) SendTurnAround(port, remoteEchoLength + FrameOverhead(), txMode);
}

void PacketTestEngine::SendTurnAround(classComm& port, int32_t count, int32_t txMode)
{
    if (count > 0) port.SendString(std::string(static_cast<size_t>(count), 'U'), txMode);
}

// --- stopping ---

void PacketTestEngine::FinishStop()
{
    packetTestState = kPacketIdle;
    AllTimersOff();
    // The counters may have taken in an echo since StopPacketTest called StoreCell, hence the
    // second call.
    if (window_.IsMultipleTest()) window_.StoreCell();
}

void PacketTestEngine::StopPacketTest(bool pause)
{
    switch (packetTestState) {
    case kPacketIdle: return;
    case kPacketModeRemote:
        // The remote has no echo to wait for and goes idle at once.
        packetTestState = kPacketIdle;
        AllTimersOff();
        break;
    case kPacketModeHost:
    case kPacketModeHostRemote1Port:
    case kPacketModeHostRemote1Way:
        // Only the state moves on; the host timers keep their setting, so an echo or a countdown
        // that runs out can still lead to FinishStop.
        packetTestState += 1;
        Switch(PacketTimer::TestRx, false);
        break;
    // The echo timer stays as it is, since in this mode the remote side may still owe an echo.
    case kPacketModeHostRemote2Ports: packetTestState += 1; break;
    // In a stop state or while resuming, the state stays, but the window is still told below.
    default: break;
    }
    if (window_.IsMultipleTest()) window_.StoreCell();
    window_.TestStopped(pause);
}

void PacketTestEngine::Shutdown()
{
    // Ends at once, without StoreCell or TestStopped. With the countdowns at 0 a late tick does
    // nothing.
    packetTestState = kPacketIdle;
    AllTimersOff();
    spacingCountdown = 0;
    responseCountdown = 0;
    echoCountdown = 0;
}

// --- the timers ---

void PacketTestEngine::Switch(PacketTimer timer, bool on)
{
    // Engine and window each keep the timer's state, so a timer must be switched through here to
    // keep the two in step.
    timerOn_[static_cast<size_t>(timer)] = on;
    window_.SwitchTimer(timer, on);
}

void PacketTestEngine::AllTimersOff()
{
    Switch(PacketTimer::TestRx, false);
    Switch(PacketTimer::TestTx, false);
    Switch(PacketTimer::Response, false);
}

void PacketTestEngine::timerTestTx_Timer()
{
    // The countdown must rest at 0, because HostPacketReceived reads 0 as a spacing that has run
    // out.
    if (spacingCountdown <= 0) return;
    --spacingCountdown;
    // Without the echo yet the countdown waits at 0; the echo sets it to 1.
    if (spacingCountdown == 0 && replyReceived) SendHostPacket();
}

void PacketTestEngine::timerResponse_Timer()
{
    if (responseCountdown <= 0) return;
    --responseCountdown;
    // The echo is lost: the next packet goes.
    if (responseCountdown == 0) SendHostPacket();
}

void PacketTestEngine::timerTestRx_Timer()
{
    if (echoCountdown <= 0) return;
    --echoCountdown;
    if (echoCountdown == 0) {
        // One echo per packet: the timer stays off until the next packet starts it.
        Switch(PacketTimer::TestRx, false);
        SendRemoteReplyNow();
    }
}

// --- the port objects' callbacks ---

void PacketTestEngine::RxDecodedData(int16_t& rxOpCode, int16_t& rxLength, std::span<int16_t> rxData)
{
    const bool host = rxOpCode == hostOpcode;
    const bool reply = rxOpCode == replyOpcode;
    if (!host && !reply) return;
    const std::span<const int16_t> values(rxData);
    // In states 3 and 4 a remote answers with the reply opcode. In 5, 6, 9 and 10 the host's own
    // packet comes back, so the host opcode counts as the echo. In 7 and 8 both ends run here and
    // the opcode tells them apart. The even states from 4 on are stopping and still take echoes.
    switch (packetTestState) {
    case 2:
        if (host) RemotePacketReceived(values, rxLength);
        break;
    case 3:
    case 4:
        if (reply) HostPacketReceived(values, rxLength);
        break;
    case 5:
    case 6:
    case 9:
    case 10:
        if (host) HostPacketReceived(values, rxLength);
        break;
    case 7:
    case 8:
        if (host) {
            RemotePacketReceived(values, rxLength);
        } else {
            HostPacketReceived(values, rxLength);
        }
        break;
    default: break;
    }
}

void PacketTestEngine::RxCtsChange(bool ctsFlag)
{
    // Only a falling CTS counts, and only during a test whose host transmit mode is not 2. The
    // stop states still count.
    if (ctsFlag || txModeHost == 2 || packetTestState == kPacketIdle || packetTestState == kPacketResuming) return;
    if (currentStats.CtsFailures < kPacketCounterLimit) currentStats.CtsFailures += 1;
    ShowCounter(PacketLabel::CtsFailures, currentStats.CtsFailures);
}

// Passes pause as true on to the window, unlike the stops at a packet count or counter limit.
void PacketTestEngine::TxCtsTimeout() { StopPacketTest(true); }

// --- display ---

void PacketTestEngine::ShowCounter(PacketLabel label, double value)
{
    window_.SetLabel(label, FormatWholeNumber(value));
}

void PacketTestEngine::ShowPacketStatistics(const PacketStatistics& stats)
{
    // With 10 sent, 9 received, 9 echoed and 8 back, the labels show 90.000 %, 88.889 % and 80.000
    // %. Where no remote side runs, its counts stay 0 and so do the first two figures.
    window_.SetLabel(PacketLabel::HostToRemotePercent, PercentText(stats.RemoteRx, stats.HostTx));
    window_.SetLabel(PacketLabel::RemoteToHostPercent, PercentText(stats.HostRx, stats.RemoteTx));
    window_.SetLabel(PacketLabel::OverallPercent, PercentText(stats.HostRx, stats.HostTx));
}

void PacketTestEngine::ClearCounters()
{
    // StartPacketTestStep does not clear the counts, so a step started without this call counts on
    // from them. Called after it, this would wipe the first packet's count and the tick labels.
    currentStats.HostTx = 0;
    currentStats.RemoteRx = 0;
    currentStats.RemoteTx = 0;
    currentStats.HostRx = 0;
    currentStats.CtsFailures = 0;
    for (PacketLabel label : {PacketLabel::HostPacketsTxed, PacketLabel::RemotePacketsRxed,
                              PacketLabel::RemotePacketsTxed, PacketLabel::HostPacketsRxed, PacketLabel::CtsFailures,
                              PacketLabel::TestCalculatedTicks, PacketLabel::TestHostTicks, PacketLabel::TestTotalTime,
                              PacketLabel::TestTotalTicks})
        window_.SetLabel(label, "0");
    ShowPacketStatistics(currentStats);
}

} // namespace zelt
