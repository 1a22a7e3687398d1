// What the technician sees and does in the user test window: its controls,
// their handlers, the status readings shown, the function keys and the close
// step. Whatever sends a command goes through the engine in formusertest.cpp.
#include "production/formusertest.h"

#include "comm/textcommands.h"
#include "core/appmodes.h"
#include "core/messageservice.h"
#include "model/conversions.h"
#include "model/diagconv.h"
#include "model/rangetables.h"
#include "production/statusreadings.h"
#include "shell/editorcontrols.h"
#include "valtrix/valtrix.h"
#include "shell/waitdoor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace zelt {

namespace {

// Both the value the Default button sets and the zero point of the power difference. The slider
// runs from 0 to 220, so the difference runs from -200 to +20.
constexpr int kDefaultPower = 200;
// In seconds. The design text "1 S" of labelTxTime is written out in BuildChannel and in
// ResetControls, so it has to change along with this value.
constexpr int kTxTimeDesign = 1;
// These two are positions in the list that BuildChannel gives comboTransmitMode and must follow
// its order. The item data cannot replace them, because both entries carry 0.
constexpr int kRandomDataIndex = 1;    // comboTransmitMode: "Random Data"
constexpr int kNoModulationIndex = 0;  // comboTransmitMode: "No Modulation"
constexpr const char* kSwitchDesign = "CS0, CS1 and CS2 are set to Channel 8";

// The power difference: the setting less 200, "+" before a positive one.
std::string PowerDifferenceText(int value)
{
    // A setting of 220 gives "+20", 200 gives "0" without a sign, and 150 gives -50, whose minus
    // sign comes with the number.
    const int d = value - kDefaultPower;
    return d > 0 ? "+" + DecimalText(d) : DecimalText(d);
}

// F5, F6, F9 and F10 are the window's own; F7 acts and goes on to the control.
bool Unmodified(Qt::KeyboardModifiers modifiers)
{
    // Only Shift, Ctrl and Alt are looked at. Other modifier bits, such as the keypad flag, do not
    // stop a key from counting as unmodified.
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier;
}

} // namespace

// Builds the controls and ties both timers to their handlers without starting either timer. The
// controls get their starting values again from ResetControls at each load.
formUserTest::formUserTest()
{
    setObjectName(QStringLiteral("formUserTest"));
    SetCaption(QStringLiteral("User Test"));

    // BuildChannel has to run before BuildDiagnostics: it creates labelXcvrStatus, which
    // BuildDiagnostics then places among its own rows.
    auto* left = new QVBoxLayout;
    left->addWidget(BuildChannel());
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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buttonClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
    timerDiagnostics.SetOnTimer([this] { timerDiagnostics_Timer(); });
}

QGroupBox* formUserTest::BuildChannel()
{
    frameChannel = NewNamedFrame(this, "frameChannel", "Channel");
    QGroupBox* f = frameChannel;
    // "8" and "Disabled" carry the same data, 8, so the channel value alone cannot tell them
    // apart; only the index does, 7 for the one and 8 for the other.
    comboChannelOverride = NewDropDown(f, QStringLiteral("comboChannelOverride"),
                                       {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7},
                                        {"8", 8}, {"Disabled", 8}});
    textTxFreq = NewNumberBox(f, QStringLiteral("textTxFreq"), kTestFrequencyBoxDesign);
    textRxFreq = NewNumberBox(f, QStringLiteral("textRxFreq"), kTestFrequencyBoxDesign);
    for (Valtrix* box : {textTxFreq, textRxFreq}) {
        // The frequencies are shown here, not typed: ShowFrequencies fills the boxes, and the
        // technician can drag a value out of them.
        box->SetLocked(true);
        MakeDragSource(box);
    }
    sliderTxPower = new QSlider(Qt::Horizontal, f);
    sliderTxPower->setObjectName(QStringLiteral("sliderTxPower"));
    sliderTxPower->setRange(0, 220);
    sliderTxPower->setSingleStep(1);
    sliderTxPower->setPageStep(10);
    sliderTxPower->setTickInterval(10);
    sliderTxPower->setTickPosition(QSlider::TicksBelow);
    sliderTxPower->setMinimumWidth(160);
    labelTxPower = NewValueLabel(f, "labelTxPower", "");
    labelTxPower->setMinimumWidth(labelTxPower->fontMetrics().horizontalAdvance(QStringLiteral("220")) + 4);
    labelPwrDiff = NewValueLabel(f, "labelPwrDiff", "+00");
    // The widest difference comes from the slider at 0: 0 less 200 is "-200". Keeping room for it
    // stops the row from shifting while the slider moves.
    labelPwrDiff->setMinimumWidth(labelPwrDiff->fontMetrics().horizontalAdvance(QStringLiteral("-200")) + 4);
    buttonDefaultTxPower = new QPushButton(QStringLiteral("Default"), f);
    buttonDefaultTxPower->setObjectName(QStringLiteral("buttonDefaultTxPower"));
    scrollTxTime = NewScroll(f, "scrollTxTime", 0, 120, 5, kTxTimeDesign);
    // The Tx time changes when the thumb is let go; while it is dragged only
    // the label follows it.
    scrollTxTime->setTracking(false);
    scrollTxTime->setMinimumWidth(120);
    labelTxTime = NewValueLabel(f, "labelTxTime", "1 S");
    labelTxTime->setMinimumWidth(labelTxTime->fontMetrics().horizontalAdvance(QStringLiteral("120 S")) + 4);
    // The data is the tone in Hz, and 0 means no tone. Transmit goes by the position in this list,
    // so a new entry after "Random Data" is sent as a tone.
    comboTransmitMode = NewDropDown(f, QStringLiteral("comboTransmitMode"),
                                    {{"No Modulation", 0}, {"Random Data", 0}, {"100 Hz Tone", 100},
                                     {"1200 Hz Tone", 1200}});
    labelXcvrStatus = NewValueLabel(f, "labelXcvrStatus", "Rx'ing");
    labelChannelWarning = NewValueLabel(f, "labelChannelWarning", "");
    labelChannelWarning->setWordWrap(true);
    labelSwitchSetting = NewValueLabel(f, "labelSwitchSetting", kSwitchDesign);
    labelSwitchSetting->setWordWrap(true);
    // Room for the longest texts the two notes take, on two lines each.
    labelChannelWarning->setMinimumHeight(2 * labelChannelWarning->fontMetrics().lineSpacing());
    labelSwitchSetting->setMinimumHeight(2 * labelSwitchSetting->fontMetrics().lineSpacing());

    // The handlers are connected only after the lists are filled and the ranges are set, so that
    // building the controls does not set off commands to the modem.
    connect(comboChannelOverride, &QComboBox::currentIndexChanged, this, [this] { comboChannelOverride_Click(); });
    connect(comboTransmitMode, &QComboBox::currentIndexChanged, this, [this] { comboTransmitMode_Click(); });
    connect(sliderTxPower, &QSlider::valueChanged, this, [this] { sliderTxPower_Change(); });
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this] { scrollTxTime_Change(); });
    connect(scrollTxTime, &QScrollBar::sliderMoved, this,
            [this](int value) { ShowTxTime(value); });
    connect(buttonDefaultTxPower, &QPushButton::clicked, this, [this] { buttonDefaultTxPower_Click(); });

    auto* grid = new QGridLayout(f);
    // The row number moves on with the last widget placed in each row, so a widget added at the
    // end of a row must take over the "++".
    int row = 0;
    grid->addWidget(NewBuddyLabel(f, "Ch&annel:", comboChannelOverride), row, 0);
    grid->addWidget(comboChannelOverride, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tx Frequency:"), f), row, 0);
    grid->addWidget(textTxFreq, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Rx Frequency:"), f), row, 0);
    grid->addWidget(textRxFreq, row++, 1);
    grid->addWidget(NewBuddyLabel(f, "&Tx Power Level", sliderTxPower), row++, 0, 1, 3);
    auto* power = new QHBoxLayout;
    power->addWidget(sliderTxPower, 1);
    power->addWidget(labelTxPower);
    power->addWidget(labelPwrDiff);
    power->addWidget(buttonDefaultTxPower);
    grid->addLayout(power, row++, 0, 1, 3);
    grid->addWidget(NewBuddyLabel(f, "T&x Time:", scrollTxTime), row, 0);
    grid->addWidget(scrollTxTime, row, 1);
    grid->addWidget(labelTxTime, row++, 2);
    grid->addWidget(NewBuddyLabel(f, "Tx Mo&de:", comboTransmitMode), row, 0);
    grid->addWidget(comboTransmitMode, row++, 1);
    grid->addWidget(labelChannelWarning, row++, 0, 1, 3);
    grid->addWidget(labelSwitchSetting, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    return frameChannel;
}

QGroupBox* formUserTest::BuildDiagnostics()
{
    frameDiags = NewNamedFrame(this, "frameDiags", "Diagnostics:");
    QGroupBox* f = frameDiags;
    comboDiagnosticSelect = NewDropDown(f, QStringLiteral("comboDiagnosticSelect"),
                                        {{"Current", 0}, {"Low", 1}, {"High", 2}});
    connect(comboDiagnosticSelect, &QComboBox::currentIndexChanged, this, [this] { comboDiagnosticSelect_Click(); });
    labelRssiLevel = NewValueLabel(f, "labelRssiLevel", "-130 dBm");
    labelBatteryVoltage = NewValueLabel(f, "labelBatteryVoltage", "0.0 V");
    labelTemperature = NewValueLabel(f, "labelTemperature", "0 C");
    labelPreambleGood = NewValueLabel(f, "labelPreambleGood", "");
    labelPreambleTotal = NewValueLabel(f, "labelPreambleTotal", "");
    labelPreambleDCD = NewValueLabel(f, "labelPreambleDCD", "");
    labelCurrentLevel = NewValueLabel(f, "labelCurrentLevel", "---- dBm");
    progressCurrentLevel = new QProgressBar(f);
    progressCurrentLevel->setObjectName(QStringLiteral("progressCurrentLevel"));
    progressCurrentLevel->setOrientation(Qt::Vertical);
    // The same 0 to 100 scale as the percentage that ShowStatusReadings sets on the bar.
    progressCurrentLevel->setRange(0, 100);
    progressCurrentLevel->setValue(0);
    progressCurrentLevel->setMinimumHeight(100);
    buttonClearDiag = new QPushButton(QStringLiteral("C&lear"), f);
    buttonClearDiag->setObjectName(QStringLiteral("buttonClearDiag"));
    connect(buttonClearDiag, &QPushButton::clicked, this, [this] { buttonClearDiag_Click(); });

    auto* grid = new QGridLayout(f);
    grid->addWidget(NewBuddyLabel(f, "&Select:", comboDiagnosticSelect), 0, 0);
    grid->addWidget(comboDiagnosticSelect, 0, 1);
    // labelXcvrStatus was made as a child of the channel frame; adding it to this grid moves it
    // into the diagnostics frame.
    const std::pair<const char*, QLabel*> rows[] = {
        {"RSSI Level:", labelRssiLevel},         {"Battery Voltage:", labelBatteryVoltage},
        {"XCVR Status:", labelXcvrStatus},       {"Temperature:", labelTemperature},
        {"Preamble Good:", labelPreambleGood},   {"Preamble Total:", labelPreambleTotal},
        {"Preamble DCD:", labelPreambleDCD},
    };
    int row = 1;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), f), row, 0);
        grid->addWidget(value, row++, 1);
    }
    grid->addWidget(buttonClearDiag, row, 1, Qt::AlignLeft);
    auto* level = new QVBoxLayout;
    level->addWidget(new QLabel(QStringLiteral("RSSI"), f), 0, Qt::AlignHCenter);
    level->addWidget(progressCurrentLevel, 1, Qt::AlignHCenter);
    level->addWidget(labelCurrentLevel, 0, Qt::AlignHCenter);
    // The seven captions take rows 1 to 7, which leaves row at 8 for the Clear button. The level
    // column therefore spans rows 0 to 8, which is row + 1 = 9 rows.
    grid->addLayout(level, 0, 2, row + 1, 1);
    grid->setColumnStretch(1, 1);
    return frameDiags;
}

QWidget* formUserTest::BuildKeyHelp()
{
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    // These texts are fixed and must be kept in step with HandleKey. F7, which HandleKey also acts
    // on, is not listed.
    for (const char* key : {"F5:  Goto Tx", "F6:  Goto Rx", "F9:  Get Modem Settings", "F10: Save Settings"})
        box->addWidget(new QLabel(QString::fromLatin1(key), panel));
    return panel;
}

// The controls' design values, set without their handlers: each load starts
// from them.
void formUserTest::ResetControls()
{
    // An index of -1 leaves nothing selected. Code that reads the index before a selection is made
    // has to allow for it, as buttonDefaultTxPower_Click does.
    for (QComboBox* combo : {comboChannelOverride, comboTransmitMode, comboDiagnosticSelect}) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(-1);
    }
    ResetNumberBox(textTxFreq, kTestFrequencyBoxDesign);
    ResetNumberBox(textRxFreq, kTestFrequencyBoxDesign);
    {
        // Without the blocker, a change of the slider's value would run sliderTxPower_Change and
        // send a power command while the window is only being reset.
        const QSignalBlocker block(sliderTxPower);
        sliderTxPower->setValue(0);
    }
    {
        const QSignalBlocker block(scrollTxTime);
        scrollTxTime->setValue(kTxTimeDesign);
    }
    // With the signals blocked no handler refreshes the texts, so each label is put back by hand
    // to the text it was built with.
    labelTxPower->clear();
    labelPwrDiff->setText(QStringLiteral("+00"));
    labelTxTime->setText(QStringLiteral("1 S"));
    labelXcvrStatus->setText(QStringLiteral("Rx'ing"));
    labelChannelWarning->clear();
    labelSwitchSetting->setText(QString::fromLatin1(kSwitchDesign));
    labelRssiLevel->setText(QStringLiteral("-130 dBm"));
    labelBatteryVoltage->setText(QStringLiteral("0.0 V"));
    labelTemperature->setText(QStringLiteral("0 C"));
    for (QLabel* label : {labelPreambleGood, labelPreambleTotal, labelPreambleDCD}) label->clear();
    labelCurrentLevel->setText(QStringLiteral("---- dBm"));
    progressCurrentLevel->setValue(0);
    // CloseStep disables the button, so a window that is loaded again needs it enabled here.
    buttonClose->setEnabled(true);
}

void formUserTest::ShowTxTime(int seconds) { labelTxTime->setText(Latin1(DecimalText(seconds) + " S")); }

// --- the controls' handlers ---

void formUserTest::comboChannelOverride_Click()
{
    // The chosen channel is recorded in either case; settingOwnControls only holds back the
    // command, for changes that the program itself makes to the combo box.
    overrideChannel = static_cast<int16_t>(SelectedItemData(comboChannelOverride));
    if (!settingOwnControls) SendChannelOverride();
}

void formUserTest::comboTransmitMode_Click()
{
    // A tone of 100 or 1200 Hz is sent at once, keyed or not. The two entries with 0 have no tone
    // to send: if the transmitter is on, it is keyed again in the new mode, otherwise the choice
    // waits for the next Transmit.
    toneFreq = static_cast<int16_t>(SelectedItemData(comboTransmitMode));
    if (toneFreq != 0)
        SendToneFrequency();
    else if (transmitting)
        Transmit();
}

// Redraws the readings from the record already held, for the newly selected set; the modem is not
// asked again.
void formUserTest::comboDiagnosticSelect_Click() { ShowStatusReply(diagRecord); }

void formUserTest::sliderTxPower_Change() { SendTxPower(); }

void formUserTest::scrollTxTime_Change()
{
    // Because tracking is off, a drag arrives here once, when the thumb is let go, so the modem
    // gets one duration instead of one for each step.
    if (!settingOwnControls) SendTxDuration(scrollTxTime->value());
}

void formUserTest::buttonDefaultTxPower_Click()
{
    // The combo box's index is also the channel's index in Flash.Channel. It is -1 while nothing
    // is selected, and an index past the last channel has no record to change.
    const int i = comboChannelOverride->currentIndex();
    if (i < 0 || i >= kChannelCount) return;
    // The change goes into parmsCopy, the working copy. If it then differs from UserParms,
    // SettingsDiffer reports it and the close step asks whether to save.
    parmsCopy.Flash.Channel[static_cast<size_t>(i)].PowerAdjust = kDefaultPower;
    labelPwrDiff->setText(QStringLiteral("0"));
    // Moving the slider runs sliderTxPower_Change, which sends the power. Qt gives no signal when
    // the slider already stands at 200, so the labels are set here and do not depend on the
    // handler.
    sliderTxPower->setValue(kDefaultPower);
    labelTxPower->setText(Latin1(DecimalText(sliderTxPower->value())));
}

void formUserTest::buttonClearDiag_Click() { SendClearDiagnostics(); }

void formUserTest::buttonClose_Click()
{
    // The close step comes before the unload and sets closeStepDone, so Form_QueryUnload does not
    // put the same question a second time.
    CloseStep();
    Unload();
}

// --- what the window shows ---

void formUserTest::ShowPower()
{
    labelTxPower->setText(Latin1(DecimalText(sliderTxPower->value())));
    labelPwrDiff->setText(Latin1(PowerDifferenceText(sliderTxPower->value())));
}

void formUserTest::ShowFrequencies(int32_t txHz, int32_t rxHz)
{
    textTxFreq->SetText(Latin1(FormatMhz(txHz)));
    textRxFreq->SetText(Latin1(FormatMhz(rxHz)));
}

void formUserTest::ShowChannelNote(int channel)
{
    // Channel 3 gives "Note: Default Channel is set to 3."; from 8 upward the note names the CS0
    // to CS2 switches instead.
    labelChannelWarning->setText(
        Latin1(channel >= 8 ? std::string("Note: Default Channel is based on CS0, CS1, and CS2.")
                            : "Note: Default Channel is set to " + DecimalText(channel) + "."));
}

void formUserTest::ShowStatusReply(const DiagnosticsRecord& record)
{
    // Until the parameters have been requested, the design values stay on show, even when another
    // reading set is selected.
    if (!parmsRequested) return;
    ShowStatusReadings({labelBatteryVoltage, labelTemperature, labelRssiLevel, labelPreambleGood, labelPreambleTotal,
                        labelPreambleDCD, labelCurrentLevel, progressCurrentLevel},
                       record, comboDiagnosticSelect->currentIndex());
}

// --- the keys ---

// F5: the transmitter keyed in the selected mode, whatever is in flight.
void formUserTest::Transmit()
{
    transmitting = true;
    labelXcvrStatus->setText(QStringLiteral("Tx'ing"));
    // The timer is stopped before the state changes, so that a time-out counted for the previous
    // command does not fall on this one; it starts again once the new command is out.
    timerResponse.SetEnabled(false);
    state = kUtTransmitState;
    retries = 0;
    auto seconds = static_cast<int16_t>(scrollTxTime->value());
    // The mode is chosen by position, since the first two entries share the data 0: index 0 sends
    // a carrier, 1 the plain transmit command, 2 and above a tone. The carrier and the tone take
    // the Tx time in seconds; the plain command takes none.
    const int mode = comboTransmitMode->currentIndex();
    if (mode == kNoModulationIndex)
        SendCarrierCommand(seconds);
    else if (mode == kRandomDataIndex)
        SendTxOnCommand();
    else if (mode > kRandomDataIndex)
        SendToneCommand(seconds);
    timerResponse.SetEnabled(true);
}

// F6: back to receive, whatever is in flight.
void formUserTest::Receive()
{
    transmitting = false;
    labelXcvrStatus->setText(QStringLiteral("Rx'ing"));
    timerResponse.SetEnabled(false);
    // Transmit uses this same state; the transmitting flag, set beforehand, is what tells keying
    // from going back to receive.
    state = kUtTransmitState;
    retries = 0;
    SendTxOffCommand();
    timerResponse.SetEnabled(true);
}

// F10 (and Yes when closing): the modem keeps its settings.
void formUserTest::Save()
{
    // The state and the cleared retry count are in place before the command goes out, and the
    // response timer runs from then on.
    retries = 0;
    state = kUtSave;
    SendSaveCommand();
    timerResponse.SetEnabled(true);
}

// True means the key is used up here; false lets it go on to the control that has the focus.
bool formUserTest::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!Unmodified(modifiers)) return false;
    switch (key) {
    case Qt::Key_F5:
        Transmit();
        return true;
    case Qt::Key_F6:
        Receive();
        return true;
    case Qt::Key_F7:
        // Polling is switched only in production or engineer mode. In other modes F7 changes
        // nothing, and in both cases the key is passed on.
        if (ProductionMode || EngineerMode) pollEnabled = !pollEnabled;
        return false;
    case Qt::Key_F9:
        RequestCurrentParms();
        return true;
    case Qt::Key_F10:
        Save();
        return true;
    default:
        return false;
    }
}

bool formUserTest::Form_KeyDown(QKeyEvent* event) { return HandleKey(event->key(), event->modifiers()); }

// --- closing ---

bool formUserTest::SettingsDiffer() const
{
    // Only the power adjustment of each channel and the PTT watchdog time count as changes. One
    // channel at 200 in parmsCopy and 190 in UserParms is enough; a different transmit mode or
    // channel override alone is not.
    for (int i = 0; i < kChannelCount; ++i) {
        const auto k = static_cast<size_t>(i);
        if (parmsCopy.Flash.Channel[k].PowerAdjust != UserParms.Flash.Channel[k].PowerAdjust) return true;
    }
    return parmsCopy.Flash.PttWatchdogTime != UserParms.Flash.PttWatchdogTime;
}

// Changed settings are saved in the modem or dropped by it; the window closes
// without waiting for its answer.
void formUserTest::CloseStep()
{
    // Set before the question is shown, because the question runs the event loop: an attempt to
    // close the window meanwhile finds the flag set and does not ask again. The button is disabled
    // for the same reason.
    closeStepDone = true;
    buttonClose->setEnabled(false);
    // With nothing changed, the window closes without a question and without a command to the
    // modem.
    if (!SettingsDiffer()) return;
    // The question runs the event loop: the modem is told only for the
    // window and the program as they were.
    const WaitDoor door(*this);
    // Only Yes saves. Any other answer counts as No and leads to the reset command, by which the
    // modem drops the changes.
    const bool save = ShowMessage("Do you want to save the changes to the radio?", MessageIcon::Question,
                                  MessageButtons::YesNo, "Save Changes") == MessageAnswer::Yes;
    // Checked after the answer and before any member is used, since the window may have gone while
    // the question was up; the answer is then ignored.
    if (door.Shut()) return;
    if (save)
        Save();
    else
        SendResetCommand();
}

void formUserTest::Form_QueryUnload(bool& cancel, UnloadMode mode)
{
    // The base class decides first and may cancel the unload; the question is then not asked. An
    // unload made by code, or one after the close step, skips it too. CloseStep never sets cancel,
    // so neither answer keeps the window open.
    ChildForm::Form_QueryUnload(cancel, mode);
    if (cancel || mode == UnloadMode::Code || closeStepDone) return;
    CloseStep();
}

} // namespace zelt
