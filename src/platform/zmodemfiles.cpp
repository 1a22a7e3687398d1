/*
 * Reads the file being sent and stores received files through POSIX calls. A received file goes
 * through Create, any number of Write calls and then Commit, with Discard removing it if it is not
 * completed. Its operations use the descriptor borrowed from DownloadFolder, so that folder must
 * stay open until the file is committed or discarded. Failures come back as false with a readable
 * reason.
 */
#include "platform/zmodemfiles.h"

#include "core/numtext.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt::zmodem {

namespace {

// Leaves room for the number added to a taken name: 200 bytes plus " (999)" is 206, below the
// usual limit of 255.
constexpr size_t kMaxNameBytes = 200;
constexpr int kMaxNumberedNames = 999;

std::string Reason(int error) { return std::strerror(error); }

// Each of the 12 hex digits uses up 4 of the 64 random bits. A clash is still possible, and Create
// handles it by trying another name.
std::string TempName()
{
    static std::random_device device;
    static std::mt19937_64 random(device());
    uint64_t bits = random();
    std::string name = ".zelt-receive-";
    for (int i = 0; i < 12; ++i, bits >>= 4) name += "0123456789abcdef"[bits & 15];
    return name;
}

// Gives the file `from` the new name `to` in the same folder, never replacing
// anything called `to`: false with errno EEXIST when the name is taken.
bool RenameNoReplace(int folderFd, const std::string& from, const std::string& to)
{
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors mean the flag is not supported. Any other, EEXIST included, stays in errno
    // for Commit to judge.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link cannot replace either.
    if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) != 0) return false;
    ::unlinkat(folderFd, from.c_str(), 0);
    return true;
}

} // namespace

// ---- SourceFile ----

SourceFile::~SourceFile()
{
    if (fd_ >= 0) ::close(fd_);
}

bool SourceFile::Open(const std::string& path, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open \"" + path + "\": " + Reason(errno);
        return false;
    }
    struct stat info{};
    // Checks the opened descriptor, not the path, so the file examined is the very one that will
    // be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "\"" + path + "\" is not a file";
        ::close(fd);
        return false;
    }
    // ZMODEM file positions are 32 bits wide, so 4,294,967,295 bytes is the largest size accepted.
    if (info.st_size > 0xFFFFFFFFll) {
        error = "\"" + path + "\" is larger than 4 GB";
        ::close(fd);
        return false;
    }
    // The old descriptor is given up only after the new file has passed every check; a failed Open
    // leaves the object as it was.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    size_ = info.st_size;
    modified_ = info.st_mtime;
    const size_t slash = path.find_last_of('/');
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    return true;
}

// pread takes the offset with each call and moves no file position, so going back for a resend
// needs no seek.
bool SourceFile::Read(int64_t offset, size_t count, std::string& out, std::string& error) const
{
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, out.data() + done, count - done, static_cast<off_t>(offset) + done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "Cannot read \"" + name_ + "\": " + Reason(errno);
            return false;
        }
        // End of file is not an error: asking for 1,024 bytes with 100 left returns true with 100
        // bytes, and an offset at the end gives an empty block.
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

// ---- Names ----

std::string SafeBaseName(std::string_view sentName)
{
    const size_t cut = sentName.find_last_of("/\\");
    if (cut != std::string_view::npos) sentName.remove_prefix(cut + 1);
    std::string name;
    // The length limit applies after the folder part is removed, so a long path does not use up
    // the name's 200 bytes.
    for (char c : sentName.substr(0, kMaxNameBytes)) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        name += (u < 0x20 || u == 0x7F) ? '_' : c;
    }
    if (name.empty() || name == "." || name == "..") return "download";
    return name;
}

std::string NumberedName(const std::string& name, int n)
{
    const size_t dot = name.rfind('.');
    // A dot in first place does not start an extension: ".profile" becomes ".profile (2)", while
    // "a.tar.gz" becomes "a.tar (2).gz".
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    return stem + " (" + FormatWholeNumber(n) + ")" + extension;
}

// ---- DownloadFolder ----

DownloadFolder::~DownloadFolder()
{
    if (fd_ >= 0) ::close(fd_);
}

bool DownloadFolder::Open(const std::string& path, std::string& error)
{
    // An empty path means the current directory. O_DIRECTORY makes the call fail for anything that
    // is not a folder.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open the folder \"" + path + "\": " + Reason(errno);
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

// ---- IncomingFile ----

bool IncomingFile::Create(const DownloadFolder& folder, const std::string& name, std::string& error)
{
    // An unfinished earlier file is removed first, so one object holds at most one temporary file.
    Discard();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temp = TempName();
        const int fd = ::openat(folder.fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            folderFd_ = folder.fd();
            fd_ = fd;
            tempName_ = temp;
            name_ = name;
            return true;
        }
        // Only a name clash is worth another try; other errors would come back with any name.
        if (errno != EEXIST) {
            error = "Cannot create a file for \"" + name + "\": " + Reason(errno);
            return false;
        }
    }
    error = "Cannot create a file for \"" + name + "\"";
    return false;
}

bool IncomingFile::Write(std::string_view data, std::string& error)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // A write may take just part of the data, so the loop goes on with the rest. A result of 0
        // is reported as a full disk, since repeating it could loop forever.
        if (n <= 0) {
            error = "Cannot write \"" + name_ + "\": " + Reason(n < 0 ? errno : ENOSPC);
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool IncomingFile::Commit(std::string& savedName, std::string& error)
{
    // The data is flushed before the file gets its final name, so that name does not appear on a
    // file whose contents failed to reach the disk.
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        error = "Cannot write \"" + name_ + "\": " + Reason(errno);
        fd_ = -1;
        Discard();
        return false;
    }
    fd_ = -1;
    // Tries the rename itself instead of first looking for a free name, so nobody can take the
    // name in between. For "a.txt" the order is "a.txt", "a (1).txt" and so on up to "a
    // (999).txt".
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        const std::string candidate = n == 0 ? name_ : NumberedName(name_, n);
        if (RenameNoReplace(folderFd_, tempName_, candidate)) {
            savedName = candidate;
            // With the temporary name cleared, a later Discard, such as the one in the destructor,
            // has nothing to remove.
            tempName_.clear();
            return true;
        }
        if (errno != EEXIST) {
            error = "Cannot save \"" + candidate + "\": " + Reason(errno);
            Discard();
            return false;
        }
    }
    error = "Cannot save \"" + name_ + "\": every numbered name is taken";
    Discard();
    return false;
}

// Can be called repeatedly or with no file open: the reset descriptor and the empty name turn
// further calls into no-ops.
void IncomingFile::Discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::unlinkat(folderFd_, tempName_.c_str(), 0);
    tempName_.clear();
}

} // namespace zelt::zmodem
