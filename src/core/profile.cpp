#include "core/profile.h"

#include "core/appfolders.h"
#include "core/filesave.h"
#include "core/nextofchars.h"
#include "core/textutil.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelt {

namespace {

using Line = ProfileLine;

// The line breaks (CR or LF) of a text, found from left to right.
NextOfChars<2> LineBreaks(std::string_view text) { return {text, {'\r', '\n'}}; }

std::vector<Line> SplitLines(const std::string& bytes)
{
    std::vector<Line> lines;
    NextOfChars<2> breaks = LineBreaks(bytes);
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t i = breaks.From(start);
        if (i == bytes.size()) {
            lines.push_back({bytes.substr(start), ""});
            break;
        }
        size_t endLength = (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        lines.push_back({bytes.substr(start, i - start), bytes.substr(i, endLength)});
        start = i + endLength;
    }
    return lines;
}

// The file's text, in a buffer kept from save to save (the layer is used
// from one thread).
const std::string& JoinLines(const std::vector<Line>& lines)
{
    static std::string out;
    size_t size = 0;
    for (const Line& l : lines) size += l.text.size() + l.end.size();
    out.clear();
    out.reserve(size);
    for (const Line& l : lines) out.append(l.text).append(l.end);
    return out;
}

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringCase(Trim(a), Trim(b)); }

// A hash of a name as SameName compares it (blanks around it dropped, ASCII
// case folded): names that match hash alike, so a lookup compares the text of
// only the names whose hash is the one it seeks.
uint64_t NameHash(std::string_view name)
{
    uint64_t h = 14695981039346656037ULL;
    for (const char c : Trim(name)) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        h = (h ^ static_cast<unsigned char>(upper)) * 1099511628211ULL;
    }
    return h;
}

// The section name of a "[section]" line.
bool SectionOf(std::string_view line, std::string_view& name)
{
    std::string_view t = Trim(line);
    if (!t.starts_with('[')) return false;
    t.remove_prefix(1);
    const size_t close = t.find(']');
    name = close == std::string_view::npos ? t : t.substr(0, close);
    return true;
}

// The key and raw value of a "key=value" line (comments and other lines: false).
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view t = Trim(line);
    if (t.starts_with(';') || t.starts_with('[')) return false;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

// Index of the first line of the first matching section's header, or -1.
long FindSection(const std::vector<Line>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionOf(lines[i].text, name) && SameName(name, section)) return static_cast<long>(i);
    }
    return -1;
}

// One past the last line of the section whose header is at index header.
size_t SectionEnd(const std::vector<Line>& lines, size_t header)
{
    size_t i = header + 1;
    std::string_view name;
    while (i < lines.size() && !SectionOf(lines[i].text, name)) ++i;
    return i;
}

// (Two searches for one character each: find_first_of looks up the set for
// every character of the text.)
bool HasLineBreak(std::string_view t)
{
    return t.find('\r') != std::string_view::npos || t.find('\n') != std::string_view::npos;
}

bool SafeSectionName(std::string_view section)
{
    return !Trim(section).empty() && !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

// A key that reads back as itself: no line break, no "=", and not a section or comment line.
bool SafeKey(std::string_view key)
{
    const std::string_view t = Trim(key);
    return !t.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && !t.starts_with('[') &&
           !t.starts_with(';');
}

// A new "key=value" line.
std::string KeyLineText(std::string_view key, std::string_view value)
{
    const std::string_view k = Trim(key);
    std::string text;
    text.reserve(k.size() + 1 + value.size());
    text.append(k).append(1, '=').append(value);
    return text;
}

enum class ReadResult { Ok, Missing, Failed, Refused };

bool IsMissingError(int error) { return error == ENOENT || error == ENOTDIR; }

// Why a file that is there is not read ("" when it is read).
std::string RefusalReason(const struct stat& st)
{
    if (!S_ISREG(st.st_mode)) return "it is not an ordinary file";
    if (static_cast<unsigned long long>(st.st_size) > kProfileFileLimit) return "it is larger than 1 MiB";
    return {};
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified) &&
           SameTime(a.changed, b.changed);
}

FileIdentity IdentityOf(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

// Refused files already named, with what they were when named.
std::vector<std::pair<std::string, FileIdentity>> namedRefusals;
std::vector<FileRefusal> pendingRefusals;

void NoteRefusal(const std::string& path, const struct stat& st, const std::string& reason)
{
    const FileIdentity id = IdentityOf(st);
    for (auto& [file, named] : namedRefusals) {
        if (file != path) continue;
        if (named == id) return;
        named = id;
        pendingRefusals.push_back({path, reason});
        return;
    }
    namedRefusals.emplace_back(path, id);
    pendingRefusals.push_back({path, reason});
}

// A file that is there but could not be read, noted with the reason (errno
// left as the error).
ReadResult Unreadable(const std::string& path, const struct stat& st, std::string& reason, int error)
{
    reason = "it could not be read: " + SystemErrorText(error);
    NoteRefusal(path, st, reason);
    errno = error;
    return ReadResult::Failed;
}

ReadResult Refuse(const std::string& path, const struct stat& st, std::string& reason)
{
    reason = RefusalReason(st);
    NoteRefusal(path, st, reason);
    return ReadResult::Refused;
}

// Opens an ordinary file of at most kProfileFileLimit bytes for reading (Ok,
// fd open). A file that is there but refused or unreadable (a folder, a loop
// of links, a file the user may not read) is noted with its reason; a failure
// leaves the error number in errno. st is the file's state when it was opened.
ReadResult OpenBoundedFile(const std::string& path, int& fd, struct stat& st, std::string& reason)
{
    fd = -1;
    // Look before opening: opening a pipe would wait for a writer.
    if (stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (IsMissingError(error)) return ReadResult::Missing;
        st = {};
        return Unreadable(path, st, reason, error);
    }
    if (S_ISDIR(st.st_mode)) return Unreadable(path, st, reason, EISDIR);
    if (!RefusalReason(st).empty()) return Refuse(path, st, reason);
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // A path through a file names no file either.
    if (fd < 0) return IsMissingError(errno) ? ReadResult::Missing : Unreadable(path, st, reason, errno);
    // The file may have been replaced since it was looked at.
    const bool examined = fstat(fd, &st) == 0;
    const int error = errno;
    if (examined && RefusalReason(st).empty()) return ReadResult::Ok;
    close(fd);
    fd = -1;
    return examined ? Refuse(path, st, reason) : Unreadable(path, st, reason, error);
}

// Reads an ordinary file of at most kProfileFileLimit bytes, as OpenBoundedFile
// opens it.
ReadResult ReadBoundedFile(const std::string& path, std::string& bytes, struct stat& st, std::string& reason)
{
    bytes.clear();
    int fd = -1;
    if (const ReadResult opened = OpenBoundedFile(path, fd, st, reason); opened != ReadResult::Ok) return opened;
    // Read straight into the string, whose room a caller may keep from read to read.
    size_t got = 0;
    bytes.resize(std::min<size_t>(static_cast<size_t>(st.st_size), kProfileFileLimit) + 1);
    while (true) {
        if (got == bytes.size()) {
            if (got > kProfileFileLimit) {
                // It grew while being read.
                close(fd);
                bytes.clear();
                st.st_size = static_cast<off_t>(got);
                return Refuse(path, st, reason);
            }
            bytes.resize(std::min(2 * got, kProfileFileLimit + 1));
        }
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            bytes.clear();
            return Unreadable(path, st, reason, error);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    bytes.resize(got);
    close(fd);
    return ReadResult::Ok;
}

// A file's sections and keys, parsed once for every lookup.
struct ParsedFile {
    struct Span {
        uint32_t begin = 0;
        uint32_t length = 0;
    };
    struct Entry {
        Span key;
        Span value;
        uint64_t keyHash = 0;
    };
    struct Section {
        Span name;
        uint32_t firstEntry = 0;
        uint32_t endEntry = 0;
        uint64_t nameHash = 0;
    };
    std::string bytes;
    std::vector<Section> sections;
    std::vector<Entry> entries;
    // The entries ordered by key hash, then by place: made at the first
    // lookup, so that a lookup costs a binary search, not a scan of its section.
    mutable std::vector<uint32_t> byHash;
    // The name looked up last, as given, and what it found.
    mutable std::string lastSectionName;
    mutable const Section* lastSection = nullptr;
    mutable bool lastSectionValid = false;

    std::string_view Text(Span s) const { return std::string_view(bytes).substr(s.begin, s.length); }
    Span SpanOf(std::string_view t) const
    {
        return {static_cast<uint32_t>(t.data() - bytes.data()), static_cast<uint32_t>(t.size())};
    }

    // The lines as a lookup sees them: a "[section]" line starts a section
    // that runs to the next one; a "key=value" line in a section is an entry.
    void Parse()
    {
        const std::string_view all(bytes);
        NextOfChars<2> breaks = LineBreaks(all);
        size_t start = 0;
        while (start < all.size()) {
            const size_t end = breaks.From(start);
            const std::string_view line = all.substr(start, end - start);
            start = end + 1;
            std::string_view name, key, value;
            if (SectionOf(line, name)) {
                if (!sections.empty()) sections.back().endEntry = static_cast<uint32_t>(entries.size());
                const auto first = static_cast<uint32_t>(entries.size());
                sections.push_back({SpanOf(name), first, first, NameHash(name)});
            } else if (!sections.empty() && KeyOf(line, key, value)) {
                entries.push_back({SpanOf(key), SpanOf(value), NameHash(key)});
            }
        }
        if (!sections.empty()) sections.back().endEntry = static_cast<uint32_t>(entries.size());
    }

    const Section* FindSection(std::string_view name) const
    {
        // Lookups come section by section: the same name finds the same section.
        if (lastSectionValid && name == lastSectionName) return lastSection;
        const uint64_t hash = NameHash(name);
        const Section* found = nullptr;
        for (const Section& s : sections) {
            if (s.nameHash == hash && SameName(Text(s.name), name)) {
                found = &s;
                break;
            }
        }
        lastSectionName.assign(name);
        lastSection = found;
        lastSectionValid = true;
        return found;
    }

    // The raw value of the section's first entry of the key.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const
    {
        const Section* s = FindSection(section);
        if (s == nullptr) return std::nullopt;
        const std::string_view wanted = Trim(key);
        const uint64_t hash = NameHash(wanted);
        if (byHash.size() != entries.size()) OrderByHash();
        // The first entry of the hash in or after the section; those of that
        // hash in the section follow it in the file's order.
        auto it = std::lower_bound(byHash.begin(), byHash.end(), s->firstEntry, [&](uint32_t e, uint32_t first) {
            return entries[e].keyHash < hash || (entries[e].keyHash == hash && e < first);
        });
        for (; it != byHash.end() && *it < s->endEntry && entries[*it].keyHash == hash; ++it) {
            const std::string_view k = Text(entries[*it].key);
            if (k.size() == wanted.size() && SameTextIgnoringCase(k, wanted)) return Text(entries[*it].value);
        }
        return std::nullopt;
    }

private:
    void OrderByHash() const
    {
        byHash.resize(entries.size());
        for (uint32_t i = 0; i < byHash.size(); ++i) byHash[i] = i;
        std::sort(byHash.begin(), byHash.end(), [&](uint32_t a, uint32_t b) {
            return entries[a].keyHash < entries[b].keyHash || (entries[a].keyHash == entries[b].keyHash && a < b);
        });
    }
};

// Whether a change to the file could still leave its size and times as they
// are: the file system stamps times in granules (up to two seconds), so a file
// changed less than a granule before it was read may change again unseen.
bool TimesSettled(const struct stat& st, const timespec& readAt)
{
    constexpr long long kGranuleNs = 2'000'000'000LL;
    const auto ns = [](const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec; };
    const long long latest = std::max(ns(st.st_mtim), ns(st.st_ctim));
    return ns(readAt) - latest >= kGranuleNs;
}

struct CachedFile {
    std::string path;
    FileIdentity identity;
    bool settled = false;
    std::shared_ptr<const ParsedFile> parsed;
    uint64_t lastUse = 0;
};

constexpr size_t kCachedFiles = 8;
std::vector<CachedFile> cache;
uint64_t useCounter = 0;
size_t parseCounter = 0;

// The files as each was when the current reading (ProfileReading) first looked at it.
int readingDepth = 0;
std::vector<std::pair<std::string, std::shared_ptr<const ParsedFile>>> readingFiles;

// Forgets the parsed copies of the file a save has just written at path,
// under every name that now names it: the path, a link to it, another
// spelling of the path, a name that named no file before.
void ForgetWrittenFile(const std::string& path)
{
    struct stat written {};
    const bool known = stat(path.c_str(), &written) == 0;
    const auto namesIt = [&](const std::string& name) {
        struct stat st {};
        return name == path || (known && stat(name.c_str(), &st) == 0 && st.st_dev == written.st_dev &&
                                st.st_ino == written.st_ino);
    };
    std::erase_if(cache, [&](const CachedFile& c) { return namesIt(c.path); });
    std::erase_if(readingFiles, [&](const auto& f) { return namesIt(f.first); });
}

std::shared_ptr<const ParsedFile> CheckAndLoad(const std::string& path);

// The file parsed, read again only when it may have changed since; null when
// it is missing, refused or cannot be read.
std::shared_ptr<const ParsedFile> LoadParsed(const std::string& path)
{
    if (readingDepth == 0) return CheckAndLoad(path);
    for (const auto& [file, parsed] : readingFiles)
        if (file == path) return parsed;
    return readingFiles.emplace_back(path, CheckAndLoad(path)).second;
}

// The file a name stands for, parsed (a path is used as it is, not copied).
std::shared_ptr<const ParsedFile> LoadNamed(const std::string& fileName)
{
    if (fileName.find('/') != std::string::npos) return LoadParsed(fileName);
    return LoadParsed(ResolveProfilePath(fileName));
}

std::shared_ptr<const ParsedFile> CheckAndLoad(const std::string& path)
{
    if (path.empty()) return nullptr;
    auto cached = std::find_if(cache.begin(), cache.end(), [&](const CachedFile& c) { return c.path == path; });
    struct stat st {};
    if (cached != cache.end() && cached->settled && stat(path.c_str(), &st) == 0 &&
        IdentityOf(st) == cached->identity) {
        cached->lastUse = ++useCounter;
        return cached->parsed;
    }
    timespec readAt{};
    clock_gettime(CLOCK_REALTIME, &readAt);
    // Kept from read to read: checking a recently changed file again reads it
    // whole, and should not cost a new string each time.
    static std::string bytes;
    std::string reason;
    if (ReadBoundedFile(path, bytes, st, reason) != ReadResult::Ok) {
        if (cached != cache.end()) cache.erase(cached);
        return nullptr;
    }
    if (cached == cache.end()) {
        if (cache.size() >= kCachedFiles) {
            cache.erase(std::min_element(cache.begin(), cache.end(), [](const CachedFile& a, const CachedFile& b) {
                return a.lastUse < b.lastUse;
            }));
        }
        cached = cache.insert(cache.end(), CachedFile{path, {}, false, nullptr, 0});
    }
    if (cached->parsed == nullptr || cached->parsed->bytes != bytes) {
        auto parsed = std::make_shared<ParsedFile>();
        parsed->bytes = bytes;
        parsed->Parse();
        ++parseCounter;
        cached->parsed = std::move(parsed);
    }
    cached->identity = IdentityOf(st);
    cached->settled = TimesSettled(st, readAt);
    cached->lastUse = ++useCounter;
    return cached->parsed;
}

// A new section's header at the end of the file (a last line without a line
// end gets one first).
void AppendSectionHeader(std::vector<Line>& lines, std::string_view section)
{
    if (!lines.empty() && lines.back().end.empty()) lines.back().end = "\r\n";
    lines.push_back({"[" + std::string(Trim(section)) + "]", "\r\n"});
}

} // namespace

std::string ResolveProfilePath(const std::string& fileName)
{
    if (fileName.find('/') != std::string::npos) return fileName;
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/" + fileName;
}

bool FindProfileString(std::string_view section, std::string_view key, const std::string& fileName,
                       std::string& value)
{
    const std::shared_ptr<const ParsedFile> file = LoadNamed(fileName);
    const std::optional<std::string_view> found = file ? file->Find(section, key) : std::nullopt;
    if (!found) return false;
    std::string_view v = *found;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    value.assign(v.substr(0, kProfileValueLimit));
    return true;
}

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultText,
                              const std::string& fileName)
{
    std::string value;
    if (!FindProfileString(section, key, fileName, value)) value.assign(defaultText.substr(0, kProfileValueLimit));
    return value;
}

bool ProfileHoldsAnySection(const std::vector<std::string>& sections, const std::string& fileName)
{
    const std::shared_ptr<const ParsedFile> file = LoadNamed(fileName);
    if (!file) return false;
    return std::any_of(sections.begin(), sections.end(),
                       [&](const std::string& section) { return file->FindSection(section) != nullptr; });
}

ProfileFileKind ProfileFileKindOf(const std::string& path)
{
    if (path.empty()) return ProfileFileKind::Missing;
    int fd = -1;
    struct stat st {};
    std::string reason;
    switch (OpenBoundedFile(path, fd, st, reason)) {
    case ReadResult::Ok: close(fd); return ProfileFileKind::Ordinary;
    case ReadResult::Missing: return ProfileFileKind::Missing;
    case ReadResult::Failed:
    case ReadResult::Refused: break;
    }
    return ProfileFileKind::Refused;
}

ProfileReading::ProfileReading() { ++readingDepth; }

ProfileReading::~ProfileReading()
{
    if (--readingDepth == 0) readingFiles.clear();
}

std::vector<FileRefusal> TakeRefusedFiles() { return std::exchange(pendingRefusals, {}); }

size_t ProfileFileParses() { return parseCounter; }

void ForgetParsedFiles()
{
    cache.clear();
    if (readingDepth == 0) readingFiles.clear();
}

ProfileEdit::ProfileEdit(const std::string& fileName)
    : fileName_(fileName), path_(ResolveProfilePath(fileName)), inConfigFolder_(fileName.find('/') == std::string::npos)
{
}

bool ProfileEdit::Write(std::string_view section, std::string_view key, std::string_view rawValue)
{
    const std::string_view value = rawValue.substr(0, rawValue.find('\0'));
    if (!SafeSectionName(section) || !SafeKey(key) || HasLineBreak(value)) {
        allWritten_ = false;
        return false;
    }
    changes_.push_back({std::string(section), std::string(key), std::string(value), {}, false});
    return true;
}

void ProfileEdit::ApplyWrite(std::string_view section, std::string_view key, std::string_view value)
{
    std::vector<Line>& lines = lines_;
    // Writes come section by section: the section last written is looked at first.
    std::string_view lastName;
    const bool sameAsLast = lastHeader_ >= 0 && SectionOf(lines[static_cast<size_t>(lastHeader_)].text, lastName) &&
                            SameName(lastName, section);
    const long header = sameAsLast ? lastHeader_ : FindSection(lines, section);
    if (header < 0) {
        AppendSectionHeader(lines, section);
        lastHeader_ = static_cast<long>(lines.size()) - 1;
        keysIndexed_ = false;
        lines.push_back({KeyLineText(key, value), "\r\n"});
        return;
    }
    if (header != lastHeader_ || !keysIndexed_) IndexSectionKeys(static_cast<size_t>(header));
    lastHeader_ = header;
    const uint64_t hash = NameHash(key);
    std::string_view k, v;
    // The section's key lines of the hash come in the file's order along the
    // probe: the first of the key's name is the one written.
    const size_t mask = keySlots_.size() - 1;
    for (size_t p = static_cast<size_t>(hash) & mask; keySlots_[p] != 0; p = (p + 1) & mask) {
        const auto& [keyHash, i] = sectionKeys_[keySlots_[p] - 1];
        if (keyHash != hash || !KeyOf(lines[i].text, k, v) || !SameName(k, key)) continue;
        // Keep the key as the file spells it; replace what follows the "=". The
        // line stays a line of the same key: its text up to the "=" is kept.
        Line& line = lines[i];
        line.text.erase(line.text.find('=') + 1);
        line.text.append(value);
        return;
    }
    const size_t lastKey = sectionLastKey_;
    if (lines[lastKey].end.empty()) lines[lastKey].end = "\r\n";
    lines.insert(lines.begin() + static_cast<long>(lastKey) + 1, {KeyLineText(key, value), "\r\n"});
    std::string_view name;
    if (!SectionOf(lines[lastKey + 1].text, name) && KeyOf(lines[lastKey + 1].text, k, v)) {
        AddSectionKey(NameHash(k), lastKey + 1);
        sectionLastKey_ = lastKey + 1;
    } else {
        keysIndexed_ = false;
    }
    return;
}

void ProfileEdit::AddSectionKey(uint64_t hash, size_t line)
{
    sectionKeys_.emplace_back(hash, line);
    if (2 * sectionKeys_.size() > keySlots_.size()) {
        // Half full at most: made again, twice the size, in the keys' order.
        size_t size = 256;
        while (size < 4 * sectionKeys_.size()) size *= 2;
        keySlots_.assign(size, 0);
        for (size_t n = 0; n < sectionKeys_.size(); ++n) SlotKey(n);
    } else {
        SlotKey(sectionKeys_.size() - 1);
    }
}

void ProfileEdit::SlotKey(size_t n)
{
    const size_t mask = keySlots_.size() - 1;
    size_t p = static_cast<size_t>(sectionKeys_[n].first) & mask;
    while (keySlots_[p] != 0) p = (p + 1) & mask;
    keySlots_[p] = static_cast<uint32_t>(n + 1);
}

void ProfileEdit::IndexSectionKeys(size_t header)
{
    sectionKeys_.clear();
    keySlots_.assign(256, 0);
    sectionLastKey_ = header;
    const size_t end = SectionEnd(lines_, header);
    std::string_view k, v;
    for (size_t i = header + 1; i < end; ++i) {
        if (!KeyOf(lines_[i].text, k, v)) continue;
        AddSectionKey(NameHash(k), i);
        sectionLastKey_ = i;
    }
    keysIndexed_ = true;
}

bool ProfileEdit::WriteSection(std::string_view section, std::string_view data)
{
    std::vector<Line> entries;
    bool safe = SafeSectionName(section);
    size_t start = 0;
    while (safe && start < data.size()) {
        size_t nul = data.find('\0', start);
        if (nul == std::string_view::npos) nul = data.size();
        const std::string_view entry = data.substr(start, nul - start);
        if (entry.empty()) break; // the double NUL that ends the data
        if (HasLineBreak(entry) || Trim(entry).starts_with('[')) safe = false;
        entries.push_back({std::string(entry), "\r\n"});
        start = nul + 1;
    }
    if (!safe) {
        allWritten_ = false;
        return false;
    }
    changes_.push_back({std::string(section), {}, {}, std::move(entries), true});
    return true;
}

void ProfileEdit::ApplySection(std::string_view section, const std::vector<ProfileLine>& entries)
{
    std::vector<Line>& lines = lines_;
    lastHeader_ = -1;
    keysIndexed_ = false;
    const long header = FindSection(lines, section);
    if (header < 0) {
        AppendSectionHeader(lines, section);
        lines.insert(lines.end(), entries.begin(), entries.end());
        return;
    }
    const size_t end = SectionEnd(lines, static_cast<size_t>(header));
    if (lines[static_cast<size_t>(header)].end.empty()) lines[static_cast<size_t>(header)].end = "\r\n";
    lines.erase(lines.begin() + header + 1, lines.begin() + static_cast<long>(end));
    lines.insert(lines.begin() + header + 1, entries.begin(), entries.end());
    return;
}

bool ProfileEdit::Commit()
{
    std::string reason;
    // The configuration folder is made when a file is first saved in it.
    const bool saved = (!inConfigFolder_ || MakeConfigFolder(reason)) && Save(reason);
    if (saved) ForgetWrittenFile(path_);
    if (!saved) NoteSaveFailure({path_.empty() ? fileName_ : path_, reason});
    return saved && allWritten_;
}

bool ProfileEdit::Save(std::string& reason)
{
    // From the reading of the file to its replacing, no other save of it, by
    // this copy of the program or another, comes between: the writes apply to
    // the file as the last save left it.
    const FileSave save(path_);
    if (!save.Ready()) {
        reason = save.Reason();
        return false;
    }
    std::string bytes;
    struct stat st {};
    switch (ReadBoundedFile(path_, bytes, st, reason)) {
    case ReadResult::Ok:
    case ReadResult::Missing: break;
    case ReadResult::Failed:
    case ReadResult::Refused: return false; // nothing is written over it
    }
    lines_ = SplitLines(bytes);
    // Room for the lines a save usually adds, so that they are not all moved
    // again and again as the file grows.
    lines_.reserve(lines_.size() + 128);
    lastHeader_ = -1;
    keysIndexed_ = false;
    for (const Change& change : changes_) {
        if (change.wholeSection) {
            ApplySection(change.section, change.entries);
        } else {
            ApplyWrite(change.section, change.key, change.value);
        }
    }
    const std::string& out = JoinLines(lines_);
    // Nothing is written that the reader would refuse: the old file stays readable.
    if (out.size() > kProfileFileLimit) {
        reason = "it would be larger than 1 MiB";
        return false;
    }
    return save.Replace(out, &reason);
}

namespace {
SaveFailureLog* currentSaveFailureLog = nullptr;
}

SaveFailureLog::SaveFailureLog() : outer_(currentSaveFailureLog) { currentSaveFailureLog = this; }

SaveFailureLog::~SaveFailureLog() { currentSaveFailureLog = outer_; }

std::string FailureText(const std::vector<SaveFailure>& failures, std::string_view lead)
{
    std::string text;
    for (const SaveFailure& failure : failures) {
        if (!text.empty()) text += "\r\n";
        text += std::string(lead) + failure.file + ": " + failure.reason + ".";
    }
    return text;
}

std::string SaveFailureLog::Text(std::string_view lead) const { return FailureText(failures_, lead); }

void NoteSaveFailure(const SaveFailure& failure)
{
    SaveFailureLog* log = currentSaveFailureLog;
    if (log == nullptr) return;
    for (const SaveFailure& noted : log->failures_)
        if (noted.file == failure.file) return;
    log->failures_.push_back(failure);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& fileName)
{
    ProfileEdit edit(fileName);
    return edit.Write(section, key, value) && edit.Commit();
}

bool WriteProfileSection(std::string_view section, std::string_view data, const std::string& fileName)
{
    ProfileEdit edit(fileName);
    return edit.WriteSection(section, data) && edit.Commit();
}

} // namespace zelt
