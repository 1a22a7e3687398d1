// The production parameter editor "Edit Production Parameters": the test
// frequencies of every board and range, the default tune values, the offset,
// Tx inhibit voltage, Tx time and the RSSI test data of TransceiverParms,
// edited in a private copy and written back by SaveChanges.
#pragma once

#include "model/transceiverrecord.h"
#include "shell/childform.h"

#include <array>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace zelt {

class Valtrix;

class formProdFreqs : public ChildForm {
    Q_OBJECT

public:
    formProdFreqs();

    // When loaded: the copy and every control from TransceiverParms.
    Q_INVOKABLE void UpdateChanges();
    // When loaded: the controls into the copy and the copy into TransceiverParms.
    Q_INVOKABLE void SaveChanges();

    TransceiverRecord FormParms;

    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    QTabWidget* tabProductionFreqs = nullptr;

    QGroupBox* frameFrequencySettings = nullptr;
    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    QComboBox* comboFreqOffset = nullptr;
    std::array<Valtrix*, kPointCount> textRxFreq{};
    std::array<Valtrix*, kPointCount> textTxFreq{};
    std::array<Valtrix*, kPointCount> textPowerAdj{};
    std::array<Valtrix*, kPointCount> textModAdj{};
    std::array<Valtrix*, kPointCount> textFrontAdj{};
    std::array<Valtrix*, kPointCount> textDevAdj{};

    QGroupBox* frameAdvancedSettings = nullptr;
    Valtrix* textTxInhibitVoltage = nullptr;
    QScrollBar* scrollTxTime = nullptr;
    QLabel* labelTxTime = nullptr;

    QGroupBox* frameRssi = nullptr;
    QComboBox* comboRssiTempPoint = nullptr;
    QComboBox* comboRssiDbmPoint = nullptr;
    Valtrix* textRssiTemp = nullptr;
    QScrollBar* scrollRssiDbmValue = nullptr;
    QLabel* labelRssiDbmValue = nullptr;
    Valtrix* textRssiA2D = nullptr;

protected:
    void Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildFrequenciesTab();
    QWidget* BuildAdvancedTab();
    QWidget* BuildRssiTab();

    void DisplayParameters();
    void GetParameters();
    void EnableTabFrames();
    void OnTabChanged();
    void OnRadioTypeSelected();
    void OnRadioRangeSelected();
    void OnTempPointSelected();
    void OnRssiPointSelected();

    // The six frequency boxes into / from the range table entries of a board
    // and range (nothing for a board or range outside the table).
    void StoreFrequencies(int32_t board, int32_t range);
    void LoadFrequencies(int32_t board, int32_t range);
    // The boxes for the board and range the lists show; with either list
    // without a selection they show no range: design values, disabled, and
    // nothing is stored from them.
    void ShowListedFrequencies();
    // Refills the range list for a board without running its handler.
    void FillRanges(int32_t board);
    // The A/D table entry of a temperature and an RSSI point.
    int16_t& A2dEntry(int temperature, int level);

    // The board and range whose frequencies the six boxes show.
    int32_t previousRadioType_ = 0;
    int32_t previousRange_ = 0;
    bool selectionHandling_ = false;
    int previousRssiPoint_ = 0;
    int previousTempPoint_ = 0;
    // The board the range list was filled for (-1: its design list).
    int32_t rangeListBoard_ = -1;
};

} // namespace zelt
