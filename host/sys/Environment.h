// Environment variables and the special folders derived from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::sys
{

// The variable's value; no value when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);
// Sets or replaces a variable of this process; false for an invalid name.
bool setEnvironmentVariable(const std::string& name, const std::string& value);
bool unsetEnvironmentVariable(const std::string& name);

// The user's home folder: $HOME, else the account's home, else "/".
std::string homeFolder();
// Per-user data folder: $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share.
std::string userDataFolder();
// Folder for temporary files: $TMPDIR when it is an absolute path, else /tmp.
std::string tempFolder();
// Folder for per-session runtime files (locks): $XDG_RUNTIME_DIR when absolute, else the temp folder.
std::string runtimeFolder();

} // namespace host::sys
