/*
 * Builds the editor window and moves its data between the controls, two working limit sets and the
 * shared records. One group of limit boxes serves both sets, so a switch between alarms and
 * filters first reads the boxes into the set being left and then shows the other. The ID list has
 * no working copy besides the combo box, which is read back on a commit. A commit reads the
 * controls, validates the working sets and only then copies them to the shared records. Writing
 * the file is a separate step, which Save and Save As take right after their commit.
 */
#include "diagnostics/formdiagfilt.h"

#include "core/appfolders.h"
#include "core/messageservice.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "core/textutil.h"
#include "model/parmfiles.h"
#include "shell/editorcontrols.h"
#include "shell/programshell.h"
#include "valtrix/valtrix.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <set>

namespace zelt {

namespace {

constexpr const char* kCaption = "Diagnostic IDs, Alarms and Filters";
constexpr const char* kFileFilter = "All Files (*.*)|*.*|Data Files (*.dia)|*.dia";

// The lengths in these designs fit the longest value in each range with its sign or point: "-140"
// takes four characters, "-80" and "180" three, "24.0" four and "8.0" three.
constexpr BoxDesign kRssiBox{.numType = SignedUserDecimal, .numMin = -140, .numMax = -30, .maxLength = 4,
                             .numFormat = "0", .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 0,
                             .stepCtrlPageUpDn = 0};
constexpr BoxDesign kTempBox{.numType = SignedUserDecimal, .numMin = -80, .numMax = 180, .maxLength = 3,
                             .numFormat = "0", .stepUpDn = 1, .stepPageUpDn = 10, .stepCtrlUpDn = 0,
                             .stepCtrlPageUpDn = 0};
constexpr BoxDesign kBattBox{.numType = UserFloat, .numMin = 0, .numMax = 24, .maxLength = 4, .numFormat = "00.0",
                             .stepUpDn = 0.1, .stepPageUpDn = 1, .stepCtrlUpDn = 0, .stepCtrlPageUpDn = 0};
constexpr BoxDesign kPowerBox{.numType = UserFloat, .numMin = 0, .numMax = 8, .maxLength = 3, .numFormat = "0.0",
                              .stepUpDn = 0.1, .stepPageUpDn = 1, .stepCtrlUpDn = 0, .stepCtrlPageUpDn = 0};
constexpr BoxDesign kFilterIdBox{.numType = DecimalLong, .numMin = 0, .numMax = kMaxUnitId, .maxLength = 10,
                                 .numFormat = "0", .text = "0", .stepUpDn = 1, .stepPageUpDn = 10,
                                 .stepCtrlUpDn = 0, .stepCtrlPageUpDn = 0};

// What the constructor needs to build one limit box. The design is a pointer because the low and
// high box of a quantity share it. The rows of the table stand in the same order as the
// constructor's array and LimitBoxes, so a change of order has to be made in all three.
struct LimitBoxRow {
    const char* name;
    const char* label;
    const BoxDesign* design;
};

// By limit index: low and high of RSSI, temperature, battery, forward and
// reverse power.
constexpr LimitBoxRow kLimitBoxes[kLimitCount] = {
    {"textLoRssi", "&Low RSSI:", &kRssiBox},       {"textHiRssi", "&High RSSI:", &kRssiBox},
    {"textLoTemp", "&Low Temp:", &kTempBox},       {"textHiTemp", "&High Temp:", &kTempBox},
    {"textLoBatt", "&Low Batt:", &kBattBox},       {"textHiBatt", "&High Batt:", &kBattBox},
    {"textLoFwdP", "&Low Fwd Pwr:", &kPowerBox},   {"textHiFwdP", "&High Fwd Pwr:", &kPowerBox},
    {"textLoRevP", "&Low Rev Pwr:", &kPowerBox},   {"textHiRevP", "&High Rev Pwr:", &kPowerBox},
};

} // namespace

formDiagFilt::formDiagFilt()
{
    setObjectName(QStringLiteral("formDiagFilt"));
    SetCaption(QString::fromLatin1(kCaption));
    SetPositionIn16Bits(true);

    // --- alarms and filters ---
    frameLimits = NewNamedFrame(this, "frameLimits", "Alarms and Filters");
    optionAlarmSelect = new QRadioButton(QStringLiteral("Ala&rms"), frameLimits);
    optionAlarmSelect->setObjectName(QStringLiteral("optionAlarmSelect"));
    optionAlarmSelect->setChecked(true);
    optionFilterSelect = new QRadioButton(QStringLiteral("Filters"), frameLimits);
    optionFilterSelect->setObjectName(QStringLiteral("optionFilterSelect"));
    // A switch toggles both buttons, one off and one on. Acting only on the one that goes on makes
    // the exchange of the two sets run once.
    connect(optionAlarmSelect, &QRadioButton::toggled, this, [this](bool on) {
        if (on && ready_) OnAlarmsSelected();
    });
    connect(optionFilterSelect, &QRadioButton::toggled, this, [this](bool on) {
        if (on && ready_) OnFiltersSelected();
    });
    auto* options = new QHBoxLayout;
    options->addWidget(optionAlarmSelect);
    options->addWidget(optionFilterSelect);
    options->addStretch();

    // Addresses of the members, so that the loop can create each box from its table row and store
    // it by limit index.
    std::array<Valtrix**, kLimitCount> boxes = {&textLoRssi, &textHiRssi, &textLoTemp, &textHiTemp, &textLoBatt,
                                                &textHiBatt, &textLoFwdP, &textHiFwdP, &textLoRevP, &textHiRevP};
    auto* grid = new QGridLayout;
    for (int i = 0; i < kLimitCount; ++i) {
        const LimitBoxRow& row = kLimitBoxes[i];
        Valtrix* box = NewNumberBox(frameLimits, QString::fromLatin1(row.name), *row.design);
        *boxes[static_cast<size_t>(i)] = box;
        MakeDragBox(box);
        // Low on the left, high on the right, a row per quantity.
        const int column = (i % 2) * 2;
        // Index 5, the high battery limit, lands in row 2 with its label in column 2 and its box
        // in column 3.
        grid->addWidget(NewBuddyLabel(frameLimits, row.label, BuddyOf(box)), i / 2, column);
        grid->addWidget(box, i / 2, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnMinimumWidth(2, 0);
    labelNote = new QLabel(QStringLiteral("Note:  Fwd and Rev Power diagnostics are only available from K58SR "
                                          "modems.  These fields will be blank if the remote modem is a ZELT."),
                           frameLimits);
    labelNote->setObjectName(QStringLiteral("labelNote"));
    labelNote->setWordWrap(true);
    auto* limits = new QVBoxLayout(frameLimits);
    limits->addLayout(options);
    limits->addLayout(grid);
    limits->addWidget(labelNote);

    // --- ID entry and list ---
    frameIds = NewNamedFrame(this, "frameIds", "ID Entry and List");
    textFilterID = NewNumberBox(frameIds, QStringLiteral("textFilterID"), kFilterIdBox);
    textFilterID->setToolTip(QStringLiteral("Enter ID to be Added to List"));
    MakeDragBox(textFilterID);
    // Character 13 is Enter, which adds the typed ID just as the Add button does.
    connect(textFilterID, &Valtrix::KeyPress, this, [this](short& keyAscii) {
        if (keyAscii == 13) buttonAddID_Click();
    });
    comboFilterIDs = NewDropDown(frameIds, QStringLiteral("comboFilterIDs"));
    comboFilterIDs->setToolTip(QStringLiteral("Select ID from List to be Deleted"));
    comboFilterIDs->setMinimumContentsLength(10);
    connect(comboFilterIDs, &QComboBox::currentIndexChanged, this, [this] { ShowShortIdOfCombo(); });
    textShortId = new QLineEdit(frameIds);
    textShortId->setObjectName(QStringLiteral("textShortId"));
    textShortId->setToolTip(QStringLiteral("Short ID of the ID from the List"));
    textShortId->setReadOnly(true);
    buttonAddID = NewNamedButton(frameIds, "buttonAddID", "&Add ID");
    buttonDeleteID = NewNamedButton(frameIds, "buttonDeleteID", "&Delete ID");
    connect(buttonAddID, &QPushButton::clicked, this, [this] { buttonAddID_Click(); });
    connect(buttonDeleteID, &QPushButton::clicked, this, [this] { buttonDeleteID_Click(); });
    auto* ids = new QGridLayout(frameIds);
    ids->addWidget(NewBuddyLabel(frameIds, "ID En&try:", BuddyOf(textFilterID)), 0, 0);
    ids->addWidget(textFilterID, 0, 1);
    ids->addWidget(buttonAddID, 0, 2);
    ids->addWidget(NewBuddyLabel(frameIds, "&ID List:", comboFilterIDs), 1, 0);
    ids->addWidget(comboFilterIDs, 1, 1);
    ids->addWidget(buttonDeleteID, 1, 2);
    ids->addWidget(new QLabel(QStringLiteral("Short ID:"), frameIds), 2, 0);
    ids->addWidget(textShortId, 2, 1);
    ids->setColumnStretch(1, 1);

    // --- the file and the buttons ---
    labelFilename = new QLabel(this);
    labelFilename->setObjectName(QStringLiteral("labelFilename"));
    labelFilename->setTextFormat(Qt::PlainText);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("File:"), this));
    file->addWidget(labelFilename, 1);

    buttonOpen = NewNamedButton(this, "buttonOpen", "O&pen");
    buttonSave = NewNamedButton(this, "buttonSave", "&Save");
    buttonSaveAs = NewNamedButton(this, "buttonSaveAs", "Sa&ve As");
    connect(buttonOpen, &QPushButton::clicked, this, [this] { buttonOpen_Click(); });
    connect(buttonSave, &QPushButton::clicked, this, [this] { buttonSave_Click(); });
    connect(buttonSaveAs, &QPushButton::clicked, this, [this] { buttonSaveAs_Click(); });
    QHBoxLayout* buttons = NewOkCancelRow(this, buttonOK, buttonCancel);
    // Auto-default is off so that Enter in a field of a dialog does not press one of these
    // buttons; in the ID entry box it has its own meaning.
    for (QPushButton* button :
         {buttonAddID, buttonDeleteID, buttonOpen, buttonSave, buttonSaveAs, buttonOK, buttonCancel})
        button->setAutoDefault(false);
    buttons->insertWidget(0, buttonOpen);
    buttons->insertWidget(1, buttonSave);
    buttons->insertWidget(2, buttonSaveAs);
    connect(buttonOK, &QPushButton::clicked, this, [this] { buttonOK_Click(); });
    connect(buttonCancel, &QPushButton::clicked, this, [this] { buttonCancel_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameLimits);
    layout->addWidget(frameIds);
    layout->addLayout(file);
    layout->addLayout(buttons);
}

// Entry i is the box for element i of a LimitSet; ShowLimits and ReadLimits rely on this order.
std::array<Valtrix*, kLimitCount> formDiagFilt::LimitBoxes() const
{
    return {textLoRssi, textHiRssi, textLoTemp, textHiTemp, textLoBatt,
            textHiBatt, textLoFwdP, textHiFwdP, textLoRevP, textHiRevP};
}

// --- the settings and the file of the run ---

void formDiagFilt::RestoreFormParameters(const std::string& Filename, const std::string& sectionName)
{
    RestorePlacement(Filename, sectionName);
    alarmFilterFilename =
        GetIniValue(Filename, sectionName, "Alarm/Filter Filename", ProgramFolder() + "/filter.dia");
    // Fills the shared records, from which Form_Load later takes its working copies.
    ReadAlarmFilterFile(alarmFilterFilename);
}

void formDiagFilt::SaveFormParameters(const std::string& Filename, const std::string& sectionName)
{
    if (!wasOpened) return;
    IniWriter writer(Filename);
    WritePlacement(writer, sectionName);
    writer.Write(sectionName, "Alarm/Filter Filename", alarmFilterFilename);
    writer.Commit();
    // The shared records as they stand, commits never saved explicitly too.
    WriteAlarmFilterFile(alarmFilterFilename);
}

// --- load ---

void formDiagFilt::Form_Load()
{
    ChildForm::Form_Load();
    // Still set from an earlier load when the same object is opened again. It stays clear until
    // the boxes are filled, because a handler running sooner would read stale box values into a
    // working set.
    ready_ = false;
    {
        // Both buttons are silenced because checking one also unchecks the other.
        const QSignalBlocker alarms(optionAlarmSelect);
        const QSignalBlocker filters(optionFilterSelect);
        optionAlarmSelect->setChecked(true);
    }
    ResetNumberBox(textFilterID, kFilterIdBox);
    // A fresh list: nothing selected before it is filled.
    comboFilterIDs->clear();
    textShortId->clear();
    ShowFilename();
    FillFilterIdCombo();
    // Validation works on the copies here, so a value it changes reaches the shared records only
    // with a commit.
    editAlarmLimits = AlarmLimits;
    editFilterLimits = FilterLimits;
    ValidateLimits(editAlarmLimits, editFilterLimits);
    ShowLimits(editAlarmLimits);
    ready_ = true;
}

bool formDiagFilt::Form_KeyDown(QKeyEvent* event)
{
    // Esc presses Cancel; there is no default button.
    return PressDialogButton(event, nullptr, buttonCancel);
}

// --- the ID list ---

void formDiagFilt::FillFilterIdCombo()
{
    // Read before the list is cleared, since clearing resets the current index to -1.
    int index = comboFilterIDs->currentIndex();
    comboFilterIDs->clear();
    // The IDs as adding each in turn would list them: without 0 and repeats.
    ComboTextList list(comboFilterIDs);
    std::set<double> listed;
    // The IDs end at the first -1; a full array has no such mark, so the capacity ends the loop
    // instead.
    for (size_t i = 0; i < kFilterIdCapacity && FilterIds[i] != -1; ++i) {
        const double id = FilterIds[i];
        if (id != 0 && listed.insert(id).second) list.AddItem(FilterIdText(id));
    }
    const int count = list.ListCount();
    // Keeps the selected position where it can: index 4 in a list that now has 3 entries becomes
    // 2, no selection becomes the first entry, and an empty list gives -1.
    if (index >= count) index = count - 1;
    if (index < 0) index = count > 0 ? 0 : -1;
    list.SetListIndex(index);
    // Setting an index that is already current emits no change signal, so the short ID is
    // refreshed by a direct call.
    ShowShortIdOfCombo();
    // The entry box takes the selected entry's ID (the list is not FilterIds:
    // it lacks 0 and repeats); an empty list leaves it alone.
    double id = 0;
    if (index >= 0 && FilterIdOfText(list.ItemText(index), id)) textFilterID->SetNumVal(id);
}

// Rebuilds FilterIds and FilterIdCount from the combo box. Filling with -1 first leaves the end
// mark behind the last ID, where FillFilterIdCombo stops.
void formDiagFilt::ReadFilterIdCombo()
{
    FilterIds.fill(-1);
    const ComboTextList list(comboFilterIDs);
    int count = 0;
    for (int i = 0; i < list.ListCount() && count < kFilterIdCapacity; ++i) {
        double id = 0;
        // The count moves on only for a text that is an ID, so a skipped entry leaves no gap: if
        // the second of three texts fails, the third goes into slot 1.
        if (FilterIdOfText(list.ItemText(i), id)) FilterIds[static_cast<size_t>(count++)] = id;
    }
    FilterIdCount = static_cast<int16_t>(count);
}

// Empties the short ID box when no entry is selected or its text is not an ID, so that it does not
// go on showing the previous one.
void formDiagFilt::ShowShortIdOfCombo()
{
    double id = 0;
    if (comboFilterIDs->currentIndex() >= 0 &&
        FilterIdOfText(comboFilterIDs->currentText().toLatin1().toStdString(), id))
        textShortId->setText(QString::fromLatin1(ShortIdDisplayText(id)));
    else
        textShortId->clear();
}

// Works on the window's list; FilterIds takes the change over at the next commit. The focus goes
// back to the entry box, ready for another ID.
void formDiagFilt::buttonAddID_Click()
{
    ComboTextList list(comboFilterIDs);
    AddFilterId(list, textFilterID->NumVal());
    textFilterID->setFocus();
}

// Deletes by the ID read from the selected text, not by its position, and does nothing without a
// selection.
void formDiagFilt::buttonDeleteID_Click()
{
    double id = 0;
    if (comboFilterIDs->currentIndex() >= 0 &&
        FilterIdOfText(comboFilterIDs->currentText().toLatin1().toStdString(), id)) {
        ComboTextList list(comboFilterIDs);
        DeleteFilterId(list, id);
    }
    comboFilterIDs->setFocus();
}

// --- the limits ---

void formDiagFilt::ShowLimits(const LimitSet& limits)
{
    const auto boxes = LimitBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetNumVal(limits[i]);
}

// Overwrites every limit of the given set, so the caller must pass the set that the boxes are
// showing; otherwise alarm values would end up among the filters.
void formDiagFilt::ReadLimits(LimitSet& limits)
{
    const auto boxes = LimitBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) limits[i] = static_cast<float>(boxes[i]->NumVal());
}

// The set that belongs to the checked option button. During a switch the button has already
// changed while the boxes still show the other set, which is why the two handlers below name their
// sets directly.
LimitSet& formDiagFilt::SelectedSet()
{
    return optionAlarmSelect->isChecked() ? editAlarmLimits : editFilterLimits;
}

// The boxes must be read before ShowLimits overwrites them. A low RSSI filter of -120 typed just
// before the switch is kept in editFilterLimits[0], and its box then shows editAlarmLimits[0].
void formDiagFilt::OnAlarmsSelected()
{
    ReadLimits(editFilterLimits); // the boxes showed the filters
    ValidateLimits(editAlarmLimits, editFilterLimits);
    ShowLimits(editAlarmLimits);
}

// The mirror image of OnAlarmsSelected. Both sets are validated on either switch, so the values
// shown have been through the check.
void formDiagFilt::OnFiltersSelected()
{
    ReadLimits(editAlarmLimits);
    ValidateLimits(editAlarmLimits, editFilterLimits);
    ShowLimits(editFilterLimits);
}

void formDiagFilt::CommitLimits()
{
    // The list is read back first, so that BuildShortIdLists runs with the new FilterIds and
    // FilterIdCount.
    ReadFilterIdCombo();
    BuildShortIdLists();
    // Only the set on display can differ from its working copy; the other one was read from the
    // boxes at the last switch or has not been shown since it was loaded.
    ReadLimits(SelectedSet());
    ValidateLimits(editAlarmLimits, editFilterLimits);
    AlarmLimits = editAlarmLimits;
    FilterLimits = editFilterLimits;
}

// --- closing ---

void formDiagFilt::buttonOK_Click()
{
    // Commits before the prompt appears, so answering No there does not take these changes back.
    CommitLimits();
    CloseWithPrompt();
}

// The prompt alone decides: Yes commits the edits, No drops them. Records already replaced by
// Open, or committed by a save, stay as they are.
void formDiagFilt::buttonCancel_Click() { CloseWithPrompt(); }

// The window is unloaded after either answer; the prompt offers no way back to editing. A commit
// has to come before the unload because it reads the controls.
void formDiagFilt::CloseWithPrompt()
{
    // The file is written at program exit, not here.
    if (ShowMessage("Save Data before closing?", MessageIcon::Question, MessageButtons::YesNo, kCaption) ==
        MessageAnswer::Yes)
        CommitLimits();
    Unload(UnloadMode::Code);
}

// --- files ---

CommonDialog& formDiagFilt::Dialog()
{
    ProgramShell* shell = Shell();
    return shell != nullptr ? shell->FileDialog() : ownDialog_;
}

std::string formDiagFilt::RunFileDialog(bool save)
{
    CommonDialog& dialog = Dialog();
    // The settings are made afresh for each run, because the shell's dialog is a shared object and
    // can hold those of another caller.
    dialog.DialogTitle = save ? "Save Alarm/Filter File" : "Open Alarm/Filter File";
    dialog.Filter = kFileFilter;
    // Counted from one, this picks the second pair of kFileFilter, the *.dia files.
    dialog.FilterIndex = 2;
    dialog.DefaultExt = "dia";
    // A save dialog takes a new file as well; both hide the read-only box.
    dialog.Flags = save ? kDialogOverwritePrompt | kDialogHideReadOnly : kDialogFileMustExist | kDialogHideReadOnly;
    dialog.InitDir = GetFolderPath(alarmFilterFilename);
    dialog.FileName = GetFileNamePart(alarmFilterFilename);
    // Cleared before the call so that no older error is left standing, and again after it so that
    // a cancel is not left for the next user. The outcome is already held in result.
    dialog.ClearError();
    const int result = save ? dialog.ShowSave() : dialog.ShowOpen();
    dialog.ClearError();
    // Both callers take an empty name as a cancel and leave the current file and the records
    // untouched.
    if (result == kDialogCancelError) return {};
    return dialog.FileName;
}

// Only the label is in lower case. alarmFilterFilename keeps its letters as they are, which
// matters where file names are case-sensitive.
void formDiagFilt::ShowFilename()
{
    labelFilename->setText(QString::fromStdString(alarmFilterFilename).toLower());
}

void formDiagFilt::WriteFileTellingFailure()
{
    // Created before the write, so that it can supply the text about a failure during it; when it
    // has none, a plain message with the file name is used.
    SaveFailureLog failures;
    if (WriteAlarmFilterFile(alarmFilterFilename)) return;
    const std::string lead = "The alarm/filter file could not be saved to ";
    std::string text = failures.Text(lead);
    if (text.empty()) text = lead + alarmFilterFilename + ".";
    ShowMessage(text, MessageIcon::Exclamation);
}

void formDiagFilt::buttonOpen_Click()
{
    const std::string chosen = RunFileDialog(false);
    if (chosen.empty()) return;
    alarmFilterFilename = chosen;
    ShowFilename();
    // Reads straight into the shared records, without a commit. The list and both working sets are
    // then refilled from them, so edits not yet committed are lost.
    ReadAlarmFilterFile(alarmFilterFilename);
    TellRefusedFiles();
    FillFilterIdCombo();
    // Unlike in Form_Load, the shared limits themselves are validated before they are copied, so
    // the shared and working sets start out equal.
    ValidateLimits(AlarmLimits, FilterLimits);
    editAlarmLimits = AlarmLimits;
    editFilterLimits = FilterLimits;
    // The option buttons keep their state through an Open, so the boxes show whichever set was
    // chosen before.
    ShowLimits(SelectedSet());
}

void formDiagFilt::buttonSave_Click()
{
    // Without a name, or when the resolved path is not an ordinary file, the user picks a file
    // instead. Save As does its own commit and write, hence the return.
    if (alarmFilterFilename.empty() || !IsOrdinaryFile(ResolveProfilePath(alarmFilterFilename))) {
        buttonSaveAs_Click();
        return;
    }
    CommitLimits();
    // Validation during the commit can change what was typed, so the boxes are filled again with
    // the values that go into the file.
    ShowLimits(SelectedSet());
    WriteFileTellingFailure();
    ShowFilename();
}

void formDiagFilt::buttonSaveAs_Click()
{
    const std::string chosen = RunFileDialog(true);
    if (chosen.empty()) return;
    // Set before the write because WriteFileTellingFailure takes its target from this member. The
    // commit also waits until here, so a cancelled dialog leaves the shared records alone.
    alarmFilterFilename = chosen;
    ShowFilename();
    CommitLimits();
    ShowLimits(SelectedSet());
    WriteFileTellingFailure();
}

} // namespace zelt
