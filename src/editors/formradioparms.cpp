/*
 * Carries the user parameters from UserParms into the private copy FormParms, from there into the
 * controls, and back again when OK is pressed. UpdateChanges takes the copy and DisplayParameters
 * shows it; GetParameters reads the controls, and SaveChanges commits the copy only after its
 * channel frequencies pass validation. Values that a control cannot show leave that control alone,
 * and lists without a selection keep their field at the commit. The timing editor follows this
 * form: it is refreshed, saved and unloaded from here. The default buttons change FormParms and
 * then redisplay it, so they too reach UserParms only through SaveChanges.
 */
#include "editors/formradioparms.h"

#include "core/appmodes.h"
#include "shell/editorcontrols.h"
#include "editors/formmdmtimes.h"
#include "model/channelfreqs.h"
#include "model/conversions.h"
#include "model/modemparameters.h"
#include "model/rangetables.h"
#include "shell/programshell.h"
#include "shell/windowcatalog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace zelt {

namespace {

// Frequencies are held in Hz in the record and passed to the boxes in Hz, while the limits of a
// frequency box are in MHz.
constexpr double kHzPerMhz = 1000000.0;

// The number boxes as designed.
constexpr BoxDesign kDoxBox{.numMin = 0, .numMax = 10, .maxLength = 2, .text = "0"};
// Limits, text and steps are in MHz: the box takes 100 to 999 MHz and one step is 0.1 MHz.
constexpr BoxDesign kFrequencyBox{.numType = RadioFrequency, .numMin = 100, .numMax = 999, .maxLength = 10,
                                  .numFormat = "0.000000", .text = "100.000000", .stepUpDn = 0.1,
                                  .stepPageUpDn = 1.0};
constexpr BoxDesign kPowerBox{.numMin = 0, .numMax = 220, .maxLength = 3, .text = "200"};

// The baud a radio rate shows (0, no baud, for a rate without one), and the
// rate a chosen baud writes.
int BaudForRate(int32_t rate)
{
    // Rates 2 and 3 share one baud, so the way back through RateForBaud cannot tell them apart: 3
    // becomes 19200 and then 2. The list offers just 4800 and 9600, so a faster rate has no item
    // selected and GetParameters leaves it unchanged.
    switch (rate) {
    case 0: return 4800;
    case 1: return 9600;
    case 2:
    case 3: return 19200;
    case 4: return 38400;
    default: return 0;
    }
}

int32_t RateForBaud(int baud)
{
    // 4800 has no case of its own because its rate, 0, is also the default.
    switch (baud) {
    case 9600: return 1;
    case 19200: return 2;
    case 38400: return 4;
    default: return 0;
    }
}

// A value the box cannot take leaves the box as it was.
void SetBoxValue(Valtrix* box, double value)
{
    // The limits are compared in the unit they are written in, but the box is given the value as
    // it came: 450000000 Hz is tested as 450 against 100 to 999 and then passed on as 450000000.
    const double shown = box->NumType() == RadioFrequency ? value / kHzPerMhz : value;
    // The test for a finite number is needed on its own, since a NaN makes both comparisons false
    // and would get through.
    if (!std::isfinite(shown) || shown < box->NumMin() || shown > box->NumMax()) return;
    box->SetNumVal(value);
}

void SetScrollValue(QScrollBar* scroll, int value)
{
    // QScrollBar::setValue would move an outside value to the nearest end; with this test the bar
    // keeps its position instead.
    if (value >= scroll->minimum() && value <= scroll->maximum()) scroll->setValue(value);
}

QString DbmText(int value)
{
    return QString::fromStdString(FixedText(value, 0)) + QStringLiteral(" dBm");
}

// Now, in the user's short date and long time formats.
std::string NowText()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t')); // no time zone name
    // Removing the zone letter can leave a blank at the end: "HH:mm:ss t" becomes "HH:mm:ss " and
    // is trimmed to "HH:mm:ss".
    return (locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(now.time(), timeFormat.trimmed()))
        .toStdString();
}

} // namespace

formRadioParms::formRadioParms()
{
    setObjectName(QStringLiteral("formRadioParms"));
    SetCaption(QStringLiteral("Setup ZELT Parameters"));

    tabModemRadioParms = new QTabWidget(this);
    tabModemRadioParms->setObjectName(QStringLiteral("tabModemRadioParms"));
    auto* modemTab = new QWidget;
    auto* freqTab = new QWidget;
    // The modem tab has to be built first, because BuildFrequenciesTab also sets up dragging for
    // the Long ID box created here.
    BuildModemTab(modemTab);
    BuildFrequenciesTab(freqTab);
    tabModemRadioParms->addTab(modemTab, QStringLiteral("&Modem"));
    tabModemRadioParms->addTab(freqTab, QStringLiteral("&Frequencies"));
    connect(tabModemRadioParms, &QTabWidget::currentChanged, this, [this] { EnableTabFrames(); });

    QHBoxLayout* buttons = NewOkCancelRow(this, buttonOK, buttonCancel);
    connect(buttonOK, &QPushButton::clicked, this, [this] {
        // Takes the focus away from the box being edited, so that its focus-out handling runs
        // before the values are read. It has to come before SaveChanges, which may put the focus
        // on a rejected frequency.
        buttonOK->setFocus(Qt::OtherFocusReason);
        // A rejected frequency makes SaveChanges return false, and the form then stays open with
        // the edits in place.
        if (SaveChanges()) Unload();
    });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { Unload(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabModemRadioParms);
    layout->addLayout(buttons);

    // The window sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void formRadioParms::BuildModemTab(QWidget* tab)
{
    frameModemParms = new QGroupBox(QStringLiteral("Modem Parameters:"), tab);
    auto* modem = new QGridLayout(frameModemParms);
    // The items of the radio and range lists are only a start: Form_Load fills both again. The
    // item data is the number stored in the record, so these lists are selected and read by data
    // and not by position.
    comboRadioType = NewDropDown(frameModemParms, QStringLiteral("comboRadioType"),
                                 {{"7201", 0}, {"7211", 1}, {"7281", 2}});
    comboRadioRange = NewDropDown(frameModemParms, QStringLiteral("comboRadioRange"),
                                  {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
                                   {"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}, {"9", 9}});
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this] { OnRadioTypeChanged(); });
    textLongId = NewNumberBox(frameModemParms, QStringLiteral("textLongId"), kLongIdBoxDesign);
    // Display only as far as the record goes: ShowShortId fills it from the Long ID, and
    // GetParameters does not read it.
    textShortId = new QLineEdit(QStringLiteral("0"), frameModemParms);
    textShortId->setObjectName(QStringLiteral("textShortId"));
    textComment = new QLineEdit(frameModemParms);
    textComment->setObjectName(QStringLiteral("textComment"));
    SelectAllOnFocus(textComment);
    textLastConfigured = new QLineEdit(frameModemParms);
    textLastConfigured->setObjectName(QStringLiteral("textLastConfigured"));

    int row = 0;
    // Places a caption in column 0 and its control across columns 1 and 2, then moves to the next
    // row. It serves controls that take the focus themselves; the Long ID box is placed by hand
    // below because its label must point to the inner entry.
    const auto addRow = [&](const char* caption, QWidget* control) {
        modem->addWidget(NewBuddyLabel(frameModemParms, caption, control), row, 0);
        modem->addWidget(control, row++, 1, 1, 2);
    };
    addRow("Ra&dio:", comboRadioType);
    addRow("Ran&ge:", comboRadioRange);
    modem->addWidget(NewBuddyLabel(frameModemParms, "Long I&D:", textLongId->TextEntry()), row, 0);
    modem->addWidget(textLongId, row++, 1, 1, 2);
    addRow("Short ID:", textShortId);
    addRow("Commen&t:", textComment);
    addRow("Date Last Configured:", textLastConfigured);

    checkPttWatchdog =
        NewNamedCheck(frameModemParms, "checkPttWatchdog", "PTT W&atchdog",
                      "The 'PTT Watchdog' allows for setting the maximum transmit time. This is used to "
                      "protect against a 'stuck' transmitter. The time is selected by the slider bar. The "
                      "range is 0 - 120 seconds, with a default of 30 seconds.");
    scrollPttWatchdogTime = NewScroll(frameModemParms, "scrollPttWatchdogTime", 1, 120, 10, 1);
    // Written by hand for the start position 1, since the label otherwise changes only when the
    // bar moves.
    labelPttWatchdogTime = new QLabel(QStringLiteral("1 S"), frameModemParms);
    connect(scrollPttWatchdogTime, &QScrollBar::valueChanged, this,
            [this](int value) { labelPttWatchdogTime->setText(QString::number(value) + QStringLiteral(" S")); });
    modem->addWidget(checkPttWatchdog, row, 0);
    modem->addWidget(scrollPttWatchdogTime, row, 1);
    modem->addWidget(labelPttWatchdogTime, row++, 2);

    checkRawDiags =
        NewNamedCheck(frameModemParms, "checkRawDiags", "Output &Raw Diagnostic Data Only",
                      "The Output Raw Diagnostic Data Only option instructs the modem to receive diagnostic "
                      "information received from other modems only.");
    checkRxOnly =
        NewNamedCheck(frameModemParms, "checkRxOnly", "&Rx-Only Radio:",
                      "The Rx Only Radio option disables the radio\u2019s transmitter and any ability for the "
                      "modem to transmit data.");
    checkOnlineDiag = NewNamedCheck(frameModemParms, "checkOnlineDiag", "On&line Diagnostics",
                                    "Check to enable Online Diagnostics.  All modems on the network must have the same "
                                    "setting.");
    checkExtendedT2 =
        NewNamedCheck(frameModemParms, "checkExtendedT2", "Extended Turnoff (T&2)",
                      "This option extends the transmitter turn-off time to enforce a quiet period at the "
                      "end of each transmission.");
    checkExtendedT1 =
        NewNamedCheck(frameModemParms, "checkExtendedT1", "Repeater Mode (Extended T&1 RTS-CTS)",
                      "This option extends the transmitter turn-on time to allow for the use in a repeater "
                      "network.");
    for (QCheckBox* check : {checkRawDiags, checkRxOnly, checkOnlineDiag, checkExtendedT2, checkExtendedT1})
        modem->addWidget(check, row++, 0, 1, 3);

    frameCarrierDetect = new QGroupBox(QStringLiteral("Carrier Detect Thresholds:"), frameModemParms);
    auto* carrier = new QGridLayout(frameCarrierDetect);
    // The bars work in negative dBm, while the record keeps the thresholds as positive numbers.
    // DisplayParameters and GetParameters turn the sign: a stored 75 stands at -75 on the bar and
    // is stored as 75 again.
    scrollRssiOn = NewScroll(frameCarrierDetect, "scrollRssiOn", -119, -40, 10, -119);
    labelRssiOn = new QLabel(QStringLiteral("-119 dBm"), frameCarrierDetect);
    scrollRssiOff = NewScroll(frameCarrierDetect, "scrollRssiOff", -119, -40, 10, -119);
    labelRssiOff = new QLabel(QStringLiteral("-119 dBm"), frameCarrierDetect);
    connect(scrollRssiOn, &QScrollBar::valueChanged, this, [this](int value) { labelRssiOn->setText(DbmText(value)); });
    connect(scrollRssiOff, &QScrollBar::valueChanged, this,
            [this](int value) { labelRssiOff->setText(DbmText(value)); });
    checkDynamicCarrier =
        NewNamedCheck(frameCarrierDetect, "checkDynamicCarrier", "D&ynamic Carrier Detect Off Threshold",
                      "If selected, the Carrier Detect Off level will automatically adjust to about 15 "
                      "dB below the actual signal strength.");
    carrier->addWidget(new QLabel(QStringLiteral("On:"), frameCarrierDetect), 0, 0);
    carrier->addWidget(scrollRssiOn, 0, 1);
    carrier->addWidget(labelRssiOn, 0, 2);
    carrier->addWidget(new QLabel(QStringLiteral("Off:"), frameCarrierDetect), 1, 0);
    carrier->addWidget(scrollRssiOff, 1, 1);
    carrier->addWidget(labelRssiOff, 1, 2);
    carrier->addWidget(checkDynamicCarrier, 2, 0, 1, 3);
    modem->addWidget(frameCarrierDetect, row++, 0, 1, 3);

    frameCommunicationParms = new QGroupBox(QStringLiteral("Communication Parameters:"), tab);
    auto* comms = new QGridLayout(frameCommunicationParms);
    // The items share the data value 0, so data cannot tell them apart. This list, the data type
    // list and the parity list are therefore set and read by position, and the order of their
    // items is what the record means.
    comboDataNetworkType = NewDropDown(frameCommunicationParms, QStringLiteral("comboDataNetworkType"),
                                       {{"K-58S/HV-5190", 0}, {"Crystal", 0}, {"K-58SR/ZELT/Vorelian", 0}});
    comboDataNetworkType->setToolTip(QStringLiteral("Sets the Network Type"));
    comboDataType = NewDropDown(frameCommunicationParms, QStringLiteral("comboDataType"),
                                {{"Enhanced Only", 0}, {"Compatible", 0}});
    comboDataType->setToolTip(QStringLiteral(
        "Choose 'Compatible' only if the ZELT is to be used with Tovu 9600 (Xtal) units or with K-Modem58 (Xtal) "
        "units with serial numbers below 103500.  Otherwise choose 'Enhanced' which gives better performance."));
    // These items serve only until UpdateChanges replaces them with two whose data is the baud
    // itself. DisplayParameters and GetParameters rely on that later form.
    comboBaudRate = NewDropDown(frameCommunicationParms, QStringLiteral("comboBaudRate"),
                                {{"4800", 0}, {"9600", 1}, {"19200 2fsk", 2}, {"19200 4fsk", 3}, {"38400 4fsk", 4}});
    comboBaudRate->setToolTip(
        QStringLiteral("This field selects the RS232 Interface and Network (Over the Air) Baud Rates."));
    comboDataBits = NewDropDown(frameCommunicationParms, QStringLiteral("comboDataBits"), {{"7", 7}, {"8", 8}});
    comboDataBits->setToolTip(QStringLiteral(
        "Selects the length of the Data Word transmitted from the ZELT. The default is 8."));
    comboStopBits = NewDropDown(frameCommunicationParms, QStringLiteral("comboStopBits"), {{"1", 1}, {"2", 2}});
    comboStopBits->setToolTip(
        QStringLiteral("Selects the umber of Stop Bits transmitted from the ZELT. The default is 1."));
    comboParity = NewDropDown(frameCommunicationParms, QStringLiteral("comboParity"),
                              {{"None", 0}, {"Even", 0}, {"Odd", 0}, {"Mark", 0}, {"Space", 0}});
    comboParity->setToolTip(QStringLiteral("Selects the type of Parity the ZELT will transmit."));

    // Both labels are kept as members because DisplayParameters enables and disables them together
    // with their lists.
    labelModemGeneral[11] = NewBuddyLabel(frameCommunicationParms, "Networ&k Type:", comboDataNetworkType);
    labelModemGeneral[10] = NewBuddyLabel(frameCommunicationParms, "Data T&ype:", comboDataType);
    int line = 0;
    comms->addWidget(labelModemGeneral[11], line, 0);
    comms->addWidget(comboDataNetworkType, line++, 1);
    comms->addWidget(labelModemGeneral[10], line, 0);
    comms->addWidget(comboDataType, line++, 1);
    const std::pair<const char*, QComboBox*> serialRows[] = {
        {"&Baud Rate:", comboBaudRate}, {"&Data Bits:", comboDataBits}, {"&Stop Bits:", comboStopBits},
        {"&Parity:", comboParity}};
    for (const auto& [caption, combo] : serialRows) {
        comms->addWidget(NewBuddyLabel(frameCommunicationParms, caption, combo), line, 0);
        comms->addWidget(combo, line++, 1);
    }

    frameTxCntrl = new QGroupBox(QStringLiteral("T&x Control:"), frameCommunicationParms);
    auto* tx = new QGridLayout(frameTxCntrl);
    optionTxControl[0] = new QRadioButton(QStringLiteral("RTS"), frameTxCntrl);
    optionTxControl[0]->setToolTip(QStringLiteral(
        "ZELT modem will transmit as soon as the RS-232 RTS input pin of the COM Port is raised and continue "
        "transmitting until the RTS is dropped"));
    optionTxControl[1] = new QRadioButton(QStringLiteral("DOX"), frameTxCntrl);
    optionTxControl[1]->setToolTip(
        QStringLiteral("ZELT modem will transmit as soon as data is presented to the COM Port."));
    for (int i = 0; i < 2; ++i) {
        optionTxControl[i]->setObjectName(QStringLiteral("optionTxControl(%1)").arg(i));
        // The clicked signal comes from the user and not from setChecked, so DisplayParameters has
        // to call ShowTxControl itself after it sets a button.
        connect(optionTxControl[i], &QRadioButton::clicked, this, [this, i] { ShowTxControl(i); });
    }
    checkLooseRS232 = NewNamedCheck(frameTxCntrl, "checkLooseRS232", "Extended Tx");
    textDoxHysteresis = NewNumberBox(frameTxCntrl, QStringLiteral("textDoxHysteresis"), kDoxBox);
    labelDoxHysteresis[1] = new QLabel(QStringLiteral("Unkey Delay"), frameTxCntrl);
    labelDoxHysteresis[0] = new QLabel(QStringLiteral("mS"), frameTxCntrl);
    tx->addWidget(optionTxControl[0], 0, 0);
    tx->addWidget(checkLooseRS232, 0, 1, 1, 3);
    tx->addWidget(optionTxControl[1], 1, 0);
    tx->addWidget(labelDoxHysteresis[1], 1, 1);
    tx->addWidget(textDoxHysteresis, 1, 2);
    tx->addWidget(labelDoxHysteresis[0], 1, 3);
    comms->addWidget(frameTxCntrl, line++, 0, 1, 2);
    comms->setRowStretch(line, 1);

    auto* layout = new QHBoxLayout(tab);
    layout->addWidget(frameModemParms);
    layout->addWidget(frameCommunicationParms);

    // Runs for typed values and for those set by code, which is how the Short ID follows when
    // DisplayParameters changes the Long ID.
    connect(textLongId, &Valtrix::Change, this, [this] { OnLongIdChanged(); });
}

void formRadioParms::BuildFrequenciesTab(QWidget* tab)
{
    auto* grid = new QGridLayout;
    static constexpr const char* kHeads[4] = {"Chan", "Rx Frequency", "Tx Frequency", "Tx Power"};
    for (int c = 0; c < 4; ++c) grid->addWidget(new QLabel(QString::fromLatin1(kHeads[c]), tab), 0, c);
    for (int i = 0; i < kChannelCount; ++i) {
        // Index i is channel i + 1 in the captions. The ampersand makes the number a shortcut, so
        // Alt+3 goes to the Rx box of channel 3.
        labelFreqChanNum[i] = new QLabel(QStringLiteral("&%1:").arg(i + 1), tab);
        textRxFreq[i] = NewNumberBox(tab, QStringLiteral("textRxFreq(%1)").arg(i), kFrequencyBox);
        textTxFreq[i] = NewNumberBox(tab, QStringLiteral("textTxFreq(%1)").arg(i), kFrequencyBox);
        textPwrSetting[i] = NewNumberBox(tab, QStringLiteral("textPwrSetting(%1)").arg(i), kPowerBox);
        labelFreqChanNum[i]->setBuddy(textRxFreq[i]->TextEntry());
        grid->addWidget(labelFreqChanNum[i], i + 1, 0);
        grid->addWidget(textRxFreq[i], i + 1, 1);
        grid->addWidget(textTxFreq[i], i + 1, 2);
        grid->addWidget(textPwrSetting[i], i + 1, 3);
    }
    // The Long ID box lives on the modem tab, which must exist by now.
    MakeDragBox(textLongId);
    for (int i = 0; i < kChannelCount; ++i)
        for (Valtrix* box : {textRxFreq[i], textTxFreq[i], textPwrSetting[i]}) MakeDragBox(box);

    // The item data is the channel number itself, 1 to 8, so RfChannel is one higher than the
    // index of the same channel in the Channel array. Choosing 8 sends channel 8 to itself, which
    // means no redirect.
    comboChannelOverride = NewDropDown(tab, QStringLiteral("comboChannelOverride"),
                                       {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7},
                                        {"8 (No Redirect)", 8}});
    auto* redirect = new QHBoxLayout;
    redirect->addWidget(new QLabel(QStringLiteral("Redirect Channel 8 (Default Channel) to"), tab));
    redirect->addWidget(new QLabel(QStringLiteral("Channel:"), tab));
    redirect->addWidget(comboChannelOverride);
    redirect->addStretch();

    buttonDefaultFreqs = new QPushButton(QStringLiteral("Default Fre&qs"), tab);
    buttonDefaultPower = new QPushButton(QStringLiteral("Default &Power"), tab);
    connect(buttonDefaultFreqs, &QPushButton::clicked, this, [this] { DefaultFreqs(); });
    connect(buttonDefaultPower, &QPushButton::clicked, this, [this] { DefaultPower(); });
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(buttonDefaultFreqs);
    defaults->addWidget(buttonDefaultPower);
    defaults->addStretch();

    auto* notes = new QGridLayout;
    notes->addWidget(new QLabel(QStringLiteral("Note:"), tab), 0, 0);
    notes->addWidget(new QLabel(QStringLiteral("Frequencies are in MHz."), tab), 0, 1);
    notes->addWidget(new QLabel(QStringLiteral("Note:"), tab), 1, 0);
    notes->addWidget(new QLabel(QStringLiteral("Tx Power (0 - 220) is a ratio of full power.  200 is full factory "
                                               "power and 128 is less than half power."),
                                tab),
                     1, 1);

    auto* layout = new QVBoxLayout(tab);
    layout->addLayout(grid);
    layout->addLayout(redirect);
    layout->addLayout(notes);
    layout->addLayout(defaults);
    layout->addStretch();
}

// --- load, refresh and commit ---

void formRadioParms::Form_Load()
{
    ChildForm::Form_Load();
    // The controls start from their design values at every load.
    ResetNumberBox(textLongId, kLongIdBoxDesign);
    // The resets matter because SetBoxValue leaves a box alone when the record's value does not
    // fit. Without them the box would go on showing the number left from an earlier load.
    ResetNumberBox(textDoxHysteresis, kDoxBox);
    for (int i = 0; i < kChannelCount; ++i) {
        ResetNumberBox(textRxFreq[i], kFrequencyBox);
        ResetNumberBox(textTxFreq[i], kFrequencyBox);
        ResetNumberBox(textPwrSetting[i], kPowerBox);
    }
    // The same holds for the bars: SetScrollValue ignores a value outside the range, and the bar
    // then stands at the position given here.
    scrollPttWatchdogTime->setValue(1);
    scrollRssiOn->setValue(-119);
    scrollRssiOff->setValue(-119);
    // Outside production mode the board and range can be seen but not changed by the user.
    comboRadioType->setEnabled(ProductionMode);
    comboRadioRange->setEnabled(ProductionMode);
    tabModemRadioParms->setCurrentIndex(0);
    // The radio list needs its items before UpdateChanges, which selects one of them by its data.
    ComboChoiceList types(comboRadioType);
    FillRadioBandCombo(types);
    UpdateChanges();
    ComboChoiceList ranges(comboRadioRange);
    FillRadioRangeCombo(ranges, SelectedItemData(comboRadioType));
}

formMdmTimes* formRadioParms::TimingEditor() const
{
    // A function set in timingEditor_ takes precedence over the catalog of the shell. Without
    // either there is no timing editor and the result is null, so callers test it before use.
    if (timingEditor_) return timingEditor_();
    ProgramShell* shell = Shell();
    return shell == nullptr ? nullptr : shell->Catalog().Find<formMdmTimes>();
}

void formRadioParms::UpdateChanges()
{
    // Stands before the test of loaded, so the timing editor is refreshed even when this form is
    // not loaded.
    if (formMdmTimes* timing = TimingEditor()) timing->UpdateChanges();
    if (!loaded) return;
    FormParms = UserParms;
    // The list is rebuilt before DisplayParameters, which looks up the item whose data equals the
    // baud of the stored rate. Rate 1 finds 9600; rate 4, 38400 baud, finds nothing and leaves the
    // list without a selection.
    comboBaudRate->clear();
    comboBaudRate->addItem(QStringLiteral("4800"), 4800);
    comboBaudRate->addItem(QStringLiteral("9600"), 9600);
    DisplayParameters();
    EnableTabFrames();
}

bool formRadioParms::SaveChanges()
{
    if (!loaded) return false;
    // The check works on the copy, so a rejected frequency leaves UserParms and the timing editor
    // unchanged. The result -1 means accepted; another number tells SelectFrequencyInError which
    // box to show.
    GetParameters();
    const int16_t rejected = ValidateChannelFreqs(FormParms, true);
    if (rejected != -1) {
        SelectFrequencyInError(rejected);
        return false;
    }
    UserParms = FormParms;
    // Reached only once the frequencies are accepted, so the two editors commit together or not at
    // all.
    if (formMdmTimes* timing = TimingEditor()) {
        timing->SaveChanges(); // loads it hidden when it is not loaded
        timing->Unload();
    }
    ShowUnitId(static_cast<double>(FormParms.Flash.LongId));
    return true;
}

void formRadioParms::SelectFrequencyInError(int freqIndex)
{
    // The tab is changed first so that the box is visible when it gets the focus. Indexes from 0
    // are Tx boxes and indexes from 8 are Rx boxes: 2 is the Tx box of channel 3, and 10 is its Rx
    // box, since 10 - 8 = 2. Another index changes just the tab.
    tabModemRadioParms->setCurrentIndex(1);
    Valtrix* box = nullptr;
    if (freqIndex >= 8 && freqIndex < 8 + kChannelCount)
        box = textRxFreq[freqIndex - 8];
    else if (freqIndex >= 0 && freqIndex < kChannelCount)
        box = textTxFreq[freqIndex];
    if (box != nullptr) box->TextEntry()->setFocus(Qt::OtherFocusReason);
}

void formRadioParms::EnableTabFrames()
{
    // Only the modem tab has group boxes to switch. The controls of the frequency tab lie directly
    // on their page and stay enabled.
    const int tab = tabModemRadioParms->currentIndex();
    if (tab != 0 && tab != 1) return;
    for (QGroupBox* frame : {frameModemParms, frameCommunicationParms, frameCarrierDetect})
        frame->setEnabled(tab == 0);
}

// --- the field map ---

void formRadioParms::DisplayParameters()
{
    const FlashConfigRecord& flash = FormParms.Flash;
    // A changed ID also runs OnLongIdChanged, which refreshes the Short ID, so that box has no
    // line of its own here.
    SetBoxValue(textLongId, flash.LongId);
    textComment->setText(QString::fromStdString(flash.Comment));
    textLastConfigured->setText(QString::fromStdString(flash.DateLastConfigured));
    checkOnlineDiag->setChecked(flash.OnlineDiagsEnable);
    checkExtendedT1->setChecked(flash.ExtendedT1Enable);
    checkExtendedT2->setChecked(flash.ExtendedT2Enable);

    // Any DoxMode other than 0 counts as DOX; GetParameters writes it back as 1.
    optionTxControl[flash.DoxMode != 0 ? 1 : 0]->setChecked(true);
    // Besides enabling the right controls, this call is what shows DoxHysteresis and LooseRs232.
    ShowTxControl(flash.DoxMode != 0 ? 1 : 0);

    // A value no item shows leaves its list without a selection, and the
    // commit then keeps it: the two baud items cannot show the faster rates.
    SelectByItemDataOrNone(comboBaudRate, BaudForRate(flash.RadioRate));
    SelectByItemDataOrNone(comboDataBits, flash.DataBits);
    SelectByItemDataOrNone(comboStopBits, flash.StopBits);
    SelectListIndexOrNone(comboParity, flash.Parity);

    // Modem software without these parameters gets both lists disabled and left as they are.
    // GetParameters makes the same test, so what the lists show is then not stored.
    const bool dataTypes = ModemHasDataTypeParameters(ModemSoftwareVersion);
    for (QWidget* control : {static_cast<QWidget*>(labelModemGeneral[10]), static_cast<QWidget*>(comboDataType),
                             static_cast<QWidget*>(labelModemGeneral[11]),
                             static_cast<QWidget*>(comboDataNetworkType)})
        control->setEnabled(dataTypes);
    if (dataTypes) {
        comboDataType->setCurrentIndex(flash.InvertData ? 1 : 0);
        SelectListIndexOrNone(comboDataNetworkType, flash.DataNetworkType);
    }

    // The radio goes before the range: a change of radio runs OnRadioTypeChanged, which refills
    // the range list, and a range selected earlier would be exposed to that refill.
    SelectByItemDataOrNone(comboRadioType, flash.RadioType);
    SelectByItemDataOrNone(comboRadioRange, flash.RadioRange);

    checkPttWatchdog->setChecked(flash.PttWatchdogEnable);
    SetScrollValue(scrollPttWatchdogTime, flash.PttWatchdogTime);
    checkRawDiags->setChecked(flash.RawDiagsOnly);
    checkRxOnly->setChecked(flash.TxProhibited);
    checkDynamicCarrier->setChecked(flash.DynamicCdEnable);
    // A threshold of 119 gives -119, the low end of the bar. A threshold of 130 would give -130,
    // which is outside, so the bar does not move.
    SetScrollValue(scrollRssiOn, -flash.RssiOnThreshold);
    SetScrollValue(scrollRssiOff, -flash.RssiOffThreshold);

    SelectByItemDataOrNone(comboChannelOverride, flash.RfChannel);
    for (int i = 0; i < kChannelCount; ++i) {
        // The record's frequency goes in as Hz; SetBoxValue does the comparison in MHz.
        SetBoxValue(textRxFreq[i], flash.Channel[i].RxFrequency);
        SetBoxValue(textTxFreq[i], flash.Channel[i].TxFrequency);
        SetBoxValue(textPwrSetting[i], flash.Channel[i].PowerAdjust);
    }
}

void formRadioParms::GetParameters()
{
    FlashConfigRecord& flash = FormParms.Flash;
    StoreWhole(textLongId->NumVal(), flash.LongId);
    flash.Comment = textComment->text().toStdString();
    // The date box is not read. Each call stamps the current time into the copy, so DefaultFreqs
    // also brings a new date onto the screen.
    flash.DateLastConfigured = NowText();
    flash.OnlineDiagsEnable = checkOnlineDiag->isChecked();
    flash.ExtendedT1Enable = checkExtendedT1->isChecked();
    flash.ExtendedT2Enable = checkExtendedT2->isChecked();

    // One button is enough to read, as the two exclude each other.
    flash.DoxMode = optionTxControl[1]->isChecked() ? 1 : 0;
    // The delay and Extended Tx are stored in both modes, including the one that is disabled at
    // the moment, so switching the mode does not clear the other setting.
    StoreWhole(textDoxHysteresis->NumVal(), flash.DoxHysteresis);
    flash.LooseRs232 = checkLooseRS232->isChecked() ? 1 : 0;

    // A list without a selection keeps its field.
    if (comboBaudRate->currentIndex() >= 0) flash.RadioRate = RateForBaud(SelectedItemData(comboBaudRate));
    // The item data is the number of bits, so 7 or 8 goes into the field unchanged.
    StoreSelectedItemData(comboDataBits, flash.DataBits);
    StoreSelectedItemData(comboStopBits, flash.StopBits);
    // Derived from the field and not from the list, so it stays in step with StopBits even when
    // the list has no selection.
    flash.TwoStopBits = flash.StopBits == 2;
    StoreSelectedListIndex(comboParity, flash.Parity);

    // Must match the test in DisplayParameters. Where the lists were not loaded from the record,
    // storing them would replace its values with whatever they happen to show.
    if (ModemHasDataTypeParameters(ModemSoftwareVersion)) {
        flash.InvertData = comboDataType->currentIndex() != 0;
        StoreSelectedListIndex(comboDataNetworkType, flash.DataNetworkType);
    }

    StoreSelectedItemData(comboRadioType, FormParms.Eeprom.RadioType);
    StoreSelectedItemData(comboRadioRange, FormParms.Eeprom.RadioRange);

    flash.PttWatchdogEnable = checkPttWatchdog->isChecked();
    flash.PttWatchdogTime = static_cast<int16_t>(scrollPttWatchdogTime->value());
    flash.TxProhibited = checkRxOnly->isChecked();
    flash.RawDiagsOnly = checkRawDiags->isChecked();
    flash.DynamicCdEnable = checkDynamicCarrier->isChecked();
    // The sign is turned back: a bar at -75 gives the threshold 75.
    flash.RssiOnThreshold = static_cast<int16_t>(-scrollRssiOn->value());
    flash.RssiOffThreshold = static_cast<int16_t>(-scrollRssiOff->value());

    StoreSelectedItemData(comboChannelOverride, flash.RfChannel);
    for (int i = 0; i < kChannelCount; ++i) {
        // NumVal gives the frequency in Hz, the unit of the record, so no conversion is needed
        // here.
        StoreWhole(textRxFreq[i]->NumVal(), flash.Channel[i].RxFrequency);
        StoreWhole(textTxFreq[i]->NumVal(), flash.Channel[i].TxFrequency);
        StoreWhole(textPwrSetting[i]->NumVal(), flash.Channel[i].PowerAdjust);
    }
}

// --- control events ---

void formRadioParms::ShowTxControl(int index)
{
    // Index 0 is RTS and 1 is DOX. Extended Tx can be used only with RTS and the unkey delay only
    // with DOX.
    const bool dox = index == 1;
    checkLooseRS232->setEnabled(!dox);
    textDoxHysteresis->SetEnabled(dox);
    labelDoxHysteresis[0]->setEnabled(dox);
    labelDoxHysteresis[1]->setEnabled(dox);
    // Both values come from the copy and not from the screen, so they are shown as last stored,
    // whichever mode is chosen. DisplayParameters depends on this.
    checkLooseRS232->setChecked(FormParms.Flash.LooseRs232 != 0);
    textDoxHysteresis->SetText(QString::fromStdString(DecimalText(FormParms.Flash.DoxHysteresis)));
}

void formRadioParms::OnRadioTypeChanged()
{
    // A range list without a selection (a range the board does not offer) is
    // refilled too, so that the technician picks from the chosen board's ranges.
    if (comboRadioType->currentIndex() < 0) return;
    // The range list has no handler of its own in this form, so it can be refilled without
    // blocking its signals.
    ComboChoiceList ranges(comboRadioRange);
    FillRadioRangeCombo(ranges, SelectedItemData(comboRadioType));
}

void formRadioParms::OnLongIdChanged()
{
    // A multiple of 1024 is moved up by one: 0 becomes 1 and 2048 becomes 2049. The change of the
    // box calls this handler again, and that second run stops there because 2049 leaves a
    // remainder of 1. Rounding first makes the remainder test work on a whole number.
    const double id = RoundHalfEven(textLongId->NumVal());
    if (std::isfinite(id) && std::fmod(id, 1024.0) == 0) {
        textLongId->SetNumVal(id + 1); // runs this handler once more
    }
    // After a corrected ID the inner run has already shown the Short ID; repeating it from the
    // same box value changes nothing.
    ShowShortId(textShortId, textLongId);
}

void formRadioParms::DefaultFreqs()
{
    // The controls are read first because DisplayParameters below reloads them all from the copy;
    // without this step, edits not yet stored would disappear. The defaults are then laid over the
    // copy.
    GetParameters();
    DefaultChannelFreqs(FormParms);
    ValidateChannelFreqs(FormParms, false);
    DisplayParameters();
}

void formRadioParms::DefaultPower()
{
    // 200 is the setting that the note on the tab calls full factory power, and it lies within the
    // 0 to 220 of the power boxes.
    for (ChannelRecord& channel : FormParms.Flash.Channel) channel.PowerAdjust = 200;
    DisplayParameters();
}

bool formRadioParms::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only these three modifiers are looked at, so a Page key from the numeric keypad still
        // counts as plain.
        const auto held = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Returning true ends the event before the control sees it, so a plain Page Up or Page
        // Down does not step a number box or a scroll bar. With Shift, Ctrl or Alt held the key
        // goes on as usual. The filter sits on the children present at the end of the constructor,
        // so a control created later would need it installed separately.
        if (held == 0 && (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) return true;
    }
    return ChildForm::eventFilter(watched, event);
}

} // namespace zelt
