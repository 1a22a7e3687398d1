// The INI layer:
// - every key of a fuzzed file reads as a value of at most 1023 characters
//   without a line break (the layer's promise that KeyReader::Has builds on);
// - a write of a fuzzed value (or of a section's fuzzed entries) is either
//   refused, leaving the file byte for byte as it was, or reads back as the
//   value, the way the layer reads any value: cut at its first NUL, without
//   the blanks around it and one pair of enclosing quotes, and cut to 1023
//   characters; the write is refused exactly when a name or value could not
//   be read back; and every other key of the file reads as before.
//
// Input: a mode byte (bit 0: write a section), the section name (a length
// byte, then the bytes), the key (the same), the value or section entries (a
// 2-byte length, then the bytes), then the file's contents.
#include "core/profile.h"
#include "fuzzsupport.h"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

const std::string kMissing = "\n"; // no value read holds a line break

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool SameName(std::string_view a, std::string_view b)
{
    a = Trim(a);
    b = Trim(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

bool HasLineBreak(std::string_view t) { return t.find_first_of("\r\n") != std::string_view::npos; }

// What reading a written value gives back.
std::string ReadForm(std::string_view value)
{
    std::string_view v = Trim(value.substr(0, value.find('\0')));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    return std::string(v.substr(0, kProfileValueLimit));
}

bool GoodSection(std::string_view s)
{
    return !Trim(s).empty() && !HasLineBreak(s) && s.find(']') == std::string_view::npos;
}

bool GoodKey(std::string_view k)
{
    const std::string_view t = Trim(k);
    return !t.empty() && !HasLineBreak(k) && k.find('=') == std::string_view::npos && t.front() != '[' &&
           t.front() != ';';
}

std::string FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Up to 16 section and key names the file seems to hold, to read before and
// after the write.
std::vector<std::pair<std::string, std::string>> NamesIn(std::string_view file)
{
    std::vector<std::pair<std::string, std::string>> names;
    std::string section;
    size_t start = 0;
    while (start <= file.size() && names.size() < 16) {
        size_t end = file.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = file.size();
        const std::string_view line = Trim(file.substr(start, end - start));
        if (!line.empty() && line.front() == '[') {
            section = std::string(line.substr(1, line.find(']') == std::string_view::npos ? line.npos : line.find(']') - 1));
        } else if (const size_t eq = line.find('='); eq != std::string_view::npos && eq > 0) {
            names.emplace_back(section, std::string(line.substr(0, eq)));
        }
        start = end + 1;
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Whatever the input, the layer's parsed copies go when it ends.
    const zelt::fuzz::ParsedFilesDroppedAtEnd dropParsed;
    InputReader in(data, size);
    const bool sectionWrite = (in.Byte() & 1) != 0;
    const std::string section(in.Take(in.Byte()));
    const std::string key(in.Take(in.Byte()));
    const std::string value(in.Take(in.Word()));
    const std::string file(in.Rest());

    const std::string path = WriteScratchFile("profile.ini", file);
    const auto names = NamesIn(file);
    std::vector<std::string> before;
    for (const auto& [s, k] : names) {
        const std::string v = ReadProfileString(s, k, kMissing, path);
        FUZZ_CHECK(v == kMissing || (!HasLineBreak(v) && v.size() <= kProfileValueLimit));
        before.push_back(v);
    }
    const std::string read = ReadProfileString(section, key, kMissing, path);
    FUZZ_CHECK(read == kMissing || (!HasLineBreak(read) && read.size() <= kProfileValueLimit));

    if (!sectionWrite) {
        const bool good = GoodSection(section) && GoodKey(key) && !HasLineBreak(value.substr(0, value.find('\0')));
        const bool written = WriteProfileString(section, key, value, path);
        FUZZ_CHECK(written == good);
        if (!written) {
            FUZZ_CHECK(FileBytes(path) == file);
            return 0;
        }
        FUZZ_CHECK(ReadProfileString(section, key, kMissing, path) == ReadForm(value));
        for (size_t i = 0; i < names.size(); ++i) {
            if (SameName(names[i].first, section) && SameName(names[i].second, key)) continue;
            FUZZ_CHECK(ReadProfileString(names[i].first, names[i].second, kMissing, path) == before[i]);
        }
        return 0;
    }

    // The entries up to the first empty one (two NULs in a row end the data).
    std::vector<std::string_view> entries;
    bool good = GoodSection(section);
    for (size_t start = 0; start < value.size();) {
        size_t nul = value.find('\0', start);
        if (nul == std::string::npos) nul = value.size();
        const std::string_view entry = std::string_view(value).substr(start, nul - start);
        if (entry.empty()) break;
        if (HasLineBreak(entry) || Trim(entry).starts_with('[')) good = false;
        entries.push_back(entry);
        start = nul + 1;
    }
    const bool written = WriteProfileSection(section, value, path);
    FUZZ_CHECK(written == good);
    if (!written) {
        FUZZ_CHECK(FileBytes(path) == file);
        return 0;
    }
    // Each key of the entries reads as its first entry's value.
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string_view line = Trim(entries[i]);
        const size_t eq = line.find('=');
        if (line.starts_with(';') || eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) continue;
        const std::string_view k = Trim(line.substr(0, eq));
        bool first = true;
        for (size_t j = 0; j < i && first; ++j) {
            const std::string_view other = Trim(entries[j]);
            const size_t e = other.find('=');
            if (!other.starts_with(';') && e != std::string_view::npos && SameName(other.substr(0, e), k)) first = false;
        }
        if (first) FUZZ_CHECK(ReadProfileString(section, k, kMissing, path) == ReadForm(line.substr(eq + 1)));
    }
    // Keys of other sections read as before.
    for (size_t i = 0; i < names.size(); ++i) {
        if (SameName(names[i].first, section)) continue;
        FUZZ_CHECK(ReadProfileString(names[i].first, names[i].second, kMissing, path) == before[i]);
    }
    return 0;
}
