/*
 * Fills the model's shared records with start-up values, then reads the test and user parameter
 * files over them. LoadStartupData drives the sequence: InitGlobalDefaults builds
 * DefaultTransceiver and copies it, TransceiverParms and UserParms take their first values from
 * that copy, and the file readers come after. ResetModelGlobals empties the same globals, the copy
 * included, so InitGlobalDefaults has to run again before the copy is of use.
 */
#include "model/startup.h"

#include "core/appfolders.h"
#include "core/appmodes.h"
#include "model/alarmfilter.h"
#include "model/configv1record.h"
#include "model/eepromimage.h"
#include "model/radspecs.h"
#include "model/modemparameters.h"
#include "model/parmfiles.h"
#include "model/rangetables.h"

namespace zelt {

RssiPointSet RssiCalibrationPoints;

void InitGlobalDefaults()
{
    RestrictedBands = {RestrictedBand{406000000, 406100000, 50000}};

    TransceiverRecord& d = DefaultTransceiver;
    d.SerialNumber = "0";
    d.RadioType = 0;
    d.RadioRange = 5;
    d.FreqOffset = 0;
    d.FrontEndAdj = {74, 127, 190};
    d.ModAdj = {65, 90, 165};
    d.PowerAdj = {65, 90, 165};
    d.RssiTempTableId = DaysSince2000Today();
    d.RssiTempPoint = {-30, -10, 10, 30, 50, 70};

    // Built for its debug dump only; the table is not kept.
    RssiTable dropped;
    BuildRssiTable(dropped, RssiCalibrationPoints, true);

    InitInfo7204(d);
    InitInfo7214(d);
    // Copied after both InitInfo calls so that it includes what they set in d; a later change to
    // DefaultTransceiver does not reach the working records.
    DefaultTransceiverCopy = d;
    ReadRadSpecs();
    ReadFactoryRadSpecs();
}

void ResetModelGlobals()
{
    UserParms = {};
    UnitParms = {};
    UnitImageCheck = EepromImageCheck::Matched;
    LoadedConfigV1 = {};
    CurrentConfigV1 = {};
    ModemParameterTable = {};
    ModemSoftwareVersion = 0;
    RadSpecsTable = {};
    RadSpecsDefaults = {};
    RestrictedBands.clear();
    BoardEnabled = {};
    RangeEnabled = {};
    RssiCalibrationPoints = {};
    DefaultTransceiver = {};
    DefaultTransceiverCopy = {};
    TransceiverParms = {};
    ResetAlarmFilterRecords();
}

void GetDefaultTransceiverRecord(TransceiverRecord& record) { record = DefaultTransceiverCopy; }

// Sets four EEPROM fields and leaves the others alone, so the RadioType and RadioRange that
// LoadStartupData stores just before survive the call.
void InitUserParmsDefaults(ConfigRecord& record)
{
    record.Eeprom.EepromMapRevision = 2;
    record.Eeprom.SerialNumber = "0";
    record.Eeprom.OvervoltageSet = 15;
    record.Eeprom.SynthesizerType = 2;
}

std::string DefaultDataFileName() { return ProgramFolder() + "/default.dat"; }
std::string DefaultTestFileName() { return ProgramFolder() + "/default.tst"; }

void LoadStartupData(std::string& testFileName, std::string& dataFileName)
{
    InitGlobalDefaults();
    GetDefaultTransceiverRecord(TransceiverParms);
    if (EngineerMode) {
        BoardEnabled.fill(true);
        RangeEnabled.fill(true);
    }
    UserParms.Eeprom.RadioType = DefaultTransceiverCopy.RadioType;
    UserParms.Eeprom.RadioRange = DefaultTransceiverCopy.RadioRange;
    InitUserParmsDefaults(UserParms);
    // A file that cannot be read gives way to the default file, which is read
    // when it is there: the name shown is always that of the data held.
    if (!ReadTestParmFile(TransceiverParms, testFileName)) {
        // Compared before the name is replaced: afterwards the two would be equal and the default
        // file would not be tried. A failed default file is not read twice, and the second read's
        // result is ignored.
        const bool named = testFileName != DefaultTestFileName();
        testFileName = DefaultTestFileName();
        if (named) ReadTestParmFile(TransceiverParms, testFileName);
    }
    if (!ReadUserParmFile(UserParms, dataFileName)) {
        const bool named = dataFileName != DefaultDataFileName();
        dataFileName = DefaultDataFileName();
        if (named) ReadUserParmFile(UserParms, dataFileName);
    }
    InitModemParameters(ModemParameterTable);
}

} // namespace zelt
