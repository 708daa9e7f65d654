/*
 * Follows chapters through their life on the fixture's game folder: naming from the definition
 * path, loading, lookups, idling and unloading. Apart from the naming test, each test calls
 * start() first and then takes the chapter "intro" from chapter(). What the scripts did is
 * observed through run(), which evaluates Lua text and gives its result as a string, so numbers
 * and booleans are compared as "1" or "true". Files a test adds with game.write() are written
 * before start().
 */
#include <gtest/gtest.h>

#include "engine/objects/ActionMap.h"
#include "engine/objects/ColorImage.h"
#include "tests/engine/GameFixture.h"
#include "ui/Exceptions.h"

namespace tarn::test
{
namespace
{

using ChapterTest = GameFixture;

TEST_F(ChapterTest, NameIsTheFolderOfTheDefinition)
{
    lumenui::init();
    struct Case
    {
        const char* path;
        const char* name;
    };
    // The third path has just one folder, and the expected name is then the file name with its
    // extension, "b.datadef", not "a".
    for (const Case& c : {Case{"data/chapters/intro/intro.datadef", "intro"}, Case{"data/ui/ui.dts", "ui"},
                          Case{"a/b.datadef", "b.datadef"}})
    {
        Chapter made(c.path);
        EXPECT_EQ(made.getName(), c.name) << c.path;
        EXPECT_FALSE(made.isLoaded());
    }
    // With no '/' in the path the constructor itself throws, so such a chapter never exists.
    EXPECT_THROW(Chapter("nofolder.datadef"), stratum::_ContainerIndexException);
}

TEST_F(ChapterTest, LoadFindsScenesTypesScriptsAndActionMaps)
{
    start();
    Chapter* intro = chapter("intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->getScenes().keys(), harray<stratum::String>({"board", "hall"}));
    Scene* board = intro->getScene("board");
    EXPECT_NE(dynamic_cast<BoardScene*>(board), nullptr);
    // The scene's name ends at the first dot: "board.match3.scene" is registered as "board", and
    // the part after that dot selects the BoardScene class. "hall.scene" has no such part and
    // gives a scene of another class.
    EXPECT_EQ(board->getScriptFileName(), "board.match3.scene");
    Scene* hall = intro->getScene("hall");
    EXPECT_EQ(dynamic_cast<BoardScene*>(hall), nullptr);
    EXPECT_EQ(hall->getScriptFileName(), "hall.scene");

    // Lib scripts run in the chapter's table, files before sub-folders, and initChapter once.
    EXPECT_EQ(run("return intro.helper()"), "from intro");
    // rawget bypasses metatables, so this sees whether the script's function was stored in the
    // global table itself rather than in the chapter's.
    EXPECT_EQ(run("return rawget(_G, 'helper') == nil"), "true");
    EXPECT_EQ(run("return intro.order"), "topsub");
    EXPECT_EQ(run("return intro.initialised"), "1");
    EXPECT_EQ(run("return chapter == intro"), "true");

    // Keys are bare file names: door.amp lies in the sub-folder "rooms", yet its key is "door".
    // Two maps of one name therefore collide even in different folders.
    EXPECT_EQ(intro->getActionMaps().keys(), harray<stratum::String>({"chest", "door"}));
    EXPECT_EQ(intro->getActionMap("door")->getPath(), "data/chapters/intro/action_maps/rooms/door.amp");
    // A name qualified with the chapter finds the same map as the bare one.
    EXPECT_EQ(intro->getActionMap("intro.chest")->name, "chest");
    EXPECT_TRUE(
        thrownMessage([&] { intro->getActionMap("window"); }).endsWith("ActionMap doesn't exist: window in intro"));
}

TEST_F(ChapterTest, ChapterWithoutSceneFactoryOrWithDuplicateActionMapFailsToLoad)
{
    game.write("data/chapters/dup/dup.datadef", "<Dataset/>\n");
    game.write("data/chapters/dup/action_maps/a/x.amp", "1");
    game.write("data/chapters/dup/action_maps/b/x.amp", "2");
    game.write("data/chapters/odd/odd.datadef", "<Dataset/>\n");
    game.write("data/chapters/odd/scenes/puzzle.jigsaw.scene", "");
    start();
    struct Case
    {
        const char* chapter;
        const char* message;
    };
    for (const Case& c :
         {Case{"dup", "Failed parsing action map 'x' from path 'data/chapters/dup/action_maps/b', name already "
                      "registered"},
          Case{"odd", "Unable to instantiate scene of type 'jigsaw.scene', no factory registered for that type."}})
    {
        // Taken with getChapter() and loaded by hand, so that the message of the failing load()
        // can be caught.
        Chapter* failing = tarn::getChapter(c.chapter);
        ASSERT_NE(failing, nullptr);
        const stratum::String message = thrownMessage([&] { failing->load(); });
        EXPECT_TRUE(message.endsWith(c.message)) << message;
    }
    // The maps of a folder are registered before its sub-folders are visited.
    EXPECT_TRUE(chapter("dup")->getActionMaps().hasKey("x"));
}

TEST_F(ChapterTest, ManualScenesAndLookups)
{
    start();
    Chapter* intro = chapter("intro");
    // The scene is made without a script file and handed to the chapter. unregisterScene() below
    // gives the pointer back without deleting it, which is why the test must delete it afterwards.
    Scene* landing = new Scene(intro, "landing", "");
    intro->registerManualScene(landing);
    EXPECT_EQ(intro->getScene("landing"), landing);
    // A stack object will do here, because registration has to throw before the chapter keeps the
    // pointer.
    Scene duplicate(intro, "landing", "");
    EXPECT_TRUE(thrownMessage([&] { intro->registerManualScene(&duplicate); })
                    .endsWith("Unable to register manual scene 'landing' in dataset 'intro', scene already exists."));
    EXPECT_EQ(intro->unregisterScene("landing"), landing);
    delete landing;
    EXPECT_TRUE(thrownMessage([&] { intro->unregisterScene("landing"); })
                    .endsWith("Unable to unregister scene 'landing' in dataset 'intro', scene not found."));
    try
    {
        intro->getScene("cellar");
        ADD_FAILURE() << "no exception";
    }
    catch (const _SceneNotFoundExeption& e)
    {
        EXPECT_TRUE(e.getMessage().endsWith("Scene 'cellar' not found in chapter 'intro'")) << e.getMessage();
        EXPECT_EQ(e.getType(), "SceneNotFoundExeption");
    }

    EXPECT_EQ(intro->makeFullName("hall"), "intro.hall");
    // A name that already holds a dot is taken as qualified and comes back unchanged.
    EXPECT_EQ(intro->makeFullName("ui.item"), "ui.item");
    EXPECT_TRUE(intro->hasText("{Hello}"));
    EXPECT_FALSE(intro->hasText("ui.menu_title"));
    // An unknown dataset is an error, whereas a text not found in a known one just gives false.
    EXPECT_THROW(intro->hasText("nowhere.title"), stratum::_Exception);

    // getChapter: a dataset that is no chapter gives null; a missing folder and a name leaving the folder throw.
    lumenui::Dataset plain("", "plain");
    EXPECT_EQ(tarn::getChapter("plain"), nullptr);
    EXPECT_EQ(tarn::getChapter("intro"), intro);
    // "intro/../intro" would resolve to a folder that exists, so this name has to be refused for
    // its form and not for a missing folder.
    for (const char* name : {"cellar", "..", "intro/../intro"})
    {
        EXPECT_TRUE(thrownMessage([&] { tarn::getChapter(name); })
                        .endsWith(stratum::String("Chapter '") + name + "' not found!"))
            << name;
    }
}

TEST_F(ChapterTest, ColorImagesAreMadeOnceForHexNames)
{
    start();
    Chapter* intro = chapter("intro");
    lumenui::BaseImage* black = intro->getImage("0x000000");
    auto* color = dynamic_cast<tarn::ColorImage*>(black);
    ASSERT_NE(color, nullptr);
    // Six digits leave the alpha at 255. The eight-digit name below carries it last: AF is 175.
    EXPECT_EQ(color->getSolidColor(), lumen::Color(0, 0, 0, 255));
    EXPECT_EQ(black->getDataset(), intro);
    EXPECT_EQ(intro->getImage("0x000000"), black);
    EXPECT_EQ(dynamic_cast<tarn::ColorImage*>(intro->getImage("0x000000AF"))->getSolidColor(),
              lumen::Color(0, 0, 0, 175));
    EXPECT_THROW(intro->getImage("missing"), lumenui::_ObjectNotExistsException);
}

TEST_F(ChapterTest, IdleActionMapsDropTheirDataButStayRegistered)
{
    start();
    Chapter* intro = chapter("intro");
    ActionMap* door = intro->getActionMap("door");
    door->load();
    EXPECT_TRUE(door->isLoaded());
    // Idle time adds up over updates: the map is still loaded after 59 seconds and dropped after
    // 59 + 2 = 61. Asking isLoaded() in between does not restart the count.
    intro->update(59.0f);
    EXPECT_TRUE(door->isLoaded());
    intro->update(2.0f);
    EXPECT_FALSE(door->isLoaded());
    EXPECT_EQ(intro->getActionMap("door"), door);
    door->load();
    // Drops the data at once, without waiting for the idle time.
    intro->releaseResources();
    EXPECT_FALSE(door->isLoaded());
}

TEST_F(ChapterTest, UnloadClearsScenesTableAndIsSafeTwice)
{
    start();
    Chapter* intro = chapter("intro");
    // The active scene is deactivated and cleared before the unload, so that activeScene cannot be
    // left pointing at a scene the chapter has removed.
    tarn::activeScene->deactivate(false);
    tarn::activeScene = nullptr;
    intro->unload();
    EXPECT_FALSE(intro->isLoaded());
    EXPECT_EQ(intro->getScenes().size(), 0);
    EXPECT_EQ(intro->getActionMaps().size(), 0);
    EXPECT_EQ(run("return intro == nil"), "true");
    // A second unload finds nothing left to clear and must pass without throwing.
    intro->unload();
    // The UI chapter keeps its table "ui" when it is unloaded.
    ui->getChapter()->unload();
    EXPECT_EQ(run("return type(ui)"), "table");
}

} // namespace
} // namespace tarn::test
