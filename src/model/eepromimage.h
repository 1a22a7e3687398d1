// The modem's 384-byte EEPROM (layout of map revision 1): packing a
// transceiver record into an image, unpacking an image into a configuration
// record, and the image checksum kept in its last two bytes.
#pragma once

#include "core/hexcodec.h"
#include "model/configrecord.h"
#include "model/transceiverrecord.h"

#include <array>
#include <cstdint>

namespace zelt {

inline constexpr int kEepromImageSize = 384;
inline constexpr int kEepromChecksumIndex = 382;

// One byte value 0..255 per element, multi-byte fields high byte first.
using EepromImage = std::array<int16_t, kEepromImageSize>;

// Writes the record's bytes of the layout and the checksum. Bytes the layout
// does not take from the record keep the caller's content. Missing band edges
// and hundreds settings are defaulted in the record as well as in the image.
void PackEepromV1(EepromImage& image, TransceiverRecord& record);

// Fills the record's fields of the layout from the image; true when the stored
// checksum matches the bytes.
bool UnpackEepromV1(EepromParmsRecord& record, const EepromImage& image);

// The read windows' entry point: the map revision from byte 14, then the whole
// image unpacked whatever its revision. True when the stored checksum matched;
// a caller warns the technician otherwise.
bool DecodeEepromImage(ConfigRecord& record, const EepromImage& image);

// What the stored checksum says of an image read from a unit. A blank EEPROM
// (every byte 0xFF, as a new board comes) never matches it, but holds nothing
// that could have been damaged.
enum class EepromImageCheck { Matched, Mismatched, Blank };
EepromImageCheck CheckEepromImage(const EepromImage& image);

// The check of the image that UnitParms' EEPROM part was last decoded from;
// Matched while no unit has been read.
extern EepromImageCheck UnitImageCheck;

// Decodes a unit's image into UnitParms and keeps its check in UnitImageCheck.
EepromImageCheck DecodeUnitImage(const EepromImage& image);

// 65535 minus the sum of elements first..last, where an element that would
// carry the 16-bit signed sum past 32767 is left out (and later ones are still
// added), as the modem checks it. Indexes outside the image are skipped.
int32_t ImageChecksum(ConstByteImage image, int32_t first, int32_t last);

} // namespace zelt
