// The offline diagnostics window's engine: the commands it sends, the replies
// it takes, its time-outs and resends, the Get run over one unit or over the
// local unit and every remote of the list, and the port over the window's life.
#include "diagnostics/formoffline.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "core/textutil.h"
#include "model/configrecord.h"
#include "model/conversions.h"
#include "model/diagconv.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/windowcatalog.h"
#include "shell/waitdoor.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <span>

namespace zelt {

namespace {

// The character code of R; RxSRecordData drops records with another letter.
constexpr int16_t kRecordLetterR = 82;
// tryCount is 0 after the first send, so resends follow the time-outs at 0, 1 and 2, and the
// time-out at 3 gives up: four sends in all.
constexpr int kGiveUpAfter = 3; // resends before a request is abandoned
// Makes the wait for a local tone a little longer than the tone's nominal length: 10 seconds give
// 10750 ms.
constexpr int kToneMsPerSecond = 1075;


} // namespace

formOffLine::~formOffLine()
{
    // The reader may outlive this window and must not report to it after its destruction.
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
}

// --- life of the window ---

void formOffLine::Form_Load()
{
    // Kept false while the code itself changes the selections, and set to true again when it is
    // done.
    displayGuard = false;
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    parmsRequested = false;
    localTone = false;
    pending = OffLinePending{};

    PrimaryPort().RegisterForSRecord(*this, false);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    // DTR is raised only on a port that the registration could open; a port
    // that stayed closed is never told to raise or lower it.
    dtrWasOn = !PrimaryPort().GetCommPortOpen() || PrimaryPort().GetDTR();
    // A closed port counts as having DTR on, so neither this line nor the unload touches the
    // signal in that case.
    if (!dtrWasOn) PrimaryPort().SetDtrSignal(true);

    // This state is not idle, so buttons pressed now are only remembered as pending and the RSSI
    // poll holds back until the parameters have been dealt with.
    state = kOffParmsRequested;
    runStep = kRunNone;
    SelectQuietly(comboDiagnosticSelect, 2);
    displayGuard = true;
    // A kept time outside the range of the scroll bar is ignored, and the bar keeps its position.
    if (toneTime >= scrollTxTime->minimum() && toneTime <= scrollTxTime->maximum()) scrollTxTime->setValue(toneTime);
    reply.Clear();
    // Runs for as long as the window is loaded; its handler decides at each tick whether a poll
    // may go out.
    timerDiagnostics.SetEnabled(true);
}

void formOffLine::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded unless minimized, `loaded` cleared
    // After a refused unload the timers, the registrations and DTR must stay as they are, because
    // the window goes on working.
    if (cancel) return;
    toneTime = static_cast<int16_t>(scrollTxTime->value());
    timerResponse.SetEnabled(false);
    timerDiagnostics.SetEnabled(false);
    timerTxDisplay.SetEnabled(false);
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
    PrimaryPort().DeRegisterForAll(*this);
    // Lowered again only when the window raised it and the port is still
    // open (another window or a forced opening holds it).
    if (!dtrWasOn && PrimaryPort().GetCommPortOpen()) PrimaryPort().SetDtrSignal(false);
    reply.Clear();
    // One record remains, index 0, which is the place of the local unit.
    units.assign(1, UnitDiagRecord{});
    remoteListBuilt = false; // the next opening builds the list for its units afresh
}

void formOffLine::Form_Activate()
{
    if (!loaded) return;
    if (PrimaryPort().GetCommPortOpen() && !PrimaryPort().GetDTR()) PrimaryPort().SetDtrSignal(true);
    ForcePrimaryPortFormat();
    if (PrimaryPort().portNumber != lastPortNumber) {
        lastPortNumber = PrimaryPort().portNumber;
        parmsRequested = false; // a new port, a new modem
    }
    // Three cases: parameters not asked for yet, parameters in but the switch setting not asked
    // for, or neither. In the last case activating the window sends nothing.
    if (!parmsRequested) {
        RequestCurrentParms();
    } else if (state == kOffParmsIn) {
        SendTo(true, "CSWITCH");
        tryCount = 0;
        runStep = kRunNone;
        state = kOffSwitch;
        RestartTimer(timerResponse);
    }
    displayGuard = false;
    FillRemoteIdCombo();
    panelProgress->setValue(0);
    displayGuard = true;
}

// A run's request still in flight is forgotten: its late reply finds the
// engine idle. Other requests wait for the window to be active again.
void formOffLine::Form_Deactivate()
{
    // timerResponse is left running. If the engine is still idle when its handler next acts, it
    // finds nothing to resend and the timer stays off.
    if (runStep == kRunNone) return;
    runStep = kRunNone;
    state = kOffIdle;
}

// --- the parameters ---

void formOffLine::RequestCurrentParms()
{
    formParmsGetCurrent* reader = PrepareCurrentParmsRead(*this);
    // parmsRequested stays false here, so the next activation tries again.
    if (reader == nullptr) return;
    // Remembered so that the unload and the destructor can withdraw the registration.
    askedReader = reader;
    reader->Show();
    state = kOffParmsRequested;
    parmsRequested = true;
}

void formOffLine::UpdateParms(bool parmsWereFound)
{
    // When no parameters were found the engine still has to become idle; otherwise the pending
    // buttons and the RSSI poll would wait for good.
    if (!parmsWereFound || state != kOffParmsRequested) {
        ProcessNextStep();
        return;
    }
    textLocalId->SetText(Latin1(DecimalText(UserParms.Flash.LongId)));
    const int16_t channel = UserParms.Flash.RfChannel;
    if (channel != 0) {
        // A channel beyond the list clears the selection instead of showing a wrong entry.
        comboChannel->setCurrentIndex(channel >= 0 && channel < comboChannel->count() ? channel : -1);
        labelChannelWarning->setText(Latin1("Note: Default Channel is set to Channel " + DecimalText(channel)));
    } else {
        comboChannel->setCurrentIndex(comboChannel->count() - 1);
        labelChannelWarning->setText(QStringLiteral("Note: No Default Channel is Selected - Using Channel 8."));
    }
    state = kOffParmsIn;
    // Form_Activate sends the CSWITCH that belongs to kOffParmsIn. If another window is active,
    // the state waits until this one is activated.
    if (IsActiveChild()) Form_Activate();
}

// --- sending ---

double formOffLine::LocalId() const { return textLocalId->NumVal(); }

double formOffLine::RemoteId() const
{
    // The address comes from the text now shown in the combo box, so a run must select the remote
    // there before it sends to it.
    return UnitIdTextValue(comboRemoteIDs->currentText().toLatin1().toStdString());
}

// A local command goes to the attached modem without an address; any other is addressed to the
// remote shown in the combo box.
void formOffLine::SendTo(bool local, const std::string& command)
{
    if (local)
        SendModemCommand(command);
    else
        SendRemoteCommand(RemoteId(), command);
}

void formOffLine::SendByteTo(bool local, const std::string& command, int16_t operand)
{
    if (local)
        SendCommandByte(command, operand);
    else
        SendRemoteCommandByte(RemoteId(), command, operand);
}

UnitDiagRecord* formOffLine::CurrentRecord()
{
    // Record 0 is the local unit and record n is entry n - 1 of the remote list. An index without
    // a record gives null, which callers must check.
    if (currentUnit < 0 || static_cast<size_t>(currentUnit) >= units.size()) return nullptr;
    return &units[static_cast<size_t>(currentUnit)];
}

void formOffLine::ShowRunProgress()
{
    // The lower bound of 1 keeps the total from becoming zero. One unit's full byte count in a run
    // over four units shows as 25 percent.
    const int64_t total = static_cast<int64_t>(kOfflineBytesPerUnit) * std::max(unitsInRun, 1);
    const double percent = std::nearbyint(100.0 * static_cast<double>(runByteTotal) / static_cast<double>(total));
    // Bytes of a reply that is requested again can be counted twice, so the sum may pass the
    // total.
    panelProgress->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

// --- replies ---

void formOffLine::RxSRecordData(int16_t rxSRecordIndex)
{
    if (rxSRecordIndex < 0 || rxSRecordIndex >= kRxTableSize) return;
    const RxSRecord& record = RxSRecordTable[static_cast<size_t>(rxSRecordIndex)];
    if (record.letter != kRecordLetterR) return;
    // The count comes with the record, so it is limited to the size of the data array before the
    // span is made from it.
    const int count = std::clamp<int>(record.count, 0, kRxSRecordDataSize);
    const std::span<const int16_t> data(record.data.data(), static_cast<size_t>(count));
    // Masking keeps the value in 0 to 255; a record without data gives 0.
    const int firstByte = count > 0 ? record.data[0] & 255 : 0;
    const bool finalAck = record.type == 8 && record.address == 0;
    UnitDiagRecord* unit = CurrentRecord();

    // The state says which reply is awaited. A record that does not belong to it is dropped and
    // leaves the timer running.
    switch (state) {
    case kOffDiags:
        if (record.type != 1) return;
        reply.Append(data);
        runByteTotal += count;
        ShowRunProgress();
        // The diagnostics reply is complete by its size, unlike the statistics, which end with a
        // type 9 record. The closing records are still awaited after this.
        if (reply.Count() >= kDiagnosticsReplySize) {
            state = kOffDiagsData;
            // A refused reply leaves the unit without valid diagnostics.
            if (unit != nullptr && TakeDiagnosticsReply(*unit, reply)) ShowUnitDiagnostics(unit->diagnostics);
        }
        // Restarted with each data record, so the time-out measures the silence since the last
        // record and not the length of the whole reply.
        RestartTimer(timerResponse);
        break;
    case kOffStats:
        if (record.type == 1) {
            reply.Append(data);
            runByteTotal += count;
            ShowRunProgress();
            RestartTimer(timerResponse);
        } else if (record.type == 9) {
            if (unit != nullptr) {
                TakeStatisticsReply(*unit, reply);
                FillStationList(currentUnit);
            }
            RestartTimer(timerResponse);
            state = kOffFinalAck;
        }
        break;
    case kOffDiagsData:
        if (record.type != 9) return;
        RestartTimer(timerResponse);
        state = kOffFinalAck;
        break;
    case kOffFinalAck:
        if (!finalAck) return;
        timerResponse.SetEnabled(false);
        ProcessNextStep();
        // Only when no step followed: a list run, or a pending Get that has just started, shows
        // its own progress.
        if (runStep == kRunNone) panelProgress->setValue(0);
        break;
    case kOffClearDiags:
    case kOffClearStats:
    case kOffTone:
    case kOffChannel:
        if (!finalAck) return;
        timerResponse.SetEnabled(false);
        ProcessNextStep();
        break;
    case kOffSwitch:
        if (record.type != 8) return;
        // The reply counts channels from 0, so a byte of 7 is shown as Channel 8.
        labelSwitchSetting->setText(Latin1("CS0, CS1 and CS2 are set to Channel " + DecimalText(firstByte + 1)));
        timerResponse.SetEnabled(false);
        ProcessNextStep();
        break;
    case kOffRssi:
        if (record.type != 8) return;
        labelCurrentLevel->setText(Latin1(FormatNegRssiText(static_cast<int16_t>(firstByte))));
        panelCurrentLevel->setValue(SignalQualityPercent(static_cast<int16_t>(firstByte)));
        timerResponse.SetEnabled(false);
        ProcessNextStep();
        break;
    default:
        break;
    }
}

void formOffLine::RxCrLfData(std::string rxStr)
{
    // The clear commands are also ended by a type 8 record in RxSRecordData; whichever
    // acknowledgement comes first ends the wait.
    if (state != kOffClearDiags && state != kOffClearStats) return;
    if (!IsAck(CleanReplyLine(rxStr))) return;
    timerResponse.SetEnabled(false);
    ProcessNextStep();
}

// --- the run ---

void formOffLine::ProcessNextStep()
{
    // Must come first, because the requests started below refuse to run, and only mark themselves
    // pending, unless the engine is idle.
    state = kOffIdle;
    // A stop takes effect here, between two requests, and puts back the remote that was selected
    // when the run began.
    if (pending.stop) {
        pending.stop = false;
        SelectRemoteEntry(savedRemoteIndex);
        runStep = kRunNone;
        panelProgress->setValue(0);
    } else if (runStep == kRunFirstDiags || runStep == kRunNextDiags) {
        // Diagnostics are followed by the statistics of the same unit. This is also reached after
        // a time-out, and RequestStatistics then sees the missing diagnostics and skips the unit.
        RequestStatistics(false);
    } else if (runStep == kRunStats) {
        if (allRemotes)
            RequestNextRemote(false);
        else
            runStep = kRunNone;
    }
    // Each waiting action starts in turn; one that finds the engine busy
    // waits again for the next call.
    if (pending.get) {
        // The flag is cleared before the call so that a busy engine can set it again. If Get and a
        // clear both wait, Get starts now and the clear marks itself pending once more.
        pending.get = false;
        StartDiagsRequest();
    }
    if (pending.clearDiags) {
        pending.clearDiags = false;
        buttonClearDiags_Click();
    }
    if (pending.clearStats) {
        pending.clearStats = false;
        buttonClearStats_Click();
    }
    if (pending.channel) {
        pending.channel = false;
        buttonChannelChange_Click();
    }
    if (pending.tone) {
        pending.tone = false;
        buttonTxTone_Click();
    }
}

void formOffLine::StartDiagsRequest()
{
    if (state != kOffIdle) {
        pending.get = true;
        return;
    }
    ClearDiagnosticsDisplay();
    ClearStatisticsDisplay();
    panelProgress->setValue(0);
    // A run over the list moves the selection, so the user's choice is saved here for the end of
    // the run.
    savedRemoteIndex = comboRemoteIDs->currentIndex();
    runByteTotal = 0;
    if (optionLocal->isChecked()) {
        currentUnit = 0;
        if (UnitDiagRecord* unit = CurrentRecord()) unit->unitId = LocalId();
        SendTo(true, "AS");
        allRemotes = false;
        unitsInRun = 1;
    } else if (optionRemoteSelected->isChecked()) {
        // Entry 2 of the list, for example, uses record 3, because record 0 belongs to the local
        // unit.
        currentUnit = comboRemoteIDs->currentIndex() + 1;
        if (UnitDiagRecord* unit = CurrentRecord()) unit->unitId = RemoteId();
        SendTo(false, "AS");
        allRemotes = false;
        unitsInRun = 1;
    } else {
        currentUnit = 0;
        if (UnitDiagRecord* unit = CurrentRecord()) unit->unitId = LocalId();
        SendTo(true, "AS");
        allRemotes = true;
        // The local unit comes first and then each remote: five remotes make six units.
        unitsInRun = comboRemoteIDs->count() + 1;
    }
    tryCount = 0;
    reply.Clear();
    state = kOffDiags;
    RestartTimer(timerResponse);
    runStep = kRunFirstDiags;
    // Stays false until a complete reply has been accepted, which is how RequestStatistics
    // recognises a unit that did not answer.
    if (UnitDiagRecord* unit = CurrentRecord()) unit->diagnosticsValid = false;
    pending.get = false;
}

void formOffLine::RequestStatistics(bool force)
{
    UnitDiagRecord* unit = CurrentRecord();
    // A forced call is a resend after a time-out; the diagnostics were already checked when the
    // request was first made.
    if (!force && (unit == nullptr || !unit->diagnosticsValid)) {
        // A unit whose "AS" failed gets no "NS": a list run moves on, a run
        // over one unit ends.
        if (allRemotes)
            RequestNextRemote(false);
        else
            runStep = kRunNone;
        return;
    }
    if (unit != nullptr) unit->statisticsValid = false;
    SendTo(currentUnit == 0, "NS");
    tryCount = 0;
    runStep = kRunStats;
    reply.Clear();
    state = kOffStats;
    RestartTimer(timerResponse);
}

void formOffLine::RequestNextRemote(bool force)
{
    // Needs the finished statistics of the unit just read, so it is done before currentUnit moves
    // on.
    if (UnitDiagRecord* unit = CurrentRecord(); unit != nullptr && unit->statisticsValid)
        unit->masterRssi = FindMasterRssi(*unit, LocalId());
    // A forced call repeats the request for the same unit and leaves the selection and the
    // progress alone.
    if (!force) {
        // Progress is set to whole units, so a unit that failed or sent fewer bytes still counts
        // as done. After record 2 it stands at three units.
        runByteTotal = static_cast<int64_t>(currentUnit + 1) * kOfflineBytesPerUnit;
        ShowRunProgress();
        // The number of the finished record is also the list index of the next remote. With three
        // remotes, record 0 leads to entry 0 and record 1, and after record 3 the comparison fails
        // and the run ends.
        if (currentUnit < comboRemoteIDs->count()) {
            displayGuard = false;
            comboRemoteIDs->setCurrentIndex(currentUnit);
            displayGuard = true;
            ++currentUnit;
            ClearDiagnosticsDisplay();
            ClearStatisticsDisplay();
        } else {
            SelectRemoteEntry(savedRemoteIndex);
            runStep = kRunNone;
            panelProgress->setValue(0);
            return;
        }
    }
    UnitDiagRecord* unit = CurrentRecord();
    if (unit != nullptr) {
        // The selection already shows the new remote, so RemoteId gives the ID that belongs to
        // this record.
        unit->unitId = RemoteId();
        unit->diagnosticsValid = false;
    }
    SendTo(currentUnit == 0, "AS");
    tryCount = 0;
    runStep = kRunNextDiags;
    reply.Clear();
    state = kOffDiags;
    RestartTimer(timerResponse);
}

// --- time-outs and the RSSI poll ---

void formOffLine::timerResponse_Timer()
{
    if (!IsActiveChild()) return; // waits until the window is active again
    timerResponse.SetEnabled(false);
    const bool giveUp = tryCount >= kGiveUpAfter;
    // The request methods set tryCount back to 0 for a fresh request, so the new count is worked
    // out before the send and stored after it. From 1 the value 2 is kept aside, the send writes
    // 0, and 2 is put back.
    const auto resend = [this](auto send) {
        const auto t = static_cast<int16_t>(tryCount + 1);
        send();
        tryCount = t;
        timerResponse.SetEnabled(true);
    };
    switch (state) {
    case kOffDiags:
        // A requested stop is treated like giving up, so the run does not wait through the
        // remaining resends.
        if (giveUp || pending.stop) {
            ProcessNextStep();
        } else {
            resend([this] {
                // StartDiagsRequest would only mark itself pending if the state still said that a
                // request is open.
                state = kOffIdle;
                if (runStep == kRunFirstDiags)
                    StartDiagsRequest();
                else if (runStep == kRunNextDiags)
                    RequestNextRemote(true);
            });
        }
        break;
    case kOffClearDiags:
    case kOffClearStats:
        if (giveUp || pending.stop) {
            ProcessNextStep();
        } else {
            // Read before the resend sets the state to idle, after which the two commands could no
            // longer be told apart.
            const bool diags = state == kOffClearDiags;
            resend([this, diags] {
                state = kOffIdle;
                if (diags)
                    buttonClearDiags_Click();
                else
                    buttonClearStats_Click();
            });
        }
        break;
    case kOffStats:
        if (giveUp || pending.stop) {
            ProcessNextStep();
        } else {
            // RequestStatistics does not check the state, so it need not be made idle first.
            resend([this] {
                if (runStep == kRunStats) RequestStatistics(true);
            });
        }
        break;
    case kOffSwitch:
        if (giveUp)
            ProcessNextStep();
        else
            resend([this] { SendTo(true, "CSWITCH"); });
        break;
    case kOffRssi:
    case kOffDiagsData:
    case kOffFinalAck:
        // None of these is sent again. The RSSI poll comes round by itself, and a missing closing
        // record does not hold up the run, since the data came before it.
        ProcessNextStep();
        break;
    case kOffTone:
        if (giveUp) {
            ProcessNextStep();
        } else {
            resend([this] {
                // The button handler starts the tone only from the idle state.
                state = kOffIdle;
                buttonTxTone_Click();
            });
            StepTestNumber(true);
        }
        break;
    case kOffChannel:
        if (giveUp || localTone) {
            ProcessNextStep();
        } else {
            // Sends the command directly, because going through the button handler would ask the
            // user the question again.
            resend([this] {
                SendByteTo(optionLocal->isChecked(), "CHANNEL", static_cast<int16_t>(SelectedItemData(comboChannel)));
            });
            StepTestNumber(true);
        }
        break;
    default:
        break; // idle or waiting for the parameters: the timer stays off
    }
}

void formOffLine::timerDiagnostics_Timer()
{
    // The poll shares the modem with all other requests, so it goes out only when none is open, no
    // local tone is on and the window is active.
    if (localTone || state != kOffIdle || !IsActiveChild()) return;
    SendTo(true, "RSSI");
    RestartTimer(timerResponse);
    state = kOffRssi;
}

void formOffLine::timerTxDisplay_Timer()
{
    timerTxDisplay.SetEnabled(false);
    // Until now localTone has held the RSSI poll back, even if the tone command was acknowledged
    // long before. Pending actions get their turn next.
    localTone = false;
    ProcessNextStep();
}

// --- the buttons ---

void formOffLine::buttonDiagsStatsStop_Click() { pending.stop = runStep != kRunNone; }

void formOffLine::buttonClearDiags_Click()
{
    // A press while another request is open is not lost: ProcessNextStep calls this handler again
    // when that request ends.
    if (state != kOffIdle) {
        pending.clearDiags = true;
        return;
    }
    ClearDiagnosticsDisplay();
    SendTo(optionLocal->isChecked(), "AR");
    tryCount = 0;
    // Keeps ProcessNextStep from taking the acknowledgement of this command for a step of a run.
    runStep = kRunNone;
    state = kOffClearDiags;
    RestartTimer(timerResponse);
    pending.clearDiags = false;
}

void formOffLine::buttonClearStats_Click()
{
    if (state != kOffIdle) {
        pending.clearStats = true;
        return;
    }
    // Same course as buttonClearDiags_Click, with its own command, state and pending flag.
    ClearStatisticsDisplay();
    SendTo(optionLocal->isChecked(), "NR");
    tryCount = 0;
    runStep = kRunNone;
    state = kOffClearStats;
    RestartTimer(timerResponse);
    pending.clearStats = false;
}

void formOffLine::buttonChannelChange_Click()
{
    if (state != kOffIdle) {
        pending.channel = true;
        return;
    }
    int channel = comboChannel->currentIndex() >= 0 ? SelectedItemData(comboChannel) : 0;
    // Without a selection the channel is 0, which is out of range and falls back to the last entry
    // of the list.
    if (channel < 1 || channel > 8) {
        comboChannel->setCurrentIndex(comboChannel->count() - 1);
        channel = SelectedItemData(comboChannel);
    }
    // The question runs the event loop: the channel goes to the unit only
    // for the window and the program as they were.
    const WaitDoor door(*this);
    if (ShowMessage("Do you want to set the Default Channel to Channel " + DecimalText(channel), MessageIcon::None,
                    MessageButtons::OkCancel) == MessageAnswer::Ok &&
        !door.Shut()) {
        SendByteTo(optionLocal->isChecked(), "CHANNEL", static_cast<int16_t>(channel));
        tryCount = 0;
        state = kOffChannel;
        RestartTimer(timerResponse);
    }
    // Also cleared when the user cancels, so the question does not come back with the next step.
    pending.channel = false;
}

void formOffLine::buttonTxTone_Click()
{
    if (state != kOffIdle) {
        pending.tone = true;
        return;
    }
    const int seconds = scrollTxTime->value();
    if (optionLocal->isChecked()) {
        // Set for the local unit only; it stops the RSSI poll until timerTxDisplay reports the end
        // of the tone.
        localTone = true;
        SendByteTo(true, "TONE", static_cast<int16_t>(seconds));
        timerTxDisplay.SetEnabled(false);
        timerTxDisplay.SetInterval(seconds * kToneMsPerSecond);
        timerTxDisplay.SetEnabled(true);
    } else {
        localTone = false;
        SendByteTo(false, "TONE", static_cast<int16_t>(seconds));
        // No display time runs for a remote's tone, and one left over from an earlier local tone
        // is ended.
        timerTxDisplay.SetEnabled(false);
    }
    tryCount = 0;
    runStep = kRunNone;
    // The wait is for the acknowledgement of the command, which has its own time-out apart from
    // the length of the tone.
    state = kOffTone;
    RestartTimer(timerResponse);
    pending.tone = false;
}

void formOffLine::buttonClose_Click() { Unload(); }

} // namespace zelt
