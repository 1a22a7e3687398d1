/*
 * Builds the radio tuning window and carries its settings between the settings file, the member
 * fields and the controls. RestoreFormParameters fills the fields alone; Form_Load then clears the
 * per-radio entries and shows the fields in their controls. From there the controls' signals write
 * each change back to the fields, and SaveFormParameters stores those. The fields are the
 * authority, so code that shows them must block the signals, or a value that a control cannot
 * display would be overwritten.
 */
#include "production/formtune.h"

#include "comm/textcommands.h"
#include "core/appmodes.h"
#include "core/settingsfile.h"
#include "model/conversions.h"
#include "shell/editorcontrols.h"
#include "valtrix/valtrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zelt {

namespace {

// Seconds. It is both the scroll bar's first value and the fallback for a missing "Mod Balance Tx
// Time" key, and it equals the initial value of modBalanceTxTime.
constexpr int kTxTimeDesign = 5;

// The position is the test's identity: entry i labels checkTests[i], is remembered in
// testSelections[i] and is saved under TestKey(i). Entry 7, for example, is saved as "Test_07".
// Reordering the captions would attach selections already saved to other tests.
constexpr const char* kTestCaptions[kTuneTestCount] = {
    "TCXO Ad&just",          "Power Cal Ad&just", "Power Out Ad&just", "Mod Balance Ad&just",
    "Deviation Ad&just",     "Tx FC 8 Ad&just",   "Tx FC 5 Ad&just",   "Auto Front-End Ad&just",
    "Front-End Ad&just",     "Rx FC 8 Ad&just",   "Rx FC 5 Ad&just",   "Rx Gain Ad&just",
    "RSSI Cal Ad&just",      "RSSI Cal &Verify",  "Power Cal &Verify",
};
// The first test of the Rx tuning and of the verification tests.
constexpr int kFirstRxTest = 7;
// With these two bounds tests 0 to 6 are Tx tuning, 7 to 12 Rx tuning, and 13 and 14 verification.
// Inserting a test means moving the bounds and kTuneTestCount with it.
constexpr int kFirstVerifyTest = 13;

// "Test_00" to "Test_14".
std::string TestKey(int index) { return "Test_" + PatternNumber(index, 2); }

// A borderless box holding two option buttons side by side.
QFrame* NewOptionPair(QWidget* parent, const char* name, QRadioButton*& first, const char* firstName,
                      const char* firstCaption, QRadioButton*& second, const char* secondName,
                      const char* secondCaption)
{
    // Each pair gets a box of its own because Qt makes radio buttons exclusive among the children
    // of one parent. In a shared parent, choosing a synthesizer would clear the Rx band.
    auto* box = new QFrame(parent);
    box->setObjectName(QString::fromLatin1(name));
    first = NewNamedOption(box, firstName, firstCaption);
    second = NewNamedOption(box, secondName, secondCaption);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch();
    return box;
}

void ReadInteger(const std::string& file, const std::string& section, const std::string& key, int16_t defaultValue,
                 int16_t& field)
{
    // The default goes through the same conversion as a value from the file, so both reach the
    // field by one path.
    ConvertToInt16(GetIniValue(file, section, key, IniValue(defaultValue)), field);
}

} // namespace

formTune::formTune()
{
    setObjectName(QStringLiteral("formTune"));
    SetCaption(QStringLiteral("Tune Radio"));
    // The check boxes are ticked before their signals are connected, so they do not fill this
    // array; without this line it would hold zeros under ticked boxes.
    testSelections.fill(1);

    auto* top = new QHBoxLayout;
    top->addWidget(BuildGeneral());
    top->addWidget(BuildTests(), 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(BuildTestSteps());
}

QWidget* formTune::BuildGeneral()
{
    // The general panel is one grid: rows 0 to 6 are the captioned fields, 7 and 8 the option
    // pairs, 9 the Tx time, and row 10 takes the spare height.
    auto* panel = new QWidget(this);
    comboRadioType = NewDropDown(panel, QStringLiteral("comboRadioType"), {{"7201", 0}, {"7211", 1}, {"7281", 2}});
    comboRadioRange = NewDropDown(panel, QStringLiteral("comboRadioRange"),
                                  {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7},
                                   {"8", 8}, {"9", 9}});
    comboChanBandwidth = NewDropDown(panel, QStringLiteral("comboChanBandwidth"), {{"25.0 kHz", 0}, {"12.5 kHz", 1}});
    pictureSa702xSynth = NewOptionPair(panel, "pictureSa702xSynth", optionSa7025Synth, "optionSa7025Synth", "SA7025",
                                       optionSa7026Synth, "optionSa7026Synth", "SA7026");
    pictureRxHighLow = NewOptionPair(panel, "pictureRxHighLow", optionLoRxBand, "optionLoRxBand", "Low Rx",
                                     optionHiRxBand, "optionHiRxBand", "High Rx");
    textLongId = NewNumberBox(panel, QStringLiteral("textLongId"), kLongIdBoxDesign);
    textShortId = new QLineEdit(panel);
    textShortId->setObjectName(QStringLiteral("textShortId"));
    comboRxOffset = NewFreqOffsetDropDown(panel);
    comboRxOffset->setObjectName(QStringLiteral("comboRxOffset"));
    comboTxOffset = NewFreqOffsetDropDown(panel);
    comboTxOffset->setObjectName(QStringLiteral("comboTxOffset"));
    scrollTxTime = NewScroll(panel, "scrollTxTime", 1, 60, 5, kTxTimeDesign);
    scrollTxTime->setMinimumWidth(120);
    labelTxTime = NewValueLabel(panel, "labelTxTime", "5 S");
    // Measured for the longest text, so that the scroll bar keeps its width when "5 S" becomes "60
    // S".
    labelTxTime->setMinimumWidth(labelTxTime->fontMetrics().horizontalAdvance(QStringLiteral("60 S")) + 4);

    // What the technician chooses is what the window keeps.
    connect(comboRxOffset, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means that nothing is selected; it must not replace the remembered offset.
        if (index >= 0) rxFreqOffsetIndex = static_cast<int16_t>(index);
    });
    connect(comboTxOffset, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) txFreqOffsetIndex = static_cast<int16_t>(index);
    });
    // Keeps the field and the label in step with the bar. ShowSettings blocks this signal and
    // therefore has to update the label itself.
    connect(scrollTxTime, &QScrollBar::valueChanged, this, [this](int seconds) {
        modBalanceTxTime = static_cast<int16_t>(seconds);
        ShowTxTime(seconds);
    });

    static constexpr const char* kCaptions[7] = {"Ra&dio:",      "Ran&ge:",     "Ch&annel:",  "&ID Number:",
                                                 "Short ID:",    "&Rx Offset:", "&Tx Offset:"};
    // The widgets that take the focus when a caption's Alt letter is pressed. They are the same as
    // `fields` except for the ID number, where BuddyOf supplies the widget. Captions, buddies and
    // fields must keep the same order, since one index runs through all three.
    QWidget* const buddies[7] = {comboRadioType, comboRadioRange, comboChanBandwidth, BuddyOf(textLongId),
                                 textShortId,    comboRxOffset,   comboTxOffset};
    QWidget* const fields[7] = {comboRadioType, comboRadioRange, comboChanBandwidth, textLongId,
                                textShortId,    comboRxOffset,   comboTxOffset};
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 7; ++i) {
        labelGeneral[static_cast<size_t>(i)] = NewBuddyLabel(panel, kCaptions[i], buddies[i]);
        labelGeneral[static_cast<size_t>(i)]->setObjectName(QStringLiteral("labelGeneral%1").arg(i));
        grid->addWidget(labelGeneral[static_cast<size_t>(i)], i, 0);
        grid->addWidget(fields[i], i, 1, 1, 2);
    }
    grid->addWidget(pictureSa702xSynth, 7, 1, 1, 2);
    grid->addWidget(pictureRxHighLow, 8, 1, 1, 2);
    grid->addWidget(NewBuddyLabel(panel, "Mod Balance T&x Time:", scrollTxTime), 9, 0);
    grid->addWidget(scrollTxTime, 9, 1);
    grid->addWidget(labelTxTime, 9, 2);
    grid->setRowStretch(10, 1);
    return panel;
}

QWidget* formTune::BuildTests()
{
    auto* panel = new QWidget(this);
    frameTxTuneTests = NewNamedFrame(panel, "frameTxTuneTests", "Tx Tuning:");
    frameRxTuneTests = NewNamedFrame(panel, "frameRxTuneTests", "Rx Tuning:");
    frameVerifyTuneTests = NewNamedFrame(panel, "frameVerifyTuneTests", "Verification Tests:");
    auto* txTests = new QVBoxLayout(frameTxTuneTests);
    auto* rxTests = new QVBoxLayout(frameRxTuneTests);
    auto* verifyTests = new QVBoxLayout(frameVerifyTuneTests);
    // One index picks the frame here and the layout at the end of the loop by the same bounds, and
    // the two must agree. For example, 12 is below 13 and goes to Rx tuning, while 13 goes to
    // verification.
    for (int i = 0; i < kTuneTestCount; ++i) {
        QGroupBox* frame = i < kFirstRxTest      ? frameTxTuneTests
                           : i < kFirstVerifyTest ? frameRxTuneTests
                                                  : frameVerifyTuneTests;
        // A reference to the array slot, so that the assignment below stores the new box in
        // checkTests.
        QCheckBox*& check = checkTests[static_cast<size_t>(i)];
        check = new QCheckBox(QString::fromLatin1(kTestCaptions[i]), frame);
        check->setObjectName(QStringLiteral("checkTests%1").arg(i));
        check->setChecked(true);
        // Connected after the initial tick, so building the window runs no handler. The index is
        // captured by value because the loop variable is gone by the time the box is clicked.
        connect(check, &QCheckBox::toggled, this,
                [this, i](bool checked) { testSelections[static_cast<size_t>(i)] = checked ? 1 : 0; });
        (i < kFirstRxTest ? txTests : i < kFirstVerifyTest ? rxTests : verifyTests)->addWidget(check);
    }
    verifyTests->addStretch();
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(frameTxTuneTests, 0, 0);
    grid->addWidget(frameRxTuneTests, 0, 1);
    // Spans both columns, below the Tx and Rx frames.
    grid->addWidget(frameVerifyTuneTests, 1, 0, 1, 2);
    return panel;
}

QWidget* formTune::BuildTestSteps()
{
    auto* panel = new QWidget(this);
    labelTestTitle = NewValueLabel(panel, "labelTestTitle", "Test ");
    labelTestDirections = NewValueLabel(panel, "labelTestDirections", "Directions ");
    labelTestDescription = NewValueLabel(panel, "labelTestDescription", "Descriptions");
    labelTestState = NewValueLabel(panel, "labelTestState", "");
    labelTestIndex = NewValueLabel(panel, "labelTestIndex", "");
    QFont bold = labelTestTitle->font();
    bold.setBold(true);
    labelTestTitle->setFont(bold);
    // These two texts can be long; wrapped, they grow downwards instead of widening the window.
    for (QLabel* label : {labelTestDirections, labelTestDescription}) label->setWordWrap(true);

    frameDiags = NewNamedFrame(panel, "frameDiags", "Diagnostics:");
    labelCurrentDiag = NewValueLabel(frameDiags, "labelCurrentDiag", "xxxx:");
    labelCurrentDiagValue = NewValueLabel(frameDiags, "labelCurrentDiagValue", "");
    labelCurrentAdj = NewValueLabel(frameDiags, "labelCurrentAdj", "xxxx Adj:");
    labelCurrentAdjValue = NewValueLabel(frameDiags, "labelCurrentAdjValue", "");
    labelTemperature = NewValueLabel(frameDiags, "labelTemperature", "0 C");
    labelBatteryVoltage = NewValueLabel(frameDiags, "labelBatteryVoltage", "0.0 V");
    auto* diags = new QGridLayout(frameDiags);
    diags->addWidget(labelCurrentDiag, 0, 0);
    diags->addWidget(labelCurrentDiagValue, 0, 1);
    diags->addWidget(labelCurrentAdj, 1, 0);
    diags->addWidget(labelCurrentAdjValue, 1, 1);
    diags->addWidget(new QLabel(QStringLiteral("Temperature:"), frameDiags), 2, 0);
    diags->addWidget(labelTemperature, 2, 1);
    diags->addWidget(new QLabel(QStringLiteral("Battery Voltage:"), frameDiags), 3, 0);
    diags->addWidget(labelBatteryVoltage, 3, 1);
    diags->setColumnStretch(1, 1);
    // Room for a two-digit voltage, so that the column stays put when "0.0 V" becomes "12.5 V".
    diags->setColumnMinimumWidth(1, labelBatteryVoltage->fontMetrics().horizontalAdvance(QStringLiteral("00.0 V")));

    buttonPrevious = NewNamedButton(panel, "buttonPrevious", "Pre&v Test");
    buttonNext = NewNamedButton(panel, "buttonNext", "Ne&xt Test");
    buttonStart = NewNamedButton(panel, "buttonStart", "&Start");
    buttonOk = NewNamedButton(panel, "buttonOk", "&OK");
    buttonClose = NewNamedButton(panel, "buttonClose", "&Close");
    connect(buttonClose, &QPushButton::clicked, this, [this] { buttonClose_Click(); });

    auto* test = new QVBoxLayout;
    auto* title = new QHBoxLayout;
    title->addWidget(labelTestTitle, 1);
    title->addWidget(labelTestState);
    title->addWidget(labelTestIndex);
    test->addLayout(title);
    test->addWidget(labelTestDirections);
    test->addWidget(labelTestDescription);
    test->addStretch();
    auto* steps = new QHBoxLayout;
    // The stretch gives spare width to the test's text; the diagnostics frame keeps its own size.
    steps->addLayout(test, 1);
    steps->addWidget(frameDiags);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonPrevious);
    buttons->addWidget(buttonNext);
    buttons->addWidget(buttonStart);
    // Separates the buttons that step through the tests, on the left, from OK and Close on the
    // right.
    buttons->addStretch();
    buttons->addWidget(buttonOk);
    buttons->addWidget(buttonClose);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(steps);
    layout->addLayout(buttons);
    return panel;
}

// --- settings ---

void formTune::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // From here on only fields change. The controls take the values when Form_Load runs, so a
    // restore made while the window is open is not displayed by itself.
    RestorePlacement(Filename, sectionName);
    for (int i = 0; i < kTuneTestCount; ++i) {
        int16_t& selection = testSelections[static_cast<size_t>(i)];
        // Set before the read so that a selection left by an earlier restore does not carry over.
        selection = 1;
        ReadInteger(Filename, sectionName, TestKey(i), 1, selection);
    }
    // The field's present value is its own default, so a file without the key leaves the offset as
    // it was; the Tx time below falls back to 5 instead.
    ReadInteger(Filename, sectionName, "Rx Freq Offset Index", rxFreqOffsetIndex, rxFreqOffsetIndex);
    ReadInteger(Filename, sectionName, "Tx Freq Offset Index", txFreqOffsetIndex, txFreqOffsetIndex);
    ReadInteger(Filename, sectionName, "Mod Balance Tx Time", kTxTimeDesign, modBalanceTxTime);
    // The limits have their own file, whatever Filename is given.
    ReadTuneLimits(tuneLimits, TuneLimitsPath());
}

void formTune::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    // A window that was not opened leaves its section as it stands. This return also skips the
    // limits, even in engineering mode.
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    for (int i = 0; i < kTuneTestCount; ++i)
        writer.Write(sectionName, TestKey(i), testSelections[static_cast<size_t>(i)]);
    writer.Write(sectionName, "Rx Freq Offset Index", rxFreqOffsetIndex);
    writer.Write(sectionName, "Tx Freq Offset Index", txFreqOffsetIndex);
    writer.Write(sectionName, "Mod Balance Tx Time", modBalanceTxTime);
    writer.Commit();
    // The limits are the engineers' to change: only their mode writes them.
    if (EngineerMode) WriteTuneLimits(tuneLimits, TuneLimitsPath());
}

// --- life of the window ---

void formTune::Form_Load()
{
    // The two calls after the base class cover different controls. ResetControls empties what
    // describes one particular radio and is not remembered; ShowSettings fills what the fields
    // hold.
    ChildForm::Form_Load();
    ResetControls();
    ShowSettings();
}

void formTune::ResetControls()
{
    // No entry is selected, so a choice made for the previous radio does not linger at the next
    // opening.
    for (QComboBox* combo : {comboRadioType, comboRadioRange, comboChanBandwidth}) combo->setCurrentIndex(-1);
    for (QRadioButton* option : {optionSa7025Synth, optionSa7026Synth, optionLoRxBand, optionHiRxBand}) {
        // Qt refuses to uncheck the checked button of an exclusive group. Exclusivity is lifted
        // for the clearing and put back, so that a click again allows one choice per pair.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    ResetNumberBox(textLongId, kLongIdBoxDesign);
    textShortId->clear();
}

// The remembered values in their controls, without taking the controls'
// values back: a remembered value no control can show (an offset index
// outside the list, a Tx time outside the scroll bar) stays remembered until
// the technician changes that control.
void formTune::ShowSettings()
{
    for (int i = 0; i < kTuneTestCount; ++i) {
        QCheckBox* check = checkTests[static_cast<size_t>(i)];
        const QSignalBlocker block(check);
        // Only 1 counts as selected. A stored 2 shows as unticked, yet stays 2 and is saved as 2
        // until the box is toggled.
        check->setChecked(testSelections[static_cast<size_t>(i)] == 1);
    }
    const std::pair<QComboBox*, int16_t> offsets[] = {{comboRxOffset, rxFreqOffsetIndex},
                                                      {comboTxOffset, txFreqOffsetIndex}};
    for (const auto& [combo, index] : offsets) {
        const QSignalBlocker block(combo);
        // In a list of ten entries, for instance, a remembered 12 selects nothing, while the field
        // keeps 12 because the signal is blocked.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    const QSignalBlocker block(scrollTxTime);
    scrollTxTime->setValue(modBalanceTxTime);
    // Read back from the bar, which limits what it is given: a remembered 90 is shown as "60 S"
    // while modBalanceTxTime stays 90.
    ShowTxTime(scrollTxTime->value());
}

void formTune::ShowTxTime(int seconds)
{
    labelTxTime->setText(QString::fromLatin1(DecimalText(seconds) + " S"));
}

// Nothing is saved here: the choices are already in the fields, where SaveFormParameters finds
// them later.
void formTune::buttonClose_Click() { Unload(); }

} // namespace zelt
