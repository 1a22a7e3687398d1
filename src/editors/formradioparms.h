// The radio parameter editor "Setup ZELT Parameters": the user configuration's
// modem settings (tab "&Modem") and its eight channels (tab "&Frequencies"),
// edited in a private copy and committed to UserParms by SaveChanges once the
// channel frequencies pass their check. A commit also stores and closes the
// modem timing editor.
#pragma once

#include "model/configrecord.h"
#include "shell/childform.h"
#include "shell/windowinterfaces.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace zelt {

class Valtrix;

class formMdmTimes;

class formRadioParms : public ChildForm, public RadioParmsEditor {
    Q_OBJECT

public:
    formRadioParms();

    // Refreshes the timing editor and, when loaded, the copy and every control
    // from UserParms.
    Q_INVOKABLE void UpdateChanges() override;
    // Commits the controls to UserParms when the frequencies pass the check;
    // false when refused or not loaded.
    Q_INVOKABLE bool SaveChanges() override;
    // Shows the Frequencies tab with the focus on the box the check named
    // (0..7 Tx of channels 1..8, 8..15 their Rx).
    void SelectFrequencyInError(int freqIndex) override;

    // The timing editor this window commits; the program's own by default.
    void SetTimingEditor(std::function<formMdmTimes*()> find) { timingEditor_ = std::move(find); }

    ConfigRecord FormParms;

    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;
    QTabWidget* tabModemRadioParms = nullptr;

    QGroupBox* frameModemParms = nullptr;
    QComboBox* comboRadioType = nullptr;
    QComboBox* comboRadioRange = nullptr;
    Valtrix* textLongId = nullptr;
    QLineEdit* textShortId = nullptr;
    QLineEdit* textComment = nullptr;
    QLineEdit* textLastConfigured = nullptr;
    QCheckBox* checkPttWatchdog = nullptr;
    QScrollBar* scrollPttWatchdogTime = nullptr;
    QLabel* labelPttWatchdogTime = nullptr;
    QCheckBox* checkRawDiags = nullptr;
    QCheckBox* checkRxOnly = nullptr;
    QCheckBox* checkOnlineDiag = nullptr;
    QCheckBox* checkExtendedT2 = nullptr;
    QCheckBox* checkExtendedT1 = nullptr;
    QGroupBox* frameCarrierDetect = nullptr;
    QScrollBar* scrollRssiOn = nullptr;
    QLabel* labelRssiOn = nullptr;
    QScrollBar* scrollRssiOff = nullptr;
    QLabel* labelRssiOff = nullptr;
    QCheckBox* checkDynamicCarrier = nullptr;

    QGroupBox* frameCommunicationParms = nullptr;
    std::array<QLabel*, 12> labelModemGeneral{};
    QComboBox* comboDataNetworkType = nullptr;
    QComboBox* comboDataType = nullptr;
    QComboBox* comboBaudRate = nullptr;
    QComboBox* comboDataBits = nullptr;
    QComboBox* comboStopBits = nullptr;
    QComboBox* comboParity = nullptr;
    QGroupBox* frameTxCntrl = nullptr;
    std::array<QRadioButton*, 2> optionTxControl{};
    QCheckBox* checkLooseRS232 = nullptr;
    Valtrix* textDoxHysteresis = nullptr;
    std::array<QLabel*, 2> labelDoxHysteresis{};

    std::array<QLabel*, kChannelCount> labelFreqChanNum{};
    std::array<Valtrix*, kChannelCount> textRxFreq{};
    std::array<Valtrix*, kChannelCount> textTxFreq{};
    std::array<Valtrix*, kChannelCount> textPwrSetting{};
    QComboBox* comboChannelOverride = nullptr;
    QPushButton* buttonDefaultFreqs = nullptr;
    QPushButton* buttonDefaultPower = nullptr;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildModemTab(QWidget* tab);
    void BuildFrequenciesTab(QWidget* tab);

    void DisplayParameters();
    void GetParameters();
    void EnableTabFrames();
    void ShowTxControl(int index);
    void OnRadioTypeChanged();
    void OnLongIdChanged();
    void DefaultFreqs();
    void DefaultPower();
    formMdmTimes* TimingEditor() const;

    std::function<formMdmTimes*()> timingEditor_;
};

} // namespace zelt
