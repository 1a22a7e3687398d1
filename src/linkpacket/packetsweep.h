// The packet sizes the packet test offers and the cells of a multiple test:
// one set of counters for every packet delay and packet size of the sweep.
#pragma once

#include "linkpacket/packettestengine.h"

#include <cstdint>
#include <vector>

namespace zelt {

// The delay scroll bar's range, in 0.25 s steps.
inline constexpr int16_t kPacketDelayMin = 0;
inline constexpr int16_t kPacketDelayMax = 40;

// The packet sizes for the smaller data bits of the two ports: outside
// engineering mode 4 to 256 doubling; in engineering mode 8 to 10000 (8, 16,
// 32, then 50 apart) for a single test and 8 to 8192 doubling for a multiple
// test; each list ends at the largest size of its kind that the data bits
// allow (2^d, or 2^(2d) in engineering mode, at most 10000).
std::vector<int32_t> PacketSizeList(bool singleTest, bool engineer, int dataBits);
// The size limit those data bits give (2^d, or 2^(2d) in engineering mode,
// at most 10000).
int32_t PacketSizeLimit(bool engineer, int dataBits);

// The cells of a multiple test, by delay value and packet-size index.
class PacketSweepResults {
public:
    // Every cell from the first to the last delay and size, all zero; bounds
    // in the wrong order give no cells.
    void Dimension(int16_t delayFirst, int16_t delayLast, int16_t bytesFirst, int16_t bytesLast);
    void Release() { *this = PacketSweepResults{}; }
    bool Empty() const { return cells_.empty(); }

    // The cell, or none when an index lies outside the cells.
    PacketStatistics* Cell(int32_t delay, int32_t bytesIndex);
    const PacketStatistics* Cell(int32_t delay, int32_t bytesIndex) const;

    int16_t DelayFirst() const { return delayFirst_; }
    int16_t DelayLast() const { return delayLast_; }
    int16_t BytesFirst() const { return bytesFirst_; }
    int16_t BytesLast() const { return bytesLast_; }

private:
    int16_t delayFirst_ = 0;
    int16_t delayLast_ = -1;
    int16_t bytesFirst_ = 0;
    int16_t bytesLast_ = -1;
    std::vector<PacketStatistics> cells_;
};

} // namespace zelt
