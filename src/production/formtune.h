// The radio tuning window: the layout of a step-by-step tuning run (radio,
// range, channel bandwidth, synthesizer chip, Rx band, frequency offsets, unit
// ID, fifteen tuning and verification tests, the test steps and a diagnostics
// area) and the run's settings. The run itself talks to no modem: the window
// keeps the test selections, the offsets and the modulation-balance Tx time in
// the settings file and the tuning limits in "tune.ini", which it reads at
// every start and writes at exit in engineering mode.
#pragma once

#include "model/tunelimits.h"
#include "shell/childform.h"

#include <array>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace zelt {

class Valtrix;

inline constexpr int kTuneTestCount = 15;

class formTune : public ChildForm {
    Q_OBJECT

public:
    formTune();

    // The window's section: "Left", "Top", "Test_00" to "Test_14", the offset
    // indexes and "Mod Balance Tx Time"; then the limits from "tune.ini".
    void RestoreFormParameters(const std::string& Filename, const std::string& sectionName) override;
    // Only when the window was opened during the run: the section, and in
    // engineering mode the limits to "tune.ini".
    void SaveFormParameters(const std::string& Filename, const std::string& sectionName) override;

    void buttonClose_Click();

    // --- controls ---
    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    QComboBox* comboChanBandwidth = nullptr;
    QFrame* pictureSa702xSynth = nullptr;
    QRadioButton* optionSa7025Synth = nullptr;
    QRadioButton* optionSa7026Synth = nullptr;
    QFrame* pictureRxHighLow = nullptr;
    QRadioButton* optionLoRxBand = nullptr;
    QRadioButton* optionHiRxBand = nullptr;
    QComboBox* comboRxOffset = nullptr;
    QComboBox* comboTxOffset = nullptr;
    Valtrix* textLongId = nullptr;
    QLineEdit* textShortId = nullptr;
    QScrollBar* scrollTxTime = nullptr;
    QLabel* labelTxTime = nullptr;
    std::array<QCheckBox*, kTuneTestCount> checkTests{};
    QGroupBox* frameTxTuneTests = nullptr;
    QGroupBox* frameRxTuneTests = nullptr;
    QGroupBox* frameVerifyTuneTests = nullptr;
    QPushButton* buttonPrevious = nullptr;
    QPushButton* buttonNext = nullptr;
    QPushButton* buttonStart = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonClose = nullptr;
    QLabel* labelTestTitle = nullptr;
    QLabel* labelTestDirections = nullptr;
    QLabel* labelTestDescription = nullptr;
    QLabel* labelTestState = nullptr;
    QLabel* labelTestIndex = nullptr;
    QGroupBox* frameDiags = nullptr;
    QLabel* labelCurrentDiag = nullptr;
    QLabel* labelCurrentDiagValue = nullptr;
    QLabel* labelCurrentAdj = nullptr;
    QLabel* labelCurrentAdjValue = nullptr;
    QLabel* labelTemperature = nullptr;
    QLabel* labelBatteryVoltage = nullptr;
    std::array<QLabel*, 7> labelGeneral{};

    // --- for tests ---
    const TuneLimits& Limits() const { return tuneLimits; }
    int16_t TestSelection(int index) const { return testSelections.at(static_cast<size_t>(index)); }
    int16_t RxFreqOffsetIndex() const { return rxFreqOffsetIndex; }
    int16_t TxFreqOffsetIndex() const { return txFreqOffsetIndex; }
    int16_t ModBalanceTxTime() const { return modBalanceTxTime; }

protected:
    // The controls from their design values, then the remembered test
    // selections, offsets and Tx time shown in theirs.
    void Form_Load() override;

private:
    QWidget* BuildGeneral();
    QWidget* BuildTests();
    QWidget* BuildTestSteps();
    void ResetControls();
    void ShowSettings();
    void ShowTxTime(int seconds);

    // 1 = selected.
    std::array<int16_t, kTuneTestCount> testSelections{};
    // Entry indexes of comboRxOffset and comboTxOffset.
    int16_t rxFreqOffsetIndex = 0;
    int16_t txFreqOffsetIndex = 0;
    // Seconds.
    int16_t modBalanceTxTime = 5;
    TuneLimits tuneLimits{};
};

} // namespace zelt
