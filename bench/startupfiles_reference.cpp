/*
 * Answers INI lookups by reading the whole file on every call, splitting it into lines and
 * scanning these from the top. Nothing is kept between calls. The helpers hand out views into the
 * lines' text, so the line vector has to outlive them, and results leave as string copies.
 */
#include "startupfiles_reference.h"

#include "core/textutil.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zelt::reference {

namespace {

struct Line {
    std::string text;
    std::string end;
};

// Keeps each line's text apart from its line break. "a\r\nb" gives "a" with a two-byte end, then
// start = 3 and "b" with an empty end. A break at the very end of the file adds no empty line.
std::vector<Line> SplitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t i = bytes.find_first_of("\r\n", start);
        if (i == std::string::npos) {
            lines.push_back({bytes.substr(start), ""});
            break;
        }
        size_t endLength = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(start, i - start), bytes.substr(i, endLength)});
        start = i + endLength;
    }
    return lines;
}

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringCase(Trim(a), Trim(b)); }

// Without a closing bracket the rest of the trimmed line is the name; text after the bracket is
// ignored.
bool SectionOf(const std::string& line, std::string_view& name)
{
    std::string_view t = Trim(line);
    if (!t.starts_with('[')) return false;
    t.remove_prefix(1);
    const size_t close = t.find(']');
    name = close == std::string_view::npos ? t : t.substr(0, close);
    return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". An empty key answers false,
// though both outputs have been written by then.
bool KeyOf(const std::string& line, std::string_view& key, std::string_view& value)
{
    std::string_view t = Trim(line);
    if (t.starts_with(';') || t.starts_with('[')) return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

// The first of several sections with the same name wins; keys under a later one are not reached.
long FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionOf(lines[i].text, name) && SameName(name, section)) return static_cast<long>(i);
    }
    return -1;
}

size_t SectionEnd(const std::vector<Line>& lines, size_t header)
{
    size_t i = header + 1;
    std::string_view name;
    while (i < lines.size() && !SectionOf(lines[i].text, name)) ++i;
    return i;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is repeated, not taken as a failure.
            if (errno == EINTR) continue;
            close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

} // namespace

std::string ReadProfileStringPerKey(std::string_view section, std::string_view key, std::string_view defaultText,
                                    const std::string& path)
{
    // The default is cut to 1023 characters just as a found value is.
    const std::string fallback(defaultText.substr(0, 1023));
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return fallback;
    const std::vector<Line> lines = SplitLines(bytes);
    const long header = FindSection(lines, section);
    if (header < 0) return fallback;
    const size_t end = SectionEnd(lines, static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        std::string_view k, v;
        // The first matching key decides, even with an empty value: the default stands in only
        // when no key matches.
        if (!KeyOf(lines[i].text, k, v) || !SameName(k, key)) continue;
        // Takes off one matching pair of quotes, keeping blanks inside them. The size check leaves
        // a lone quote as it is, where size() - 2 would wrap around.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        return std::string(v.substr(0, 1023));
    }
    return fallback;
}

bool HoldsAnySectionPerKey(const std::vector<std::string>& sections, const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    const std::vector<Line> lines = SplitLines(bytes);
    for (const std::string& section : sections) {
        if (FindSection(lines, section) >= 0) return true;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return keys;
    // Keys ahead of the first header are listed under an empty section name.
    std::string section;
    for (const Line& line : SplitLines(bytes)) {
        std::string_view name, key, value;
        if (SectionOf(line.text, name)) {
            section = std::string(name);
        } else if (KeyOf(line.text, key, value)) {
            keys.emplace_back(section, std::string(key));
        }
    }
    return keys;
}

} // namespace zelt::reference
