/*
 * Edits a large record through few controls: the six frequency boxes hold one board and range at a
 * time, and the RSSI controls one temperature point and one RSSI point. The previous members
 * remember which entry is on screen, so a selection handler first stores the controls under the
 * old entry, then loads the new one. Form_Load and UpdateChanges fill FormParms and call
 * DisplayParameters; GetParameters goes the other way on a tab change and in SaveChanges. Lists
 * are filled with their signals blocked, since a handler run at that moment would write stale box
 * contents into the copy. TransceiverParms changes only in SaveChanges.
 */
#include "editors/formprodfreqs.h"

#include "shell/editorcontrols.h"
#include "model/conversions.h"
#include "model/diagconv.h"
#include "model/rangetables.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelt {

namespace {

// No control shows this value; GetParameters writes it into the DeviationFreq of each point at
// every commit.
constexpr int32_t kDeviationTestHz = 3000;

// The number boxes as designed.
constexpr const BoxDesign& kFrequencyBox = kTestFrequencyBoxDesign;
constexpr BoxDesign kByteBox{.numType = DecimalByte, .numMin = 0, .numMax = 255, .maxLength = 3, .text = "0",
                             .stepUpDn = 1, .stepPageUpDn = 10};
constexpr BoxDesign kVoltageBox{.numType = UserFloat, .numMin = 0.1, .numMax = 16.0, .maxLength = 5,
                                .numFormat = "0.0", .text = "15.0", .stepUpDn = 0.1, .stepPageUpDn = 1,
                                .stepCtrlUpDn = 1, .stepCtrlPageUpDn = 5};
constexpr BoxDesign kTemperatureBox{.numType = SignedUserDecimal, .numMin = -80, .numMax = 200, .maxLength = 3,
                                    .text = "0", .stepUpDn = 1, .stepPageUpDn = 10};

// Start positions of the two scroll bars, used when they are built and again at each load. The
// first texts of their labels have to agree with them.
constexpr int kTxTimeDesign = 1;
constexpr int kRssiLevelDesign = 0;

// The box's value, whole, into the field; an empty or unreadable box leaves
// the field as it was.
template <typename T>
void StoreBox(const Valtrix* box, T& field)
{
    if (box->Text().trimmed().isEmpty()) return;
    StoreWhole(box->NumVal(), field);
}

// The list index of a point list, or -1 when it is outside the six points.
int PointIndex(const QComboBox* combo)
{
    // The result indexes the RSSI arrays of the record directly, so callers test for a negative
    // value before they use it.
    const int index = combo->currentIndex();
    return index >= 0 && index < kRssiPointCount ? index : -1;
}

} // namespace

formProdFreqs::formProdFreqs()
{
    setObjectName(QStringLiteral("formProdFreqs"));
    SetCaption(QStringLiteral("Edit Production Parameters"));

    tabProductionFreqs = new QTabWidget(this);
    tabProductionFreqs->setObjectName(QStringLiteral("tabProductionFreqs"));
    // The order of these tabs fixes the indexes 0, 1 and 2 that EnableTabFrames compares with.
    tabProductionFreqs->addTab(BuildFrequenciesTab(), QStringLiteral("Fre&quencies"));
    tabProductionFreqs->addTab(BuildAdvancedTab(), QStringLiteral("Ad&vanced"));
    tabProductionFreqs->addTab(BuildRssiTab(), QStringLiteral("RSS&I Info"));
    // Connected only after the tabs are added: adding the first tab already emits currentChanged,
    // and OnTabChanged would then read controls of the other tabs that do not exist yet.
    connect(tabProductionFreqs, &QTabWidget::currentChanged, this, [this] { OnTabChanged(); });

    QHBoxLayout* buttons = NewOkCancelRow(this, buttonOK, buttonCancel);
    buttonOK->setDefault(true);
    // Saving comes first because SaveChanges does nothing on a form that is not loaded.
    connect(buttonOK, &QPushButton::clicked, this, [this] {
        SaveChanges();
        Unload();
    });
    // Edits are dropped simply by not copying FormParms back; the next load overwrites it from
    // TransceiverParms.
    connect(buttonCancel, &QPushButton::clicked, this, [this] { Unload(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabProductionFreqs);
    layout->addLayout(buttons);
}

QWidget* formProdFreqs::BuildFrequenciesTab()
{
    auto* tab = new QWidget;
    frameFrequencySettings = new QGroupBox(QStringLiteral("Frequency Settings:"), tab);
    QGroupBox* frame = frameFrequencySettings;

    comboRadioType = NewDropDown(frame, QStringLiteral("comboRadioType"));
    comboRadioRange = NewDropDown(frame, QStringLiteral("comboRadioRange"));
    comboFreqOffset = NewFreqOffsetDropDown(frame);
    // Both handlers expect the boxes to still hold the entry named by previousRadioType_ and
    // previousRange_. Code that changes these lists itself therefore blocks their signals and
    // refreshes the boxes afterwards.
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this] { OnRadioTypeSelected(); });
    connect(comboRadioRange, &QComboBox::currentIndexChanged, this, [this] { OnRadioRangeSelected(); });

    auto* lists = new QHBoxLayout;
    lists->addWidget(NewBuddyLabel(frame, "Ra&dio:", comboRadioType));
    lists->addWidget(comboRadioType);
    lists->addWidget(NewBuddyLabel(frame, "Ran&ge:", comboRadioRange));
    lists->addWidget(comboRadioRange);
    lists->addWidget(NewBuddyLabel(frame, "&Freq Offset:", comboFreqOffset));
    lists->addWidget(comboFreqOffset);
    lists->addStretch();

    auto* grid = new QGridLayout;
    // Two heading rows come first, so point p sits in grid row p + 2: the High point, p = 2, is in
    // row 4. The wide headings span columns 1 to 2 and 3 to 6, over the single headings placed at
    // c + 1.
    grid->addWidget(new QLabel(QStringLiteral("Test Frequencies"), frame), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Default Tune Values"), frame), 0, 3, 1, 4);
    static constexpr const char* kHeads[6] = {"Rx Frequency", "Tx Frequency:", "Pwr", "Mod", "Front", "Dev"};
    for (int c = 0; c < 6; ++c) grid->addWidget(new QLabel(QString::fromLatin1(kHeads[c]), frame), 1, c + 1);
    static constexpr const char* kRows[kPointCount] = {"&Low:", "&Mid:", "&High:"};
    for (int p = 0; p < kPointCount; ++p) {
        const auto name = [p](const char* base) { return QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(p); };
        textRxFreq[p] = NewNumberBox(frame, name("textRxFreq"), kFrequencyBox);
        textTxFreq[p] = NewNumberBox(frame, name("textTxFreq"), kFrequencyBox);
        textPowerAdj[p] = NewNumberBox(frame, name("textPowerAdj"), kByteBox);
        textModAdj[p] = NewNumberBox(frame, name("textModAdj"), kByteBox);
        textFrontAdj[p] = NewNumberBox(frame, name("textFrontAdj"), kByteBox);
        textDevAdj[p] = NewNumberBox(frame, name("textDevAdj"), kByteBox);
        grid->addWidget(NewBuddyLabel(frame, kRows[p], BuddyOf(textRxFreq[p])), p + 2, 0);
        int column = 1;
        for (Valtrix* box : {textRxFreq[p], textTxFreq[p], textPowerAdj[p], textModAdj[p], textFrontAdj[p],
                             textDevAdj[p]})
            grid->addWidget(box, p + 2, column++);
        for (Valtrix* box : {textRxFreq[p], textTxFreq[p], textPowerAdj[p], textModAdj[p], textFrontAdj[p]})
            MakeDragBox(box);
    }

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(lists);
    frameLayout->addLayout(grid);
    frameLayout->addStretch();
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    return tab;
}

QWidget* formProdFreqs::BuildAdvancedTab()
{
    auto* tab = new QWidget;
    frameAdvancedSettings = new QGroupBox(QStringLiteral("Advanced Settings:"), tab);
    QGroupBox* frame = frameAdvancedSettings;
    textTxInhibitVoltage = NewNumberBox(frame, QStringLiteral("textTxInhibitVoltage"), kVoltageBox);
    scrollTxTime = NewScroll(frame, "scrollTxTime", 0, 30, 5, kTxTimeDesign);
    // The first text is written by hand to match kTxTimeDesign. Later texts come from
    // valueChanged, which Qt does not emit when the bar is set to the value it already has.
    labelTxTime = new QLabel(QStringLiteral("1 S"), frame);
    labelTxTime->setObjectName(QStringLiteral("labelTxTime"));
    connect(scrollTxTime, &QScrollBar::valueChanged, this,
            [this](int value) { labelTxTime->setText(QString::fromStdString(DecimalText(value)) + QStringLiteral(" S")); });

    auto* grid = new QGridLayout(frame);
    grid->addWidget(NewBuddyLabel(frame, "&Tx Inhibit Voltage:", BuddyOf(textTxInhibitVoltage)), 0, 0);
    grid->addWidget(textTxInhibitVoltage, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("V"), frame), 0, 2);
    grid->addWidget(NewBuddyLabel(frame, "Tx Ti&me:", scrollTxTime), 1, 0);
    grid->addWidget(scrollTxTime, 1, 1);
    grid->addWidget(labelTxTime, 1, 2);
    grid->setRowStretch(2, 1);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    return tab;
}

QWidget* formProdFreqs::BuildRssiTab()
{
    auto* tab = new QWidget;
    frameRssi = new QGroupBox(QStringLiteral("RSSI Temperature Compensation:"), tab);
    QGroupBox* frame = frameRssi;
    comboRssiTempPoint = NewDropDown(frame, QStringLiteral("comboRssiTempPoint"));
    comboRssiDbmPoint = NewDropDown(frame, QStringLiteral("comboRssiDbmPoint"));
    textRssiTemp = NewNumberBox(frame, QStringLiteral("textRssiTemp"), kTemperatureBox);
    scrollRssiDbmValue = NewScroll(frame, "scrollRssiDbmValue", 0, 90, 10, kRssiLevelDesign);
    // Text for level 0, the start position. The bar holds a level and not dBm; FormatRssiDbmText
    // turns the level into the text shown.
    labelRssiDbmValue = new QLabel(QStringLiteral("-130 dBm"), frame);
    labelRssiDbmValue->setObjectName(QStringLiteral("labelRssiDbmValue"));
    textRssiA2D = NewNumberBox(frame, QStringLiteral("textRssiA2D"), kByteBox);
    MakeDragBox(textRssiTemp);
    MakeDragBox(textRssiA2D);
    connect(scrollRssiDbmValue, &QScrollBar::valueChanged, this, [this](int value) {
        labelRssiDbmValue->setText(QString::fromStdString(FormatRssiDbmText(static_cast<int16_t>(value))));
    });
    connect(comboRssiTempPoint, &QComboBox::currentIndexChanged, this, [this] { OnTempPointSelected(); });
    connect(comboRssiDbmPoint, &QComboBox::currentIndexChanged, this, [this] { OnRssiPointSelected(); });

    auto* grid = new QGridLayout(frame);
    grid->addWidget(NewBuddyLabel(frame, "&Temp Test Point:", comboRssiTempPoint), 0, 0);
    grid->addWidget(comboRssiTempPoint, 0, 1);
    grid->addWidget(NewBuddyLabel(frame, "Te&mperature (C):", BuddyOf(textRssiTemp)), 1, 0);
    grid->addWidget(textRssiTemp, 1, 1);
    grid->addWidget(NewBuddyLabel(frame, "R&SSI Test Point:", comboRssiDbmPoint), 2, 0);
    grid->addWidget(comboRssiDbmPoint, 2, 1);
    grid->addWidget(NewBuddyLabel(frame, "RSSI (d&Bm) Value:", scrollRssiDbmValue), 3, 0);
    grid->addWidget(scrollRssiDbmValue, 3, 1);
    grid->addWidget(labelRssiDbmValue, 3, 2);
    grid->addWidget(NewBuddyLabel(frame, "RSSI &A/D Value:", BuddyOf(textRssiA2D)), 4, 0);
    grid->addWidget(textRssiA2D, 4, 1);
    grid->setRowStretch(5, 1);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(frame);
    return tab;
}

// --- load, refresh and commit ---

void formProdFreqs::Form_Load()
{
    ChildForm::Form_Load();
    FormParms = TransceiverParms;
    // Keeps OnRadioRangeSelected from acting until the lists and boxes agree with the new copy; it
    // is switched on again at the end of the load.
    selectionHandling_ = false;

    // The controls start from their design values at every load.
    for (int p = 0; p < kPointCount; ++p) {
        ResetNumberBox(textRxFreq[p], kFrequencyBox);
        ResetNumberBox(textTxFreq[p], kFrequencyBox);
        for (Valtrix* box : {textPowerAdj[p], textModAdj[p], textFrontAdj[p], textDevAdj[p]})
            ResetNumberBox(box, kByteBox);
    }
    ResetNumberBox(textTxInhibitVoltage, kVoltageBox);
    ResetNumberBox(textRssiTemp, kTemperatureBox);
    ResetNumberBox(textRssiA2D, kByteBox);
    scrollTxTime->setValue(kTxTimeDesign);
    scrollRssiDbmValue->setValue(kRssiLevelDesign);
    {
        // The form may have been left on another tab. Without the blocker, going back to the first
        // one would run OnTabChanged, and GetParameters would write the freshly reset design
        // values over the copy just taken.
        const QSignalBlocker blockTabs(tabProductionFreqs);
        tabProductionFreqs->setCurrentIndex(0);
    }

    // These must agree with the selection of Point 1, index 0, made below. The signals are blocked
    // there because adding the first item to an empty list selects it, and the point handlers
    // would then store the reset boxes into the copy.
    previousRssiPoint_ = 0;
    previousTempPoint_ = 0;
    for (QComboBox* points : {comboRssiDbmPoint, comboRssiTempPoint}) {
        const QSignalBlocker block(points);
        points->clear();
        for (int i = 1; i <= kRssiPointCount; ++i) points->addItem(QStringLiteral("Point %1").arg(i), i - 1);
        points->setCurrentIndex(0);
    }

    // No board and range are shown until the lists have their selection.
    previousRadioType_ = -1;
    previousRange_ = -1;
    {
        const QSignalBlocker blockTypes(comboRadioType);
        const QSignalBlocker blockRanges(comboRadioRange);
        comboRadioRange->clear();
        for (int r = 0; r < kRangeCount; ++r) comboRadioRange->addItem(QString::fromStdString(DecimalText(r)), r);
        // The list now holds plain range numbers and belongs to no board. The value -1 differs
        // from the board selected in DisplayParameters, which therefore refills the list with that
        // board's own ranges.
        rangeListBoard_ = -1;
        ComboChoiceList types(comboRadioType);
        FillRadioBandCombo(types);
    }
    // Has to follow the filling of the lists, since it selects by the data of their items and
    // reads the selected points.
    DisplayParameters();
    EnableTabFrames();
    selectionHandling_ = true;
}

void formProdFreqs::UpdateChanges()
{
    // Edits that were not saved are lost here, because both the copy and the controls are taken
    // anew from TransceiverParms.
    if (!loaded) return;
    FormParms = TransceiverParms;
    DisplayParameters();
    EnableTabFrames();
}

void formProdFreqs::SaveChanges()
{
    // The whole record is written back. Fields without a control return with the value they had
    // when the copy was taken.
    if (!loaded) return;
    GetParameters();
    TransceiverParms = FormParms;
}

void formProdFreqs::EnableTabFrames()
{
    const int tab = tabProductionFreqs->currentIndex();
    frameFrequencySettings->setEnabled(tab == 0);
    frameAdvancedSettings->setEnabled(tab == 1);
    frameRssi->setEnabled(tab == 2);
}

void formProdFreqs::OnTabChanged()
{
    // Storing and then showing again makes the controls agree with what was really kept: a number
    // box that was emptied gets its old value back, because StoreBox skipped it.
    GetParameters();
    DisplayParameters();
    EnableTabFrames();
}

// --- the record and the controls ---

void formProdFreqs::FillRanges(int32_t board)
{
    // With the range handler held off, the frequency boxes still show the old entry when this
    // returns, so the callers go on to ShowListedFrequencies.
    const QSignalBlocker block(comboRadioRange);
    ComboChoiceList ranges(comboRadioRange);
    FillRadioRangeCombo(ranges, board);
    rangeListBoard_ = board;
}

void formProdFreqs::StoreFrequencies(int32_t board, int32_t range)
{
    // Callers pass the pair the boxes were loaded for, not the pair the lists show now. With -1
    // for both, no entry is found and the method ends at the first point.
    for (int p = 0; p < kPointCount; ++p) {
        RangePoint* entry = RangeTableEntry(FormParms.RangeTable, board, range, p);
        if (entry == nullptr) return;
        StoreBox(textRxFreq[p], entry->RxHz);
        StoreBox(textTxFreq[p], entry->TxHz);
    }
}

void formProdFreqs::LoadFrequencies(int32_t board, int32_t range)
{
    // This test of point 0 covers the loop below, which uses its entries without a null test. For
    // a pair outside the table the boxes and the remembered pair stay as they are.
    if (RangeTableIndex(board, range, 0) < 0) return;
    // From here on StoreFrequencies files the boxes under this pair, so it has to change together
    // with their contents.
    previousRadioType_ = board;
    previousRange_ = range;
    for (int p = 0; p < kPointCount; ++p) {
        const RangePoint* entry = RangeTableEntry(FormParms.RangeTable, board, range, p);
        textRxFreq[p]->SetNumVal(entry->RxHz);
        textTxFreq[p]->SetNumVal(entry->TxHz);
    }
}

void formProdFreqs::ShowListedFrequencies()
{
    const bool listed = comboRadioType->currentIndex() >= 0 && comboRadioRange->currentIndex() >= 0;
    for (int p = 0; p < kPointCount; ++p) {
        for (Valtrix* box : {textRxFreq[p], textTxFreq[p]}) {
            box->SetEnabled(listed);
            if (!listed) ResetNumberBox(box, kFrequencyBox);
        }
    }
    if (listed) {
        LoadFrequencies(SelectedItemData(comboRadioType), SelectedItemData(comboRadioRange));
    } else {
        // Without this, the next StoreFrequencies would write the design values now in the boxes
        // into the range shown last.
        previousRadioType_ = -1;
        previousRange_ = -1;
    }
}

int16_t& formProdFreqs::A2dEntry(int temperature, int level)
{
    // One row of six levels for each temperature: temperature 2 and level 3 give 3 + 6 * 2 = 15,
    // and the last entry is 5 + 6 * 5 = 35. Nothing is checked here, so both indexes must be
    // within 0 to 5. The reference lets callers load and store through the same call.
    return FormParms.RssiTempA2D[static_cast<size_t>(level + kRssiPointCount * temperature)];
}

void formProdFreqs::DisplayParameters()
{
    {
        // After UpdateChanges the boxes still hold values of the old copy. An unblocked selection
        // would run OnRadioTypeSelected and store them into the new one.
        const QSignalBlocker blockTypes(comboRadioType);
        const QSignalBlocker blockRanges(comboRadioRange);
        const QSignalBlocker blockOffsets(comboFreqOffset);
        // A value no item shows leaves its list without a selection, and the
        // commit then keeps it.
        SelectByItemDataOrNone(comboRadioType, FormParms.RadioType);
        // The range list offers the shown board's own ranges.
        if (comboRadioType->currentIndex() >= 0 && SelectedItemData(comboRadioType) != rangeListBoard_)
            FillRanges(SelectedItemData(comboRadioType));
        // Selected only after the refill above, which replaces the items of this list.
        SelectByItemDataOrNone(comboRadioRange, FormParms.RadioRange);
        SelectListIndexOrNone(comboFreqOffset, FormParms.FreqOffset);
    }
    // The blocked handlers did not refresh the frequency boxes, so it is done here for the
    // selection just made.
    ShowListedFrequencies();

    for (int p = 0; p < kPointCount; ++p) {
        textPowerAdj[p]->SetNumVal(FormParms.PowerAdj[p]);
        textModAdj[p]->SetNumVal(FormParms.ModAdj[p]);
        textFrontAdj[p]->SetNumVal(FormParms.FrontEndAdj[p]);
        textDevAdj[p]->SetNumVal(FormParms.Deviation[p].DeviationAdj);
        textFrontAdj[p]->SetEnabled(FormParms.RadioType == 1);
    }
    textTxInhibitVoltage->SetNumVal(FormParms.OvervoltageSet);
    scrollTxTime->setValue(FormParms.TxTime);
    const int rssiPoint = PointIndex(comboRssiDbmPoint);
    const int tempPoint = PointIndex(comboRssiTempPoint);
    if (rssiPoint >= 0) scrollRssiDbmValue->setValue(FormParms.RssiPoint[rssiPoint]);
    if (tempPoint >= 0) textRssiTemp->SetNumVal(FormParms.RssiTempPoint[tempPoint]);
    if (rssiPoint >= 0 && tempPoint >= 0) textRssiA2D->SetNumVal(A2dEntry(tempPoint, rssiPoint));
}

void formProdFreqs::GetParameters()
{
    StoreSelectedItemData(comboRadioType, FormParms.RadioType);
    StoreSelectedItemData(comboRadioRange, FormParms.RadioRange);
    StoreSelectedListIndex(comboFreqOffset, FormParms.FreqOffset);

    // Uses the remembered pair, so the frequencies go to the entry they were loaded from.
    StoreFrequencies(previousRadioType_, previousRange_);
    for (int p = 0; p < kPointCount; ++p) {
        StoreBox(textPowerAdj[p], FormParms.PowerAdj[p]);
        StoreBox(textModAdj[p], FormParms.ModAdj[p]);
        StoreBox(textFrontAdj[p], FormParms.FrontEndAdj[p]);
        StoreBox(textDevAdj[p], FormParms.Deviation[p].DeviationAdj);
        FormParms.Deviation[p].DeviationFreq = kDeviationTestHz;
        // RadioType may have just changed from the list above, so the state of the Front box is
        // worked out again. A disabled box is still stored; only typing into it is prevented.
        textFrontAdj[p]->SetEnabled(FormParms.RadioType == 1);
    }
    StoreBox(textTxInhibitVoltage, FormParms.OvervoltageSet);
    FormParms.TxTime = static_cast<int16_t>(scrollTxTime->value());
    const int rssiPoint = PointIndex(comboRssiDbmPoint);
    const int tempPoint = PointIndex(comboRssiTempPoint);
    if (rssiPoint >= 0) FormParms.RssiPoint[rssiPoint] = static_cast<int16_t>(scrollRssiDbmValue->value());
    if (tempPoint >= 0) StoreBox(textRssiTemp, FormParms.RssiTempPoint[tempPoint]);
    if (rssiPoint >= 0 && tempPoint >= 0) StoreBox(textRssiA2D, A2dEntry(tempPoint, rssiPoint));
}

// --- selections by the technician ---

void formProdFreqs::OnRadioTypeSelected()
{
    // A range list without a selection (a range the record's board does not
    // offer) is refilled too, so that the technician picks from the chosen
    // board's ranges.
    if (comboRadioType->currentIndex() < 0) return;
    // The boxes must be stored before the refill, while they and the remembered pair still belong
    // to the old board. Going from board 0, range 2 to board 1 first writes entry (0, 2), then
    // shows board 1 with the range its list has selected, or disabled boxes if it has none.
    // FormParms.RadioType itself waits for GetParameters.
    StoreFrequencies(previousRadioType_, previousRange_);
    selectionHandling_ = false;
    FillRanges(SelectedItemData(comboRadioType));
    selectionHandling_ = true;
    ShowListedFrequencies();
}

void formProdFreqs::OnRadioRangeSelected()
{
    if (!selectionHandling_ || comboRadioType->currentIndex() < 0 || comboRadioRange->currentIndex() < 0) return;
    // Going from range 2 to range 5 stores the boxes under range 2 and then loads range 5, which
    // also becomes the remembered range.
    StoreFrequencies(previousRadioType_, previousRange_);
    ShowListedFrequencies();
}

void formProdFreqs::OnTempPointSelected()
{
    const int selected = PointIndex(comboRssiTempPoint);
    const int rssiPoint = PointIndex(comboRssiDbmPoint);
    if (selected < 0) return;
    // previousTempPoint_ only ever takes 0 or a checked selection, so it is a valid index. With
    // RSSI Point 2 selected, going from temperature Point 1 to Point 3 stores the A/D box at 1 + 6
    // * 0 = 1 and loads it from 1 + 6 * 2 = 13.
    StoreBox(textRssiTemp, FormParms.RssiTempPoint[previousTempPoint_]);
    if (rssiPoint >= 0) StoreBox(textRssiA2D, A2dEntry(previousTempPoint_, rssiPoint));
    textRssiTemp->SetNumVal(FormParms.RssiTempPoint[selected]);
    if (rssiPoint >= 0) textRssiA2D->SetNumVal(A2dEntry(selected, rssiPoint));
    // Moved last, because the two stores above still need the old point.
    previousTempPoint_ = selected;
}

void formProdFreqs::OnRssiPointSelected()
{
    const int selected = PointIndex(comboRssiDbmPoint);
    const int tempPoint = PointIndex(comboRssiTempPoint);
    if (selected < 0) return;
    // The same exchange along the other axis. A scroll bar has a position at all times, so its
    // level is stored without the test for empty text that StoreBox makes. At temperature Point 3,
    // going from RSSI Point 1 to Point 5 stores A/D entry 12 and loads entry 16.
    FormParms.RssiPoint[previousRssiPoint_] = static_cast<int16_t>(scrollRssiDbmValue->value());
    if (tempPoint >= 0) StoreBox(textRssiA2D, A2dEntry(tempPoint, previousRssiPoint_));
    scrollRssiDbmValue->setValue(FormParms.RssiPoint[selected]);
    if (tempPoint >= 0) textRssiA2D->SetNumVal(A2dEntry(tempPoint, selected));
    previousRssiPoint_ = selected;
}

void formProdFreqs::keyPressEvent(QKeyEvent* event)
{
    // A key that PressDialogButton has used for OK or Cancel must not be handled a second time by
    // the base form.
    if (PressDialogButton(event, buttonOK, buttonCancel)) return;
    ChildForm::keyPressEvent(event);
}

} // namespace zelt
