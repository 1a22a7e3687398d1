/*
 * Holds the shared transceiver records and maps board, range and point to one element of the flat
 * range table, with a null pointer for a position outside it.
 */
#include "model/transceiverrecord.h"

#include <utility>

namespace zelt {

TransceiverRecord DefaultTransceiver;
TransceiverRecord DefaultTransceiverCopy;
TransceiverRecord TransceiverParms;

int RangeTableIndex(int32_t board, int32_t range, int point)
{
    if (board < 0 || board >= kBoardCount || range < 0 || range >= kRangeCount || point < 0 || point >= kPointCount) {
        return -1;
    }
    // Board 1, range 2, point 1 gives 1 + 2 * (2 + 10 * 1) = 25.
    return board + kBoardCount * (range + kRangeCount * point);
}

const RangePoint* RangeTableEntry(const RangeTableArray& table, int32_t board, int32_t range, int point)
{
    const int index = RangeTableIndex(board, range, point);
    return index < 0 ? nullptr : &table[static_cast<size_t>(index)];
}

RangePoint* RangeTableEntry(RangeTableArray& table, int32_t board, int32_t range, int point)
{
    // Without as_const this overload would call itself without end.
    return const_cast<RangePoint*>(RangeTableEntry(std::as_const(table), board, range, point));
}

} // namespace zelt
