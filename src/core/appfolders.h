// Where the program lives and keeps its files. Replaceable so tests never touch
// the real folders.
#pragma once

#include <string>

namespace zelt {

// The folder of the running executable, without a trailing "/".
std::string ProgramFolder();
// The executable's file name without its folder ("zelt").
std::string ProgramFileName();
// The folder that stands for the system's settings directory: $XDG_CONFIG_HOME/zelt
// (default ~/.config/zelt); empty when neither variable names a folder. Not
// created here.
std::string ConfigFolder();
// The user's own data folder: $XDG_DATA_HOME/zelt (default ~/.local/share/zelt);
// empty when neither variable names a folder. Not created here.
std::string DataFolder();

// Make the configuration (or data) folder with every missing folder above it,
// each owner-only (0700); folders that are there already are left as they are.
// True when the folder is there afterwards; otherwise false with the reason.
bool MakeConfigFolder(std::string& reason);
bool MakeDataFolder(std::string& reason);

// A folder of the user's own for what only the user's own programs may reach
// (the link sockets, the save locks): `name` in $XDG_RUNTIME_DIR when that is
// a folder of the user's that no one else may write to, else `name`-<user id>
// in the temporary folder ($TMPDIR when it is a full path, else /tmp). Made
// owner-only when missing; empty, with the reason, when it cannot be made or
// is not the user's only (a link, another user's folder, one that others may
// enter).
std::string UserRuntimeFolder(const std::string& name, std::string& error);

// The system's text for an error number (errno).
std::string SystemErrorText(int error);

// Test and start-up overrides; an empty text goes back to the real value.
void SetProgramFolder(const std::string& folder);
void SetProgramFileName(const std::string& name);
void SetConfigFolder(const std::string& folder);
void SetDataFolder(const std::string& folder);

} // namespace zelt
