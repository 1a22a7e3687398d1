/*
 * Holds the conversation between the user test window and the modem on the primary port, with
 * `state` naming the command in flight. Opening runs through a switch to application code, a read
 * of the parameters and a query of the DIP switches; after that the window idles, polls
 * diagnostics and sends settings. A setting asked for at a busy moment is noted in `pending`, and
 * SendPendingChanges sends it when the line is free. Replies arrive through RxCrLfData and
 * RxSRecordData, silence through timerResponse_Timer. parmsCopy holds the modem's parameters as
 * last read, amended as changes are acknowledged.
 */
#include "production/formusertest.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "model/conversions.h"
#include "model/rangetables.h"
#include "programming/formswmode.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/windowcatalog.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>

namespace zelt {

namespace {

// ASCII "R"; S-records of another letter are ignored by this window.
constexpr int16_t kRecordLetterR = 82;
constexpr int kRecordStatusBytes = 42;
constexpr const char* kSwitchQuery = "CSWITCH";
constexpr const char* kNoAppCode = "Application Code could not be started!";

// The result can be null, so each caller tests it before use.
formSWMode* CodeSwitchWindow() { return FindProgramWindow<formSWMode>(); }

} // namespace

formUserTest::~formUserTest()
{
    // The reader would otherwise still hold a reference to a destroyed window and could report to
    // it.
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
}

// --- life of the window ---

void formUserTest::Form_Load()
{
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    // With these two flags cleared, Form_Activate goes through the whole start-up again at each
    // opening.
    parmsRequested = false;
    appCodeRunning = false;
    transmitting = false;
    // Requests left from an earlier opening are dropped: the modem on the
    // line may be another one, and opening never changes a modem by itself.
    pending = UserTestPending{};
    closeStepDone = false;
    ResetControls();

    // Each setting runs its control's handler; the starting channel and Tx
    // time are shown only and never sent by themselves.
    ShowOwnTxTime(6);
    comboTransmitMode->setCurrentIndex(0);
    pollEnabled = true;
    PrimaryPort().RegisterForRxCrLf(*this, false);
    PrimaryPort().RegisterForSRecord(*this, false);
    if (formSWMode* codeSwitch = CodeSwitchWindow()) codeSwitch->RegisterForCodeSwitch(this);
    // codeSwitchComplete accepts the application code only in this state. It also holds back the
    // diagnostics poll, which needs kUtIdle, so the timer enabled below can run from the start.
    state = kUtCodeSwitch;
    timerResponse.SetEnabled(false);
    comboDiagnosticSelect->setCurrentIndex(0);
    settingOwnControls = true;
    comboChannelOverride->setCurrentIndex(0);
    settingOwnControls = false;
    rxBytes.fill(0);
    timerDiagnostics.SetEnabled(true);
}

void formUserTest::Form_Unload(bool& cancel)
{
    // Off the code switch window's list before it closes, so that its close
    // reports nothing to a window that is going.
    formSWMode* codeSwitch = CodeSwitchWindow();
    if (codeSwitch != nullptr) codeSwitch->DeRegisterForCodeSwitch(this);
    if (codeSwitch != nullptr && codeSwitch->loaded) codeSwitch->formClose();
    ChildForm::Form_Unload(cancel); // placement recorded unless minimized, `loaded` cleared
    // A cancelled unload keeps the timers and the port registrations; they are given up only once
    // the window is really going.
    if (cancel) return;
    timerResponse.SetEnabled(false);
    timerDiagnostics.SetEnabled(false);
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
    PrimaryPort().DeRegisterForAll(*this);
    rxBytes.fill(0);
    PrimaryPort().RestoreSettings(false);
}

void formUserTest::Form_Activate()
{
    // Each call performs the next start-up step that is due: code switch, parameter read, then
    // switch query. codeSwitchComplete and UpdateParms call it again to move on, but only while
    // the window is active; otherwise the next activation picks up where it stopped. Once the
    // state is past kUtParmsIn, an activation on the same port sends nothing.
    if (!loaded) return;
    ForcePrimaryPortFormat();
    if (PrimaryPort().portNumber != lastPortNumber) {
        lastPortNumber = PrimaryPort().portNumber;
        parmsRequested = false; // a new port, a new modem
    }
    if (!appCodeRunning) {
        formSWMode* codeSwitch = CodeSwitchWindow();
        if (codeSwitch == nullptr) return;
        codeSwitch->currSwMode = ModemCode::kApplication;
        codeSwitch->Show();
    } else if (!parmsRequested) {
        RequestCurrentParms();
    } else if (state == kUtParmsIn) {
        SendModemCommand(kSwitchQuery);
        retries = 0;
        state = kUtSwitchQuery;
        RestartTimer(timerResponse);
    }
}

void formUserTest::codeSwitchComplete(short codeSwitched)
{
    if (!loaded) return;
    if (codeSwitched == ModemCode::kApplication && state == kUtCodeSwitch) {
        appCodeRunning = true;
        if (formSWMode* codeSwitch = CodeSwitchWindow()) codeSwitch->DeRegisterForCodeSwitch(this);
        // This state serves twice. With parmsRequested still false the next Form_Activate starts
        // the read; after the read, with the flag true, it sends the switch query.
        state = kUtParmsIn;
        if (IsActiveChild()) Form_Activate();
        return;
    }
    const std::string title = "Error";
    // Boot code and test code bring a message and leave the window open; with no code at all it
    // also closes. An application report that was not awaited ends in the default branch.
    switch (codeSwitched) {
    case ModemCode::kBoot:
        ShowMessage(std::string(kNoAppCode) + "\r\nBootcode is running...", MessageIcon::Critical,
                    MessageButtons::Ok, title);
        break;
    case ModemCode::kTestTune:
        ShowMessage(std::string(kNoAppCode) + "\r\nTest and Tune Code is running...", MessageIcon::Critical,
                    MessageButtons::Ok, title);
        break;
    case ModemCode::kNone:
        ShowMessage(kNoAppCode, MessageIcon::Critical, MessageButtons::Ok, title);
        Unload();
        break;
    default:
        break;
    }
}

// --- the parameters ---

// Whatever is in flight is abandoned: the reader takes the line.
void formUserTest::RequestCurrentParms()
{
    formParmsGetCurrent* reader = PrepareCurrentParmsRead(*this, kCurrConfigOnly);
    // parmsRequested stays false here, so the next activation tries again.
    if (reader == nullptr) return;
    askedReader = reader;
    reader->Show();
    state = kUtReadingParms;
    parmsRequested = true;
}

void formUserTest::UpdateParms(bool parmsWereFound)
{
    // A failed read, or a report nobody was waiting for, leaves parmsCopy and the controls alone
    // and goes on with the queue.
    if (!parmsWereFound || state != kUtReadingParms) {
        SendPendingChanges();
        return;
    }
    const int16_t defaultChannel = UserParms.Flash.RfChannel;
    ShowChannelNote(defaultChannel);
    // A copy of its own: acknowledged changes are recorded in it, while UserParms stays as the
    // reader left it.
    parmsCopy = UserParms;
    // 1 selects "1", ..., 9 "Disabled"; another value leaves no entry selected.
    const int entry = defaultChannel - 1;
    settingOwnControls = true;
    comboChannelOverride->setCurrentIndex(entry >= 0 && entry < comboChannelOverride->count() ? entry : -1);
    settingOwnControls = false;
    const int selected = comboChannelOverride->currentIndex();
    // With no entry selected, the channel set by the DIP switches is used, also counted from 0. An
    // index that is not a channel, such as that of "Disabled", keeps the frequencies shown before.
    const int shown = selected >= 0 ? selected : dipChannel;
    if (shown >= 0 && shown < kChannelCount) {
        const ChannelRecord& entry = parmsCopy.Flash.Channel[static_cast<size_t>(shown)];
        shownPair = {entry.TxFrequency, entry.RxFrequency};
    }
    ShowFrequencies(shownPair[0], shownPair[1]);
    ShowOwnTxTime(parmsCopy.Flash.PttWatchdogTime);
    // The controls now show what the modem holds: a channel or Tx time chosen
    // before the read was replaced by it and has nothing left to change.
    pending.channel = false;
    pending.txTime = false;
    if (shown >= 0 && shown < kChannelCount)
        sliderTxPower->setValue(parmsCopy.Flash.Channel[static_cast<size_t>(shown)].PowerAdjust);
    ShowPower();
    state = kUtParmsIn;
    if (IsActiveChild()) Form_Activate();
}

// The Tx time the window starts with, or the modem's: shown, not sent.
void formUserTest::ShowOwnTxTime(int seconds)
{
    settingOwnControls = true;
    scrollTxTime->setValue(seconds);
    settingOwnControls = false;
    // Read back from the bar, so the label shows the value after the bar has limited it.
    ShowTxTime(scrollTxTime->value());
}

// --- the queue ---

void formUserTest::SendPendingChanges()
{
    // The senders transmit only when idle, so the state is set first. The first command sent makes
    // the line busy, and the later calls in the same pass queue themselves again. That is why a
    // flag is cleared before its call: with clear and channel both pending, "AR" goes out and
    // SendChannelOverride sets pending.channel once more.
    state = kUtIdle;
    if (pending.clear) {
        pending.clear = false;
        SendClearDiagnostics();
    }
    if (pending.channel) {
        pending.channel = false;
        SendChannelOverride();
    }
    if (pending.txTime) {
        pending.txTime = false;
        SendTxDuration(scrollTxTime->value());
    }
    if (pending.tone) SendToneFrequency();
    if (pending.power) sliderTxPower_Change();
}

// Settings need the application code running and the parameters asked for, as well as a free line;
// clearing the diagnostics needs only the free line.
bool formUserTest::CanSendSetting() const { return parmsRequested && appCodeRunning && state == kUtIdle; }

// A command goes out with a fresh response period and its resends counted afresh.
void formUserTest::StartCommand(UserTestState newState)
{
    // Because the count is zeroed here, timerResponse_Timer must save it before a resend through
    // these senders and write it back afterwards.
    retries = 0;
    RestartTimer(timerResponse);
    state = newState;
}

void formUserTest::SendClearDiagnostics()
{
    if (state == kUtIdle) {
        if (!IsActiveChild()) return;
        timerResponse.SetEnabled(false);
        SendModemCommand("AR");
        StartCommand(kUtClear);
        pending.clear = false;
        return;
    }
    if (state == kUtReadingParms || state == kUtParmsIn) return;
    pending.clear = true;
}

void formUserTest::SendChannelOverride()
{
    if (CanSendSetting()) {
        if (!IsActiveChild()) return;
        timerResponse.SetEnabled(false);
        SendSetParameterCommand("RF_CHANNEL", DecimalText(overrideChannel));
        StartCommand(kUtChannel);
        pending.channel = false;
        return;
    }
    // During start-up the request is dropped rather than queued, since UpdateParms sets the box to
    // the modem's own channel anyway.
    if (state == kUtReadingParms || state == kUtParmsIn) return;
    pending.channel = true;
}

void formUserTest::SendTxDuration(int seconds)
{
    if (!CanSendSetting()) {
        pending.txTime = true;
        return;
    }
    timerResponse.SetEnabled(false);
    // The value is sent with two decimals: 6 seconds goes out as "6.00".
    SendSetParameterCommand("TX_DURATION", DecimalText(seconds) + ".00");
    StartCommand(kUtTxDuration);
}

void formUserTest::SendToneFrequency()
{
    if (!CanSendSetting()) {
        pending.tone = true;
        return;
    }
    timerResponse.SetEnabled(false);
    SendToneFreqCommand(toneFreq);
    StartCommand(kUtToneFreq);
    pending.tone = false;
}

void formUserTest::SendTxPower()
{
    if (CanSendSetting()) {
        if (!IsActiveChild()) return;
        timerResponse.SetEnabled(false);
        // The channel is part of the parameter's name: for channel 3 it is "TX_PWR_SETTING_3".
        SendSetParameterCommand("TX_PWR_SETTING_" + DecimalText(overrideChannel), DecimalText(sliderTxPower->value()));
        StartCommand(kUtTxPower);
        pending.power = false;
        return;
    }
    if (state == kUtReadingParms || state == kUtParmsIn) return;
    pending.power = true;
}

// --- replies (whether or not the window is active) ---

void formUserTest::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    // An acknowledgement does not say what it answers, so it is credited to the command that
    // `state` names. This is why only one command may be in flight.
    switch (state) {
    case kUtStatus:
        // The status poll can be answered by a text line, handled here, or by S-records, which
        // RxSRecordData collects.
        if (line.find(kStatusReplyMarker) != std::string::npos) StatusReplyLine(line);
        break;
    case kUtTransmitState:
    case kUtTxDuration:
    case kUtChannel:
    case kUtToneFreq:
    case kUtTxPower:
    case kUtSave:
        if (IsAck(line)) Acknowledged();
        break;
    default:
        break; // "AR" ends by its time-out; other states take no line
    }
}

void formUserTest::StopResponse()
{
    timerResponse.SetEnabled(false);
    retries = 0;
}

void formUserTest::Acknowledged()
{
    // Stopped before the branches, because they may start the next command, which needs the timer
    // running and its own count.
    StopResponse();
    switch (state) {
    case kUtTransmitState:
        SendPendingChanges();
        break;
    case kUtTxDuration:
        ShowTxTime(scrollTxTime->value());
        parmsCopy.Flash.PttWatchdogTime = static_cast<int16_t>(scrollTxTime->value());
        SendPendingChanges();
        break;
    case kUtChannel: {
        // overrideChannel counts from 1 and the table from 0: channel 3 is entry 2. The "Disabled"
        // choice has no entry, so frequencies and power stay as shown.
        const int i = overrideChannel - 1;
        if (i >= 0 && i < kChannelCount) {
            const ChannelRecord& entry = parmsCopy.Flash.Channel[static_cast<size_t>(i)];
            ShowFrequencies(entry.TxFrequency, entry.RxFrequency);
        }
        ShowChannelNote(overrideChannel);
        if (i >= 0 && i < kChannelCount)
            sliderTxPower->setValue(parmsCopy.Flash.Channel[static_cast<size_t>(i)].PowerAdjust);
        ShowPower();
        ReKey();
        break;
    }
    case kUtToneFreq:
        ReKey();
        break;
    case kUtTxPower: {
        ShowPower();
        const int i = comboChannelOverride->currentIndex();
        if (i >= 0 && i < kChannelCount)
            parmsCopy.Flash.Channel[static_cast<size_t>(i)].PowerAdjust = static_cast<int16_t>(sliderTxPower->value());
        ReKey();
        break;
    }
    // After a save the parameters are read again, so that the controls and parmsCopy follow what
    // the modem reports.
    case kUtSave:
        ShowMessage("Settings were saved successfully!", MessageIcon::Information, MessageButtons::Ok, "Success");
        SendPendingChanges();
        RequestCurrentParms();
        break;
    default:
        break;
    }
}

// A keyed transmitter is keyed again in the current mode; otherwise the
// queued requests follow.
void formUserTest::ReKey()
{
    if (transmitting)
        Transmit();
    else
        SendPendingChanges();
}

void formUserTest::StatusReplyLine(const std::string& line)
{
    timerResponse.SetEnabled(false);
    if (DecodeStatusReplyLine(line, rxBytes, diagRecord)) ShowStatusReply(diagRecord);
    SendPendingChanges();
}

void formUserTest::RxSRecordData(int16_t rxSRecordIndex)
{
    // The index must be checked before it is used on the shared record table.
    if (rxSRecordIndex < 0 || static_cast<size_t>(rxSRecordIndex) >= RxSRecordTable.size()) return;
    const RxSRecord& record = RxSRecordTable[static_cast<size_t>(rxSRecordIndex)];
    if (record.letter != kRecordLetterR) return;
    if (state == kUtSwitchQuery) {
        if (record.type != 8 || record.address != 0) return;
        // Counted from 0: a data byte of 2 is shown as channel 3.
        dipChannel = record.data[0];
        labelSwitchSetting->setText(Latin1("DIP Switches (or CS0, CS1 and CS2) are set to Channel " +
                                           DecimalText(dipChannel + 1) + "."));
        state = kUtIdle;
        SendPendingChanges();
        return;
    }
    if (state == kUtStatus && record.type == 1) {
        // The record's own count is not relied on beyond the data it can hold.
        const int count = std::clamp<int>(record.count, 0, static_cast<int>(record.data.size()));
        for (int k = 0; k < count; ++k) {
            // asByteCount is where this record's bytes begin. Bytes past the end of rxBytes are
            // dropped but still counted, so the decoder below is given the smaller of the two
            // sizes.
            const int64_t at = static_cast<int64_t>(asByteCount) + k;
            if (at >= 0 && at < static_cast<int64_t>(rxBytes.size())) rxBytes[static_cast<size_t>(at)] = record.data[static_cast<size_t>(k)];
        }
        asByteCount += count;
        // Records add up until the status is complete: 16, 16 and 10 bytes give 16, 32 and 42, and
        // the third triggers decoding. The new state takes no further data records; it waits for
        // the closing type 9 record, then for "ACK".
        if (asByteCount >= kRecordStatusBytes) {
            RestartTimer(timerResponse);
            state = kUtStatusData;
            DecodeDiagnosticsReply(diagRecord, rxBytes,
                                   std::min<int>(asByteCount, static_cast<int>(rxBytes.size())));
            ShowStatusReply(diagRecord);
        }
    } else if (state == kUtStatusData && record.type == 9) {
        RestartTimer(timerResponse);
        state = kUtTransmitState;
    }
}

// --- timers ---

void formUserTest::timerResponse_Timer()
{
    if (!IsActiveChild()) return; // stays enabled: handled at the first tick once active
    timerResponse.SetEnabled(false);
    switch (state) {
    // An unanswered poll is not repeated here; the diagnostics timer asks again once the line is
    // idle.
    case kUtStatus:
    case kUtStatusData:
    case kUtTransmitState:
        SendPendingChanges();
        break;
    case kUtTxDuration:
        if (retries < kMaxResends) {
            // The state must be idle or the sender would queue instead of sending. StartCommand
            // then zeroes the count, so it is written back: from 1, r is 2, the send sets 0, and
            // retries ends as 2.
            const int16_t r = static_cast<int16_t>(retries + 1);
            state = kUtIdle;
            SendTxDuration(scrollTxTime->value());
            retries = r;
            RestartTimer(timerResponse);
            StepTestNumber(true);
        } else {
            ShowMessage("ZELT Not Responding to Tx Time Change!");
        }
        break;
    case kUtSwitchQuery:
        if (retries < kMaxResends) {
            SendModemCommand(kSwitchQuery);
            ++retries;
            RestartTimer(timerResponse);
        } else {
            // Giving up is silent: the switch label keeps its text and the window goes on to idle.
            SendPendingChanges();
        }
        break;
    case kUtChannel:
    case kUtClear:
        // While the transmitter is keyed neither command is repeated; the queue goes on instead.
        if (retries >= kMaxResends || transmitting) {
            SendPendingChanges();
        } else {
            const int16_t r = static_cast<int16_t>(retries + 1);
            const bool channel = state == kUtChannel;
            state = kUtIdle;
            channel ? SendChannelOverride() : SendClearDiagnostics();
            retries = r;
            RestartTimer(timerResponse);
            StepTestNumber(true);
        }
        break;
    case kUtSave:
        if (retries < kMaxResends) {
            ++retries;
            SendSaveCommand();
            RestartTimer(timerResponse);
            StepTestNumber(true);
        } else {
            ShowMessage("Unit Not Responding to Save Flash Parameters!");
        }
        break;
    default:
        break; // 0 to 3, 11 and 12: nothing
    }
}

void formUserTest::timerDiagnostics_Timer()
{
    // Polling only when idle keeps "AS" from cutting into a setting that still awaits its reply. A
    // setting chosen during the poll waits in `pending`.
    if (!pollEnabled || state != kUtIdle || !IsActiveChild()) return;
    SendModemCommand("AS");
    // The records of the new reply are placed from the start of rxBytes again.
    asByteCount = 0;
    state = kUtStatus;
    RestartTimer(timerResponse);
}

} // namespace zelt
