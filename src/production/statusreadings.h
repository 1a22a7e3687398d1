// The unit's status readings as the production test and the user test
// windows show them: battery, temperature and RSSI of the selected set of
// readings (0 to 2), the preamble counts, and the current level as text and
// as a signal-quality bar.
#pragma once

#include "model/diagreply.h"

class QLabel;
class QProgressBar;

namespace zelt {

struct StatusReadingControls {
    QLabel* batteryVoltage;
    QLabel* temperature;
    QLabel* rssiLevel;
    QLabel* preambleGood;
    QLabel* preambleTotal;
    QLabel* preambleDcd;
    QLabel* currentLevel;
    QProgressBar* currentQuality;
};

// `set` is the selected reading set; one outside 0..2 counts as the nearest.
void ShowStatusReadings(const StatusReadingControls& controls, const DiagnosticsRecord& record, int set);

} // namespace zelt
