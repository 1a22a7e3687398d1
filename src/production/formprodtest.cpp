/*
 * Runs the production test of a modem, sending one command at a time and keeping in `state` which
 * reply is awaited. Form_Activate drives the start in steps: switch the unit to its test code,
 * read its parameters, then send the frequency offset, whose acknowledgement selects a channel or
 * frequency pair. RxCrLfData interprets reply lines by `state`, and Acknowledged starts the
 * follow-up command or calls ProcessPendingChanges. A change made while a command is in flight
 * sets a flag in `pending` and goes out from there. commandsReady holds the pair, channel, offset
 * and Tx time senders back, and timerResponse handles silence.
 */
#include "production/formprodtest.h"

#include "comm/classcomm.h"
#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "core/saturate.h"
#include "core/textutil.h"
#include "model/conversions.h"
#include "model/interpolation.h"
#include "model/rangetables.h"
#include "model/transceiverrecord.h"
#include "programming/formswmode.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

constexpr int kResponseIntervalMs = 500;
constexpr int kEeWriteRepeatMs = 2000;
constexpr int kTxTimeDesign = 1;
constexpr int kMidPairIndex = 1;
constexpr int kFreqPairEntry = 0;        // comboChannel: the test pairs, not a channel
constexpr int kToneModeIndex = 3;        // comboTransmitMode: "1200 Hz Tone"

constexpr BoxDesign kToneBox{.numType = UserDecimal, .numMin = 0, .numMax = 1200, .maxLength = 4, .text = "0",
                             .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 100};
constexpr BoxDesign kDirectDacBox{.numType = SignedUserDecimal, .numMin = -128, .numMax = 255, .maxLength = 4,
                                  .text = "0", .stepUpDn = 1, .stepPageUpDn = 10};

// The callers test the result for null: without a code switch window, for example, CloseHandling
// unloads at once instead of asking for the application code.
formSWMode* CodeSwitchWindow() { return FindProgramWindow<formSWMode>(); }
formParmsGetCurrent* ParmsReader() { return FindProgramWindow<formParmsGetCurrent>(); }

} // namespace

// The link callbacks and the timers come back into this object through a captured pointer, which
// is why the destructor stops linkTopic before the members go. The timers get their handlers here
// but are started elsewhere: timerDiagnostics by Form_Load, timerResponse by the senders.
formProdTest::formProdTest()
    : ddeLink([this](const std::string& text) { DdeDstText(text, 0); }),
      linkTopic(
          *this, [this](const std::string& command, int64_t conversation) { return LinkExecute(command, conversation); },
          [this](int64_t conversation) { LinkClose(conversation); })
{
    setObjectName(QStringLiteral("formProdTest"));
    SetCaption(QStringLiteral("Production Test"));
    SetPositionIn16Bits(true);

    auto* left = new QVBoxLayout;
    left->addWidget(BuildSettings());
    left->addWidget(BuildAdjustments());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(BuildDiagnostics());
    right->addWidget(BuildKeyHelp());
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    labelDdeDst = NewValueLabel(this, "labelDdeDst", "Destination");
    labelDdeSrc = NewValueLabel(this, "labelDdeSrc", "Source");
    labelTest = NewValueLabel(this, "labelTest", "");
    for (QLabel* label : {labelDdeDst, labelDdeSrc, labelTest}) label->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
    timerDiagnostics.SetOnTimer([this] { timerDiagnostics_Timer(); });
}

formProdTest::~formProdTest()
{
    linkTopic.Stop();
    // The reader asked last may still hold this window as a client, so it is told to forget it;
    // otherwise it could call UpdateParms on a destroyed window.
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
}

QWidget* formProdTest::BuildSettings()
{
    auto* panel = new QWidget(this);
    comboRadioType = NewDropDown(panel, QStringLiteral("comboRadioType"));
    comboRadioRange = NewDropDown(panel, QStringLiteral("comboRadioRange"));
    comboFreqPair = NewDropDown(panel, QStringLiteral("comboFreqPair"), {{"LOW", 0}, {"MID", 1}, {"HIGH", 2}});
    // The position in the list gives the channel: SendChannelSelect subtracts 1, so entry 0, "Freq
    // Pair", becomes -1 and the entry "3" becomes channel index 2. Reordering the entries would
    // select other channels.
    comboChannel = NewDropDown(panel, QStringLiteral("comboChannel"),
                               {{"Freq Pair", 8}, {"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4}, {"6", 5},
                                {"7", 6}, {"8", 7}});
    comboFreqOffset = NewFreqOffsetDropDown(panel);
    // SendPairTestNow sends the entry's position as the transmit mode, and kToneModeIndex is a
    // position too, so the order of the entries matters beyond the display.
    comboTransmitMode = NewDropDown(panel, QStringLiteral("comboTransmitMode"),
                                    {{"No Modulation", 0},
                                     {"Random Data", 0},
                                     {"100 Hz Tone", 100},
                                     {"1200 Hz Tone", 1200},
                                     {"User Defined Tone", 0}});
    textTestToneFreq = NewNumberBox(panel, QStringLiteral("textTestToneFreq"), kToneBox);
    textTestToneFreq->setMaximumWidth(std::max(textTestToneFreq->minimumSizeHint().width(), 80));
    scrollTxTime = NewScroll(panel, "scrollTxTime", 0, 99, 5, kTxTimeDesign);
    // The Tx time changes when the thumb is let go; while it is dragged only
    // the label follows it.
    scrollTxTime->setTracking(false);
    scrollTxTime->setMinimumWidth(120);
    labelTxTime = NewValueLabel(panel, "labelTxTime", "1 S");
    labelTxTime->setMinimumWidth(labelTxTime->fontMetrics().horizontalAdvance(QStringLiteral("99 S")) + 4);
    textTxFreq = NewNumberBox(panel, QStringLiteral("textTxFreq"), kTestFrequencyBoxDesign);
    textRxFreq = NewNumberBox(panel, QStringLiteral("textRxFreq"), kTestFrequencyBoxDesign);
    for (Valtrix* box : {textTxFreq, textRxFreq}) {
        box->SetLocked(true);
        MakeDragSource(box);
    }

    // The handlers are connected after the fixed lists have been filled, so building the panel
    // does not run them.
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this] { comboRadioType_Click(); });
    connect(comboFreqPair, &QComboBox::currentIndexChanged, this, [this] { comboFreqPair_Click(); });
    connect(comboChannel, &QComboBox::currentIndexChanged, this, [this] { comboChannel_Click(); });
    connect(comboFreqOffset, &QComboBox::currentIndexChanged, this, [this] { comboFreqOffset_Click(); });
    connect(comboTransmitMode, &QComboBox::currentIndexChanged, this, [this] { comboTransmitMode_Click(); });
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this] { scrollTxTime_Change(); });
    connect(scrollTxTime, &QScrollBar::sliderMoved, this,
            [this](int value) { labelTxTime->setText(Latin1(DecimalText(value) + " S")); });

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(NewBuddyLabel(panel, "Ra&dio:", comboRadioType), 0, 0);
    grid->addWidget(comboRadioType, 0, 1);
    grid->addWidget(NewBuddyLabel(panel, "Ran&ge:", comboRadioRange), 0, 2);
    grid->addWidget(comboRadioRange, 0, 3, 1, 2);
    grid->addWidget(NewBuddyLabel(panel, "Fre&q Pair:", comboFreqPair), 1, 0);
    grid->addWidget(comboFreqPair, 1, 1);
    grid->addWidget(NewBuddyLabel(panel, "C&hannel:", comboChannel), 1, 2);
    grid->addWidget(comboChannel, 1, 3, 1, 2);
    grid->addWidget(NewBuddyLabel(panel, "&Freq Offset:", comboFreqOffset), 2, 0);
    grid->addWidget(comboFreqOffset, 2, 1);
    grid->addWidget(NewBuddyLabel(panel, "Tx Mo&de:", comboTransmitMode), 3, 0);
    grid->addWidget(comboTransmitMode, 3, 1);
    auto* tone = new QHBoxLayout;
    tone->addWidget(textTestToneFreq);
    tone->addWidget(new QLabel(QStringLiteral("Hz"), panel));
    tone->addStretch();
    grid->addLayout(tone, 3, 2, 1, 3);
    grid->addWidget(NewBuddyLabel(panel, "T&x Time:", scrollTxTime), 4, 0);
    grid->addWidget(scrollTxTime, 4, 1);
    grid->addWidget(labelTxTime, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("Tx Freq:"), panel), 5, 0);
    grid->addWidget(textTxFreq, 5, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rx Freq:"), panel), 5, 2);
    grid->addWidget(textRxFreq, 5, 3, 1, 2);
    return panel;
}

QGroupBox* formProdTest::BuildAdjustments()
{
    frameAdjustments = NewNamedFrame(this, "frameAdjustments", "Adjustments:");
    // The captions, the value labels below and the kAdj indexes used on optionAdjSelect share one
    // order; a new adjustment has to take the same position in each.
    static constexpr const char* kOptions[4] = {"Power Ad&j:", "Mod Flatness Ad&j:", "Front-End Ad&j:",
                                                "Tx Deviation Ad&j:"};
    labelPwrAdj = NewValueLabel(frameAdjustments, "labelPwrAdj", "0");
    labelModAdj = NewValueLabel(frameAdjustments, "labelModAdj", "0");
    labelFrontEndAdj = NewValueLabel(frameAdjustments, "labelFrontEndAdj", "0");
    labelDevAdj = NewValueLabel(frameAdjustments, "labelDevAdj", "0");
    const std::array<QLabel*, 4> values = {labelPwrAdj, labelModAdj, labelFrontEndAdj, labelDevAdj};
    auto* grid = new QGridLayout(frameAdjustments);
    for (size_t i = 0; i < optionAdjSelect.size(); ++i) {
        optionAdjSelect[i] = new QRadioButton(QString::fromLatin1(kOptions[i]), frameAdjustments);
        optionAdjSelect[i]->setObjectName(QStringLiteral("optionAdjSelect%1").arg(i));
        grid->addWidget(optionAdjSelect[i], static_cast<int>(i), 0);
        grid->addWidget(values[i], static_cast<int>(i), 1);
    }
    textDirectDac = NewNumberBox(frameAdjustments, QStringLiteral("textDirectDac"), kDirectDacBox);
    textDirectDac->setMaximumWidth(std::max(textDirectDac->minimumSizeHint().width(), 80));
    MakeDragBox(textDirectDac);
    connect(textDirectDac, &Valtrix::KeyPress, this, [this](short& keyAscii) {
        if (keyAscii == 13) buttonDirectDac_Click();
    });
    buttonDirectDac = new QPushButton(QStringLiteral("&Send"), frameAdjustments);
    buttonDirectDac->setObjectName(QStringLiteral("buttonDirectDac"));
    connect(buttonDirectDac, &QPushButton::clicked, this, [this] { buttonDirectDac_Click(); });
    auto* direct = new QHBoxLayout;
    direct->addWidget(NewBuddyLabel(frameAdjustments, "D&irect Adjust:", BuddyOf(textDirectDac)));
    direct->addWidget(textDirectDac);
    direct->addWidget(buttonDirectDac);
    direct->addStretch();
    grid->addLayout(direct, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return frameAdjustments;
}

QGroupBox* formProdTest::BuildDiagnostics()
{
    frameDiags = NewNamedFrame(this, "frameDiags", "Diagnostics:");
    comboDiagnosticSelect = NewDropDown(frameDiags, QStringLiteral("comboDiagnosticSelect"),
                                        {{"Current", 0}, {"Low", 1}, {"High", 2}});
    connect(comboDiagnosticSelect, &QComboBox::currentIndexChanged, this, [this] { comboDiagnosticSelect_Click(); });
    // The starting texts here are repeated in ResetControls, which puts them back at each load; a
    // change to one needs the same change to the other.
    labelBatteryVoltage = NewValueLabel(frameDiags, "labelBatteryVoltage", "0.0 V");
    labelTemperature = NewValueLabel(frameDiags, "labelTemperature", "0 C");
    labelRssiLevel = NewValueLabel(frameDiags, "labelRssiLevel", "-130 dBm");
    labelXcvrStatus = NewValueLabel(frameDiags, "labelXcvrStatus", "Rx'ing");
    labelSynthStatus = NewValueLabel(frameDiags, "labelSynthStatus", "Unlocked");
    labelPreambleGood = NewValueLabel(frameDiags, "labelPreambleGood", "0");
    labelPreambleTotal = NewValueLabel(frameDiags, "labelPreambleTotal", "0");
    labelPreambleDCD = NewValueLabel(frameDiags, "labelPreambleDCD", "0");
    checkDiagEn = new QCheckBox(QStringLiteral("Diag En:"), frameDiags);
    checkDiagEn->setObjectName(QStringLiteral("checkDiagEn"));
    buttonClearDiag = new QPushButton(QStringLiteral("Cle&ar"), frameDiags);
    buttonClearDiag->setObjectName(QStringLiteral("buttonClearDiag"));
    connect(buttonClearDiag, &QPushButton::clicked, this, [this] { buttonClearDiag_Click(); });
    labelTitleLevel = NewValueLabel(frameDiags, "labelTitleLevel", "RSSI");
    labelCurrentLevel = NewValueLabel(frameDiags, "labelCurrentLevel", "---- dBm");
    ProgressBar1 = new QProgressBar(frameDiags);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    auto* grid = new QGridLayout(frameDiags);
    grid->addWidget(NewBuddyLabel(frameDiags, "Se&lect:", comboDiagnosticSelect), 0, 0);
    grid->addWidget(comboDiagnosticSelect, 0, 1);
    const std::pair<const char*, QLabel*> rows[] = {
        {"Battery Voltage:", labelBatteryVoltage}, {"Temperature:", labelTemperature},
        {"RSSI Level:", labelRssiLevel},           {"XCVR Status:", labelXcvrStatus},
        {"Synth Status:", labelSynthStatus},       {"Preamble Good:", labelPreambleGood},
        {"Preamble Total:", labelPreambleTotal},   {"Preamble DCD:", labelPreambleDCD},
    };
    // Row 0 holds the selector. The eight value rows take 1 to 8, which leaves row 9 for the
    // enable box and the Clear button and row 10 for the level bar.
    int row = 1;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), frameDiags), row, 0);
        grid->addWidget(value, row++, 1);
    }
    auto* controls = new QHBoxLayout;
    controls->addWidget(checkDiagEn);
    controls->addStretch();
    controls->addWidget(buttonClearDiag);
    grid->addLayout(controls, row++, 0, 1, 2);
    auto* level = new QHBoxLayout;
    level->addWidget(labelTitleLevel);
    level->addWidget(labelCurrentLevel);
    level->addWidget(ProgressBar1, 1);
    grid->addLayout(level, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    return frameDiags;
}

QWidget* formProdTest::BuildKeyHelp()
{
    auto* panel = new QWidget(this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Pg Up/Dn:"), panel), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Adj Up/Dn x 1"), panel), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ctrl Pg Up/Dn:"), panel), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Adj Up/Dn x 10"), panel), 1, 1);
    // The keys that act; F3 and F7 do nothing and are not listed.
    int row = 2;
    for (const char* key : {"F2: Write RSSI Temp Table", "F4: Calibrate RSSI Table", "F5: Tx on Tx Frequency",
                            "F6: Rx on Rx Frequency", "F8: Write Test File to EEPROM", "F9: Get Eeprom Settings",
                            "F10: Save Settings"})
        grid->addWidget(new QLabel(QString::fromLatin1(key), panel), row++, 0, 1, 2);
    return panel;
}

// The controls' design values, set without their handlers: each load starts
// from them.
void formProdTest::ResetControls()
{
    for (QComboBox* combo : {comboRadioType, comboRadioRange}) {
        const QSignalBlocker block(combo);
        combo->clear();
    }
    for (QComboBox* combo : {comboFreqPair, comboChannel, comboFreqOffset, comboTransmitMode, comboDiagnosticSelect}) {
        const QSignalBlocker block(combo);
        // With no entry selected, the setCurrentIndex calls in Form_Load are real changes, so
        // currentIndexChanged fires and the handlers run even when the entry is the one left from
        // last time. Without this step a reopened window could skip them.
        combo->setCurrentIndex(-1);
    }
    comboFreqPair->setEnabled(true);
    ResetNumberBox(textTestToneFreq, kToneBox);
    textTestToneFreq->setEnabled(true);
    {
        // Blocked, so the reset does not count as a new Tx time. Form_Load sets the stored time
        // afterwards; if that is 1 as well, no signal comes, and the label text set below is
        // already right.
        const QSignalBlocker block(scrollTxTime);
        scrollTxTime->setValue(kTxTimeDesign);
    }
    labelTxTime->setText(QStringLiteral("1 S"));
    for (QRadioButton* option : optionAdjSelect) option->setEnabled(true);
    optionAdjSelect[kAdjPower]->setChecked(true);
    labelFrontEndAdj->setEnabled(true);
    for (QLabel* label : {labelPwrAdj, labelModAdj, labelFrontEndAdj, labelDevAdj}) label->setText(QStringLiteral("0"));
    ResetNumberBox(textDirectDac, kDirectDacBox);
    ResetNumberBox(textTxFreq, kTestFrequencyBoxDesign);
    ResetNumberBox(textRxFreq, kTestFrequencyBoxDesign);
    labelBatteryVoltage->setText(QStringLiteral("0.0 V"));
    labelTemperature->setText(QStringLiteral("0 C"));
    labelRssiLevel->setText(QStringLiteral("-130 dBm"));
    labelXcvrStatus->setText(QStringLiteral("Rx'ing"));
    labelSynthStatus->setText(QStringLiteral("Unlocked"));
    for (QLabel* label : {labelPreambleGood, labelPreambleTotal, labelPreambleDCD}) label->setText(QStringLiteral("0"));
    checkDiagEn->setChecked(true);
    labelCurrentLevel->setText(QStringLiteral("---- dBm"));
    ProgressBar1->setValue(0);
    timerResponse.SetEnabled(false);
    // An EEPROM write that was waiting to repeat may have left the interval at 2000 ms.
    timerResponse.SetInterval(kResponseIntervalMs);
}

// --- life of the window ---

void formProdTest::Form_Load()
{
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    // Each load clears what the last use of the window left behind. A stale testCodeRunning, for
    // instance, would let Form_Activate skip the code switch for a unit that has not been
    // switched.
    state = kPtIdle;
    retries = 0;
    eeWrite.Reset();
    parmsRequested = false;
    testCodeRunning = false;
    closeRequested = false;
    wasDeactivated = false;
    switchFailed = false;
    readFailed = false;
    calibrationRead = false;
    transmitting = false;
    // Nothing a closed window had queued is sent for the next unit.
    pending = {};
    // Holds the senders for pair, channel, offset and Tx time back while the controls below are
    // set. The offset and the Tx time raise their pending flag meanwhile; a pair or channel
    // selection is simply not sent.
    commandsReady = false;
    ResetControls();

    if (formSWMode* codeSwitch = CodeSwitchWindow()) codeSwitch->RegisterForCodeSwitch(this);
    PrimaryPort().RegisterForRxCrLf(*this, false);

    // Each setting runs its control's handler; none of them sends while the
    // controls are being filled: the Tx time and the offset wait until the
    // unit runs its test code.
    comboDiagnosticSelect->setCurrentIndex(0);
    comboFreqPair->setCurrentIndex(kMidPairIndex);
    pairIndex = kMidPairIndex;
    comboChannel->setCurrentIndex(kFreqPairEntry);
    scrollTxTime->setValue(TransceiverParms.TxTime);
    // An offset index the list does not have stands for no offset.
    const int offsetIndex = TransceiverParms.FreqOffset;
    comboFreqOffset->setCurrentIndex(offsetIndex >= 0 && offsetIndex < comboFreqOffset->count() ? offsetIndex : 0);
    state = kPtIdle;
    timerResponse.SetEnabled(false);
    comboTransmitMode->setCurrentIndex(kToneModeIndex);
    commandsReady = true;

    ComboChoiceList types(comboRadioType);
    FillRadioBandCombo(types);
    ComboChoiceList ranges(comboRadioRange);
    FillRadioRangeCombo(ranges, SelectedItemData(comboRadioType));
    rxBytes.fill(0);
    timerDiagnostics.SetEnabled(true);
    // No link exists when the window loads; peers find its topic from now on.
    labelTest->clear();
    linkTopic.Serve("EngTest");
}

void formProdTest::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded, `loaded` cleared
    if (cancel) return;
    timerResponse.SetEnabled(false);
    timerDiagnostics.SetEnabled(false);
    // Off the code switch window's list before it closes, so that its close
    // reports nothing to a window that is going.
    if (formSWMode* codeSwitch = CodeSwitchWindow()) {
        codeSwitch->DeRegisterForCodeSwitch(this);
        if (codeSwitch->loaded) codeSwitch->formClose();
    }
    if (askedReader != nullptr) askedReader->DeRegisterForParms(*this);
    PrimaryPort().DeRegisterForAll(*this);
    PrimaryPort().RestoreSettings(false);
    // The link back and the peers' conversations end with the window.
    linkTopic.Stop();
    ddeLink.Clear();
}

// Form_Activate reads the flag: coming back from another window asks for the test code again,
// unless the parameter reader is open.
void formProdTest::Form_Deactivate() { wasDeactivated = true; }

// Takes one step per call and relies on being called again: codeSwitchComplete and UpdateParms
// call it when their part is done and the window is active. A fresh unit passes through
// ShowCodeSwitch, then RequestCurrentParms, then SendFreqOffset.
void formProdTest::Form_Activate()
{
    if (!loaded) return;
    ForcePrimaryPortFormat();
    if (PrimaryPort().portNumber != lastPortNumber) {
        lastPortNumber = PrimaryPort().portNumber;
        parmsRequested = false;
        // Another port, another unit: nothing read of the one before is used.
        calibrationRead = false;
    }
    if (switchFailed || readFailed) {
        // The activation that the failed switch's or read's close brings: the
        // technician may close the window now; the next one asks again.
        switchFailed = false;
        readFailed = false;
        return;
    }
    const formParmsGetCurrent* reader = ParmsReader();
    const bool readerOpen = reader != nullptr && reader->loaded;
    // Without the test for the open reader, the deactivation caused by showing it would count as
    // having been elsewhere, and the switch would be asked for again in the middle of a read.
    if (!testCodeRunning || (!readerOpen && wasDeactivated)) {
        ShowCodeSwitch(ModemCode::kTestTune);
        // After the showing: the deactivation it brings does not count.
        wasDeactivated = false;
    } else if (!parmsRequested) {
        RequestCurrentParms();
    } else if (state != kPtReady) {
        SelectChannelOrPair();
    } else {
        // SendFreqOffset sends from the idle state and would queue itself in the ready state, so
        // the state is changed first. The acknowledgement of the offset then leads to the channel
        // or pair.
        state = kPtIdle;
        SendFreqOffset();
    }
}

void formProdTest::ShowCodeSwitch(int32_t code)
{
    formSWMode* codeSwitch = CodeSwitchWindow();
    if (codeSwitch == nullptr) return;
    // A switch under way keeps the code it was asked for.
    if (!codeSwitch->loaded) codeSwitch->currSwMode = code;
    codeSwitch->Open();
}

void formProdTest::codeSwitchComplete(short codeSwitched)
{
    if (!loaded) return;
    // The close is tested before the result, so a window that wants to close goes even if the
    // switch back failed. Otherwise a result other than the test code sets switchFailed, which
    // lets the next activation pass without asking again.
    if (closeRequested) {
        Unload();
        return;
    }
    if (codeSwitched != ModemCode::kTestTune) {
        switchFailed = true;
        return;
    }
    switchFailed = false;
    testCodeRunning = true;
    state = kPtReady;
    if (IsActiveChild()) Form_Activate();
}

void formProdTest::RequestCurrentParms()
{
    formParmsGetCurrent* reader = PrepareCurrentParmsRead(*this, kCurrImageAndConfig);
    if (reader == nullptr) return;
    askedReader = reader;
    // The state and the request flag are set before the reader appears, so an activation brought
    // about by showing it does not start a second read.
    state = kPtReadingParms;
    parmsRequested = true;
    reader->Show();
}

void formProdTest::UpdateParms(bool parmsWereFound)
{
    if (!parmsWereFound || state != kPtReadingParms) {
        // Nothing of this unit was taken: the next activation reads again,
        // and until then no test or adjustment works on the calibration
        // read from another unit.
        parmsRequested = false;
        calibrationRead = false;
        commandsReady = false;
        readFailed = true;
        // With commandsReady false, a queued pair or channel selection is dropped here, while a
        // queued Tx time or offset queues itself again and waits for a successful read.
        ProcessPendingChanges();
        return;
    }
    readFailed = false;
    // Lowered while the options and values change, so a handler that runs meanwhile sends nothing
    // through the senders that test it; raised again once the new values are shown.
    commandsReady = false;
    const int pair = SelectedPair();
    // The parameters are copied because SendPairTestNow goes on using them after this call; a
    // later change to UnitParms does not alter the test frequencies.
    unitParmsCopy = UnitParms;
    const EepromParmsRecord& unit = unitParmsCopy.Eeprom;
    adjustValues.RadioType = unit.RadioType;
    adjustValues.RadioRange = unit.RadioRange;
    // The sum is made in double and then fitted to int32_t, so a frequency near the limit cannot
    // overflow: 2147483600 plus 1000 gives 2147483647.
    adjustValues.TxHz = SaturatingCast<int32_t>(static_cast<double>(unit.TxFrequency[static_cast<size_t>(pair)]) +
                                                offsetHz);
    adjustValues.RxHz = SaturatingCast<int32_t>(static_cast<double>(unit.RxFrequency[static_cast<size_t>(pair)]) +
                                                offsetHz);
    // The UHF board has no front-end adjustment.
    const bool frontEnd = unit.RadioType != 0;
    optionAdjSelect[kAdjFrontEnd]->setEnabled(frontEnd);
    labelFrontEndAdj->setEnabled(frontEnd);
    optionAdjSelect[frontEnd ? kAdjFrontEnd : kAdjModBalance]->setChecked(true);
    ComputeAdjustValues(adjustValues, unit);
    calibrationRead = true;
    ShowAdjustValues();
    commandsReady = true;
    state = kPtReady;
    if (IsActiveChild()) Form_Activate();
}

// --- the queue of pending changes ---

// Back to idle, then the first queued change that can go; each sender queues
// itself again while a command is in flight, so the rest follow one at a time
// as each command completes.
void formProdTest::ProcessPendingChanges()
{
    state = kPtIdle;
    // Each flag is cleared before its sender runs, because the sender sets it again if it has to
    // wait. With a pair and an offset queued, the pair goes out and changes the state,
    // SendFreqOffset then finds the unit busy and sets pending.offset again, and the
    // acknowledgement of the pair brings control back here for the offset.
    if (pending.pair) {
        pending.pair = false;
        SendFreqPairTest();
    }
    if (pending.channel) {
        pending.channel = false;
        SendChannelSelect();
    }
    if (pending.txTime) {
        pending.txTime = false;
        ChangeTxTime();
    }
    if (pending.offset) {
        pending.offset = false;
        SendFreqOffset();
    }
    if (pending.eeWrite) {
        pending.eeWrite = false;
        SendEeWrite();
    }
    // The close does not wait its turn: it runs even when a sender above has just started a
    // command, and it drops that command with the rest of the queue.
    if (pending.close) {
        pending.close = false;
        CloseHandling();
    }
}

// --- the senders ---

// A new command with its resends counted afresh: the response timer is
// stopped while it goes out and started after it.
template <typename Send>
void formProdTest::SendTimed(ProdTestState newState, Send send)
{
    timerResponse.SetEnabled(false);
    state = newState;
    // TimeOutResend calls the send function itself and not SendTimed; going through this reset
    // would give a silent unit endless resends.
    retries = 0;
    send();
    timerResponse.SetEnabled(true);
}

void formProdTest::SendFreqPairTest()
{
    if (!commandsReady) return;
    if (state == kPtIdle) {
        // An inactive window sends nothing and queues nothing; Form_Activate selects the channel
        // or pair again when it gets to that step.
        if (IsActiveChild()) SendPairTestNow();
        return;
    }
    // Both states lead to a fresh selection by way of Form_Activate and the offset, so one queued
    // here could go out twice.
    if (state == kPtReadingParms || state == kPtReady) return;
    pending.pair = true;
}

// Sends the pair test without looking at the state, which the callers have checked. retries is not
// reset, because timerResponse_Timer also resends through this method and counts the tries.
void formProdTest::SendPairTestNow()
{
    const size_t pair = static_cast<size_t>(SelectedPair());
    adjustValues.RadioType = SelectedItemData(comboRadioType);
    adjustValues.RadioRange = SelectedItemData(comboRadioRange);
    adjustValues.TxHz =
        SaturatingCast<int32_t>(static_cast<double>(unitParmsCopy.Eeprom.TxFrequency[pair]) + offsetHz);
    adjustValues.RxHz =
        SaturatingCast<int32_t>(static_cast<double>(unitParmsCopy.Eeprom.RxFrequency[pair]) + offsetHz);
    ShowTestFrequencies();
    // A test pair has its own calibration entry, so the adjustments are looked up by pair index;
    // SendChannelSelect has to interpolate them for a channel's frequency.
    adjustValues.FrontEndAdjValue = adjustValues.FrontEndAdj[pair];
    adjustValues.ModAdjValue = adjustValues.ModAdj[pair];
    adjustValues.PowerAdjValue = adjustValues.PowerAdj[pair];
    adjustValues.DeviationAdjValue = adjustValues.DeviationAdj[pair];
    adjustValues.AdjustWord = transmitting ? -1 : 0;
    adjustValues.SavedRxHz = transmitting ? adjustValues.TxHz : adjustValues.RxHz;

    timerResponse.SetEnabled(false);
    int16_t mode = static_cast<int16_t>(std::max(0, comboTransmitMode->currentIndex()));
    const double tone = textTestToneFreq->NumVal();
    // Rounded and held between 0 and 1200, which fits int16_t: 440.4 goes out as 440, 1500 as
    // 1200, and a value that is not finite as 0.
    const auto toneHz = static_cast<int16_t>(std::isfinite(tone) ? std::clamp(std::nearbyint(tone), 0.0, 1200.0) : 0);
    SendRxTxTestCommand(static_cast<int16_t>(pair), transmitting, mode, toneHz);
    timerResponse.SetEnabled(true);
    state = kPtPairTest;
    pending.pair = false;
}

void formProdTest::SendChannelSelect()
{
    if (!commandsReady) return;
    if (state == kPtReadingParms || state == kPtReady) return;
    if (state != kPtIdle) {
        pending.channel = true;
        return;
    }
    const int channel = comboChannel->currentIndex() - 1;
    // A channel queued before "Freq Pair" was chosen again has nothing to select.
    if (!IsActiveChild() || channel < 0 || channel >= kChannelCount) return;
    adjustValues.RadioType = SelectedItemData(comboRadioType);
    adjustValues.RadioRange = SelectedItemData(comboRadioRange);
    const ChannelRecord& entry = UserParms.Flash.Channel[static_cast<size_t>(channel)];
    adjustValues.TxHz = SaturatingCast<int32_t>(static_cast<double>(entry.TxFrequency) + offsetHz);
    adjustValues.RxHz = SaturatingCast<int32_t>(static_cast<double>(entry.RxFrequency) + offsetHz);
    ShowTestFrequencies();
    const int32_t board = adjustValues.RadioType;
    const int32_t range = adjustValues.RadioRange;
    // A channel can lie between the calibrated test frequencies, so its adjustments are
    // interpolated: the front end at the receive frequency with the flag false, modulation and
    // power at the transmit frequency with the flag true.
    adjustValues.FrontEndAdjValue = InterpolateRadSpecs(adjustValues.RxHz, board, range, false, adjustValues.FrontEndAdj);
    adjustValues.ModAdjValue = InterpolateRadSpecs(adjustValues.TxHz, board, range, true, adjustValues.ModAdj);
    adjustValues.PowerAdjValue = InterpolateRadSpecs(adjustValues.TxHz, board, range, true, adjustValues.PowerAdj);
    adjustValues.AdjustWord = transmitting ? -1 : 0;
    adjustValues.SavedRxHz = transmitting ? adjustValues.TxHz : adjustValues.RxHz;

    timerResponse.SetEnabled(false);
    state = kPtChannel;
    SendSelChanCommand(static_cast<int16_t>(channel));
    timerResponse.SetEnabled(true);
    pending.channel = false;
}

void formProdTest::SelectChannelOrPair()
{
    if (ChannelSelected())
        SendChannelSelect();
    else
        SendFreqPairTest();
}

void formProdTest::SendFreqOffset()
{
    // Read on each call, also when the command has to wait. The pending flag stores no value, so
    // several quick changes end in one command with the latest offset.
    offsetHz = SelectedItemData(comboFreqOffset);
    if (state != kPtIdle || !commandsReady) {
        pending.offset = true;
        return;
    }
    SendOffsetNow();
}

void formProdTest::SendOffsetNow()
{
    SendTimed(kPtOffset, [this] { SendOffsetCommand(offsetHz); });
    pending.offset = false;
}

// A new write (F10, or one queued by it): it may be repeated three times
// after bad checksums, whatever the write before it used up.
void formProdTest::SendEeWrite()
{
    if (state != kPtIdle) {
        pending.eeWrite = true;
        return;
    }
    SendEeWriteNow(false);
}

void formProdTest::SendEeWriteNow(bool repeat)
{
    // Repeat continues the write under way and Send begins a new one. Whether another repeat is
    // due comes from eeWrite.Line and not from retries, so the reset in SendTimed does not extend
    // the repeats.
    SendTimed(kPtEeWrite, [this, repeat] { repeat ? eeWrite.Repeat() : eeWrite.Send(); });
    pending.eeWrite = false;
}

void formProdTest::SetTransmitState()
{
    SendTimed(kPtTransmitState, [this] { transmitting ? SendTxOnCommand() : SendTxOffCommand(); });
}

// First link of a chain run by Acknowledged: its reply sends the Tx frequency taken from
// textTxFreq, and the reply to that switches the transmitter on or off through SetTransmitState.
void formProdTest::SendRxFreq(int32_t hz)
{
    state = kPtRxFreq;
    SendSetParameterCommand("RX_FREQ1", ModemMhz(hz));
}

void formProdTest::SendTxFreq(int32_t hz)
{
    state = kPtTxFreq;
    SendSetParameterCommand("TX_FREQ1", ModemMhz(hz));
}

// A status request occupies the unit like a command does: changes made meanwhile are queued, and
// either the reply line or the timeout moves the queue on.
void formProdTest::RequestStatus(bool rssi)
{
    SendModemCommand(rssi ? "RSSI" : "AS");
    state = kPtStatus;
    RestartTimer(timerResponse);
}

// A new Tx time: the duration, then whether the unit transmits without limit.
void formProdTest::ChangeTxTime()
{
    if (state != kPtIdle || !commandsReady) {
        pending.txTime = true;
        return;
    }
    SendTxDurationNow();
}

void formProdTest::SendTxDurationNow()
{
    SendTimed(kPtTxDuration, [this] { SendTxDuration(); });
    pending.txTime = false;
}

// Leaves the state and the timer alone, since it serves both as the first send inside SendTimed
// and as the resend in TimeOutResend, which start the timer themselves.
void formProdTest::SendTxDuration() { SendSetParameterCommand("TX_DURATION", DecimalText(scrollTxTime->value())); }

void formProdTest::SendTxIndefinite()
{
    // A time of 0 means no limit: the slider at 0 sends duration 0 and then "1" here, while the
    // slider at 5 sends duration 5 and then "0".
    SendSetParameterCommand("TX_INDEFINITE", scrollTxTime->value() == 0 ? "1" : "0");
}

// Close asks the code switch window for the application code; the window
// unloads when that window closes, whatever it achieved. It does not wait for
// the command in flight (a silent unit would keep it waiting for good): that
// command and every change still queued are dropped, and a read of the unit
// under way ends.
void formProdTest::CloseHandling()
{
    timerResponse.SetEnabled(false);
    retries = 0;
    pending = {};
    if (state == kPtReadingParms && askedReader != nullptr && askedReader->loaded) {
        askedReader->DeRegisterForParms(*this);
        askedReader->Unload();
    }
    state = kPtIdle;
    // codeSwitchComplete looks at this flag to unload the window, so it is set before the code
    // switch window opens.
    closeRequested = true;
    formSWMode* codeSwitch = CodeSwitchWindow();
    if (codeSwitch == nullptr) {
        Unload();
        return;
    }
    // Unlike in ShowCodeSwitch, the code is set even when a switch is under way, because the close
    // overrides the request for the test code.
    codeSwitch->currSwMode = ModemCode::kApplication;
    codeSwitch->Open();
}

// --- reply lines (whether or not the window is active) ---

void formProdTest::RxCrLfData(std::string rxStr)
{
    const std::string line = CleanReplyLine(rxStr);
    switch (state) {
    case kPtStatus:
        if (line.find(kStatusReplyMarker) != std::string::npos) StatusReplyLine(line);
        break;
    case kPtEeWrite:
        EeWriteLine(line);
        break;
    case kPtPairTest:
    case kPtOffset:
    case kPtTxDuration:
    case kPtTxIndefinite:
    case kPtChannel:
    case kPtAdjust:
    case kPtAdjustDeviation:
    case kPtRxFreq:
    case kPtTxFreq:
    case kPtTransmitState:
        if (IsAck(line)) Acknowledged();
        break;
    default:
        break; // idle, reading, waiting: every line is ignored
    }
}

void formProdTest::StopResponse()
{
    timerResponse.SetEnabled(false);
    retries = 0;
}

void formProdTest::Acknowledged()
{
    // Stopped before the follow-up is chosen, so a command started below begins with a fresh count
    // and its own timer.
    StopResponse();
    switch (state) {
    case kPtPairTest:
        ShowAdjustValues();
        ProcessPendingChanges();
        if (!comboFreqPair->isEnabled()) {
            comboFreqPair->setEnabled(true);
            // A disabled widget cannot hold the keyboard focus in Qt, so enabling the list also
            // has to give the focus back.
            comboFreqPair->setFocus();
        }
        break;
    case kPtOffset:
        // The offset moves the test frequencies: the pair or the channel is
        // selected again; the queued changes follow its acknowledgement.
        state = kPtIdle;
        SelectChannelOrPair();
        // Still idle means that nothing was sent, for instance because the window is inactive. No
        // acknowledgement will follow then, so the queue is moved on here.
        if (state == kPtIdle) ProcessPendingChanges();
        break;
    case kPtTxDuration:
        // The second half of a Tx time change. SendTxIndefinite does not touch the timer, so it is
        // started here, and the count reset by StopResponse gives this command its own resends.
        state = kPtTxIndefinite;
        SendTxIndefinite();
        timerResponse.SetEnabled(true);
        break;
    case kPtAdjust:
    case kPtAdjustDeviation:
        ShowAdjustValues();
        ProcessPendingChanges();
        break;
    case kPtRxFreq: {
        const double hz = textTxFreq->NumVal();
        SendTxFreq(SaturatingCast<int32_t>(std::isfinite(hz) ? std::nearbyint(hz) : 0.0));
        break;
    }
    case kPtTxFreq:
        SetTransmitState();
        break;
    default: // Tx indefinite, channel select, transmitter on or off
        ProcessPendingChanges();
        break;
    }
}

void formProdTest::StatusReplyLine(const std::string& line)
{
    timerResponse.SetEnabled(false);
    // A line that has the marker but does not decode leaves the display as it was and still ends
    // the request, so a garbled reply cannot block the queue.
    if (DecodeStatusReplyLine(line, rxBytes, diagRecord)) ShowStatusReply();
    ProcessPendingChanges();
}

void formProdTest::EeWriteLine(const std::string& line)
{
    switch (eeWrite.Line(line)) {
    case EeWriteAnswer::kWritten:
        StopResponse();
        // A repeat may have stretched the interval to 2000 ms; the commands that follow use the
        // 500 ms again.
        timerResponse.SetInterval(kResponseIntervalMs);
        ProcessPendingChanges();
        break;
    case EeWriteAnswer::kFailed:
        StopResponse();
        timerResponse.SetInterval(kResponseIntervalMs);
        ShowMessage(EeWriteAnswer::kFailureMessage, MessageIcon::Critical);
        ProcessPendingChanges();
        break;
    case EeWriteAnswer::kRepeatDue:
        RestartTimer(timerResponse, kEeWriteRepeatMs);
        // In this state RxCrLfData ignores reply lines, so late answers to the failed write are
        // not taken for answers to the repeat. timerResponse_Timer sends the repeat when the
        // interval is over.
        state = kPtEeWriteRepeat;
        break;
    default:
        break; // the first "ACK" or another line: the write waits
    }
}

// --- timers (they act only while this window is the active child) ---

void formProdTest::timerResponse_Timer()
{
    if (!IsActiveChild()) return; // stays enabled: handled at the first tick once active
    timerResponse.SetEnabled(false);
    switch (state) {
    case kPtStatus:
    case kPtTransmitState:
        // Neither request is resent: silence ends it and the queue moves on. While diagnostics are
        // enabled, timerDiagnostics_Timer asks for the status again once the state is idle.
        ProcessPendingChanges();
        break;
    case kPtPairTest:
        // SendPairTestNow starts the timer again, so each silence brings one resend until
        // kMaxResends is reached. After that the timer stays off and the state remains, so a late
        // acknowledgement is still accepted.
        if (retries < kMaxResends) {
            ++retries;
            SendPairTestNow();
            StepTestNumber(true);
        }
        break;
    case kPtTxDuration:
        TimeOutResend(&formProdTest::SendTxDuration, "ZELT Not Responding to Tx Time Change!");
        break;
    case kPtTxIndefinite:
        TimeOutResend(&formProdTest::SendTxIndefinite, "ZELT Not Responding to Tx Indefinite!");
        break;
    case kPtEeWriteRepeat:
        state = kPtIdle;
        SendEeWriteNow(true);
        break;
    default:
        break; // the state waits for its reply or for an operation that sets it
    }
}

// Resends while resends are left; after the last one the technician is told
// and the state stays.
void formProdTest::TimeOutResend(void (formProdTest::*resend)(), const char* silentMessage)
{
    // The caller has stopped the timer and this path does not start it again, so the message comes
    // once. A late acknowledgement would still complete the command, as the state is kept.
    if (retries >= kMaxResends) {
        ShowMessage(silentMessage);
        return;
    }
    ++retries;
    (this->*resend)();
    timerResponse.SetEnabled(true);
    StepTestNumber(true);
}

void formProdTest::timerDiagnostics_Timer()
{
    // Polling from the idle state alone keeps a status request from overlapping a command whose
    // reply is awaited. Nothing here stops the timer, so a later tick makes up for a skipped one.
    if (!checkDiagEn->isChecked() || state != kPtIdle || !IsActiveChild()) return;
    RequestStatus(false);
}

} // namespace zelt
