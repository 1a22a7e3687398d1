/*
 * Sends a generated test pattern over the primary or secondary port in repeated bursts of packets,
 * until the packet target is reached or the test is stopped. Starting a test fills the array and
 * sends the first burst; after that, the port's completion callback and the delay timer each
 * record their half of the condition, and whichever comes last sends the next burst. While the
 * window is not the active child or Pause is checked, a second timer is switched on and no burst
 * goes out. Settings live in fields between openings: loading the window copies them into the
 * controls, and unloading copies them back, so the settings file is read into and written from the
 * fields alone.
 */
#include "linkpacket/formtstarray.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "core/numtext.h"
#include "core/randomsource.h"
#include "core/settingsfile.h"
#include "model/conversions.h"
#include "shell/editorcontrols.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"
#include "shell/windowinterfaces.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace zelt {

namespace {

// The largest value has ten digits, hence the length limit of 10. A value of 0 is allowed and
// means no packet target; see the check in SendNextArrayPacket.
constexpr BoxDesign kPacketsBox{.numType = DecimalLong, .numMin = 0, .numMax = 4294967295.0, .maxLength = 10,
                                .text = "0", .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 100,
                                .stepCtrlPageUpDn = 1000};
// Milliseconds in one step of the delay scroll bar. The label works out the same step separately
// as 0.25 s, so the two must change together.
constexpr int kDelayStepMs = 250;
// The terminals that get the dribble bit marker, in this order.
constexpr std::array<const char*, 4> kTerminals = {"PrimaryHexTerminal", "PrimaryTextTerminal",
                                                   "SecondaryHexTerminal", "SecondaryTextTerminal"};
constexpr const char* kDribbleMarker = "\r\n\r\n";

} // namespace

formTstArray::formTstArray()
{
    setObjectName(QStringLiteral("formTstArray"));
    SetCaption(QStringLiteral("Array Test"));
    SetPositionIn16Bits(true);
    BuildControls();
    timerTx.SetOnTimer([this] { timerTx_Timer(); });
    timerActive.SetOnTimer([this] { timerActive_Timer(); });
}

void formTstArray::BuildControls()
{
    comboArrayType = NewDropDown(this, QStringLiteral("comboArrayType"),
                                 {{"ASCII Pattern", kAsciiPattern},
                                  {"ASCII Number Pattern", kNumberPattern},
                                  {"Binary Pattern", kBinaryPattern},
                                  {"Random Binary Data", kRandomData}});
    valtrixOfPackets = NewNumberBox(this, QStringLiteral("valtrixOfPackets"), kPacketsBox);
    MakeDragBox(valtrixOfPackets);
    scrollNumPackets = NewScroll(this, "scrollNumPackets", 1, 256, 16, 1);
    scrollNumPackets->setMinimumWidth(160);
    labelNumPackets = NewValueLabel(this, "labelNumPackets", "1");
    scrollPacketDelay = NewScroll(this, "scrollPacketDelay", 0, 120, 10, 0);
    scrollPacketDelay->setMinimumWidth(160);
    labelPacketDelay = NewValueLabel(this, "labelPacketDelay", "0.00 S");
    labelPacketSize = NewValueLabel(this, "labelPacketSize", "0");
    labelPacketsTxed = NewValueLabel(this, "labelPacketsTxed", "0");
    // "30.00 S" is the longest delay text, from 120 steps of 0.25 s. Reserving its width keeps the
    // layout from shifting as the values change.
    for (QLabel* label : {labelNumPackets, labelPacketDelay, labelPacketSize})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("30.00 S")) + 8);
    labelPacketsTxed->setMinimumWidth(labelPacketsTxed->fontMetrics().horizontalAdvance(QStringLiteral("2147483647")) +
                                      8);

    auto* grid = new QGridLayout;
    grid->addWidget(NewBuddyLabel(this, "&Type of Data:", comboArrayType), 0, 0);
    grid->addWidget(comboArrayType, 0, 1, 1, 2);
    grid->addWidget(NewBuddyLabel(this, "# of Pac&kets to Send:", BuddyOf(valtrixOfPackets)), 1, 0);
    grid->addWidget(valtrixOfPackets, 1, 1, 1, 2);
    grid->addWidget(NewBuddyLabel(this, "# of P&ackets:", scrollNumPackets), 2, 0);
    grid->addWidget(scrollNumPackets, 2, 1);
    grid->addWidget(labelNumPackets, 2, 2);
    grid->addWidget(NewBuddyLabel(this, "Packet &Delay (s):", scrollPacketDelay), 3, 0);
    grid->addWidget(scrollPacketDelay, 3, 1);
    grid->addWidget(labelPacketDelay, 3, 2);
    grid->addWidget(NewCaption(this, "Packet Size (Bytes):"), 4, 0);
    grid->addWidget(labelPacketSize, 4, 1, 1, 2);
    grid->addWidget(NewCaption(this, "Packets Tx'ed:"), 5, 0);
    grid->addWidget(labelPacketsTxed, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    frameComPort = NewNamedFrame(this, "frameComPort", "Co&m Port:");
    optionPrimaryCom = NewNamedOption(frameComPort, "optionPrimaryCom", "Primary");
    optionSecondaryCom = NewNamedOption(frameComPort, "optionSecondaryCom", "Secondary");
    optionPrimaryCom->setChecked(true);
    auto* ports = new QVBoxLayout(frameComPort);
    ports->addWidget(optionPrimaryCom);
    ports->addWidget(optionSecondaryCom);
    checkPause = NewNamedCheck(this, "checkPause", "P&ause");
    checkTestDribbleBit = NewNamedCheck(this, "checkTestDribbleBit", "Dribble Bit Test");
    auto* right = new QVBoxLayout;
    right->addWidget(frameComPort);
    right->addWidget(checkPause);
    right->addWidget(checkTestDribbleBit);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(grid, 1);
    columns->addSpacing(12);
    columns->addLayout(right);

    buttonStart = NewNamedButton(this, "buttonStart", "&Start");
    buttonStop = NewNamedButton(this, "buttonStop", "St&op");
    buttonClose = NewNamedButton(this, "buttonClose", "&Close");
    buttonStart->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonStart);
    buttons->addWidget(buttonStop);
    buttons->addStretch();
    buttons->addWidget(buttonClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(comboArrayType, &QComboBox::currentIndexChanged, this, [this] { comboArrayType_Click(); });
    connect(scrollNumPackets, &QScrollBar::valueChanged, this, [this] { scrollNumPackets_Change(); });
    connect(scrollPacketDelay, &QScrollBar::valueChanged, this, [this] { scrollPacketDelay_Change(); });
    connect(buttonStart, &QPushButton::clicked, this, [this] { buttonStart_Click(); });
    connect(buttonStop, &QPushButton::clicked, this, [this] { buttonStop_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    // Changing the port toggles both buttons, one off and one on. Only the one going on is acted
    // upon, so each change subscribes once.
    connect(optionPrimaryCom, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionPrimaryCom_Click();
    });
    connect(optionSecondaryCom, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionSecondaryCom_Click();
    });
}

// --- settings ---

void formTstArray::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
    ReadIniField(Filename, sectionName, "Data Type", typeIndex);
    ReadIniField(Filename, sectionName, "Packets", packetsToSend);
    ReadIniField(Filename, sectionName, "Number of Packets", numPacketsPosition);
    ReadIniField(Filename, sectionName, "Packet Delay", delayPosition);
    ReadIniField(Filename, sectionName, "Secondary Port", secondaryPort);
}

// Writes the fields, not the controls, so a setting changed in an open window is stored only after
// Form_Unload has copied it back. The packet target is also copied when a test starts. A window
// that was never opened writes nothing.
void formTstArray::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Write(sectionName, "Data Type", typeIndex);
    writer.Write(sectionName, "Packets", packetsToSend);
    writer.Write(sectionName, "Number of Packets", numPacketsPosition);
    writer.Write(sectionName, "Packet Delay", delayPosition);
    writer.Write(sectionName, "Secondary Port", secondaryPort);
    writer.Commit();
}

// --- life of the window ---

void formTstArray::Form_Load()
{
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    arrayTestRunning = 0;
    EnableSettings(true);
    buttonStop->setEnabled(false);
    checkTestDribbleBit->setEnabled(EngineerMode);
    checkTestDribbleBit->setVisible(EngineerMode);
    {
        // `loaded` is already set here, so an unblocked toggle would run the click handlers. The
        // subscription is made explicitly below instead, which also covers the case where the
        // right button was already checked and no toggle would come.
        const QSignalBlocker primary(optionPrimaryCom), secondary(optionSecondaryCom);
        (secondaryPort ? optionSecondaryCom : optionPrimaryCom)->setChecked(true);
    }
    if (secondaryPort)
        SubscribeTo(SecondaryPort(), PrimaryPort());
    else
        SubscribeTo(PrimaryPort(), SecondaryPort());

    // Form_Unload frees the array, so each load allocates it again. Both fixed patterns are built
    // to learn their packet sizes, which comboArrayType_Click needs. The number pattern is what
    // stays in the array until a test starts.
    testArray.assign(kTestArraySize, 0);
    asciiPacketSize = BuildTestArray(testArray, kAsciiPattern);
    numberPacketSize = BuildTestArray(testArray, kNumberPattern);
    packetCounter = 0;
    labelPacketsTxed->setText(QStringLiteral("0"));
    // A kept index of no pattern selects the first one.
    {
        // The pattern value serves as the list index here, and Form_Unload stores the index as the
        // type, so the list in BuildControls must stay in the order of the pattern constants.
        const QSignalBlocker quiet(comboArrayType);
        comboArrayType->setCurrentIndex(ValidArrayType(typeIndex));
    }
    // Called directly because the signal was blocked. It must come before the scroll bar handlers,
    // since scrollNumPackets_Change reuses the packet size set here.
    comboArrayType_Click();
    valtrixOfPackets->SetNumVal(packetsToSend);
    scrollNumPackets->setValue(
        std::clamp<int>(numPacketsPosition, scrollNumPackets->minimum(), scrollNumPackets->maximum()));
    scrollPacketDelay->setValue(
        std::clamp<int>(delayPosition, scrollPacketDelay->minimum(), scrollPacketDelay->maximum()));
    // A scroll bar sends no signal when it is set to the value it already has, for example a kept
    // position of 1 on a new window. The direct calls bring the labels and the burst shape up to
    // date in that case too.
    scrollNumPackets_Change();
    scrollPacketDelay_Change();
}

void formTstArray::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded unless minimized, `loaded` cleared
    // A cancelled unload leaves the window open, so the test, timers and subscriptions must carry
    // on untouched.
    if (cancel) return;
    arrayTestRunning = 0;
    timerTx.SetEnabled(false);
    timerActive.SetEnabled(false);
    typeIndex = static_cast<int16_t>(comboArrayType->currentIndex());
    StoreWhole(valtrixOfPackets->NumVal(), packetsToSend);
    numPacketsPosition = static_cast<int16_t>(scrollNumPackets->value());
    delayPosition = static_cast<int16_t>(scrollPacketDelay->value());
    secondaryPort = optionSecondaryCom->isChecked();
    // Both ports are released before the array is emptied, so that no completion callback tries to
    // send from it afterwards.
    PrimaryPort().DeRegisterForAll(*this);
    SecondaryPort().DeRegisterForAll(*this);
    testArray.clear();
    testArray.shrink_to_fit();
}

void formTstArray::Form_Activate()
{
    if (!loaded) return;
    classComm& port = ChosenPort();
    // Another window may have set the port up its own way, as the packet test does with its
    // transmit modes, so the configured settings are put back on each activation.
    port.RestoreHandshaking();
    port.RestoreSettings(false);
    // Switching the timer off and on starts the delay afresh. It is done only for a running timer,
    // so an idle window or a test with no delay does not gain one.
    if (timerTx.Enabled()) {
        timerTx.SetEnabled(false);
        timerTx.SetEnabled(true);
    }
}

bool formTstArray::Form_KeyDown(QKeyEvent* event) { return PressDialogButton(event, buttonStart, buttonClose); }

// --- ports ---

classComm& formTstArray::ChosenPort() const
{
    // Reads the button rather than secondaryPort, which is brought up to date only when the window
    // unloads.
    return optionSecondaryCom->isChecked() ? SecondaryPort() : PrimaryPort();
}

// Keeps the window registered with one port at a time. A completion from the other port would
// otherwise count as the end of this test's burst and release the next one early.
void formTstArray::SubscribeTo(classComm& port, classComm& other)
{
    other.DeRegisterForAll(*this);
    port.RegisterForTxComplete(*this, false);
    port.RegisterForCtsTimeout(*this, false);
}

void formTstArray::optionPrimaryCom_Click()
{
    if (loaded) SubscribeTo(PrimaryPort(), SecondaryPort());
}

void formTstArray::optionSecondaryCom_Click()
{
    if (loaded) SubscribeTo(SecondaryPort(), PrimaryPort());
}

// --- the pattern ---

void formTstArray::comboArrayType_Click()
{
    arrayType = ValidArrayType(SelectedItemData(comboArrayType));
    // The two fixed patterns use the sizes remembered from their last build. For the binary and
    // random types BuildTestArray is given an empty buffer, so only the size is obtained and
    // testArray is left alone.
    const int16_t size = arrayType == kAsciiPattern    ? asciiPacketSize
                         : arrayType == kNumberPattern ? numberPacketSize
                                                       : BuildTestArray({}, arrayType);
    shape = ArrayBurstShape(size, scrollNumPackets->value());
    labelPacketSize->setText(Latin1(DecimalText(shape.packetSize)));
    labelNumPackets->setText(Latin1(DecimalText(shape.packetsPerBurst)));
}

void formTstArray::scrollNumPackets_Change()
{
    shape = ArrayBurstShape(shape.packetSize, scrollNumPackets->value());
    // Shows the count from the computed shape, not the scroll position, so the label agrees with
    // what SendNextArrayPacket sends.
    labelNumPackets->setText(Latin1(DecimalText(shape.packetsPerBurst)));
}

void formTstArray::scrollPacketDelay_Change()
{
    labelPacketDelay->setText(Latin1(FixedText(scrollPacketDelay->value() * 0.25, 2) + " S"));
}

// --- the test ---

void formTstArray::EnableSettings(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{buttonStart, scrollNumPackets, scrollPacketDelay,
                                                            valtrixOfPackets, frameComPort, comboArrayType})
        control->setEnabled(enabled);
    if (EngineerMode) checkTestDribbleBit->setEnabled(enabled);
}

void formTstArray::buttonStart_Click()
{
    if (arrayTestRunning != 0) return;
    arrayTestRunning = 1;
    // The longest delay is 120 * 250 = 30000 ms, which still fits in 16 bits. A longer scroll
    // range or a larger step could overflow.
    packetDelayMs = static_cast<int16_t>(scrollPacketDelay->value() * kDelayStepMs);
    timerTx.SetInterval(packetDelayMs);
    StoreWhole(valtrixOfPackets->NumVal(), packetsToSend);
    EnableSettings(false);
    buttonStop->setEnabled(true);
    // Start has just been disabled and cannot hold the focus, so it moves to Stop, which has to be
    // enabled first.
    buttonStop->setFocus(Qt::OtherFocusReason);
    packetCounter = 0;
    // The array may hold another pattern, from loading or an earlier test, so it is filled again
    // for the chosen type.
    const int16_t size = BuildTestArray(testArray, arrayType);
    if (arrayType == kAsciiPattern) asciiPacketSize = size;
    if (arrayType == kNumberPattern) numberPacketSize = size;
    SendNextArrayPacket();
    // With a delay of 0 the timer stays off and TxComplete alone drives the test.
    if (packetDelayMs != 0) timerTx.SetEnabled(true);
}

void formTstArray::SendNextArrayPacket()
{
    if (arrayTestRunning == 0) return;
    // A burst held back here leaves the counter and both flags as they are. timerActive goes off
    // again once a later call gets past this check and the limits below.
    if (!IsActiveChild() || checkPause->isChecked()) {
        timerActive.SetEnabled(true);
        return;
    }
    // The target is checked only between bursts, and the length sent below does not depend on it.
    // A target of 0 skips the second test, leaving kMaxPacketCount as the only limit.
    if (packetCounter >= kMaxPacketCount || (packetsToSend > 0 && packetCounter >= packetsToSend)) {
        StopArrayTest();
        return;
    }
    timerActive.SetEnabled(false);
    // Cleared before SendBuffer, so that a completion reported during that call is not wiped out.
    txDone = false;
    delayElapsed = false;
    StampBurst(testArray, arrayType, shape, packetCounter, CurrentRandom());
    labelPacketsTxed->setText(Latin1(DecimalText(packetCounter)));
    // Done before the burst is handed to the port, so the marker is passed to the terminals ahead
    // of it.
    if (EngineerMode && checkTestDribbleBit->isChecked()) MarkTerminals();
    classComm& port = ChosenPort();
    // The length is capped at the array size so that the port is never asked to send past its end.
    const int32_t length = std::min<int32_t>(shape.packetsPerBurst * shape.packetSize,
                                             static_cast<int32_t>(testArray.size()));
    port.SendBuffer(testArray, length, port.txModeValue);
}

// Works as a pair with timerTx_Timer. With a 1000 ms delay and a 300 ms burst, this call only sets
// txDone and the timer sends at 1000 ms. With a 1400 ms burst, the timer only sets delayElapsed
// and this call sends at once.
void formTstArray::TxComplete()
{
    txDone = true;
    if (packetDelayMs != 0 && !delayElapsed) return; // the delay timer sends it
    SendNextArrayPacket();
}

void formTstArray::timerTx_Timer()
{
    delayElapsed = true;
    if (txDone) SendNextArrayPacket();
}

// Does not recall a burst already handed to the port. Its late completion has no effect while the
// test is stopped, because SendNextArrayPacket returns when arrayTestRunning is 0. The early
// return keeps a repeated stop from moving the focus.
void formTstArray::StopArrayTest()
{
    if (arrayTestRunning == 0) return;
    arrayTestRunning = 0;
    // Comes before the focus change, since a disabled Start button could not take the focus.
    EnableSettings(true);
    buttonStop->setEnabled(false);
    buttonStart->setFocus(Qt::OtherFocusReason);
    timerTx.SetEnabled(false);
    timerActive.SetEnabled(false);
}

// Passes the marker directly to the terminal windows and sends nothing over the port. Terminals
// that are not loaded are skipped, as are windows that do not implement TerminalWindow.
void formTstArray::MarkTerminals()
{
    ProgramShell* shell = Shell();
    if (shell == nullptr) return;
    WindowCatalog& catalog = shell->Catalog();
    for (const char* name : kTerminals) {
        ChildForm* form = catalog.Existing(name); // a terminal never opened is not made for this
        if (form == nullptr || !form->loaded) continue;
        if (auto* terminal = dynamic_cast<TerminalWindow*>(form)) terminal->RxSpecial(kDribbleMarker);
    }
}

void formTstArray::buttonClose_Click() { Unload(); }

} // namespace zelt
