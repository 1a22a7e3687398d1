// S-records and the modem's reply records: a capital letter ("S", "R", ...), a
// type digit, then hex pairs of the count, the address (1 byte for type 8,
// 3 for type 2, else 2), the data and a checksum that makes the pairs from the
// count on add up to 255.
#pragma once

#include "comm/rxtables.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelt {

// The body of an S-record, without its letter and type: count, address (2
// bytes, or 3 when the data would pass address 65535), the first messLen bytes
// of dataBuf (at most 252 or 251; elements beyond the buffer count as 0) and
// the checksum, in upper-case hex.
std::string BuildSRecordBody(int32_t tmpAddr, std::span<const int16_t> dataBuf, int16_t messLen);
// Whether a body of that many data bytes from that address has the three-byte
// address (its record is type 2 then), and the most data bytes one body
// carries with the two- or the three-byte address.
bool SRecordNeedsWideAddress(int32_t tmpAddr, int messLen);
inline constexpr int kSRecordMaxData = 252;
inline constexpr int kSRecordMaxDataWide = 251;

// The S-record decoder of one port. Completed records go into the port's 32
// slots of the S-record table, used as a ring; the state, a record under way
// and the ring position carry over from chunk to chunk (the port object drops
// the record under way when the port opens).
class SRecordDecoder {
public:
    static constexpr int kRingSize = kRxRingSize;
    using Ring = std::span<RxSRecord, kRxRingSize>;

    // Decodes the chunk until it ends or 32 records are complete; `used` tells
    // how many characters were taken. Blanks and other text between records are
    // skipped; a character that is not printable (nor CR or LF) drops the record
    // under way, and one that breaks its hex layout drops it and is looked at
    // again as the possible start of the next. `ends`, when given, tells where
    // each record ended (its last checksum digit). The result is 0 when no
    // record was completed, else 256 x the count + the ring position of the
    // first new record.
    int16_t Decode(std::string_view chunk, size_t& used, Ring ring, MessageEnds* ends = nullptr);

    int16_t RingPosition() const { return ringPosition_; }
    // Abandons the record under way; the ring is kept.
    void DropRecordUnderWay() { state_ = kIdle; }

private:
    enum State : uint8_t {
        kIdle,
        kType,
        kCountHigh,
        kCountLow,
        kAddressHigh,
        kAddressLow,
        kDataHigh,
        kDataLow,
    };

    State state_ = kIdle;
    int16_t ringPosition_ = 0;
    unsigned sum_ = 0;
    // Bytes still to come according to the count; below zero when the count
    // was smaller than the address.
    int bytesLeft_ = 0;
    int addressLeft_ = 0;
    int32_t weight_ = 0;
    // What the count covers besides the data: the address bytes and the checksum.
    int overhead_ = 0;
    int highDigit_ = 0;
    int dataIndex_ = 0;
};

} // namespace zelt
