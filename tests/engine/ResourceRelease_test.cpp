// What a chapter owns and an object of another dataset uses (an image, an action map, a loop sound) is let go of by
// that object before the chapter frees it, whichever way the chapter goes: a switch away, a load that fails after its
// script gave the resource out, or the game's stop. The game goes on without it, with one warning; nothing freed is
// reached (the sanitizer build holds that), and the stop writes the player's last save.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/lua/LuaInterface.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/LoopSound.h"
#include "engine/Session.h"
#include "engine/tarn.h"
#include "tests/engine/EngineFolders.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/HeadlessEngine.h"
#include "tests/engine/RecordingRenderer.h"

namespace tarn::test
{
namespace
{

// The chapter "cellar": an action map, its colour images and a sound name; its initChapter runs the global `wire` and
// fails when `failLoad` is set.
void writeCellar(const std::function<void(const std::string& name, const std::string& text)>& write)
{
    write("data/chapters/cellar/cellar.datadef", "<Dataset/>\n");
    write("data/chapters/cellar/scenes/room.scene", "");
    write("data/chapters/cellar/action_maps/door.amp",
          ampFile(4, 2, {AmpRegion{0xFF000000u, 0, 0, 3, 1, 1, 1, {"####", "####"}}}));
    write("data/chapters/cellar/lib/init.lua", "function initChapter()\n"
                                               "  if _G.wire then _G.wire() end\n"
                                               "  if _G.failLoad then error('the cellar fails on purpose') end\n"
                                               "end\n");
}

struct Kind
{
    const char* what;
    const char* create;   // Lua making the object "user" under the parent P with the cellar's resource
    const char* property; // which then reads ""
    const char* named;    // in the warning
};
const Kind kinds[] = {
    {"image", "object.create('ImageBox', 'user', P, { w = 40, h = 20, image = 'cellar.0x112233' })", "image",
     "image 'cellar.0x112233'"},
    {"action map",
     "local o = object.create('tarn.ActionMap', 'user', P, { w = 40, h = 20 }) "
     "object.setProperty(o, 'file', 'cellar.door')",
     "file", "action map 'cellar.door'"},
    {"loop sound", "object.create('tarn.LoopSound', 'user', P, { sound = 'cellar.drip' })", "sound",
     "sound 'cellar.drip'"},
};
// The user's parent: the UI root, or "keep", an object of the chapter "my-chapter" (kept loaded) under the UI root.
const char* const holders[] = {"ui.root", "my-chapter.keep"};

// Keeps "my-chapter" loaded, puts its "keep" under the UI root and has the cellar's load make the user of the kind.
void wireUser(UI& ui, const Kind& kind, const char* holder)
{
    auto* myChapter = dynamic_cast<Chapter*>(lumenui::findDataset("my-chapter"));
    ASSERT_NE(myChapter, nullptr);
    myChapter->keepLoaded = true;
    // Under the UI root, so that the scene switch leaves it.
    ui.getRootObject()->addChild(
        myChapter->adopt(std::unique_ptr<lumenui::Object>(lumenui::createObject("ImageBox", "keep"))));
    LuaInterface::execute(LuaInterface::mainState,
                          stratum::String("function wire() local P = '") + holder + "' " + kind.create + " end");
}

// Switches with no transition and plays the frames until the new scene has loaded.
void switchTo(UI& ui, const stratum::String& scene)
{
    LuaInterface::execute(LuaInterface::mainState, "scene.switch{ scene = '" + scene + "', time = 0, effect = 'none' }");
    for (int i = 0; i < 10 && (i < 2 || ui.isLoading()); ++i)
    {
        ui.update(0.1f);
    }
}

int warningsNaming(const stratum::String& text)
{
    int count = 0;
    for (const stratum::String& line : LogCapture::lines())
    {
        count += line.contains("WARNING") && line.contains(text) ? 1 : 0;
    }
    return count;
}

// The game starts in "my-chapter".
class ResourceReleaseTest : public GameFixture
{
protected:
    ResourceReleaseTest()
    {
        writeCellar([this](const std::string& name, const std::string& text) { game.write(name, text); });
    }

    void registerObjectTypes() override
    {
        lumenui::registerObjectFactory("tarn.ActionMap", &ActionMapObject::createInstance);
        lumenui::registerObjectFactory("tarn.LoopSound", &LoopSound::createInstance);
    }

    // Frames with the pointer over the objects, drawn.
    void playFrames()
    {
        RecordingRenderer renderer;
        for (int i = 0; i < 3; ++i)
        {
            ui->update(0.1f);
            ui->draw();
        }
    }

};

TEST_F(ResourceReleaseTest, EveryKindIsLetGoOfByItsUsersElsewhereWhenItsChapterIsSwitchedAwayOrFailsToLoad)
{
    for (const Kind& kind : kinds)
    {
        for (const char* holder : holders)
        {
            for (const bool failedLoad : {false, true})
            {
                SCOPED_TRACE(stratum::String(kind.what) + " used under " + holder + ", the cellar going by " +
                             (failedLoad ? "a failed load" : "a switch"));
                start("my-chapter.room");
                ASSERT_NO_FATAL_FAILURE(wireUser(*ui, kind, holder));
                const stratum::String holderDataset = stratum::String(holder).split(".")[0];
                if (failedLoad)
                {
                    run("failLoad = true");
                    switchTo(*ui, "cellar.room");
                    ASSERT_TRUE(ui->isScriptErrorScreenShown());
                    EXPECT_TRUE(ui->getScriptErrorReport().contains("the cellar fails on purpose"));
                    ui->dismissScriptError();
                }
                else
                {
                    switchTo(*ui, "cellar.room");
                    ASSERT_EQ(tarn::activeScene->getFullName(), "cellar.room");
                    ASSERT_NE(lumenui::findDataset(holderDataset)->tryGetObject("user"), nullptr);
                    switchTo(*ui, "my-chapter.room");
                }
                EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
                EXPECT_FALSE(chapter("cellar") != nullptr && chapter("cellar")->isLoaded());
                auto* object = lumenui::findDataset(holderDataset)->tryGetObject("user");
                ASSERT_NE(object, nullptr);
                EXPECT_EQ(object->getProperty(kind.property), "");
                EXPECT_EQ(warningsNaming("Object '" + holderDataset + ".user' "), 1);
                EXPECT_EQ(warningsNaming(kind.named), 1);
                if (auto* map = dynamic_cast<ActionMapObject*>(object))
                {
                    EXPECT_EQ(map->getColorAt(map->getRect().getCenter()), 0u);
                }
                playFrames();
                EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
                TearDown();
                LogCapture::clear();
                SetUp();
            }
        }
    }
}

// The issue's game: a scene puts its action map object under the UI root, then the game leaves its chapter; the next
// frames' hover tests and a click found the freed map.
TEST_F(ResourceReleaseTest, AnActionMapObjectUnderTheUiRootOutlivesItsChapter)
{
    game.write("data/chapters/cellar/scenes/room.scene",
               "function OnActivate() door = scene.ActionMap('door', { parent = 'ui.root', w = 400, h = 200 }) end\n");
    start("cellar.room");
    ActionMapObject* door = nullptr;
    for (lumenui::BaseObject* child : ui->getRootObject()->getChildren())
    {
        door = door != nullptr ? door : dynamic_cast<ActionMapObject*>(child);
    }
    ASSERT_NE(door, nullptr);
    ASSERT_NE(door->getActionMap(), nullptr);
    EXPECT_NE(door->getColorAt(10.0f, 10.0f), 0u);
    switchTo(*ui, "my-chapter.room");
    EXPECT_EQ(door->getActionMap(), nullptr);
    EXPECT_EQ(door->getColorAt(10.0f, 10.0f), 0u);
    EXPECT_EQ(warningsNaming("Object '" + door->getFullName() + "' used action map 'cellar.door' of chapter 'cellar', "
                             "which is unloaded; it works without it now."),
              1);
    EXPECT_FALSE(door->isPointInside(door->getRect().getCenter()));
    playFrames();
    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
}

// The same game started and stopped as the executable does (tarn::init, tarn::destroy), its player "Ann".
class ResourceReleaseAtTheStop : public ::testing::Test
{
protected:
    ResourceReleaseAtTheStop()
    {
        folders.writeMinimalGame("Cellar", "my-chapter.room");
        writeCellar([this](const std::string& name, const std::string& text) { folders.writeGame(name, text); });
    }

    void startGame()
    {
        tarn::variables = VariableDictionary();
        ASSERT_TRUE(tarn::loadConfig(false));
        tarn::init();
        ASSERT_NE(tarn::ui, nullptr);
        // The first scene's transition ends before a script may switch.
        for (int i = 0; i < 50 && tarn::isTransitionOrLoadingActive(); ++i)
        {
            tarn::ui->update(0.1f);
        }
        ASSERT_FALSE(tarn::isTransitionOrLoadingActive());
        LuaInterface::execute(LuaInterface::mainState, "profile.change(profile.create('Ann'))");
    }

    // A run a failed assertion left is stopped; after a stop, another one does nothing.
    void TearDown() override { tarn::destroy(); }

    // The player's save as the stop left it on disk.
    std::string savedVariables() const { return folders.readUser("Cellar", "Ann/vars.diff"); }

    EngineFolders folders;
    HeadlessEngine engine;
    LogCapture log;
};

// The cellar's resource given to an object of another dataset, the cellar active when the game stops, and the
// player's variable synced after the last save: the stop writes it, lets go of everything quietly and ends.
TEST_F(ResourceReleaseAtTheStop, EveryKindIsLetGoOfWhenTheGameStopsAfterThePlayersLastSave)
{
    for (const Kind& kind : kinds)
    {
        for (const char* holder : holders)
        {
            SCOPED_TRACE(stratum::String(kind.what) + " used under " + holder + ", the cellar going with the stop");
            ASSERT_NO_FATAL_FAILURE(startGame());
            ASSERT_NO_FATAL_FAILURE(wireUser(*tarn::ui, kind, holder));
            switchTo(*tarn::ui, "cellar.room");
            ASSERT_EQ(tarn::activeScene->getFullName(), "cellar.room");
            lumenui::Dataset* holderDataset = lumenui::findDataset(stratum::String(holder).split(".")[0]);
            ASSERT_NE(holderDataset->tryGetObject("user"), nullptr);
            ASSERT_NE(holderDataset->tryGetObject("user")->getProperty(kind.property), "");
            LuaInterface::execute(LuaInterface::mainState,
                                  "vars.items = 'saved' profile.save() vars.items = 'late' profile.sync()");
            LogCapture::clear();
            tarn::destroy();
            EXPECT_NE(savedVariables().find("items: late\n"), std::string::npos) << savedVariables();
            EXPECT_EQ(warningsNaming("which is unloaded"), 0);
            EXPECT_EQ(LogCapture::lines().at(LogCapture::lines().size() - 1), "[tarn] TARN destroyed");
        }
    }
}

// The last scene's OnDeactivate runs in the stop with the player's profile, and what it syncs is saved.
TEST_F(ResourceReleaseAtTheStop, TheLastScenesOnDeactivateStillSyncsThePlayersProfile)
{
    folders.writeGame("data/chapters/my-chapter/scenes/room.scene",
                      "function OnDeactivate() vars.items = 'left' profile.sync() end\n");
    ASSERT_NO_FATAL_FAILURE(startGame());
    LuaInterface::execute(LuaInterface::mainState, "vars.items = 'here' profile.save()");
    LogCapture::clear();
    tarn::destroy();
    EXPECT_NE(savedVariables().find("items: left\n"), std::string::npos) << savedVariables();
    // The game has no achievements, which is no error at its saves, and nothing fails.
    for (const stratum::String& line : LogCapture::lines())
    {
        EXPECT_FALSE(line.contains("ERROR")) << line;
    }
}

} // namespace
} // namespace tarn::test
