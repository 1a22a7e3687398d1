// A fresh temporary folder per test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace zelt::test {

class TempDir {
public:
    TempDir();
    // A folder made in the given folder in place of the system's temporary folder.
    explicit TempDir(const std::string& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

    // Whole-file helpers, byte for byte.
    static std::string ReadFile(const std::string& path);
    static void WriteFile(const std::string& path, const std::string& bytes);

private:
    std::string path_;
};

} // namespace zelt::test
