/*
 * Runs a window that plays a modem on one of two serial ports, with a ModemSimulator holding the
 * state of the test. Start copies the boxes into fields, locks the settings and either waits for
 * commands or sends the first packet; further packets are triggered by the delay timer or, at zero
 * delay, by the simulator's report of a finished transmission. Port events go to the simulator,
 * which acts on the window through callbacks set in the constructor. Kept settings pass through
 * plain fields: restoring must precede loading, which shows them, and saving must follow
 * unloading, which reads the controls back.
 */
#include "diagnostics/formdiagtst.h"

#include "comm/classcomm.h"
#include "core/numtext.h"
#include "core/settingsfile.h"
#include "model/configv1record.h"
#include "model/conversions.h"
#include "shell/editorcontrols.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {

// The upper limit is the largest unsigned 32-bit number, which has ten digits, hence the length of
// 10. The packet count uses this design too, although its field is a signed 32-bit integer: an
// entry such as 3000000000 fits the box but not the field.
constexpr BoxDesign kIdBox{.numType = DecimalLong, .numMin = 0, .numMax = 4294967295.0, .maxLength = 10,
                           .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 0, .stepCtrlPageUpDn = 0};
// One unsigned byte, so at most three digits.
constexpr BoxDesign kReadingBox{.numType = DecimalByte, .numMin = 0, .numMax = 255, .maxLength = 3,
                                .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 0, .stepCtrlPageUpDn = 0};

// The delays the list offers: 0 to 5 seconds in steps of 1/8 second.
constexpr int kDelaySteps = 40;
// The last step gives 40 * 125 = 5000 ms, so every delay in the list fits the 16-bit
// packetDelayMs.
constexpr int kDelayStepMs = 125;
// Everything goes out in the text-command mode.
constexpr int32_t kSimulatorTxMode = 7;

// "0.000" .. "5.000", the seconds of a delay in milliseconds.
std::string DelayText(int ms)
{
    // The three decimals are taken digit by digit so that zeros are kept. 1125 ms leaves 125 here
    // and gives "1.125"; 5000 ms leaves 0 and gives "5.000".
    const int thousandths = ms % 1000;
    return FormatWholeNumber(ms / 1000) + "." + std::to_string(thousandths / 100) +
           std::to_string(thousandths / 10 % 10) + std::to_string(thousandths % 10);
}

} // namespace

formDiagTst::formDiagTst()
{
    setObjectName(QStringLiteral("formDiagTst"));
    SetCaption(QStringLiteral("Online/Offline Diagnostics Test"));
    SetPositionIn16Bits(true);

    // The simulated unit: IDs, packet count and delay.
    auto* ids = new QGridLayout;
    textMasterID = NewNumberBox(this, QStringLiteral("textMasterID"), kIdBox);
    textStartRemoteID = NewNumberBox(this, QStringLiteral("textStartRemoteID"), kIdBox);
    textEndRemoteID = NewNumberBox(this, QStringLiteral("textEndRemoteID"), kIdBox);
    valtrixOfPackets = NewNumberBox(this, QStringLiteral("valtrixOfPackets"), kIdBox);
    textShortMasterID = NewShortIdBox(this, "textShortMasterID");
    textShortStartRemoteID = NewShortIdBox(this, "textShortStartRemoteID");
    textShortEndRemoteID = NewShortIdBox(this, "textShortEndRemoteID");
    // The first three rows must stay in the order of shortBoxes below, because the loop pairs them
    // by row number.
    const std::pair<const char*, Valtrix*> idRows[] = {{"Master I&D:", textMasterID},
                                                       {"Start Remote I&D:", textStartRemoteID},
                                                       {"End Remote I&D:", textEndRemoteID},
                                                       {"Pac&kets to Send:", valtrixOfPackets}};
    QLineEdit* const shortBoxes[] = {textShortMasterID, textShortStartRemoteID, textShortEndRemoteID};
    int row = 0;
    for (const auto& [caption, box] : idRows) {
        // Ten digits plus 16 pixels are the least width, so the largest ID stays readable even
        // where the box's own size hint is smaller.
        box->setFixedWidth(std::max(box->minimumSizeHint().width(),
                                    box->fontMetrics().horizontalAdvance(QStringLiteral("4294967295")) + 16));
        ids->addWidget(NewBuddyLabel(this, caption, BuddyOf(box)), row, 0);
        ids->addWidget(box, row, 1);
        // The packet count in row 3 has no short ID, and shortBoxes has only three entries.
        if (row < 3) ids->addWidget(shortBoxes[row], row, 2);
        ++row;
    }
    comboPacketDelay = NewDropDown(this, QStringLiteral("comboPacketDelay"));
    // The text shows seconds while the item data carries milliseconds, which is what Start reads.
    // Entry 8, for example, shows "1.000" and carries 1000.
    for (int step = 0; step <= kDelaySteps; ++step)
        comboPacketDelay->addItem(Latin1(DelayText(step * kDelayStepMs)), step * kDelayStepMs);
    ids->addWidget(NewBuddyLabel(this, "Diag &Delay (s):", comboPacketDelay), row, 0);
    ids->addWidget(comboPacketDelay, row, 1, Qt::AlignLeft);
    // Column 3 holds no widget; it takes up the spare width so that the boxes stay next to their
    // labels.
    ids->setColumnStretch(3, 1);

    // The five readings, start and end of each.
    auto* readings = new QGridLayout;
    // The boxes do not exist yet when the table is set up, so a row holds the addresses of the
    // member pointers and the loop fills the members through them.
    struct ReadingRow {
        const char* start;
        const char* end;
        Valtrix** startBox;
        Valtrix** endBox;
        const char* startName;
        const char* endName;
    };
    const ReadingRow readingRows[] = {
        {"Start RSSI:", "End RSSI:", &textStartRssi, &textEndRssi, "textStartRssi", "textEndRssi"},
        {"Start Temp:", "End Temp:", &textStartTemp, &textEndTemp, "textStartTemp", "textEndTemp"},
        {"Start Batt:", "End Batt:", &textStartBatt, &textEndBatt, "textStartBatt", "textEndBatt"},
        {"Start Fwd Pwr:", "End Fwd Pwr:", &textStartFwdP, &textEndFwdP, "textStartFwdP", "textEndFwdP"},
        {"Start Rev Pwr:", "End Rev Pwr:", &textStartRevP, &textEndRevP, "textStartRevP", "textEndRevP"},
    };
    row = 0;
    for (const ReadingRow& reading : readingRows) {
        *reading.startBox = NewNumberBox(this, QString::fromLatin1(reading.startName), kReadingBox);
        *reading.endBox = NewNumberBox(this, QString::fromLatin1(reading.endName), kReadingBox);
        // Both boxes of a row get the same treatment: room for four digits, one more than a
        // reading can have.
        for (Valtrix* box : {*reading.startBox, *reading.endBox})
            box->setFixedWidth(std::max(box->minimumSizeHint().width(),
                                        box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16));
        readings->addWidget(new QLabel(QString::fromLatin1(reading.start), this), row, 0);
        readings->addWidget(*reading.startBox, row, 1);
        readings->addWidget(new QLabel(QString::fromLatin1(reading.end), this), row, 2);
        readings->addWidget(*reading.endBox, row, 3);
        ++row;
    }
    readings->setHorizontalSpacing(8);
    readings->setColumnMinimumWidth(2, 0);
    // As in the ID grid, an empty last column takes the spare width.
    readings->setColumnStretch(4, 1);

    auto* left = new QVBoxLayout;
    left->addLayout(ids);
    left->addSpacing(8);
    left->addLayout(readings);
    left->addStretch();

    // The test, the port, the pause box and the count.
    frameTestSelect = NewNamedFrame(this, "frameTestSelect", "&Test:");
    // The options of a frame are children of that frame, and Qt makes radio buttons exclusive
    // among siblings. The test kind and the port are therefore chosen independently of each other.
    optionOnline = NewNamedOption(frameTestSelect, "optionOnline", "Online");
    optionOffline = NewNamedOption(frameTestSelect, "optionOffline", "Offline");
    auto* testLayout = new QVBoxLayout(frameTestSelect);
    testLayout->addWidget(optionOnline);
    testLayout->addWidget(optionOffline);

    frameComPort = NewNamedFrame(this, "frameComPort", "Co&m Port:");
    optionPrimaryComm = NewNamedOption(frameComPort, "optionPrimaryComm", "Primary");
    optionSecondaryComm = NewNamedOption(frameComPort, "optionSecondaryComm", "Secondary");
    auto* portLayout = new QVBoxLayout(frameComPort);
    portLayout->addWidget(optionPrimaryComm);
    portLayout->addWidget(optionSecondaryComm);

    checkPause = new QCheckBox(QStringLiteral("P&ause"), this);
    checkPause->setObjectName(QStringLiteral("checkPause"));
    labelPacketsTxed = new QLabel(QStringLiteral("0"), this);
    labelPacketsTxed->setObjectName(QStringLiteral("labelPacketsTxed"));
    labelPacketsTxed->setMinimumWidth(labelPacketsTxed->fontMetrics().horizontalAdvance(QStringLiteral("4294967295")));
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("Packets Tx'ed:"), this));
    count->addWidget(labelPacketsTxed, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(frameTestSelect);
    right->addWidget(frameComPort);
    right->addWidget(checkPause);
    right->addLayout(count);
    right->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addSpacing(12);
    columns->addLayout(right);

    // As with the readings, the table stores the addresses of the members, and the loop creates
    // each button into its member.
    const std::pair<QPushButton**, std::pair<const char*, const char*>> buttonDesigns[] = {
        {&buttonStart, {"buttonStart", "&Start"}},
        {&buttonStop, {"buttonStop", "St&op"}},
        {&buttonClear, {"buttonClear", "C&lear"}},
        {&buttonClose, {"buttonClose", "&Close"}},
    };
    auto* buttons = new QHBoxLayout;
    for (const auto& [button, design] : buttonDesigns) {
        *button = new QPushButton(QString::fromLatin1(design.second), this);
        (*button)->setObjectName(QString::fromLatin1(design.first));
        buttons->addWidget(*button);
    }
    // Index 2 puts the stretch between Stop and Clear, so Start and Stop sit at the left and Clear
    // and Close at the right.
    buttons->insertStretch(2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(buttonStart, &QPushButton::clicked, this, [this] { buttonStart_Click(); });
    connect(buttonStop, &QPushButton::clicked, this, [this] { buttonStop_Click(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { buttonClear_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    // Changing the port toggles both buttons, one off and one on. Acting only on the one that goes
    // on moves the subscriptions once per change.
    connect(optionPrimaryComm, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionPrimaryComm_Click();
    });
    connect(optionSecondaryComm, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionSecondaryComm_Click();
    });
    connect(checkPause, &QCheckBox::toggled, this, [this] { checkPause_Click(); });
    for (Valtrix* box : NumberBoxes()) MakeDragBox(box);
    // The box is captured by value because the loop variable is gone when the signal arrives.
    for (Valtrix* box : {textMasterID, textStartRemoteID, textEndRemoteID})
        connect(box, &Valtrix::Change, this, [this, box] { ShowShortIdOfBox(box); });

    timerTestTx.SetOnTimer([this] { timerTestTx_Timer(); });
    timerActive.SetOnTimer([this] { timerActive_Timer(); });

    // The port is looked up at each send, so a line goes out on the port that is selected at that
    // moment.
    simulator.sendLine = [this](const std::string& line) { ChosenPort().SendString(line, kSimulatorTxMode); };
    simulator.countChanged = [this] { ShowPacketsTxed(); };
    // Once the simulator has replied, the retry of a held packet is switched off.
    simulator.replied = [this] { timerActive.SetEnabled(false); };
    simulator.stopRequested = [this] { StopTest(); };
    // At zero delay the end of one transmission starts the next packet. With a delay set,
    // timerTestTx does the pacing, and acting here as well would send extra packets.
    simulator.onlineTxComplete = [this] {
        if (packetDelayMs == 0) SendTestPacket();
    };

    // Comes last because it touches controls from every section above.
    ResetControls();
}

std::array<Valtrix*, 14> formDiagTst::NumberBoxes() const
{
    return {textMasterID,  textStartRemoteID, textEndRemoteID, valtrixOfPackets, textStartRssi,
            textEndRssi,   textStartTemp,     textEndTemp,     textStartBatt,    textEndBatt,
            textStartFwdP, textEndFwdP,       textStartRevP,   textEndRevP};
}

classComm& formDiagTst::ChosenPort() const
{
    // Asks the radio button rather than secondaryPort, which is brought up to date only when the
    // window unloads.
    return optionSecondaryComm->isChecked() ? SecondaryPort() : PrimaryPort();
}

// --- settings ---

std::array<formDiagTst::KeptSetting, 17> formDiagTst::KeptSettings()
{
    // The fields are pointers into this object, so one table serves reading and writing and the
    // two cannot drift apart. The first entry keeps the position in the delay list, not
    // milliseconds: 8 stands for 1000 ms. A new key also needs the array size raised here and in
    // the header.
    return {{
        {"Packet Delay", &packetDelayIndex},
        {"Packets", &packetsToSend},
        {"Secondary Port", &secondaryPort},
        {"Offline Test", &offlineTest},
        {"Master ID", &simulator.masterId},
        {"Start ID", &simulator.startId},
        {"End ID", &simulator.endId},
        {"Start RSSI", &simulator.rssi.startValue},
        {"End RSSI", &simulator.rssi.endValue},
        {"Start Temp", &simulator.temperature.startValue},
        {"End Temp", &simulator.temperature.endValue},
        {"Start Batt", &simulator.battery.startValue},
        {"End Batt", &simulator.battery.endValue},
        {"Start Fwd Pwr", &simulator.forwardPower.startValue},
        {"End Fwd Pwr", &simulator.forwardPower.endValue},
        {"Start Rev Pwr", &simulator.reversePower.startValue},
        {"End Rev Pwr", &simulator.reversePower.endValue},
    }};
}

void formDiagTst::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
    // The variant selects the read that matches the type of the field. The values land only in the
    // fields; Form_Load puts them into the controls.
    for (const KeptSetting& setting : KeptSettings())
        std::visit([&](auto* field) { ReadIniField(Filename, sectionName, setting.key, *field); }, setting.field);
}

void formDiagTst::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // A window that was not opened has nothing new to keep, so its section of the file is left
    // alone.
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    for (const KeptSetting& setting : KeptSettings())
        std::visit([&](auto* field) { writer.Write(sectionName, setting.key, *field); }, setting.field);
    writer.Commit();
}

// --- life of the window ---

// The design states: each load starts from them.
void formDiagTst::ResetControls()
{
    for (QRadioButton* option : {optionOnline, optionOffline, optionPrimaryComm, optionSecondaryComm}) {
        const QSignalBlocker block(option);
        option->setEnabled(true);
    }
    {
        // Checking one option unchecks the other, and both emit toggled, so both are blocked. The
        // blockers end with the braces.
        const QSignalBlocker online(optionOnline), offline(optionOffline);
        optionOnline->setChecked(true);
    }
    {
        // Form_Load calls this when `loaded` is already set, so an unblocked change would run the
        // handlers and move the subscriptions before the load has made its own.
        const QSignalBlocker primary(optionPrimaryComm), secondary(optionSecondaryComm);
        optionPrimaryComm->setChecked(true);
    }
    {
        const QSignalBlocker block(checkPause);
        checkPause->setChecked(false);
    }
    // The blocked check box does not reach checkPause_Click, so the simulator's copy is cleared by
    // hand.
    simulator.paused = false;
    {
        const QSignalBlocker block(comboPacketDelay);
        comboPacketDelay->setCurrentIndex(0);
    }
    EnableSettings(true);
    // EnableSettings does not cover Stop, so its state is set next to each call.
    buttonStop->setEnabled(false);
    labelPacketsTxed->setText(QStringLiteral("0"));
}

void formDiagTst::Form_Load()
{
    // Must come first: the option handlers triggered at the end of this method do nothing until
    // `loaded` is set.
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    ResetControls();
    simulator.diagTestState = kDiagTestIdle;
    buttonStop->setEnabled(false);
    // ResetControls has just selected the primary port, so the registrations start there. A kept
    // secondary port moves them further down.
    PrimaryPort().RegisterForTxComplete(*this, false);
    PrimaryPort().RegisterForRxCrLf(*this, false);
    simulator.packetsTxed = 0;
    ShowPacketsTxed();

    // A kept index the list does not have leaves the design selection.
    if (packetDelayIndex >= 0 && packetDelayIndex < comboPacketDelay->count())
        comboPacketDelay->setCurrentIndex(packetDelayIndex);
    valtrixOfPackets->SetNumVal(packetsToSend);
    textMasterID->SetNumVal(simulator.masterId);
    textStartRemoteID->SetNumVal(simulator.startId);
    textEndRemoteID->SetNumVal(simulator.endId);
    // This table and the array of end boxes run in parallel: entry i must mean the same reading in
    // both, since the loop takes the start and the end value from the one SteppedReading.
    const std::pair<Valtrix*, const SteppedReading*> limits[] = {
        {textStartRssi, &simulator.rssi},        {textStartTemp, &simulator.temperature},
        {textStartBatt, &simulator.battery},     {textStartFwdP, &simulator.forwardPower},
        {textStartRevP, &simulator.reversePower}};
    const std::array<Valtrix*, 5> ends = {textEndRssi, textEndTemp, textEndBatt, textEndFwdP, textEndRevP};
    for (size_t i = 0; i < ends.size(); ++i) {
        limits[i].first->SetNumVal(limits[i].second->startValue);
        ends[i]->SetNumVal(limits[i].second->endValue);
    }
    // The change handlers have shown them when a text changed; a box whose
    // text stayed the same shows its short ID all the same.
    for (Valtrix* box : {textMasterID, textStartRemoteID, textEndRemoteID}) ShowShortIdOfBox(box);
    // Setting true toggles the option and so runs its handler. With false nothing changes, as
    // Primary is already checked, and the registrations made above stay.
    optionSecondaryComm->setChecked(secondaryPort); // moves the subscriptions
    optionOffline->setChecked(offlineTest);
}

void formDiagTst::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded, `loaded` cleared
    // A refused unload leaves a running test, its timers and the port registrations as they are.
    if (cancel) return;
    // From here on SendTestPacket returns at once, whoever calls it.
    simulator.diagTestState = kDiagTestIdle;
    timerTestTx.SetEnabled(false);
    timerActive.SetEnabled(false);
    // From here to offlineTest the controls are copied into the fields that SaveFormParameters
    // writes; a change made since the last Start would be lost without this.
    packetDelayIndex = static_cast<int16_t>(comboPacketDelay->currentIndex());
    TakeBoxValues();
    secondaryPort = optionSecondaryComm->isChecked();
    offlineTest = optionOffline->isChecked();
    // Both ports are released, whichever one was chosen, so neither calls a window that is
    // unloaded.
    PrimaryPort().DeRegisterForAll(*this);
    SecondaryPort().DeRegisterForAll(*this);
}

void formDiagTst::Form_Activate()
{
    if (!loaded) return;
    classComm& port = ChosenPort();
    port.RestoreHandshaking();
    port.RestoreSettings(false);
    // Switching the timer off and on makes a full delay pass after the window has become active. A
    // timer that is off stays off, so this does not start a test.
    if (timerTestTx.Enabled()) {
        timerTestTx.SetEnabled(false);
        timerTestTx.SetEnabled(true);
    }
    simulator.configSnapshot = LoadedConfigV1;
}

// --- ports ---

void formDiagTst::SubscribeTo(classComm& port, classComm& other)
{
    // The other port is released first, so the window listens to one port at a time and the
    // simulator does not get lines from both.
    other.DeRegisterForAll(*this);
    port.RegisterForTxComplete(*this, false);
    port.RegisterForRxCrLf(*this, false);
}

void formDiagTst::optionPrimaryComm_Click()
{
    // While the window is not loaded a change of the option registers nothing; Form_Load makes the
    // registrations.
    if (loaded) SubscribeTo(PrimaryPort(), SecondaryPort());
}

void formDiagTst::optionSecondaryComm_Click()
{
    if (loaded) SubscribeTo(SecondaryPort(), PrimaryPort());
}

// An answer to the line comes back through the sendLine callback, which sends it on the chosen
// port.
void formDiagTst::RxCrLfData(std::string rxStr) { simulator.RxCrLfData(rxStr); }

void formDiagTst::TxComplete() { simulator.TxComplete(); }

// --- the test ---

void formDiagTst::TakeBoxValues()
{
    // A count beyond 32 bits leaves the limit as it was.
    StoreWhole(valtrixOfPackets->NumVal(), packetsToSend);
    // The IDs are stored directly, as they can reach 4294967295, beyond a signed 32-bit integer.
    // The limits below go through StoreWhole like the count.
    simulator.masterId = textMasterID->NumVal();
    simulator.startId = textStartRemoteID->NumVal();
    simulator.endId = textEndRemoteID->NumVal();
    const std::pair<SteppedReading*, std::pair<Valtrix*, Valtrix*>> limits[] = {
        {&simulator.rssi, {textStartRssi, textEndRssi}},
        {&simulator.temperature, {textStartTemp, textEndTemp}},
        {&simulator.battery, {textStartBatt, textEndBatt}},
        {&simulator.forwardPower, {textStartFwdP, textEndFwdP}},
        {&simulator.reversePower, {textStartRevP, textEndRevP}},
    };
    for (const auto& [reading, boxes] : limits) {
        StoreWhole(boxes.first->NumVal(), reading->startValue);
        StoreWhole(boxes.second->NumVal(), reading->endValue);
    }
}

void formDiagTst::EnableSettings(bool enabled)
{
    // Stop, Clear, Close and the pause box are left out on purpose of this lock, so they can be
    // used while a test runs. Callers set Stop to the opposite state themselves.
    buttonStart->setEnabled(enabled);
    comboPacketDelay->setEnabled(enabled);
    for (Valtrix* box : NumberBoxes()) box->setEnabled(enabled);
    for (QRadioButton* option : {optionOnline, optionOffline, optionPrimaryComm, optionSecondaryComm})
        option->setEnabled(enabled);
}

void formDiagTst::buttonStart_Click()
{
    // A start during a running test is ignored, so its delay and values stay as they were taken.
    if (simulator.diagTestState != kDiagTestIdle) return;
    packetDelayMs = static_cast<int16_t>(SelectedItemData(comboPacketDelay));
    timerTestTx.SetInterval(packetDelayMs);
    // Has to come before PrepareTest, so that the simulator prepares with the values now in the
    // boxes.
    TakeBoxValues();
    simulator.PrepareTest();
    EnableSettings(false);
    buttonStop->setEnabled(true);
    // Start has just been disabled and cannot keep the focus.
    buttonStop->setFocus(Qt::OtherFocusReason);
    if (optionOnline->isChecked()) {
        // The state must be set before the first send, because SendTestPacket does nothing in any
        // other state.
        simulator.diagTestState = kDiagTestOnline;
        SendTestPacket();
        // The first packet went out without waiting; the timer spaces the following ones. At zero
        // delay it stays off and the onlineTxComplete callback takes its place.
        if (packetDelayMs != 0) timerTestTx.SetEnabled(true);
    } else {
        // Nothing is sent at this point: the offline test answers lines as RxCrLfData brings them.
        simulator.diagTestState = kDiagTestOffline;
    }
}

void formDiagTst::StopTest()
{
    // Both the Stop button and the simulator's stopRequested callback lead here; a second call
    // changes nothing and leaves the focus alone.
    if (simulator.diagTestState == kDiagTestIdle) return;
    simulator.diagTestState = kDiagTestIdle;
    // Start must be enabled again before it can take the focus below.
    EnableSettings(true);
    buttonStop->setEnabled(false);
    buttonStart->setFocus(Qt::OtherFocusReason);
    timerTestTx.SetEnabled(false);
    timerActive.SetEnabled(false);
}

void formDiagTst::buttonStop_Click() { StopTest(); }

void formDiagTst::buttonClear_Click() { simulator.ResetTestValues(); }

void formDiagTst::buttonClose_Click() { Unload(); }

// The copy is for the simulator; SendTestPacket looks at the box itself.
void formDiagTst::checkPause_Click() { simulator.paused = checkPause->isChecked(); }

void formDiagTst::timerTestTx_Timer() { SendTestPacket(); }

void formDiagTst::timerActive_Timer() { SendTestPacket(); }

void formDiagTst::SendTestPacket()
{
    // A late timer event or callback can arrive after the test has ended, and it ends here.
    if (simulator.diagTestState != kDiagTestOnline) return;
    // A held packet is not taken from the simulator yet. timerActive tries again every 250 ms
    // until the box is cleared and the window is active, which also keeps a zero-delay test alive,
    // since no transmission is under way to trigger the next send.
    if (checkPause->isChecked() || !IsActiveChild()) {
        timerActive.SetEnabled(true);
        return;
    }
    RawDiagPacket packet{};
    // When the simulator gives no packet, nothing is sent.
    if (!simulator.TakeTestPacket(packetsToSend, packet)) return;
    timerActive.SetEnabled(false);
    // SendBuffer is given 16-bit values, so each element of the packet is widened into one of its
    // own.
    std::array<int16_t, kRawDiagPacketSize> values{};
    std::copy(packet.begin(), packet.end(), values.begin());
    ChosenPort().SendBuffer(values, static_cast<int32_t>(values.size()), kSimulatorTxMode);
}

void formDiagTst::ShowPacketsTxed() { labelPacketsTxed->setText(Latin1(FormatWholeNumber(simulator.packetsTxed))); }

void formDiagTst::ShowShortIdOfBox(Valtrix* box)
{
    // A box other than the first two is taken for the end remote ID, so this may be called only
    // with the three ID boxes.
    QLineEdit* shortBox = box == textMasterID        ? textShortMasterID
                          : box == textStartRemoteID ? textShortStartRemoteID
                                                     : textShortEndRemoteID;
    ShowShortId(shortBox, box);
}

} // namespace zelt
