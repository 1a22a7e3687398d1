// Sync/escape frames: SYNC, the length (one character, or two, high first, in
// extended-length mode), the opcode, the data and a checksum that makes the sum
// of every value after SYNC 0. Any value after SYNC that equals SYNC or ESC goes
// preceded by ESC; the ESC prefixes are neither counted nor summed. The RS-485
// form carries a destination and a source address of two characters each
// (high first) between the opcode and the data.
//
// Frames are arrays of 16-bit elements, one character value per element.
#pragma once

#include "comm/rxtables.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

namespace zelt {

// This station's RS-485 address, and the address of every station.
inline constexpr int32_t kOwnRs485Address = 65534;
inline constexpr int32_t kAllStationsAddress = 65535;

// The characters of a port's frames: their width, and the SYNC and ESC in force.
struct SyncEscFormat {
    int bits = 8;
    int mask = 255;
    int sync = 186;
    int esc = 218;
    bool extendedLength = false;
};

// The format for a port's data bits, SYNC and ESC settings and length mode.
// SYNC and ESC are the settings masked to the width; when the two are then
// equal, SYNC moves one up and ESC one down, and where that would leave the
// character range the other one moves instead, so they always differ. A width
// outside 1 to 8 (0 before a port's first opening) counts as 8.
SyncEscFormat MakeSyncEscFormat(int dataBits, int syncChar, int escChar, bool extendedLength);

// The most values (opcode, address placeholders and data) one frame carries:
// 2^bits - 2, or in extended-length mode the smaller of 2^(2 x bits) - 2 and 16383.
int MaxSyncEscMessage(const SyncEscFormat& format);

// Elements a frame of `messageLength` values needs at most (all escaped).
constexpr size_t SyncEscFrameCapacity(int messageLength)
{
    return 2 * static_cast<size_t>(messageLength + 3) + 1;
}

// Writes the frame of `message` (element 0 the opcode, then the data) into
// `frame`, cutting the message to MaxSyncEscMessage. With `rs485` set, elements
// 1 to 4 of the message are placeholders and not read: the destination address
// and this station's address go in their place. Values are framed as they are,
// without masking. Returns the number of elements written; 0, with nothing
// written, when the message is too short for its form (1 value, or 5 with
// `rs485`) or `frame` cannot hold SyncEscFrameCapacity of the message.
int BuildSyncEscFrame(const SyncEscFormat& format, std::span<int16_t> frame, std::span<const int16_t> message,
                      bool rs485, int32_t dstAddr);

// The decoder of one port's frames into its ring of 32 records (RxMessage, or
// RxMessageRS485 for the RS-485 form). Its state carries over from chunk to
// chunk, so a frame may span chunks; the port object drops the frame under way
// when the port opens.
template <typename Record>
class SyncEscDecoder {
public:
    static constexpr bool kRs485 = std::is_same_v<Record, RxMessageRS485>;
    using Ring = std::span<Record, kRxRingSize>;

    // Decodes the chunk until it ends or 32 frames are complete; `used` tells
    // how many characters were taken, and `dribble` grows by one for each
    // character outside a frame, each unescaped SYNC inside one, each ESC
    // followed by another value and each length too short for the form. The
    // result is 0 when no frame was completed, else 256 x the count + the ring
    // position of the first. A frame with a wrong checksum is dropped. `ends`,
    // when given, tells where each frame ended (its checksum).
    int16_t Decode(std::string_view chunk, size_t& used, const SyncEscFormat& format, Ring ring, size_t& dribble,
                   MessageEnds* ends = nullptr);
    // Abandons the frame under way; the ring position is kept.
    void DropFrameUnderWay() { progress_.state = kHunting; }

private:
    enum State : uint8_t { kHunting, kLength, kOpcode, kDestination, kSource, kData };

    struct Progress {
        State state = kHunting;
        bool escaped = false;
        int checksum = 0;
        int lengthCharsLeft = 0;
        int length = 0;
        int remaining = 0; // data values and checksum still to come
        int dataIndex = 0;
        int addressCharsLeft = 0;
        int32_t address = 0;
        int16_t ringPosition = 0;
    };

    static void Restart(Progress& p, const SyncEscFormat& format);
    static void StoreData(Record& record, Progress& p, int value);

    Progress progress_;
};

extern template class SyncEscDecoder<RxMessage>;
extern template class SyncEscDecoder<RxMessageRS485>;

} // namespace zelt
