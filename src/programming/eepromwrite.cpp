// The EEPROM write of the read/write window (Write Default EEPROM Parameters
// and Write Temp Table Only): the 384-byte image of the transceiver record
// goes into the modem in 24-byte MEMWRITE blocks, EEWRITE commits it and
// MEMRESTORE ends the write.

#include "programming/formparmsrdwr.h"

#include "core/corehelpers.h"
#include "core/appmodes.h"
#include "core/hexcodec.h"
#include "core/textutil.h"
#include "core/messageservice.h"
#include "comm/textcommands.h"
#include "model/calibration.h"
#include "model/configrecord.h"
#include "model/transceiverrecord.h"
#include "programming/modemreading.h"
#include "shell/programshell.h"
#include "shell/waitdoor.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace zelt {

namespace {
constexpr int32_t kBlockBytes = 24;
constexpr int32_t kImageBlocks = (kEepromImageSize + kBlockBytes - 1) / kBlockBytes;

} // namespace

void formParmsRdWr::CompleteOtherMode()
{
    if (IsCopyMode(parmsMode)) {
        CompleteCopy();
        return;
    }
    if (parmsMode == kProgramParms) {
        CompleteProgram();
        return;
    }
    if (!IsEepromWriteMode(parmsMode)) {
        Finish();
        return;
    }
    labelRdWr->setText(parmsMode == kWriteDefaultEeprom ? QStringLiteral("Writing \nDefault Parameters to EEPROM...")
                                      : QStringLiteral("Writing \nDefault RSSI Temp Table to EEPROM..."));
    if (!UnitImageMayBeWritten()) return;
    PrepareWrite();
    stepTotal = kImageBlocks;
    writeLast = kEepromImageSize - 1;
    writeBase = 0;
    WriteBlock(0);
}

// The copy modes merge an older-layout record into the unit's and ask before
// going on when the two do not fit together; they prepare the image and send
// nothing.
void formParmsRdWr::CompleteCopy()
{
    const QString file = QString::fromStdString(UpperCaseText(GetFileNamePart(ProgramFileName(ProgramFile::Data))));
    switch (parmsMode) {
    case kCopyParms:
        labelRdWr->setText(QStringLiteral("Copying ") + file + QStringLiteral(" to\nParameters..."));
        UnpackConfigV1Image(unitConfigV1, EepromImage_);
        if (!CopyMayGoOn(MergeCopyParms(unitConfigV1, LoadedConfigV1))) return;
        break;
    case kCopyAllParms:
        labelRdWr->setText(QStringLiteral("Copying ") + file + QStringLiteral(" to\nAll Parameters..."));
        DecodeEepromImage(unitConfig, EepromImage_);
        if (!CopyMayGoOn(MergeCopyAllParms(unitConfigV1, LoadedConfigV1))) return;
        break;
    case kCopyCurrentParms:
        labelRdWr->setText(QStringLiteral("Copying \nCurrent Parameters..."));
        DecodeUnitImage(EepromImage_);
        if (!CopyMayGoOn(MergeCopyCurrentParms(unitConfigV1, CurrentConfigV1))) return;
        break;
    default: // kCopyDefaultParms
        labelRdWr->setText(QStringLiteral("Copying ") + file + QStringLiteral(" to \nDefault Parameters..."));
        DecodeEepromImage(unitConfig, EepromImage_);
        if (!CopyMayGoOn(MergeCopyParms(unitConfigV1, LoadedConfigV1))) return;
        if (!CopyMayGoOn(MergeCopyCurrentParms(unitConfigV1, LoadedConfigV1))) return;
        break;
    }
    PrepareWrite();
    stepTotal = parmsMode == kCopyParms ? 8 : kImageBlocks;
    writeLast = parmsMode == kCopyParms ? 172 : kEepromImageSize - 1;
    // Nothing more follows: the window says so and waits until it is closed.
    labelRdWr->setText(QStringLiteral("Parameters merged.\nNothing was written to the unit."));
    state = kRdWrIdle;
}

// In production the technician may go on past an alert; in field use it stops
// the copy. A stopped copy unloads the window.
bool formParmsRdWr::CopyMayGoOn(const std::string& alert)
{
    if (alert.empty()) return true;
    constexpr const char* kAlertTitle = "Programming Alert!";
    if (ProductionMode) {
        // The question runs the event loop: the copy goes on only for the
        // window and the program as they were.
        const WaitDoor door(*this);
        if (ShowMessage(alert + "Do you want to Proceed?", MessageIcon::None, MessageButtons::OkCancel, kAlertTitle) ==
                MessageAnswer::Ok &&
            !door.Shut())
            return true;
    } else {
        ShowMessage(alert, MessageIcon::None, MessageButtons::Ok, kAlertTitle);
    }
    StopOperation();
    return false;
}

// The image written carries what was read from the unit: its RSSI table, and
// for Write Temp Table Only its calibration. When that image failed its
// checksum the technician decides; Cancel writes nothing and unloads the
// window. A blank unit (a new board) is written without a question.
bool formParmsRdWr::UnitImageMayBeWritten()
{
    if (UnitImageCheck != EepromImageCheck::Mismatched) return true;
    const char* taken = parmsMode == kWriteTempTable ? "calibration and RSSI table" : "RSSI table";
    const std::string question = std::string(kChecksumMismatchMessage) + "\r\nThe image to be written takes the unit's " +
                                 taken + " from it.\r\nDo you want to Proceed?";
    // The question runs the event loop: the write goes on only for the
    // window and the program as they were.
    const WaitDoor door(*this);
    if (ShowMessage(question, MessageIcon::Exclamation, MessageButtons::OkCancel) == MessageAnswer::Ok && !door.Shut())
        return true;
    StopOperation();
    return false;
}

void formParmsRdWr::StopOperation()
{
    state = kRdWrIdle;
    timerResponse.SetEnabled(false);
    Unload();
}

// The image of TransceiverParms with the unit's RSSI table (and for Write Temp
// Table Only the unit's calibration).
void formParmsRdWr::PrepareWrite()
{
    panelPercent->setValue(0);
    stepCount = 0;
    timerResponse.SetEnabled(false);
    EepromImage_.fill(0);
    TransceiverParms.RssiLookup = UnitParms.Eeprom.RssiLookup;
    if (parmsMode == kWriteTempTable) CopyCalibrationToEepromV1(TransceiverParms, UnitParms.Eeprom);
    PackEepromV1(EepromImage_, TransceiverParms);
}

// A block that is not sent now (another window is active) goes out at the
// next time-out once this window is active again.
void formParmsRdWr::WriteBlock(int32_t block)
{
    if (IsActiveChild()) SendBlock(block);
    state = kRdWrWriteBlock;
}

// "MEMWRITE aaa nn xx ..": the block's bytes up to writeLast, never past the
// end of the image.
void formParmsRdWr::SendBlock(int32_t block)
{
    retries = 0;
    const int32_t first = kBlockBytes * block;
    const int32_t last = std::min({first + kBlockBytes - 1, writeLast, kEepromImageSize - 1});
    if (first < 0 || first > last) return;
    std::string text = "MEMWRITE " + ToHex4(writeBase + first).substr(1) + " " + ByteToHex2(last - first + 1);
    for (int32_t address = first; address <= last; ++address)
        text += " " + ByteToHex2(EepromImage_[static_cast<size_t>(address)] & 255);
    SendModemCommand(text);
    RestartResponseTimer();
}

void formParmsRdWr::SendEeWrite(bool repeat)
{
    if (state != kRdWrWriteBlock && state != kRdWrEeWritePause && state != kRdWrChecksumRetry) return;
    timerResponse.SetEnabled(false);
    state = kRdWrEeWrite;
    repeat ? eeWrite.Repeat() : eeWrite.Send();
    RestartResponseTimer();
}

void formParmsRdWr::SendMemRestore()
{
    if (state != kRdWrRestorePause) return;
    timerResponse.SetEnabled(false);
    state = kRdWrMemRestore;
    retries = 0;
    SendModemCommand("MEMRESTORE");
    RestartResponseTimer();
}

// --- reply lines ---

void formParmsRdWr::ProgrammingLine(const std::string& line)
{
    switch (state) {
    case kRdWrSetting:
    case kRdWrSaving:
        SetLine(line);
        break;
    case kRdWrWriteBlock:
        WriteBlockLine(line);
        break;
    case kRdWrEeWrite:
        EeWriteLine(line);
        break;
    case kRdWrMemRestore:
        MemRestoreLine(line);
        break;
    default:
        break;
    }
}

void formParmsRdWr::WriteBlockLine(const std::string& line)
{
    if (!IsAck(line)) return;
    timerResponse.SetEnabled(false);
    retries = 0;
    ++stepCount;
    SetProgress(stepCount, stepTotal);
    if (stepCount >= stepTotal) {
        state = kRdWrEeWritePause;
        RestartTimer(timerDelay);
    } else {
        WriteBlock(stepCount);
    }
    RestartResponseTimer();
}

void formParmsRdWr::EeWriteLine(const std::string& line)
{
    switch (eeWrite.Line(line)) {
    case EeWriteAnswer::kWritten:
        timerResponse.SetEnabled(false);
        state = kRdWrRestorePause;
        RestartTimer(timerDelay);
        break;
    case EeWriteAnswer::kFailed:
        // The write has failed: nothing more goes to the modem.
        timerResponse.SetEnabled(false);
        state = kRdWrIdle;
        ShowMessage(EeWriteAnswer::kFailureMessage, MessageIcon::Critical);
        break;
    case EeWriteAnswer::kRepeatDue:
        RestartResponseTimer();
        state = kRdWrChecksumRetry;
        break;
    default:
        break; // the first "ACK" or another line: the write waits
    }
}

void formParmsRdWr::MemRestoreLine(const std::string& line)
{
    if (IsAck(line)) {
        timerResponse.SetEnabled(false);
        eepromWritten = true;
        Finish();
        return;
    }
    ShowMessage("Unit not responding to MEMRESTORE (Checksum failure)!", MessageIcon::Critical, MessageButtons::Ok,
                "Error");
}

// --- timers ---

void formParmsRdWr::ProgrammingTimeout()
{
    switch (state) {
    case kRdWrSetting:
    case kRdWrReset:
    case kRdWrResetWait:
        ProgramTimeout();
        break;
    case kRdWrWriteBlock:
        if (retries < kMaxResends) {
            const int16_t previous = retries;
            WriteBlock(stepCount);
            retries = static_cast<int16_t>(previous + 1);
            StepTestNumber(true);
        } else {
            ShowMessage("Unit not responding to Program!", MessageIcon::Critical, MessageButtons::Ok, "Error");
            Finish();
        }
        break;
    case kRdWrChecksumRetry:
        SendEeWrite(true);
        break;
    default:
        break;
    }
}

void formParmsRdWr::ProgrammingDelay()
{
    if (state == kRdWrEeWritePause) {
        timerDelay.SetEnabled(false);
        SendEeWrite(false);
    } else if (state == kRdWrRestorePause) {
        timerDelay.SetEnabled(false);
        SendMemRestore();
    }
}

} // namespace zelt
