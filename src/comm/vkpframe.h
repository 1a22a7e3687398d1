// VKP frames: SOH, the station address as letters, an optional "." and port
// digit, a lower-case function letter, an optional STX and data, CR (or a DLE
// in a transparent frame), EOT and a block check that exclusive-ors every
// character from SOH to EOT except the DLEs of transparency. A bare ACK, NAK,
// DC3 or ENQ between frames is a message of its own.
#pragma once

#include "comm/rxtables.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelt {

namespace vkp {
inline constexpr char kSoh = 1;
inline constexpr char kStx = 2;
inline constexpr char kEot = 4;
inline constexpr char kEnq = 5;
inline constexpr char kAck = 6;
inline constexpr char kCr = 13;
inline constexpr char kDle = 16;
inline constexpr char kDc3 = 19;
inline constexpr char kNak = 21;
} // namespace vkp

// A VKP frame of the data for the unit id (no letters for a negative id), the
// function character and the port digit (none outside 0 to 9); the frame is
// transparent when the data hold EOT or DLE.
std::string BuildVkpFrame(const std::string& srcStr, double srcID, int16_t srcFunc, int16_t srcPort);

// The VKP decoder of one port. Completed messages go into the port's 32 slots
// of the VKP table, used as a ring; the state, a frame under way and the ring
// position carry over from chunk to chunk (the port object drops the frame
// under way when the port opens).
class VkpDecoder {
public:
    static constexpr int kRingSize = kRxRingSize;
    static constexpr size_t kMaxLetters = 8;
    static constexpr size_t kMaxData = 1025;
    using Ring = std::span<RxVkpMessage, kRxRingSize>;

    // Decodes the chunk until it ends or 32 messages are complete; `used` tells
    // how many characters were taken. A character that breaks the frame under
    // way is looked at again as the possible start of the next one; `ends`,
    // when given, tells where each message ended. The result is 0 when no
    // message was completed, else 256 x the count + the ring position of the
    // first new message.
    int16_t Decode(std::string_view chunk, size_t& used, Ring ring, MessageEnds* ends = nullptr);

    // Simulated VKP: the whole chunk is one message (id 1, port 1, the given
    // function, the chunk as data). The frame state is left as it was.
    int16_t TakeWholeChunk(std::string_view chunk, size_t& used, Ring ring, int16_t func,
                           MessageEnds* ends = nullptr);

    int16_t RingPosition() const { return ringPosition_; }
    // Abandons the frame under way; the ring is kept.
    void DropFrameUnderWay() { state_ = kIdle; }

private:
    enum State : uint8_t {
        kIdle,
        kStation,
        kPortDigit,
        kFunctionAfterDigit,
        kAfterFunction,
        kData,
        kAfterDle,
        kBlockCheck,
    };

    // Fills a message's fields but its data into the current slot and advances
    // the ring; answers the slot.
    RxVkpMessage& Store(Ring ring, double id, int16_t port, int16_t func, bool transparent);
    // Appends a run of data characters unless it would pass the limit.
    bool AppendData(std::string_view run);

    State state_ = kIdle;
    unsigned char bcc_ = 0;
    int16_t ringPosition_ = 0;
    bool transparent_ = false;
    int16_t port_ = -1;
    int16_t func_ = -1;
    std::string letters_;
    std::string data_;
};

} // namespace zelt
