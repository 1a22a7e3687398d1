// The check of a configuration's sixteen channel frequencies against the
// restricted bands, the band edges of its board and range (or its own limits)
// and the board's channel raster.
#pragma once

#include "model/configrecord.h"

#include <cstdint>

namespace zelt {

// Report mode (report true): the record is left as it is, every violation is
// shown in a message box, and the result names the first offending frequency:
// -1 none, 0..7 the transmit frequency of channel 1..8, 8..15 the receive
// frequency of channel 1..8 (a frequency outside the limits ends the channel
// loop and its code wins). Quiet-correct mode: nothing is shown, each offending
// frequency is moved to the nearest allowed place; -1 when no range or raster
// correction was needed, 0 otherwise.
int16_t ValidateChannelFreqs(ConfigRecord& record, bool report);

// The radio parameter editor's default-frequencies step: changes nothing.
void DefaultChannelFreqs(ConfigRecord& record);

} // namespace zelt
