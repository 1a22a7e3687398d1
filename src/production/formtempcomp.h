// The RSSI temperature-compensation utility's window: the layout of a run
// that has the unit sample its RSSI converter at each RSSI level and
// temperature point and builds the unit's temperature table. The run talks to
// no modem; the window keeps only its position.
#pragma once

#include "shell/childform.h"

#include <array>

class QLabel;
class QPushButton;

namespace zelt {

class formTempComp : public ChildForm {
    Q_OBJECT

public:
    formTempComp();

    void buttonCancel_Click();

    // --- controls ---
    QPushButton* buttonOK = nullptr;
    QPushButton* buttonSkip = nullptr;
    QPushButton* buttonSkipToEnd = nullptr;
    QPushButton* buttonClear = nullptr;
    QPushButton* buttonCancel = nullptr;
    QLabel* labelTemperature = nullptr;
    QLabel* labelRssiA2D = nullptr;
    QLabel* labelSavedA2D = nullptr;
    QLabel* labelTempLevel = nullptr;
    QLabel* labelFreqLevel = nullptr;
    QLabel* labelProg = nullptr;
    // "Saved A/D:", "Temperature:", "RSSI A/D Value:".
    std::array<QLabel*, 3> labelDiagnostics{};
};

} // namespace zelt
