/*
 * Runs packet tests between a host and a remote side over one or two serial ports, either as one
 * test or as a sweep over packet delays and packet sizes. The window owns the controls, labels and
 * timers; the engine does the packet work, and the window passes timer ticks on to it. Starting a
 * test fixes the sweep position, locks the settings, registers the second port if the mode needs
 * it, and hands the engine one step. In a sweep, AdvanceSweep stores each finished cell and starts
 * the next. The setting handlers also run when code moves a control, so they check the run state
 * and the selected options before they record a value.
 */
#include "linkpacket/formpackettst.h"

#include "comm/classcomm.h"
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/busypointer.h"
#include "core/numtext.h"
#include "core/settingsfile.h"
#include "core/wallclock.h"
#include "linkpacket/packettestreport.h"
#include "model/conversions.h"
#include "platform/screenmetrics.h"
#include "shell/editorcontrols.h"
#include "shell/reportwriter.h"
#include "shell/topleftlayout.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace zelt {

namespace {

// The upper limit is 2^32 - 1, which has ten digits and so matches maxLength. The count travels
// through the window as a double, which holds whole numbers of this size exactly.
constexpr BoxDesign kPacketsBox{.numType = DecimalLong, .numMin = 0, .numMax = 4294967295.0, .maxLength = 10,
                                .text = "0", .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 100,
                                .stepCtrlPageUpDn = 1000};
constexpr const char* kReportTitle = "Save Packet Test File As";
// Outside engineering mode the window shows the counters, the settings, the
// buttons and the modes only: this size, or more where the controls need it.
constexpr double kSmallWidthTwips = 4680;
// A twip is 1/1440 inch, so 4680 by 5880 twips is 3.25 by about 4.08 inches; ShowWindowSize
// converts both to pixels for the screen in use.
constexpr double kSmallHeightTwips = 5880;
// A multiple test without a packet count runs this many packets per cell.
constexpr double kSweepPacketsDefault = 100000;
// The alpha byte is zero in both colors, which does no harm: QColor built from a QRgb ignores
// alpha and is opaque.
constexpr QRgb kLightOn = 0x00FF00;
constexpr QRgb kLightOff = 0x000000;

// A function rather than a constant, so ProgramFolder() is asked when the window is constructed
// and not during static initialization.
std::string DefaultReportFile() { return ProgramFolder() + "/PacktTst.txt"; }

// The widest text the label is expected to show sets its minimum width, with 4 pixels to spare, so
// the layout does not shift as a counter grows from one digit to ten.
QLabel* NewCountLabel(QWidget* parent, const char* name, const char* design, const char* widest)
{
    QLabel* label = NewValueLabel(parent, name, design);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QString::fromLatin1(widest)) + 4);
    return label;
}

} // namespace

// --- the receive light ---

PacketLight::PacketLight(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name));
}

void PacketLight::SetFillColor(QRgb fill)
{
    // The light timer sets the dark color again on each tick without traffic; leaving early here
    // avoids a repaint each time.
    if (fill_ == fill) return;
    fill_ = fill;
    update();
}

QSize PacketLight::sizeHint() const
{
    const int side = fontMetrics().height();
    return {side, side};
}

void PacketLight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(fill_));
    // Two pixels are kept back so the one-pixel outline is not cut off at the edge. A 16 by 16
    // widget gives a circle of 14 drawn from (1, 1); in an oblong widget the shorter side decides
    // and the circle is centered.
    const int side = std::min(width(), height()) - 2;
    painter.drawEllipse((width() - side) / 2, (height() - side) / 2, side, side);
}

// --- the window ---

formPacketTst::formPacketTst() : engine(PrimaryPort(), SecondaryPort(), *this)
{
    setObjectName(QStringLiteral("formPacketTst"));
    SetCaption(QStringLiteral("Packet Test"));
    SetPositionIn16Bits(true);
    // Must be set before RestoreFormParameters runs, because the value held here is the default
    // there when the settings file names no report file.
    packetTestFile = DefaultReportFile();
    SetUpControls();
    // The window owns these three timers but their ticks belong to the engine, and SwitchTimer
    // turns them on and off. timerLED is the window's own and runs from load to unload, whether or
    // not a test is running.
    timerTestTx.SetOnTimer([this] { engine.timerTestTx_Timer(); });
    timerResponse.SetOnTimer([this] { engine.timerResponse_Timer(); });
    timerTestRx.SetOnTimer([this] { engine.timerTestRx_Timer(); });
    timerLED.SetOnTimer([this] { timerLED_Timer(); });
}

formPacketTst::~formPacketTst() = default;

// Builds the controls once, in the constructor. The initial values are set before the matching
// signals are connected, so no handler runs on a half-built window; a new control with a handler
// should keep that order.
void formPacketTst::SetUpControls()
{
    // The counters and percentages, with the receive lights beside them.
    auto* counts = new QGridLayout;
    labelHostPacketsTxed = NewCountLabel(this, "labelHostPacketsTxed", "0", "2147483647");
    labelRemotePacketsRxed = NewCountLabel(this, "labelRemotePacketsRxed", "0", "2147483647");
    labelRemotePacketsTxed = NewCountLabel(this, "labelRemotePacketsTxed", "0", "2147483647");
    labelHostPacketsRxed = NewCountLabel(this, "labelHostPacketsRxed", "0", "2147483647");
    labelHostToRemotePercent = NewCountLabel(this, "labelHostToRemotePercent", "0.000 %", "100.000 %");
    labelRemoteToHostPercent = NewCountLabel(this, "labelRemoteToHostPercent", "0.000 %", "100.000 %");
    labelOverallPercent = NewCountLabel(this, "labelOverallPercent", "0.000 %", "100.000 %");
    shapeHostRx = new PacketLight(this, "shapeHostRx");
    shapeRemoteRx = new PacketLight(this, "shapeRemoteRx");
    // The order of this table fixes the grid rows. The lights below are placed by row number, 1
    // for the remote packets received and 3 for the host packets received, so moving an entry
    // means changing those numbers too.
    const std::pair<const char*, QLabel*> countRows[] = {
        {"Host Packets Tx'ed:", labelHostPacketsTxed}, {"Remote Packets Rx'ed:", labelRemotePacketsRxed},
        {"Remote Packets Tx'ed:", labelRemotePacketsTxed}, {"Host Packets Rx'ed:", labelHostPacketsRxed},
        {"Host To Remote %:", labelHostToRemotePercent},   {"Remote To Host %:", labelRemoteToHostPercent},
        {"Overall %:", labelOverallPercent}};
    int row = 0;
    for (const auto& [caption, label] : countRows) {
        counts->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        counts->addWidget(label, row, 1);
        ++row;
    }
    counts->addWidget(shapeRemoteRx, 1, 2);
    counts->addWidget(shapeHostRx, 3, 2);
    counts->setColumnStretch(1, 1);

    // The settings of a test.
    auto* settings = new QGridLayout;
    valtrixOfPackets = NewNumberBox(this, QStringLiteral("valtrixOfPackets"), kPacketsBox);
    valtrixOfPackets->setMinimumWidth(
        std::max(valtrixOfPackets->minimumSizeHint().width(),
                 valtrixOfPackets->fontMetrics().horizontalAdvance(QStringLiteral("4294967295")) + 16));
    MakeDragBox(valtrixOfPackets);
    // These entries only stand in until the first activation, when FillDataBytesList replaces them
    // with sizes that suit the port settings. The byte count is each item's data, and SizeAt reads
    // it from there.
    comboNumDataBytes = NewDropDown(this, QStringLiteral("comboNumDataBytes"),
                                    {{"4", 4}, {"8", 8}, {"16", 16}, {"32", 32}, {"64", 64}, {"128", 128}, {"256", 256}});
    comboNumDataBytes->setMinimumContentsLength(5);
    // The item data is the ratio handed to the engine, while the settings file keeps the list
    // position: the saved value 2 selects the third entry, ratio 4.
    comboRateRatio =
        NewDropDown(this, QStringLiteral("comboRateRatio"), {{"1", 1}, {"2", 2}, {"4", 4}, {"8", 8}, {"16", 16}});
    comboRateRatio->setCurrentIndex(0);
    scrollPacketDelay = NewScroll(this, "scrollPacketDelay", kPacketDelayMin, kPacketDelayMax, 10, 0);
    labelPacketDelay = NewCountLabel(this, "labelPacketDelay", "0.00 S", "10.00 S");
    settings->addWidget(NewBuddyLabel(this, "# of Pac&kets to Send:", BuddyOf(valtrixOfPackets)), 0, 0);
    settings->addWidget(valtrixOfPackets, 0, 1);
    settings->addWidget(NewBuddyLabel(this, "&Bytes of Data / Packet:", comboNumDataBytes), 1, 0);
    settings->addWidget(comboNumDataBytes, 1, 1);
    settings->addWidget(NewBuddyLabel(this, "ComPort / Network &Ratio:", comboRateRatio), 2, 0);
    settings->addWidget(comboRateRatio, 2, 1);
    settings->addWidget(NewBuddyLabel(this, "Packet &Delay (s):", scrollPacketDelay), 3, 0);
    settings->addWidget(labelPacketDelay, 3, 1);
    settings->addWidget(scrollPacketDelay, 4, 0, 1, 2);

    frameHostRemote = NewNamedFrame(this, "frameHostRemote", "H&ost / Remote:");
    optionRemote = NewNamedOption(frameHostRemote, "optionRemote", "Remote (Primary Port)");
    optionHost = NewNamedOption(frameHostRemote, "optionHost", "Host (Primary Port)");
    optionHostRemote1Port = NewNamedOption(frameHostRemote, "optionHostRemote1Port", "Host / Remote (1 Port Using Y-Cable) ");
    optionHostRemote2Ports = NewNamedOption(frameHostRemote, "optionHostRemote2Ports", "Host / Remote (1 Computer / 2 Ports)");
    optionHostRemote1Way = NewNamedOption(frameHostRemote, "optionHostRemote1Way", "Host to Remote (1 Way Only / 2 Ports)");
    // Checked before the loop below connects the toggled signals. FillDataBytesList reads
    // optionSingleTest, which does not exist yet at this point.
    optionHost->setChecked(true);
    auto* modes = new QVBoxLayout(frameHostRemote);
    for (QRadioButton* option : {optionRemote, optionHost, optionHostRemote1Port, optionHostRemote2Ports, optionHostRemote1Way}) {
        modes->addWidget(option);
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) FillDataBytesList();
        });
    }

    auto* left = new QVBoxLayout;
    left->addLayout(counts);
    left->addSpacing(6);
    left->addLayout(settings);
    left->addSpacing(6);
    left->addWidget(frameHostRemote);
    left->addStretch();

    // The buttons.
    buttonStart = NewNamedButton(this, "buttonStart", "&Start");
    buttonPause = NewNamedButton(this, "buttonPause", "P&ause");
    buttonResume = NewNamedButton(this, "buttonResume", "&Resume");
    buttonClear = NewNamedButton(this, "buttonClear", "C&lear");
    buttonSave = NewNamedButton(this, "buttonSave", "Sa&ve");
    buttonClose = NewNamedButton(this, "buttonClose", "&Close");
    buttonStart->setDefault(true);
    buttonPause->setEnabled(false);
    buttonResume->setEnabled(false);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {buttonStart, buttonPause, buttonResume, buttonClear, buttonSave, buttonClose})
        buttons->addWidget(button);
    buttons->addStretch();

    // Engineering mode: CTS failures, the multiple test, ASCII packets; with
    // debug mode also the turn-around test and the timing figures.
    labelCtsFailuresLabel = NewValueLabel(this, "labelCtsFailuresLabel", "CTS Failures:");
    labelCtsFailures = NewCountLabel(this, "labelCtsFailures", "0", "2147483647");
    frameTestType = NewNamedFrame(this, "frameTestType", "Test Type");
    optionSingleTest = NewNamedOption(frameTestType, "optionSingleTest", "Single");
    optionMultipleTest = NewNamedOption(frameTestType, "optionMultipleTest", "Multiple");
    optionSingleTest->setChecked(true);
    auto* types = new QVBoxLayout(frameTestType);
    types->addWidget(optionSingleTest);
    types->addWidget(optionMultipleTest);
    frameStartStop = NewNamedFrame(this, "frameStartStop", "Start/Stop");
    optionTesting = NewNamedOption(frameStartStop, "optionTesting", "Testing");
    optionStart = NewNamedOption(frameStartStop, "optionStart", "Start");
    optionStop = NewNamedOption(frameStartStop, "optionStop", "Stop");
    optionStart->setChecked(true);
    auto* startStop = new QVBoxLayout(frameStartStop);
    for (QRadioButton* option : {optionTesting, optionStart, optionStop}) startStop->addWidget(option);
    // Start and Stop choose which end of the sweep range the size list and delay bar edit, so the
    // frame stays hidden until a multiple test is selected.
    frameStartStop->setEnabled(false);
    frameStartStop->setVisible(false);
    checkAsciiMode = NewNamedCheck(this, "checkAsciiMode", "ASCII Mode");
    checkTurnAroundTest = NewNamedCheck(this, "checkTurnAroundTest", "Turn Around Test");
    labelTestCalculatedTicks = NewCountLabel(this, "labelTestCalculatedTicks", "0", "65535");
    labelTestHostTicks = NewCountLabel(this, "labelTestHostTicks", "0", "9437040");
    labelTestTotalTime = NewCountLabel(this, "labelTestTotalTime", "0", "-86399.00");
    labelTestTotalTicks = NewCountLabel(this, "labelTestTotalTicks", "0", "-691192");

    auto* cts = new QHBoxLayout;
    cts->addWidget(labelCtsFailuresLabel);
    cts->addWidget(labelCtsFailures, 1);
    auto* engineering = new QVBoxLayout;
    engineering->addLayout(cts);
    engineering->addWidget(frameTestType);
    engineering->addWidget(frameStartStop);
    engineering->addWidget(checkAsciiMode);
    engineering->addWidget(checkTurnAroundTest);
    auto* timing = new QGridLayout;
    const std::pair<const char*, QLabel*> timingRows[] = {{"Calc Ticks:", labelTestCalculatedTicks},
                                                          {"Host Ticks:", labelTestHostTicks},
                                                          {"Return (s):", labelTestTotalTime},
                                                          {"Return Ticks:", labelTestTotalTicks}};
    row = 0;
    for (const auto& [caption, label] : timingRows) {
        // The captions are kept in an array so that Form_Load can hide them together with their
        // values. Its size has to match the number of rows in the table above.
        timingCaptions[static_cast<size_t>(row)] = new QLabel(QString::fromLatin1(caption), this);
        timing->addWidget(timingCaptions[static_cast<size_t>(row)], row, 0);
        timing->addWidget(label, row, 1);
        ++row;
    }
    engineering->addLayout(timing);
    engineering->addStretch();

    auto* layout = new QHBoxLayout;
    layout->addLayout(left, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->addSpacing(6);
    layout->addLayout(engineering);
    SetTopLeftLayout(this, layout);

    // An index of -1 means that nothing is selected, so it is not taken as a choice.
    connect(comboNumDataBytes, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) comboNumDataBytes_Click();
    });
    connect(scrollPacketDelay, &QScrollBar::valueChanged, this, [this] { scrollPacketDelay_Change(); });
    // The toggled signal comes for the button that goes off as well as for the one that goes on,
    // and only the latter may act. Unlike clicked, it also comes when code calls setChecked, which
    // the window relies on.
    connect(optionStart, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionStart_Click();
    });
    connect(optionStop, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionStop_Click();
    });
    connect(optionMultipleTest, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionMultipleTest_Click();
    });
    connect(optionSingleTest, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionSingleTest_Click();
    });
    connect(buttonStart, &QPushButton::clicked, this, [this] { buttonStart_Click(); });
    connect(buttonPause, &QPushButton::clicked, this, [this] { buttonPause_Click(); });
    connect(buttonResume, &QPushButton::clicked, this, [this] { buttonResume_Click(); });
    connect(buttonClear, &QPushButton::clicked, this, [this] { buttonClear_Click(); });
    connect(buttonSave, &QPushButton::clicked, this, [this] { buttonSave_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
}

// --- settings ---

void formPacketTst::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
    const auto readWhole = [&](const char* key, int16_t& field) {
        // The field's present value goes in as the default, so a key missing from the file leaves
        // the setting as it was.
        ConvertToInt16(GetIniValue(Filename, sectionName, key, IniValue(field)), field);
    };
    ConvertToDouble(GetIniValue(Filename, sectionName, "Packets", IniValue(packetsToSend)), packetsToSend);
    readWhole("Mode", mode);
    // The three data byte settings are positions in the size list, not byte counts. With the list
    // 4, 8, 16 the stored value 2 means 16 bytes, and the same number can mean another size once
    // the list changes.
    readWhole("Data Bytes", dataBytesSingle);
    readWhole("Data Bytes Start", dataBytesStart);
    readWhole("Data Bytes Stop", dataBytesStop);
    readWhole("ComPort/Network Ratio", ratioIndex);
    readWhole("Packet Delay", packetDelaySingle);
    readWhole("Packet Delay Start", packetDelayStart);
    readWhole("Packet Delay Stop", packetDelayStop);
    packetTestFile = GetIniValue(Filename, sectionName, "Packet Test File", IniValue(packetTestFile));
    // Set first and overwritten only in engineering mode, so in normal use the factor is 1.5
    // whatever the file holds.
    engine.timeFactor = 1.5F;
    if (EngineerMode)
        ConvertToSingle(GetIniValue(Filename, sectionName, "Time Factor", IniValue(engine.timeFactor)),
                        engine.timeFactor);
}

void formPacketTst::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // A window that was never opened has nothing new to record, and its section in the file is
    // left untouched.
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Write(sectionName, "Packets", packetsToSend);
    writer.Write(sectionName, "Mode", mode);
    writer.Write(sectionName, "Data Bytes", dataBytesSingle);
    writer.Write(sectionName, "Data Bytes Start", dataBytesStart);
    writer.Write(sectionName, "Data Bytes Stop", dataBytesStop);
    writer.Write(sectionName, "ComPort/Network Ratio", ratioIndex);
    writer.Write(sectionName, "Packet Delay", packetDelaySingle);
    writer.Write(sectionName, "Packet Delay Start", packetDelayStart);
    writer.Write(sectionName, "Packet Delay Stop", packetDelayStop);
    writer.Write(sectionName, "Packet Test File", packetTestFile);
    if (EngineerMode) writer.Write(sectionName, "Time Factor", engine.timeFactor);
    writer.Commit();
}

// --- life of the window ---

void formPacketTst::Form_Load()
{
    ChildForm::Form_Load(); // placement, `loaded`, opened during the run
    engine.Shutdown();
    sweepResultsValid = false;
    // While this is false FillDataBytesList returns without touching the list, so the option
    // changes made during loading cannot fill it. The first fill then comes from Form_Activate,
    // after the port settings are restored.
    listReady = false;
    // A load starts in single test, so this false value differs from the selected kind and the
    // first fill cannot be skipped as already done.
    lastListSingle = false;
    lastListLimit = 0;
    optionSingleTest->setChecked(true); // every load starts with a single test
    Clear();
    // Only the primary port is registered here, since every mode uses it. The secondary port is
    // registered by RegisterSecondary when a test in a two-port mode starts.
    PrimaryPort().RegisterForDecodedData(engine, false);
    PrimaryPort().RegisterForCtsChange(engine, false);
    PrimaryPort().RegisterForCtsTimeout(engine, false);
    valtrixOfPackets->SetNumVal(packetsToSend);
    // Values from the settings file may be out of range, so they are clamped to what the controls
    // offer: a stored ratio position of 9 selects the last of the five entries, position 4.
    comboRateRatio->setCurrentIndex(std::clamp<int>(ratioIndex, 0, comboRateRatio->count() - 1));
    scrollPacketDelay->setValue(std::clamp<int>(packetDelaySingle, kPacketDelayMin, kPacketDelayMax));
    SelectMode(mode);

    // The turn-around test and the timing figures need both modes; debug mode alone does not show
    // them.
    const bool debug = EngineerMode && DebugMode;
    for (QWidget* control : std::initializer_list<QWidget*>{checkAsciiMode, frameTestType, labelCtsFailuresLabel, labelCtsFailures}) {
        control->setEnabled(EngineerMode);
        control->setVisible(EngineerMode);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{checkTurnAroundTest, labelTestCalculatedTicks, labelTestHostTicks,
                                                           labelTestTotalTime, labelTestTotalTicks}) {
        control->setEnabled(debug);
        control->setVisible(debug);
    }
    for (QLabel* caption : timingCaptions) caption->setVisible(debug);
    ShowWindowSize();

    listReady = true;
    // Taking the present byte counts as the starting point keeps the lights dark on the first
    // tick, even if the ports received data before the window opened.
    lastPrimaryRxBytes = PrimaryPort().GetRxBytes();
    lastSecondaryRxBytes = SecondaryPort().GetRxBytes();
    shapeHostRx->SetFillColor(kLightOff);
    shapeRemoteRx->SetFillColor(kLightOff);
    timerLED.SetEnabled(true);
}

void formPacketTst::ShowWindowSize()
{
    FitToContents();
    QWidget* frame = Frame();
    if (EngineerMode || frame == nullptr) return;
    const QSize small(TwipsToPixelsX(kSmallWidthTwips), TwipsToPixelsY(kSmallHeightTwips));
    // Each dimension takes the larger of the two sizes. If the small size came to 312 by 392
    // pixels and the frame needed at least 340 by 360, the result would be 340 by 392.
    frame->resize(small.expandedTo(frame->minimumSize()));
}

void formPacketTst::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel); // placement recorded, `loaded` cleared
    if (cancel) return;
    // Nothing before this point may stop the test, because the unload can still be cancelled. The
    // engine is shut down before its port registrations are removed.
    engine.Shutdown();
    PrimaryPort().DeRegisterForAll(engine);
    SecondaryPort().DeRegisterForAll(engine);
    timerLED.SetEnabled(false);
    // The count, the ratio and the mode have no change handler that records them, so they are read
    // from the controls here for SaveFormParameters to write later. The sizes and delays were
    // recorded as they changed.
    packetsToSend = valtrixOfPackets->NumVal();
    ratioIndex = static_cast<int16_t>(comboRateRatio->currentIndex());
    mode = static_cast<int16_t>(SelectedMode());
    sweepResults.Release();
    sweepResultsValid = false;
}

void formPacketTst::Form_Activate()
{
    if (!loaded) return;
    // The engine's transmit modes must be taken first, since the two handshaking overrides below
    // pass them to the ports. The size list comes last because it depends on the data bits the
    // ports then have.
    engine.TakeTestTxModes();
    PrimaryPort().OverrideHandshaking(engine.txModeHost, false, 0);
    SecondaryPort().OverrideHandshaking(engine.txModeRemote, false, 0);
    PrimaryPort().RestoreSettings(EngineerMode);
    SecondaryPort().RestoreSettings(EngineerMode);
    FillDataBytesList();
}

bool formPacketTst::Form_KeyDown(QKeyEvent* event) { return PressDialogButton(event, buttonStart, buttonClose); }

// --- the mode ---

int32_t formPacketTst::SelectedMode() const
{
    if (optionHostRemote1Port->isChecked()) return kPacketModeHostRemote1Port;
    if (optionHostRemote2Ports->isChecked()) return kPacketModeHostRemote2Ports;
    if (optionHost->isChecked()) return kPacketModeHost;
    if (optionHostRemote1Way->isChecked()) return kPacketModeHostRemote1Way;
    // The remote option is the one left over when none of the others is checked, so it needs no
    // test of its own.
    return kPacketModeRemote;
}

void formPacketTst::SelectMode(int32_t value)
{
    switch (value) {
    case kPacketModeRemote: optionRemote->setChecked(true); break;
    case kPacketModeHostRemote2Ports: optionHostRemote2Ports->setChecked(true); break;
    case kPacketModeHostRemote1Port: optionHostRemote1Port->setChecked(true); break;
    case kPacketModeHostRemote1Way: optionHostRemote1Way->setChecked(true); break;
    // An unknown number from the settings file selects the host mode, as does the host value
    // itself.
    default: optionHost->setChecked(true); break;
    }
}

// --- the packet-size list ---

int32_t formPacketTst::SizeAt(int32_t index) const
{
    // Zero stands for no size. It is returned for -1, the position of an empty selection, and for
    // a position beyond a list that has become shorter.
    if (index < 0 || index >= comboNumDataBytes->count()) return 0;
    return comboNumDataBytes->itemData(index).toInt();
}

int32_t formPacketTst::LastSizeIndex() const { return comboNumDataBytes->count() - 1; }

void formPacketTst::SetSizeIndex(int32_t index)
{
    // With an empty list the last position is -1; raising it to 0 keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    comboNumDataBytes->setCurrentIndex(std::clamp(index, 0, std::max(0, LastSizeIndex())));
}

// Rebuilds the size list when the kind of test or the size limit has changed, then selects the
// size stored for the single test or for the chosen end of the sweep. The smaller data bits of the
// two ports decide, even in modes that use one port.
void formPacketTst::FillDataBytesList()
{
    const bool single = optionSingleTest->isChecked();
    const int dataBits = std::min(PrimaryPort().dataBits, SecondaryPort().dataBits);
    const int32_t limit = PacketSizeLimit(EngineerMode, dataBits);
    int32_t wanted = dataBytesSingle;
    if (!single) wanted = optionStop->isChecked() ? dataBytesStop : dataBytesStart;
    if (!listReady) return;
    // The list depends on these two values and on the data bits behind the limit, so the mode
    // options can call this freely without disturbing the current selection.
    if (single == lastListSingle && limit == lastListLimit) return;
    lastListSingle = single;
    lastListLimit = limit;
    {
        // Refilled quietly; choosing the item below counts as the click.
        const QSignalBlocker block(comboNumDataBytes);
        comboNumDataBytes->clear();
        for (int32_t size : PacketSizeList(single, EngineerMode, dataBits))
            comboNumDataBytes->addItem(Latin1(DecimalText(size)), size);
        // Qt selects the first item by itself when one is added to an empty list. Clearing that
        // selection makes the choice below a real change, so its signal is sent even for position
        // 0.
        comboNumDataBytes->setCurrentIndex(-1);
    }
    // A stored position past the end selects the last entry: 6 in a list of five gives 4. The
    // handler this triggers then records 4 as the setting when no test is running.
    comboNumDataBytes->setCurrentIndex(wanted < 0 ? 0 : std::min(wanted, LastSizeIndex()));
}

// --- handlers ---

void formPacketTst::comboNumDataBytes_Click()
{
    const int index = comboNumDataBytes->currentIndex();
    engine.bytesPerPacket = static_cast<int16_t>(SizeAt(index));
    // In a multiple test the counters follow the selected size and delay, so moving through the
    // list browses the results of the sweep.
    ShowStoredPacketResult();
    // The engine has its packet size by now. During a run the change comes from the sweep itself
    // and must not overwrite the user's stored setting. The delay handler follows the same rule.
    if (Running()) return;
    if (optionSingleTest->isChecked()) {
        dataBytesSingle = static_cast<int16_t>(index);
    } else if (optionStart->isChecked()) {
        dataBytesStart = static_cast<int16_t>(index);
    } else if (optionStop->isChecked()) {
        dataBytesStop = static_cast<int16_t>(index);
    }
}

void formPacketTst::scrollPacketDelay_Change()
{
    const int value = scrollPacketDelay->value();
    engine.packetDelayUnits = value;
    // One step of the bar is a quarter of a second, so position 6 shows as 1.50 S.
    labelPacketDelay->setText(Latin1(FixedText(0.25 * value, 2) + " S"));
    ShowStoredPacketResult();
    if (Running()) return;
    if (optionSingleTest->isChecked()) {
        packetDelaySingle = static_cast<int16_t>(value);
    } else if (optionStart->isChecked()) {
        packetDelayStart = static_cast<int16_t>(value);
    } else if (optionStop->isChecked()) {
        packetDelayStop = static_cast<int16_t>(value);
    }
}

void formPacketTst::optionStart_Click()
{
    // Moving the controls calls their change handlers, which store the values again under the
    // Start settings. A size position beyond the present list is thereby stored as its last entry.
    SetSizeIndex(std::min<int32_t>(dataBytesStart, LastSizeIndex()));
    scrollPacketDelay->setValue(packetDelayStart);
}

void formPacketTst::optionStop_Click()
{
    SetSizeIndex(std::min<int32_t>(dataBytesStop, LastSizeIndex()));
    scrollPacketDelay->setValue(packetDelayStop);
}

// Shows the Start/Stop frame and switches the list and the delay bar to the sweep bounds. The list
// has to be refilled because the sizes on offer differ between the two kinds of test.
void formPacketTst::optionMultipleTest_Click()
{
    frameStartStop->setEnabled(true);
    frameStartStop->setVisible(true);
    FitToContents();
    ShowStoredPacketResult();
    FillDataBytesList();
    scrollPacketDelay->setValue(optionStop->isChecked() ? packetDelayStop : packetDelayStart);
    // A paused test belongs to the kind of test it was started in, so changing the kind withdraws
    // the offer to resume. The single test handler does the same.
    buttonResume->setEnabled(false);
}

void formPacketTst::optionSingleTest_Click()
{
    frameStartStop->setEnabled(false);
    frameStartStop->setVisible(false);
    FillDataBytesList();
    scrollPacketDelay->setValue(packetDelaySingle);
    buttonResume->setEnabled(false);
}

void formPacketTst::buttonClose_Click() { Unload(); }

void formPacketTst::buttonPause_Click() { engine.StopPacketTest(true); }

void formPacketTst::buttonClear_Click() { Clear(); }

void formPacketTst::Clear()
{
    engine.ClearCounters();
    // The counts that a resumed test would have gone on from are gone.
    buttonResume->setEnabled(false);
}

// --- running a test ---

bool formPacketTst::IsMultipleTest() { return optionMultipleTest->isChecked(); }

// Starts from zeroed counters. A multiple test first fixes its range and prepares an empty result
// table; a single test only notes its size and delay, which the report needs later.
void formPacketTst::buttonStart_Click()
{
    if (Running()) return;
    Clear();
    if (IsMultipleTest()) {
        // Checking Testing unchecks Start and Stop, which share its frame. The change handlers
        // then find neither end selected, so the sweep can move the list and the bar without
        // altering the stored bounds.
        optionTesting->setChecked(true);
        if (valtrixOfPackets->NumVal() == 0) valtrixOfPackets->SetNumVal(kSweepPacketsDefault);
        // The stop values are raised to the start values if they lie below them: a delay start of
        // 8 with a stop of 3 becomes 8 to 8, a sweep with one delay. The raised values are also
        // what the settings file gets.
        packetDelayStop = std::max(packetDelayStop, packetDelayStart);
        dataBytesStop = std::max(dataBytesStop, dataBytesStart);
        // The bounds as the delay bar and the list (rebuilt at activation, so
        // perhaps shorter than when they were chosen) offer them.
        const auto lastIndex = static_cast<int16_t>(std::max(0, LastSizeIndex()));
        sweepDelay = sweepDelayFirst = std::clamp(packetDelayStart, kPacketDelayMin, kPacketDelayMax);
        sweepDelayLast = std::clamp(packetDelayStop, kPacketDelayMin, kPacketDelayMax);
        scrollPacketDelay->setValue(sweepDelay);
        sweepBytesIndex = sweepBytesFirst = std::clamp<int16_t>(dataBytesStart, 0, lastIndex);
        sweepBytesLast = std::clamp<int16_t>(dataBytesStop, 0, lastIndex);
        SetSizeIndex(sweepBytesIndex);
        sweepResultsValid = true;
        sweepResults.Dimension(sweepDelayFirst, sweepDelayLast, sweepBytesFirst, sweepBytesLast);
    } else {
        sweepBytesIndex = dataBytesSingle;
        sweepDelay = packetDelaySingle;
    }
    LockSettings();
    RegisterSecondary(true);
    StartPacketTestStep();
}

void formPacketTst::buttonResume_Click()
{
    if (Running()) return;
    if (IsMultipleTest()) {
        engine.packetTestState = kPacketResuming;
        optionTesting->setChecked(true);
        const PacketStatistics* unfinished = nullptr;
        int16_t delay = 0;
        int16_t bytesIndex = 0;
        // Looks for the first cell, in the order the sweep runs, that has sent fewer packets than
        // the last started step asked for. With 1000 packets to send and cells at 1000, 1000, 400
        // and 0, the third one is taken up again.
        for (delay = sweepDelayFirst; delay <= sweepDelayLast && unfinished == nullptr; ++delay) {
            for (bytesIndex = sweepBytesFirst; bytesIndex <= sweepBytesLast; ++bytesIndex) {
                const PacketStatistics* cell = sweepResultsValid ? sweepResults.Cell(delay, bytesIndex) : nullptr;
                if (cell != nullptr && cell->HostTx < packetsToSend) {
                    unfinished = cell;
                    break;
                }
            }
            // Leaves before the loop can increase delay, so delay and bytesIndex still name the
            // cell that was found.
            if (unfinished != nullptr) break;
        }
        if (unfinished == nullptr) {
            engine.packetTestState = kPacketIdle;
            return;
        }
        if (valtrixOfPackets->NumVal() == 0) valtrixOfPackets->SetNumVal(kSweepPacketsDefault);
        // The stored counts become the current ones, so the cell goes on from where it stood
        // instead of starting over. Clear must not be called on this path.
        engine.currentStats = *unfinished;
        sweepDelay = delay;
        scrollPacketDelay->setValue(sweepDelay);
        sweepBytesIndex = bytesIndex;
        SetSizeIndex(std::min<int32_t>(sweepBytesIndex, LastSizeIndex()));
        engine.ShowPacketStatistics(engine.currentStats);
    } else {
        sweepBytesIndex = dataBytesSingle;
        sweepDelay = packetDelaySingle;
    }
    LockSettings();
    // The second port is registered again but keeps its present settings; only a fresh start
    // applies them anew.
    RegisterSecondary(false);
    StartPacketTestStep();
}

void formPacketTst::RegisterSecondary(bool applySettings)
{
    // The other modes, including host and remote on one port, leave the secondary port alone.
    if (!optionHostRemote2Ports->isChecked() && !optionHostRemote1Way->isChecked()) return;
    classComm& port = SecondaryPort();
    port.RegisterForDecodedData(engine, false);
    port.RegisterForCtsChange(engine, false);
    port.RegisterForCtsTimeout(engine, false);
    if (!applySettings) return;
    port.OverrideHandshaking(engine.txModeRemote, false, 0);
    port.RestoreSettings(EngineerMode);
}

void formPacketTst::StartPacketTestStep()
{
    // Read from the box at each step. The box is locked during a run, so the cells of a sweep get
    // the same count, and buttonResume_Click later compares against this value.
    packetsToSend = valtrixOfPackets->NumVal();
    engine.StartPacketTestStep({.mode = SelectedMode(),
                                .packetsToSend = packetsToSend,
                                .ratio = comboRateRatio->currentData().toInt(),
                                .asciiMode = checkAsciiMode->isChecked(),
                                .turnAroundTest = checkTurnAroundTest->isChecked()});
}

void formPacketTst::EnableSettings(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{
             valtrixOfPackets, comboNumDataBytes, comboRateRatio, scrollPacketDelay, frameHostRemote, optionRemote,
             optionHost, optionHostRemote2Ports, optionHostRemote1Port, optionHostRemote1Way, buttonSave})
        control->setEnabled(enabled);
    // Form_Load disabled these controls outside engineering mode, and without this check the end
    // of a test would enable them again.
    if (EngineerMode) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{checkAsciiMode, frameTestType, optionSingleTest, optionMultipleTest})
            control->setEnabled(enabled);
        if (IsMultipleTest()) {
            for (QWidget* control :
                 std::initializer_list<QWidget*>{buttonSave, frameStartStop, optionStart, optionStop, optionTesting})
                control->setEnabled(enabled);
        }
    }
    if (DebugMode) checkTurnAroundTest->setEnabled(enabled);
}

// Leaves Pause as the button with the focus, since Start is now disabled. Clear and Close are not
// touched and can still be pressed during a run.
void formPacketTst::LockSettings()
{
    buttonStart->setEnabled(false);
    buttonPause->setEnabled(true);
    buttonResume->setEnabled(false);
    buttonPause->setFocus();
    EnableSettings(false);
}

void formPacketTst::TestStopped(bool pause)
{
    buttonStart->setEnabled(true);
    buttonPause->setEnabled(false);
    // Resume is offered only after a pause; a test that has finished puts the focus back on Start.
    if (pause) {
        buttonResume->setEnabled(true);
        buttonResume->setFocus();
    } else {
        buttonStart->setFocus();
    }
    EnableSettings(true);
}

// --- the sweep ---

void formPacketTst::StoreCell()
{
    // The delay and the size are stamped on the statistics before they are copied, because the
    // report reads them from the cell and skips a cell whose size is 0.
    engine.currentStats.packetDelay = sweepDelay;
    engine.currentStats.bytesPerPacket = SizeAt(sweepBytesIndex);
    if (!sweepResultsValid) return;
    if (PacketStatistics* cell = sweepResults.Cell(sweepDelay, sweepBytesIndex)) *cell = engine.currentStats;
}

// Moves to the next cell with the size as the inner loop. For delays 2 to 3 and size positions 0
// to 1 the order is (2,0), (2,1), (3,0), (3,1). After the last cell it stops the test without
// offering to resume.
void formPacketTst::AdvanceSweep()
{
    StoreCell();
    ++sweepBytesIndex;
    if (sweepBytesIndex > sweepBytesLast) {
        ++sweepDelay;
        if (sweepDelay > sweepDelayLast) {
            // Both positions are stepped back so they name the last cell that ran and not one
            // outside the table; StoreCell and the report still use them after the sweep.
            --sweepBytesIndex;
            --sweepDelay;
            engine.StopPacketTest(false);
            return;
        }
        sweepBytesIndex = sweepBytesFirst;
    }
    // The counters are cleared only after StoreCell has copied them. The engine then gets its new
    // delay and size through the change handlers of the two controls below, which have to run
    // before the step starts.
    Clear();
    scrollPacketDelay->setValue(sweepDelay);
    SetSizeIndex(std::min<int32_t>(sweepBytesIndex, LastSizeIndex()));
    StartPacketTestStep();
}

void formPacketTst::ShowCounters(const PacketStatistics& stats)
{
    labelHostPacketsTxed->setText(Latin1(FormatWholeNumber(stats.HostTx)));
    labelRemotePacketsRxed->setText(Latin1(FormatWholeNumber(stats.RemoteRx)));
    labelRemotePacketsTxed->setText(Latin1(FormatWholeNumber(stats.RemoteTx)));
    labelHostPacketsRxed->setText(Latin1(FormatWholeNumber(stats.HostRx)));
    labelCtsFailures->setText(Latin1(FormatWholeNumber(stats.CtsFailures)));
    // The raw counts are written above; the engine works out and shows the figures derived from
    // them.
    engine.ShowPacketStatistics(stats);
}

void formPacketTst::ShowStoredPacketResult()
{
    if (!IsMultipleTest()) return;
    // Without a valid table, or without a cell for the selected delay and size, the labels show
    // the values of a fresh PacketStatistics.
    const PacketStatistics* cell =
        sweepResultsValid ? sweepResults.Cell(scrollPacketDelay->value(), comboNumDataBytes->currentIndex()) : nullptr;
    ShowCounters(cell != nullptr ? *cell : PacketStatistics{});
}

// --- the engine's display ---

void formPacketTst::SetLabel(PacketLabel label, const std::string& text)
{
    QLabel* target = nullptr;
    switch (label) {
    case PacketLabel::HostPacketsTxed: target = labelHostPacketsTxed; break;
    case PacketLabel::RemotePacketsRxed: target = labelRemotePacketsRxed; break;
    case PacketLabel::RemotePacketsTxed: target = labelRemotePacketsTxed; break;
    case PacketLabel::HostPacketsRxed: target = labelHostPacketsRxed; break;
    case PacketLabel::CtsFailures: target = labelCtsFailures; break;
    case PacketLabel::HostToRemotePercent: target = labelHostToRemotePercent; break;
    case PacketLabel::RemoteToHostPercent: target = labelRemoteToHostPercent; break;
    case PacketLabel::OverallPercent: target = labelOverallPercent; break;
    case PacketLabel::TestCalculatedTicks: target = labelTestCalculatedTicks; break;
    case PacketLabel::TestHostTicks: target = labelTestHostTicks; break;
    case PacketLabel::TestTotalTime: target = labelTestTotalTime; break;
    case PacketLabel::TestTotalTicks: target = labelTestTotalTicks; break;
    }
    // A label value that matches no case leaves the target null and is ignored.
    if (target != nullptr) target->setText(Latin1(text));
}

void formPacketTst::SwitchTimer(PacketTimer timer, bool on)
{
    switch (timer) {
    case PacketTimer::TestTx: timerTestTx.SetEnabled(on); break;
    case PacketTimer::Response: timerResponse.SetEnabled(on); break;
    case PacketTimer::TestRx: timerTestRx.SetEnabled(on); break;
    }
}

// --- the receive lights ---

void formPacketTst::timerLED_Timer()
{
    // The light changes at every tick on which the byte count has moved and goes dark when it has
    // not. Counts of 10, 14, 20, 26, 26 give on, off, on, off, so steady traffic blinks and
    // silence is dark.
    const auto follow = [](PacketLight* light, double count, double& last) {
        if (count != last) {
            last = count;
            light->SetFillColor(light->FillColor() == kLightOff ? kLightOn : kLightOff);
        } else {
            light->SetFillColor(kLightOff);
        }
    };
    // A station acting as the remote receives on its primary port, so that port drives the remote
    // light and the host light is left alone.
    if (optionRemote->isChecked()) {
        follow(shapeRemoteRx, PrimaryPort().GetRxBytes(), lastSecondaryRxBytes);
        return;
    }
    follow(shapeHostRx, PrimaryPort().GetRxBytes(), lastPrimaryRxBytes);
    follow(shapeRemoteRx, SecondaryPort().GetRxBytes(), lastSecondaryRxBytes);
}

// --- the report ---

std::string formPacketTst::PacketTestReport()
{
    std::string report;
    // The block with the time and the port details is added in engineering mode only, and the
    // column header and the lines take the same flag so their columns agree.
    if (EngineerMode) report += PacketReportHeaderBlock(CurrentWallClock().Now(), PrimaryPort(), SecondaryPort());
    report += PacketReportColumnHeader(EngineerMode) + "\r\n";
    if (IsMultipleTest() && sweepResultsValid) {
        // Sizes form the outer loop here, the reverse of the order in which the sweep ran, so the
        // lines for one size stand together with rising delay.
        for (int32_t bytesIndex = sweepResults.BytesFirst(); bytesIndex <= sweepResults.BytesLast(); ++bytesIndex) {
            for (int32_t delay = sweepResults.DelayFirst(); delay <= sweepResults.DelayLast(); ++delay) {
                const PacketStatistics* cell = sweepResults.Cell(delay, bytesIndex);
                // A cell the sweep has not reached has not been given a size by StoreCell and is
                // left out, so a report saved from a paused sweep holds only the cells stored so
                // far.
                if (cell != nullptr && cell->bytesPerPacket != 0)
                    report += FormatPacketReportLine(*cell, EngineerMode) + "\r\n";
            }
        }
    } else {
        // A single test has no table cell, so its delay and size are filled in here from the
        // values noted at the start. The same line is written for a multiple test that has no
        // valid results yet.
        engine.currentStats.packetDelay = sweepDelay;
        engine.currentStats.bytesPerPacket = SizeAt(sweepBytesIndex);
        report += FormatPacketReportLine(engine.currentStats, EngineerMode) + "\r\n";
    }
    return report + "\r\n";
}

void formPacketTst::buttonSave_Click()
{
    const std::string chosen = ChooseReportFile(kReportTitle, packetTestFile);
    // An empty name or no write mode means the user backed out, and nothing is written.
    if (chosen.empty()) return;
    const auto writeMode = AskReportWriteMode(chosen, kReportTitle, kReportWriteChoices);
    if (!writeMode) return;
    BusyPointer busy;
    WriteReportFile(chosen, PacketTestReport(), *writeMode); // a failed write gives no message
}

} // namespace zelt
