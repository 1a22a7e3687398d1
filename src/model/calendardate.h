// A calendar date without a time of day, as the older parameter files keep it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

// All zero: no date.
struct CalendarDate {
    int16_t Year = 0;
    int16_t Month = 0; // 1..12
    int16_t Day = 0;   // 1..31

    bool operator==(const CalendarDate&) const = default;
};

bool IsValidDate(const CalendarDate& date);

// A date as the user's PC writes short dates: three numbers separated by "/",
// "-" or "." in the locale's order (LocaleDateOrder), or year first whenever
// the first number has four digits ("2001-03-12"). A two-digit year means
// 1930..2029. A time of day may follow after a blank ("10:22:05 AM") and is
// ignored. Returns false, leaving the date alone, for text that is no valid date.
bool ReadLocaleDate(std::string_view text, CalendarDate& date);

// "yyyy-mm-dd", which ReadLocaleDate reads back under every locale; the empty
// text for a date that is not valid.
std::string IsoDateText(const CalendarDate& date);

} // namespace zelt
