/*
 * Lets the user edit a table of radio points in three rows of boxes that show one board and range
 * at a time. Form_Load copies RadSpecsTable into FormSpecs, and from then on ShowPoints moves
 * values from the copy to the boxes and StorePoints moves them back. currentBoard_ and
 * currentRange_ name the entry the boxes hold, which during a selection change is no longer the
 * one the lists show. The boxes must therefore be stored under the old pair before the new pair is
 * taken over and shown. Only OnOk carries the copy back to RadSpecsTable and has it written.
 */
#include "editors/formradspecs.h"

#include "core/messageservice.h"
#include "core/profile.h"
#include "shell/editorcontrols.h"
#include "model/conversions.h"
#include "model/parmfiles.h"
#include "model/rangetables.h"
#include "shell/programshell.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zelt {

namespace {

// The length of 10 just fits three digits, the point and six decimals, as in "100.000000".
constexpr BoxDesign kFrequencyBox{.numType = RadioFrequency, .numMin = 100, .numMax = 999, .maxLength = 10,
                                  .numFormat = "0.000000", .text = "100.000000", .stepUpDn = 0.05,
                                  .stepPageUpDn = 1};
constexpr BoxDesign kByteBox{.numType = DecimalByte, .numMin = 0, .numMax = 255, .maxLength = 3, .text = "0",
                             .stepUpDn = 1, .stepPageUpDn = 10};

// The lists as designed, shown again at every load.
void ResetLists(QComboBox* types, QComboBox* ranges)
{
    // Clearing and refilling changes the current index, so callers run this before the signals are
    // connected or while they are blocked.
    types->clear();
    for (const auto& [text, data] : {std::pair{"7201", 0}, {"7211", 1}, {"7281", 2}})
        types->addItem(QString::fromLatin1(text), data);
    types->setCurrentIndex(0);
    ranges->clear();
    for (int r = 0; r < kRangeCount; ++r) ranges->addItem(QString::fromStdString(DecimalText(r)), r);
    ranges->setCurrentIndex(0);
}

} // namespace

// Builds the controls only; the boxes get table values in Form_Load. The lists are filled before
// their signals are connected, because the handlers use boxes that do not exist yet at that point.
formRadSpecs::formRadSpecs() : ChildForm(false)
{
    setObjectName(QStringLiteral("formRadSpecs"));
    SetCaption(QStringLiteral("Setup Default Radio Frequencies and CNs"));

    comboRadioType = NewDropDown(this, QStringLiteral("comboRadioType"));
    comboRadioRange = NewDropDown(this, QStringLiteral("comboRadioRange"));
    ResetLists(comboRadioType, comboRadioRange);
    connect(comboRadioType, &QComboBox::currentIndexChanged, this, [this] { OnBoardSelected(); });
    connect(comboRadioRange, &QComboBox::currentIndexChanged, this, [this] { OnRangeSelected(); });
    auto* lists = new QHBoxLayout;
    lists->addWidget(NewBuddyLabel(this, "Ra&dio:", comboRadioType));
    lists->addWidget(comboRadioType);
    lists->addWidget(NewBuddyLabel(this, "Ran&ge:", comboRadioRange));
    lists->addWidget(comboRadioRange);
    lists->addStretch();

    // Each entry points to the member array that receives its boxes, so one loop can create all
    // the columns and still fill the named fields.
    struct Column {
        const char* name;
        const char* label;
        std::array<Valtrix*, kPointCount> formRadSpecs::*boxes;
        const BoxDesign* design;
    };
    static constexpr Column kColumns[] = {
        {"textRxFreq", "Rx Frequency:", &formRadSpecs::textRxFreq, &kFrequencyBox},
        {"textTxFreq", "Tx Frequency:", &formRadSpecs::textTxFreq, &kFrequencyBox},
        {"textRxCN", "RxCN:", &formRadSpecs::textRxCN, &kByteBox},
        {"textTxCN", "TxCN:", &formRadSpecs::textTxCN, &kByteBox},
        {"textRxFC8", "RxFC8:", &formRadSpecs::textRxFC8, &kByteBox},
        {"textTxFC8", "TxFC8:", &formRadSpecs::textTxFC8, &kByteBox},
        {"textRxFC5", "RxFC5:", &formRadSpecs::textRxFC5, &kByteBox},
        {"textTxFC5", "TxFC5:", &formRadSpecs::textTxFC5, &kByteBox},
    };
    static constexpr const char* kRows[kPointCount] = {"&Low:", "&Mid:", "&High:"};
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Chan:"), this), 0, 0);
    int column = 1;
    for (const Column& c : kColumns) {
        grid->addWidget(new QLabel(QString::fromLatin1(c.label), this), 0, column);
        for (int p = 0; p < kPointCount; ++p) {
            // The object name carries the point index, for example "textRxFreq(0)" for the Low
            // row. Grid row 0 and column 0 are kept for the headings, hence p + 1 and a column
            // count starting at 1.
            Valtrix* box = NewNumberBox(this, QStringLiteral("%1(%2)").arg(QLatin1String(c.name)).arg(p), *c.design);
            (this->*c.boxes)[p] = box;
            MakeDragBox(box);
            grid->addWidget(box, p + 1, column);
        }
        ++column;
    }
    // Runs after the boxes exist, since each row label takes the Rx frequency box of its row as
    // its buddy.
    for (int p = 0; p < kPointCount; ++p)
        grid->addWidget(NewBuddyLabel(this, kRows[p], textRxFreq[p]->TextEntry()), p + 1, 0);

    QHBoxLayout* buttons = NewOkCancelRow(this, buttonOK, buttonCancel);
    buttonOK->setDefault(true);
    buttonReset = new QPushButton(QStringLiteral("&Reset Defaults"), this);
    buttonReset->setObjectName(QStringLiteral("buttonReset"));
    buttons->insertWidget(0, buttonReset);
    connect(buttonOK, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(buttonReset, &QPushButton::clicked, this, [this] { OnReset(); });

    auto* help = new QGridLayout;
    help->addWidget(new QLabel(QStringLiteral("OK:"), this), 0, 0);
    help->addWidget(new QLabel(QStringLiteral("Exit and Save"), this), 0, 1);
    help->addWidget(new QLabel(QStringLiteral("Cancel:"), this), 1, 0);
    help->addWidget(new QLabel(QStringLiteral("Exit and Don't Save"), this), 1, 1);
    help->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(grid);
    layout->addLayout(help);
    layout->addLayout(buttons);
}

void formRadSpecs::Form_Load()
{
    ChildForm::Form_Load();
    CenterOverMainWindow(*this);
    ready_ = false;
    // Every load starts from a fresh copy, so edits left from an earlier cancelled session
    // disappear here.
    FormSpecs = RadSpecsTable;
    {
        // OnBoardSelected does not test ready_, so without the blockers refilling the lists would
        // store the boxes' old contents into the fresh copy.
        const QSignalBlocker blockTypes(comboRadioType);
        const QSignalBlocker blockRanges(comboRadioRange);
        ResetLists(comboRadioType, comboRadioRange);
        ComboChoiceList types(comboRadioType);
        FillRadioBandCombo(types);
        ComboChoiceList ranges(comboRadioRange);
        // The ranges offered depend on the selected board, so the board list has to be filled
        // first.
        FillRadioRangeCombo(ranges, SelectedItemData(comboRadioType));
    }
    currentBoard_ = SelectedItemData(comboRadioType);
    currentRange_ = SelectedItemData(comboRadioRange);
    ShowPoints();
    ready_ = true;
}

// --- the copy and the boxes ---

void formRadSpecs::ShowPoints()
{
    for (int p = 0; p < kPointCount; ++p) {
        const int index = RangeTableIndex(currentBoard_, currentRange_, p);
        // A negative index ends the loop, and the boxes of this and the later points keep what
        // they showed before.
        if (index < 0) return;
        const RadSpecsPoint& point = FormSpecs[static_cast<size_t>(index)];
        textRxFreq[p]->SetNumVal(point.RxHz);
        textTxFreq[p]->SetNumVal(point.TxHz);
        textRxCN[p]->SetNumVal(point.RxCn);
        textTxCN[p]->SetNumVal(point.TxCn);
        textRxFC8[p]->SetNumVal(point.RxFc8);
        textTxFC8[p]->SetNumVal(point.TxFc8);
        textRxFC5[p]->SetNumVal(point.RxFc5);
        textTxFC5[p]->SetNumVal(point.TxFc5);
    }
}

// Board and range are parameters because the caller decides which entry the boxes belong to; the
// lists may already show another one.
void formRadSpecs::StorePoints(int32_t board, int32_t range)
{
    for (int p = 0; p < kPointCount; ++p) {
        const int index = RangeTableIndex(board, range, p);
        if (index < 0) return;
        RadSpecsPoint& point = FormSpecs[static_cast<size_t>(index)];
        StoreWhole(textRxFreq[p]->NumVal(), point.RxHz);
        StoreWhole(textTxFreq[p]->NumVal(), point.TxHz);
        StoreWhole(textRxCN[p]->NumVal(), point.RxCn);
        StoreWhole(textTxCN[p]->NumVal(), point.TxCn);
        StoreWhole(textRxFC8[p]->NumVal(), point.RxFc8);
        StoreWhole(textTxFC8[p]->NumVal(), point.TxFc8);
        StoreWhole(textRxFC5[p]->NumVal(), point.RxFc5);
        StoreWhole(textTxFC5[p]->NumVal(), point.TxFc5);
    }
}

// --- the technician's choices ---

void formRadSpecs::OnBoardSelected()
{
    if (comboRadioRange->currentIndex() < 0 || comboRadioType->currentIndex() < 0) return;
    // The boxes still hold the previous board's points, so they are saved under the old pair
    // before anything changes.
    StorePoints(currentBoard_, currentRange_);
    ready_ = false;
    {
        // Refilling must not reach OnRangeSelected, which would store the boxes again and show
        // points halfway through the switch. The blocker silences the list, and ready_ makes that
        // handler return as well.
        const QSignalBlocker blockRanges(comboRadioRange);
        ComboChoiceList ranges(comboRadioRange);
        FillRadioRangeCombo(ranges, SelectedItemData(comboRadioType));
    }
    ready_ = true;
    currentBoard_ = SelectedItemData(comboRadioType);
    // Read only after the refill, which may have left a different range selected.
    currentRange_ = SelectedItemData(comboRadioRange);
    ShowPoints();
}

void formRadSpecs::OnRangeSelected()
{
    if (comboRadioType->currentIndex() < 0 || comboRadioRange->currentIndex() < 0 || !ready_) return;
    // With currentRange_ at 0 and an entry with data 2 picked, the boxes go to range 0 first, then
    // range 2 is shown.
    StorePoints(currentBoard_, currentRange_);
    currentRange_ = SelectedItemData(comboRadioRange);
    ShowPoints();
}

void formRadSpecs::OnOk()
{
    const int32_t board = SelectedItemData(comboRadioType);
    const int32_t range = SelectedItemData(comboRadioRange);
    // Any answer but OK leaves the window open with the copy and the table unchanged.
    if (ShowMessage("Exit and save any changes?", MessageIcon::None, MessageButtons::OkCancel, "Exit") !=
        MessageAnswer::Ok)
        return;
    // Edits to the visible entry exist only in the boxes until now, so they must enter the copy
    // before it replaces the table.
    StorePoints(board, range);
    RadSpecsTable = FormSpecs;
    SaveFailureLog failures;
    // A failed write is reported, but the table in memory keeps the new values and the window
    // still closes.
    if (!WriteRadSpecs())
        ShowMessage(failures.Text("The default radio frequencies could not be saved to "), MessageIcon::Exclamation);
    Unload();
}

void formRadSpecs::OnCancel()
{
    if (ShowMessage("Exit without saving any changes?", MessageIcon::None, MessageButtons::OkCancel, "Exit") ==
        MessageAnswer::Ok)
        Unload();
}

void formRadSpecs::OnReset()
{
    if (!RadSpecsDefaults) {
        ShowMessage("No factory defaults are installed (" + FactoryRadSpecsPath() + "). Nothing was changed.",
                    MessageIcon::Exclamation);
        return;
    }
    // Replaces the points of all boards and ranges, not just the visible ones, while RadSpecsTable
    // stays as it is until OK. The boxes must be refreshed at once, or the next StorePoints would
    // put their old values back into the copy.
    FormSpecs = *RadSpecsDefaults;
    ShowPoints();
}

void formRadSpecs::keyPressEvent(QKeyEvent* event)
{
    // Keys that press neither button go on to the base class.
    if (PressDialogButton(event, buttonOK, buttonCancel)) return;
    ChildForm::keyPressEvent(event);
}

} // namespace zelt
