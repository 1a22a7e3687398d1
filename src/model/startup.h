// The records' values before any file is read, and the data-model steps of
// the program's start-up.
#pragma once

#include "model/configrecord.h"
#include "model/rssitable.h"
#include "model/transceiverrecord.h"

#include <string>

namespace zelt {

// The RSSI calibration points of the start-up build (nothing fills them).
extern RssiPointSet RssiCalibrationPoints;

void InitGlobalDefaults();
// Every record, table and flag of the model back to its value before the
// program's start-up (the tests start each case from here).
void ResetModelGlobals();
void GetDefaultTransceiverRecord(TransceiverRecord& record);
void InitUserParmsDefaults(ConfigRecord& record);

// "default.dat" and "default.tst" in the program's folder.
std::string DefaultDataFileName();
std::string DefaultTestFileName();

// The data-model share of the main window's load step, in order: the defaults,
// TransceiverParms, every board and range in engineering mode, UserParms' board
// and range and defaults, the test and then the user parameter file (a file
// that cannot be read, or holds nothing of its kind, puts its default name
// back, without a message, and the default file is read when it exists), and
// the modem parameter table.
void LoadStartupData(std::string& testFileName, std::string& dataFileName);

} // namespace zelt
