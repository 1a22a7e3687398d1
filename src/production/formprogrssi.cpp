#include "production/formprogrssi.h"

#include "comm/classcomm.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "core/textutil.h"
#include "model/diagconv.h"
#include "model/rangetables.h"
#include "model/rssitable.h"
#include "model/transceiverrecord.h"
#include "programming/formparmsrdwr.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/waitdoor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace zelt {

namespace {
constexpr const char* kSampleReply = "REPLY SAMPLERSSI ";
constexpr int16_t kTries = 3;
constexpr int16_t kLevelOffset = 130; // raw level = dBm + 130

// The modem's refusal of a command.
bool IsRefusal(std::string_view line) { return line == "NACK" || line == "PNACK"; }

// `count` characters from `at`, fewer (or none) past the end of the text.
std::string_view Field(std::string_view text, size_t at, size_t count)
{
    if (at >= text.size()) return {};
    return text.substr(at, count);
}

// The whole number at the start of a field (blanks before it skipped), 0 when
// it starts with none.
int32_t LeadingNumber(std::string_view text)
{
    const std::string_view trimmed = TrimBlanks(text);
    int32_t value = 0;
    const char* first = trimmed.data();
    if (!trimmed.empty() && trimmed.front() == '+') ++first;
    std::from_chars(first, trimmed.data() + trimmed.size(), value);
    return value;
}

QLabel* CentredLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

formParmsGetCurrent* Reader()
{
    ProgramShell* shell = Shell();
    return shell != nullptr ? shell->Catalog().Find<formParmsGetCurrent>() : nullptr;
}
} // namespace

formProgRssi::formProgRssi()
{
    setObjectName(QStringLiteral("formProgRssi"));
    SetCaption(QStringLiteral("Calibrate RSSI Table"));

    auto* layout = new QVBoxLayout(this);
    labelProg = CentredLabel(this, "labelProg");
    labelFreq = CentredLabel(this, "labelFreq");
    labelLevel = CentredLabel(this, "labelLevel");
    labelProg->setMinimumWidth(260);
    QFont large = labelFreq->font();
    large.setBold(true);
    labelFreq->setFont(large);
    labelLevel->setFont(large);
    layout->addWidget(labelProg);
    layout->addWidget(labelFreq);
    layout->addWidget(labelLevel);

    auto* readings = new QGridLayout;
    labelDiagnostics[0] = new QLabel(QStringLiteral("RSSI A/D Value:"), this);
    labelRssiA2D = new QLabel(QStringLiteral("0"), this);
    labelRssiA2DHex = new QLabel(QStringLiteral("0x00"), this);
    labelDiagnostics[1] = new QLabel(QStringLiteral("Temperature:"), this);
    labelTemp = new QLabel(QStringLiteral("0 C"), this);
    labelTempA2DHex = new QLabel(QStringLiteral("0x00"), this);
    readings->addWidget(labelDiagnostics[0], 0, 0);
    readings->addWidget(labelRssiA2D, 0, 1, Qt::AlignRight);
    readings->addWidget(labelRssiA2DHex, 0, 2, Qt::AlignRight);
    readings->addWidget(labelDiagnostics[1], 1, 0);
    readings->addWidget(labelTemp, 1, 1, Qt::AlignRight);
    readings->addWidget(labelTempA2DHex, 1, 2, Qt::AlignRight);
    readings->setColumnStretch(0, 1);
    readings->setHorizontalSpacing(16);
    layout->addSpacing(6);
    layout->addLayout(readings);

    buttonOK = new QPushButton(QStringLiteral("&OK"), this);
    buttonCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttonClear = new QPushButton(QStringLiteral("C&lear"), this);
    buttonOK->setDefault(true);
    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { buttonClear_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonOK);
    buttons->addWidget(buttonCancel);
    buttons->addStretch();
    buttons->addWidget(buttonClear);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
}

std::string formProgRssi::SampleCommand(int16_t rawLevel)
{
    return "SAMPLERSSI " + PatternNumber(rawLevel - kLevelOffset, 3);
}

// --- life of the window ---

void formProgRssi::Form_Load()
{
    ChildForm::Form_Load();
    state = kRssiParmsRequested;
    parmsRequested = false;
    initRssiDone = false;
    pendingRxTest = false;
    pendingEeWrite = false;
    parmsTaken = false;
    calPoint = 1;
    levelIndex = 0;
    shownLevel = 0;
    eeWrite.Reset();
    // Controls last for the whole run: back to their design values.
    labelProg->setText(QStringLiteral("Getting Modem Settings..."));
    labelFreq->setText(QStringLiteral("Please Wait"));
    labelLevel->setText(QStringLiteral("......................"));
    buttonOK->setEnabled(true);
    // Clear writes the unit's own calibration back: not before it is read.
    buttonClear->setEnabled(false);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    timerResponse.SetEnabled(false);
}

void formProgRssi::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    if (cancel) return;
    timerResponse.SetEnabled(false);
    PrimaryPort().DeRegisterForAll(*this);
    if (ProgramShell* shell = Shell()) {
        if (ChildForm* reader = shell->Catalog().Existing("formParmsGetCurrent"))
            if (auto* current = qobject_cast<formParmsGetCurrent*>(reader)) current->DeRegisterForParms(*this);
    }
}

void formProgRssi::Form_Activate()
{
    ForcePrimaryPortFormat();
    if (PrimaryPort().portNumber != lastPortNumber) {
        lastPortNumber = PrimaryPort().portNumber;
        parmsRequested = false;
    }
    if (!parmsRequested) {
        RequestCurrentParms();
    } else if (state == kRssiParmsIn) {
        state = kRssiIdle;
        if (initRssiDone)
            SendRxTest();
        else
            SendInitRssi();
    }
}

bool formProgRssi::Form_KeyDown(QKeyEvent* event) { return PressDialogButton(event, buttonOK, buttonCancel); }

// A full read (the EEPROM image and the FLASH configuration), whatever the
// reader was last asked for. The reader is shown once this window's own
// activation is over, so that it ends up the active window (it reads only
// while it is).
void formProgRssi::RequestCurrentParms()
{
    formParmsGetCurrent* reader = Reader();
    if (reader == nullptr) return;
    if (reader->loaded && !reader->Unload()) return;
    reader->currParmsMode = kCurrImageAndConfig;
    reader->RegisterForParms(*this);
    state = kRssiParmsRequested;
    parmsRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            formParmsGetCurrent* current = Reader();
            if (loaded && state == kRssiParmsRequested && current != nullptr && !current->loaded) current->Show();
        },
        Qt::QueuedConnection);
}

void formProgRssi::UpdateParms(bool parmsWereFound)
{
    if (!parmsWereFound || state != kRssiParmsRequested) {
        SendPendingChanges();
        return;
    }
    unitParmsCopy = UnitParms;
    parmsTaken = true;
    buttonClear->setEnabled(true);
    labelProg->setText(QStringLiteral("Set Signal Generator to"));
    labelFreq->setText(Latin1(FormatMhzUnit(unitParmsCopy.Eeprom.RxFrequency[static_cast<size_t>(calPoint)])));
    ShowLevel(levelIndex);
    state = kRssiParmsIn;
    if (IsActiveChild()) {
        Form_Activate();
    } else if (ProgramShell* shell = Shell(); shell != nullptr && shell->ActiveForm() == nullptr) {
        // The reader has just closed and left no window active: this one
        // comes to the front, and its activation starts the calibration.
        BringToFront();
    }
}

void formProgRssi::ShowLevel(int16_t index)
{
    shownLevel = TransceiverParms.RssiPoint[static_cast<size_t>(std::clamp<int16_t>(index, 0, kRssiPointCount - 1))];
    labelLevel->setText(Latin1(FormatRssiDbmText(shownLevel)));
}

// --- commands ---

void formProgRssi::SendStep(const std::string& command, int32_t newState)
{
    SendModemCommand(command);
    state = newState;
    retries = kTries;
    RestartTimer(timerResponse);
}

void formProgRssi::SendInitRssi() { SendStep("INITRSSI", kRssiInit); }

void formProgRssi::SendRxTest()
{
    if (state != kRssiIdle) {
        pendingRxTest = true;
        return;
    }
    if (!IsActiveChild()) return;
    timerResponse.SetEnabled(false);
    int16_t testTxMode = 0;
    SendRxTxTestCommand(calPoint, false, testTxMode, 0);
    timerResponse.SetEnabled(true);
    state = kRssiRxTest;
    pendingRxTest = false;
}

void formProgRssi::SendSampleRssi() { SendStep(SampleCommand(shownLevel), kRssiSample); }

void formProgRssi::SendFillRssi() { SendStep("FILLRSSI", kRssiFill); }

void formProgRssi::SendEeWrite()
{
    if (state != kRssiIdle) {
        pendingEeWrite = true;
        return;
    }
    timerResponse.SetEnabled(false);
    state = kRssiEeWrite;
    retries = kTries;
    eeWrite.Send();
    timerResponse.SetEnabled(true);
}

void formProgRssi::SendPendingChanges()
{
    state = kRssiIdle;
    if (pendingRxTest) {
        pendingRxTest = false;
        SendRxTest();
    }
    if (pendingEeWrite) {
        pendingEeWrite = false;
        SendEeWrite();
    }
}

// --- buttons ---

// The technician has set the generator to the level shown.
void formProgRssi::buttonOK_Click()
{
    // INITRSSI refused or unanswered: the calibration starts again.
    if (state == kRssiInit && !timerResponse.Enabled()) {
        SendInitRssi();
        return;
    }
    if (state != kRssiIdle || !parmsTaken) return;
    SendSampleRssi();
    buttonOK->setEnabled(false);
}

void formProgRssi::buttonCancel_Click() { Unload(); }

// The unit goes back to the default curve: its image is written again, with
// its own calibration and an empty RSSI table, by the read/write window's
// Write Temp Table Only (which also writes the temperature table of the test
// file). This window closes; the end of the write is told when it comes.
void formProgRssi::buttonClear_Click()
{
    if (!parmsTaken) return;
    // The question runs the event loop: the write goes on only for the
    // window and the program as they were.
    const WaitDoor door(*this);
    if (ShowMessage("Do you want to Clear (use default) RSSI Curve Settings?", MessageIcon::None,
                    MessageButtons::YesNo) != MessageAnswer::Yes ||
        door.Shut())
        return;
    ProgramShell* shell = Shell();
    formParmsRdWr* writer = shell != nullptr ? shell->Catalog().Find<formParmsRdWr>() : nullptr;
    if (writer == nullptr) return;
    if (writer->loaded && !writer->Unload()) return;
    ClearRssiTable(unitParmsCopy.Eeprom, 0);
    UnitParms = unitParmsCopy;
    writer->autoStart = true;
    writer->parmsMode = kWriteTempTable;
    disconnect(clearWatch);
    clearWatch = connect(writer, &ChildForm::FormUnloaded, this, [this] { ClearWriteEnded(); });
    writer->Show();
    Unload();
}

void formProgRssi::ClearWriteEnded()
{
    disconnect(clearWatch);
    ProgramShell* shell = Shell();
    formParmsRdWr* writer = shell != nullptr ? shell->Catalog().Find<formParmsRdWr>() : nullptr;
    if (writer != nullptr && writer->EepromWritten())
        ShowMessage("The default RSSI Table has been written to EEPROM");
    else
        ShowMessage("The RSSI Table of the unit has not been cleared!", MessageIcon::Exclamation);
}

// --- replies ---

void formProgRssi::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    switch (state) {
    case kRssiInit:
        InitRssiLine(line);
        break;
    case kRssiRxTest:
        RxTestLine(line);
        break;
    case kRssiSample:
        SampleLine(line);
        break;
    case kRssiFill:
        FillRssiLine(line);
        break;
    case kRssiEeWrite:
        EeWriteLine(line);
        break;
    default:
        break;
    }
}

// "ACK" ends the step in flight; a refusal ends it with a message.
bool formProgRssi::Acknowledged(const std::string& line, const char* command)
{
    if (IsRefusal(line)) {
        Refused(command);
        return false;
    }
    if (!IsAck(line)) return false;
    timerResponse.SetEnabled(false);
    retries = kTries;
    return true;
}

void formProgRssi::InitRssiLine(const std::string& line)
{
    if (!Acknowledged(line, "INITRSSI")) return;
    initRssiDone = true;
    state = kRssiIdle;
    SendRxTest();
}

void formProgRssi::RxTestLine(const std::string& line)
{
    if (Acknowledged(line, "RXT1")) SendPendingChanges();
}

// "REPLY SAMPLERSSI -090 01A3": the level sampled (decimal) and the
// converter's value (four hex digits).
void formProgRssi::SampleLine(const std::string& line)
{
    if (IsRefusal(line)) {
        Refused("SAMPLERSSI");
        state = kRssiIdle; // the technician may sample the level again
        buttonOK->setEnabled(true);
        return;
    }
    const size_t at = line.find(kSampleReply);
    if (at == std::string::npos) return;
    const std::string_view fields = std::string_view(line).substr(at + std::string_view(kSampleReply).size());
    const int32_t level = LeadingNumber(Field(fields, 0, 4));
    const int32_t value = HexWordValue(Field(fields, 5, 4));
    timerResponse.SetEnabled(false);
    retries = kTries;
    state = kRssiIdle;
    ShowMessage("Codec Value for " + PatternNumber(level, 1) + ": " + PatternNumber(value, 1),
                MessageIcon::Information);
    levelIndex = static_cast<int16_t>(std::min<int>(levelIndex + 1, kRssiPointCount));
    if (levelIndex < kRssiPointCount) {
        ShowLevel(levelIndex);
    } else {
        // The question runs the event loop: the table goes to the unit only
        // for the window and the program as they were.
        const WaitDoor door(*this);
        const bool save =
            ShowMessage("Do you want to Save RSSI Table?", MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes;
        if (door.Shut()) return;
        if (save) SendFillRssi();
    }
    buttonOK->setEnabled(true);
    buttonOK->setFocus();
}

void formProgRssi::FillRssiLine(const std::string& line)
{
    if (!Acknowledged(line, "FILLRSSI")) return;
    state = kRssiIdle;
    SendEeWrite();
}

// The modem commits its EEPROM and answers "ACK" twice; a bad checksum of the
// RF part has it written again at the next time-out, three times at most.
void formProgRssi::EeWriteLine(const std::string& line)
{
    switch (eeWrite.Line(line)) {
    case EeWriteAnswer::kFirstAck:
        RestartTimer(timerResponse);
        break;
    case EeWriteAnswer::kWritten:
        timerResponse.SetEnabled(false);
        retries = kTries;
        SendPendingChanges();
        ShowMessage("The RSSI Table has been saved to EEPROM");
        Unload();
        break;
    case EeWriteAnswer::kFailed:
        timerResponse.SetEnabled(false);
        ShowMessage(EeWriteAnswer::kFailureMessage, MessageIcon::Critical);
        SendPendingChanges();
        break;
    case EeWriteAnswer::kRepeatDue:
        RestartTimer(timerResponse);
        state = kRssiChecksumRetry;
        break;
    case EeWriteAnswer::kOtherLine:
        if (IsRefusal(line)) Refused("EEWRITE");
        break;
    }
}

void formProgRssi::Refused(const char* command)
{
    timerResponse.SetEnabled(false);
    ShowMessage(std::string("ZELT Refused ") + command + "!");
}

// --- time-outs ---

void formProgRssi::timerResponse_Timer()
{
    if (!IsActiveChild()) return;
    timerResponse.SetEnabled(false);
    switch (state) {
    case kRssiInit:
        ResendOrGiveUp("INITRSSI", "INITRSSI");
        break;
    case kRssiSample:
        buttonOK->setEnabled(false);
        ResendOrGiveUp(SampleCommand(shownLevel), "SAMPLERSSI");
        break;
    case kRssiFill:
        ResendOrGiveUp("FILLRSSI", "FILLRSSI");
        break;
    case kRssiChecksumRetry:
        state = kRssiEeWrite;
        eeWrite.Repeat();
        RestartTimer(timerResponse);
        StepTestNumber(true);
        break;
    default: // RXT1 and EEWRITE: the window waits
        break;
    }
}

void formProgRssi::ResendOrGiveUp(const std::string& command, const char* name)
{
    if (--retries > 0) {
        SendModemCommand(command);
        RestartTimer(timerResponse);
        StepTestNumber(true);
        return;
    }
    ShowMessage(std::string("ZELT Not Responding to ") + name + "!");
}

} // namespace zelt
