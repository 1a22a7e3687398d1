/*
 * Builds the list of packet sizes that the data bits allow and keeps the counters of a sweep in
 * one flat vector. Dimension must set the bounds before Cell finds anything; until then, and after
 * bounds in the wrong order, Cell returns null.
 */
#include "linkpacket/packetsweep.h"

#include <algorithm>

namespace zelt {

int32_t PacketSizeLimit(bool engineer, int dataBits)
{
    // The clamp to 30 keeps the shift within int32_t. 8 data bits give 256, and in engineering
    // mode 65536, cut to 10000.
    const int bits = std::clamp(engineer ? 2 * dataBits : dataBits, 0, 30);
    return std::min<int32_t>(int32_t{1} << bits, 10000);
}

std::vector<int32_t> PacketSizeList(bool singleTest, bool engineer, int dataBits)
{
    const bool fifties = engineer && singleTest;
    const int32_t first = engineer ? 8 : 4;
    int32_t last = !engineer ? 256 : (singleTest ? 10000 : 8192);
    // The limit cut down to a size of the list's kind.
    int32_t limit = PacketSizeLimit(engineer, dataBits);
    if (!fifties) {
        int32_t power = 1;
        while (power * 2 <= limit) power *= 2;
        // 10000 comes down to 8192 here; in the branches below 4096 becomes 4000.
        limit = power;
    } else if (limit < 100) {
        limit -= limit % 10;
    } else if (limit >= 1000) {
        limit -= limit % 1000;
    } else {
        limit -= limit % 50;
    }
    last = std::min(last, limit);
    std::vector<int32_t> sizes;
    for (int32_t size = first; size <= last;) {
        sizes.push_back(size);
        if (fifties && size >= 32) {
            // From 32 on the next multiple of 50 follows: 32 + 50 = 82 becomes 50, then 100, 150.
            size += 50;
            size -= size % 50;
        } else {
            size *= 2;
        }
    }
    return sizes;
}

void PacketSweepResults::Dimension(int16_t delayFirst, int16_t delayLast, int16_t bytesFirst, int16_t bytesLast)
{
    cells_.clear();
    delayFirst_ = delayFirst;
    delayLast_ = delayLast;
    bytesFirst_ = bytesFirst;
    bytesLast_ = bytesLast;
    if (delayLast < delayFirst || bytesLast < bytesFirst) return;
    const size_t delays = static_cast<size_t>(delayLast - delayFirst + 1);
    const size_t sizes = static_cast<size_t>(bytesLast - bytesFirst + 1);
    cells_.assign(delays * sizes, PacketStatistics{});
}

const PacketStatistics* PacketSweepResults::Cell(int32_t delay, int32_t bytesIndex) const
{
    if (cells_.empty() || delay < delayFirst_ || delay > delayLast_ || bytesIndex < bytesFirst_ ||
        bytesIndex > bytesLast_)
        return nullptr;
    const auto sizes = static_cast<size_t>(bytesLast_ - bytesFirst_ + 1);
    // One row per delay, one column per size; the bounds test above keeps both differences from
    // going negative.
    return &cells_[static_cast<size_t>(delay - delayFirst_) * sizes + static_cast<size_t>(bytesIndex - bytesFirst_)];
}

PacketStatistics* PacketSweepResults::Cell(int32_t delay, int32_t bytesIndex)
{
    // The cast is allowed because this overload runs only on a non-const object.
    return const_cast<PacketStatistics*>(static_cast<const PacketSweepResults*>(this)->Cell(delay, bytesIndex));
}

} // namespace zelt
