// The default radio frequencies editor "Setup Default Radio Frequencies and
// CNs": the Low, Mid and High points of every board and range of
// RadSpecsTable, edited in a copy of the whole table; OK stores the copy and
// writes "radspecs.cfg", Cancel and the close box drop it. Reset Defaults puts
// the installed factory file's table into the copy.
#pragma once

#include "model/radspecs.h"
#include "shell/childform.h"

#include <array>

class QComboBox;
class QKeyEvent;
class QPushButton;

namespace zelt {

class Valtrix;

class formRadSpecs : public ChildForm {
    Q_OBJECT

public:
    formRadSpecs();

    // This window keeps no position in the settings file.
    void RestoreFormParameters(const std::string&, const std::string&) override {}
    void SaveFormParameters(const std::string&, const std::string&) override {}

    RadSpecsArray FormSpecs;

    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    std::array<Valtrix*, kPointCount> textRxFreq{};
    std::array<Valtrix*, kPointCount> textTxFreq{};
    std::array<Valtrix*, kPointCount> textRxCN{};
    std::array<Valtrix*, kPointCount> textTxCN{};
    std::array<Valtrix*, kPointCount> textRxFC8{};
    std::array<Valtrix*, kPointCount> textTxFC8{};
    std::array<Valtrix*, kPointCount> textRxFC5{};
    std::array<Valtrix*, kPointCount> textTxFC5{};
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    QPushButton* buttonReset = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowPoints();
    void StorePoints(int32_t board, int32_t range);
    void OnBoardSelected();
    void OnRangeSelected();
    void OnOk();
    void OnCancel();
    void OnReset();

    int32_t currentBoard_ = 0;
    int32_t currentRange_ = 0;
    bool ready_ = false;
};

} // namespace zelt
