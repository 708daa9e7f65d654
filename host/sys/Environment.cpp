// Environment and special folders on POSIX.
#include "host/sys/Environment.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace host::sys
{

namespace
{

// An absolute path from the variable, without trailing separators; empty when unusable.
// Relative values are ignored, as the base directory conventions require.
std::string absoluteFolderFrom(const char* variable)
{
    auto value = environmentVariable(variable);
    if (!value || value->empty() || (*value)[0] != '/')
    {
        return "";
    }
    std::string folder = *value;
    // The size test stops at one character, so "/" stays "/", while "/home/ann//" becomes
    // "/home/ann".
    while (folder.size() > 1 && folder.back() == '/')
    {
        folder.pop_back();
    }
    return folder;
}

std::string accountHome()
{
    // sysconf gives -1 when the system names no limit; the buffer then takes 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an account entry still gives result 0, but with found left null, so both are
    // checked. The strings of entry lie in buffer, and the returned std::string copies the path
    // before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
    {
        return found->pw_dir;
    }
    return "";
}

} // namespace

std::optional<std::string> environmentVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    // A variable set to an empty text gives an empty string, not nullopt.
    if (!value)
    {
        return std::nullopt;
    }
    return std::string(value);
}

bool setEnvironmentVariable(const std::string& name, const std::string& value)
{
    return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool unsetEnvironmentVariable(const std::string& name)
{
    return unsetenv(name.c_str()) == 0;
}

std::string homeFolder()
{
    std::string home = absoluteFolderFrom("HOME");
    if (home.empty())
    {
        home = accountHome();
    }
    return home.empty() ? "/" : home;
}

std::string userDataFolder()
{
    std::string folder = absoluteFolderFrom("XDG_DATA_HOME");
    if (!folder.empty())
    {
        return folder;
    }
    std::string home = homeFolder();
    // A home of "/" is dropped before joining, giving "/.local/share" instead of "//.local/share".
    return (home == "/" ? "" : home) + "/.local/share";
}

std::string tempFolder()
{
    std::string folder = absoluteFolderFrom("TMPDIR");
    return folder.empty() ? "/tmp" : folder;
}

std::string runtimeFolder()
{
    std::string folder = absoluteFolderFrom("XDG_RUNTIME_DIR");
    // The fallback goes through tempFolder, so TMPDIR is tried before "/tmp".
    return folder.empty() ? tempFolder() : folder;
}

} // namespace host::sys
