/*
 * Drives a serial port through its comm control: binding, opening, closing, temporary overrides,
 * and the line's timing figures. Configured settings are copied into a second, working set at each
 * opening; overrides change only that set, and restoring compares it with the configured one.
 * Format and mode changes made on an open port pass through the SetLine methods, which hold them
 * back while a file transfer owns the line. A lost device keeps its working set, so that a later
 * reopening can put it back. Message boxes may let the event loop run, so state is mostly settled
 * before one is shown.
 */
#include "comm/classcomm.h"

#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/saturate.h"
#include "core/wait.h"

#include <cmath>
#include <utility>

namespace zelt {

namespace {

// The size asked for both of the control's buffers, about 17 seconds of data at 9600,n,8,1 (16384
// / 960).
constexpr int32_t kCommBufferSize = 16384;
constexpr const char* kPortErrorTitle = "Com Port Error";

// Stands in for the comm control until one is bound: every operation fails.
class UnboundCommControl : public CommControl {
public:
    CommStatus SetSettings(std::string_view) override { return Fail(); }
    std::string Settings() const override { return {}; }
    CommStatus SetPortNumber(int16_t) override { return Fail(); }
    int16_t PortNumber() const override { return 0; }
    CommStatus SetPortOpen(bool) override { return Fail(); }
    bool PortOpen() const override { return false; }
    CommStatus SetRTSEnabled(bool) override { return Fail(); }
    bool RTSEnabled() const override { return false; }
    CommStatus SetDTREnabled(bool) override { return Fail(); }
    bool DTREnabled() const override { return false; }
    CommStatus SetHandshaking(int) override { return Fail(); }
    int Handshaking() const override { return 0; }
    CommReading<bool> CTSState() override { return {false, Fail()}; }
    CommReading<bool> DSRState() override { return {false, Fail()}; }
    CommReading<bool> DCDState() override { return {false, Fail()}; }
    CommStatus SetInputBufferSize(int32_t) override { return Fail(); }
    CommStatus SetOutputBufferSize(int32_t) override { return Fail(); }
    // A real size rather than 0, so the chunk figures worked out with no control bound do not
    // collapse to 0.
    int32_t OutputBufferSize() const override { return kCommBufferSize; }
    CommReading<int32_t> OutputBufferCount() override { return {0, Fail()}; }
    CommReading<int32_t> InputBufferCount() override { return {0, Fail()}; }
    CommStatus SetOutputData(std::string_view) override { return Fail(); }
    CommReading<std::string> InputData() override { return {{}, Fail()}; }
    CommStatus SetReceiveThreshold(int32_t) override { return Fail(); }
    CommStatus SetBreakState(bool) override { return Fail(); }
    CommReading<int32_t> ClearCommError() override { return {0, Fail()}; }
    CommStatus SetTransferFlag(bool) override { return Fail(); }
    CommStatus SetTransferProtocol(int16_t) override { return Fail(); }
    CommStatus SetUploadFileName(const std::string&) override { return Fail(); }
    CommStatus SetDownloadFolder(const std::string&) override { return Fail(); }
    CommReading<int16_t> TransferStatus() override { return {-1, Fail()}; }
    CommStatus SetTransferDialogMode(int16_t) override { return Fail(); }
    CommReading<double> XferDialogWidth() override { return {0, Fail()}; }
    CommReading<double> XferDialogHeight() override { return {0, Fail()}; }
    CommStatus SetXferDialogLeft(double) override { return Fail(); }
    CommStatus SetXferDialogTop(double) override { return Fail(); }
    // The one operation that succeeds: without a control no transfer can hold the line, so nothing
    // has to wait for one.
    CommStatus LineFree() override { return {}; }

private:
    static CommStatus Fail() { return CommStatus::Failure("The port has no comm control"); }
};

UnboundCommControl unboundControl;

// Keeps the first failure of a run of steps.
class FirstFailure {
public:
    void Note(const CommStatus& status)
    {
        // Later steps may fail as well, but the message then still names the failure that came
        // first.
        if (first_.ok() && !status.ok()) first_ = status;
    }
    bool failed() const { return !first_.ok(); }
    const std::string& error() const { return first_.error(); }

private:
    CommStatus first_;
};

std::string LineFormatText(int32_t baud, const std::string& parity, int16_t data, int16_t stop)
{
    // 9600, "n", 8 and 1 give "9600,n,8,1". Parity comes second here, while ChangeSettings and
    // ForceCommPortOpen take it last.
    return FormatWholeNumber(baud) + "," + parity + "," + FormatWholeNumber(data) + "," + FormatWholeNumber(stop);
}

// What a transmit mode sets.
struct TxModeLines {
    int handshaking;
    bool rts;
    bool dtr;
    // Not a line of the control: ApplyTxMode keeps it in workingIgnoreDCD.
    bool ignoreDcd;
};

TxModeLines LinesOfTxMode(int32_t mode, bool dtrEnabled, bool ignoreDCD)
{
    // The configured DTR and DCD choices hold only where a mode does not fix its own. With both
    // configured false, mode 8 gives no handshaking, RTS on, DTR still off, but DCD ignored. A
    // mode outside 0 to 12 gets no handshaking and everything off.
    switch (mode) {
    case 0: case 1: case 2: case 3: return {kHandshakeNone, false, dtrEnabled, ignoreDCD};
    case 4: case 5: return {kHandshakeRtsCts, true, dtrEnabled, ignoreDCD};
    case 6: return {kHandshakeNone, true, true, true};
    case 7: case 9: return {kHandshakeNone, false, true, true};
    case 8: case 10: return {kHandshakeNone, true, dtrEnabled, true};
    case 11: return {kHandshakeRtsCts, true, true, true};
    case 12: return {kHandshakeRtsCts, true, dtrEnabled, true};
    default: return {kHandshakeNone, false, false, false};
    }
}

} // namespace

bool IsKeyedTxMode(int32_t mode) { return mode == 2 || mode == 3 || mode == 9 || mode == 10; }

classComm::classComm()
{
    ResetCommState();
    NoteLivePort(this, true);
}

classComm::~classComm()
{
    // The order matters: off the live list first, so ForgetClient no longer finds an object being
    // torn down; then the reset, while the control is still bound and can be closed; the handlers,
    // which hold this pointer, go last.
    NoteLivePort(this, false);
    ResetCommState();
    ReleaseCommCtrl();
}

// Callers need no null check: with nothing bound they get a failing status or a neutral value
// instead.
CommControl& classComm::Ctrl() const { return commCtrl != nullptr ? *commCtrl : unboundControl; }

void classComm::ShowPortMessage(const std::string& text) const
{
    ShowMessage(text, MessageIcon::Exclamation, MessageButtons::Ok, kPortErrorTitle);
}

void classComm::QueuePortMessage(const std::string& text) const
{
    QueueMessage(text, MessageIcon::Exclamation, kPortErrorTitle);
}

void classComm::ShowPortError(const std::string& lead, const std::string& error) const
{
    ShowPortMessage(lead + FormatWholeNumber(portNumber) + "\r\n" + error);
}

void classComm::InitCommCtrl(CommControl& newCommCtrl, int16_t tmpID, int16_t tmpPortNumber, TickTimer& newTimerCtrl)
{
    timerCtrl = &newTimerCtrl;
    commCtrl = &newCommCtrl;
    commCtrl->SetOnComm([this](int eventCode) { commCtrl_OnComm(eventCode); });
    timerCtrl->SetOnTick([this] { timerCtrl_Timer(); });
    commCtrl->SetInputBufferSize(kCommBufferSize);
    commCtrl->SetOutputBufferSize(kCommBufferSize);
    if (comPortOpen) CloseCommPort();
    portIndex = tmpID;
    // Index 0 works in the message slots from 0 on, any other index in those from 32 on, so the
    // two ports do not write over each other's messages.
    slotBase = tmpID != 0 ? 32 : 0;

    // Binding puts the configured settings back to these defaults, so stored parameters have to be
    // read after it, not before.
    portNumber = tmpPortNumber;
    syncChar = 186;
    escChar = 218;
    dtrEnabled = false;
    baudRate = 9600;
    dataBits = 8;
    stopBits = 1;
    parityStr = "n";
    txModeValue = 1;
    ignoreDCD = true;
    ipResponseInterval = 1000;
    vkpBaudRate = 9600;
    dcdTimeoutTime = 1.5;
    ctsTimeoutTime = 1.0;
    ClearCommStats();
}

void classComm::ReleaseCommCtrl()
{
    if (commCtrl != nullptr) commCtrl->SetOnComm({});
    if (timerCtrl != nullptr) timerCtrl->SetOnTick({});
    commCtrl = nullptr;
    timerCtrl = nullptr;
}

// ---- Overrides -------------------------------------------------------------

void classComm::ChangeSettings(int32_t newBaudRate, bool tmpExtendedLengthMode, int16_t newDataBits,
                               int16_t newStopBits, const std::string& newParityStr, const std::string& failureLead)
{
    // On a port that is closed and cannot be reopened nothing is taken, not even the length mode.
    // A lost port gets its attempt here, so a window's activation can bring the device back.
    if (!ReopenLostPort()) return;
    if (newBaudRate != workingBaudRate || newDataBits != workingDataBits || newStopBits != workingStopBits ||
        newParityStr != workingParityStr) {
        // Success may also mean that the format waits for a transfer's end. The working values are
        // taken at once in both cases, and ApplyWhatWaitedForTheTransfer corrects them if the
        // control refuses later.
        const CommStatus status = SetLineSettings(LineFormatText(newBaudRate, newParityStr, newDataBits, newStopBits));
        if (!status) {
            // The control keeps its format, and so does the port object.
            ShowPortError(failureLead, status.error());
        } else {
            workingBaudRate = newBaudRate;
            workingDataBits = newDataBits;
            workingStopBits = newStopBits;
            workingParityStr = newParityStr;
            bytesPerSecond = GetBytesPerSecond();
            txChunkSize = GetTxChunkSize();
        }
    }
    // Taken even when the format was refused or unchanged, since it concerns how frames are built
    // and not the control.
    extendedLengthMode = tmpExtendedLengthMode;
}

void classComm::OverrideSettings(int32_t newBaudRate, bool tmpExtendedLengthMode, int16_t newDataBits,
                                 int16_t newStopBits, const std::string& newParityStr)
{
    ChangeSettings(newBaudRate, tmpExtendedLengthMode, newDataBits, newStopBits, newParityStr,
                   "Could Not Set Baud Rate For Com Port ");
}

void classComm::RestoreSettings(bool tmpExtendedLengthMode)
{
    ChangeSettings(baudRate, tmpExtendedLengthMode, dataBits, stopBits, parityStr,
                   "Could Not Restore Baud Rate For Com Port ");
}

CommStatus classComm::ChangeTxMode(int32_t newTxMode)
{
    // Nothing to do counts as success, so a closed port or an unchanged mode raises no message.
    if (!ReopenLostPort() || newTxMode == workingTxMode) return CommStatus();
    // Recorded before it is applied and kept after a failure, so asking for the same mode again
    // does not repeat the failing calls.
    workingTxMode = newTxMode;
    // Each line is set even when one before it failed.
    return ApplyTxMode(workingTxMode);
}

void classComm::TellOverrideFailure(const CommStatus& status)
{
    if (status || overrideFailureTold) return;
    // Set before the box is shown: the event loop can run meanwhile, and another failing override
    // would otherwise open a second box.
    overrideFailureTold = true;
    ShowPortError("Could Not Override Handshaking For Com Port ", status.error());
}

void classComm::OverrideHandshaking(int32_t newTxMode, bool tmpSimulatedVkpProtocol, int16_t tmpSimulatedVkpFunction)
{
    TellOverrideFailure(ChangeTxMode(newTxMode));
    // Kept whatever became of the mode change, also for a closed port.
    simulatedVkpProtocol = tmpSimulatedVkpProtocol;
    simulatedVkpFunction = tmpSimulatedVkpFunction;
}

void classComm::RestoreHandshaking()
{
    if (const CommStatus status = ChangeTxMode(txModeValue); !status && !restoreFailureTold) {
        restoreFailureTold = true;
        ShowPortError("Could Not Restore Handshaking For Com Port ", status.error());
    }
}

// ---- VKP baud cycle ----------------------------------------------------------

void classComm::BuildVkpBaudList()
{
    // The rate in use comes first, followed by the standard rates without it: 19200 gives 19200,
    // 9600, 38400. A rate outside the three, such as 4800, gives 4800, 9600, 19200, and 38400
    // finds no room.
    vkpBaudIndex = 0;
    vkpBaudList[0] = vkpBaudRate;
    size_t next = 1;
    bool skipped = false;
    for (int32_t rate : {9600, 19200, 38400}) {
        if (!skipped && rate == vkpBaudRate) {
            skipped = true;
            continue;
        }
        if (next < vkpBaudList.size()) vkpBaudList[next++] = rate;
    }
}

void classComm::ReForceVkpBaud()
{
    OverrideSettings(vkpBaudRate, false, 8, 1, "n");
    // The override above reaches only the open line. A port forced open in mode 8 must also have
    // its forced rate moved along, or its next opening would go back to the old one.
    if (forcedOpen && forcedTxMode == 8) {
        ForceCommPortOpen(8, vkpBaudRate, forcedDataBits, forcedStopBits, forcedParityStr);
    }
}

int32_t classComm::FindNextVkpBaud()
{
    // Steps through 0, 1, 2 and back to 0. The result is 0 on the wrap, which tells the caller
    // that the cycle is through although a rate is in force: from 9600, 19200, 38400 the calls
    // give 19200, 38400, then 0 with 9600 set again.
    vkpBaudIndex = static_cast<int16_t>(vkpBaudIndex >= 2 ? 0 : vkpBaudIndex + 1);
    vkpBaudRate = vkpBaudList[static_cast<size_t>(vkpBaudIndex)];
    ReForceVkpBaud();
    return vkpBaudIndex == 0 ? 0 : vkpBaudRate;
}

void classComm::SetVkpBaudRate(int32_t tmpBaudRate)
{
    // The list and the index stay as they are, so the next FindNextVkpBaud goes on from its old
    // place in the cycle.
    vkpBaudRate = tmpBaudRate;
    ReForceVkpBaud();
}

void classComm::OverrideVkpSettings()
{
    OverrideHandshaking(8, false, 0);
    OverrideSettings(vkpBaudRate, false, 8, 1, "n");
}

// ---- The line while a transfer owns it ------------------------------------------

CommStatus classComm::LineFreeOfTransfer()
{
    if (!transferOnLine) return {};
    if (comPortOpen) {
        // A failure here means that the transfer still runs, and its reason is handed to the
        // caller. A closed port skips the question, because closing ends a transfer.
        if (CommStatus free = Ctrl().LineFree(); !free) return free;
    }
    // Cleared before the waiting changes are applied: applying them can lead back into this
    // method, which must then find the line free instead of starting over.
    transferOnLine = false;
    ApplyWhatWaitedForTheTransfer();
    return {};
}

void classComm::ApplyWhatWaitedForTheTransfer()
{
    // Moved out first, so that calls made while these are applied cannot apply them a second time.
    const WaitingLine line = std::exchange(waitingLine, {});
    if (!comPortOpen) return;
    if (std::exchange(reopenAfterTransfer, false)) {
        // The change of the configured settings, as it would have been made,
        // with what windows asked after it on top.
        const WorkingSettings asked = Working();
        CloseCommPort();
        ReopenAfterChange(true, false);
        if (comPortOpen) ReapplyWorking(asked);
        return;
    }
    CommControl& ctrl = Ctrl();
    if (line.settings) {
        if (const CommStatus status = ctrl.SetSettings(*line.settings); !status) {
            // The control keeps its format, and so does the port object.
            CommLineFormat held;
            // The working values were already changed when the request was put aside, so they are
            // read back from the format the control kept. If that text cannot be parsed they stay
            // as asked.
            if (ParseCommSettings(ctrl.Settings(), held)) {
                workingBaudRate = held.baudRate;
                workingDataBits = static_cast<int16_t>(held.dataBits);
                workingStopBits = static_cast<int16_t>(held.stopBits);
                workingParityStr = std::string(1, held.parity);
                bytesPerSecond = GetBytesPerSecond();
                txChunkSize = GetTxChunkSize();
            }
            ShowPortError("Could Not Set Baud Rate For Com Port ", status.error());
        }
    }
    FirstFailure failure;
    if (line.rts) failure.Note(ctrl.SetRTSEnabled(*line.rts));
    if (line.dtr) failure.Note(ctrl.SetDTREnabled(*line.dtr));
    if (line.handshaking) failure.Note(ctrl.SetHandshaking(*line.handshaking));
    // Read back from the control, so a line it refused to change is recorded as it really stands.
    rtsLine = ctrl.RTSEnabled();
    dtrLine = ctrl.DTREnabled();
    TellOverrideFailure(failure.failed() ? CommStatus::Failure(failure.error()) : CommStatus());
}

CommStatus classComm::SetLineSettings(const std::string& text)
{
    // A request that only waits is answered with success, and a refusal is told when it is
    // applied. A later request replaces the waiting one: of 9600 and then 19200 only 19200 reaches
    // the control. The three methods below work the same way.
    if (LineFreeOfTransfer()) return Ctrl().SetSettings(text);
    waitingLine.settings = text;
    return {};
}

CommStatus classComm::SetLineRts(bool on)
{
    if (LineFreeOfTransfer()) return Ctrl().SetRTSEnabled(on);
    waitingLine.rts = on;
    return {};
}

CommStatus classComm::SetLineDtr(bool on)
{
    if (LineFreeOfTransfer()) return Ctrl().SetDTREnabled(on);
    waitingLine.dtr = on;
    return {};
}

CommStatus classComm::SetLineHandshaking(int handshaking)
{
    if (LineFreeOfTransfer()) return Ctrl().SetHandshaking(handshaking);
    waitingLine.handshaking = handshaking;
    return {};
}

// ---- Opening and closing -----------------------------------------------------

void classComm::ApplyWorkingModeRtsAndHandshaking()
{
    // Unlike ApplyTxMode this leaves DTR and workingIgnoreDCD alone and reports no failure.
    const TxModeLines lines = LinesOfTxMode(workingTxMode, dtrEnabled, ignoreDCD);
    SetLineRts(lines.rts);
    rtsLine = Ctrl().RTSEnabled();
    SetLineHandshaking(lines.handshaking);
}

CommStatus classComm::ApplyTxMode(int32_t mode)
{
    const TxModeLines lines = LinesOfTxMode(mode, dtrEnabled, ignoreDCD);
    FirstFailure failure;
    failure.Note(SetLineRts(lines.rts));
    failure.Note(SetLineDtr(lines.dtr));
    failure.Note(SetLineHandshaking(lines.handshaking));
    // Both are read back instead of copied from the mode: a refused line, or one waiting for a
    // transfer, keeps its actual state here.
    rtsLine = Ctrl().RTSEnabled();
    dtrLine = Ctrl().DTREnabled();
    workingIgnoreDCD = lines.ignoreDcd;
    return failure.failed() ? CommStatus::Failure(failure.error()) : CommStatus();
}

bool classComm::OpenCommPort(bool /*doIpPreparation*/) { return OpenPort(false); }

void classComm::TakeOpeningSettings()
{
    if (forcedOpen) {
        workingBaudRate = forcedBaudRate;
        workingDataBits = forcedDataBits;
        workingStopBits = forcedStopBits;
        workingParityStr = forcedParityStr;
        workingTxMode = forcedTxMode;
    } else {
        workingBaudRate = baudRate;
        workingDataBits = dataBits;
        workingStopBits = stopBits;
        workingParityStr = parityStr;
        workingTxMode = txModeValue;
    }
}

void classComm::ResetReceiveState()
{
    // The control keeps its threshold while closed: a burst cut short by a
    // loss or a closing would leave it raised on the next line, and with it
    // every short reply unreported until a fifth of a second of data came.
    if (rxBurstTicks != 0) {
        rxBurstTicks = 0;
        Ctrl().SetReceiveThreshold(1);
    }
    lastRxTime = 0;
    syncEscDecoder.DropFrameUnderWay();
    syncEscRS485Decoder.DropFrameUnderWay();
    vkpDecoder.DropFrameUnderWay();
    crLfSplitter.DropLineUnderWay();
    sRecordDecoder.DropRecordUnderWay();
}

bool classComm::OpenPort(bool quiet)
{
    CommControl& ctrl = Ctrl();
    keyedSendActive = false;
    txUndrained = false;
    FirstFailure failure;
    // A plain format to open with; the wanted one follows once the port is open. A port that is
    // already open skips only the opening itself and goes through the other steps again.
    failure.Note(ctrl.SetSettings("9600,n,8,1"));
    if (!comPortOpen) {
        ResetReceiveState();
        failure.Note(ctrl.SetPortNumber(portNumber));
        failure.Note(ctrl.SetPortOpen(true));
    }
    ClearCommStats();
    TakeOpeningSettings();
    failure.Note(ctrl.SetSettings(LineFormatText(workingBaudRate, workingParityStr, workingDataBits, workingStopBits)));
    // Both lines are dropped and handshaking is switched off first, so ApplyTxMode below starts
    // from a known state.
    failure.Note(ctrl.SetRTSEnabled(false));
    failure.Note(ctrl.SetDTREnabled(false));
    failure.Note(ctrl.SetHandshaking(kHandshakeNone));
    rtsLine = ctrl.RTSEnabled();
    dtrLine = ctrl.DTREnabled();
    // The speed of the format just handed over, also on a first opening.
    bytesPerSecond = BytesPerSecondOf(workingBaudRate, workingDataBits, workingStopBits, workingParityStr);

    if (failure.failed()) {
        if (!quiet) ShowPortError("Could Not Open Com Port ", failure.error());
        // A later step can fail after the control has opened, and the device must not stay held by
        // a port recorded as closed.
        if (ctrl.PortOpen()) ctrl.SetPortOpen(false);
        comPortOpen = false;
        return false;
    }
    comPortOpen = true;
    overrideFailureTold = false;
    restoreFailureTold = false;
    portLost = false;
    // The status is dropped: a mode that the device takes only in part does not undo the opening.
    ApplyTxMode(forcedOpen ? forcedTxMode : workingTxMode);
    // A reading that fails leaves the state recorded before.
    if (const CommReading<bool> cts = ctrl.CTSState(); cts.ok()) ctsLine = cts.value;
    if (const CommReading<bool> dcd = ctrl.DCDState(); dcd.ok()) dcdLine = dcd.value;
    if (const CommReading<bool> dsr = ctrl.DSRState(); dsr.ok()) dsrLine = dsr.value;
    // Needs comPortOpen set, so that the size follows the format in force and not the configured
    // one.
    txChunkSize = GetTxChunkSize();
    return comPortOpen;
}

void classComm::CloseCommPort()
{
    portLost = false; // closed on purpose, a lost port stays closed
    // Closing ends a transfer; the next opening takes its own settings.
    transferOnLine = false;
    waitingLine = {};
    reopenAfterTransfer = false;
    // The resets above come before this return on purpose: closing a port that is already closed
    // because its device went away ends the search for it.
    if (!comPortOpen) return;
    CommControl& ctrl = Ctrl();
    keyedSendActive = false;
    txUndrained = false;
    FirstFailure failure;
    failure.Note(ctrl.SetRTSEnabled(false));
    failure.Note(ctrl.SetDTREnabled(false));
    failure.Note(ctrl.SetHandshaking(kHandshakeNone));
    rtsLine = ctrl.RTSEnabled();
    dtrLine = ctrl.DTREnabled();
    // A control that closed itself after losing its device is not closed again, which would add a
    // failure of its own.
    if (ctrl.PortOpen()) failure.Note(ctrl.SetPortOpen(false));
    comPortOpen = false;
    if (failure.failed()) ShowPortError("Could Not Close Com Port ", failure.error());
}

void classComm::PortLost(const std::string& error)
{
    // Worked out before the waits and the pending text are cleared below, since it chooses which
    // message the user sees.
    const bool sending = !pendingTxStr.empty() || dcdWaitTicks != 0 || ctsWaitTicks != 0 || ctsBusyTicks != 0 ||
                         keyedSendActive || txUndrained;
    ClearPendingTx();
    dcdWaitTicks = 0;
    ctsWaitTicks = 0;
    ctsBusyTicks = 0;
    // A receive burst under way is left to the next opening, which sets the
    // threshold back. The control is closed already: this only records it,
    // without a message.
    CloseCommPort();
    // Set after the closing, which clears it as for a port closed on purpose.
    portLost = true;
    lostRefusalTold = false;
    lostDeviceTicks = 0;
    if (sending) {
        ShowPortError("Could Not Send Data For Com Port ", error);
    } else {
        ShowPortMessage(error);
    }
}

classComm::WorkingSettings classComm::Working() const
{
    return {workingBaudRate, workingDataBits, workingStopBits, workingParityStr, workingTxMode};
}

void classComm::TakeWorking(const WorkingSettings& settings)
{
    workingBaudRate = settings.baud;
    workingDataBits = settings.data;
    workingStopBits = settings.stop;
    workingParityStr = settings.parity;
    workingTxMode = settings.mode;
}

void classComm::ReapplyWorking(const WorkingSettings& settings)
{
    // The opening has just filled the working values, so the control is called only where the
    // settings asked differ from them.
    ChangeSettings(settings.baud, extendedLengthMode, settings.data, settings.stop, settings.parity,
                   "Could Not Set Baud Rate For Com Port ");
    if (settings.mode != workingTxMode) {
        // A window's override of the opening's mode: a device without modem
        // lines takes what it can, and is told as the window's own override.
        workingTxMode = settings.mode;
        TellOverrideFailure(ApplyTxMode(settings.mode));
    }
}

bool classComm::ReopenLostPort()
{
    if (comPortOpen) return true;
    if (!portLost) return false;
    // Copied first, because OpenPort overwrites the working values whether or not it succeeds.
    // portLost stays set after a failure, so the next send or tick tries again.
    const WorkingSettings asked = Working();
    if (!OpenPort(true)) {
        // Kept for the next try: a failed opening took the configured ones.
        TakeWorking(asked);
        return false;
    }
    ReapplyWorking(asked);
    return true;
}

void classComm::CloseForChange()
{
    if (LineFreeOfTransfer()) {
        CloseCommPort();
        return;
    }
    reopenAfterTransfer = true;
}

void classComm::ReopenAfterChange(bool wasOpen, bool wasLost)
{
    if (reopenAfterTransfer && comPortOpen) {
        // The transfer still owns the port: it opens again at the transfer's
        // end. Until then the settings asked are those the opening takes.
        TakeOpeningSettings();
        return;
    }
    // Nothing to bring back: the port is open already, or it was closed on purpose before the
    // change.
    if (comPortOpen || (!wasOpen && !wasLost)) return;
    if (wasOpen) {
        if (OpenCommPort()) return;
        // Told by the opening; the device is looked for from now on.
        lostRefusalTold = false;
    }
    portLost = true;
    lostDeviceTicks = 0;
    // The search has to bring the port back with the new settings, so they replace those kept from
    // the loss.
    TakeOpeningSettings();
    // Only a port that was lost before the change is tried at once. One that was open has just
    // failed to open, and waits for the polling tick.
    if (wasLost) ReopenLostPort();
}

void classComm::LookForLostDevice()
{
    // The count moves only while the port is lost. The first 19 ticks return here and the 20th
    // looks for the device, once a second at 20 ticks a second.
    if (!portLost || ++lostDeviceTicks < kLostDeviceLookTicks) return;
    lostDeviceTicks = 0;
    // From the tick: a box of the reopening waits for the event loop.
    MessageQueueScope boxesAfterTheTick;
    ReopenLostPort();
}

void classComm::ResetPort()
{
    if (!comPortOpen) return;
    // The opening takes the configured or forced settings afresh, so temporary overrides are gone
    // afterwards.
    CloseCommPort();
    OpenCommPort();
}

void classComm::ForceCommPortOpen(int32_t tmpTxModeVal, int32_t tmpBaudRate, int16_t tmpDataBits,
                                  int16_t tmpStopBits, const std::string& tmpParityStr)
{
    forcedOpen = true;
    forcedTxMode = tmpTxModeVal;
    forcedBaudRate = tmpBaudRate;
    forcedDataBits = tmpDataBits;
    forcedStopBits = tmpStopBits;
    forcedParityStr = tmpParityStr;
    // A port that is open keeps its present line, and the forced values wait for its next opening.
    // ReForceVkpBaud counts on this, having already changed the open line itself.
    if (!comPortOpen) OpenCommPort();
}

void classComm::ResetCommState()
{
    ClearPendingTx();
    // Emptied before the closing, so that nothing the closing sets off reaches a window through
    // these lists.
    for (std::vector<CommClient*>& list : subscribers) list.clear();
    ClearCommStats();
    if (comPortOpen) CloseCommPort();
    comPortOpen = false;
    ResetReceiveState();
    portLost = false;
    lostRefusalTold = false;
    forcedOpen = false;
    forcedTxMode = 1;
    forcedBaudRate = 9600;
    forcedDataBits = 8;
    forcedStopBits = 1;
    forcedParityStr = "n";
}

// ---- Timing ------------------------------------------------------------------

double classComm::BytesPerSecondOf(int32_t baud, int16_t data, int16_t stop, const std::string& parity)
{
    // Only "n" or "N" counts as no parity; other text, also empty, adds a bit. 9600 baud with 8
    // data bits and 1 stop bit gives 9600 / 10 = 960 bytes per second without parity and 9600 /
    // 11, about 873, with it.
    const bool noParity = parity.size() == 1 && (parity[0] == 'n' || parity[0] == 'N');
    return static_cast<double>(baud) / (1.0 + data + stop + (noParity ? 0 : 1));
}

double classComm::GetBytesPerSecond() const
{
    if (comPortOpen) return BytesPerSecondOf(workingBaudRate, workingDataBits, workingStopBits, workingParityStr);
    return BytesPerSecondOf(baudRate, dataBits, stopBits, parityStr);
}

int32_t classComm::GetMaxBytes2Tx() const
{
    // This is 9.2 seconds of line time, cut to the control's output buffer. 960 bytes per second
    // give 8832; 1920 would give 17664, which a buffer of 16384 limits to 16384.
    const int32_t m = SaturatingCast<int32_t>(std::nearbyint(0.92 * 10 * GetBytesPerSecond()));
    const int32_t size = Ctrl().OutputBufferSize();
    return m > size ? size : m;
}

int32_t classComm::GetTxChunkSize() const
{
    int32_t m = GetMaxBytes2Tx();
    // Rounded down to a step that grows with the amount: 8832 becomes 8750 in steps of 250, and
    // 276, from 300 baud at 30 bytes per second, becomes 275 in steps of 25.
    const int32_t step = m < 100 ? 5 : m < 1000 ? 25 : m < 2500 ? 50 : 250;
    m = m / step * step;
    const int32_t size = Ctrl().OutputBufferSize();
    if (m > size) {
        m = size / 250 * 250;
        if (m == 0) m = size;
    }
    return m;
}

float classComm::GetTxTailDelay() const
{
    // Slower lines get the longer delay, with the limits included: 110 baud gives 0.2, 4800 gives
    // 0.1, and anything faster 0.075.
    if (workingBaudRate <= 110) return 0.2f;
    if (workingBaudRate <= 4800) return 0.1f;
    return 0.075f;
}

int16_t classComm::GetTxTimeInTicks(int16_t tmpBytesSent) const
{
    // Counts 20 ticks a second, with a margin for short texts. At 960 bytes per second 100 bytes
    // take 2 whole ticks and 2 of margin, so 4; 200 bytes take 4 and 1, so 5; 240 bytes take 5
    // with none.
    const double ticks = std::floor(static_cast<double>(tmpBytesSent) * 20.0 / GetBytesPerSecond());
    const int margin = tmpBytesSent < 150 ? 2 : tmpBytesSent < 220 ? 1 : 0;
    return SaturatingCast<int16_t>(ticks + margin);
}

// ---- Lines and counters ------------------------------------------------------

void classComm::AddToCounter(double& counter, int32_t count)
{
    // The sum is formed in double, so it can pass the limit without overflowing before it is
    // compared.
    counter = counter + count > kCommCounterLimit ? kCommCounterLimit : counter + count;
}

bool classComm::ClearCommStats()
{
    txBytes = 0;
    rxBytes = 0;
    framingErrors = 0;
    dribbleBytes = 0;
    // Tells whether the port is open; the counters are cleared in either case.
    return comPortOpen;
}

void classComm::SetOutputLine(bool rts, bool on)
{
    if (rts) {
        SetLineRts(on);
        rtsLine = Ctrl().RTSEnabled();
    } else {
        SetLineDtr(on);
        dtrLine = Ctrl().DTREnabled();
    }
}

void classComm::SetRtsSignal(bool tmpFlag) { SetOutputLine(true, tmpFlag); }

void classComm::SetDtrSignal(bool tmpFlag) { SetOutputLine(false, tmpFlag); }

void classComm::ToggleOutputLine(bool rts, float delay)
{
    // The pulse starts from what the control reports, not from the recorded state. The wait
    // processes events, so other code may set the line meanwhile; the end still sets the state
    // found at the start.
    bool state = !(rts ? Ctrl().RTSEnabled() : Ctrl().DTREnabled());
    SetOutputLine(rts, state);
    Wait(delay, true);
    state = !state;
    SetOutputLine(rts, state);
}

void classComm::ToggleRtsSignal(float tmpDelay) { ToggleOutputLine(true, tmpDelay); }

void classComm::ToggleDtrSignal(float tmpDelay) { ToggleOutputLine(false, tmpDelay); }

// ---- The two ports -----------------------------------------------------------

classComm& PrimaryPort()
{
    // Never destroyed: the port lives for the whole run, and its comm control
    // may be gone before static objects are.
    static classComm* port = new classComm;
    return *port;
}

classComm& SecondaryPort()
{
    // Built at the first call and kept like the primary port, so a run that does not ask for it
    // has no second object among the live ports.
    static classComm* port = new classComm;
    return *port;
}

} // namespace zelt
