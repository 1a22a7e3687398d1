/*
 * Shows the live state of two serial ports in two frames that are alike and refreshes them from a
 * timer. NewPortFrame builds a frame and records its controls twice: in ports_, which the refresh
 * code loops over, and through kPortControls in the public members. A tick of the timer goes to
 * timerPolling_Timer, which corrects the titles and hands each frame to RefreshPort, and that
 * reads the port through ShowLine and ShowCounters. Form_Load starts the timer and Form_Unload
 * stops it, so nothing is polled while the window is unloaded. In both tables index 0 is the
 * primary port and index 1 the secondary.
 */
#include "terminal/formcomstats.h"

#include "comm/classcomm.h"
#include "core/appmodes.h"
#include "core/numtext.h"
#include "shell/editorcontrols.h"
#include "shell/topleftlayout.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace zelt {

namespace {

// "Primary Port - " with port number 3 gives "Primary Port - Com3".
std::string FrameCaption(const char* start, int16_t portNumber)
{
    return std::string(start) + "Com" + std::to_string(portNumber);
}

} // namespace

formComStats::formComStats()
{
    SetCaption(QStringLiteral("Port Statistics"));
    SetPositionIn16Bits(true);
    // Comes before the tick handler is set: the handler calls through the port pointers in ports_,
    // which are null until NewPortFrame has filled them.
    SetUpControls();
    timerPolling.SetOnTimer([this] { timerPolling_Timer(); });
    // The refresh runs in the wake of the ports' polling, which it shows.
    timerPolling.ShareTicks(true);
}

formComStats::~formComStats() = default;

// The public controls of either frame.
const std::array<formComStats::PortControls, 2> formComStats::kPortControls{{
    {&formComStats::framePrimaryPort,
     &formComStats::buttonClearPrimary,
     &formComStats::buttonClearPrimary_Click,
     &formComStats::labelPrimaryBaudRate,
     {&formComStats::labelPrimaryBytesTxed, &formComStats::labelPrimaryBytesRxed,
      &formComStats::labelPrimaryFramingErrors, &formComStats::labelPrimaryDribbleBytes},
     &formComStats::labelPrimaryDribbleBytesDescription,
     {&formComStats::checkRtsPrimary, &formComStats::checkDtrPrimary, &formComStats::checkCtsPrimary,
      &formComStats::checkDsrPrimary, &formComStats::checkDcdPrimary}},
    {&formComStats::frameSecondaryPort,
     &formComStats::buttonClearSecondary,
     &formComStats::buttonClearSecondary_Click,
     &formComStats::labelSecondaryBaudRate,
     {&formComStats::labelSecondaryBytesTxed, &formComStats::labelSecondaryBytesRxed,
      &formComStats::labelSecondaryFramingErrors, &formComStats::labelSecondaryDribbleBytes},
     &formComStats::labelSecondaryDribbleBytesDescription,
     {&formComStats::checkRtsSecondary, &formComStats::checkDtrSecondary, &formComStats::checkCtsSecondary,
      &formComStats::checkDsrSecondary, &formComStats::checkDcdSecondary}},
}};

// Builds one side's frame, fills its entry in ports_ and the public members, and returns the frame
// for the caller to place in a layout. Qt's parent ownership deletes the controls with the window;
// both tables only point to them.
QGroupBox* formComStats::NewPortFrame(bool secondary)
{
    const std::string side = secondary ? "Secondary" : "Primary";
    const char* frameCaption = secondary ? "Secondary Port - Com2" : "Primary Port - Com1";
    QGroupBox* frame = NewNamedFrame(this, ("frame" + side + "Port").c_str(), frameCaption);

    // The four captions go straight into their public array; the other controls reach their
    // members through kPortControls at the end.
    auto& labels = secondary ? labelSecondary : labelPrimary;
    const char* captions[4] = {"Baud Rate:", "Bytes Tx'ed:", "Bytes Rx'ed:", "Framing Errors:"};
    for (size_t i = 0; i < labels.size(); ++i)
        labels[i] = NewValueLabel(frame, ("label" + side + "_" + std::to_string(i)).c_str(), captions[i]);
    // Kept apart from the other captions because Form_Load shows or hides it together with its
    // counter.
    QLabel* dribbleCaption =
        NewValueLabel(frame, ("label" + side + "DribbleBytesDescription").c_str(), "Dribble Bytes:");

    // The "0" a value starts with is also what RefreshPort shows for a closed port, so a frame
    // looks the same before its first tick.
    const auto value = [&](const char* what, const char* tip) {
        const std::string name = "label" + side + what;
        QLabel* label = NewValueLabel(frame, name.c_str(), "0");
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (tip != nullptr) label->setToolTip(QString::fromLatin1(tip));
        return label;
    };
    QLabel* baud = value("BaudRate", nullptr);
    QLabel* txed = value("BytesTxed", "Total Number of Bytes Transmitted");
    QLabel* rxed = value("BytesRxed", "Total Number of Bytes Recieved");
    QLabel* framing = value("FramingErrors", "Total Number of Framing Errors");
    QLabel* dribble = value("DribbleBytes", "Total Number of Dribble Bits");

    // The side comes last in these names, as in checkRtsPrimary, while the labels have it in the
    // middle, as in labelPrimaryBaudRate.
    const auto line = [&](const char* caption, const char* what, const char* tip) {
        const std::string name = std::string("check") + what + side;
        return NewNamedCheck(frame, name.c_str(), caption, tip);
    };
    QCheckBox* rts = line("RTS", "Rts", "Request To Send Status");
    QCheckBox* dtr = line("DTR", "Dtr", "Data Terminal Ready Status");
    QCheckBox* cts = line("CTS", "Cts", "Clear To Send Status");
    QCheckBox* dsr = line("DSR", "Dsr", "Data Set Ready Status");
    QCheckBox* dcd = line("DCD", "Dcd", "Data Carrier Detect Status");

    auto* clear = new QPushButton(QStringLiteral("C&lear Stats"), frame);
    clear->setObjectName(QString::fromStdString("buttonClear" + side));
    clear->setToolTip(QString::fromStdString("Clear the Statistics for " + side + " Port"));

    // Column 0 holds the captions, column 1 is a fixed gap and column 2 holds the values and takes
    // any spare width. The indicator rows and the button span all three.
    auto* grid = new QGridLayout(frame);
    grid->addWidget(labels[0], 0, 0);
    grid->addWidget(baud, 0, 2);
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(rts);
    outputs->addWidget(dtr);
    outputs->addStretch();
    grid->addLayout(outputs, 1, 0, 1, 3);
    auto* inputs = new QHBoxLayout;
    inputs->addWidget(cts);
    inputs->addWidget(dsr);
    inputs->addWidget(dcd);
    inputs->addStretch();
    grid->addLayout(inputs, 2, 0, 1, 3);
    grid->addWidget(labels[1], 3, 0);
    grid->addWidget(txed, 3, 2);
    grid->addWidget(labels[2], 4, 0);
    grid->addWidget(rxed, 4, 2);
    grid->addWidget(labels[3], 5, 0);
    grid->addWidget(framing, 5, 2);
    grid->addWidget(dribbleCaption, 6, 0);
    grid->addWidget(dribble, 6, 2);
    grid->addWidget(clear, 7, 0, 1, 3, Qt::AlignHCenter);
    grid->setColumnMinimumWidth(1, 12);
    grid->setColumnStretch(2, 1);
    // Room for a counter of ten digits.
    txed->setMinimumWidth(txed->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));

    PortFrame& view = ports_[secondary ? 1 : 0];
    // The order inside the braces is a contract: ShowCounters fills the counters by position and
    // ShowLine picks a modem line by its index. The port is kept as a function to call, not as an
    // object, so each refresh asks for it again.
    view = PortFrame{secondary ? &SecondaryPort : &PrimaryPort,
                     secondary ? "Secondary Port - " : "Primary Port - ",
                     frame,
                     baud,
                     {txed, rxed, framing, dribble},
                     {rts, dtr, cts, dsr, dcd},
                     0};
    // ShowLine may itself toggle the box and so come back here once. If CTS is on and a click
    // clears the box, ShowLine checks it again; the second call finds nothing to change, emits no
    // signal and the chain ends.
    for (int i = 0; i < 5; ++i) {
        QCheckBox* box = view.lines[static_cast<size_t>(i)];
        classComm& (*port)() = view.port;
        // An indicator: whatever changes it, it shows the line again.
        connect(box, &QCheckBox::toggled, this, [box, port, i] { ShowLine(box, port(), i); });
    }

    // Must use the same index as ports_ above, or one side's members would point to the other
    // side's controls.
    const PortControls& members = kPortControls[secondary ? 1 : 0];
    this->*members.frame = frame;
    this->*members.clear = clear;
    this->*members.baudRate = baud;
    for (size_t i = 0; i < view.counters.size(); ++i) this->*members.counters[i] = view.counters[i];
    this->*members.dribbleCaption = dribbleCaption;
    for (size_t i = 0; i < view.lines.size(); ++i) this->*members.lines[i] = view.lines[i];
    // The handler is copied into the lambda as a member pointer, so one connect serves both sides'
    // Clear buttons.
    connect(clear, &QPushButton::clicked, this, [this, click = members.click] { (this->*click)(); });
    return frame;
}

void formComStats::SetUpControls()
{
    auto* frames = new QHBoxLayout;
    frames->addWidget(NewPortFrame(false));
    frames->addWidget(NewPortFrame(true));

    buttonClose = new QPushButton(QStringLiteral("&Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    buttonClose->setToolTip(QStringLiteral("Close the Window"));
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(buttonClose);

    auto* column = new QVBoxLayout;
    column->addLayout(frames);
    column->addLayout(bottom);
    SetTopLeftLayout(this, column);
}

// --- life of the window ---

void formComStats::Form_Load()
{
    ChildForm::Form_Load();
    // Forgets the number last shown, so that the first tick after a load writes the title again
    // for any port number but 0.
    for (PortFrame& view : ports_) view.lastShownPort = 0;
    // Decided at each load, since the window can be loaded again under another EngineerMode.
    // Hidden counters are still refreshed.
    for (QLabel* label : {labelPrimaryDribbleBytes, labelPrimaryDribbleBytesDescription, labelSecondaryDribbleBytes,
                          labelSecondaryDribbleBytesDescription})
        label->setVisible(EngineerMode);
    timerPolling.SetEnabled(true);
    // Comes after the dribble rows are shown or hidden, because they change the room the contents
    // need.
    FitToContents();
}

void formComStats::Form_Unload(bool& cancel)
{
    ChildForm::Form_Unload(cancel);
    timerPolling.SetEnabled(false);
}

// --- refreshing ---

void formComStats::timerPolling_Timer()
{
    // Titles are kept up to date for closed ports too, and written only when the number changes
    // rather than twenty times a second.
    for (PortFrame& view : ports_) {
        const int16_t number = view.port().portNumber;
        if (number != view.lastShownPort) {
            view.frame->setTitle(Latin1(FrameCaption(view.captionStart, number)));
            view.lastShownPort = number;
        }
    }
    for (PortFrame& view : ports_) RefreshPort(view);
}

void formComStats::RefreshPort(PortFrame& view)
{
    const classComm& port = view.port();
    if (port.GetCommPortOpen()) {
        view.frame->setEnabled(true);
        view.baudRate->setText(Latin1(std::to_string(port.GetWorkingBaudRate())));
        for (int i = 0; i < 5; ++i) ShowLine(view.lines[static_cast<size_t>(i)], port, i);
        ShowCounters(view, port);
        return;
    }
    // Only the display goes to zero here; the port's own counters are not touched and show again
    // once it is open.
    view.baudRate->setText(QStringLiteral("0"));
    for (QCheckBox* box : view.lines) box->setChecked(false);
    for (QLabel* label : view.counters) label->setText(QStringLiteral("0"));
    // Disabling the frame also disables the Clear button inside it, so a closed port's counters
    // cannot be cleared by a click.
    view.frame->setEnabled(false);
}

void formComStats::ShowCounters(const PortFrame& view, const classComm& port)
{
    // The same order as the counters in PortFrame.
    const double values[4] = {port.GetTxBytes(), port.GetRxBytes(), port.GetFramingErrors(), port.GetDribbleBytes()};
    for (size_t i = 0; i < 4; ++i) view.counters[i]->setText(Latin1(FormatWholeNumber(values[i])));
}

void formComStats::ShowLine(QCheckBox* box, const classComm& port, int line)
{
    bool on = false;
    switch (line) {
    case 0: on = port.GetRTS(); break;
    case 1: on = port.GetDTR(); break;
    case 2: on = port.GetCTS(); break;
    case 3: on = port.GetDSR(); break;
    // Takes index 4, the last of the five lines.
    default: on = port.GetDCD(); break;
    }
    // A closed port shows every line as off, whatever its getters return.
    box->setChecked(port.GetCommPortOpen() && on);
}

// --- buttons ---

void formComStats::ClearStats(PortFrame& view)
{
    classComm& port = view.port();
    // Shows the new counts at once instead of at the next tick; when the port reports that it did
    // not clear them, the labels stay as they are.
    if (port.ClearCommStats()) ShowCounters(view, port);
}

void formComStats::buttonClearPrimary_Click() { ClearStats(ports_[0]); }

void formComStats::buttonClearSecondary_Click() { ClearStats(ports_[1]); }

void formComStats::buttonClose_Click() { Unload(); }

bool formComStats::Form_KeyDown(QKeyEvent* event) { return PressDialogButton(event, nullptr, buttonClose); }

} // namespace zelt
