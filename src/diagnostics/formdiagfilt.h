// The editor "Diagnostic IDs, Alarms and Filters": the shared alarm and filter
// limits and filter-ID list (model/alarmfilter.h), edited in private copies
// of the two limit sets and the window's own ID list. OK, Save, Save As and
// a Yes to the closing prompt commit them to the shared records; Open
// replaces the shared records from a file at once.
//
// The window object also keeps the alarm/filter file of the run: its
// RestoreFormParameters reads the file the settings name (default
// "filter.dia" in the program's folder) at start-up, and its
// SaveFormParameters rewrites the settings and the file at exit, only when
// the window was opened during the run.
#pragma once

#include "model/alarmfilter.h"
#include "platform/filedialog.h"
#include "shell/childform.h"

#include <array>
#include <string>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zelt {

class Valtrix;

class formDiagFilt : public ChildForm {
    Q_OBJECT

public:
    formDiagFilt();

    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    // The full name of the current alarm/filter file.
    std::string alarmFilterFilename;

    // The working copies of AlarmLimits and FilterLimits.
    LimitSet editAlarmLimits{};
    LimitSet editFilterLimits{};

    QGroupBox* frameLimits = nullptr;
    QRadioButton* optionAlarmSelect = nullptr;
    QRadioButton* optionFilterSelect = nullptr;
    Valtrix* textLoRssi = nullptr;
    Valtrix* textHiRssi = nullptr;
    Valtrix* textLoTemp = nullptr;
    Valtrix* textHiTemp = nullptr;
    Valtrix* textLoBatt = nullptr;
    Valtrix* textHiBatt = nullptr;
    Valtrix* textLoFwdP = nullptr;
    Valtrix* textHiFwdP = nullptr;
    Valtrix* textLoRevP = nullptr;
    Valtrix* textHiRevP = nullptr;
    QLabel* labelNote = nullptr;
    QGroupBox* frameIds = nullptr;
    Valtrix* textFilterID = nullptr;
    QComboBox* comboFilterIDs = nullptr;
    QLineEdit* textShortId = nullptr;
    QPushButton* buttonAddID = nullptr;
    QPushButton* buttonDeleteID = nullptr;
    QLabel* labelFilename = nullptr;
    QPushButton* buttonOpen = nullptr;
    QPushButton* buttonSave = nullptr;
    QPushButton* buttonSaveAs = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

    // The limit boxes by limit index.
    std::array<Valtrix*, kLimitCount> LimitBoxes() const;

    void buttonAddID_Click();
    void buttonDeleteID_Click();
    void buttonOK_Click();
    void buttonCancel_Click();
    void buttonOpen_Click();
    void buttonSave_Click();
    void buttonSaveAs_Click();

protected:
    void Form_Load() override;
    bool Form_KeyDown(QKeyEvent* event) override;

private:
    void FillFilterIdCombo();
    void ReadFilterIdCombo();
    void ShowLimits(const LimitSet& limits);
    void ReadLimits(LimitSet& limits);
    void CommitLimits();
    void ShowShortIdOfCombo();
    void ShowFilename();
    LimitSet& SelectedSet();
    void OnAlarmsSelected();
    void OnFiltersSelected();
    // Asks "Save Data before closing?" and unloads the window.
    void CloseWithPrompt();
    // The chosen file of the open or save dialog; empty when none was chosen.
    std::string RunFileDialog(bool save);
    void WriteFileTellingFailure();
    // The main window's common dialog, or the window's own without one.
    CommonDialog& Dialog();

    CommonDialog ownDialog_;
    bool ready_ = false; // the option buttons' handling runs only once loaded
};

} // namespace zelt
