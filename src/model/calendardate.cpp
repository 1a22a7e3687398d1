/*
 * Turns date text into a calendar date and back, accepting only dates that exist in the calendar.
 * Reading splits off a time of day at the first blank, cuts the rest into three digit groups,
 * assigns them to year, month and day by an order string, and applies the same validity check that
 * writing uses. The caller's date is set as the last step, so a failed read leaves it untouched.
 */
#include "model/calendardate.h"

#include "core/localeinfo.h"
#include "core/textutil.h"
#include "model/conversions.h"

#include <array>

namespace zelt {

namespace {

// One to maxDigits decimal digits.
bool ReadDigits(std::string_view text, size_t maxDigits, int& value)
{
    // The callers allow at most 4 digits, so the sum below cannot overflow an int.
    if (text.empty() || text.size() > maxDigits) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "h:mm" or "h:mm:ss", with an optional "AM" or "PM" (any case) after it.
bool IsTimeOfDay(std::string_view text)
{
    text = TrimBlanks(text);
    if (text.size() >= 2) {
        const std::string_view suffix = text.substr(text.size() - 2);
        if (SameTextIgnoringCase(suffix, "AM") || SameTextIgnoringCase(suffix, "PM")) {
            text = TrimBlanks(text.substr(0, text.size() - 2));
        }
    }
    int groups = 0;
    while (true) {
        const size_t colon = text.find(':');
        int value = 0;
        // Without a further colon the whole rest is the last group. A trailing colon leaves an
        // empty group, which ReadDigits refuses.
        if (!ReadDigits(text.substr(0, colon), 2, value)) return false;
        ++groups;
        if (colon == std::string_view::npos) break;
        text.remove_prefix(colon + 1);
    }
    return groups == 2 || groups == 3;
}

// The month must be 1..12, since it indexes the table; IsValidDate tests it first.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool IsValidDate(const CalendarDate& date)
{
    return date.Year >= 100 && date.Year <= 9999 && date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
           date.Day <= DaysInMonth(date.Year, date.Month);
}

bool ReadLocaleDate(std::string_view text, CalendarDate& date)
{
    text = TrimBlanks(text);
    const size_t blank = text.find(' ');
    if (blank != std::string_view::npos && !IsTimeOfDay(text.substr(blank + 1))) return false;
    const std::string_view datePart = text.substr(0, blank);

    std::array<std::string_view, 3> parts;
    size_t count = 0;
    size_t start = 0;
    char separator = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // part: "3/12/2001" gives "3", "12" and "2001". An empty part, as in "3//2001", is stored here
    // and refused by ReadDigits below.
    for (size_t i = 0; i <= datePart.size(); ++i) {
        if (i < datePart.size() && datePart[i] >= '0' && datePart[i] <= '9') continue;
        if (i < datePart.size()) {
            const char c = datePart[i];
            if (c != '/' && c != '-' && c != '.') return false;
            if (separator != 0 && c != separator) return false;
            separator = c;
        }
        if (count == parts.size()) return false;
        parts[count++] = datePart.substr(start, i - start);
        start = i + 1;
    }
    if (count != parts.size()) return false;

    const std::string order = parts[0].size() == 4 ? std::string("YMD") : LocaleDateOrder();
    int year = 0, month = 0, day = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string_view part = parts[k];
        switch (order[k]) {
        case 'Y':
            // The size test is needed because ReadDigits alone would also take a year of one or
            // three digits.
            if ((part.size() != 2 && part.size() != 4) || !ReadDigits(part, 4, year)) return false;
            // 29 becomes 2029, 30 becomes 1930.
            if (part.size() == 2) year += year < 30 ? 2000 : 1900;
            break;
        case 'M':
            if (!ReadDigits(part, 2, month)) return false;
            break;
        default:
            if (!ReadDigits(part, 2, day)) return false;
            break;
        }
    }
    const CalendarDate read{static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day)};
    if (!IsValidDate(read)) return false;
    date = read;
    return true;
}

std::string IsoDateText(const CalendarDate& date)
{
    if (!IsValidDate(date)) return {};
    auto two = [](int v) { return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10); };
    std::string year = DecimalText(date.Year);
    // A valid year has three or four digits, so the count is 1 or 0: 476 becomes "0476". Four
    // digits make ReadLocaleDate take the year first.
    year.insert(0, 4 - year.size(), '0');
    return year + "-" + two(date.Month) + "-" + two(date.Day);
}

} // namespace zelt
