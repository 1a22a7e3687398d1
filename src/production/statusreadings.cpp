/*
 * Fills a window's reading labels and its signal bar from one diagnostics record. Nothing is kept
 * between calls, so a call with the same record and another set simply redraws the readings.
 */
#include "production/statusreadings.h"

#include "model/conversions.h"
#include "model/diagconv.h"
#include "shell/editorcontrols.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace zelt {

void ShowStatusReadings(const StatusReadingControls& controls, const DiagnosticsRecord& record, int set)
{
    // A combo box with no selection gives -1, which becomes set 0 here and keeps the index in
    // range.
    const size_t s = static_cast<size_t>(std::clamp(set, 0, 2));
    const auto& values = record.Values;
    controls.batteryVoltage->setText(Latin1(FormatBatteryVoltsText(values[2][s])));
    controls.temperature->setText(Latin1(FormatTemperatureText(values[6][s])));
    controls.rssiLevel->setText(Latin1(FormatNegRssiText(values[7][s])));
    controls.preambleGood->setText(Latin1(DecimalText(static_cast<int64_t>(record.PreambleGood))));
    controls.preambleTotal->setText(Latin1(DecimalText(static_cast<int64_t>(record.PreambleTotal))));
    controls.preambleDcd->setText(Latin1(DecimalText(static_cast<int64_t>(record.PreambleDcd))));
    // The current level and the bar read set 0 whatever is selected: with set 2, rssiLevel shows
    // values[7][2] and these two show values[7][0].
    controls.currentLevel->setText(Latin1(FormatNegRssiText(values[7][0])));
    controls.currentQuality->setValue(SignalQualityPercent(values[7][0]));
}

} // namespace zelt
