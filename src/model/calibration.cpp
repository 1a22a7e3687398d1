/*
 * Copies calibration tables between the unit's EEPROM record and two working records, and derives
 * from them the adjust values at one test channel. The test record's frequencies must be set
 * before its values are computed, and a later change to them or to the tables needs a new
 * computation.
 */
#include "model/calibration.h"

#include "model/interpolation.h"

namespace zelt {

void CopyCalibrationToEepromV1(TransceiverRecord& transceiver, const EepromParmsRecord& unit)
{
    transceiver.SerialNumber = unit.SerialNumber;
    transceiver.RadioType = unit.RadioType;
    transceiver.RadioRange = unit.RadioRange;
    transceiver.EepromMapRevision = unit.EepromMapRevision;
    transceiver.BoardRevision = unit.BoardRevision;
    transceiver.SynthesizerType = unit.SynthesizerType;

    for (int point = 0; point < kPointCount; ++point) {
        // The lookup uses the board and range just copied from the unit, so the identity has to be
        // set first. Without an entry for them the frequency points stay as they were, while the
        // tables below are still copied.
        RangePoint* entry = RangeTableEntry(transceiver.RangeTable, transceiver.RadioType, transceiver.RadioRange, point);
        if (entry == nullptr) break;
        entry->RxHz = unit.RxFrequency[point];
        entry->TxHz = unit.TxFrequency[point];
    }

    transceiver.HundredsSettings = unit.HundredsSettings;
    transceiver.FrontEndAdj = unit.FrontEndAdj;
    transceiver.ModAdj = unit.ModAdj;
    transceiver.PowerAdj = unit.PowerAdj;
    for (int point = 0; point < kPointCount; ++point) {
        // The unit keeps adjust values and frequencies in two parallel arrays; the transceiver
        // record keeps them as pairs.
        transceiver.Deviation[point] = {unit.DeviationAdj[point], unit.DeviationFreq[point]};
    }
    transceiver.RssiLookup = unit.RssiLookup;
}

void ComputeAdjustValues(TestAdjustRecord& test, const EepromParmsRecord& unit)
{
    test.FrontEndAdj = unit.FrontEndAdj;
    test.ModAdj = unit.ModAdj;
    test.PowerAdj = unit.PowerAdj;
    test.DeviationAdj = unit.DeviationAdj;
    test.EepromMapRevision = unit.EepromMapRevision;
    test.RadioType = unit.RadioType;
    test.RadioRange = unit.RadioRange;
    test.SavedRxHz = test.RxHz;
    test.AdjustWord = 0;
    // The transmit-side values are interpolated at TxHz over the unit's transmit points, the
    // front-end value at RxHz over its receive points; mixing the two would give values for the
    // wrong frequency.
    test.ModAdjValue = Interpolate3Point(test.TxHz, unit.ModAdj, unit.TxFrequency);
    test.PowerAdjValue = Interpolate3Point(test.TxHz, unit.PowerAdj, unit.TxFrequency);
    test.FrontEndAdjValue = Interpolate3Point(test.RxHz, unit.FrontEndAdj, unit.RxFrequency);
    test.DeviationAdjValue = Interpolate3Point(test.TxHz, unit.DeviationAdj, unit.TxFrequency);
}

void CopyCalibrationTables(EepromParmsRecord& unit, const TestAdjustRecord& test)
{
    unit.FrontEndAdj = test.FrontEndAdj;
    unit.ModAdj = test.ModAdj;
    unit.PowerAdj = test.PowerAdj;
    unit.RadioType = test.RadioType;
    unit.RadioRange = test.RadioRange;
}

} // namespace zelt
