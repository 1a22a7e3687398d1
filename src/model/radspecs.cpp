/*
 * Holds the shared specifications table with its optional factory copy, and turns board, range and
 * point numbers into display names.
 */
#include "model/radspecs.h"

#include "model/conversions.h"

namespace zelt {

RadSpecsArray RadSpecsTable{};
std::optional<RadSpecsArray> RadSpecsDefaults;

std::string RadioRangeName(int16_t board, int16_t range)
{
    switch (board) {
    case 0: return "7204 Range " + DecimalText(range);
    case 1: return "7214 Range " + DecimalText(range);
    default: return "UnKnown";
    }
}

std::string PointName(int16_t point)
{
    switch (point) {
    // The trailing blanks bring all three names to five characters.
    case 0: return "Low  ";
    case 1: return "Mid  ";
    case 2: return "High ";
    default: return "UnKnown";
    }
}

} // namespace zelt
