// The port object's send path: the DCD gate, keyed sends and chunked hand-over
// to the comm control.
#include "comm/classcomm.h"

#include "core/numtext.h"
#include "core/saturate.h"

#include <algorithm>
#include <cmath>

namespace zelt {

int32_t classComm::TimeoutTicks(double seconds)
{
    // A time-out shorter than a tick still waits one: 0 would mean "no wait"
    // and leave the text pending for ever.
    const int32_t ticks = SaturatingCast<int32_t>(std::nearbyint(seconds * 20));
    return ticks < 1 ? 1 : ticks;
}

bool classComm::ContinuePendingTx()
{
    ctsWaitTicks = 0;
    ctsBusyTicks = 0;
    if (pendingTxStr.empty()) return true;
    TransmitPending();
    return false;
}

void classComm::RefuseSend(std::string reason)
{
    ++refusedSends;
    lastRefusal = std::move(reason);
}

std::string classComm::NotOpenText() const { return "Com Port " + FormatWholeNumber(portNumber) + " Not Open!!"; }

std::string classComm::SendFailureText(const std::string& error) const
{
    return "Could Not Send Data For Com Port " + FormatWholeNumber(portNumber) + ": " + error;
}

void classComm::RefuseAndTell(const std::string& error)
{
    RefuseSend(SendFailureText(error));
    ShowPortError("Could Not Send Data For Com Port ", error);
}

int32_t classComm::SendString(const std::string& tmpStr, int32_t tmpTxMode)
{
    if (!ReopenLostPort()) {
        // A device that stays away is told once per loss, not at every send.
        if (!portLost || !lostRefusalTold) ShowPortMessage(NotOpenText());
        lostRefusalTold = portLost;
        RefuseSend(NotOpenText());
        return 0;
    }
    if (tmpStr.empty()) return 0;
    // A transfer owns the port: refused before anything touches the line,
    // whatever the mode, with the transfer's reason.
    if (const CommStatus free = LineFreeOfTransfer(); !free) {
        RefuseForTransfer(tmpStr, free);
        return 0;
    }
    // What waits for the line stays bounded, whether the line is held or
    // slow: text that would pass the bound is refused whole, like a send the
    // control refuses. Held text sent again fits, for it was taken within it.
    if (tmpStr.size() > kPendingTxLimit - std::min(pendingTxStr.size(), kPendingTxLimit)) {
        RefuseSend(kPendingTxFullText);
        ShowPortError("Could Not Send Data For Com Port ", kPendingTxFullText);
        return 0;
    }
    if (!workingIgnoreDCD && dcdLine) {
        dcdWaitTicks = TimeoutTicks(dcdTimeoutTime);
        AppendPendingTx(tmpStr);
        pendingTxMode = tmpTxMode;
        return 0;
    }
    if (IsKeyedTxMode(tmpTxMode)) {
        if (!rtsLine && ctsLine) {
            ctsBusyTicks = TimeoutTicks(ctsTimeoutTime);
            AppendPendingTx(tmpStr);
            return 0;
        }
        return SendKeyed(tmpStr);
    }
    return TransmitChunk(tmpStr);
}

bool classComm::SendStringAccepted(const std::string& tmpStr, int32_t tmpTxMode)
{
    const uint32_t refusedBefore = refusedSends;
    SendString(tmpStr, tmpTxMode);
    return refusedSends == refusedBefore;
}

void classComm::RefuseForTransfer(const std::string& text, const CommStatus& why)
{
    // Held text was reported taken when it was held: it stays held.
    if (resendingHeld) AppendPendingTx(text);
    RefuseAndTell(why.error());
}

int32_t classComm::SendKeyed(const std::string& text)
{
    ctsBusyTicks = 0;
    if (!GetCommPortOpen()) {
        RefuseSend(NotOpenText());
        return 0;
    }
    if (const CommStatus free = LineFreeOfTransfer(); !free) {
        RefuseForTransfer(text, free);
        return 0;
    }
    CommControl& ctrl = Ctrl();
    CommStatus raised = ctrl.SetRTSEnabled(true);
    rtsLine = ctrl.RTSEnabled();
    const CommStatus flow = ctrl.SetHandshaking(kHandshakeRtsCts);
    if (!raised || !flow) {
        ResetPort();
        Ctrl().SetRTSEnabled(false);
        rtsLine = Ctrl().RTSEnabled();
        Ctrl().SetHandshaking(kHandshakeRtsCts);
        // Told as every refused send is: the text is dropped.
        RefuseAndTell((raised ? flow : raised).error());
        return 0;
    }
    keyedSendActive = true;
    const CommReading<bool> cts = ctrl.CTSState();
    if (cts.ok() && cts.value) {
        ctsWaitTicks = 0;
        ctsBusyTicks = 0;
        return TransmitChunk(text);
    }
    ctsWaitTicks = TimeoutTicks(ctsTimeoutTime);
    AppendPendingTx(text);
    return 0;
}

int32_t classComm::TransmitChunk(const std::string& text)
{
    // The text goes behind what is pending; the front is handed over from
    // there, so a held-up line costs each send only its own text.
    const size_t held = pendingTxStr.size();
    AppendPendingTx(text);
    // A send the control refused is never written: its text leaves the queue.
    // What was pending before it stays, for its senders were told it was
    // taken; so does held text that goes out again.
    return TransmitPending(resendingHeld ? std::string::npos : held);
}

void classComm::ResendHeld(bool keyed)
{
    resendingHeld = true;
    if (keyed) {
        SendKeyed(TakePendingTx());
    } else {
        SendString(TakePendingTx(), pendingTxMode);
    }
    resendingHeld = false;
}

int32_t classComm::TransmitPending(size_t keptWhenRefused)
{
    if (!GetCommPortOpen()) { // pending text does not survive a send on a closed port
        ClearPendingTx();
        RefuseSend(NotOpenText());
        return 0;
    }
    const int64_t total = static_cast<int64_t>(pendingTxStr.size());
    const CommReading<int32_t> waiting = Ctrl().OutputBufferCount();
    const int64_t room = int64_t{txChunkSize} - (waiting.ok() ? waiting.value : 0);
    int64_t n = total <= room ? total : (room > 0 ? room : 0);
    CommStatus sent;
    if (n > 0) sent = Ctrl().SetOutputData(pendingTxStr.View().substr(0, static_cast<size_t>(n)));
    // Characters the control refused stay pending, ahead of any newer text,
    // unless the caller lets them go.
    if (!sent) {
        n = 0;
        RefuseSend(SendFailureText(sent.error()));
        pendingTxStr.KeepFront(keptWhenRefused);
    } else if (n > 0) {
        txUndrained = true;
    }
    pendingTxStr.DropFront(static_cast<size_t>(n));
    // Only now: while the box is up, a drain event or another send may hand
    // what is pending to the control.
    if (!sent) ShowPortError("Could Not Send Data For Com Port ", sent.error());
    AddTxBytes(static_cast<int32_t>(n));
    return static_cast<int32_t>(n);
}

int32_t classComm::SendBuffer(std::span<const int16_t> values, int32_t length, int32_t tmpTxMode)
{
    std::string text;
    const size_t count = length > 0 ? std::min(static_cast<size_t>(length), values.size()) : 0;
    text.reserve(count);
    for (size_t i = 0; i < count; ++i) text += static_cast<char>(values[i] & 0xFF);
    return SendString(text, tmpTxMode);
}

void classComm::SendCharacter(int16_t dataChar, int32_t tmpTxMode)
{
    SendString(std::string(1, static_cast<char>(dataChar & 0xFF)), tmpTxMode);
}

void classComm::SendBreak(bool action)
{
    if (!GetCommPortOpen()) return;
    const CommStatus status = Ctrl().SetBreakState(action);
    if (!status) ShowPortError("Could Not Send Break For Com Port ", status.error());
}

} // namespace zelt
