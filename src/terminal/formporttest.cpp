/*
 * Drives the RTS and DTR lines and the transmit mode of two ports from boxes, buttons and timers,
 * and paints a plot of random points. Edits of the boxes and mode lists normally go through
 * ApplyPortTestSettings, which writes both ports from the controls, while pulses and continuous
 * toggling set a single line through SetLine. A Signal value ties the parts together: it picks the
 * port, the line, the check box, the timers and the array slots. Setting a check box from code
 * fires its toggled handler, so handlers here can re-enter themselves and the order of box and
 * timer changes matters. The plot lives in an image that timer ticks add to and paintEvent copies
 * to the window.
 */
#include "terminal/formporttest.h"

#include "comm/classcomm.h"
#include "core/randomsource.h"
#include "shell/editorcontrols.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zelt {

namespace {

// The limits are seconds; ToggleButton_Click turns them into timer intervals of 1 to 5000 ms, and
// the preset 0.2500 into 250 ms.
constexpr BoxDesign kToggleTimeDesign{.numType = UserFloat, .numMin = 0.001, .numMax = 5, .maxLength = 6,
                                      .numFormat = "0.0000", .text = "0.2500", .stepUpDn = 0.001,
                                      .stepPageUpDn = 0.01, .stepCtrlUpDn = 0.1, .stepCtrlPageUpDn = 1};

// The standard 16-colour palette.
constexpr std::array<QRgb, 16> kPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

} // namespace

// The controls are built and the timers given their callbacks here, but no port is touched until
// Form_Load. The lambdas take the signal by value, since the loop variable is gone when they run.
formPortTest::formPortTest()
{
    SetCaption(QStringLiteral("Port Test"));
    SetPositionIn16Bits(true);
    SetUpControls();
    constexpr std::array<Signal, 4> all = {PrimaryDtr, PrimaryRts, SecondaryDtr, SecondaryRts};
    for (Signal signal : all) {
        ToggleTimer(signal).SetOnTimer([this, signal] { ToggleTimer_Timer(signal); });
        pulseTimers_[signal].SetOnTimer([this, signal] { EndPulse(signal); });
    }
    drawTimer_.SetOnTimer([this] { PlotPoint(); });
}

formPortTest::~formPortTest() = default;

// Builds one port's group, then stores its controls in the members for that port. The handlers are
// connected before the members are set, so nothing in between may change a box or the mode list:
// the handlers read those members.
QGroupBox* formPortTest::NewPortFrame(bool secondary)
{
    QGroupBox* frame = NewNamedFrame(this, secondary ? "frameSecondaryPort" : "framePrimaryPort",
                                     secondary ? "Secondary Port" : "Primary Port");
    QCheckBox* rts = NewNamedCheck(frame, secondary ? "checkSecondaryRTS" : "checkPrimaryRTS", "RTS Test");
    QPushButton* toggleRts =
        NewNamedButton(frame, secondary ? "buttonToggleSecondaryRTS" : "buttonTogglePrimaryRTS", "Toggle");
    QCheckBox* dtr = NewNamedCheck(frame, secondary ? "checkSecondaryDTR" : "checkPrimaryDTR", "DTR Test");
    QPushButton* toggleDtr =
        NewNamedButton(frame, secondary ? "buttonToggleSecondaryDTR" : "buttonTogglePrimaryDTR", "Toggle");
    // The item data is the mode handed to the port. The values are odd and in order, so LoadPort
    // can find an item's index as mode / 2.
    QComboBox* mode = NewDropDown(frame, QString::fromLatin1(secondary ? "comboSecondaryTxMode" : "comboPrimaryTxMode"),
                                  {{"No HS", 1}, {"RTS/CTS HS", 3}, {"Flow Control HS", 5}, {"VKP HS", 7}});
    // Clears the choice before the change handler is connected, so this step applies nothing to
    // the ports.
    mode->setCurrentIndex(-1);
    QLabel* modeLabel = NewBuddyLabel(frame, "Mo&de:", mode);
    modeLabel->setObjectName(QString::fromLatin1(secondary ? "labelGeneral_1" : "labelGeneral_0"));

    auto* grid = new QGridLayout(frame);
    grid->addWidget(rts, 0, 0);
    grid->addWidget(toggleRts, 0, 1);
    grid->addWidget(dtr, 1, 0);
    grid->addWidget(toggleDtr, 1, 1);
    grid->addWidget(modeLabel, 2, 0);
    grid->addWidget(mode, 3, 0, 1, 2);

    const Signal rtsSignal = secondary ? SecondaryRts : PrimaryRts;
    const Signal dtrSignal = secondary ? SecondaryDtr : PrimaryDtr;
    connect(rts, &QCheckBox::toggled, this, [this, rtsSignal] { SignalBox_Click(rtsSignal); });
    connect(dtr, &QCheckBox::toggled, this, [this, dtrSignal] { SignalBox_Click(dtrSignal); });
    connect(toggleRts, &QPushButton::clicked, this, [this, rtsSignal] { ToggleButton_Click(rtsSignal); });
    connect(toggleDtr, &QPushButton::clicked, this, [this, dtrSignal] { ToggleButton_Click(dtrSignal); });
    // RTS is not forced here, so choosing mode 5 leaves that line to the handshake. The handler
    // still writes both ports, not just the one whose list changed.
    connect(mode, &QComboBox::currentIndexChanged, this, [this] { ApplyPortTestSettings(false); });

    (secondary ? frameSecondaryPort : framePrimaryPort) = frame;
    (secondary ? labelGeneral[1] : labelGeneral[0]) = modeLabel;
    (secondary ? comboSecondaryTxMode : comboPrimaryTxMode) = mode;
    (secondary ? checkSecondaryRTS : checkPrimaryRTS) = rts;
    (secondary ? checkSecondaryDTR : checkPrimaryDTR) = dtr;
    (secondary ? buttonToggleSecondaryRTS : buttonTogglePrimaryRTS) = toggleRts;
    (secondary ? buttonToggleSecondaryDTR : buttonTogglePrimaryDTR) = toggleDtr;
    return frame;
}

void formPortTest::SetUpControls()
{
    auto* frames = new QHBoxLayout;
    frames->addWidget(NewPortFrame(false));
    frames->addWidget(NewPortFrame(true));

    textToggleTime = NewNumberBox(this, QStringLiteral("textToggleTime"), kToggleTimeDesign);
    MakeDragBox(textToggleTime);
    textToggleTime->setMinimumWidth(textToggleTime->fontMetrics().horizontalAdvance(QStringLiteral("00.00000")) + 12);
    labelGeneral[2] = NewBuddyLabel(this, "Toggle Delay (s):", textToggleTime);
    labelGeneral[2]->setObjectName(QStringLiteral("labelGeneral_2"));
    checkContinuousToggling = NewNamedCheck(this, "checkContinuousToggling", "Continuous Toggling");
    connect(checkContinuousToggling, &QCheckBox::toggled, this, [this] { checkContinuousToggling_Click(); });

    panelTest = new QProgressBar(this);
    panelTest->setObjectName(QStringLiteral("panelTest"));
    panelTest->setRange(0, 100);
    panelTest->setValue(0);
    buttonTest = NewNamedButton(this, "buttonTest", "Test");
    connect(buttonTest, &QPushButton::clicked, this, [this] { buttonTest_Click(); });

    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(labelGeneral[2]);
    delayRow->addWidget(textToggleTime);
    delayRow->addStretch();
    auto* left = new QVBoxLayout;
    left->addLayout(delayRow);
    left->addWidget(checkContinuousToggling);
    auto* right = new QVBoxLayout;
    right->addWidget(panelTest);
    right->addWidget(buttonTest, 0, Qt::AlignRight);
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(left);
    bottom->addStretch();
    bottom->addLayout(right);

    auto* column = new QVBoxLayout(this);
    column->addLayout(frames);
    column->addLayout(bottom);
    column->addStretch();
}

// --- the signals ---

classComm& formPortTest::PortOf(Signal signal)
{
    return signal == PrimaryDtr || signal == PrimaryRts ? PrimaryPort() : SecondaryPort();
}

void formPortTest::SetLine(Signal signal, bool on)
{
    if (IsRts(signal)) {
        PortOf(signal).SetRtsSignal(on);
    } else {
        PortOf(signal).SetDtrSignal(on);
    }
}

// Asks the port for the level rather than the check box, as a pulse moves the line without
// changing the box.
bool formPortTest::LineOn(Signal signal) { return IsRts(signal) ? PortOf(signal).GetRTS() : PortOf(signal).GetDTR(); }

QCheckBox* formPortTest::BoxOf(Signal signal) const
{
    switch (signal) {
    case PrimaryDtr: return checkPrimaryDTR;
    case PrimaryRts: return checkPrimaryRTS;
    case SecondaryDtr: return checkSecondaryDTR;
    default: return checkSecondaryRTS;
    }
}

FormTimer& formPortTest::ToggleTimer(Signal signal)
{
    switch (signal) {
    case PrimaryDtr: return timerTogglePrimaryDTR;
    case PrimaryRts: return timerTogglePrimaryRTS;
    case SecondaryDtr: return timerToggleSecondaryDTR;
    default: return timerToggleSecondaryRTS;
    }
}

// --- life of the window ---

void formPortTest::LoadPort(classComm& port, QComboBox* mode, QCheckBox* rts, QCheckBox* dtr)
{
    // A mode above 8 is treated as 0 and shows the first item. Halving maps 1, 3, 5 and 7 to the
    // indexes 0 to 3, so 5 gives 2, "Flow Control HS"; 8 gives 4, which is past the last item.
    int16_t configured = static_cast<int16_t>(port.txModeValue);
    if (configured > 8) configured = 0;
    const int index = configured / 2;
    // Mode 8 (and a negative one) names no item.
    mode->setCurrentIndex(index >= 0 && index < mode->count() ? index : -1);
    if (port.GetRTS()) rts->setChecked(true);
    if (port.GetDTR()) dtr->setChecked(true);
}

void formPortTest::Form_Load()
{
    ChildForm::Form_Load();
    LoadPort(PrimaryPort(), comboPrimaryTxMode, checkPrimaryRTS, checkPrimaryDTR);
    LoadPort(SecondaryPort(), comboSecondaryTxMode, checkSecondaryRTS, checkSecondaryDTR);
    // Form_Unload stops the draw timer but leaves this flag set. Without the reset, a window
    // loaded again would ignore the Test button, because buttonTest_Click returns early while the
    // flag is true.
    drawing = false;
    PrimaryPort().RegisterForRawData(*this, false);
    SecondaryPort().RegisterForRawData(*this, false);
    FitToContents();
}

void formPortTest::Form_Activate()
{
    // Coming back to the window writes its settings to both ports again, RTS included even under
    // flow control.
    if (loaded) ApplyPortTestSettings(true);
}

void formPortTest::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    // A pulse under way ends now, with its line put back.
    for (Signal signal : {PrimaryDtr, PrimaryRts, SecondaryDtr, SecondaryRts})
        if (pulseTimers_[signal].Enabled()) EndPulse(signal);
    // Pulses are ended above, before the window gives up its registration with the ports, so their
    // lines are restored while it is still registered.
    PrimaryPort().DeRegisterForAll(*this);
    SecondaryPort().DeRegisterForAll(*this);
    // The toggle timers end with the window; the lines keep their last level.
    for (Signal signal : {PrimaryDtr, PrimaryRts, SecondaryDtr, SecondaryRts}) ToggleTimer(signal).SetEnabled(false);
    drawTimer_.SetEnabled(false);
}

// --- settings to the ports ---

void formPortTest::ApplyPortTestSettings(bool forceRts)
{
    const int primaryMode = SelectedItemData(comboPrimaryTxMode);
    const int secondaryMode = SelectedItemData(comboSecondaryTxMode);
    // The order is RTS then DTR for each port, unlike the Signal enum, which puts DTR first; do
    // not index this array with a Signal.
    const bool lines[4] = {checkPrimaryRTS->isChecked(), checkPrimaryDTR->isChecked(), checkSecondaryRTS->isChecked(),
                           checkSecondaryDTR->isChecked()};
    const auto apply = [forceRts](classComm& port, int mode, bool rts, bool dtr) {
        // The handshake comes first because the RTS decision below builds on what it set: written
        // earlier, a forced RTS level could be overridden by the mode.
        port.OverrideHandshaking(mode, false, 0);
        // Under flow control RTS stays as the handshake set it unless forced.
        if (forceRts || mode != 5) port.SetRtsSignal(rts);
        port.SetDtrSignal(dtr);
    };
    apply(PrimaryPort(), primaryMode, lines[0], lines[1]);
    apply(SecondaryPort(), secondaryMode, lines[2], lines[3]);
}

void formPortTest::SignalBox_Click(Signal signal)
{
    // With continuous toggling on, a click on the box starts or stops that signal's timer;
    // otherwise the box gives the line's steady level.
    if (checkContinuousToggling->isChecked()) {
        ToggleButton_Click(signal);
    } else {
        ApplyPortTestSettings(true);
    }
}

void formPortTest::ToggleButton_Click(Signal signal)
{
    const float delay = static_cast<float>(textToggleTime->NumVal());
    // Rounding matters because the float may lie just below the typed value: 0.7 becomes about
    // 0.69999999, or 699.99999 ms, which a plain cast would cut to 699 instead of 700.
    const int milliseconds = static_cast<int>(std::nearbyint(static_cast<double>(delay) * 1000.0));
    FormTimer& timer = ToggleTimer(signal);
    if (checkContinuousToggling->isChecked()) {
        // Changing the box runs this once more; that run finds the timer as
        // it is now and changes nothing further.
        if (timer.Enabled()) {
            // The box must change before the timer. Its handler re-enters this method, and with
            // the timer already stopped that inner run would take the other branch and start it
            // again.
            BoxOf(signal)->setChecked(false);
            timer.SetEnabled(false);
            SetLine(signal, false);
        } else {
            // The same order applies for starting: were the timer enabled first, the inner run
            // would stop it. If the user has just cleared a box whose timer was idle, this ticks
            // it again, so a ticked box goes with a running timer.
            BoxOf(signal)->setChecked(true);
            // The delay is read at the start of toggling, so a new value in the box takes effect
            // when the signal is next started.
            timer.SetInterval(milliseconds);
            timer.SetEnabled(true);
        }
        return;
    }
    // One pulse: the line inverted now, put back when the pulse timer ends.
    // A further click while it lasts leaves the pulse under way alone.
    FormTimer& pulse = pulseTimers_[signal];
    if (pulse.Enabled()) return;
    pulseRestore[signal] = LineOn(signal);
    SetLine(signal, !pulseRestore[signal]);
    // With no usable interval no timer would end the pulse, so the line is put back at once.
    if (milliseconds <= 0 || !pulse.SetInterval(milliseconds)) {
        SetLine(signal, pulseRestore[signal]);
        return;
    }
    pulse.SetEnabled(true);
}

void formPortTest::EndPulse(Signal signal)
{
    // The timer repeats by itself, as continuous toggling relies on; stopping it here makes the
    // pulse a single one. Form_Unload also calls this to cut a pulse short.
    pulseTimers_[signal].SetEnabled(false);
    SetLine(signal, pulseRestore[signal]);
}

void formPortTest::ToggleTimer_Timer(Signal signal)
{
    // The next level comes from the remembered state, not from the port. It starts false, so a
    // signal's first tick in a new window switches the line on.
    toggleState[signal] = !toggleState[signal];
    SetLine(signal, toggleState[signal]);
    AdvanceTestPanel();
}

void formPortTest::AdvanceTestPanel()
{
    panelTest->setValue(percentageCounter);
    // The counter runs from 0 to 100 and then back to 0. The toggle timers share it, so the bar
    // moves faster when several signals toggle.
    percentageCounter = static_cast<int16_t>((percentageCounter + 1) % 101);
}

void formPortTest::checkContinuousToggling_Click()
{
    // Ticking the box starts nothing by itself; toggling begins with a later click on a signal's
    // box or button. Clearing it stops the signals still running.
    if (checkContinuousToggling->isChecked()) return;
    for (Signal signal : {PrimaryDtr, PrimaryRts, SecondaryDtr, SecondaryRts}) {
        FormTimer& timer = ToggleTimer(signal);
        if (!timer.Enabled()) continue;
        // Continuous toggling is already off here, so the box's handler goes to
        // ApplyPortTestSettings and does not re-enter ToggleButton_Click.
        BoxOf(signal)->setChecked(false);
        timer.SetEnabled(false);
        SetLine(signal, false);
    }
}

// --- the plot ---

void formPortTest::buttonTest_Click()
{
    penWidth_ = 3;
    // Steps through the palette and wraps from 15 to 0, which keeps the index inside kPalette. The
    // first click in a new window moves from 0 to 1.
    colourIndex = static_cast<int16_t>(colourIndex + 1 > 15 ? 0 : colourIndex + 1);
    // While points are being drawn, a further click just changes the colour of those to come.
    if (drawing) return;
    drawing = true;
    drawTimer_.SetEnabled(true);
}

void formPortTest::PlotPoint()
{
    if (!loaded) {
        drawTimer_.SetEnabled(false);
        return;
    }
    // A null plot has size 0 by 0, so the first tick normally creates the image here too. After a
    // resize the old points are copied to the top left corner; a smaller window crops them.
    if (plot_.size() != size()) {
        QImage grown(size(), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        QPainter copy(&grown);
        copy.drawImage(0, 0, plot_);
        plot_ = std::move(grown);
    }
    // A window without area gives a null image, which has no pixel to choose.
    if (plot_.isNull()) return;
    const int x = RandomBelow(plot_.width());
    const int y = RandomBelow(plot_.height());
    QPainter painter(&plot_);
    // The palette entries carry no alpha, but QColor built from a QRgb ignores it and is opaque,
    // so the points show on the transparent image.
    painter.setPen(QPen(QColor(kPalette[static_cast<size_t>(colourIndex)]), penWidth_));
    painter.drawPoint(x, y);
    // Repaints just a square around the point, with room for the pen: at width 3 it is 7 pixels
    // wide and starts 3 pixels left of and above the point.
    update(x - penWidth_, y - penWidth_, 2 * penWidth_ + 1, 2 * penWidth_ + 1);
}

void formPortTest::paintEvent(QPaintEvent* event)
{
    ChildForm::paintEvent(event);
    if (plot_.isNull()) return;
    QPainter painter(this);
    // Copies the stored image over the normal background, so earlier points survive when the
    // window is covered and shown again.
    painter.drawImage(0, 0, plot_);
}

} // namespace zelt
