/*
 * Works out folder paths from the environment and the running executable, and makes folders on
 * request. The path getters look at an override first and otherwise compute the answer afresh on
 * each call, so a changed environment or override shows at once. The two Make functions pass a
 * getter's path to one shared helper, while the runtime folder takes no override and is made and
 * checked in one call.
 */
#include "core/appfolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace {

std::string programFolderOverride;
std::string programNameOverride;
std::string configFolderOverride;
std::string dataFolderOverride;

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the returned count sets the string's length. On
    // failure the path is empty, and the callers fall back to "." and "zelt".
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
constexpr const char* kDataVariable = "XDG_DATA_HOME";

// $<variable>/zelt, or $HOME/<fallback>/zelt when the variable is unset; empty
// when neither names a folder (a relative path names none).
std::string UserFolder(const char* variable, const char* fallback)
{
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zelt";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/" + fallback + "/zelt";
    return {};
}

bool MakeFolderPath(const std::string& folder, const char* variable, std::string& reason)
{
    if (folder.empty()) {
        reason = std::string("neither $HOME nor $") + variable + " is set";
        return false;
    }
    size_t slash = 0;
    do {
        // Searching from slash + 1 skips the leading "/". For "/home/u/.config/zelt" the parts are
        // "/home", "/home/u", "/home/u/.config" and, once find gives npos, the whole path.
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            // Saved first, because building the text may change errno.
            const int error = errno;
            reason = "the folder " + part + " could not be made: " + SystemErrorText(error);
            return false;
        }
    } while (slash != std::string::npos);
    // EEXIST also comes back for a plain file of that name, so the end result is checked here.
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = folder + " is not a folder";
        return false;
    }
    return true;
}

} // namespace

// Not Qt's runtime location: its fallback depends on what the first caller
// found and changed, and the program, its peers and its other copies must
// agree.
std::string UserRuntimeFolder(const std::string& name, std::string& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    std::string folder;
    // Mode bits 022 are write permission for group and others; either one sends the choice to the
    // temporary folder.
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        info.st_uid == geteuid() && (info.st_mode & 022) == 0) {
        folder = std::string(runtime) + "/" + name;
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string temp = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
        while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
        // The user id keeps users apart in a shared temporary folder: "/tmp/" and user 1000 give
        // "/tmp/name-1000".
        folder = (temp == "/" ? "" : temp) + "/" + name + "-" + std::to_string(geteuid());
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "Cannot make the folder " + folder + ".";
        return {};
    }
    // An existing folder passes mkdir's EEXIST, so ownership and mode are tested afterwards. lstat
    // does not follow a link, which therefore fails S_ISDIR.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 077) != 0) {
        error = "The folder " + folder + " is not the user's only.";
        return {};
    }
    return folder;
}

std::string ProgramFolder()
{
    if (!programFolderOverride.empty()) return programFolderOverride;
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // An executable directly in the root, such as "/zelt", has its slash at 0, where substr would
    // give an empty text.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string ProgramFileName()
{
    if (!programNameOverride.empty()) return programNameOverride;
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("zelt") : path.substr(slash + 1);
}


std::string ConfigFolder()
{
    if (!configFolderOverride.empty()) return configFolderOverride;
    return UserFolder(kConfigVariable, ".config");
}

std::string DataFolder()
{
    if (!dataFolderOverride.empty()) return dataFolderOverride;
    return UserFolder(kDataVariable, ".local/share");
}

bool MakeConfigFolder(std::string& reason) { return MakeFolderPath(ConfigFolder(), kConfigVariable, reason); }

bool MakeDataFolder(std::string& reason) { return MakeFolderPath(DataFolder(), kDataVariable, reason); }

std::string SystemErrorText(int error) { return std::strerror(error); }

void SetProgramFolder(const std::string& folder) { programFolderOverride = folder; }
void SetProgramFileName(const std::string& name) { programNameOverride = name; }
void SetConfigFolder(const std::string& folder) { configFolderOverride = folder; }
void SetDataFolder(const std::string& folder) { dataFolderOverride = folder; }

} // namespace zelt
