// The decoded-message tables shared by both ports: 65 records each; the primary
// port writes slots 0 to 31 and the secondary port 32 to 63, each half used as
// a ring; slot 64 is never used. A record keeps its contents until its ring
// comes back to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelt {

inline constexpr int kRxTableSize = 65;
inline constexpr int kRxRingSize = 32;
inline constexpr int kRxMessageDataSize = 10241;
inline constexpr int kRxSRecordDataSize = 257;

// A decoded sync/escape frame. rxLength is the frame's data count, which may
// exceed the values stored.
struct RxMessage {
    int16_t rxLength = 0;
    int16_t rxOpCode = 0;
    std::array<int16_t, kRxMessageDataSize> rxData{};
};

// A decoded RS-485 sync/escape frame.
struct RxMessageRS485 {
    int16_t rxLength = 0;
    int16_t rxOpCode = 0;
    int32_t dstAddr = 0;
    int32_t srcAddr = 0;
    std::array<int16_t, kRxMessageDataSize> rxData{};
};

// A decoded VKP message: unit id (-1 for a bare control character), port digit
// (-1 without one), function character, DLE transparency and the data.
struct RxVkpMessage {
    double id = 0;
    int16_t port = 0;
    int16_t func = 0;
    bool transparent = false;
    std::string data;
};

// A decoded S-record or reply record.
struct RxSRecord {
    int16_t letter = 0;
    int16_t type = 0;
    int16_t count = 0;
    int32_t address = 0;
    std::array<int16_t, kRxSRecordDataSize> data{};
};

// Where the messages of one decoder call end: for each, in the order they
// were completed, the offset in the chunk of its last character.
using MessageEnds = std::array<size_t, kRxRingSize>;

extern std::array<RxMessage, kRxTableSize> RxMessageTable;
extern std::array<RxMessageRS485, kRxTableSize> RxMessageRS485Table;
extern std::array<RxVkpMessage, kRxTableSize> RxVkpMessageTable;
extern std::array<RxSRecord, kRxTableSize> RxSRecordTable;

} // namespace zelt
