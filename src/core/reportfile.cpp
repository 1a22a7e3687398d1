/*
 * Writes report bytes through C stdio in binary mode and builds the reports' time and date texts
 * from zero-padded numbers.
 */
#include "core/reportfile.h"

#include <charconv>
#include <cstdio>

namespace zelt {

namespace {

// The value with leading zeros to the width (negative values are never
// given; a wider value is written whole).
std::string Digits(int32_t value, size_t width)
{
    // An int32_t takes at most 11 characters, so the conversion always fits.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

bool WriteWithMode(const std::string& path, std::string_view bytes, const char* mode)
{
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) return false;
    // An empty block skips fwrite, but the file has been opened by then: "wb" has emptied it and
    // "ab" has created it if missing.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may only reach the file here, so a failed close counts as a failed write. It
    // runs after a short write too, which releases the handle.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace

bool AppendToFile(const std::string& path, std::string_view bytes) { return WriteWithMode(path, bytes, "ab"); }

bool WriteReportFile(const std::string& path, std::string_view bytes, ReportWriteMode mode)
{
    return WriteWithMode(path, bytes, mode == ReportWriteMode::Append ? "ab" : "wb");
}

std::string ReportTimeText(const LocalDateTime& moment)
{
    return Digits(moment.Hour, 2) + ":" + Digits(moment.Minute, 2) + ":" + Digits(moment.Second, 2);
}

std::string ReportDateText(const LocalDateTime& moment)
{
    return Digits(moment.Month, 2) + "/" + Digits(moment.Day, 2) + "/" + Digits(moment.Year, 4);
}

std::string ReportTimeStamp(const LocalDateTime& moment)
{
    return ReportTimeText(moment) + "  " + ReportDateText(moment);
}

} // namespace zelt
