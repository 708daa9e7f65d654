// A small game in a temporary folder: the UI dataset, the chapters "intro" (objects "door" with its animator
// "slide", waiting out a long delay, and "12", scenes "hall" and "board.match3", lib scripts, two action-map folders)
// and "my-chapter", with the framework, the Lua state, the UI controller and the transitions started over it. Tests add
// files before calling start.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/hresource.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/Profile.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "host/sys/Environment.h"
#include "tests/base/LogCapture.h"
#include "tests/base/TempFolder.h"
#include "tests/engine/AmpFile.h"
#include "tests/ui/UiFramework.h"
#include "ui/lumenui.h"

namespace tarn::test
{

// A scene type made by a factory, to tell it from a plain scene.
class BoardScene : public Scene
{
public:
    using Scene::Scene;
};

class GameFixture : public ::testing::Test
{
protected:
    GameFixture()
    {
        game.write("data/ui/ui.dts", "<Dataset/>\n");
        game.write("data/chapters/intro/intro.datadef",
                   "<Dataset>\n"
                   "  <Object type=\"ImageBox\" name=\"door\" rect=\"10,20,30,40\">\n"
                   "    <Animator type=\"MoverX\" name=\"slide\" delay=\"1000\"/>\n"
                   "  </Object>\n"
                   "  <Object type=\"ImageBox\" name=\"12\"/>\n"
                   "</Dataset>\n");
        game.write("data/chapters/intro/scenes/hall.scene",
                   "activations = (activations or 0)\n"
                   "function OnActivate() activations = activations + 1 end\n"
                   "function OnDeactivate() _G.hallLeft = (_G.hallLeft or 0) + 1 end\n"
                   "function OnUpdate(dt) updates = (updates or 0) + 1 end\n");
        game.write("data/chapters/intro/scenes/board.match3.scene", "kind = 'board'\n");
        game.write("data/chapters/intro/scenes/notes.txt", "not a scene\n");
        game.write("data/chapters/intro/lib/a_util.lua",
                   "function helper() return 'from intro' end\n"
                   "function initChapter() initialised = (initialised or 0) + 1 end\n");
        game.write("data/chapters/intro/lib/more/b_more.lua", "order = (order or '') .. 'sub'\n");
        game.write("data/chapters/intro/lib/b_first.lua", "order = (order or '') .. 'top'\n");
        game.write("data/chapters/intro/action_maps/rooms/door.amp",
                   ampFile(4, 2, {AmpRegion{0xFF000000u, 0, 0, 3, 1, 1, 1, {"##..", "##.."}}}));
        game.write("data/chapters/intro/action_maps/items/chest.amp", ampFile(1, 1, {}));
        game.write("data/chapters/my-chapter/my-chapter.datadef", "<Dataset/>\n");
        game.write("data/chapters/my-chapter/scenes/room.scene", "function OnActivate() entered = true end\n");
    }

    void SetUp() override
    {
        previousDirectory = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(game.path());
        // Profiles and other user files go to the test's own folder, never into the real user's.
        previousDataHome = host::sys::environmentVariable("XDG_DATA_HOME");
        game.makeFolder("user-data");
        host::sys::setEnvironmentVariable("XDG_DATA_HOME", game.path("user-data"));
        tarn::userFolder = "";
        tarn::config.clear();
        tarn::variables = VariableDictionary();
        for (const char* name : {"items", "active_scene", "prev_scene", "profile_name", "profile_dir"})
        {
            tarn::variables.create(name, "", false);
        }
        Scene::getFactorySlot("match3.scene") = [](Chapter* chapter, const stratum::String& name,
                                                   const stratum::String& file) -> Scene*
        { return new BoardScene(chapter, name, file); };
    }

    // Starts the framework, the Lua state, the transitions and the UI; with a first scene, switches to it and
    // completes its loading.
    void start(const stratum::String& firstScene = "intro.hall")
    {
        lumenui::init();
        registerObjectTypes();
        LuaInterface::init();
        if (luaBeforeUI != "")
        {
            run(luaBeforeUI);
        }
        tarn::createTransitions();
        tarn::resetSessionFrame();
        tarn::config["scene"] = firstScene;
        ui = std::make_unique<UI>();
        ui->init();
        ui->update(0.1f);
    }

    // Object factories a test's datasets or scripts need, registered before anything loads.
    virtual void registerObjectTypes() {}

    void TearDown() override
    {
        // A profile a test made current is saved here, into the test's own user folder: left, the next test or the
        // user's own folder would get it.
        tarn::currentProfile.reset();
        tarn::destroyTransitions();
        ui.reset();
        lumenui::destroy();
        tarn::activeScene = nullptr;
        tarn::previousScene = nullptr;
        // A message box still shown when the UI goes leaves the session paused; the next test starts afresh.
        tarn::paused = false;
        tarn::sceneLocked = false;
        // A call queued but never run would run in the next test's first frame.
        tarn::queuedLuaCalls.clear();
        LuaInterface::destroy();
        Scene::factories.clear();
        tarn::config.clear();
        tarn::variables = VariableDictionary();
        stratum::Resource::setWorkingDirectory(previousDirectory);
        if (previousDataHome)
        {
            host::sys::setEnvironmentVariable("XDG_DATA_HOME", *previousDataHome);
        }
        else
        {
            host::sys::unsetEnvironmentVariable("XDG_DATA_HOME");
        }
        tarn::userFolder = "";
    }

    // The first result of the code as text.
    stratum::String run(const stratum::String& code)
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults(code, "", results);
        return results.size() > 0 ? results[0] : stratum::String("(no result)");
    }

    // The error text a protected call of the function with the arguments (Lua source) gives; "" when it succeeds.
    stratum::String errorOf(const stratum::String& function, const stratum::String& arguments)
    {
        return run("local ok, e = pcall(" + function + ", " + arguments + "); return ok and '' or e");
    }

    Chapter* chapter(const stratum::String& name) { return dynamic_cast<Chapter*>(lumenui::findDataset(name)); }

    TempFolder game;
    // Run by start once the Lua state exists, before the UI loads: handlers the UI's own start calls.
    stratum::String luaBeforeUI;
    LogCapture log;
    SizedWindow window{800, 600};
    std::unique_ptr<UI> ui;

private:
    stratum::String previousDirectory;
    std::optional<std::string> previousDataHome;
};

} // namespace tarn::test
