// The parameter files of the older K58 modem family ("*.k58"): read, never
// written, into the older configuration layout.
#pragma once

#include "model/configv1record.h"

#include <cstdint>
#include <string>

namespace zelt {

// Fills the record from the file's section "HV-5190". A missing key keeps the
// field's value, except for the keys with a fixed default; a value that does
// not convert keeps the field's value too, and a key whose value is mapped
// (range code, data rate, BT filter, data and stop bits, RSSI limits, lowest
// frequency) then takes its fixed default. False, with the record untouched,
// when the name is empty, no such file exists or the file holds no section
// "HV-5190".
bool ImportOldModemFile(ConfigV1Record& record, const std::string& fileName);

// The data rate in baud that the record's data rate code names for its
// product model ("N9600" is 9600); 0 for a model the program does not know
// (nothing imported) or a code outside 0..3.
int32_t OldModemDataBaud(const ConfigV1Record& record);

// The range number (0..9 within a board) of an older-family range code; 5 for
// a code the board does not have.
int16_t MapOldRangeCode(int32_t radioType, int16_t code);

} // namespace zelt
