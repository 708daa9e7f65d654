// A game folder (the resource working directory) and a home with its own user data folder, both temporary,
// for engine tests that read settings or write into the user folder. Restores what it changed.
#pragma once

#include <optional>
#include <string>

#include "base/hlog.h"
#include "base/hresource.h"
#include "engine/Config.h"
#include "engine/tarnUtil.h"
#include "host/sys/Environment.h"
#include "tests/base/TempFolder.h"

namespace tarn::test
{

class EngineFolders
{
public:
    EngineFolders()
    {
        savedWorkingDirectory = stratum::Resource::getWorkingDirectory();
        for (Saved& variable : savedVariables)
        {
            variable.value = host::sys::environmentVariable(variable.name);
        }
        folder.makeFolder("game/cfg");
        folder.makeFolder("home");
        stratum::Resource::setWorkingDirectory(folder.path("game"));
        host::sys::setEnvironmentVariable("HOME", folder.path("home"));
        host::sys::setEnvironmentVariable("XDG_DATA_HOME", folder.path("home/data"));
        host::sys::setEnvironmentVariable("USER", "player");
        tarn::config.clear();
        tarn::userFolder = "";
    }
    ~EngineFolders()
    {
        stratum::Log::setFilename("");
        tarn::config.clear();
        tarn::userFolder = "";
        stratum::Resource::setWorkingDirectory(savedWorkingDirectory);
        for (const Saved& variable : savedVariables)
        {
            if (variable.value)
            {
                host::sys::setEnvironmentVariable(variable.name, *variable.value);
            }
            else
            {
                host::sys::unsetEnvironmentVariable(variable.name);
            }
        }
    }
    EngineFolders(const EngineFolders&) = delete;
    EngineFolders& operator=(const EngineFolders&) = delete;

    // A file of the game, by resource name.
    void writeGame(const std::string& name, const std::string& text) const { folder.write("game/" + name, text); }
    std::string gamePath(const std::string& name) const { return folder.path("game/" + name); }
    // The user data folder that the settings give with the default method, for the title.
    std::string userFolder(const std::string& title) const
    {
        return folder.path("home/data/Vostra Games/" + title + "/player/");
    }

    TempFolder folder;

private:
    struct Saved
    {
        const char* name;
        std::optional<std::string> value;
    };
    stratum::String savedWorkingDirectory;
    Saved savedVariables[3] = {{"HOME", {}}, {"XDG_DATA_HOME", {}}, {"USER", {}}};
};

} // namespace tarn::test
