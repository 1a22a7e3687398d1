#include "core/profile.h"

#include "core/appfolders.h"
#include "core/textutil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelt {

namespace {

using Line = ProfileLine;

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

std::string JoinLines(const std::vector<Line>& lines)
{
    std::string out;
    for (const Line& l : lines) out += l.text + l.end;
    return out;
}

std::string_view Trim(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    return t;
}

bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringCase(Trim(a), Trim(b)); }

// The section name of a "[section]" line.
bool SectionOf(const std::string& line, std::string_view& name)
{
    std::string_view t = Trim(line);
    if (!t.starts_with('[')) return false;
    t.remove_prefix(1);
    const size_t close = t.find(']');
    name = close == std::string_view::npos ? t : t.substr(0, close);
    return true;
}

// The key and raw value of a "key=value" line (comments and other lines: false).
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

bool HasLineBreak(std::string_view t) { return t.find_first_of("\r\n") != std::string_view::npos; }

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

std::string CutAtNul(std::string_view t) { return std::string(t.substr(0, t.find('\0'))); }

enum class ReadResult { Ok, Missing, Failed };

// A failed read leaves the error number in errno.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A path through a file names no file either.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    char buffer[65536];
    while (true) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            errno = error;
            return ReadResult::Failed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ReadResult::Ok;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

mode_t DefaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// False with the system's reason.
bool Failed(std::string* reason)
{
    if (reason != nullptr) *reason = SystemErrorText(errno);
    return false;
}

bool Failed(std::string* reason, const char* text)
{
    if (reason != nullptr) *reason = text;
    return false;
}

bool RewriteInPlace(const std::string& path, const std::string& bytes, std::string* reason)
{
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return Failed(reason);
    if (!WriteAll(fd, bytes) || fsync(fd) != 0) {
        Failed(reason);
        close(fd);
        return false;
    }
    return close(fd) == 0 || Failed(reason);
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

bool ReplaceFileContents(const std::string& requestedPath, const std::string& bytes, std::string* reason)
{
    if (requestedPath.empty()) return Failed(reason, "the file has no name");
    // Write through a link to the file it names, so the link stays a link.
    std::string path = requestedPath;
    char resolved[PATH_MAX];
    if (realpath(requestedPath.c_str(), resolved) != nullptr) path = resolved;

    struct stat old {};
    const bool exists = stat(path.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return Failed(reason, "it is not an ordinary file");
        // A file without write permission is read-only, even for the superuser.
        if ((old.st_mode & 0222) == 0) return Failed(reason, "the file is read-only");
        if (access(path.c_str(), W_OK) != 0) return Failed(reason);
    } else if (errno != ENOENT) {
        return Failed(reason);
    }

    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + name + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        // A folder that refuses new files may still hold a writable file.
        if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(path, bytes, reason);
        return Failed(reason);
    }
    bool ok = WriteAll(fd, bytes);
    if (ok) {
        if (exists) {
            ok = fchmod(fd, old.st_mode & 07777) == 0;
            if (ok && (old.st_uid != geteuid() || old.st_gid != getegid())) {
                [[maybe_unused]] const int ignored = fchown(fd, old.st_uid, old.st_gid);
            }
        } else {
            ok = fchmod(fd, DefaultFileMode()) == 0;
        }
    }
    ok = ok && fsync(fd) == 0;
    if (!ok) Failed(reason);
    if (close(fd) != 0 && ok) ok = Failed(reason);
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = Failed(reason);
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultText,
                              const std::string& fileName)
{
    const std::string fallback(defaultText.substr(0, kProfileValueLimit));
    std::string bytes;
    if (ReadWholeFile(ResolveProfilePath(fileName), bytes) != ReadResult::Ok) return fallback;
    const std::vector<Line> lines = SplitLines(bytes);
    const long header = FindSection(lines, section);
    if (header < 0) return fallback;
    const size_t end = SectionEnd(lines, static_cast<size_t>(header));
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        std::string_view k, v;
        if (!KeyOf(lines[i].text, k, v) || !SameName(k, key)) continue;
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
            v = v.substr(1, v.size() - 2);
        }
        return std::string(v.substr(0, kProfileValueLimit));
    }
    return fallback;
}

bool ProfileHoldsAnySection(const std::vector<std::string>& sections, const std::string& fileName)
{
    std::string bytes;
    if (ReadWholeFile(ResolveProfilePath(fileName), bytes) != ReadResult::Ok) return false;
    const std::vector<Line> lines = SplitLines(bytes);
    for (const std::string& section : sections) {
        if (FindSection(lines, section) >= 0) return true;
    }
    return false;
}

ProfileEdit::ProfileEdit(const std::string& fileName)
    : fileName_(fileName), path_(ResolveProfilePath(fileName)), inConfigFolder_(fileName.find('/') == std::string::npos)
{
    std::string bytes;
    loaded_ = ReadWholeFile(path_, bytes) != ReadResult::Failed;
    if (!loaded_) readFailure_ = "it could not be read: " + SystemErrorText(errno);
    lines_ = SplitLines(bytes);
}

bool ProfileEdit::Write(std::string_view section, std::string_view key, std::string_view rawValue)
{
    const std::string value = CutAtNul(rawValue);
    if (!SafeSectionName(section) || !SafeKey(key) || HasLineBreak(value)) {
        allWritten_ = false;
        return false;
    }
    std::vector<Line>& lines = lines_;
    const long header = FindSection(lines, section);
    if (header < 0) {
        AppendSectionHeader(lines, section);
        lines.push_back({std::string(Trim(key)) + "=" + value, "\r\n"});
        return true;
    }
    const size_t end = SectionEnd(lines, static_cast<size_t>(header));
    size_t lastKey = static_cast<size_t>(header);
    for (size_t i = static_cast<size_t>(header) + 1; i < end; ++i) {
        std::string_view k, v;
        if (!KeyOf(lines[i].text, k, v)) continue;
        if (SameName(k, key)) {
            // Keep the key as the file spells it; replace what follows the "=".
            Line& line = lines[i];
            line.text = line.text.substr(0, line.text.find('=') + 1) + value;
            return true;
        }
        lastKey = i;
    }
    if (lines[lastKey].end.empty()) lines[lastKey].end = "\r\n";
    lines.insert(lines.begin() + static_cast<long>(lastKey) + 1, {std::string(Trim(key)) + "=" + value, "\r\n"});
    return true;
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
    std::vector<Line>& lines = lines_;
    const long header = FindSection(lines, section);
    if (header < 0) {
        AppendSectionHeader(lines, section);
        lines.insert(lines.end(), entries.begin(), entries.end());
        return true;
    }
    const size_t end = SectionEnd(lines, static_cast<size_t>(header));
    if (lines[static_cast<size_t>(header)].end.empty()) lines[static_cast<size_t>(header)].end = "\r\n";
    lines.erase(lines.begin() + header + 1, lines.begin() + static_cast<long>(end));
    lines.insert(lines.begin() + header + 1, entries.begin(), entries.end());
    return true;
}

bool ProfileEdit::Commit()
{
    std::string reason = readFailure_;
    // The configuration folder is made when a file is first saved in it.
    const bool saved = loaded_ && (!inConfigFolder_ || MakeConfigFolder(reason)) &&
                       ReplaceFileContents(path_, JoinLines(lines_), &reason);
    if (!saved) NoteSaveFailure({path_.empty() ? fileName_ : path_, reason});
    return saved && allWritten_;
}

namespace {
SaveFailureLog* currentSaveFailureLog = nullptr;
}

SaveFailureLog::SaveFailureLog() : outer_(currentSaveFailureLog) { currentSaveFailureLog = this; }

SaveFailureLog::~SaveFailureLog() { currentSaveFailureLog = outer_; }

std::string SaveFailureLog::Text(std::string_view lead) const
{
    std::string text;
    for (const SaveFailure& failure : failures_) {
        if (!text.empty()) text += "\r\n";
        text += std::string(lead) + failure.file + ": " + failure.reason + ".";
    }
    return text;
}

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
