// The port settings dialog: the configured settings of the two port objects
// (port number, line format, DTR and transmit mode of each, and the advanced
// settings both share). It shows the objects' members when it loads and on
// UpdateChanges, and writes them only on OK, closing the open ports first and
// reopening them afterwards. The settings file receives the members when the
// program ends; the window itself remembers only its position.
#pragma once

#include "shell/childform.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace zelt {

class Valtrix;
class classComm;

class formPortSettings : public ChildForm {
    Q_OBJECT

public:
    formPortSettings();

    // Shows the port objects' members afresh (also selects the Primary tab).
    Q_INVOKABLE void UpdateChanges();

    QTabWidget* tabPortSettings = nullptr;
    QGroupBox* framePrimaryComPort = nullptr;
    QGroupBox* frameSecondaryComPort = nullptr;
    QGroupBox* frameAdvancedSettings = nullptr;
    std::array<QLabel*, 8> labelGeneralPrimary{};
    std::array<QLabel*, 8> labelGeneralSecondary{};
    std::array<QLabel*, 7> labelGeneral{};
    QComboBox* comboPrimaryPortNum = nullptr;
    QComboBox* comboPrimaryBaudRate = nullptr;
    QComboBox* comboPrimaryDataBits = nullptr;
    QComboBox* comboPrimaryParity = nullptr;
    QComboBox* comboPrimaryStopBits = nullptr;
    QComboBox* comboPrimaryDtrEnable = nullptr;
    QComboBox* comboPrimaryTxMode = nullptr;
    QComboBox* comboSecondaryPortNum = nullptr;
    QComboBox* comboSecondaryBaudRate = nullptr;
    QComboBox* comboSecondaryDataBits = nullptr;
    QComboBox* comboSecondaryParity = nullptr;
    QComboBox* comboSecondaryStopBits = nullptr;
    QComboBox* comboSecondaryDtrEnable = nullptr;
    QComboBox* comboSecondaryTxMode = nullptr;
    QCheckBox* checkIgnoreDCD = nullptr;
    Valtrix* textDcdTimeout = nullptr;
    Valtrix* textSyncChar = nullptr;
    Valtrix* textEscChar = nullptr;
    Valtrix* textCtsTimeout = nullptr;
    QComboBox* comboVkpBaudrate = nullptr;
    QPushButton* buttonSwap = nullptr;
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonCancel = nullptr;

    // The buttons' and the check box's Click.
    void buttonOK_Click();
    void buttonCancel_Click();
    void buttonSwap_Click();
    void checkIgnoreDCD_Click();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The seven lists of one port's tab, in the order Swap and OK take them.
    using PortLists = std::array<QComboBox*, 7>;
    PortLists PrimaryLists() const;
    PortLists SecondaryLists() const;

    void BuildControls();
    QGroupBox* BuildPortFrame(const QString& caption, const QString& note, std::array<QComboBox**, 7> lists,
                              std::array<QLabel*, 8>& labels);
    QGroupBox* BuildAdvancedFrame();

    void DisplaySettings();
    void DisplayPort(const PortLists& lists, const classComm& port);
    void WritePort(const PortLists& lists, classComm& port);
    void EnableTabFrames();
    void EnableDcdTimeout();
};

} // namespace zelt
