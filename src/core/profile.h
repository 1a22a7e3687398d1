// INI files read and written key by key, the way the modem tools have always
// kept their settings and parameter files:
// - section and key names match without regard to ASCII case, blanks around
//   names and values do not count, the first matching section and key win;
// - one pair of enclosing double or single quotes is removed from a value read;
// - lines that are neither "[section]" nor "key=value" are ignored on lookup and
//   kept byte for byte when the file is rewritten; ";" starts a comment line;
// - CR, LF and CR LF line ends are read; new lines are written with CR LF;
// - every write is saved as filesave.h says: it replaces the file atomically (a
//   new file beside it, renamed over it with the old permissions), so a crash
//   or a full disk never leaves half a file, and a reader, or another copy of
//   the program, sees one whole version or the other. The one exception: when
//   the folder refuses new files but the file itself is writable, the file is
//   rewritten in place, which is not atomic (the room for the new contents is
//   reserved first, so a full disk still fails with the file as it was);
// - a write applies to the file as it is when it is saved: the file is read
//   afresh under the save lock of its folder (filesave.h: one only the user's
//   own copies can take), held until the new file is in place, so two copies
//   of the program writing keys to one file keep each other's keys; a save
//   waits 5 seconds at most for another, then fails with the file as it was;
//   reading takes no lock;
// - a save also removes the temporary files killed saves of the file left
//   behind, and only those (see filesave.h);
// - only ordinary files of at most kProfileFileLimit bytes are read: any other
//   (a device, a pipe, a larger file) reads as unreadable, every key giving its
//   default, is named once through TakeRefusedFiles and is never written over;
//   so is a file that is there but cannot be read (a folder, a file the user
//   may not read); a save that would make a file larger fails, the file left
//   as it was;
// - a file is parsed once and kept parsed while it stays the same file with the
//   same size and times (a file changed within the file system's timestamp
//   granule is compared byte for byte), so each lookup sees the file as it is
//   (each reading, within a ProfileReading). The one change it cannot see: a
//   program writing the file through a shared memory mapping can change it
//   without changing its size or times (a write to a page already written
//   since the system last wrote it back), and a lookup then reads the file as
//   it was until its times change;
// - a name without a folder means the program's configuration folder, which
//   the first save there makes (with the folders above it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt {

inline constexpr size_t kProfileValueLimit = 1023;
// The largest file read (1 MiB): the program's own files are a few kilobytes.
inline constexpr size_t kProfileFileLimit = size_t{1} << 20;

// The key's value, or the default text when the file, the section or the key is
// missing; cut to 1023 characters.
std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultText,
                              const std::string& fileName);
// The key's value as ReadProfileString reads it, or false (value untouched)
// when the file, the section or the key is missing.
bool FindProfileString(std::string_view section, std::string_view key, const std::string& fileName,
                       std::string& value);

// One reading of many keys, of one file or several: while it lives, each file
// is looked at once, at its first lookup, and every key of it is read from that
// one look (a file changed meanwhile by another program is seen by the next
// reading); a write through the layer is seen at once, under every name that
// names the file written (a link to it, another spelling of its path).
class ProfileReading {
public:
    ProfileReading();
    ~ProfileReading();
    ProfileReading(const ProfileReading&) = delete;
    ProfileReading& operator=(const ProfileReading&) = delete;
};

// True when the file holds a section of one of the names.
bool ProfileHoldsAnySection(const std::vector<std::string>& sections, const std::string& fileName);

// Creates the file, section and key as needed and replaces the key's value.
// Returns false, leaving the file as it was, when the file cannot be written or
// a name or value holds a line break (or would read back as another key or section).
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& fileName);

// Replaces a section's contents with the entries of data ("key=value" entries
// separated by NUL characters; empty data leaves an empty section).
bool WriteProfileSection(std::string_view section, std::string_view data, const std::string& fileName);

// Several writes to one file, saved together: Commit reads the file under the
// save lock of its folder, applies every write in order as the single writes would,
// and replaces the file (atomically, but for the one case above) before it
// lets the lock go. A refused write is skipped (the others still happen), and
// makes Commit report false, as does an existing file that cannot be read
// (which is then left alone), a file that would grow past kProfileFileLimit
// (left as it was) and another save that holds the folder too long.
// One line of a file: its text and its own line end ("" for a last line without one).
struct ProfileLine {
    std::string text;
    std::string end;
};

class ProfileEdit {
public:
    explicit ProfileEdit(const std::string& fileName);
    ProfileEdit(const ProfileEdit&) = delete;
    ProfileEdit& operator=(const ProfileEdit&) = delete;

    bool Write(std::string_view section, std::string_view key, std::string_view value);
    bool WriteSection(std::string_view section, std::string_view data);
    // True when the file was written and no write was refused. A file that
    // could not be saved is noted in the current SaveFailureLog.
    bool Commit();

private:
    // A write as given, applied to the file when it is saved.
    struct Change {
        std::string section;
        std::string key;
        std::string value;
        std::vector<ProfileLine> entries;
        bool wholeSection = false;
    };
    bool Save(std::string& reason);
    void ApplyWrite(std::string_view section, std::string_view key, std::string_view value);
    void ApplySection(std::string_view section, const std::vector<ProfileLine>& entries);

    std::string fileName_;
    std::string path_;
    bool inConfigFolder_ = false;
    bool allWritten_ = true;
    std::vector<Change> changes_;
    // The file's lines while a save applies the changes.
    std::vector<ProfileLine> lines_;
    // The header line of the section last written (its first of that name), or -1.
    long lastHeader_ = -1;
    // While keysIndexed_: that section's key lines in order, each with the
    // hash of its key, and its last key line (the header when it has none).
    void IndexSectionKeys(size_t header);
    void AddSectionKey(uint64_t hash, size_t line);
    void SlotKey(size_t n);
    bool keysIndexed_ = false;
    std::vector<std::pair<uint64_t, size_t>> sectionKeys_;
    // Open addressing over sectionKeys_ by key hash (index + 1; 0 is free).
    std::vector<uint32_t> keySlots_;
    size_t sectionLastKey_ = 0;
};

// A file that could not be saved, or was refused for reading, and why.
struct SaveFailure {
    std::string file;
    std::string reason;
    bool operator==(const SaveFailure&) const = default;
};
using FileRefusal = SaveFailure;

// What the layer makes of a path: Missing (nothing there), Refused (not an
// ordinary file, larger than kProfileFileLimit, or there but unreadable, such
// as a folder; noted for TakeRefusedFiles) or Ordinary.
enum class ProfileFileKind { Missing, Refused, Ordinary };
ProfileFileKind ProfileFileKindOf(const std::string& path);

// The files refused for reading since the last call, each once while it stays
// as it is (the program names them to the user).
std::vector<FileRefusal> TakeRefusedFiles();
// One line per file: the lead, the file, ": ", the reason and ".".
std::string FailureText(const std::vector<SaveFailure>& failures, std::string_view lead);

// How many times a whole file has been read and parsed for lookups.
size_t ProfileFileParses();
// Drops every parsed copy: the next lookup of each file reads it again.
void ForgetParsedFiles();

// While it lives, notes each file that could not be saved through the writes
// above, once, with the reason of its first failure; where several live, the
// latest notes.
class SaveFailureLog {
public:
    SaveFailureLog();
    ~SaveFailureLog();
    SaveFailureLog(const SaveFailureLog&) = delete;
    SaveFailureLog& operator=(const SaveFailureLog&) = delete;

    const std::vector<SaveFailure>& Failures() const { return failures_; }
    // One line per file: the lead, the file, ": ", the reason and ".".
    std::string Text(std::string_view lead) const;

private:
    friend void NoteSaveFailure(const SaveFailure& failure);
    SaveFailureLog* outer_;
    std::vector<SaveFailure> failures_;
};

void NoteSaveFailure(const SaveFailure& failure);

// The path a file name stands for: a name without a folder lies in the
// configuration folder (empty when there is none).
std::string ResolveProfilePath(const std::string& fileName);

} // namespace zelt
