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
// - a save holds the lock (flock) of the file's folder while it lasts, so that
//   the saves of a file, by this copy of the program or another, come one
//   after the other, and a save that reads the file first (ProfileEdit) reads
//   it as the last save left it. The folder is locked, not the file, since
//   each save replaces the file. A save waits kSaveWaitSeconds at most for
//   another (a copy of the program that hangs in a save), then fails with the
//   file as it was; where the folder cannot be locked (one the user may not
//   list, a file system without such locks) a save goes on without the lock.
//   Reading takes no lock.
#pragma once

#include <string>

namespace zelt {

// The longest a save waits for another save in the same folder.
inline constexpr int kSaveWaitSeconds = 5;

// One save of a file: while it lives, the file's folder is locked.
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
    int lockFd_ = -1;
    bool ready_ = false;
};

// One save of the file's whole contents (a FileSave and its Replace).
bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string* reason = nullptr);

} // namespace zelt
