// What the technician sees and does in the production test window: the
// lists' handlers, the adjust values and status readings shown, the four
// adjustments stepped with the Page keys or set directly, and the function
// keys. Whatever sends a command goes through the engine in formprodtest.cpp.
#include "production/formprodtest.h"

#include "comm/textcommands.h"
#include "core/messageservice.h"
#include "model/conversions.h"
#include "model/diagconv.h"
#include "model/rangetables.h"
#include "model/transceiverrecord.h"
#include "production/statusreadings.h"
#include "programming/formparmsrdwr.h"
#include "shell/editorcontrols.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/waitdoor.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

constexpr int kUserToneIndex = 4; // comboTransmitMode: "User Defined Tone"
constexpr const char* kRssiWindow = "formProgRssi";

// One adjustment: its current value and table in the adjust record, the
// command that sets it, and whether it is made while transmitting (the
// front end while receiving).
struct Adjustment {
    int16_t TestAdjustRecord::* current;
    std::array<int16_t, kPointCount> TestAdjustRecord::* table;
    bool (*send)(int16_t);
    bool whileTransmitting;
};

constexpr std::array<Adjustment, 4> kAdjustments = {{
    {&TestAdjustRecord::PowerAdjValue, &TestAdjustRecord::PowerAdj, SendAdjPwrCommand, true},
    {&TestAdjustRecord::ModAdjValue, &TestAdjustRecord::ModAdj, SendAdjModBalCommand, true},
    {&TestAdjustRecord::FrontEndAdjValue, &TestAdjustRecord::FrontEndAdj, SendAdjFrontCommand, false},
    {&TestAdjustRecord::DeviationAdjValue, &TestAdjustRecord::DeviationAdj, SendAdjDevCommand, true},
}};

formParmsRdWr* ReadWriteWindow() { return FindProgramWindow<formParmsRdWr>(); }

// The keys the window takes for itself: the Page keys alone or with Ctrl, and
// the function keys that act (all but F7 and F8) without Shift, Ctrl or Alt.
bool ConsumedKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        return held == Qt::NoModifier || held == Qt::ControlModifier;
    if (held != Qt::NoModifier) return false;
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F9:
    case Qt::Key_F10:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- the lists ---

void formProdTest::comboRadioType_Click()
{
    const int board = SelectedItemData(comboRadioType);
    // The range list offers the ranges of the board shown.
    ComboChoiceList ranges(comboRadioRange);
    FillRadioRangeCombo(ranges, board);
    adjustValues.RadioType = board;
    SendFreqPairTest();
}

void formProdTest::comboFreqPair_Click()
{
    if (state == kPtPairTest) {
        // The pair under test stays; the list keeps showing it.
        const QSignalBlocker block(comboFreqPair);
        SelectByItemData(comboFreqPair, pairIndex);
        return;
    }
    comboFreqPair->setEnabled(false);
    StoreCurrentValues(pairIndex);
    pairIndex = static_cast<int16_t>(SelectedPair());
    SendFreqPairTest();
}

void formProdTest::comboChannel_Click()
{
    if (ChannelSelected()) {
        comboFreqPair->setEnabled(false);
    } else {
        comboFreqPair->setEnabled(true);
        timerResponse.SetEnabled(false);
    }
    SelectChannelOrPair();
}

void formProdTest::comboFreqOffset_Click() { SendFreqOffset(); }

void formProdTest::comboTransmitMode_Click()
{
    const int index = comboTransmitMode->currentIndex();
    if (index == kUserToneIndex) {
        textTestToneFreq->setEnabled(true);
    } else if (index >= 0) {
        textTestToneFreq->setEnabled(false);
        textTestToneFreq->SetText(Latin1(DecimalText(SelectedItemData(comboTransmitMode))));
    }
    // The new mode goes out with the next pass of the pending changes.
    if (transmitting) pending.pair = true;
    labelTxTime->setText(Latin1(DecimalText(scrollTxTime->value()) + " S"));
}

void formProdTest::comboDiagnosticSelect_Click() { ShowStatusReply(); }

void formProdTest::scrollTxTime_Change()
{
    labelTxTime->setText(Latin1(DecimalText(scrollTxTime->value()) + " S"));
    ChangeTxTime();
}

void formProdTest::buttonClearDiag_Click() { SendModemCommand("AR"); }

void formProdTest::buttonClose_Click() { CloseHandling(); }

// --- what the window shows ---

bool formProdTest::ChannelSelected() const { return comboChannel->currentIndex() > 0; }

int formProdTest::SelectedPair() const { return std::clamp(SelectedItemData(comboFreqPair), 0, kPointCount - 1); }

int formProdTest::SelectedAdjustment() const
{
    for (size_t i = 0; i < optionAdjSelect.size(); ++i)
        if (optionAdjSelect[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void formProdTest::ShowTestFrequencies()
{
    textTxFreq->SetText(Latin1(FormatMhz(adjustValues.TxHz)));
    textRxFreq->SetText(Latin1(FormatMhz(adjustValues.RxHz)));
}

void formProdTest::ShowAdjustValues()
{
    // A changed selection runs the list's handler.
    SelectByItemData(comboRadioType, adjustValues.RadioType);
    SelectByItemData(comboRadioRange, adjustValues.RadioRange);
    labelDevAdj->setText(Latin1(DecimalText(adjustValues.DeviationAdjValue)));
    labelFrontEndAdj->setText(Latin1(DecimalText(adjustValues.FrontEndAdjValue)));
    labelModAdj->setText(Latin1(DecimalText(adjustValues.ModAdjValue)));
    labelPwrAdj->setText(Latin1(DecimalText(adjustValues.PowerAdjValue)));
    linkTopic.LabelsChanged();
}

void formProdTest::ShowStatusReply()
{
    if (!parmsRequested) return;
    ShowStatusReadings({labelBatteryVoltage, labelTemperature, labelRssiLevel, labelPreambleGood, labelPreambleTotal,
                        labelPreambleDCD, labelCurrentLevel, ProgressBar1},
                       diagRecord, comboDiagnosticSelect->currentIndex());
    labelXcvrStatus->setText((diagRecord.Status & 1) != 0 ? QStringLiteral("Tx'ing") : QStringLiteral("Rx'ing"));
    labelSynthStatus->setText((diagRecord.Status & 2) != 0 ? QStringLiteral("Locked") : QStringLiteral("Unlocked"));
    // Peers that advise a reading hear of its change.
    linkTopic.LabelsChanged();
}

// --- the adjustments ---

// The front-end, modulation-balance and power values at the pair into its
// table entries (the deviation is stored as it changes).
void formProdTest::StoreCurrentValues(int pair)
{
    const size_t p = static_cast<size_t>(std::clamp(pair, 0, kPointCount - 1));
    adjustValues.FrontEndAdj[p] = adjustValues.FrontEndAdjValue;
    adjustValues.ModAdj[p] = adjustValues.ModAdjValue;
    adjustValues.PowerAdj[p] = adjustValues.PowerAdjValue;
}

bool formProdTest::AdjustmentAllowed(int option) const
{
    return kAdjustments[static_cast<size_t>(option)].whileTransmitting == transmitting;
}

// The value into the current value and the pair's table entry, and its
// command to the unit at once, whatever is in flight; the labels follow the
// acknowledgement.
void formProdTest::SendAdjustment(int option, int pair, int16_t value)
{
    const Adjustment& adjustment = kAdjustments[static_cast<size_t>(option)];
    adjustValues.*adjustment.current = value;
    (adjustValues.*adjustment.table)[static_cast<size_t>(pair)] = value;
    state = option == kAdjDeviation ? kPtAdjustDeviation : kPtAdjust;
    adjustment.send(value);
}

void formProdTest::StepAdjustment(int step)
{
    const int pair = SelectedPair();
    // The steps start from this unit's values, never another's.
    if (ChannelSelected() || !calibrationRead) return;
    const int option = SelectedAdjustment();
    if (option < 0 || !AdjustmentAllowed(option)) return;
    const int16_t value = adjustValues.*kAdjustments[static_cast<size_t>(option)].current;
    SendAdjustment(option, pair, static_cast<int16_t>((value + step) & 255));
}

void formProdTest::buttonDirectDac_Click()
{
    if (ChannelSelected()) return;
    const int pair = SelectedPair();
    const double typed = textDirectDac->NumVal();
    const auto value = static_cast<int16_t>(std::isfinite(typed) ? std::clamp(std::nearbyint(typed), 0.0, 255.0) : 0);
    const int option = SelectedAdjustment();
    if (option == kAdjDeviation) {
        // The deviation goes out with the pair test.
        adjustValues.DeviationAdjValue = value;
        adjustValues.DeviationAdj[static_cast<size_t>(pair)] = value;
        SendFreqPairTest();
    } else if (option >= 0 && AdjustmentAllowed(option)) {
        SendAdjustment(option, pair, value);
    }
    textDirectDac->SetText(Latin1(DecimalText(value)));
}

// --- the keys ---

bool formProdTest::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool consumed = ConsumedKey(key, modifiers);
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        if (!consumed) return false;
        const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
        // Down steps are the 8-bit forms of -1 and -10.
        StepAdjustment(key == Qt::Key_PageUp ? (ctrl ? 10 : 1) : (ctrl ? 246 : 255));
        return true;
    }
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier) return false;
    switch (key) {
    case Qt::Key_F2:
        OpenReadWriteWindow(kWriteTempTable);
        break;
    case Qt::Key_F4:
        CalibrateRssi();
        break;
    case Qt::Key_F5:
        TransmitOrReceive(true);
        break;
    case Qt::Key_F6:
        TransmitOrReceive(false);
        break;
    case Qt::Key_F8:
        OpenReadWriteWindow(kWriteDefaultEeprom);
        break;
    case Qt::Key_F9:
        RequestCurrentParms();
        break;
    case Qt::Key_F10:
        SaveSettings();
        break;
    default:
        break;
    }
    return consumed;
}

void formProdTest::keyPressEvent(QKeyEvent* event)
{
    // Keys of the window itself, and those its controls left (F8 among them).
    if (HandleKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    ChildForm::keyPressEvent(event);
}

// The keys the window takes are handled before the control with the focus
// sees them; the others reach the control and, when it leaves them, the
// window's own key handling.
bool formProdTest::Form_KeyDown(QKeyEvent* event)
{
    if (!ConsumedKey(event->key(), event->modifiers())) return false;
    HandleKey(event->key(), event->modifiers());
    return true;
}

void formProdTest::TransmitOrReceive(bool transmit)
{
    transmitting = transmit;
    if (ChannelSelected())
        SetTransmitState();
    else
        SelectChannelOrPair();
}

bool formProdTest::RefusedWhileReadWriteOpen()
{
    const formParmsRdWr* window = ReadWriteWindow();
    if (window == nullptr || !window->loaded) return false;
    ShowMessage("Must close " + window->Caption().toStdString() + " before performing this operation.",
                MessageIcon::Critical);
    return true;
}

// F2 (Write Temp Table Only: the unit's calibration with the test file's
// temperature table) and F8 (Write Default EEPROM Parameters: the test file's
// image), written by the read/write window, started by itself, for the test
// file's board and range. F2 leaves a read/write window at work to its own
// operation; F8 closes it first, and the next activation reads the unit again.
void formProdTest::OpenReadWriteWindow(int32_t mode)
{
    if (mode == kWriteTempTable && RefusedWhileReadWriteOpen()) return;
    formParmsRdWr* window = ReadWriteWindow();
    if (window == nullptr) return;
    if (window->loaded && !window->Unload()) return;
    if (mode == kWriteDefaultEeprom) parmsRequested = false;
    UserParms.Eeprom.RadioType = TransceiverParms.RadioType;
    UserParms.Eeprom.RadioRange = TransceiverParms.RadioRange;
    window->autoStart = true;
    window->parmsMode = mode;
    window->Show();
}

// F4: the RSSI calibration window, opened afresh with the offset in use.
void formProdTest::CalibrateRssi()
{
    ProgramShell* shell = Shell();
    if (shell == nullptr) return;
    WindowCatalog& catalog = shell->Catalog();
    if (catalog.IsLoaded(kRssiWindow)) {
        ChildForm* window = catalog.Form(kRssiWindow);
        if (window != nullptr && !window->Unload()) return;
    }
    catalog.SetMember(kRssiWindow, "freqOffset", offsetHz);
    catalog.Open(kRssiWindow);
}

// F10: the adjusted calibration into UnitParms, and the unit commits its own
// to its EEPROM.
void formProdTest::SaveSettings()
{
    if (RefusedWhileReadWriteOpen()) return;
    if (!calibrationRead) {
        // Nothing of this unit to store: UnitParms keeps what was read last.
        ShowMessage("The unit's calibration has not been read yet: press F9 to read it.", MessageIcon::Exclamation);
        return;
    }
    // The question runs the event loop: the write goes on only for the
    // window and the program as they were.
    const WaitDoor door(*this);
    if (ShowMessage("Do you want to write the parameters to the modem?", MessageIcon::Question,
                    MessageButtons::YesNo) != MessageAnswer::Yes ||
        door.Shut())
        return;
    // On a channel the current values are interpolated between the pairs:
    // the tables keep the pairs' own.
    if (!ChannelSelected()) StoreCurrentValues(SelectedPair());
    CopyCalibrationTables(unitParmsCopy.Eeprom, adjustValues);
    UnitParms = unitParmsCopy;
    SendEeWrite();
}

} // namespace zelt
