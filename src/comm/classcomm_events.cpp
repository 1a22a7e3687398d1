// The comm control's events and the 50 ms polling tick: received data to the
// dispatch, chunked and keyed sends carried on, the input lines followed, and
// the receive-burst, DCD-wait, CTS-wait and CTS-busy countdowns.
#include "comm/classcomm.h"

#include "comm/commclient.h"
#include "core/saturate.h"
#include "core/wait.h"

#include <cmath>
#include <optional>

namespace zelt {

namespace {

constexpr int kDrainPolls = 200;
constexpr double kDrainPollSeconds = 0.005;
constexpr int16_t kRxBurstTicks = 2;
constexpr float kRxBurstGap = 0.1f;
constexpr const char* kCtsTimeoutText = "CTS Timeout.  Make sure RTS and CTS are connected.";
constexpr const char* kDcdTimeoutText =
    "DCD Timeout.  Can Not Transmit Data while Receiving Data (DCD is active).";

} // namespace

void classComm::ProcessTxComplete()
{
    ForEachSubscriber(CommSubscription::TxComplete, [](CommClient& w) { w.TxComplete(); });
}

void classComm::FollowInputLine(const CommReading<bool>& reading, bool& line, CommSubscription kind,
                                void (CommClient::*callback)(bool))
{
    if (!reading.ok()) return;
    const bool state = reading.value;
    if (state != line) ForEachSubscriber(kind, [&](CommClient& w) { (w.*callback)(state); });
    line = state;
}

void classComm::TakeReceivedText()
{
    const CommReading<std::string> received = Ctrl().InputData();
    if (!received.ok()) return;
    AddRxBytes(SaturatingCast<int32_t>(static_cast<double>(received.value.size())));
    ProcessRx(received.value);
}

void classComm::DrainOutputQueue()
{
    std::optional<int32_t> first;
    std::optional<int32_t> last; // a poll without a reading keeps the last count
    for (int poll = 0; poll < kDrainPolls; ++poll) {
        const CommReading<int32_t> queue = Ctrl().ClearCommError();
        if (queue.ok()) last = queue.value;
        if (poll == 0) first = queue.ok() ? std::optional<int32_t>(queue.value) : std::nullopt;
        Wait(kDrainPollSeconds, false);
        if (last && *last <= 0) break;
    }
    if (first && *first <= 0) Wait(GetTxTailDelay(), false);
}

void classComm::DropKeyedRts(int handshaking)
{
    SetLineRts(false);
    rtsLine = Ctrl().RTSEnabled();
    if (handshaking >= 0) SetLineHandshaking(handshaking);
    keyedSendActive = false;
}

void classComm::commCtrl_OnComm(int eventCode)
{
    if (!comPortOpen) return;
    switch (eventCode) {
    case kCommEvSend:
        txUndrained = false;
        if (!ContinuePendingTx()) return; // the next chunk went out
        if (IsKeyedTxMode(workingTxMode)) {
            DrainOutputQueue();
            DropKeyedRts(kHandshakeNone);
        } else if (keyedSendActive) {
            // A keyed send in a mode that is not keyed: once its text is out,
            // RTS and handshaking go back to what the mode has, so the radio
            // is not left transmitting.
            DrainOutputQueue();
            ApplyWorkingModeRtsAndHandshaking();
            keyedSendActive = false;
        }
        ProcessTxComplete();
        return;
    case kCommEvReceive: {
        const float now = static_cast<float>(CurrentWaitClock().SecondsSinceMidnight());
        if (rxBurstTicks != 0) {
            rxBurstTicks = kRxBurstTicks;
        } else if (now - lastRxTime < kRxBurstGap) {
            // A burst: the control raises the next event only for a fifth of a
            // second's worth of data; the tick takes the rest when it ends.
            rxBurstTicks = kRxBurstTicks;
            Ctrl().SetReceiveThreshold(SaturatingCast<int32_t>(std::nearbyint(bytesPerSecond / 5)));
        }
        lastRxTime = now;
        TakeReceivedText();
        return;
    }
    case kCommEvCts:
        FollowInputLine(Ctrl().CTSState(), ctsLine, CommSubscription::CtsChange, &CommClient::RxCtsChange);
        if (ctsWaitTicks > 0 && ctsLine && ContinuePendingTx()) {
            Wait(GetTxTailDelay(), false);
            DropKeyedRts(kHandshakeNone);
        }
        if (ctsBusyTicks > 0 && !ctsLine) ResendHeld(true);
        return;
    case kCommEvDsr:
        FollowInputLine(Ctrl().DSRState(), dsrLine, CommSubscription::DsrChange, &CommClient::RxDsrChange);
        return;
    case kCommEvCd:
        FollowInputLine(Ctrl().DCDState(), dcdLine, CommSubscription::DcdChange, &CommClient::RxDcdChange);
        if (dcdWaitTicks != 0 && !dcdLine) {
            dcdWaitTicks = 0;
            ResendHeld(false);
        }
        return;
    case kCommEventBreak:
        ForEachSubscriber(CommSubscription::RxBreak, [](CommClient& w) { w.RxBreakSignal(); });
        return;
    case kCommEventFrame:
    case kCommEventRxParity:
        AddFramingErrors(1);
        return;
    case kCommEvDeviceLost:
        PortLost(Ctrl().DeviceLostError());
        return;
    default:
        return;
    }
}

void classComm::timerCtrl_Timer()
{
    if (!GetCommPortOpen()) {
        LookForLostDevice();
        return;
    }
    LineFreeOfTransfer(); // a transfer's end gives the line back

    if (rxBurstTicks != 0 && --rxBurstTicks <= 0) {
        rxBurstTicks = 0;
        Ctrl().SetReceiveThreshold(1);
        TakeReceivedText();
    }

    FollowInputLine(Ctrl().CTSState(), ctsLine, CommSubscription::CtsChange, &CommClient::RxCtsChange);
    FollowInputLine(Ctrl().DCDState(), dcdLine, CommSubscription::DcdChange, &CommClient::RxDcdChange);
    FollowInputLine(Ctrl().DSRState(), dsrLine, CommSubscription::DsrChange, &CommClient::RxDsrChange);

    if (dcdWaitTicks != 0) {
        if (!dcdLine) {
            dcdWaitTicks = 0;
            ResendHeld(false);
        } else if (--dcdWaitTicks <= 0) {
            dcdWaitTicks = 0;
            ClearPendingTx();
            QueuePortMessage(kDcdTimeoutText);
        }
    }

    if (ctsWaitTicks != 0) {
        if (ctsLine) {
            if (ContinuePendingTx()) {
                Wait(GetTxTailDelay(), false);
                DropKeyedRts(-1); // handshaking stays
            }
        } else if (--ctsWaitTicks <= 0) {
            ctsWaitTicks = 0;
            DropKeyedRts(-1);
            ClearPendingTx();
            QueuePortMessage(kCtsTimeoutText);
            ResetPort();
            ForEachSubscriber(CommSubscription::CtsTimeout, [](CommClient& w) { w.TxCtsTimeout(); });
        }
    }

    if (ctsBusyTicks != 0) {
        if (!ctsLine) {
            ResendHeld(true);
        } else if (--ctsBusyTicks <= 0) {
            ctsBusyTicks = 0;
            ClearPendingTx();
            ResetPort();
            QueuePortMessage(kCtsTimeoutText);
        }
    }
}

} // namespace zelt
