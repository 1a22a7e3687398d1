/*
 * Maps radio settings to and from an EEPROM image that holds one byte per element, with multi-byte
 * values high byte first and a checksum at the end. Packing also writes defaults back into the
 * record it is given and computes the checksum last. Unpacking stores the fields first and then
 * answers whether the checksum held, so a false answer still leaves a changed record.
 * DecodeUnitImage does this for UnitParms and keeps a separate three-way verdict in
 * UnitImageCheck.
 */
#include "model/eepromimage.h"

#include "model/conversions.h"
#include "model/rangetables.h"

#include <algorithm>
#include <limits>

namespace zelt {

namespace {

// Element positions shared by the packer and the reader, which must agree; those of the flags and
// of the table ID at 94 are used only for reading.
constexpr int kHundredsIndex = 52;
constexpr int kDeviationIndex = 80;
constexpr int kFlagIndex = 92;
constexpr int kRssiTableIdIndex = 94;
constexpr int kRssiLookupIndex = 96;
constexpr int kRssiTempTableIdIndex = 160;
constexpr int kRssiTempTableIndex = 162;
constexpr int32_t kMaxDeviationAdj = 511; // 511 x 128 is the largest that fits two bytes

// A negative value keeps its two's complement low byte, so -1 is stored as 255, and GetBytes
// returns it as 255.
int16_t LowByte(int32_t value)
{
    return static_cast<int16_t>(value & 255);
}

// Four bytes, high first, each quotient truncated toward zero and cut to a byte.
void PutFrequency(EepromImage& image, int index, int32_t v)
{
    // 150000000 is stored as 8, 240, 209, 128.
    image[index] = LowByte(v / 16777216);
    image[index + 1] = LowByte(v / 65536);
    image[index + 2] = LowByte(v / 256);
    image[index + 3] = LowByte(v);
}

void PutWord(EepromImage& image, int index, int32_t v)
{
    image[index] = LowByte(v / 256);
    image[index + 1] = LowByte(v);
}

// The array's own size sets how many elements are written, so enlarging a field moves its end
// toward the next one in the image.
template <size_t N>
void PutBytes(EepromImage& image, int index, const std::array<int16_t, N>& values)
{
    for (size_t i = 0; i < N; ++i) image[index + i] = LowByte(values[i]);
}

template <size_t N>
void GetBytes(const EepromImage& image, int index, std::array<int16_t, N>& values)
{
    for (size_t i = 0; i < N; ++i) values[i] = image[index + i];
}

// The top bit of the first byte is dropped, so the result is never negative.
int32_t GetFrequency(const EepromImage& image, int index)
{
    // With the top bit masked the largest sum is 2147483647, which just fits int32_t.
    return (image[index] & 127) * 16777216 + (image[index + 1] & 255) * 65536 + (image[index + 2] & 255) * 256 +
           (image[index + 3] & 255);
}

int16_t DefaultHundreds(int element, int32_t radioType)
{
    switch (element) {
    case 0:
    case 1: return 1600;
    case 2: return radioType == 0 ? 600 : 400;
    default: return radioType == 0 ? 500 : 300;
    }
}

// The checksum in the last two bytes is that of the bytes before them.
bool StoredChecksumMatches(const EepromImage& image)
{
    // The last index is inclusive, so the sum ends right before the stored word.
    return ImageChecksum(image, 0, kEepromChecksumIndex - 1) == GetWordBE(image, kEepromChecksumIndex);
}

} // namespace

// Elements not written here, such as 0 to 11 with the serial number and factory words and 92 to 95
// with the flags and a table ID, keep what the image held and still count in the checksum.
void PackEepromV1(EepromImage& image, TransceiverRecord& record)
{
    image[12] = LowByte(record.RadioType);
    image[13] = LowByte(record.RadioRange);
    image[14] = LowByte(record.EepromMapRevision);
    image[15] = LowByte(record.BoardRevision);
    image[16] = LowByte(record.SynthesizerType);
    image[17] = LowByte(record.OvervoltageSet);

    for (int point = 0; point < kPointCount; ++point) {
        const RangePoint* entry = RangeTableEntry(record.RangeTable, record.RadioType, record.RadioRange, point);
        // Without a table entry the remaining points keep the frequencies already in the image.
        if (entry == nullptr) break;
        PutFrequency(image, 20 + 4 * point, entry->RxHz);
        PutFrequency(image, 32 + 4 * point, entry->TxHz);
    }

    // One missing limit replaces both, taken from the low and high points of the band edge table,
    // and the record keeps the new pair. If the table has no entry, the limits are written as they
    // stand, zero included.
    if (record.MinFrequency == 0 || record.MaxFrequency == 0) {
        const RangePoint* low = RangeTableEntry(BandEdgeTable(), record.RadioType, record.RadioRange, 0);
        const RangePoint* high = RangeTableEntry(BandEdgeTable(), record.RadioType, record.RadioRange, 2);
        if (low != nullptr && high != nullptr) {
            record.MinFrequency = low->RxHz;
            record.MaxFrequency = high->RxHz;
        }
    }
    PutFrequency(image, 44, record.MinFrequency);
    PutFrequency(image, 48, record.MaxFrequency);

    for (int e = 0; e < 4; ++e) {
        // A reference, so a default put in place of 0 also stays in the record.
        int16_t& hundreds = record.HundredsSettings[e];
        if (hundreds == 0) hundreds = DefaultHundreds(e, record.RadioType);
        // 1600 is stored as 15 and 500 as 4. Other steps are lost: 250 gives 1.5, is stored as 2
        // and reads back as 300.
        image[kHundredsIndex + e] = LowByte(static_cast<int32_t>(RoundHalfEven(hundreds / 100.0 - 1)));
    }

    PutBytes(image, 56, record.FrontEndAdj);
    PutBytes(image, 59, record.ModAdj);
    PutBytes(image, 62, record.PowerAdj);

    for (int p = 0; p < kPointCount; ++p) {
        const DeviationPoint& deviation = record.Deviation[p];
        // The limit of 511 gives 65408, stored as 255 and 128; a negative adjustment is stored as
        // 0.
        PutWord(image, kDeviationIndex + 4 * p, std::clamp(deviation.DeviationAdj, 0, kMaxDeviationAdj) * 128);
        PutWord(image, kDeviationIndex + 4 * p + 2, deviation.DeviationFreq);
    }

    PutBytes(image, kRssiLookupIndex, record.RssiLookup);
    PutWord(image, kRssiTempTableIdIndex, record.RssiTempTableId);
    PutBytes(image, kRssiTempTableIndex, record.RssiTempTable);

    // Must stay the last write, since it covers all the elements before it.
    PutWordBE(image, ImageChecksum(image, 0, kEepromChecksumIndex - 1), kEepromChecksumIndex);
}

bool UnpackEepromV1(EepromParmsRecord& record, const EepromImage& image)
{
    // Six bytes can reach 2^48 - 1, more than 32 bits hold. The bytes 0, 0, 0, 0, 1, 44 give
    // "300".
    int64_t serial = 0;
    for (int i = 0; i < 6; ++i) serial = serial * 256 + image[i];
    record.SerialNumber = DecimalText(serial);
    record.FactoryWord1 = GetWordBE(image, 6);
    record.FactoryWord2 = GetWordBE(image, 8);
    record.FactoryWord3 = GetWordBE(image, 10);

    record.RadioType = image[12];
    record.RadioRange = image[13];
    record.EepromMapRevision = image[14];
    record.BoardRevision = image[15];
    record.SynthesizerType = image[16];
    record.OvervoltageSet = image[17];

    for (int point = 0; point < kPointCount; ++point) {
        record.RxFrequency[point] = GetFrequency(image, 20 + 4 * point);
        record.TxFrequency[point] = GetFrequency(image, 32 + 4 * point);
    }
    record.MinFrequency = GetFrequency(image, 44);
    record.MaxFrequency = GetFrequency(image, 48);

    for (int e = 0; e < 4; ++e) {
        // Undoes the packer's step: 4 gives 500. The cap turns any byte above 15, such as the 255
        // of a blank image, into 1600.
        StoreWhole(std::min((image[kHundredsIndex + e] + 1) * 100, 1600), record.HundredsSettings[e]);
    }
    GetBytes(image, 56, record.FrontEndAdj);
    GetBytes(image, 59, record.ModAdj);
    GetBytes(image, 62, record.PowerAdj);

    for (int p = 0; p < kPointCount; ++p) {
        // The packer writes multiples of 128; another word is rounded, so 192 gives 1.5 and is
        // stored as 2.
        StoreWhole(GetWordBE(image, kDeviationIndex + 4 * p) / 128.0, record.DeviationAdj[p]);
        record.DeviationFreq[p] = GetWordBE(image, kDeviationIndex + 4 * p + 2);
    }

    const int16_t flags = image[kFlagIndex];
    // Bit 7 overrules the two valid bits, so a blank flag byte of 255 marks both tables as not
    // valid.
    const bool invalid = (flags & 128) != 0;
    record.RssiTableValid = !invalid && (flags & 1) != 0;
    record.RssiTempTableValid = !invalid && (flags & 2) != 0;
    record.RssiTableId = GetWordBE(image, kRssiTableIdIndex);
    GetBytes(image, kRssiLookupIndex, record.RssiLookup);
    record.RssiTempTableId = GetWordBE(image, kRssiTempTableIdIndex);
    GetBytes(image, kRssiTempTableIndex, record.RssiTempTable);

    return StoredChecksumMatches(image);
}

bool DecodeEepromImage(ConfigRecord& record, const EepromImage& image)
{
    record.Eeprom.EepromMapRevision = image[14];
    return UnpackEepromV1(record.Eeprom, image);
}

// Starts as Matched, which says nothing about a unit until an image has been decoded.
EepromImageCheck UnitImageCheck = EepromImageCheck::Matched;

EepromImageCheck CheckEepromImage(const EepromImage& image)
{
    // Tested before the checksum, which a blank image would fail: its sum stops at 128 x 255 =
    // 32640, giving 32895 and not the stored bytes 255, 255.
    if (std::all_of(image.begin(), image.end(), [](int16_t byte) { return byte == 255; }))
        return EepromImageCheck::Blank;
    return StoredChecksumMatches(image) ? EepromImageCheck::Matched : EepromImageCheck::Mismatched;
}

EepromImageCheck DecodeUnitImage(const EepromImage& image)
{
    // The EEPROM fields of UnitParms are replaced whatever the verdict is, even by a blank image.
    DecodeEepromImage(UnitParms, image);
    UnitImageCheck = CheckEepromImage(image);
    return UnitImageCheck;
}

// Subtracts the sum of the elements from 65535, both ends included; indexes outside the image are
// passed over, and an empty range gives 65535.
int32_t ImageChecksum(ConstByteImage image, int32_t first, int32_t last)
{
    int32_t sum = 0;
    for (int64_t i = first; i <= last; ++i) {
        if (i < 0 || i >= static_cast<int64_t>(image.size())) continue;
        const int32_t next = sum + image[static_cast<size_t>(i)];
        // An element that would take the sum out of the 16-bit signed range is left out, but later
        // ones can still count: at 32700 a 100 is skipped and a following 60 gives 32760. The
        // result therefore depends on the order of the elements.
        if (next >= std::numeric_limits<int16_t>::min() && next <= std::numeric_limits<int16_t>::max()) sum = next;
    }
    return 65535 - sum;
}

} // namespace zelt
