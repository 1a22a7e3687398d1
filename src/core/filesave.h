// Saving a file whole, as the INI layer saves every file it writes:
// - a save writes a new file beside the old one and renames it over it with
//   the old permissions, so a crash or a full disk never leaves half a file,
//   and a reader, or another copy of the program, sees one whole version or
//   the other; the new file is locked (flock) from its making until after its
//   renaming, and made without a name until it is whole where the file system
//   allows;
// - only when the folder refuses new files but the file itself is writable is
//   the file rewritten in place: that case alone is not atomic (a reader may
//   see it half written, a failing disk may leave it so), but the room for the
//   new contents is reserved before a byte changes, so a full disk fails with
//   the file as it was;
// - a temporary file that a killed save left behind (".<name>.zelt-tmp-" and
//   six letters or digits) goes at a later save of the file, and only when it
//   is surely one: the user's own, an ordinary file with no other link, held
//   by no lock of either kind (flock, or lockf/fcntl), and unchanged for a
//   minute; nothing else in the folder is touched;
// - a save holds the save lock of the file's folder while it lasts, so that
//   the saves of a file, by this copy of the program or another of the
//   user's, come one after the other, and a save that reads the file first
//   (ProfileEdit) reads it as the last save left it. The lock is a file of
//   the user's own runtime folder (UserRuntimeFolder "zelt-save-locks"),
//   named by the folder's device and inode, locked with flock: only the
//   user's own programs can open it, so no other user, whatever they may
//   read, can hold a save back; it serves a folder that refuses new files as
//   well, and it is nothing in the file's folder. A save removes it before it
//   lets it go, so none stays between saves. A save waits kSaveWaitSeconds at
//   most for another (a copy of the program that hangs in a save), less where
//   a SaveDeadline says so, then fails with the file as it was; where the lock
//   cannot be had safely (no runtime folder of the user's only, a lock file
//   that is not an ordinary file of the user's only, a file system without
//   such locks) a save goes on without it. Reading takes no lock.
#pragma once

#include <string>

namespace zelt {

// The longest a save waits for another save in the same folder.
inline constexpr int kSaveWaitSeconds = 5;

// While one lives, the saves share one wait: together they wait at most
// kSaveWaitSeconds from its making for other saves, however many there are;
// once that has passed, a save whose lock is held fails at once. Where several
// live, the first made bounds them all.
class SaveDeadline {
public:
    SaveDeadline();
    ~SaveDeadline();
    SaveDeadline(const SaveDeadline&) = delete;
    SaveDeadline& operator=(const SaveDeadline&) = delete;

private:
    friend class FileSave;
    SaveDeadline* outer_;
    // On the monotonic clock, in nanoseconds.
    long long end_;
};

// One save of a file: while it lives, the save lock of the file's folder is held.
class FileSave {
public:
    explicit FileSave(const std::string& path);
    ~FileSave();
    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    // False, with the reason, when the save cannot go on (the folder is
    // missing, another save did not end in time).
    bool Ready() const { return ready_; }
    const std::string& Reason() const { return reason_; }
    // Replaces the file's contents; false leaves the old file as it was and
    // gives the reason.
    bool Replace(const std::string& bytes, std::string* reason) const;

private:
    // The file written: the path given, or the file a link there names.
    std::string path_;
    std::string folder_;
    std::string name_;
    std::string reason_;
    std::string lockPath_;
    int lockFd_ = -1;
    bool ready_ = false;
};

// One save of the file's whole contents (a FileSave and its Replace).
bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string* reason = nullptr);

} // namespace zelt
