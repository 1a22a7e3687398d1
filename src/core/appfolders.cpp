#include "core/appfolders.h"

#include <cstdlib>
#include <limits.h>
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
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

// $<variable>/zelt, or $HOME/<fallback>/zelt when the variable is unset.
std::string UserFolder(const char* variable, const char* fallback)
{
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/zelt";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/" + fallback + "/zelt";
    return "/tmp/zelt-" + std::to_string(getuid());
}

} // namespace

std::string ProgramFolder()
{
    if (!programFolderOverride.empty()) return programFolderOverride;
    const std::string path = ExecutablePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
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
    return UserFolder("XDG_CONFIG_HOME", ".config");
}

std::string DataFolder()
{
    if (!dataFolderOverride.empty()) return dataFolderOverride;
    return UserFolder("XDG_DATA_HOME", ".local/share");
}

void SetProgramFolder(const std::string& folder) { programFolderOverride = folder; }
void SetProgramFileName(const std::string& name) { programNameOverride = name; }
void SetConfigFolder(const std::string& folder) { configFolderOverride = folder; }
void SetDataFolder(const std::string& folder) { dataFolderOverride = folder; }

} // namespace zelt
