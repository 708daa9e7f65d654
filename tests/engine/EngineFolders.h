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
    // A game that starts headless in a small window, muted, on its first scene ("chapter.scene"): the settings with
    // the lines given appended, an empty UI dataset, and the scene's chapter with an empty dataset and script. A test
    // writes its own content over these files.
    void writeMinimalGame(const std::string& title, const std::string& scene,
                          const std::string& moreSettings = "") const
    {
        const std::string::size_type dot = scene.find('.');
        const std::string chapter = "data/chapters/" + scene.substr(0, dot) + "/";
        writeGame("cfg/tarn.cfg", "title: " + title +
                                      "\nwidth: 320\nheight: 200\nfullscreen: 0\naudio_mute: 1\nscene: " + scene +
                                      "\nlumen.vsync: 0\n" + moreSettings);
        writeGame("data/ui/ui.dts", "<Dataset/>\n");
        writeGame(chapter + scene.substr(0, dot) + ".datadef", "<Dataset/>\n");
        writeGame(chapter + "scenes/" + scene.substr(dot + 1) + ".scene", "");
    }
    // The user data folder that the settings give with the default method, for the title.
    std::string userFolder(const std::string& title) const { return folder.path(userFolderName(title)); }
    // A file in the title's user folder as it is on disk (empty when there is none), e.g. "Ann/vars.diff".
    std::string readUser(const std::string& title, const std::string& name) const
    {
        return folder.read(userFolderName(title) + name);
    }

    TempFolder folder;

private:
    static std::string userFolderName(const std::string& title)
    {
        return "home/data/Vostra Games/" + title + "/player/";
    }

    struct Saved
    {
        const char* name;
        std::optional<std::string> value;
    };
    stratum::String savedWorkingDirectory;
    Saved savedVariables[3] = {{"HOME", {}}, {"XDG_DATA_HOME", {}}, {"USER", {}}};
};

} // namespace tarn::test
