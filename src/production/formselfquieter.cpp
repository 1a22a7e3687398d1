/*
 * Sweeps the modem's receiver from a start to a stop frequency, reads the RSSI at each stop and
 * lists the stops whose reading reaches the trigger level. The sweep is a loop driven by replies
 * and timers: a frequency command goes out, its "ACK" starts a delay, the delay's tick asks for
 * the RSSI, and the reading either sends the next frequency or ends the sweep with a report
 * appended to a file. Text lines and reply records arrive by separate handlers but meet in
 * TakeReading. `state` says which reply is awaited, so it must be set with every command, and the
 * response timer resends whichever command that state stands for.
 */
#include "production/formselfquieter.h"

#include "comm/classcomm.h"
#include "comm/rxtables.h"
#include "comm/textcommands.h"
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "core/messageservice.h"
#include "core/reportfile.h"
#include "core/saturate.h"
#include "core/textutil.h"
#include "model/conversions.h"
#include "model/diagconv.h"
#include "model/quietersweep.h"
#include "model/rangetables.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/linetext.h"
#include "valtrix/valtrix.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelt {

namespace {
// Counts resends, not sends. From `retries` at 0, a silent modem gets the command once and then
// three more times; the fourth time-out finds `retries` at 3 and gives up.
constexpr int16_t kTries = 3;
constexpr int32_t kCommandTxMode = 1;
// Serves both as the model number shown on loading and as the text whose width sets the minimum
// width of the two number boxes.
constexpr const char* kDesignNumber = "XXXXXXXXXXXXXXXXXXXX";
constexpr const char* kStepRefused = "The Step Size must be a number of at least 0.001 kHz.";

constexpr BoxDesign kFrequencyBox{.numType = RadioFrequency, .numMin = 100, .numMax = 999, .maxLength = 10,
                                  .numFormat = "0.000000", .stepUpDn = 0, .stepPageUpDn = 0, .stepCtrlUpDn = 0,
                                  .stepCtrlPageUpDn = 0};
// The box scales its entry as if it were MHz, while the user types kHz, so NumVal() comes out a
// thousand times the step in hertz. An entry of 2.5 reads as 2,500,000, which buttonStart_Click
// divides by 1000 to get 2500 Hz.
constexpr BoxDesign kStepBox{.numType = RadioFrequency, .numMin = 1, .numMax = 999, .maxLength = 10,
                             .numFormat = "0.0000", .stepUpDn = 0, .stepPageUpDn = 0, .stepCtrlUpDn = 0,
                             .stepCtrlPageUpDn = 0};
// Volts for the modems that answer with text, dBm for those that answer with
// a reply record: two decimals, up to 5 V.
constexpr BoxDesign kTriggerBox{.numType = SignedUserFloat, .numMin = -130, .numMax = 5, .maxLength = 11,
                                .numFormat = "0.00", .text = "0"};

// The box's value in hertz, as a whole number.
int64_t WholeHertz(const Valtrix* box) { return SaturatingCast<int64_t>(std::nearbyint(box->NumVal())); }

// A frequency as the modem's commands and the labels take it.
int32_t AsLong(int64_t hz) { return SaturatingCast<int32_t>(static_cast<double>(hz)); }
} // namespace

// Builds and wires the controls once. Values that must be fresh at each opening belong in
// Form_Load or LoadSteps, because a later opening does not run this again.
formSelfQuieterZELT::formSelfQuieterZELT()
{
    setObjectName(QStringLiteral("formSelfQuieterZELT"));
    SetCaption(QStringLiteral("ZELT Self Quieter Search"));

    textStartFreq = NewNumberBox(this, QStringLiteral("textStartFreq"), kFrequencyBox);
    textStopFreq = NewNumberBox(this, QStringLiteral("textStopFreq"), kFrequencyBox);
    textStepSize = NewNumberBox(this, QStringLiteral("textStepSize"), kStepBox);
    textTriggerLevel = NewNumberBox(this, QStringLiteral("textTriggerLevel"), kTriggerBox);
    textTriggerLevel->setToolTip(QStringLiteral("Volts for replies in text, dBm for reply records"));
    for (Valtrix* box : {textStartFreq, textStopFreq, textStepSize, textTriggerLevel}) {
        box->setMinimumWidth(100);
        MakeDragBox(box);
    }
    textModelNumber = new QLineEdit(this);
    textModelNumber->setObjectName(QStringLiteral("textModelNumber"));
    textSerialNumber = new QLineEdit(this);
    textSerialNumber->setObjectName(QStringLiteral("textSerialNumber"));
    for (QLineEdit* box : {textModelNumber, textSerialNumber}) {
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QLatin1String(kDesignNumber)) + 12);
        // The report file takes them one byte a character.
        AcceptLineCharactersOnly(box);
    }

    auto* settings = new QGridLayout;
    const auto addBox = [&](int row, const char* caption, Valtrix* box, const char* unit) {
        settings->addWidget(NewBuddyLabel(this, caption, BuddyOf(box)), row, 0);
        settings->addWidget(box, row, 1);
        settings->addWidget(NewCaption(this, unit), row, 2);
    };
    addBox(0, "St&art Frequency:", textStartFreq, "MHz");
    addBox(1, "St&op Frequency:", textStopFreq, "MHz");
    addBox(2, "Step Si&ze:", textStepSize, "kHz");
    addBox(3, "&Trigger Level:", textTriggerLevel, "V / dBm");
    settings->setColumnMinimumWidth(3, 16);
    settings->addWidget(NewBuddyLabel(this, "&Model Number:", textModelNumber), 0, 4);
    settings->addWidget(textModelNumber, 0, 5);
    settings->addWidget(NewBuddyLabel(this, "Seria&l Number:", textSerialNumber), 1, 4);
    settings->addWidget(textSerialNumber, 1, 5);

    textMainResults = new QPlainTextEdit(this);
    textMainResults->setObjectName(QStringLiteral("textMainResults"));
    textMainResults->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    textMainResults->setLineWrapMode(QPlainTextEdit::NoWrap);
    textMainResults->setMinimumHeight(120);
    resultsView = std::make_unique<PlainTextBoxView>(textMainResults);

    frameDiagnostics = NewNamedFrame(this, "frameDiagnostics", "Diagnostics");
    labelRxFreq = NewValueLabel(frameDiagnostics, "labelRxFreq", "0.000000 MHz");
    labelRssiVolts = NewValueLabel(frameDiagnostics, "labelRssiVolts", "0.0 V");
    labelRssiDBM = NewValueLabel(frameDiagnostics, "labelRssiDBM", "0 dBm");
    labelMainCount = NewValueLabel(frameDiagnostics, "labelMainCount", "0");
    labelRxFreq->setMinimumWidth(labelRxFreq->fontMetrics().horizontalAdvance(QStringLiteral("000.000000 MHz")));
    // Measured with a dBm text although the label starts in volts: RxSRecordData writes dBm into
    // this same label.
    labelRssiVolts->setMinimumWidth(labelRssiVolts->fontMetrics().horizontalAdvance(QStringLiteral("-000 dBm")));
    auto* diagnostics = new QGridLayout(frameDiagnostics);
    diagnostics->addWidget(NewCaption(frameDiagnostics, "Rx Frequency:"), 0, 0);
    diagnostics->addWidget(labelRxFreq, 0, 1, 1, 2);
    diagnostics->addWidget(NewCaption(frameDiagnostics, "Rx RSSI:"), 1, 0);
    diagnostics->addWidget(labelRssiVolts, 1, 1);
    diagnostics->addWidget(labelRssiDBM, 1, 2);
    diagnostics->addWidget(NewCaption(frameDiagnostics, "Quieters Found:"), 2, 0);
    diagnostics->addWidget(labelMainCount, 2, 1);
    diagnostics->setColumnStretch(3, 1);

    panelPercent = new QProgressBar(this);
    panelPercent->setObjectName(QStringLiteral("panelPercent"));
    panelPercent->setRange(0, 100);
    panelPercent->setValue(0);

    buttonStart = new QPushButton(QStringLiteral("&Start"), this);
    buttonStart->setObjectName(QStringLiteral("buttonStart"));
    buttonStart->setDefault(true);
    buttonPause = new QPushButton(QStringLiteral("&Pause"), this);
    buttonPause->setObjectName(QStringLiteral("buttonPause"));
    buttonReset = new QPushButton(QStringLiteral("&Reset"), this);
    buttonReset->setObjectName(QStringLiteral("buttonReset"));
    buttonReset->setEnabled(false);
    buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    connect(buttonStart, &QPushButton::clicked, this, [this] { buttonStart_Click(); });
    connect(buttonPause, &QPushButton::clicked, this, [this] { buttonPause_Click(); });
    connect(buttonReset, &QPushButton::clicked, this, [this] { buttonReset_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {buttonStart, buttonPause, buttonReset, buttonClose}) buttons->addWidget(button);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(settings);
    layout->addSpacing(6);
    layout->addWidget(NewCaption(this, "Receiver Self Quieters"));
    layout->addWidget(textMainResults, 1);
    layout->addWidget(frameDiagnostics);
    layout->addWidget(panelPercent);
    layout->addLayout(buttons);

    timerDelay.SetOnTimer([this] { timerDelay_Timer(); });
    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
}

// --- life of the window ---

void formSelfQuieterZELT::Form_Load()
{
    ChildForm::Form_Load();
    // A sweep begins only with Start: one left running at the last closing is
    // over, so that neither timer's first tick carries it on.
    state = kSqIdle;
    // With the request flag off and the state idle, the first tick of each timer enabled below
    // just switches that timer off.
    rssiRequest = false;
    paused = false;
    results.clear();
    currentFrequency = 0;
    // Controls last for the whole run: back to their design values.
    textMainResults->clear();
    // Set here and not in LoadSteps, so Reset keeps the model number the user typed while the
    // serial number goes back to "0".
    textModelNumber->setText(QLatin1String(kDesignNumber));
    labelRxFreq->setText(QStringLiteral("0.000000 MHz"));
    labelRssiVolts->setText(QStringLiteral("0.0 V"));
    labelRssiDBM->setText(QStringLiteral("0 dBm"));
    labelMainCount->setText(QStringLiteral("0"));
    panelPercent->setValue(0);
    buttonReset->setEnabled(false);
    LoadSteps();
    timerDelay.SetEnabled(true);
    timerResponse.SetEnabled(true);
}

// The part of loading that Reset repeats: port settings, reply registrations and the default sweep
// values. It leaves `state`, the results and the timers to its callers.
void formSelfQuieterZELT::LoadSteps()
{
    retries = 0;
    StepTestNumber(false);
    classComm& port = PrimaryPort();
    port.OverrideHandshaking(kCommandTxMode, false, 0);
    port.OverrideSettings(9600, false, 8, 1, "n");
    port.SetDtrSignal(true);
    // Both kinds of reply are registered because a modem may answer the RSSI request with a text
    // line or with a record. Form_Unload must undo both.
    port.RegisterForRxCrLf(*this, false);
    port.RegisterForSRecord(*this, false);
    serialNumberText = "0";
    textSerialNumber->setText(Latin1(serialNumberText));
    // The defaults in the PC's own number form, as the boxes show numbers.
    const std::string& point = LocaleDecimalSeparator;
    textStartFreq->SetText(Latin1("150" + point + "000"));
    textStopFreq->SetText(Latin1("174" + point + "000"));
    // The step is shown in kHz: 2500 Hz gives 2.5, written with the PC's decimal separator.
    textStepSize->SetText(Latin1(NumberText(2500.0 / 1000, point)));
    // This default of 0.70 is meant for readings in volts. A modem answering with records gives
    // negative dBm values such as -95, which never reach it, so the level has to be entered in dBm
    // for those.
    textTriggerLevel->SetText(Latin1("0" + point + "70"));
}

void formSelfQuieterZELT::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    // A refused close must leave the timers and registrations alone, or a sweep in progress would
    // stop while its window stays open.
    if (cancel) return;
    timerDelay.SetEnabled(false);
    timerResponse.SetEnabled(false);
    PrimaryPort().DeRegisterForRxCrLf(*this);
    PrimaryPort().DeRegisterForSRecord(*this);
    // The next load starts with no results: what the last sweep found goes now.
    textMainResults->clear();
    results = {};
}

void formSelfQuieterZELT::Form_Activate()
{
    ForcePrimaryPortFormat();
    // Tries are renewed only when idle. Switching windows in mid-sweep therefore does not give the
    // command in flight extra resends.
    if (state == kSqIdle) retries = 0;
}

bool formSelfQuieterZELT::Form_KeyDown(QKeyEvent* event)
{
    if (PressDialogButton(event, buttonStart, buttonPause)) return true;
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0) return false;
    // Plain F7 in engineer mode switches the RSSI request. With it off, timerDelay_Timer returns
    // before asking, so the sweep holds at the frequency last acknowledged. Start and Reset switch
    // it on again.
    if (event->key() == Qt::Key_F7 && EngineerMode) {
        rssiRequest = !rssiRequest;
        return true;
    }
    return false;
}

// --- commands ---

void formSelfQuieterZELT::sendZeltRxFreq(int64_t rxFreq)
{
    // Only sends. The callers set `state` and restart the response timer, which lets a resend use
    // the same method without disturbing either.
    PrimaryPort().SendString("SET RX_FREQ1 " + ModemMhz(AsLong(rxFreq)) + "\r", kCommandTxMode);
}

void formSelfQuieterZELT::sendZeltRssiRequest() { PrimaryPort().SendString("RSSI\r", kCommandTxMode); }

void formSelfQuieterZELT::StartSweep()
{
    currentFrequency = startFrequency;
    SendSweepFrequency();
}

// Used for the first frequency and for each later one. Setting `state` makes RxCrLfData accept the
// "ACK", and the restarted timer covers the case where none comes.
void formSelfQuieterZELT::SendSweepFrequency()
{
    sendZeltRxFreq(currentFrequency);
    state = kSqFrequency;
    RestartTimer(timerResponse);
}

// --- buttons ---

void formSelfQuieterZELT::buttonStart_Click()
{
    // A step under a hertz would never move the sweep on.
    const double stepHz = textStepSize->NumVal() / 1000;
    // Written as a negated comparison so that a value that is not a number is refused as well. An
    // entry of 0.001 kHz gives exactly 1 Hz and passes.
    if (!(stepHz >= 1)) {
        ShowMessage(kStepRefused, MessageIcon::Exclamation);
        return;
    }
    buttonReset->setEnabled(false);
    textMainResults->clear();
    rssiRequest = true;
    paused = false;
    results.clear();
    labelMainCount->setText(QStringLiteral("0"));
    startMoment = CurrentWallClock().Now();
    startTimeText = CurrentWallClock().GeneralDateText(startMoment);
    // The boxes are read once, here. Changing the range, step or trigger during a sweep has no
    // effect until the next Start.
    startFrequency = WholeHertz(textStartFreq);
    stopFrequency = WholeHertz(textStopFreq);
    span = stopFrequency - startFrequency;
    step = static_cast<float>(stepHz);
    trigger = static_cast<float>(textTriggerLevel->NumVal());
    StartSweep();
}

// A toggle, also called by timerResponse_Timer when the modem stays silent. `currentFrequency` is
// kept, so the second press sends the interrupted frequency again and its reading is taken afresh.
void formSelfQuieterZELT::buttonPause_Click()
{
    if (paused) {
        ResetSweepState();
        paused = false;
        buttonReset->setEnabled(false);
        sendZeltRxFreq(currentFrequency);
        state = kSqFrequency;
        RestartTimer(timerResponse);
        return;
    }
    paused = true;
    // This state matches neither branch of RxCrLfData and fails the check in RxSRecordData, so a
    // reply arriving under it is ignored.
    state = kSqPaused;
    buttonReset->setEnabled(true);
    timerResponse.SetEnabled(false);
}

void formSelfQuieterZELT::buttonReset_Click()
{
    Move(formLeft, formTop);
    LoadSteps();
    textMainResults->clear();
    rssiRequest = true;
    paused = false;
    results.clear();
    labelRxFreq->clear();
    labelRssiVolts->clear();
    labelMainCount->setText(QStringLiteral("0"));
    panelPercent->setValue(0);
    ResetSweepState();
}

void formSelfQuieterZELT::buttonClose_Click() { Unload(); }

// --- replies ---

void formSelfQuieterZELT::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    if (state == kSqFrequency) {
        // Any other line is passed over with the response timer still running, so the frequency
        // command is sent again if no "ACK" follows.
        if (line != "ACK" || paused) return;
        timerResponse.SetEnabled(false);
        // The delay separates the retune from the RSSI request. `state` stays at kSqFrequency
        // meanwhile, so a second "ACK" merely starts the delay over.
        RestartTimer(timerDelay);
        retries = 0;
        labelRxFreq->setText(Latin1(FormatMhzUnit(AsLong(currentFrequency))));
    } else if (state == kSqRssi) {
        // Any line shows that the modem is answering, so the tries are renewed before the line is
        // parsed. One without a reading leaves the timer running, and the request goes out again.
        retries = 0;
        const std::optional<float> volts = RssiVoltsReading(line);
        if (!volts) return;
        timerResponse.SetEnabled(false);
        labelRssiVolts->setText(Latin1(FixedText(*volts, 2) + " V"));
        TakeReading(*volts);
    }
}

void formSelfQuieterZELT::RxSRecordData(int16_t rxSRecordIndex)
{
    // Records are taken only while an RSSI reply is awaited, and the index is checked against the
    // table before it is used.
    if (state != kSqRssi || rxSRecordIndex < 0 || rxSRecordIndex >= kRxTableSize) return;
    const RxSRecord& record = RxSRecordTable[static_cast<size_t>(rxSRecordIndex)];
    if (record.letter != 'R' || record.type != 8) return;
    const int16_t raw = record.data[0];
    labelRssiVolts->setText(Latin1(FormatNegRssiText(raw)));
    // The record holds the level without its sign: a raw 95 becomes -95 dBm, which counts as a
    // quieter at a trigger of -100 but not at -90. The response timer needs no stop here, since
    // TakeReading leads either to its restart or to CompleteSweep, which stops it.
    TakeReading(-static_cast<float>(raw));
}

// The common end of both reply paths. The caller must have written the RSSI label first, because
// the result line is put together from the labels and not from `value`.
void formSelfQuieterZELT::TakeReading(float value)
{
    // A reading equal to the trigger counts as a quieter.
    if (value >= trigger) {
        // The labels hold the readings as this window writes them.
        const std::string entry = LineBytes(labelRxFreq->text()).value_or(std::string()) + "     " +
                                  LineBytes(labelRssiVolts->text()).value_or(std::string()) + "     " +
                                  LineBytes(labelRssiDBM->text()).value_or(std::string());
        results.push_back(entry);
        AppendTextNormalised(*resultsView, entry + "\r\n", false, true);
        labelMainCount->setText(QString::number(static_cast<qulonglong>(results.size())));
    }
    currentFrequency = NextSweepFrequency(currentFrequency, step);
    // When no percentage can be given, the bar keeps its last position.
    if (const std::optional<int32_t> percent = SweepPercent(currentFrequency, startFrequency, span))
        panelPercent->setValue(*percent);
    // The stop frequency itself is measured. The test comes after the reading, so the start
    // frequency is measured even when the stop lies below it.
    if (currentFrequency <= stopFrequency) {
        state = kSqIdle;
        SendSweepFrequency();
    } else {
        CompleteSweep();
    }
}

// The sweep is over before the report and the message: a reply or a tick
// that comes while the message is open finds nothing in flight.
void formSelfQuieterZELT::CompleteSweep()
{
    state = kSqIdle;
    timerResponse.SetEnabled(false);
    // Written before the message opens, so that the file the message names has already been dealt
    // with when the user reads it.
    WriteQuietersReport();
    ShowMessage("Self Quieter Test is Complete, look in 'Quieters.txt' for results", MessageIcon::Information,
                MessageButtons::Ok, "Test Complete");
    buttonReset->setEnabled(true);
}

// A report that cannot be written is skipped without a message.
void formSelfQuieterZELT::WriteQuietersReport()
{
    // The model and serial numbers are read now, so they can still be typed while the sweep runs;
    // the start time was fixed at Start. The elapsed time includes pauses, since pausing does not
    // touch `startMoment`.
    QuietersReport report;
    report.startTimeText = startTimeText;
    report.modelNumber = LineBytes(textModelNumber->text()).value_or(std::string());
    report.serialNumber = LineBytes(textSerialNumber->text()).value_or(std::string());
    report.results = results;
    report.elapsedSeconds = SecondsBetween(startMoment, CurrentWallClock().Now());
    // Appending keeps the reports of earlier sweeps in the same file.
    AppendToFile(ProgramFolder() + "/" + kQuietersFileName, QuietersReportText(report));
}

// --- timers ---

void formSelfQuieterZELT::timerDelay_Timer()
{
    timerDelay.SetEnabled(false);
    if (!rssiRequest) return;
    // When another window is active the request is not sent, but the state still moves on. The
    // response timer then keeps checking and sends the request once this window is active again.
    if (IsActiveChild()) sendZeltRssiRequest();
    state = kSqRssi;
    RestartTimer(timerResponse);
}

void formSelfQuieterZELT::timerResponse_Timer()
{
    timerResponse.SetEnabled(false);
    // A tick while idle or paused has no command to repeat, and the timer stays off.
    if (state != kSqFrequency && state != kSqRssi) return;
    // Waiting for the window to become active uses up no tries: the timer is simply set again.
    if (!IsActiveChild()) {
        timerResponse.SetEnabled(true);
        return;
    }
    if (retries >= kTries) {
        ShowMessage(state == kSqFrequency ? "ZELT not responding to Rx Frequency Change Request"
                                          : "ZELT not responding to RSSI Request",
                    MessageIcon::Critical, MessageButtons::Ok, "Error");
        // Giving up pauses the sweep instead of ending it, so the results so far and the current
        // frequency are kept and Reset becomes available.
        buttonPause_Click();
        return;
    }
    // `state` tells which command went unanswered, and only that one is repeated. It does not
    // change here, so the reply is handled just as a first answer would be.
    if (state == kSqFrequency)
        sendZeltRxFreq(currentFrequency);
    else
        sendZeltRssiRequest();
    ++retries;
    StepTestNumber(true);
    timerResponse.SetEnabled(true);
}

} // namespace zelt
