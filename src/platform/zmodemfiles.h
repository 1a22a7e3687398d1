// The files of a ZMODEM transfer: the file being sent, read at any offset, and
// the files being received, which never land anywhere but under a plain name
// inside the download folder and never replace a file that is there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::zmodem {

// A regular file opened for sending.
class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // False with a readable reason when the path is not a regular file that
    // can be read.
    bool Open(const std::string& path, std::string& error);

    const std::string& name() const { return name_; } // without its folder
    int64_t size() const { return size_; }
    int64_t modified() const { return modified_; } // seconds since 1970

    // Up to `count` bytes from `offset` (fewer only at the end of the file);
    // false with a reason on a read error.
    bool Read(int64_t offset, size_t count, std::string& out, std::string& error) const;

private:
    int fd_ = -1;
    std::string name_;
    int64_t size_ = 0;
    int64_t modified_ = 0;
};

// The name a received file is saved under: the sender's name without any
// folder part ("/" or "\"), control characters made "_", at most 200 bytes;
// an empty name, "." or ".." becomes "download".
std::string SafeBaseName(std::string_view sentName);

// The name that takes the n-th place when `name` is taken: "stem (n).ext".
std::string NumberedName(const std::string& name, int n);

// The folder a download goes into, held open so that every file operation is
// made relative to it.
class DownloadFolder {
public:
    DownloadFolder() = default;
    ~DownloadFolder();
    DownloadFolder(const DownloadFolder&) = delete;
    DownloadFolder& operator=(const DownloadFolder&) = delete;

    bool Open(const std::string& path, std::string& error);
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// A file being received: written to a new hidden file in the folder (created
// exclusively, never through a symbolic link) and, once complete, given its
// name; when that name is taken, the next free "stem (n).ext" is used. An
// unfinished file is removed.
class IncomingFile {
public:
    IncomingFile() = default;
    ~IncomingFile() { Discard(); }
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    bool Create(const DownloadFolder& folder, const std::string& name, std::string& error);
    bool Write(std::string_view data, std::string& error);
    // Flushes the file to disk and names it; `savedName` is the name it got.
    bool Commit(std::string& savedName, std::string& error);
    void Discard();
    bool open() const { return fd_ >= 0; }

private:
    int folderFd_ = -1;
    int fd_ = -1;
    std::string tempName_;
    std::string name_;
};

} // namespace zelt::zmodem
