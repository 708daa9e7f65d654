// The engine's start and stop over the display-less window system and the recording graphics device: the order of
// the start, what it leaves behind, the machine budgets, and starts that fail part-way.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "audio/vox.h"
#include "base/hlog.h"
#include "engine/Config.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/VariableDictionary.h"
#include "engine/kudosys/kudosys.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/objects/TarnVideoObject.h"
#include "engine/tarn.h"
#include "engine/ui/UI.h"
#include "host/gfx/Device.h"
#include "host/gfx/Faults.h"
#include "host/gfx/RecordingDevice.h"
#include "host/sound/Device.h"
#include "host/sound/ManualOutput.h"
#include "host/sys/Files.h"
#include "host/sys/MessageBox.h"
#include "host/window/NullPlatform.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "tests/DocPage.h"
#include "tests/base/LogCapture.h"
#include "tests/engine/EngineFolders.h"
#include "tests/engine/HeadlessEngine.h"
#include "tests/engine/VideoClips.h"
#include "tests/host/sys/ReadFaults.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"
#include "video/ui/lumenvideo.h"

namespace tarn::test
{
namespace
{

class EngineStart : public ::testing::Test
{
protected:
    EngineStart()
    {
        folders.writeMinimalGame("Lake", "shore.beach", "display_title: Lake\n");
        folders.writeGame("data/chapters/shore/shore.datadef",
                          "<Dataset>\n"
                          "  <Object type=\"ImageBox\" name=\"pool\" blendModeOverride=\"add\"/>\n"
                          "</Dataset>\n");
        folders.writeGame("data/chapters/shore/scenes/beach.scene", "_G.arrived = 'yes'\n");
    }

    // The recorded lines that hold one of the texts, in the order they were logged.
    static std::vector<std::string> linesHolding(const std::vector<std::string>& texts)
    {
        std::vector<std::string> found;
        for (const stratum::String& line : LogCapture::lines())
        {
            for (const std::string& text : texts)
            {
                if (line.find(text) != std::string::npos)
                {
                    found.push_back(text);
                }
            }
        }
        return found;
    }

    EngineFolders folders;
    HeadlessEngine engine;
};

TEST_F(EngineStart, BringsTheGameUpInOrderAndTakesItDownWithTheStopsLastLine)
{
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();

    ASSERT_NE(tarn::activeScene, nullptr);
    EXPECT_EQ(tarn::activeScene->getFullName(), "shore.beach");
    EXPECT_EQ(LuaInterface::getGlobalString("arrived"), "yes");
    ASSERT_NE(lumen::mainWindow, nullptr);
    EXPECT_EQ(lumen::mainWindow->getWidth(), 320);
    EXPECT_EQ(lumen::mainWindow->getHeight(), 200);
    EXPECT_EQ(lumen::mainWindow->getMouseDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getKeyboardDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getTouchDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getSystemDelegate(), &tarn::eventDelegate);
    EXPECT_EQ(lumen::mainWindow->getUpdateDelegate(), &tarn::eventDelegate);
    ASSERT_NE(tarn::currentProfile, nullptr);
    EXPECT_TRUE(tarn::transitions.hasKey("fade"));
    EXPECT_EQ(tarn::config["screenshot"], "0");
    for (const char* name : {"items", "active_scene", "prev_scene", "profile_name", "profile_dir"})
    {
        EXPECT_TRUE(tarn::variables.variables.hasKey(name)) << name;
    }
    EXPECT_FALSE(lumenui::limitCursorToViewport);
    EXPECT_TRUE(lumenui::defaultManagedTextures);
    EXPECT_EQ(lumenui::defaultTextureLoadMode, lumen::Texture::LOAD_ON_DEMAND);
    EXPECT_EQ(lumenui::textureIdleUnloadTime, tarn::budgetFor(lumen::getSystemInfo().ram, 1).textureIdleUnloadTime);
    EXPECT_GE(tarn::memoryBudget, 256.0f);
    // Datasets name the engine's object types as their classes name themselves.
    for (const char* type : {"tarn.LineObject", "tarn.ItemReceiver", "tarn.DelayedCall", "tarn.ObjectDestructor"})
    {
        const std::unique_ptr<lumenui::Object> made(lumenui::createObject(type, "made"));
        EXPECT_STREQ(made != nullptr ? made->getClassName().c_str() : "no factory", type);
    }
    // Every "ImageBox" of a dataset is the engine's image box, under the framework's class name.
    lumenui::Dataset* shore = lumenui::findDataset("shore");
    TarnImageBox* pool = dynamic_cast<TarnImageBox*>(shore != nullptr ? shore->tryGetObject("pool") : nullptr);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getClassName(), "ImageBox");
    EXPECT_EQ(pool->getProperty("blendModeOverride"), "add");
    const std::unique_ptr<lumenui::Object> box(lumenui::createObject("ImageBox", "box"));
    EXPECT_NE(dynamic_cast<TarnImageBox*>(box.get()), nullptr);

    tarn::destroy();
    EXPECT_EQ(tarn::ui, nullptr);
    EXPECT_EQ(tarn::activeScene, nullptr);
    EXPECT_EQ(lumen::mainWindow, nullptr);
    EXPECT_EQ(lumen::mainRenderSystem, nullptr);
    EXPECT_EQ(vox::mainAudioManager, nullptr);
    EXPECT_EQ(LuaInterface::mainState, nullptr);
    EXPECT_EQ(tarn::currentProfile, nullptr);

    const std::vector<std::string> order = {"Initializing TARN (v3.7.4, Lua 5.1.5)",
                                            "Initializing platform.",
                                            "Initializing LUMEN.",
                                            "Setting lumen window param vsync = 0",
                                            "Starting project 'Lake'",
                                            "\nSystem Info:\n------------\nname: ",
                                            "initializing Lua interpreter",
                                            "Initializing Scrib.",
                                            "Initializing LumenUI.",
                                            "Initializing LumenParticle.",
                                            "Initializing LumenUIParticle.",
                                            "Initializing VASK.",
                                            "Initializing VOX.",
                                            "switching to scene: shore.beach",
                                            "Destroying VASK.",
                                            "destroying LumenUIParticle.",
                                            "Destroying LumenParticle.",
                                            "Destroying LumenUI.",
                                            "Destroying Scrib.",
                                            "Destroying LUMEN.",
                                            "Destroying VOX.",
                                            "destroying Lua interpreter",
                                            "TARN destroyed"};
    EXPECT_EQ(linesHolding(order), order);
    EXPECT_EQ(LogCapture::lines().at(LogCapture::lines().size() - 1), "[tarn] TARN destroyed");
}

// A display gone while the game runs stops it as a termination request does: the cause logged first, then the quit
// path saves the player, asking no script's question (nobody could see or answer it), and the main loop ends.
TEST_F(EngineStart, ALostDisplayIsLoggedAndTakesTheStopsWaySavingThePlayer)
{
    folders.writeGame("data/chapters/shore/scenes/beach.scene",
                      "function ui.canSaveGame() tarn.log('saving the player') return true end\n"
                      "function ui.OnWindowClose() tarn.log('asked the player') end\n");
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();
    ASSERT_TRUE(tarn::eventDelegate.onUpdate(0.02f));
    ASSERT_TRUE(lumen::mainWindow->isRunning());
    LogCapture::clear();

    engine.platform->lostDisplay = "the connection to the X server :9 was lost: Broken pipe";
    EXPECT_TRUE(tarn::eventDelegate.onUpdate(0.02f));
    EXPECT_FALSE(lumen::mainWindow->isRunning());
    EXPECT_EQ(linesHolding({"Quitting: the connection to the X server :9 was lost: Broken pipe", "saving the player",
                            "asked the player"}),
              (std::vector<std::string>{"Quitting: the connection to the X server :9 was lost: Broken pipe",
                                        "saving the player"}));
    tarn::destroy();
}

TEST_F(EngineStart, AStopAfterAStopReleasesNothingTwice)
{
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();
    tarn::destroy();
    LogCapture::clear();
    tarn::destroy();
    EXPECT_EQ(linesHolding({"Destroying", "destroying"}), std::vector<std::string>());
    EXPECT_EQ(LogCapture::lines().at(LogCapture::lines().size() - 1), "[tarn] TARN destroyed");
}

// A volume the settings leave out is 0: the game, or the sounds of that category, play silent. The start names the
// volumes left out in one plain line; a game that sets them all, or one started without sound, hears nothing of it.
TEST_F(EngineStart, VolumesLeftOutOfTheSettingsAreNamedInOneLine)
{
    host::sound::Device::Opener previous = host::sound::Device::setOpener(
        [] { return host::sound::Device::open(std::make_unique<host::sound::ManualOutput>(44100)); });
    const std::string allFive =
        "master_volume: 80\nfx_volume: 100\nmusic_volume: 70\nambient_volume: 50\nvoice_volume: 100\n";
    const struct
    {
        std::string settings;
        std::string volumes;
        float master;
    } cases[] = {
        {"audio_mute: 0\n", "master_volume, fx_volume, music_volume, ambient_volume, voice_volume", 0.0f},
        {"audio_mute: 0\nmaster_volume: 80\nmusic_volume: 100\nvoice_volume: \n",
         "fx_volume, ambient_volume, voice_volume", 0.8f},
        {"audio_mute: 0\n" + allFive, "", 0.8f},
        {"audio_mute: 1\n", "", 0.0f},
    };
    const std::string prefix = "[tarn] Volumes not in the settings, so at 0 (silent until a script sets them): ";
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.settings);
        folders.writeGame("cfg/tarn.cfg", "title: Lake\nwidth: 320\nheight: 200\nfullscreen: 0\nscene: shore.beach\n"
                                          "lumen.vsync: 0\n" +
                                              entry.settings);
        LogCapture log;
        ASSERT_TRUE(tarn::loadConfig(false));
        tarn::init();
        ASSERT_NE(vox::mainAudioManager, nullptr);
        EXPECT_FLOAT_EQ(vox::mainAudioManager->getGlobalGain(), entry.master);
        tarn::destroy();
        // What a start leaves for the next one, as a new process would find it.
        tarn::variables = VariableDictionary();
        Scene::factories.clear();
        std::vector<std::string> told;
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.find(prefix) == 0)
            {
                told.push_back(line.substr(prefix.size()));
            }
        }
        EXPECT_EQ(told, entry.volumes.empty() ? std::vector<std::string>() : std::vector<std::string>{entry.volumes});
    }
    host::sound::Device::setOpener(previous);
}

TEST_F(EngineStart, StoppingWhileAVideoPlaysReleasesItsClipBeforeTheManager)
{
    folders.writeGame("data/chapters/shore/video/waves.ogv", greyClip(30));
    folders.writeGame("data/chapters/shore/shore.datadef",
                      "<Dataset>\n"
                      "  <Object type=\"tarn.VideoObject\" name=\"waves\" rect=\"0,0,64,48\" video=\"waves\"/>\n"
                      "</Dataset>\n");
    LogCapture log;
    ASSERT_TRUE(tarn::loadConfig(false));
    tarn::init();
    lumenui::Dataset* shore = lumenui::findDataset("shore");
    auto* waves = dynamic_cast<TarnVideoObject*>(shore != nullptr ? shore->tryGetObject("waves") : nullptr);
    ASSERT_NE(waves, nullptr);
    waves->updateFrame();
    ASSERT_NE(waves->getClip(), nullptr);
    ASSERT_TRUE(waves->isPlaying());

    LogCapture::clear();
    tarn::destroy();
    EXPECT_EQ(lumenvideo::manager, nullptr);
    const std::vector<std::string> order = {"Destroying video clip: MEM:", "Destroying LumenUI."};
    EXPECT_EQ(linesHolding(order), order) << "the clip goes while the manager is still there";
}

// Runs of the game over one user folder, whose files the player's hand, a crash or another version damaged in
// between. The game's script loads the player's profile as a game's menu does.
class PlayerFiles : public EngineStart
{
protected:
    PlayerFiles()
    {
        // The player's file holds the settings the player may change.
        folders.writeGame("cfg/tarn.cfg", gameSettings);
        folders.writeGame("cfg/achievements.cfg", "first\n");
        folders.writeGame("data/lib/start.lua", "function ui.init() loaded = tostring(profile.load()) end\n");
    }

    // A test that stops part-way leaves no fault for the next.
    ~PlayerFiles() override { host::sys::clearFileFaults(); }

    std::string user(const std::string& name) const { return folders.userFolder("Lake") + name; }

    const std::string gameSettings = "title: Lake\nwidth: 320\nheight: 200\nfullscreen: 0\ncfg.fullscreen: 0\n"
                                     "audio_mute: 1\nscene: shore.beach\nlumen.vsync: 0\n";
    // More settings the player keeps, for the player's values of them.
    const std::string moreDeclared = "cfg.width: 320\ncfg.height: 200\ncfg.music_volume: 100\ncfg.locale: \n"
                                     "cfg.scene: shore.beach\n";

    // The first run: the player Ann, her "items" saved twice (the backup holds "old"), an achievement unlocked.
    void firstRun()
    {
        std::filesystem::remove_all(user(""));
        tarn::variables = VariableDictionary();
        ASSERT_TRUE(tarn::loadConfig(false));
        tarn::init();
        LuaInterface::execute(LuaInterface::mainState,
                              "profile.change(profile.create('Ann')) vars.items = 'old' profile.sync() profile.save() "
                              "vars.items = 'key' profile.sync() profile.save() profile.unlockAchievement('first') "
                              "profile.create('Bob')");
        tarn::destroy();
    }

    // A later run, checked while it plays, then stopped.
    void laterRun(const std::function<void()>& check)
    {
        tarn::variables = VariableDictionary();
        ASSERT_TRUE(tarn::loadConfig(false));
        tarn::init();
        check();
        tarn::destroy();
    }

    // The whole file of the user folder.
    std::string readUser(const std::string& name) const { return folders.readUser("Lake", name); }

    // Every file beneath the name (the name itself when it is a file), by name in the user folder.
    std::map<std::string, std::string> filesAt(const std::string& name) const
    {
        std::map<std::string, std::string> found;
        if (std::filesystem::is_regular_file(user(name)))
        {
            found[name] = readUser(name);
        }
        else
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(user(name)))
            {
                if (entry.is_regular_file())
                {
                    const std::string inside = entry.path().string().substr(user("").size());
                    found[inside] = readUser(inside);
                }
            }
        }
        return found;
    }

    // The start reached its scene with Ann's profile, as the script loaded it, with these values.
    static void expectAnnPlays(const char* items, float progress)
    {
        ASSERT_NE(tarn::activeScene, nullptr);
        EXPECT_EQ(tarn::activeScene->getFullName(), "shore.beach");
        EXPECT_EQ(LuaInterface::getGlobalString("loaded"), "true");
        ASSERT_NE(tarn::currentProfile, nullptr);
        EXPECT_EQ(tarn::currentProfile->folder, "Ann");
        EXPECT_EQ(tarn::variables.get("items").getValue(), items);
        const kudosys::Achievement* first = kudosys::getAchievement("first");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->progress, progress);
    }

    static bool logged(const std::string& text)
    {
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.find(text) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
};

// Each of the player's files damaged in each way (as root, which reads every file, "unreadable" is a link to
// itself: opening it fails as for a file the player may not read), or grown huge (a sparse 4 GB file, which costs no
// disk, a million lines, one 20 MB line): the game starts with the player's profile, reports what it skipped and
// keeps everything it could read. Another player's save ("Bob") is read for the profile list.
TEST_F(PlayerFiles, ADamagedFileIsReportedAndSkippedAndTheGameStarts)
{
    enum class Damage
    {
        truncated,
        garbage,
        folder,
        empty,
        unreadable,
        value, // the file holds the value: the settings' text, or the progress of the achievement
        sparse4G,
        millionLines,
        longLine
    };
    struct Case
    {
        const char* file;
        Damage damage;
        const char* items;  // the player's variable as loaded
        float achievement;  // the progress as loaded
        const char* report; // in the log; "" when nothing was skipped that the game reads
        const char* value = "";
        int width = 320; // the window as made
        int height = 200;
    };
    const char* const corrupt = "is corrupt, attempting to load from backup";
    const Case cases[] = {
        {"Ann/vars.diff", Damage::truncated, "old", 1.0f, corrupt},
        {"Ann/vars.diff", Damage::garbage, "old", 1.0f, corrupt},
        {"Ann/vars.diff", Damage::folder, "old", 1.0f, corrupt},
        {"Ann/vars.diff", Damage::empty, "old", 1.0f, corrupt},
        {"Ann/vars.diff", Damage::unreadable, "old", 1.0f, corrupt},
        // The save itself is whole: the backup is not read.
        {"Ann/vars.diff.backup", Damage::truncated, "key", 1.0f, ""},
        {"Ann/vars.diff.backup", Damage::garbage, "key", 1.0f, ""},
        {"Ann/vars.diff.backup", Damage::folder, "key", 1.0f, ""},
        {"Ann/vars.diff.backup", Damage::empty, "key", 1.0f, ""},
        {"Ann/vars.diff.backup", Damage::unreadable, "key", 1.0f, ""},
        {"tarn.cfg", Damage::truncated, "key", 1.0f, "hold the line 'fullscreen:', which is no '<key>: <value>'"},
        {"tarn.cfg", Damage::garbage, "key", 1.0f, "which is no '<key>: <value>' statement; it is skipped."},
        {"tarn.cfg", Damage::folder, "key", 1.0f, "tarn.cfg' cannot be read and are skipped: it is a folder"},
        {"tarn.cfg", Damage::empty, "key", 1.0f, ""},
        {"tarn.cfg", Damage::unreadable, "key", 1.0f, ""},
        // An achievements file that cannot be read starts over; one that cannot be written is reported.
        {"kudosys/Ann.ach", Damage::truncated, "key", 0.0f, "Ann.ach' refused: "},
        {"kudosys/Ann.ach", Damage::garbage, "key", 0.0f, "Ann.ach' refused: "},
        {"kudosys/Ann.ach", Damage::folder, "key", 0.0f, "Achievements of profile 'Ann' could not be saved to '"},
        {"kudosys/Ann.ach", Damage::empty, "key", 0.0f, ""},
        {"kudosys/Ann.ach", Damage::unreadable, "key", 0.0f, ""},
        // The player's values: a setting the game does not let the player keep is skipped, one the engine cannot
        // use gives way to the game's own; the others are kept.
        {"tarn.cfg", Damage::value, "key", 1.0f, "'width: nan' cannot be used", "width: nan\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'width: 1e10' cannot be used", "width: 1e10\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'width: 100000' cannot be used", "width: 100000\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'height: -180' cannot be used", "width: 400\nheight: -180", 400, 200},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'width: 0.5' cannot be used", "width: 0.5\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'width: 1e-9' cannot be used", "width: 1e-9\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'height: 0' cannot be used", "width: 400\nheight: 0", 400, 200},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'fullscreen: nan' cannot be used", "fullscreen: nan\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'music_volume: 1e10' cannot be used", "music_volume: 1e10\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'locale: ../..' cannot be used", "locale: ../..\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "'scene: nan' cannot be used", "scene: nan\nheight: 180", 320, 180},
        {"tarn.cfg", Damage::value, "key", 1.0f, "give 'debug_mode', which the game does not let", "debug_mode: 1\nheight: 180", 320, 180},
        {"kudosys/Ann.ach", Damage::value, "key", 0.0f, "Ann.ach' holds the progress of 1 achievements outside", "nan"},
        {"kudosys/Ann.ach", Damage::value, "key", 1.0f, "Ann.ach' holds the progress of 1 achievements outside", "1e10"},
        {"kudosys/Ann.ach", Damage::value, "key", 1.0f, "Ann.ach' holds the progress of 1 achievements outside", "100000"},
        {"kudosys/Ann.ach", Damage::value, "key", 0.0f, "Ann.ach' holds the progress of 1 achievements outside", "-inf"},
        {"kudosys/Ann.ach", Damage::value, "key", 0.0f, "Ann.ach' holds the progress of 1 achievements outside", "-1"},
        {"Ann/vars.diff", Damage::sparse4G, "old", 1.0f, "vars.diff' is not read: it holds 4294967296 bytes, more than"},
        {"Ann/vars.diff", Damage::millionLines, "old", 1.0f, corrupt},
        {"Ann/vars.diff", Damage::longLine, "old", 1.0f, corrupt},
        {"Ann/vars.diff.backup", Damage::sparse4G, "key", 1.0f, ""},
        {"Ann/vars.diff.backup", Damage::millionLines, "key", 1.0f, ""},
        {"Ann/vars.diff.backup", Damage::longLine, "key", 1.0f, ""},
        {"Bob/vars.diff", Damage::sparse4G, "key", 1.0f, ""},
        {"Bob/vars.diff", Damage::millionLines, "key", 1.0f, ""},
        {"Bob/vars.diff", Damage::longLine, "key", 1.0f, ""},
        {"tarn.cfg", Damage::sparse4G, "key", 1.0f, "tarn.cfg' is not read: it holds 4294967296 bytes, more than"},
        {"tarn.cfg", Damage::millionLines, "key", 1.0f, "which is no '<key>: <value>' statement; it is skipped."},
        {"tarn.cfg", Damage::longLine, "key", 1.0f, "which is no '<key>: <value>' statement; it is skipped."},
        {"kudosys/Ann.ach", Damage::sparse4G, "key", 0.0f, "Ann.ach' refused: the file holds 4294967296 bytes"},
        {"kudosys/Ann.ach", Damage::millionLines, "key", 0.0f, "Ann.ach' refused: "},
        {"kudosys/Ann.ach", Damage::longLine, "key", 0.0f, "Ann.ach' refused: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.damage)) + " " + c.value);
        folders.writeGame("cfg/tarn.cfg", gameSettings + (c.damage == Damage::value ? moreDeclared : ""));
        firstRun();
        const std::string path = user(c.file);
        ASSERT_TRUE(std::filesystem::is_regular_file(path));
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        ASSERT_GT(bytes.size(), 4u);
        std::filesystem::remove(path);
        switch (c.damage)
        {
        case Damage::truncated:
            std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() - 3);
            break;
        case Damage::garbage:
            std::ofstream(path, std::ios::binary) << std::string("\x01\xfe\0garbage\xff\n\x7f", 13);
            break;
        case Damage::folder:
            std::filesystem::create_directory(path);
            break;
        case Damage::empty:
            std::ofstream(path, std::ios::binary).flush();
            break;
        case Damage::unreadable:
            std::filesystem::create_symlink(path, path);
            break;
        case Damage::value:
            if (std::string(c.file) == "tarn.cfg")
            {
                std::ofstream(path, std::ios::binary) << c.value << "\n";
            }
            else
            {
                kudosys::AchievementList records;
                records.push_back(std::make_unique<kudosys::Achievement>("first", std::strtof(c.value, nullptr)));
                std::ofstream(path, std::ios::binary) << kudosys::encodeProfile(records);
            }
            break;
        case Damage::sparse4G:
            std::ofstream(path, std::ios::binary) << bytes;
            std::filesystem::resize_file(path, std::uintmax_t(4) << 30);
            break;
        case Damage::millionLines:
        {
            std::ofstream out(path, std::ios::binary);
            for (int line = 0; line < 1000000; ++line)
            {
                out << "line\n";
            }
            break;
        }
        case Damage::longLine:
            std::ofstream(path, std::ios::binary) << std::string(std::size_t(20) << 20, 'x') << "\n";
            break;
        }
        LogCapture log;
        laterRun(
            [&]
            {
                expectAnnPlays(c.items, c.achievement);
                EXPECT_EQ(lumen::mainWindow->getWidth(), c.width);
                EXPECT_EQ(lumen::mainWindow->getHeight(), c.height);
                if (*c.report != '\0')
                {
                    EXPECT_TRUE(logged(c.report)) << c.report;
                }
            });
        EXPECT_FALSE(logged("File not found")) << "no failure is told as a missing file";
    }
}

// Each of the player's files (and her profile folder) that cannot be opened, whose first read fails, that cannot be
// deleted (an immutable file, a busy mount point), or whose mode lets its owner neither read nor write it (as root,
// which reads it anyway, only the mode a save leaves shows), in one run that saves the settings before the player is
// loaded, then her profile and achievements: the run reaches its scene, a file that was never read keeps every byte,
// a save and a removal that cannot be done lose nothing, every file the run wrote has its owner's read and write, and
// the next start without the fault has every value back. A failed read is an error of the disk, never taken for
// damage, so nothing it hid is written over or swept.
TEST_F(PlayerFiles, AFileThatCannotBeReadOrDeletedOrIsMode000ForItsOwnerLosesNothing)
{
    enum class Fault
    {
        cannotOpen,
        oneReadFails,
        undeletable,
        mode000
    };
    const char* const faultNames[] = {"cannot be opened", "one read fails", "undeletable", "mode 000"};
    struct File
    {
        const char* name;
        // The run reads it (the backup is read only when the save does not load, and each save replaces it).
        bool read;
        // When it cannot be deleted, profile.remove('Ann') runs and must fail.
        bool removalRefused;
    };
    const File files[] = {{"Ann/vars.diff", true, false},  {"Ann/vars.diff.backup", false, false},
                          {"tarn.cfg", true, false},       {"kudosys/Ann.ach", true, true},
                          {"kudosys/Bob.ach", true, false}, {"Ann", true, true}};
    const std::string gamesSettings = gameSettings + "cfg.music_volume: 100\ncfg.profile: \n";
    const std::string playersSettings = "fullscreen: 0\nmusic_volume: 40\nprofile: Ann\n";
    // Whether the mode keeps this process's owner out (anyone but root).
    const std::string probe = folders.userFolder("Lake") + "mode-probe";
    std::filesystem::create_directories(folders.userFolder("Lake"));
    std::ofstream(probe) << "x";
    std::filesystem::permissions(probe, std::filesystem::perms::none);
    const bool modeRefusesOwner = !std::ifstream(probe).is_open();
    std::filesystem::remove(probe);
    for (const File& played : files)
    {
        const std::string file = played.name;
        for (Fault fault : {Fault::cannotOpen, Fault::oneReadFails, Fault::undeletable, Fault::mode000})
        {
            if (fault == Fault::mode000 && modeRefusesOwner)
            {
                // For an owner who is not root a mode-000 file is one that cannot be opened: the rows above.
                continue;
            }
            SCOPED_TRACE(file + " " + faultNames[static_cast<int>(fault)]);
            const bool readFault = fault == Fault::cannotOpen || fault == Fault::oneReadFails;
            const bool removal = fault == Fault::undeletable && played.removalRefused;
            folders.writeGame("cfg/tarn.cfg", gamesSettings);
            folders.writeGame("data/lib/start.lua", "function ui.init() loaded = tostring(profile.load()) end\n");
            firstRun();
            // Bob has achievements of his own; the player chose Ann and turned the music down.
            laterRun(
                [&]
                {
                    LuaInterface::execute(LuaInterface::mainState,
                                          "profile.change('Bob') profile.setAchievementProgress('first', 0.5) "
                                          "profile.change('Ann')");
                });
            std::ofstream(user("tarn.cfg"), std::ios::binary) << playersSettings;
            const std::map<std::string, std::string> before = filesAt(file);
            const std::string bob = readUser("kudosys/Bob.ach");
            ASSERT_FALSE(before.empty());
            ASSERT_FALSE(bob.empty());

            // The run saves the settings before the player is loaded, as a game's first menu may.
            folders.writeGame("data/lib/start.lua",
                              "function ui.init() pcall(cfg.save) loaded = tostring(profile.load()) end\n");
            switch (fault)
            {
            case Fault::cannotOpen:
                host::sys::injectFileFault(host::sys::FileCall::Open, user(file), EACCES, -1);
                break;
            case Fault::oneReadFails:
                host::sys::injectFileFault(host::sys::FileCall::Read, user(file), EIO);
                break;
            case Fault::undeletable:
                host::sys::injectFileFault(host::sys::FileCall::Removal, user(file), EPERM, -1);
                break;
            case Fault::mode000:
                std::filesystem::permissions(user(file), std::filesystem::perms::none);
                break;
            }
            laterRun(
                [&]
                {
                    ASSERT_NE(tarn::activeScene, nullptr);
                    EXPECT_EQ(tarn::activeScene->getFullName(), "shore.beach");
                    EXPECT_EQ(LuaInterface::getGlobalString("loaded"), "true");
                    if (readFault)
                    {
                        // Another player may be loaded in Ann's place: the run changes no player's values.
                        LuaInterface::execute(LuaInterface::mainState,
                                              "vars.prev_scene = 'run' profile.sync() profile.save()");
                        return;
                    }
                    expectAnnPlays("key", 1.0f);
                    LuaInterface::execute(
                        LuaInterface::mainState,
                        "vars.items = 'gold' profile.sync() profile.save() "
                        "profile.setAchievementProgress('first', 0.5) cfg.save() " +
                            std::string(removal ? "ok, why = pcall(profile.remove, 'Ann') removed = tostring(ok)"
                                                : ""));
                    if (removal)
                    {
                        EXPECT_EQ(LuaInterface::getGlobalString("removed"), "false");
                        EXPECT_NE(LuaInterface::getGlobalString("why").find("Unable to remove profile 'Ann': "),
                                  std::string::npos);
                        ASSERT_NE(tarn::currentProfile, nullptr);
                        EXPECT_EQ(tarn::currentProfile->folder, "Ann");
                    }
                });
            host::sys::clearFileFaults();
            if (fault == Fault::cannotOpen && played.read)
            {
                EXPECT_EQ(filesAt(file), before) << "a file that could not be read is never written over";
            }
            for (const char* written : {"Ann/vars.diff", "Ann/vars.diff.backup", "tarn.cfg", "kudosys/Ann.ach"})
            {
                const auto ownerReadWrite = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
                EXPECT_EQ(std::filesystem::status(user(written)).permissions() & ownerReadWrite, ownerReadWrite)
                    << written << " is left so that its owner can read and write it";
            }
            EXPECT_EQ(readUser("tarn.cfg"), playersSettings) << "the settings as they were";
            std::filesystem::permissions(user("Ann"), std::filesystem::perms::owner_all);

            folders.writeGame("data/lib/start.lua", "function ui.init() loaded = tostring(profile.load()) end\n");
            laterRun(
                [&]
                {
                    // What the run without a read fault saved is there too.
                    expectAnnPlays(readFault ? "key" : "gold", readFault ? 1.0f : 0.5f);
                    EXPECT_EQ(tarn::getConfigValue("music_volume"), "40");
                    EXPECT_TRUE(Profile::list().hasKey("Bob"));
                });
            EXPECT_EQ(readUser("kudosys/Bob.ach"), bob) << "never swept, never written over";
        }
    }
}

// A player's file refused as damaged that cannot be moved aside (an immutable file): the start plays on without it,
// and nothing of that run is written in its place, whatever it saves; the log and the failed save name the file.
// The next start without the fault moves it aside whole, and saves again.
TEST_F(PlayerFiles, ARefusedFileThatCannotBeMovedAsideIsNeverWrittenOver)
{
    struct Case
    {
        const char* file;
        const char* items;   // the player's variable as loaded with the fault
        float achievement;   // the progress as loaded with the fault
        const char* after;   // the variable as the next start loads it (what the run with the fault saved)
        float achievementAfter;
        const char* refused; // logged at the start
        const char* failing; // the script's save that fails: "Save" (profile.save), "Settings" (cfg.save) or ""
        const char* why;     // its error
    };
    const Case cases[] = {
        {"Ann/vars.diff", "old", 1.0f, "old", 0.5f, "vars.diff' does not load and could not be moved aside (Operation not permitted)",
         "Save", "vars.diff' does not load (vars.diff: its checksum does not match) and could not be moved aside"},
        {"kudosys/Ann.ach", "key", 0.0f, "gold", 0.0f, "Ann.ach' refused: the file", "", ""},
        {"tarn.cfg", "key", 1.0f, "gold", 0.5f, "It could not be moved aside: Operation not permitted.", "Settings",
         "The player's settings are not saved: '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        firstRun();
        const std::string path = user(c.file);
        const bool settings = std::string(c.file) == "tarn.cfg";
        // The settings are refused only past their bound (a sparse file, which costs no disk); the others when
        // they do not load.
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << std::string("\x01\xfe\0garbage\xff\n\x7f", 13);
        if (settings)
        {
            std::filesystem::resize_file(path, std::uintmax_t(4) << 30);
        }
        // The size and the first bytes: a sparse file is not read whole.
        const auto damage = [](const std::string& at)
        {
            std::string head(13, '\0');
            std::ifstream(at, std::ios::binary).read(head.data(), std::streamsize(head.size()));
            return std::make_pair(std::filesystem::file_size(at), head);
        };
        const auto damaged = damage(path);
        host::sys::injectFileFault(host::sys::FileCall::Removal, path, EPERM, -1);
        LogCapture log;
        laterRun(
            [&]
            {
                expectAnnPlays(c.items, c.achievement);
                LuaInterface::execute(LuaInterface::mainState,
                                      "vars.items = 'gold' profile.sync() "
                                      "okSave, whySave = pcall(profile.save) "
                                      "profile.setAchievementProgress('first', 0.5) "
                                      "okSettings, whySettings = pcall(cfg.save) "
                                      "okSave, okSettings = tostring(okSave), tostring(okSettings) "
                                      "whySave, whySettings = tostring(whySave), tostring(whySettings)");
                for (const std::string save : {"Save", "Settings"})
                {
                    const bool fails = save == c.failing;
                    EXPECT_EQ(LuaInterface::getGlobalString("ok" + save), fails ? "false" : "true") << save;
                    if (fails)
                    {
                        const std::string why = LuaInterface::getGlobalString("why" + save);
                        EXPECT_NE(why.find(c.why), std::string::npos) << why;
                        EXPECT_NE(why.find(path), std::string::npos) << why;
                    }
                }
            });
        EXPECT_TRUE(logged(c.refused)) << c.refused;
        EXPECT_EQ(damage(path), damaged) << "never written over, also not by the save at the stop";
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

        host::sys::clearFileFaults();
        laterRun(
            [&]
            {
                expectAnnPlays(c.after, c.achievementAfter);
                LuaInterface::execute(LuaInterface::mainState,
                                      "vars.items = 'gold' profile.sync() saved = tostring(pcall(profile.save))");
                EXPECT_EQ(LuaInterface::getGlobalString("saved"), "true");
            });
        ASSERT_TRUE(std::filesystem::exists(path + ".damaged"));
        EXPECT_EQ(damage(path + ".damaged"), damaged) << "moved aside whole";
        laterRun([&] { expectAnnPlays("gold", c.achievementAfter); });
        std::filesystem::remove(path + ".damaged");
    }
}

// The player's save that cannot be opened or read when the script saves (after it loaded fine) is no damaged save:
// the save fails with the cause, and the save, its backup and the rest of her folder keep every byte (nothing moved
// aside, nothing left). The change stays pending: the first save after the fault has passed writes it, and the next
// start plays it.
TEST_F(PlayerFiles, ASaveThatCannotBeReadWhenSavingFailsTheSaveAndKeepsTheFiles)
{
    for (const ReadFault& c : kReadFaults)
    {
        SCOPED_TRACE(c.cause);
        firstRun();
        const std::string path = user("Ann/vars.diff");
        const std::map<std::string, std::string> before = filesAt("Ann");
        ASSERT_EQ(before.count("Ann/vars.diff.backup"), 1u);
        laterRun(
            [&]
            {
                expectAnnPlays("key", 1.0f);
                host::sys::injectFileFault(c.call, path, c.error, -1);
                LuaInterface::execute(LuaInterface::mainState, "vars.items = 'gold' profile.sync() "
                                                               "ok, why = pcall(profile.save) "
                                                               "ok, why = tostring(ok), tostring(why)");
                EXPECT_EQ(LuaInterface::getGlobalString("ok"), "false");
                const std::string why = LuaInterface::getGlobalString("why");
                EXPECT_NE(why.find("Profile 'Ann' cannot be saved: '" + path + "' could not be read"),
                          std::string::npos)
                    << why;
                EXPECT_NE(why.find(c.cause), std::string::npos) << why;
                EXPECT_EQ(filesAt("Ann"), before) << "the save and its backup as they were, nothing moved aside";

                host::sys::clearFileFaults();
                LuaInterface::execute(LuaInterface::mainState, "saved = tostring(pcall(profile.save))");
                EXPECT_EQ(LuaInterface::getGlobalString("saved"), "true") << "the change was still to be saved";
                EXPECT_EQ(readUser("Ann/vars.diff.backup"), before.at("Ann/vars.diff"));
            });
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
        laterRun([&] { expectAnnPlays("gold", 1.0f); });
    }
}

// One failed open or read of the save while saving is tried once more, as the load tries it: the save goes through,
// with the save before it as its backup. Only a second failure fails the save (the test above).
TEST_F(PlayerFiles, ASaveWhoseCurrentFileFailsOneReadIsTriedOnceMoreAndSaved)
{
    for (const ReadFault& c : kReadFaults)
    {
        SCOPED_TRACE(c.cause);
        firstRun();
        const std::string path = user("Ann/vars.diff");
        const std::string previous = readUser("Ann/vars.diff");
        laterRun(
            [&]
            {
                expectAnnPlays("key", 1.0f);
                host::sys::injectFileFault(c.call, path, c.error, 1);
                LuaInterface::execute(LuaInterface::mainState, "vars.items = 'gold' profile.sync() "
                                                               "ok, why = pcall(profile.save) "
                                                               "ok, why = tostring(ok), tostring(why)");
                host::sys::clearFileFaults();
                EXPECT_EQ(LuaInterface::getGlobalString("ok"), "true") << LuaInterface::getGlobalString("why");
                EXPECT_EQ(readUser("Ann/vars.diff.backup"), previous);
            });
        laterRun([&] { expectAnnPlays("gold", 1.0f); });
    }
}

// What a killed run left: the new files of saves killed before their rename (beside the save, its backup, the
// settings and an achievements file), and a removal killed after it moved the player's folder aside. The next start
// deletes only those (a player's own "Ann.ach.backup" or "vars.diff.Ab12Cd" stays) and finishes the removal before
// the achievements are read, so the next player of that name starts with none of the removed one's.
TEST_F(PlayerFiles, TheNextStartDeletesWhatAKilledSaveOrRemovalLeft)
{
    firstRun();
    const std::string mark = host::sys::kUnfinishedMark;
    const std::vector<std::string> unfinished = {"Bob/vars.diff" + mark + "Ab12Cd",
                                                 "Bob/vars.diff.backup" + mark + "Zz99_q", "tarn.cfg" + mark + "Ab12Cd",
                                                 "kudosys/Bob.ach" + mark + "x1Y2z3"};
    const std::vector<std::string> players = {"Bob/vars.diff.Ab12Cd",   "Bob/notes.txt",
                                              "tarn.cfg.backup",        "kudosys/Ann.ach.backup",
                                              "kudosys/Bob.ach.copy01", "kudosys/Bob.ach.before"};
    for (const std::string& name : unfinished)
    {
        std::ofstream(user(name), std::ios::binary) << "partial";
    }
    for (const std::string& name : players)
    {
        std::ofstream(user(name), std::ios::binary) << "mine";
    }
    const std::string moved = user("Ann") + Profile::kRemovalMark;
    std::filesystem::rename(user("Ann"), moved);
    ASSERT_TRUE(std::filesystem::exists(user("kudosys/Ann.ach")));
    laterRun(
        [&]
        {
            ASSERT_NE(tarn::activeScene, nullptr);
            EXPECT_EQ(tarn::activeScene->getFullName(), "shore.beach");
            ASSERT_NE(tarn::currentProfile, nullptr);
            EXPECT_EQ(tarn::currentProfile->folder, "Bob");
            EXPECT_FALSE(std::filesystem::exists(moved));
            EXPECT_FALSE(std::filesystem::exists(user("kudosys/Ann.ach")));
            EXPECT_EQ(Profile::list().keys(), harray<stratum::String>({"Bob"}));
            LuaInterface::execute(LuaInterface::mainState,
                                  "folder = profile.create('Ann') profile.change(folder) "
                                  "progress = tostring(profile.getAchievementProgress('first'))");
            EXPECT_EQ(LuaInterface::getGlobalString("folder"), "Ann");
            EXPECT_EQ(LuaInterface::getGlobalString("progress"), "0");
        });
    for (const std::string& name : unfinished)
    {
        EXPECT_FALSE(std::filesystem::exists(user(name))) << name;
    }
    for (const std::string& name : players)
    {
        EXPECT_EQ(readUser(name), "mine") << name;
    }
}

// An update that adds an achievement: the players who played before have it too, at no progress, and can earn it.
TEST_F(PlayerFiles, AnAchievementAddedInAnUpdateReachesThePlayersOfBefore)
{
    firstRun();
    folders.writeGame("cfg/achievements.cfg", "first\nsecond\n");
    LogCapture log;
    const int scriptErrors = UI::getScriptErrorCount();
    laterRun(
        [&]
        {
            ASSERT_NE(tarn::currentProfile, nullptr);
            EXPECT_EQ(tarn::currentProfile->folder, "Ann");
            EXPECT_EQ(LuaInterface::getGlobalString("loaded"), "true");
            LuaInterface::execute(LuaInterface::mainState,
                                  "before = tostring(profile.getAchievementProgress('second')) "
                                  "profile.setAchievementProgress('second', 0.5)");
            EXPECT_EQ(LuaInterface::getGlobalString("before"), "0");
            EXPECT_EQ(kudosys::getAchievement("first")->progress, 1.0f) << "what she had is kept";
        });
    EXPECT_EQ(UI::getScriptErrorCount(), scriptErrors);
    EXPECT_FALSE(logged("Unknown achievement"));
    laterRun([] { EXPECT_EQ(kudosys::getAchievement("second")->progress, 0.5f) << "saved with her file"; });
    EXPECT_NE(tarn::test::docsPage("authoring.md")
                  .find("A player's achievements file gains those the update adds to `cfg/achievements.cfg`, at "
                        "progress 0"),
              std::string::npos);
}

// A player's settings file with a line that is no statement and a start scene the game no longer has: the run
// after starts on the game's own scene with the player's other settings, and tells the player on the error screen.
TEST_F(PlayerFiles, ABadLineAndAGoneSceneInThePlayersSettingsAreSkippedAtTheNextStart)
{
    folders.writeGame("cfg/tarn.cfg", gameSettings + moreDeclared);
    firstRun();
    std::ofstream(user("tarn.cfg"), std::ios::binary) << "width 640\nscene: gone.nowhere\nheight: 180\n";
    LogCapture log;
    const int scriptErrors = UI::getScriptErrorCount();
    laterRun(
        [&]
        {
            ASSERT_NE(tarn::activeScene, nullptr);
            EXPECT_EQ(tarn::activeScene->getFullName(), "shore.beach");
            EXPECT_EQ(tarn::getConfigValue("height"), "180");
            EXPECT_EQ(lumen::mainWindow->getHeight(), 180);
            EXPECT_EQ(tarn::currentProfile->folder, "Ann");
            EXPECT_TRUE(tarn::ui->isScriptErrorScreenShown());
            EXPECT_EQ(UI::getScriptErrorCount(), scriptErrors) << "a warning, not a script error";
        });
    EXPECT_TRUE(logged("[tarn] WARNING: The player's settings '" + user("tarn.cfg") +
                       "' hold the line 'width 640', which is no '<key>: <value>' statement; it is skipped."));
    EXPECT_TRUE(logged("[tarn] WARNING: The player's setting 'scene: gone.nowhere' cannot be used (the game has no "
                       "scene 'gone.nowhere'); the game's own 'shore.beach' is used."));
    std::ifstream in(user("tarn.cfg"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "width 640\nscene: gone.nowhere\nheight: 180\n")
        << "the player's file is left as it is";
}

// A start failing part-way logs the exception, shows the fatal box, releases what it had started (and only that)
// and ends with exit code 1.
struct FailedStart
{
    const char* name;
    const char* cause; // in the exception block
    const char* stop;  // the stop's lines after the box, joined by " / "
};

class EngineStartFailure : public EngineStart, public ::testing::WithParamInterface<FailedStart>
{
protected:
    // The lines logged after the fatal box that tell what was taken down.
    static std::string& stopLines()
    {
        static std::string lines;
        return lines;
    }
    static bool& boxClosed()
    {
        static bool closed = false;
        return closed;
    }
};

TEST_P(EngineStartFailure, EndsWithTheFatalBoxAndExitCodeOneAfterReleasingWhatStarted)
{
    const FailedStart& c = GetParam();
    const std::string name = c.name;
    if (name == "no window")
    {
        engine.platform->failNextWindow = true;
    }
    else if (name == "no render system")
    {
        engine.device->faults->add(host::gfx::Op::CreateDevice, host::gfx::Result::NotAvailable, 2);
    }
    else
    {
        std::remove(folders.gamePath("data/ui/ui.dts").c_str());
    }
    const std::string expected = std::string("\\[tarn\\] ERROR: \n-+\nEXCEPTION: [^\n]*") + c.cause +
                                 "[^\n]*\n-+\n\n\\[box\\] TARN ERROR!\nstop: " + c.stop + "\n$";
    EXPECT_EXIT(
        {
            stratum::Log::setCallback(
                [](const stratum::String& tag, const stratum::String& text)
                {
                    if (text.find("EXCEPTION") != std::string::npos)
                    {
                        std::fprintf(stderr, "[%s] %s\n", tag.c_str(), text.c_str());
                    }
                    else if (boxClosed() && text.find("estroy") != std::string::npos)
                    {
                        stopLines() += (stopLines() == "" ? "" : " / ") + std::string(text.c_str());
                    }
                });
            host::sys::setMessageBoxHook(
                [](const host::sys::BoxRequest& request)
                {
                    std::fprintf(stderr, "[box] %s\n", request.title.c_str());
                    boxClosed() = true;
                    return host::sys::BoxAnswer::Ok;
                });
            tarn::exitHook = [] { std::fprintf(stderr, "stop: %s\n", stopLines().c_str()); };
            tarn::loadConfig(false);
            tarn::init();
            std::fprintf(stderr, "the start went on\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    PartWay, EngineStartFailure,
    ::testing::Values(FailedStart{"no window",
                                  "Could not create the main window \\(320 x 200\\)!\nwindow creation refused",
                                  "Destroying LUMEN. / Destroying rendersystem 'DirectX9'. / TARN destroyed"},
                      FailedStart{"no render system", "Unable to create Direct3D Device!",
                                  "Destroying LUMEN. / Destroying rendersystem 'DirectX9'. / Destroying window 'Win32'. / "
                                  "TARN destroyed"},
                      FailedStart{"no ui chapter", "'data/ui/ui.dts' could not be opened",
                                  "Destroying Kudosys. / Destroying VASK. / destroying LumenUIParticle. / "
                                  "Destroying LumenParticle. / Destroying LumenUI. / Destroying ScribTTF / "
                                  "Destroying Scrib. / Destroying LUMEN. / Destroying rendersystem 'DirectX9'. / "
                                  "Destroying window 'Win32'. / Destroying VOX. / Destroying NoAudio. / "
                                  "destroying Lua interpreter / TARN destroyed"}),
    [](const ::testing::TestParamInfo<FailedStart>& info)
    {
        std::string name = info.param.name;
        for (char& c : name)
        {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

struct BudgetCase
{
    int ram;
    int cores;
    float budget;
    int textCache;
    float idleUnload;
    int workers;
};

TEST(MachineBudget, ScalesWithTheMachinesMemory)
{
    const BudgetCase cases[] = {{400, 4, 256.0f, 100, 30.0f, 4},
                                {511, 1, 256.0f, 100, 30.0f, 2},
                                {512, 2, 256.0f, 200, 600.0f, 2},
                                {800, 8, 264.0f, 200, 600.0f, 8},
                                {1024, 2, 337.92f, 1000, 600.0f, 2},
                                {2048, 4, 675.84f, 1000, 600.0f, 4}};
    for (const BudgetCase& c : cases)
    {
        const tarn::MachineBudget budget = tarn::budgetFor(c.ram, c.cores);
        EXPECT_NEAR(budget.memoryBudget, c.budget, 0.01f) << c.ram;
        EXPECT_EQ(budget.textCacheSize, c.textCache) << c.ram;
        EXPECT_EQ(budget.textureIdleUnloadTime, c.idleUnload) << c.ram;
        EXPECT_EQ(budget.videoWorkers, c.workers) << c.ram;
    }
}

TEST(MachineBudget, WindowSizeFromTheSettingsAndTheDisplay)
{
    struct Case
    {
        const char* width;
        const char* height;
        const char* fullscreen;
        const char* factor;
        float expectedWidth;
        float expectedHeight;
        bool expectedFullscreen;
    };
    const Case cases[] = {{"0", "", "0", "", 1632.0f, 918.0f, false},
                          {"0", "", "1", "", 1920.0f, 1080.0f, true},
                          {"0", "", nullptr, "", 1920.0f, 1080.0f, false},
                          {"0", "", "0", "0.5", 960.0f, 540.0f, false},
                          {"1024", "768", "1", "", 1024.0f, 768.0f, true},
                          {"0.0", "", "0", "", 1632.0f, 918.0f, false},
                          {"640.5", "480", "0", "", 640.5f, 480.0f, false},
                          {"1", "1", "1", "", 1.0f, 1.0f, true},
                          // A game without a width has the default 0, the display's size.
                          {nullptr, nullptr, "0", "", 1632.0f, 918.0f, false}};
    lumen::SystemInfo info;
    info.displayResolution.set(1920.0f, 1080.0f);
    for (const Case& c : cases)
    {
        tarn::config.clear();
        if (c.width != nullptr)
        {
            tarn::config["width"] = c.width;
            tarn::config["height"] = c.height;
        }
        if (c.fullscreen != nullptr)
        {
            tarn::config["fullscreen"] = c.fullscreen;
        }
        if (c.factor[0] != '\0')
        {
            tarn::config["windowModeResolutionFactor"] = c.factor;
        }
        const tarn::WindowSetup setup = tarn::windowSetupFor(info);
        EXPECT_FLOAT_EQ(setup.width, c.expectedWidth) << c.width << " " << c.factor;
        EXPECT_FLOAT_EQ(setup.height, c.expectedHeight) << c.width << " " << c.factor;
        EXPECT_EQ(setup.fullscreen, c.expectedFullscreen) << c.width;
    }
    tarn::config.clear();
}

// A display larger than any window the settings may give is no fault of the game's: with a width of 0 its size
// (times the factor for a window) is scaled down to the bound, keeping its aspect.
TEST(MachineBudget, ADisplayPastTheBoundGivesTheLargestWindowOfItsAspect)
{
    const struct
    {
        float displayWidth;
        float displayHeight;
        const char* fullscreen;
        float expectedWidth;
        float expectedHeight;
    } cases[] = {{10000.0f, 5000.0f, "1", 8192.0f, 4096.0f},
                 {16384.0f, 16384.0f, "0", 8192.0f, 8192.0f},
                 {2000.0f, 12000.0f, "0", 1365.3334f, 8192.0f},
                 {9637.0f, 1080.0f, "0", 8191.45f, 918.0f},
                 {40000.0f, 100.0f, "1", 8192.0f, 20.48f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.displayWidth) + " x " + std::to_string(c.displayHeight));
        lumen::SystemInfo info;
        info.displayResolution.set(c.displayWidth, c.displayHeight);
        tarn::config.clear();
        tarn::config["fullscreen"] = c.fullscreen;
        const tarn::WindowSetup setup = tarn::windowSetupFor(info);
        EXPECT_FLOAT_EQ(setup.width, c.expectedWidth);
        EXPECT_FLOAT_EQ(setup.height, c.expectedHeight);
    }
    tarn::config.clear();
}

// The game's own settings are not the player's to fall back from: a window side that is no number, or past any
// display, ends the start with the settings named (exit code 1), never a window of an overflowed size.
TEST(MachineBudget, AGameWindowSizeThatIsNoSideEndsTheStart)
{
    lumen::SystemInfo info;
    info.displayResolution.set(1920.0f, 1080.0f);
    const struct
    {
        const char* width;
        const char* height;
        const char* factor;
    } cases[] = {{"nan", "600", ""},   {"800", "1e10", ""}, {"100000", "600", ""}, {"-5", "600", ""},
                 {"0", "", "nan"},     {"abc", "600", ""},  {"640px", "480", ""},  {"", "600", ""},
                 {"0.5", "600", ""},   {"1e-9", "600", ""}, {"800", "0", ""},      {"800", "", ""},
                 {"800", "abc", ""},   {"800", "480px", ""}, {"800", "0.5", ""}};
    for (const auto& c : cases)
    {
        tarn::config.clear();
        tarn::config["width"] = c.width;
        tarn::config["height"] = c.height;
        tarn::config["fullscreen"] = "0";
        if (c.factor[0] != '\0')
        {
            tarn::config["windowModeResolutionFactor"] = c.factor;
        }
        try
        {
            tarn::windowSetupFor(info);
            ADD_FAILURE() << c.width << " x " << c.height << " was taken";
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_NE(std::string(e.getMessage().c_str()).find("The game's settings give the window"),
                      std::string::npos)
                << e.getMessage().c_str();
        }
    }
    tarn::config.clear();
}

} // namespace
} // namespace tarn::test
