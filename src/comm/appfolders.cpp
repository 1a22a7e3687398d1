/*
 * Answers where the running program lies, what its file is called and where its settings belong. A
 * non-empty override held for the whole process wins; otherwise the answer is worked out afresh on
 * each call, from the link to the running executable or from the environment. Setting an empty
 * override brings the derived answer back.
 */
#include "comm/appfolders.h"

#include <cstdlib>
#include <limits.h>
#include <unistd.h>

namespace zelt {

namespace {

std::string programFolderOverride;
std::string programNameOverride;
std::string configFolderOverride;

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

} // namespace

std::string ProgramFolder()
{
    if (!programFolderOverride.empty()) return programFolderOverride;
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // A program at /zelt gives "/", where the substring would be empty; /opt/zelt/zelt gives
    // /opt/zelt.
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
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zelt";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/zelt";
    return "/tmp/zelt-" + std::to_string(getuid());
}

void SetProgramFolder(const std::string& folder) { programFolderOverride = folder; }
void SetProgramFileName(const std::string& name) { programNameOverride = name; }
void SetConfigFolder(const std::string& folder) { configFolderOverride = folder; }

} // namespace zelt
