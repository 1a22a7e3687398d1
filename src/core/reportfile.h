// Plain-text report files: written anew or extended by one block per save,
// with the time stamps the reports carry.
#pragma once

#include "core/wallclock.h"

#include <string>
#include <string_view>

namespace zelt {

// Appends the bytes to the file, creating it when it is missing; false when
// the file could not be opened or written whole.
bool AppendToFile(const std::string& path, std::string_view bytes);

// How a save reaches its file.
enum class ReportWriteMode {
    Replace, // a new file, or an existing one emptied first
    Append,  // added at the end (a missing file is created)
};

// Writes the bytes as the mode says; false when the file could not be opened
// or written whole.
bool WriteReportFile(const std::string& path, std::string_view bytes, ReportWriteMode mode);

// "hh:mm:ss" on the 24-hour clock.
std::string ReportTimeText(const LocalDateTime& moment);
// "mm/dd/yyyy".
std::string ReportDateText(const LocalDateTime& moment);
// "hh:mm:ss  mm/dd/yyyy": the time, two blanks and the date.
std::string ReportTimeStamp(const LocalDateTime& moment);

} // namespace zelt
