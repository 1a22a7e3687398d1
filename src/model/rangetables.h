// The radio boards and their frequency ranges: the range tables, band edges,
// restricted bands, which boards and ranges the choice boxes offer, and how a
// frequency is shown in megahertz.
#pragma once

#include "model/choicelist.h"
#include "model/transceiverrecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zelt {

// The band edges of every board and range: the range table of the start-up
// defaults' copy (point 0 low edge, point 2 high edge).
const RangeTableArray& BandEdgeTable();

// A band in which no channel may lie (edges included), and the distance a
// corrected frequency keeps from it.
struct RestrictedBand {
    int32_t LowHz = 0;
    int32_t HighHz = 0;
    int32_t MarginHz = 0;

    bool operator==(const RestrictedBand&) const = default;
};

extern std::vector<RestrictedBand> RestrictedBands;

// Which boards the band boxes offer, and which ranges of a board the range
// boxes offer (element board + 2 x range).
extern std::array<bool, kBoardCount> BoardEnabled;
extern std::array<bool, kBoardCount * kRangeCount> RangeEnabled;
bool IsRangeEnabled(int32_t board, int32_t range);

// Fill the frequency points of one board into the record's range table and
// set that board's enable flags (UHF: ranges 2, 3, 5; VHF: ranges 6, 7).
void InitInfo7204(TransceiverRecord& record);
void InitInfo7214(TransceiverRecord& record);

// Refill a choice box with the enabled boards ("UHF", "VHF") or the enabled
// ranges of a board ("0".."9"), keeping the nearest selection: the first item
// at or above the old one, else the last item; no selection stays none.
void FillRadioBandCombo(ChoiceListView& combo);
void FillRadioRangeCombo(ChoiceListView& combo, int32_t board);

// Hertz as megahertz with the patterns "##0.000000" and "##0.000000 MHz", in
// the locale's form (406100000 -> "406.100000", "406.100000 MHz").
std::string FormatMhz(int32_t hz);
std::string FormatMhzUnit(int32_t hz);
// The same pattern as the modem reads it: "." as the separator whatever the
// locale (406100000 -> "406.100000"), for the frequencies of its commands.
std::string ModemMhz(int32_t hz);

} // namespace zelt
