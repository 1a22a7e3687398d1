// Program Parameters of the read/write window: after the read, each named
// parameter whose value differs from the user's set goes to the modem in one
// "SET" line, then SAVE and RESET!; after the restart wait the window re-arms
// itself for the next unit with the next Long ID. The EEPROM image is never
// written in this mode.

#include "programming/formparmsrdwr.h"

#include "core/appmodes.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "shell/editorcontrols.h"
#include "model/conversions.h"
#include "model/modemparameters.h"
#include "programming/modemreading.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {
constexpr int kResetFirstTickMs = 1;
constexpr int kResetTickMs = 100;
// Progress ticks of the restart wait (0 to 40 inclusive), each 2.5 percent.
constexpr int16_t kResetProgressTicks = 40;
// The progress panel counts in tenths of a percent during the restart wait.
constexpr int kFineProgressRange = 1000;
constexpr double kLargestLongId = 4294967295.0;
} // namespace

uint32_t formParmsRdWr::NextLongId(double longId)
{
    double whole = RoundHalfEven(longId);
    if (!std::isfinite(whole) || whole < 0) whole = 0;
    if (whole > kLargestLongId) whole = kLargestLongId;
    uint64_t next = static_cast<uint64_t>(whole) + 1;
    // A short ID of 0 is no unit's: step over it.
    if ((next & 1023) == 0) ++next;
    if (next > static_cast<uint64_t>(kLargestLongId)) next = 1;
    return static_cast<uint32_t>(next);
}

void formParmsRdWr::ShowProgramRows(bool shown)
{
    for (QWidget* control : std::initializer_list<QWidget*>{labelLongID, textLongId, labelShortID, textShortId,
                                                            labelComment, textComment}) {
        control->setVisible(shown);
        control->setEnabled(shown);
    }
}

void formParmsRdWr::LoadProgramMode()
{
    // The editor's boxes go into UserParms first; what it finds wrong is
    // checked again when OK is pressed.
    if (ProgramShell* shell = Shell()) {
        if (RadioParmsEditor* editor = shell->Catalog().FindLoaded<RadioParmsEditor>()) editor->SaveChanges();
    }
    ShowProgramRows(true);
    textLongId->SetNumVal(static_cast<double>(UserParms.Flash.LongId));
    ShowShortId(textShortId, textLongId);
    textComment->setText(QString::fromStdString(UserParms.Flash.Comment));
}

// --- after the read ---

void formParmsRdWr::CompleteProgram()
{
    labelRdWr->setText(QStringLiteral("Programming \nParameters..."));
    DecodeEepromImage(unitConfig, EepromImage_);
    const bool otherRadio = unitConfig.Eeprom.RadioType != UserParms.Eeprom.RadioType ||
                            unitConfig.Eeprom.RadioRange != UserParms.Eeprom.RadioRange;
    if (otherRadio && !EngineerMode && !DebugMode && !ProductionMode) {
        ShowMessage("ZELT has a different radio type or range.  Cannot continue programming!", MessageIcon::Critical,
                    MessageButtons::Ok, "Error");
        typeMismatch = true;
    }
    if (typeMismatch) {
        StopOperation();
        return;
    }

    unitConfig = UserParms;
    StoreWhole(RoundHalfEven(textLongId->NumVal()), unitConfig.Flash.LongId);
    unitConfig.Flash.Comment = textComment->text().toStdString();
    // The table holds the unit's values from the listing: the differences
    // are flagged.
    setCount = ConfigToParameters(ModemParameterTable, unitConfig);
    PrepareWrite();
    setList.assign(static_cast<size_t>(std::max<int16_t>(setCount, 0)), ModemParameter{});
    CopyChangedParameters(setList, ModemParameterTable);
    if (setCount <= 0) {
        Finish();
        return;
    }
    state = kRdWrSetting;
    stepCount = 0;
    SendSetEntry();
}

void formParmsRdWr::SendSetEntry()
{
    retries = 0;
    if (stepCount >= 0 && static_cast<size_t>(stepCount) < setList.size()) {
        const ModemParameter& entry = setList[static_cast<size_t>(stepCount)];
        SendSetParameterCommand(entry.Name, entry.Text);
    }
    RestartResponseTimer();
}

// --- reply lines to SET and SAVE ---

void formParmsRdWr::SetLine(const std::string& line)
{
    if (state == kRdWrSaving) {
        if (!IsAck(line)) return;
        timerResponse.SetEnabled(false);
        retries = 0;
        ResetModem();
        return;
    }
    if (IsAck(line)) {
        timerResponse.SetEnabled(false);
        retries = 0;
        ++stepCount;
        SetProgress(stepCount, setCount);
        if (stepCount >= setCount) {
            operationDone = true;
            state = kRdWrSaving;
            SendSaveCommand();
        } else {
            SendSetEntry();
        }
        RestartResponseTimer();
    } else if (line == "PNACK") {
        // The same line goes again at the time-out.
        const std::string name =
            static_cast<size_t>(stepCount) < setList.size() ? setList[static_cast<size_t>(stepCount)].Name : "";
        ShowMessage("Invalid Parameters!\r\n" + name, MessageIcon::Critical, MessageButtons::Ok, "Error");
    }
}

// --- the restart of the modem ---

void formParmsRdWr::ResetModem()
{
    labelRdWr->setText(QStringLiteral("Resetting the Modem..."));
    state = kRdWrReset;
    retries = 0;
    SendResetCommand();
    timerResponse.SetInterval(kResetFirstTickMs);
    RestartResponseTimer();
}

void formParmsRdWr::ResetWaitTick()
{
    if (state == kRdWrReset) {
        state = kRdWrResetWait;
        timerResponse.SetInterval(kResetTickMs);
        resetTicks = 0;
        RestartResponseTimer();
        panelPercent->setRange(0, kFineProgressRange);
        panelPercent->setValue(0);
        buttonCancel->setEnabled(false);
        return;
    }
    if (resetTicks <= kResetProgressTicks) {
        panelPercent->setValue(resetTicks * kFineProgressRange / kResetProgressTicks);
        ++resetTicks;
        RestartResponseTimer();
        return;
    }
    timerResponse.SetInterval(kResponseMs);
    Finish();
}

// --- time-outs of SET and of the restart (SAVE waits for its ACK) ---

void formParmsRdWr::ProgramTimeout()
{
    switch (state) {
    case kRdWrSetting:
        if (retries < kMaxResends) {
            const int16_t previous = retries;
            SendSetEntry();
            retries = static_cast<int16_t>(previous + 1);
            StepTestNumber(true);
        } else {
            ShowMessage("Unit not responding to Set Modem Parameters!", MessageIcon::Critical, MessageButtons::Ok,
                        "Error");
            Finish();
        }
        break;
    case kRdWrReset:
    case kRdWrResetWait:
        ResetWaitTick();
        break;
    default:
        break;
    }
}

// --- the next unit ---

void formParmsRdWr::RearmForNextUnit(bool nextLongId)
{
    state = kRdWrIdle;
    timerResponse.SetEnabled(false);
    buttonCancel->setEnabled(true);
    buttonOK->setEnabled(true);
    labelRdWr->setText(labelCaption);
    operationDone = false;
    panelPercent->setRange(0, 100);
    panelPercent->setValue(0);
    if (nextLongId) textLongId->SetNumVal(static_cast<double>(NextLongId(textLongId->NumVal())));
}

// A listing that ended by time-out leaves parameters unknown; programming
// from it would leave them as they are while reporting success, so the unit
// is left alone and keeps its Long ID for the next try.
void formParmsRdWr::AbandonPartialUnit()
{
    std::string missing;
    for (const ModemParameter& slot : ModemParameterTable) {
        if (slot.Name.empty()) continue;
        if ((slot.Name == "DATA_TYPE" || slot.Name == "INV_DATA") &&
            !ModemHasDataTypeParameters(ModemSoftwareVersion))
            continue;
        const bool listed = std::any_of(reading.ListedNames().begin(), reading.ListedNames().end(),
                                        [&](const std::string& name) { return SameTextIgnoringCase(name, slot.Name); });
        if (!listed) missing += (missing.empty() ? "" : " ") + slot.Name;
    }
    ShowMessage(std::string(kPartialListingMessage) + "\r\nMissing: " + missing + "\r\nThe unit was not programmed.",
                MessageIcon::Critical, MessageButtons::Ok, "Error");
    RearmForNextUnit(false);
}

} // namespace zelt
