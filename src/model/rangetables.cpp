/*
 * Supplies the built-in frequency points of both boards and the choice lists drawn from them.
 * InitInfo7204 and InitInfo7214 copy a constant table into a record and, in the same pass, set the
 * global enable flags. The combo functions read those flags, so a board's Init function has to run
 * before its entries can appear. The formatting functions at the end stand apart and use no shared
 * state.
 */
#include "model/rangetables.h"

#include "model/conversions.h"

namespace zelt {

std::vector<RestrictedBand> RestrictedBands;
std::array<bool, kBoardCount> BoardEnabled{};
std::array<bool, kBoardCount * kRangeCount> RangeEnabled{};

namespace {

// One range of a board in kHz (exact), with whether it is offered.
struct RangeDefault {
    bool offered;
    std::array<int32_t, kPointCount> rxKhz;
    std::array<int32_t, kPointCount> txKhz;
};

// For ranges that receive and transmit on the same three points.
constexpr RangeDefault Same(bool offered, int32_t low, int32_t mid, int32_t high)
{
    return {offered, {low, mid, high}, {low, mid, high}};
}

constexpr std::array<RangeDefault, kRangeCount> kUhfRanges = {
    Same(false, 406000, 418000, 430000),
    RangeDefault{false, {380000, 390000, 400000}, {380000, 391000, 403000}},
    Same(true, 406000, 414000, 422000),
    Same(true, 414000, 422000, 430000),
    Same(false, 435000, 443000, 451000),
    Same(true, 450000, 460000, 470000),
    Same(false, 464000, 472000, 480000),
    Same(false, 480000, 488000, 496000),
    Same(false, 496000, 504000, 512000),
    Same(false, 496000, 504000, 512000),
};

// Range 9's mid point lies outside its edges; the values stand as the board has them.
constexpr std::array<RangeDefault, kRangeCount> kVhfRanges = {
    Same(false, 132000, 141000, 150000),
    Same(false, 132000, 141000, 150000),
    Same(false, 132000, 141000, 150000),
    Same(false, 132000, 141000, 150000),
    Same(false, 132000, 141000, 150000),
    Same(false, 150000, 162000, 174000),
    Same(true, 150000, 162000, 174000),
    Same(true, 137000, 150000, 162000),
    Same(false, 150000, 162000, 174000),
    RangeDefault{false, {236450, 219000, 266450}, {215000, 251450, 245000}},
};

// The record gets the frequencies, but the enable flags are global: a call for any record changes
// what all the boxes offer at their next refill.
void InitBoard(TransceiverRecord& record, int board, const std::array<RangeDefault, kRangeCount>& ranges)
{
    BoardEnabled[board] = true;
    for (int range = 0; range < kRangeCount; ++range) {
        RangeEnabled[board + kBoardCount * range] = ranges[range].offered;
        for (int point = 0; point < kPointCount; ++point) {
            RangePoint* entry = RangeTableEntry(record.RangeTable, board, range, point);
            // The highest value, 512000 kHz, becomes 512000000 Hz and fits 32 bits.
            entry->RxHz = ranges[range].rxKhz[point] * 1000;
            entry->TxHz = ranges[range].txKhz[point] * 1000;
        }
    }
}

// Refills the box with the items whose flag is set, in ascending order, and
// selects the first item at or above the old selection's data number.
template <typename Enabled, typename Caption>
void FillChoices(ChoiceListView& combo, int count, Enabled enabled, Caption caption)
{
    // The selection is remembered by data number, since Clear drops the items and an index may
    // mean another item after the refill.
    const int oldIndex = combo.ListIndex();
    const int oldData = oldIndex >= 0 ? combo.ItemData(oldIndex) : 0;
    combo.Clear();
    // Going down and inserting at the front gives ascending order: 5, 3, 2 go in and the box reads
    // 2, 3, 5.
    for (int item = count - 1; item >= 0; --item) {
        if (enabled(item)) combo.InsertItem(0, caption(item), item);
    }
    if (oldIndex < 0 || combo.ListCount() == 0) return;
    // With items 2, 3, 5 an old selection of 4 moves to 5; an old 7 finds nothing as high and
    // stops at the last item, also 5.
    int index = 0;
    while (index < combo.ListCount() - 1 && combo.ItemData(index) < oldData) ++index;
    combo.SetListIndex(index);
}

} // namespace

const RangeTableArray& BandEdgeTable()
{
    // A reference to the live copy, so later changes to its range table show through.
    return DefaultTransceiverCopy.RangeTable;
}

bool IsRangeEnabled(int32_t board, int32_t range)
{
    // Both numbers need their own check, because a bad pair can still give a valid index: board 2,
    // range 0 would read the flag of board 0, range 1.
    if (board < 0 || board >= kBoardCount || range < 0 || range >= kRangeCount) return false;
    return RangeEnabled[board + kBoardCount * range];
}

void InitInfo7204(TransceiverRecord& record)
{
    InitBoard(record, 0, kUhfRanges);
}

void InitInfo7214(TransceiverRecord& record)
{
    InitBoard(record, 1, kVhfRanges);
}

void FillRadioBandCombo(ChoiceListView& combo)
{
    FillChoices(
        combo, kBoardCount, [](int board) { return BoardEnabled[board]; },
        [](int board) { return std::string(board == 0 ? "UHF" : "VHF"); });
}

void FillRadioRangeCombo(ChoiceListView& combo, int32_t board)
{
    FillChoices(
        combo, kRangeCount, [board](int range) { return IsRangeEnabled(board, range); },
        [](int range) { return DecimalText(range); });
}

std::string FormatMhz(int32_t hz)
{
    return FixedText(hz / 1e6, 6);
}

std::string FormatMhzUnit(int32_t hz)
{
    return FormatMhz(hz) + " MHz";
}

std::string ModemMhz(int32_t hz)
{
    // Whole megahertz and the six places of the rest, exact in integers.
    const int64_t value = hz;
    // Negating in 64 bits keeps the lowest 32-bit value from overflowing.
    const int64_t magnitude = value < 0 ? -value : value;
    std::string places = DecimalText(magnitude % 1000000);
    // The rest loses its leading zeros as a number: 406000050 leaves "50", which is filled up to
    // "000050".
    places.insert(0, 6 - places.size(), '0');
    // The sign is written separately, as a whole part of 0 cannot carry it: -500000 gives
    // "-0.500000".
    return (value < 0 ? "-" : "") + DecimalText(magnitude / 1000000) + "." + places;
}

} // namespace zelt
