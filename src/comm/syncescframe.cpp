/*
 * Builds sync/escape frames and decodes them from a stream that may be cut anywhere. The builder
 * checks the room once, then passes each value through a writer that adds escapes and keeps the
 * running checksum. The decoder is a state machine that hunts for SYNC, reads length, opcode and
 * any addresses, then data and checksum. It fills the current ring slot as it goes and moves to
 * the next slot only when the checksum fits. Both sides need the same format, with SYNC and ESC
 * different from each other.
 */
#include "comm/syncescframe.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zelt {

SyncEscFormat MakeSyncEscFormat(int dataBits, int syncChar, int escChar, bool extendedLength)
{
    SyncEscFormat f;
    f.bits = dataBits >= 1 && dataBits <= 8 ? dataBits : 8;
    f.mask = (1 << f.bits) - 1;
    f.sync = syncChar & f.mask;
    f.esc = escChar & f.mask;
    if (f.sync == f.esc) {
        // Moving ESC below 0 or SYNC past the mask would give a value no
        // character carries: the other one moves instead.
        if (f.sync == f.mask) {
            // With 8 bits and both at 255, ESC becomes 254. Both at 0 gives SYNC 1, and both at
            // 100 gives SYNC 101 and ESC 99.
            --f.esc;
        } else if (f.esc == 0) {
            ++f.sync;
        } else {
            ++f.sync;
            --f.esc;
        }
    }
    f.extendedLength = extendedLength;
    return f;
}

int MaxSyncEscMessage(const SyncEscFormat& format)
{
    // The length sent is one more than the message, for the checksum, and must still fit its
    // characters: with 8 bits, 254 values give length 255.
    if (!format.extendedLength) return (1 << format.bits) - 2;
    return std::min((1 << (2 * format.bits)) - 2, 16383);
}

namespace {

// Writes values after SYNC with their ESC prefixes and keeps the checksum.
class FrameWriter {
public:
    FrameWriter(const SyncEscFormat& format, std::span<int16_t> frame) : f_(format), frame_(frame) {}

    void Sync() { Put(f_.sync); }
    void Emit(int value)
    {
        PutEscaped(value);
        // Subtracting modulo 2^bits makes the receiver's sum come out at 0. Opcode 5 alone with 8
        // bits sends 2, 5, 249, which add up to 256. The escape is left out because only the value
        // itself is subtracted.
        checksum_ = (checksum_ - value) & f_.mask;
    }
    void Checksum() { PutEscaped(checksum_); }
    int Written() const { return static_cast<int>(written_); }

private:
    void PutEscaped(int value)
    {
        if (value == f_.sync || value == f_.esc) Put(f_.esc);
        Put(value);
    }
    // No bounds check here: the capacity test in BuildSyncEscFrame must come before the first
    // write.
    void Put(int value) { frame_[written_++] = static_cast<int16_t>(value); }

    const SyncEscFormat& f_;
    std::span<int16_t> frame_;
    size_t written_ = 0;
    int checksum_ = 0;
};

} // namespace

int BuildSyncEscFrame(const SyncEscFormat& format, std::span<int16_t> frame, std::span<const int16_t> message,
                      bool rs485, int32_t dstAddr)
{
    const int n = static_cast<int>(std::min<size_t>(message.size(), static_cast<size_t>(MaxSyncEscMessage(format))));
    // The capacity covers two length characters, the message and the checksum, all escaped, plus
    // SYNC. An RS-485 message needs the opcode and four address placeholders.
    if (n < (rs485 ? 5 : 1) || frame.size() < SyncEscFrameCapacity(n)) return 0;

    FrameWriter out(format, frame);
    out.Sync();
    const int length = n + 1;
    if (format.extendedLength) {
        out.Emit((length >> format.bits) & format.mask);
        out.Emit(length & format.mask);
    } else {
        out.Emit(length);
    }
    out.Emit(message[0]);
    int first = 1;
    if (rs485) {
        out.Emit((dstAddr / 256) & 255);
        out.Emit(dstAddr & 255);
        out.Emit((kOwnRs485Address >> 8) & 255);
        out.Emit(kOwnRs485Address & 255);
        first = 5;
    }
    for (int i = first; i < n; ++i) out.Emit(message[static_cast<size_t>(i)]);
    out.Checksum();
    return out.Written();
}

// Called just after a SYNC was taken. Data index and address are not reset here but when the
// opcode arrives.
template <typename Record>
void SyncEscDecoder<Record>::Restart(Progress& p, const SyncEscFormat& format)
{
    p.escaped = false;
    p.checksum = 0;
    p.length = 0;
    p.lengthCharsLeft = format.extendedLength ? 2 : 1;
    p.state = kLength;
}

template <typename Record>
void SyncEscDecoder<Record>::StoreData(Record& record, Progress& p, int value)
{
    // Values beyond the record's room are counted, not stored.
    if (p.dataIndex < kRxMessageDataSize) record.rxData[static_cast<size_t>(p.dataIndex)] = static_cast<int16_t>(value);
    ++p.dataIndex;
}

template <typename Record>
int16_t SyncEscDecoder<Record>::Decode(std::string_view chunk, size_t& used, const SyncEscFormat& format, Ring ring,
                                       size_t& dribble, MessageEnds* ends)
{
    // The length counts opcode, addresses, data and checksum.
    constexpr int kShortestFrame = kRs485 ? 6 : 2;
    // Unsigned, so that characters above 127 compare equal to SYNC and ESC instead of turning
    // negative.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(chunk.data());
    const size_t size = chunk.size();
    const int sync = format.sync;
    const int esc = format.esc;
    const int mask = format.mask;
    // A working copy, so that the stores into the ring leave it in registers.
    Progress p = progress_;
    const int16_t first = p.ringPosition;
    int done = 0;
    size_t lost = 0;
    size_t i = 0;
    // Stopping at 32 keeps one call from overwriting its own records or running past `ends`; the
    // caller finds the rest of the chunk from `used`.
    while (i < size && done < kRxRingSize) {
        if (p.state == kHunting) {
            // Everything before the next SYNC lies outside a frame.
            const void* found = std::memchr(bytes + i, sync, size - i);
            const size_t at =
                found != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(found) - bytes) : size;
            lost += at - i;
            i = at;
            if (i == size) break;
            Restart(p, format);
            ++i;
            continue;
        }
        // The slot is written while its frame is still under way, so it can hold part of a frame
        // that is later dropped.
        Record& record = ring[static_cast<size_t>(p.ringPosition)];
        if (p.state == kData && !p.escaped) {
            // The run of plain data values ahead of the checksum.
            int sum = p.checksum;
            // Stops with one value to go, as the checksum must take the path below that ends the
            // frame. SYNC and ESC are left to that path too.
            while (p.remaining > 1 && i < size) {
                const int ch = bytes[i];
                if (ch == sync || ch == esc) break;
                sum += ch;
                StoreData(record, p, ch);
                --p.remaining;
                ++i;
            }
            p.checksum = sum & mask;
            // The run may have used up the chunk, and the next read would then pass its end.
            if (i == size) break;
        }
        const int ch = bytes[i++];
        if (!p.escaped) {
            if (ch == esc) {
                p.escaped = true;
                continue;
            }
            if (ch == sync) {
                ++lost;
                // An unescaped SYNC is a frame start in any state, so the broken frame is given up
                // and the new one is not missed.
                Restart(p, format);
                continue;
            }
        } else if (ch != sync && ch != esc) {
            ++lost;
            p.escaped = false;
            p.state = kHunting;
            continue;
        }
        p.escaped = false;
        // Takes in every value after SYNC, the checksum included; ESC prefixes have already left
        // the loop above.
        p.checksum = (p.checksum + ch) & mask;
        switch (p.state) {
        case kLength: {
            // The high character weighs 2^bits; a step that would take the
            // length past 16 bits is skipped.
            --p.lengthCharsLeft;
            // In extended mode with 8 bits, the characters 1 and 44 give 256 + 44 = 300.
            const int step = p.lengthCharsLeft > 0 ? ch << format.bits : ch;
            if (p.length + step <= std::numeric_limits<int16_t>::max()) p.length += step;
            if (p.lengthCharsLeft > 0) break;
            if (p.length < kShortestFrame) {
                ++lost;
                p.state = kHunting;
                break;
            }
            record.rxLength = static_cast<int16_t>(p.length - kShortestFrame);
            // One more than the data count, for the checksum: a plain frame of length 10 has
            // rxLength 8 and 9 values to come.
            p.remaining = p.length - kShortestFrame + 1;
            p.state = kOpcode;
            break;
        }
        case kOpcode:
            record.rxOpCode = static_cast<int16_t>(ch);
            p.dataIndex = 0;
            p.address = 0;
            p.addressCharsLeft = 2;
            p.state = kRs485 ? kDestination : kData;
            break;
        case kDestination:
        case kSource:
            // High character first: 255 and 254 give 65280 + 254 = 65534.
            p.address += --p.addressCharsLeft > 0 ? ch * 256 : ch;
            if (p.addressCharsLeft > 0) break;
            // RxMessage has no address fields, so this must not be compiled for it.
            if constexpr (kRs485) {
                if (p.state == kDestination) {
                    record.dstAddr = p.address;
                    p.state = kSource;
                } else {
                    record.srcAddr = p.address;
                    p.state = kData;
                }
            }
            p.address = 0;
            p.addressCharsLeft = 2;
            break;
        case kData:
            // Reached by escaped data values and by the checksum; plain data was taken by the run
            // above.
            if (--p.remaining > 0) {
                StoreData(record, p, ch);
                break;
            }
            // On a wrong sum the ring position stays, and the next frame reuses the slot.
            if (p.checksum == 0) {
                p.ringPosition = static_cast<int16_t>((p.ringPosition + 1) & (kRxRingSize - 1));
                if (ends != nullptr) (*ends)[static_cast<size_t>(done)] = i - 1;
                ++done;
            }
            p.state = kHunting;
            break;
        default:
            p.state = kHunting;
            break;
        }
    }
    progress_ = p;
    dribble += lost;
    used = i;
    // Two frames starting at slot 30 return 2 * 256 + 30 = 542. The position stays below 32, so
    // the two parts never mix.
    return done == 0 ? int16_t{0} : static_cast<int16_t>(256 * done + first);
}

// The member bodies are visible only here, and the header declares these instances extern, so a
// further record type needs its own line.
template class SyncEscDecoder<RxMessage>;
template class SyncEscDecoder<RxMessageRS485>;

} // namespace zelt
