// Moving a unit's calibration between its EEPROM contents, the working
// transceiver record of production and the production test's working record.
#pragma once

#include "model/configrecord.h"
#include "model/transceiverrecord.h"

#include <array>
#include <cstdint>

namespace zelt {

// One test channel of the production test windows: its frequencies, copies of
// the unit's adjust tables, the unit's identity and the adjust values at the
// channel.
struct TestAdjustRecord {
    int32_t TxHz = 0;
    int32_t RxHz = 0;
    std::array<int16_t, kPointCount> FrontEndAdj{};
    std::array<int16_t, kPointCount> ModAdj{};
    std::array<int16_t, kPointCount> PowerAdj{};
    std::array<int16_t, kPointCount> DeviationAdj{};
    int32_t SavedRxHz = 0;
    int16_t AdjustWord = 0;
    int16_t EepromMapRevision = 0;
    int32_t RadioType = 0;
    int32_t RadioRange = 0;
    int16_t DeviationAdjValue = 0; // at TxHz
    int16_t FrontEndAdjValue = 0;  // at RxHz
    int16_t ModAdjValue = 0;       // at TxHz
    int16_t PowerAdjValue = 0;     // at TxHz

    bool operator==(const TestAdjustRecord&) const = default;
};

// The unit's identity, frequency points, adjust tables, deviation data and
// RSSI lookup table into the transceiver record; its band edges, overvoltage
// setting and RSSI temperature data stay the transceiver record's own.
void CopyCalibrationToEepromV1(TransceiverRecord& transceiver, const EepromParmsRecord& unit);

// The unit's tables and identity into the test record, and the four adjust
// values at the test frequencies.
void ComputeAdjustValues(TestAdjustRecord& test, const EepromParmsRecord& unit);

// The front-end, modulation and power tables, board and range back into the
// unit's record (not the deviation table).
void CopyCalibrationTables(EepromParmsRecord& unit, const TestAdjustRecord& test);

} // namespace zelt
