// The sync/escape target, for the plain and the RS-485 form alike:
// - a stream decoded as one chunk and cut into pieces gives the same frames
//   and the same dribble count, and every piece is taken whole;
// - the stream's bytes, masked to the width, built into a frame and decoded
//   again give back the message.
//
// Input: data bits, SYNC, ESC, a flag byte (bit 0: extended length), the
// destination address (4 bytes), the cut plan, then the stream.
#pragma once

#include "comm/rxtables.h"
#include "comm/syncescframe.h"
#include "fuzzsupport.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zelt::fuzz {

struct DecodedFrame {
    int16_t length = 0;
    int16_t opcode = 0;
    int32_t dst = 0;
    int32_t src = 0;
    std::vector<int16_t> data; // the values the record holds

    bool operator==(const DecodedFrame&) const = default;
};

template <typename Record>
DecodedFrame Copy(const Record& r)
{
    DecodedFrame f;
    f.length = r.rxLength;
    f.opcode = r.rxOpCode;
    if constexpr (SyncEscDecoder<Record>::kRs485) {
        f.dst = r.dstAddr;
        f.src = r.srcAddr;
    }
    const size_t held = static_cast<size_t>(std::clamp<int>(r.rxLength, 0, kRxMessageDataSize));
    f.data.assign(r.rxData.begin(), r.rxData.begin() + static_cast<std::ptrdiff_t>(held));
    return f;
}

// Feeds a chunk the way the port does: after each batch, the rest again.
template <typename Record>
void Feed(SyncEscDecoder<Record>& decoder, std::span<Record, kRxRingSize> ring, const SyncEscFormat& format,
          std::string_view chunk, std::vector<DecodedFrame>& out, size_t& dribble)
{
    size_t offset = 0;
    while (offset < chunk.size()) {
        size_t used = 0;
        MessageEnds ends{};
        const int16_t result = decoder.Decode(chunk.substr(offset), used, format, ring, dribble, &ends);
        const int count = result >> 8;
        const int first = result & 255;
        FUZZ_CHECK(result >= 0 && count <= kRxRingSize && first < kRxRingSize);
        FUZZ_CHECK(count > 0 || result == 0);
        for (int k = 0; k < count; ++k) out.push_back(Copy(ring[static_cast<size_t>((first + k) & (kRxRingSize - 1))]));
        // A chunk the decoder left untouched would be lost to the port.
        FUZZ_CHECK(used > 0 && used <= chunk.size() - offset);
        CheckEnds(ends, count, used);
        offset += used;
    }
}

template <typename Record>
int RunSyncEscTarget(const uint8_t* data, size_t size)
{
    constexpr bool kRs485 = SyncEscDecoder<Record>::kRs485;
    // Each ring holds 32 records of some 20 KiB: kept for the whole run. A
    // record is only read back after the decoder completed it, so what an
    // earlier input left in the rings does not matter.
    static std::array<Record, kRxRingSize> wholeRing;
    static std::array<Record, kRxRingSize> piecesRing;

    InputReader in(data, size);
    const int bits = in.Byte() % 10; // 0 and 9 stand for 8
    const int sync = in.Byte();
    const int esc = in.Byte();
    const bool extended = (in.Byte() & 1) != 0;
    const auto dstAddr = static_cast<int32_t>(in.Long());
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();
    const SyncEscFormat format = MakeSyncEscFormat(bits, sync, esc, extended);
    FUZZ_CHECK(format.sync != format.esc && format.sync >= 0 && format.sync <= format.mask && format.esc >= 0 &&
               format.esc <= format.mask);

    // Whole and in pieces.
    {
        std::vector<DecodedFrame> whole, pieces;
        size_t wholeDribble = 0, piecesDribble = 0;
        SyncEscDecoder<Record> a, b;
        Feed<Record>(a, wholeRing, format, stream, whole, wholeDribble);
        for (std::string_view piece : Pieces(stream, plan)) Feed<Record>(b, piecesRing, format, piece, pieces, piecesDribble);
        FUZZ_CHECK(whole == pieces);
        FUZZ_CHECK(wholeDribble == piecesDribble);
    }

    // Built and decoded again.
    {
        const int most = MaxSyncEscMessage(format);
        std::vector<int16_t> message;
        for (size_t i = 0; i < stream.size() && message.size() < static_cast<size_t>(most) + 2; ++i) {
            message.push_back(static_cast<int16_t>(static_cast<uint8_t>(stream[i]) & format.mask));
        }
        const int n = std::min(static_cast<int>(message.size()), most);
        const int head = kRs485 ? 5 : 1;
        // Exactly the room the builder asks for, so that a write past it is caught.
        std::vector<int16_t> frame(SyncEscFrameCapacity(n));
        const int written = BuildSyncEscFrame(format, frame, message, kRs485, dstAddr);
        if (n < head) {
            FUZZ_CHECK(written == 0);
            return 0;
        }
        FUZZ_CHECK(written > 0 && static_cast<size_t>(written) <= frame.size());
        // One element short of the room: refused, nothing written.
        std::vector<int16_t> tooSmall(frame.size() - 1, -7);
        FUZZ_CHECK(BuildSyncEscFrame(format, tooSmall, message, kRs485, dstAddr) == 0);
        FUZZ_CHECK(std::all_of(tooSmall.begin(), tooSmall.end(), [](int16_t v) { return v == -7; }));

        std::string bytes;
        for (int k = 0; k < written; ++k) {
            const int16_t v = frame[static_cast<size_t>(k)];
            FUZZ_CHECK(v >= 0 && v <= 255);
            bytes += static_cast<char>(v);
        }
        std::vector<DecodedFrame> decoded;
        size_t dribble = 0;
        SyncEscDecoder<Record> decoder;
        Feed<Record>(decoder, wholeRing, format, bytes, decoded, dribble);
        FUZZ_CHECK(decoded.size() == 1);
        FUZZ_CHECK(dribble == 0);

        DecodedFrame expected;
        expected.length = static_cast<int16_t>(n - head);
        expected.opcode = message[0];
        if constexpr (kRs485) {
            expected.dst = ((dstAddr / 256) & 255) * 256 + (dstAddr & 255);
            expected.src = kOwnRs485Address;
        }
        const int held = std::min(n - head, kRxMessageDataSize);
        expected.data.assign(message.begin() + head, message.begin() + head + held);
        FUZZ_CHECK(decoded[0] == expected);
    }
    return 0;
}

} // namespace zelt::fuzz
