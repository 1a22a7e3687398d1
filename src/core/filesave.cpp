#include "core/filesave.h"

#include "core/appfolders.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace {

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

bool Failed(std::string* reason, const std::string& text)
{
    if (reason != nullptr) *reason = text;
    return false;
}

// Reserves the room for `size` bytes of a file of `oldSize` bytes without
// changing it; false with errno when there is none. Where the file system has
// no such reservation, the file is lengthened to the size (with zeros, by the
// C library where the file system cannot), and put back on failure.
bool ReserveRoom(int fd, off_t oldSize, off_t size)
{
    if (size == 0) return true;
    int result = 0;
    do {
        result = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    if (size <= oldSize) return true;
    const int error = posix_fallocate(fd, 0, size);
    if (error == 0) return true;
    [[maybe_unused]] const int restored = ftruncate(fd, oldSize);
    errno = error;
    return false;
}

// Writes the bytes over the file, for a folder that refuses new files: not
// atomic, but the room for them is reserved before a byte changes, so a full
// disk fails with the file as it was. They are written from the start and the
// rest cut off after: cutting first would give the file's room back,
// reservation and all.
bool RewriteInPlace(const std::string& path, const std::string& bytes, std::string* reason)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Failed(reason);
    struct stat st {};
    const auto size = static_cast<off_t>(bytes.size());
    bool ok = fstat(fd, &st) == 0 && ReserveRoom(fd, st.st_size, size);
    if (ok) {
        ok = WriteAll(fd, bytes) && (st.st_size <= size || ftruncate(fd, size) == 0) && fsync(fd) == 0;
    }
    if (!ok) {
        Failed(reason);
        close(fd);
        return false;
    }
    return close(fd) == 0 || Failed(reason);
}

// A save's temporary file is named ".<name>.zelt-tmp-" and six letters or
// digits: a name no person or other program chooses.
constexpr std::string_view kTemporaryMark = ".zelt-tmp-";
constexpr size_t kTemporaryTagLength = 6;
// A temporary file this old belongs to no live save: a save takes a moment.
constexpr time_t kLeftTemporaryAge = 60;

// The name is cut so that the temporary's name stays within the file
// system's 255 bytes, as long as the name itself may be.
std::string TemporaryPrefix(const std::string& name)
{
    constexpr size_t kNameRoom = 255 - 1 - kTemporaryMark.size() - kTemporaryTagLength;
    return "." + name.substr(0, kNameRoom) + std::string(kTemporaryMark);
}

bool IsTemporaryTag(std::string_view tag)
{
    return tag.size() == kTemporaryTagLength && std::all_of(tag.begin(), tag.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

// A fresh name for a temporary file of the file.
std::string NewTemporaryName(const std::string& name)
{
    static constexpr std::string_view kTagChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter = 0;
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        bits = (static_cast<uint64_t>(now.tv_nsec) << 20) ^ (static_cast<uint64_t>(getpid()) << 40) ^ ++counter;
    }
    std::string temp = TemporaryPrefix(name);
    for (size_t i = 0; i < kTemporaryTagLength; ++i, bits /= kTagChars.size()) temp += kTagChars[bits % kTagChars.size()];
    return temp;
}

// Whether a lock of either kind is held on the file: flock (tried: held by us
// when free), or a record lock (lockf, fcntl) of any process.
bool LockedByAnother(int fd)
{
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return true;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // An open file description's query sees the locks of this process too.
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (fcntl(fd, F_GETLK, &probe) != 0) return true;
    }
    return probe.l_type != F_UNLCK;
}

// A temporary file that a killed save left: ours, an ordinary file linked
// nowhere else, not changed for a minute.
bool LooksLeft(const struct stat& st, const timespec& now)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1 &&
           now.tv_sec - st.st_mtim.tv_sec > kLeftTemporaryAge;
}

// Removes the temporary files of earlier saves of the file that were never
// renamed (their save was killed). Only what is surely such a file goes: its
// name carries the mark, it looks left (LooksLeft) and no one holds a lock on
// it; a live save holds its temporary file locked from its making to its
// renaming. The folder is listed into a buffer on the stack: every save lists
// it, and opendir's own buffer is a fresh 32 KB each time.
void RemoveLeftTemporaries(int folderFd, const std::string& name)
{
    const int dirFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    const std::string prefix = TemporaryPrefix(name);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    alignas(dirent64) char listing[4096];
    ssize_t listed = 0;
    for (ssize_t at = 0;;) {
        if (at >= listed) {
            listed = getdents64(dirFd, listing, sizeof listing);
            if (listed <= 0) break;
            at = 0;
        }
        const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
        at += entry->d_reclen;
        const std::string_view candidate(entry->d_name);
        if (!candidate.starts_with(prefix) || !IsTemporaryTag(candidate.substr(prefix.size()))) continue;
        const std::string left(candidate);
        struct stat named {};
        if (fstatat(dirFd, left.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !LooksLeft(named, now)) continue;
        const int fd = openat(dirFd, left.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {}, still {};
        // Removed only while it is the file examined, under the name examined.
        if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            LooksLeft(opened, now) && !LockedByAnother(fd) &&
            fstatat(dirFd, left.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 && still.st_dev == opened.st_dev &&
            still.st_ino == opened.st_ino) {
            unlinkat(dirFd, left.c_str(), 0);
        }
        close(fd);
    }
    close(dirFd);
}

// A new file in the folder for a save, locked (flock) before any other save
// can see it: made without a name (when `unnamed` and the file system allows;
// NameTemporary names it when whole), else under a fresh temporary name and
// locked at once (a left temporary file goes only when a minute old, so that
// moment is safe). temp is its name, empty while it has none; -1 with errno
// on failure.
int MakeTemporary(int dirFd, const std::string& name, bool unnamed, std::string& temp)
{
    temp.clear();
    int fd = unnamed ? openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp = NewTemporaryName(name);
        fd = openat(dirFd, temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX) != 0) {
        const int error = errno;
        if (!temp.empty()) unlinkat(dirFd, temp.c_str(), 0);
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Gives a whole unnamed temporary file a fresh temporary name.
bool NameTemporary(int fd, int dirFd, const std::string& name, std::string& temp)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 100; ++tries) {
        temp = NewTemporaryName(name);
        if (linkat(AT_FDCWD, self.c_str(), dirFd, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc, the file itself (a right that not every user has).
        if (errno == ENOENT && linkat(fd, "", dirFd, temp.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) break;
    }
    temp.clear();
    return false;
}

// Writes the bytes to a temporary file, locked from its making until after
// it is renamed over the file. False with errno set and the reason given;
// errno is EACCES or EPERM only when no new file could be made.
bool SaveThroughTemporary(int dirFd, const std::string& name, const struct stat& old, bool exists,
                          const std::string& bytes, std::string* reason)
{
    for (const bool unnamed : {true, false}) {
        std::string temp;
        const int fd = MakeTemporary(dirFd, name, unnamed, temp);
        if (fd < 0) return Failed(reason);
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
        // A system that cannot name an unnamed file: once more, under a name.
        if (ok && temp.empty() && !NameTemporary(fd, dirFd, name, temp)) {
            close(fd);
            continue;
        }
        if (!ok || renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
            const int error = errno == EACCES || errno == EPERM ? EIO : errno;
            Failed(reason);
            if (!temp.empty()) unlinkat(dirFd, temp.c_str(), 0);
            close(fd);
            errno = error;
            return false;
        }
        const int syncFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (syncFd >= 0) {
            fsync(syncFd);
            close(syncFd);
        }
        // The lock goes only now, with the file renamed.
        return close(fd) == 0 || Failed(reason);
    }
    errno = EIO;
    return Failed(reason);
}

long long MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

constexpr long long kSaveWaitNanoseconds = kSaveWaitSeconds * 1'000'000'000LL;

SaveDeadline* currentDeadline = nullptr;

// The folder of the save locks in the user's runtime folder.
constexpr const char* kLockFolderName = "zelt-save-locks";

// The lock file, opened (made when missing); -1 unless it is an ordinary file
// of the user's that no one else may open.
int OpenLockFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0) return fd;
    close(fd);
    return -1;
}

enum class SaveLock { Held, Busy, Unavailable };

// Locks the file (flock), trying again and again, with pauses of at most a
// millisecond, until `end`: a copy of the program that hangs in a save must
// not hold this one for ever, and a blocking flock cannot be given up.
// Unavailable where the file system has no such locks.
SaveLock LockUntil(int fd, long long end)
{
    long pause = 20'000;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return SaveLock::Unavailable;
        if (MonotonicNanoseconds() >= end) return SaveLock::Busy;
        const timespec wait{0, pause};
        nanosleep(&wait, nullptr);
        pause = std::min(2 * pause, 1'000'000L);
    }
    return SaveLock::Held;
}

// Takes the lock file at `path`: held, with fd its descriptor, once the file
// locked is still the one of that name (a save removes its lock file as it
// ends, and a save that waited on it then takes the next one).
SaveLock TakeSaveLock(const std::string& path, long long end, int& fd)
{
    for (;;) {
        fd = OpenLockFile(path);
        if (fd < 0) return SaveLock::Unavailable;
        const SaveLock lock = LockUntil(fd, end);
        struct stat held {}, named {};
        if (lock == SaveLock::Held && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return lock;
        close(fd);
        fd = -1;
        if (lock != SaveLock::Held) return lock;
    }
}

} // namespace

SaveDeadline::SaveDeadline()
    : outer_(currentDeadline),
      end_(currentDeadline != nullptr ? currentDeadline->end_ : MonotonicNanoseconds() + kSaveWaitNanoseconds)
{
    currentDeadline = this;
}

SaveDeadline::~SaveDeadline() { currentDeadline = outer_; }

FileSave::FileSave(const std::string& requestedPath)
{
    if (requestedPath.empty()) {
        reason_ = "the file has no name";
        return;
    }
    // Write through a link to the file it names, so the link stays a link.
    path_ = requestedPath;
    struct stat named {};
    char resolved[PATH_MAX];
    if (lstat(requestedPath.c_str(), &named) == 0 && S_ISLNK(named.st_mode) &&
        realpath(requestedPath.c_str(), resolved) != nullptr)
        path_ = resolved;
    const size_t slash = path_.rfind('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : path_.substr(0, slash));
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);

    // The folder's lock, not the file's: the file is replaced by each save,
    // the folder stays the same.
    struct stat folder {};
    const bool found = stat(folder_.c_str(), &folder) == 0;
    if (!found || !S_ISDIR(folder.st_mode)) {
        const int error = found ? ENOTDIR : errno;
        // A folder the user may not reach has no lock: the save says why it fails.
        if (error == EACCES) {
            ready_ = true;
        } else {
            reason_ = SystemErrorText(error);
        }
        return;
    }
    ready_ = true;
    // Without a runtime folder of the user's only, no lock can be had safely:
    // the save goes on without.
    std::string unavailable;
    const std::string locks = UserRuntimeFolder(kLockFolderName, unavailable);
    if (locks.empty()) return;
    lockPath_ = locks + "/" + std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
    long long end = MonotonicNanoseconds() + kSaveWaitNanoseconds;
    if (currentDeadline != nullptr) end = std::min(end, currentDeadline->end_);
    if (TakeSaveLock(lockPath_, end, lockFd_) == SaveLock::Busy) {
        ready_ = false;
        reason_ = "another save in its folder did not end within " + std::to_string(kSaveWaitSeconds) + " seconds";
    }
}

FileSave::~FileSave()
{
    if (lockFd_ < 0) return;
    // Removed while still held, so that no lock file stays between saves.
    unlink(lockPath_.c_str());
    close(lockFd_);
}

bool FileSave::Replace(const std::string& bytes, std::string* reason) const
{
    if (!ready_) return Failed(reason, reason_);
    struct stat old {};
    const bool exists = stat(path_.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return Failed(reason, "it is not an ordinary file");
        // A file without write permission is read-only, even for the superuser.
        if ((old.st_mode & 0222) == 0) return Failed(reason, "the file is read-only");
        if (access(path_.c_str(), W_OK) != 0) return Failed(reason);
    } else if (errno != ENOENT) {
        return Failed(reason);
    }

    const int dirFd = open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Failed(reason);
    RemoveLeftTemporaries(dirFd, name_);
    const bool saved = SaveThroughTemporary(dirFd, name_, old, exists, bytes, reason);
    // A folder that refuses new files may still hold a writable file.
    const bool refused = !saved && exists && (errno == EACCES || errno == EPERM);
    close(dirFd);
    if (refused) return RewriteInPlace(path_, bytes, reason);
    return saved;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string* reason)
{
    const FileSave save(path);
    return save.Replace(bytes, reason);
}

} // namespace zelt
