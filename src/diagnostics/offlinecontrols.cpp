// What the technician sees of the offline diagnostics window: its controls,
// the readings and station list of the unit on display, the remote-ID list,
// the remembered settings and the report.
#include "diagnostics/formoffline.h"

#include "core/appfolders.h"
#include "core/messageservice.h"
#include "core/numtext.h"
#include "core/settingsfile.h"
#include "model/alarmfilter.h"
#include "model/conversions.h"
#include "model/diagconv.h"
#include "programming/modemreading.h"
#include "shell/editorcontrols.h"
#include "shell/reportwriter.h"
#include "shell/topleftlayout.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace zelt {

namespace {

// The upper limit is 2^32 - 1, whose ten digits are exactly what maxLength admits. It is written
// as a floating-point number because a signed 32-bit integer could not hold it.
constexpr BoxDesign kLocalIdBox{.numType = DecimalLong, .numMin = 0, .numMax = 4294967295.0, .maxLength = 10,
                                .text = "0", .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 0,
                                .stepCtrlPageUpDn = 0};
constexpr const char* kReportTitle = "Save Diagnostics Text File As";
constexpr const char* kReportChoices = "Do you want to over-write the file?\r\n"
                                       "Click Yes to Over-Write File.\r\n"
                                       "Click No to Append Data to End of File.\r\n"
                                       "Click Cancel to Save Nothing.";
constexpr const char* kNothingToSave = "There is no List of Offline Diagnostics to save yet!";
constexpr const char* kNote = "Note:  Fwd and Rev Power diagnostics are only available from K58SR modems.  "
                              "These fields will be blank if the remote modem is a ZELT.";
constexpr int16_t kAbsent = kAbsentValue; // 65535 as read into a 16-bit field

// A value label wide enough for a reading such as "-000 dBm".
QLabel* NewReadingLabel(QWidget* parent, const char* name, const char* design)
{
    QLabel* label = NewValueLabel(parent, name, design);
    // The minimum width is measured in the label's own font, so the grid does not shift when a
    // short placeholder gives way to a longer reading. The 8 extra pixels are a margin around the
    // text.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-000 dBm")) + 8);
    return label;
}

std::string DefaultReportFile() { return ProgramFolder() + "/offdiags.txt"; }

} // namespace

// Builds the controls first and connects them last. The connect calls use pointers that the four
// Build functions fill in, so those functions must run before them. The late connections also mean
// that the initial selections made while building do not reach the handlers before the window is
// complete.
formOffLine::formOffLine()
{
    setObjectName(QStringLiteral("formOffLine"));
    SetCaption(QStringLiteral("Offline Diagnostics"));
    SetPositionIn16Bits(true);
    // Set before any settings are read, because RestoreFormParameters passes the current
    // reportFile along as the value to use when the settings hold none.
    reportFile = DefaultReportFile();

    auto* top = new QHBoxLayout;
    top->addWidget(BuildModemSelect());
    top->addWidget(BuildDiagnostics());
    top->addWidget(BuildStatistics());

    labelNote = new QLabel(QString::fromLatin1(kNote), this);
    labelNote->setObjectName(QStringLiteral("labelNote"));
    labelNote->setWordWrap(true);

    auto* layout = new QVBoxLayout;
    layout->addLayout(top);
    layout->addWidget(BuildGeneral());
    layout->addWidget(labelNote);
    SetTopLeftLayout(this, layout);

    timerResponse.SetOnTimer([this] { timerResponse_Timer(); });
    timerDiagnostics.SetOnTimer([this] { timerDiagnostics_Timer(); });
    timerTxDisplay.SetOnTimer([this] { timerTxDisplay_Timer(); });
    timerDiagnostics.SetEnabled(false); // runs from the window's load

    connect(buttonDiagsStatsGet, &QPushButton::clicked, this, [this] { buttonDiagsStatsGet_Click(); });
    connect(buttonDiagsStatsStop, &QPushButton::clicked, this, [this] { buttonDiagsStatsStop_Click(); });
    connect(buttonClearDiags, &QPushButton::clicked, this, [this] { buttonClearDiags_Click(); });
    connect(buttonClearStats, &QPushButton::clicked, this, [this] { buttonClearStats_Click(); });
    connect(buttonChannelChange, &QPushButton::clicked, this, [this] { buttonChannelChange_Click(); });
    connect(buttonTxTone, &QPushButton::clicked, this, [this] { buttonTxTone_Click(); });
    connect(buttonSave, &QPushButton::clicked, this, [this] { buttonSave_Click(); });
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });
    // A change between the two options toggles both buttons, one off and one on. Acting only on
    // the one switched on gives a single handler call for each change.
    connect(optionLocal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionLocal_Click();
    });
    connect(optionRemote, &QRadioButton::toggled, this, [this](bool on) {
        if (on) optionRemote_Click();
    });
    // All three lists lead to the same redraw, which reads the current selections itself instead
    // of taking an index from the signal. A list that is refilled by that redraw must therefore
    // block its signals, as FillStationList and ClearStatisticsDisplay do for comboRemoteSelect.
    for (QComboBox* combo : {comboDiagnosticSelect, comboRemoteIDs, comboRemoteSelect})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedUnit(); });
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this] { scrollTxTime_Change(); });
}

// Local is the starting choice, so the remote controls are created disabled. That is the same
// state optionLocal_Click sets later; a control added to the remote group has to be handled here
// and in both option handlers.
QGroupBox* formOffLine::BuildModemSelect()
{
    frameRadioModemSource = NewNamedFrame(this, "frameRadioModemSource", "Modem Select");
    optionLocal = NewNamedOption(frameRadioModemSource, "optionLocal", "&Local ID:");
    optionLocal->setChecked(true);
    textLocalId = NewNumberBox(frameRadioModemSource, QStringLiteral("textLocalId"), kLocalIdBox);
    textLocalId->SetLocked(true);
    optionRemote = NewNamedOption(frameRadioModemSource, "optionRemote", "&Remote ID:");
    comboRemoteIDs = NewUnitIdCombo(frameRadioModemSource, "comboRemoteIDs");
    comboRemoteIDs->setEnabled(false);

    // Radio buttons exclude each other within one parent. The inner frame gives these two options
    // a group of their own, so choosing one of them does not uncheck Local or Remote.
    frameRemoteSelection = NewNamedFrame(frameRadioModemSource, "frameRemoteSelection", "Diagnostic Select:");
    optionRemoteSelected = NewNamedOption(frameRemoteSelection, "optionRemoteSelected", "Selected Remote ID");
    optionRemoteSelected->setChecked(true);
    optionRemoteSelected->setEnabled(false);
    optionRemoteList = NewNamedOption(frameRemoteSelection, "optionRemoteList", "Remote ID List");
    optionRemoteList->setEnabled(false);
    auto* selection = new QVBoxLayout(frameRemoteSelection);
    selection->addWidget(optionRemoteSelected);
    selection->addWidget(optionRemoteList);

    buttonDiagsStatsGet = NewNamedButton(frameRadioModemSource, "buttonDiagsStatsGet", "Get &Diags / Stats");
    buttonDiagsStatsStop = NewNamedButton(frameRadioModemSource, "buttonDiagsStatsStop", "St&op");

    auto* grid = new QGridLayout(frameRadioModemSource);
    grid->addWidget(optionLocal, 0, 0);
    grid->addWidget(textLocalId, 0, 1);
    grid->addWidget(optionRemote, 1, 0);
    grid->addWidget(comboRemoteIDs, 1, 1);
    grid->addWidget(frameRemoteSelection, 2, 0, 1, 2);
    grid->addWidget(buttonDiagsStatsGet, 3, 0);
    grid->addWidget(buttonDiagsStatsStop, 3, 1);
    grid->setRowStretch(4, 1);
    return frameRadioModemSource;
}

QGroupBox* formOffLine::BuildDiagnostics()
{
    frameDiags = NewNamedFrame(this, "frameDiags", "Diagnostics:");
    // The order of the entries matters: ShowUnitDiagnostics uses the position in this list, 0 to
    // 2, directly as the second index into the record's Values.
    comboDiagnosticSelect = NewDropDown(frameDiags, QStringLiteral("comboDiagnosticSelect"),
                                        {{"Current", 0}, {"Low", 1}, {"High", 2}});
    labelRssiLevel = NewReadingLabel(frameDiags, "labelRssiLevel", "---- dBm");
    labelFwdPwr = NewReadingLabel(frameDiags, "labelFwdPwr", "---- W");
    labelBatteryVoltage = NewReadingLabel(frameDiags, "labelBatteryVoltage", "---- V");
    labelTemperature = NewReadingLabel(frameDiags, "labelTemperature", "---- C");
    labelRevPwr = NewReadingLabel(frameDiags, "labelRevPwr", "---- W");
    labelAnalogVcc = NewReadingLabel(frameDiags, "labelAnalogVcc", "---- V");
    labelPreambleGood = NewReadingLabel(frameDiags, "labelPreambleGood", "----");
    labelPreambleTotal = NewReadingLabel(frameDiags, "labelPreambleTotal", "----");
    labelPreambleDCD = NewReadingLabel(frameDiags, "labelPreambleDCD", "----");
    buttonClearDiags = NewNamedButton(frameDiags, "buttonClearDiags", "Clear D&iags");

    labelDiagnostics[0] = NewBuddyLabel(frameDiags, "&Select:", comboDiagnosticSelect);
    // Each row pairs a caption with its value label. Captions are stored one place further on
    // because element 0 belongs to the selection list: Temperature is row entry 3, so it gets
    // labelDiagnostics[4] and grid row 4. A new row also needs room in labelDiagnostics.
    const std::array<std::pair<const char*, QLabel*>, 9> rows = {{{"RSSI Level:", labelRssiLevel},
                                                                  {"Forward Power:", labelFwdPwr},
                                                                  {"Battery Voltage:", labelBatteryVoltage},
                                                                  {"Temperature:", labelTemperature},
                                                                  {"Reverse Power:", labelRevPwr},
                                                                  {"Analog Vcc:", labelAnalogVcc},
                                                                  {"Preamble Good:", labelPreambleGood},
                                                                  {"Preamble Total:", labelPreambleTotal},
                                                                  {"Preamble DCD:", labelPreambleDCD}}};
    auto* grid = new QGridLayout(frameDiags);
    grid->addWidget(labelDiagnostics[0], 0, 0);
    grid->addWidget(comboDiagnosticSelect, 0, 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        labelDiagnostics[i + 1] = NewCaption(frameDiags, rows[i].first);
        grid->addWidget(labelDiagnostics[i + 1], static_cast<int>(i) + 1, 0);
        grid->addWidget(rows[i].second, static_cast<int>(i) + 1, 1);
    }
    grid->addWidget(buttonClearDiags, static_cast<int>(rows.size()) + 1, 0, 1, 2);
    return frameDiags;
}

// Builds the station list and its six values in the same manner as BuildDiagnostics. The station
// list starts empty and is filled by FillStationList, which also stores a station index with each
// entry.
QGroupBox* formOffLine::BuildStatistics()
{
    frameStats = NewNamedFrame(this, "frameStats", "Network Statistics");
    comboRemoteSelect = new QComboBox(frameStats);
    comboRemoteSelect->setObjectName(QStringLiteral("comboRemoteSelect"));
    comboRemoteSelect->setMinimumContentsLength(8);
    labelIDTruncated = NewReadingLabel(frameStats, "labelIDTruncated", "----");
    labelStatsRssi = NewReadingLabel(frameStats, "labelStatsRssi", "---- dBm");
    labelStatsTemp = NewReadingLabel(frameStats, "labelStatsTemp", "---- C");
    labelStatsBatt = NewReadingLabel(frameStats, "labelStatsBatt", "---- V");
    labelStatsFwdPwr = NewReadingLabel(frameStats, "labelStatsFwdPwr", "---- W");
    labelStatsRevPwr = NewReadingLabel(frameStats, "labelStatsRevPwr", "---- W");
    buttonClearStats = NewNamedButton(frameStats, "buttonClearStats", "Clear S&tats");

    labelStatistics[0] = NewBuddyLabel(frameStats, "Re&mote:", comboRemoteSelect);
    const std::array<std::pair<const char*, QLabel*>, 6> rows = {{{"ID Truncated:", labelIDTruncated},
                                                                  {"RSSI Level:", labelStatsRssi},
                                                                  {"Temperature:", labelStatsTemp},
                                                                  {"Battery Voltage:", labelStatsBatt},
                                                                  {"Forward Power:", labelStatsFwdPwr},
                                                                  {"Reverse Power:", labelStatsRevPwr}}};
    auto* grid = new QGridLayout(frameStats);
    grid->addWidget(labelStatistics[0], 0, 0);
    grid->addWidget(comboRemoteSelect, 0, 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        labelStatistics[i + 1] = NewCaption(frameStats, rows[i].first);
        grid->addWidget(labelStatistics[i + 1], static_cast<int>(i) + 1, 0);
        grid->addWidget(rows[i].second, static_cast<int>(i) + 1, 1);
    }
    // With six rows the stretch falls on grid row 7 and the button on row 8. The empty row takes
    // up spare height, which keeps the button at the bottom of the frame.
    grid->setRowStretch(static_cast<int>(rows.size()) + 1, 1);
    grid->addWidget(buttonClearStats, static_cast<int>(rows.size()) + 2, 0, 1, 2);
    return frameStats;
}

QWidget* formOffLine::BuildGeneral()
{
    auto* panel = new QWidget(this);
    // "Disabled" and "8" both carry the data 8, in line with the warning text that channel 8 is
    // used when no default is selected. The data alone cannot tell the two entries apart; only
    // their position or text can, and a search by data finds "Disabled" first.
    comboChannel = NewDropDown(panel, QStringLiteral("comboChannel"),
                               {{"Disabled", 8}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6},
                                {"7", 7}, {"8", 8}});
    // A filled combo box would otherwise show its first entry, which would look like a setting
    // that had been read.
    comboChannel->setCurrentIndex(-1);
    labelChannelWarning = new QLabel(panel);
    labelChannelWarning->setObjectName(QStringLiteral("labelChannelWarning"));
    // Room for this text is reserved in advance, so the layout stays put when the empty label
    // receives its message.
    labelChannelWarning->setMinimumWidth(
        labelChannelWarning->fontMetrics().horizontalAdvance(
            QStringLiteral("Note: No Default Channel is Selected - Using Channel 8.")) + 8);
    buttonChannelChange = NewNamedButton(panel, "buttonChannelChange", "Chan&ge Default Channel");
    labelSwitchSetting = new QLabel(panel);
    labelSwitchSetting->setObjectName(QStringLiteral("labelSwitchSetting"));
    labelSwitchSetting->setMinimumWidth(labelSwitchSetting->fontMetrics().horizontalAdvance(
                                            QStringLiteral("CS0, CS1 and CS2 are set to Channel 256")) + 8);
    scrollTxTime = NewScroll(panel, "scrollTxTime", 1, 60, 5, 1);
    scrollTxTime->setMinimumWidth(120);
    // The starting text has to agree with the lower end of the scroll bar by hand, since
    // scrollTxTime_Change only runs once the value changes.
    labelTxTime = NewReadingLabel(panel, "labelTxTime", "1 S");
    buttonTxTone = NewNamedButton(panel, "buttonTxTone", "T&x Tone");
    labelCurrentLevel = NewReadingLabel(panel, "labelCurrentLevel", "---- dBm");
    panelCurrentLevel = new QProgressBar(panel);
    panelCurrentLevel->setObjectName(QStringLiteral("panelCurrentLevel"));
    panelCurrentLevel->setRange(0, 100);
    panelCurrentLevel->setValue(0);
    panelProgress = new QProgressBar(panel);
    panelProgress->setObjectName(QStringLiteral("panelProgress"));
    panelProgress->setRange(0, 100);
    panelProgress->setValue(0);
    buttonSave = NewNamedButton(panel, "buttonSave", "Sa&ve");
    buttonClose = NewNamedButton(panel, "buttonClose", "&Close");

    labelGeneral[0] = NewBuddyLabel(panel, "Ch&annel:", comboChannel);
    labelGeneral[1] = NewBuddyLabel(panel, "T&x Time:", scrollTxTime);
    labelGeneral[2] = NewCaption(panel, "RSSI");
    labelGeneral[3] = NewCaption(panel, "Progress:");

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(labelGeneral[0], 0, 0);
    grid->addWidget(comboChannel, 0, 1);
    grid->addWidget(buttonChannelChange, 0, 2);
    grid->addWidget(labelChannelWarning, 0, 3, 1, 2);
    grid->addWidget(labelSwitchSetting, 1, 3, 1, 2);
    grid->addWidget(labelGeneral[1], 1, 0);
    grid->addWidget(scrollTxTime, 1, 1);
    grid->addWidget(labelTxTime, 1, 2);
    grid->addWidget(buttonTxTone, 2, 2);
    grid->addWidget(labelGeneral[2], 2, 0);
    grid->addWidget(panelCurrentLevel, 2, 1);
    grid->addWidget(labelCurrentLevel, 2, 3);
    grid->addWidget(labelGeneral[3], 3, 0);
    grid->addWidget(panelProgress, 3, 1, 1, 2);
    grid->addWidget(buttonSave, 3, 3);
    grid->addWidget(buttonClose, 3, 4);
    grid->setColumnStretch(3, 1);
    return panel;
}

// --- settings ---

void formOffLine::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
    ConvertToInt16(GetIniValue(Filename, sectionName, "Tx Tone Time", IniValue(toneTime)), toneTime);
    reportFile = GetIniValue(Filename, sectionName, "Offline Diagnostics File", IniValue(reportFile));
}

void formOffLine::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // A window that was not opened has no placement or choices worth keeping, so what the settings
    // file already holds stays as it is.
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Write(sectionName, "Tx Tone Time", toneTime);
    writer.Write(sectionName, "Offline Diagnostics File", reportFile);
    writer.Commit();
}

// --- the unit on display ---

void formOffLine::optionLocal_Click()
{
    for (QWidget* control : std::initializer_list<QWidget*>{comboRemoteIDs, optionRemoteSelected, optionRemoteList})
        control->setEnabled(false);
    ShowSelectedUnit();
}

void formOffLine::optionRemote_Click()
{
    for (QWidget* control : std::initializer_list<QWidget*>{comboRemoteIDs, optionRemoteSelected, optionRemoteList})
        control->setEnabled(true);
    ShowSelectedUnit();
}

// Updates the text only. The toneTime member that is written to the settings is not touched here.
void formOffLine::scrollTxTime_Change() { labelTxTime->setText(Latin1(DecimalText(scrollTxTime->value()) + " S")); }

// Changes a selection without redrawing the readings. The combo box still sends its signal, but
// ShowSelectedUnit returns at once while displayGuard is false. The earlier value is put back
// instead of true, so a call made while the guard is already down does not raise it too soon.
void formOffLine::SelectQuietly(QComboBox* combo, int index)
{
    const bool guard = displayGuard;
    displayGuard = false;
    combo->setCurrentIndex(index);
    displayGuard = guard;
}

// Unlike SelectQuietly, this lets the change reach ShowSelectedUnit, so the readings follow the
// new entry unless displayGuard is down. Selecting the entry that is already current sends no
// signal and redraws nothing.
void formOffLine::SelectRemoteEntry(int index) { comboRemoteIDs->setCurrentIndex(index); }

// Redraws both reading groups from the units array. Element 0 is the local unit and entry i of the
// remote-ID list is element i + 1, so the third remote ID (index 2) is units[3]. Diagnostics and
// statistics have separate valid flags, and either group can show dashes while the other shows
// readings.
void formOffLine::ShowSelectedUnit()
{
    if (!displayGuard) return;
    const int shown = optionLocal->isChecked() ? 0 : comboRemoteIDs->currentIndex() + 1;
    // The units array may be shorter than the selection implies, for example before
    // FillRemoteIdCombo has sized it. Dashes are shown then, and no element is read.
    if (shown < 0 || static_cast<size_t>(shown) >= units.size()) {
        ClearDiagnosticsDisplay();
        ClearStatisticsDisplay();
        return;
    }
    const UnitDiagRecord& unit = units[static_cast<size_t>(shown)];
    if (unit.diagnosticsValid)
        ShowUnitDiagnostics(unit.diagnostics);
    else
        ClearDiagnosticsDisplay();
    if (unit.statisticsValid)
        FillStationList(shown);
    else
        ClearStatisticsDisplay();
}

// Shows one of the record's three sets, chosen by comboDiagnosticSelect. Until parmsRequested is
// set, or when no set is selected, the labels keep whatever they showed before; they are not
// cleared.
void formOffLine::ShowUnitDiagnostics(const DiagnosticsRecord& record)
{
    if (!parmsRequested) return;
    const int set = comboDiagnosticSelect->currentIndex();
    if (set < 0 || set > 2) return;
    const auto field = [&record, set](int reading) {
        return record.Values[static_cast<size_t>(reading)][static_cast<size_t>(set)];
    };
    // These are the same six reading indexes that are put into labels below. A reading added to
    // the display must be added here too, or a record in which only that reading is non-zero would
    // be shown as dashes.
    static constexpr std::array<int, 6> kShownReadings{2, 5, 6, 7, 8, 9};
    const bool fieldsZero = std::all_of(kShownReadings.begin(), kShownReadings.end(),
                                        [&field](int reading) { return field(reading) == 0; });
    // The counts are floating-point, so they are rounded before the test: 0.3 counts as zero. They
    // do not depend on the selected set, which means a single non-zero count keeps the display
    // alive even when all six readings of that set are 0.
    const bool countsZero = std::nearbyint(record.PreambleGood) == 0 && std::nearbyint(record.PreambleTotal) == 0 &&
                            std::nearbyint(record.PreambleDcd) == 0;
    if (fieldsZero && countsZero) {
        ClearDiagnosticsDisplay();
        return;
    }
    labelBatteryVoltage->setText(Latin1(FormatBatteryVoltsText(field(2))));
    labelAnalogVcc->setText(Latin1(FormatVoltsText(field(5))));
    labelTemperature->setText(Latin1(FormatTemperatureText(field(6))));
    labelRssiLevel->setText(Latin1(FormatNegRssiText(field(7))));
    labelFwdPwr->setText(Latin1(FormatWattsText(field(8))));
    labelRevPwr->setText(Latin1(FormatWattsText(field(9))));
    labelPreambleGood->setText(Latin1(FormatWholeNumber(record.PreambleGood)));
    labelPreambleTotal->setText(Latin1(FormatWholeNumber(record.PreambleTotal)));
    labelPreambleDCD->setText(Latin1(FormatWholeNumber(record.PreambleDcd)));
}

// Puts back the placeholder texts the labels were created with. Only the display changes; the
// records in units stay and can be shown again by ShowSelectedUnit.
void formOffLine::ClearDiagnosticsDisplay()
{
    labelBatteryVoltage->setText(QStringLiteral("---- V"));
    labelAnalogVcc->setText(QStringLiteral("---- V"));
    labelTemperature->setText(QStringLiteral("---- C"));
    labelRssiLevel->setText(QStringLiteral("---- dBm"));
    labelFwdPwr->setText(QStringLiteral("---- W"));
    labelRevPwr->setText(QStringLiteral("---- W"));
    for (QLabel* label : {labelPreambleGood, labelPreambleTotal, labelPreambleDCD}) label->setText(QStringLiteral("----"));
}

void formOffLine::ClearStatisticsDisplay()
{
    {
        // Emptying the list changes its current index, which would call ShowSelectedUnit again in
        // the middle of this redraw. The inner scope ends the blocking as soon as the list is
        // empty.
        const QSignalBlocker quiet(comboRemoteSelect);
        comboRemoteSelect->clear();
    }
    labelIDTruncated->setText(QStringLiteral("----"));
    labelStatsRssi->setText(QStringLiteral("---- dBm"));
    labelStatsTemp->setText(QStringLiteral("---- C"));
    labelStatsBatt->setText(QStringLiteral("---- V"));
    labelStatsFwdPwr->setText(QStringLiteral("---- W"));
    labelStatsRevPwr->setText(QStringLiteral("---- W"));
}

// Rebuilds the station list of one unit and shows the selected station. It also runs when the
// technician picks a station, since that signal leads here through ShowSelectedUnit; the selection
// is therefore read before the list is emptied and put back afterwards.
void formOffLine::FillStationList(int unit)
{
    if (unit < 0 || static_cast<size_t>(unit) >= units.size()) return;
    const UnitDiagRecord& record = units[static_cast<size_t>(unit)];
    const QSignalBlocker quiet(comboRemoteSelect); // the refill is no selection of the technician's
    const int remembered = comboRemoteSelect->currentIndex();
    comboRemoteSelect->clear();
    int n = 0;
    // The stored count is limited to the size of the station array before it is used as a loop
    // bound, so a negative count gives no entries and too large a count stops at kUnitStations.
    const int count = std::clamp<int>(record.stationCount, 0, kUnitStations);
    for (int i = 0; i < count; ++i) {
        const StationStatsRecord& station = record.stations[static_cast<size_t>(i)];
        // An ID of -1 marks an unused slot. Because such slots are skipped, each entry carries its
        // array index as data: IDs 12, -1 and 40 become entries 0 and 1 with the data 0 and 2.
        if (station.UnitId == -1) continue;
        const std::string text = (station.Truncated != 0 ? "+ " : "  ") + DecimalText(station.UnitId);
        comboRemoteSelect->addItem(Latin1(text), i);
        ++n;
    }
    // The former selection is kept by position, not by ID. If the list is now too short for it,
    // the first entry is taken: position 4 in a new list of three entries becomes 0.
    int chosen = 0;
    if (n == 0)
        comboRemoteSelect->addItem(QStringLiteral("----"), 0);
    else if (remembered >= 0 && remembered < n)
        chosen = remembered;
    // Translates the list position back to the array index. The placeholder entry carries 0, so
    // this lookup also works when no station was listed.
    const int entry = comboRemoteSelect->itemData(chosen).toInt();
    ShowStationStats(record.stations[static_cast<size_t>(std::clamp(entry, 0, kUnitStations - 1))]);
    comboRemoteSelect->setCurrentIndex(chosen);
}

// Shows one station's values. An entry whose six values are all 0 is treated as holding no
// readings and gives dashes, while a single missing value is marked by kAbsent and gives dashes in
// its own label only.
void formOffLine::ShowStationStats(const StationStatsRecord& entry)
{
    if (entry.Truncated == 0 && entry.Rssi == 0 && entry.Temperature == 0 && entry.Battery == 0 &&
        entry.ForwardPower == 0 && entry.ReversePower == 0) {
        ClearStatisticsDisplay();
        return;
    }
    // The flag has three states: -1 means not known, 0 means no, and other values mean yes. The -1
    // test has to come first, because -1 would otherwise pass as non-zero and read "Yes".
    labelIDTruncated->setText(entry.Truncated == -1  ? QStringLiteral("----")
                              : entry.Truncated != 0 ? QStringLiteral("Yes")
                                                     : QStringLiteral("No"));
    const auto shown = [](int16_t value, const char* absent, std::string (*format)(int16_t)) {
        return value == kAbsent ? QString::fromLatin1(absent) : Latin1(format(value));
    };
    labelStatsRssi->setText(shown(entry.Rssi, "---- dBm", FormatNegRssiText));
    labelStatsTemp->setText(shown(entry.Temperature, "---- C", FormatTemperatureText));
    labelStatsBatt->setText(shown(entry.Battery, "---- V", FormatBatteryVoltsText));
    labelStatsFwdPwr->setText(shown(entry.ForwardPower, "---- W", FormatWattsText));
    labelStatsRevPwr->setText(shown(entry.ReversePower, "---- W", FormatWattsText));
}

// --- the remote-ID list ---

void formOffLine::FillRemoteIdCombo()
{
    const double localId = LocalId();
    // The entries the list would get: the filter IDs other than the local
    // unit's, without 0 and repeats, as AddComboIdIfNew leaves them. The list
    // is rebuilt (and the readings collected so far dropped) only when these
    // differ from what it holds.
    std::vector<std::string> wanted;
    for (const double id : FilterIds) {
        if (id == -1) break;
        if (id == localId) continue;
        std::string text = FormatWholeNumber(id);
        if (UnitIdTextValue(text) == 0 || std::find(wanted.begin(), wanted.end(), text) != wanted.end()) continue;
        wanted.push_back(std::move(text));
    }
    // The local ID is part of the comparison because units[0] belongs to it. If it changes, the
    // collected readings are out of date even when the remote entries happen to be the same.
    bool same = remoteListBuilt && localId == builtForLocalId &&
                comboRemoteIDs->count() == static_cast<int>(wanted.size());
    for (size_t i = 0; same && i < wanted.size(); ++i)
        same = comboRemoteIDs->itemText(static_cast<int>(i)) == Latin1(wanted[i]);
    if (same) return;
    builtForLocalId = localId;
    remoteListBuilt = true;

    // Has to be read before the list is emptied, since clearing it loses the current index.
    const int remembered = comboRemoteIDs->currentIndex();
    ClearDiagnosticsDisplay();
    ClearStatisticsDisplay();
    {
        const QSignalBlocker quiet(comboRemoteIDs);
        comboRemoteIDs->clear();
        for (const std::string& text : wanted) AddComboIdIfNew(text);
        // Adding the first item to an empty combo box selects it. Going back to -1 while signals
        // are blocked makes the selection at the end a real change, so its signal is sent and the
        // display is redrawn.
        comboRemoteIDs->setCurrentIndex(-1);
    }
    // Keeps the former position as far as the new list allows: position 4 with three entries left
    // becomes 2. With no entries left, a remembered position becomes -1, which means no selection.
    const int chosen = remembered == -1 ? 0 : std::min(remembered, comboRemoteIDs->count() - 1);
    // One record for each remote entry plus the local unit in front, all reset. This must come
    // before the selection below, whose signal makes ShowSelectedUnit index this array.
    units.assign(static_cast<size_t>(comboRemoteIDs->count()) + 1, UnitDiagRecord{});
    comboRemoteIDs->setCurrentIndex(chosen);
}

// Applies the same two rules as the filter in FillRemoteIdCombo: no zero and no repeat. The two
// must stay in agreement. If this refused an entry that the filter wants, the list would never
// match, and each call would rebuild it and drop the collected readings.
void formOffLine::AddComboIdIfNew(const std::string& idText)
{
    const QString text = Latin1(idText);
    if (comboRemoteIDs->findText(text, Qt::MatchExactly) >= 0) return;
    if (UnitIdTextValue(idText) == 0) return;
    comboRemoteIDs->addItem(text);
}

// --- the report ---

void formOffLine::buttonSave_Click()
{
    const std::string chosen = ChooseReportFile(kReportTitle, reportFile);
    if (!chosen.empty()) {
        const int entries = comboRemoteIDs->count();
        // Only records that have an entry in the list, plus the local one, are reported: three
        // remote IDs give at most four records. Taking the smaller number keeps the span inside
        // units when the array is shorter. An empty span has no valid record and leads to the
        // message.
        const size_t listed = std::min(units.size(), static_cast<size_t>(entries) + 1);
        const std::span<const UnitDiagRecord> collected(units.data(), listed);
        if (std::none_of(collected.begin(), collected.end(),
                         [](const UnitDiagRecord& unit) { return unit.diagnosticsValid; })) {
            ShowMessage(kNothingToSave);
        } else if (const auto mode = AskReportWriteMode(chosen, kReportTitle, kReportChoices)) {
            const std::string block =
                OfflineReportBlock(CurrentWallClock().Now(), collected, [this, entries](size_t unit) {
                    // The number of remote entries is the total for the percentage. With only the
                    // local unit it is 0, and the progress step is left out.
                    if (entries > 0) SetPercent(*panelProgress, static_cast<int32_t>(unit), entries);
                });
            WriteReportFile(chosen, block, *mode); // a failed write is not reported
        }
    }
    panelProgress->setValue(0);
}

} // namespace zelt
