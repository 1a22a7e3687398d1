/*
 * Follows the replies to a dump request through a fixed sequence: data, end and final record of
 * the EEPROM, then the same for the RAM. Begin opens the sequence, Take advances it and tells the
 * caller what to do next, and TimedOut abandons it. Records that do not fit the current state
 * change nothing.
 */
#include "model/memorydump.h"

#include <algorithm>

namespace zelt {

namespace {
constexpr int16_t kReplyLetter = 'R';
constexpr int16_t kDataRecord = 1;
constexpr int16_t kFinalRecord = 8;
constexpr int16_t kEndRecord = 9;
} // namespace

void MemoryDumpRead::Clear()
{
    eeprom_.fill(0);
    ram_.fill(0);
    state_ = kMemIdle;
    expected_ = 0;
    received_ = 0;
}

void MemoryDumpRead::Begin()
{
    // The dumps are not cleared here; bytes no new record covers keep their earlier content.
    state_ = kMemEeprom;
    received_ = 0;
    expected_ = kEepromDumpRecords;
}

bool MemoryDumpRead::TimedOut()
{
    const bool reading = state_ != kMemIdle;
    state_ = kMemIdle;
    return reading;
}

bool MemoryDumpRead::Store(const DumpRecord& record, std::span<uint8_t> dump)
{
    const int32_t count = std::max<int32_t>(record.count, 0);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t index = int64_t{record.address} + i;
        if (index < 0 || index >= static_cast<int64_t>(dump.size())) continue;
        // Where the record announces more bytes than it carries, zeros are stored.
        const int16_t value = static_cast<size_t>(i) < record.data.size() ? record.data[static_cast<size_t>(i)] : 0;
        dump[static_cast<size_t>(index)] = static_cast<uint8_t>(value & 255);
    }
    ++received_;
    // Completion goes by the number of records, not by the addresses they covered.
    return received_ >= expected_;
}

DumpStep MemoryDumpRead::Take(const DumpRecord& record)
{
    if (state_ == kMemIdle) return DumpStep::None;
    // A record must lie wholly inside the dump being read.
    const int64_t size = state_ <= kMemEepromFinal ? kEepromDumpSize : kRamDumpSize;
    // The sum is 64-bit, so a large address cannot wrap. In the EEPROM, address 368 with 16 bytes
    // ends at 384 and still fits.
    if (record.address < 0 || int64_t{record.address} + record.count > size) return DumpStep::None;
    if (record.letter != kReplyLetter) return DumpStep::None;

    switch (state_) {
    case kMemEeprom:
        if (record.type == kDataRecord) {
            if (Store(record, eeprom_)) state_ = kMemEepromData;
            return DumpStep::Restart;
        }
        // An end record is accepted here too, closing the dump before the expected count is
        // reached.
        [[fallthrough]];
    case kMemEepromData:
        if (record.type != kEndRecord) return DumpStep::None;
        state_ = kMemEepromFinal;
        return DumpStep::Restart;
    case kMemEepromFinal:
        if (record.type != kFinalRecord || record.address != 0) return DumpStep::None;
        state_ = kMemRam;
        received_ = 0;
        expected_ = kRamDumpRecords;
        return DumpStep::SendRam;
    case kMemRam:
        if (record.type == kDataRecord) {
            if (Store(record, ram_)) state_ = kMemRamData;
            return DumpStep::Restart;
        }
        [[fallthrough]];
    case kMemRamData:
        if (record.type != kEndRecord) return DumpStep::None;
        state_ = kMemRamFinal;
        return DumpStep::Restart;
    case kMemRamFinal:
        if (record.type != kFinalRecord || record.address != 0) return DumpStep::None;
        state_ = kMemIdle;
        return DumpStep::Complete;
    default:
        return DumpStep::None;
    }
}

int32_t WrapDumpAddress(int32_t address, int32_t size)
{
    if (address < 0) return size - 1; // the box never holds one; never an index outside the dump
    if (address < size) return address;
    return address <= 32768 ? 0 : size - 1;
}

int32_t StepDumpAddress(int32_t address, int32_t step)
{
    // The remainder keeps the dividend's sign: 0 moved by -1 gives -1, corrected to 65535.
    const int64_t moved = (int64_t{address} + step) % 65536;
    return static_cast<int32_t>(moved < 0 ? moved + 65536 : moved);
}

} // namespace zelt
