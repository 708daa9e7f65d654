/*
 * Enters, runs, resets and leaves scenes in a small fixture game, and checks each step from both
 * sides: the C++ objects and the Lua table of the scene, such as intro.hall. start() brings up the
 * game with its first scene, while start("") leaves no scene active, so a test can prepare files,
 * images or functions before it calls switchScene. A switch makes the new scene active at once but
 * hidden; the next ui->update() ends the loading, runs the activation and shows the root. Tests
 * that skip that update look at the state in between.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/objects/ColorImage.h"
#include "engine/objects/SceneRootObject.h"
#include "tests/engine/GameFixture.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

using SceneTest = GameFixture;

// keep(name): puts the retained object of that name back under the active scene's root, as object creation does.
int keep(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "keep", "s");
    // A name that was not retained gives null and the call does nothing, which is what happens
    // when a scene script runs for the first time.
    if (lumenui::BaseObject* object = Scene::takeRetainedObject(LuaInterface::getString(L, 1)))
    {
        Scene::attachObject(object);
    }
    return 0;
}

TEST_F(SceneTest, FirstSceneBecomesActiveWithItsRootObject)
{
    start();
    ASSERT_NE(tarn::activeScene, nullptr);
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
    EXPECT_EQ(tarn::getActiveChapterName(), "intro");
    EXPECT_EQ(tarn::variables.get("active_scene").getValue(), "intro.hall");
    lumenui::Object* root = tarn::activeScene->getRoot();
    ASSERT_NE(dynamic_cast<SceneRootObject*>(root), nullptr);
    EXPECT_EQ(root->getFullName(), "intro.hall_sceneRootObject");
    EXPECT_EQ(root->getClassName(), "tarn.SceneRootObject");
    EXPECT_EQ(root->getParent(), tarn::viewport);
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(root->getZOrder(), -1);
    EXPECT_EQ(root->getSize(), planar::Vector2(800.0f, 600.0f));
    EXPECT_FALSE(ui->isLoading());
    EXPECT_EQ(run("return intro.hall.root_object.__name"), "intro.hall_sceneRootObject");
    EXPECT_EQ(run("return intro.scene == intro.hall"), "true");
    EXPECT_EQ(run("return intro.hall.activations"), "1");
    EXPECT_FALSE(ui->isScriptErrorScreenShown());

    // Updates reach OnUpdate only while the game is not paused.
    tarn::activeScene->update(0.1f);
    // The second update comes while the game is paused, so the counter must stay at 1 although
    // update() was called twice.
    tarn::paused = true;
    tarn::activeScene->update(0.1f);
    tarn::paused = false;
    EXPECT_EQ(run("return intro.hall.updates"), "1");
}

TEST_F(SceneTest, LoadingWaitsBeforeOnActivateAndUpdates)
{
    // Starting without a scene lets the test make the switch itself and look at the scene before
    // any frame has run.
    start("");
    tarn::switchScene("intro.hall", "", 0.0f, "");
    Scene* hall = tarn::activeScene;
    ASSERT_NE(hall, nullptr);
    EXPECT_FALSE(hall->getRoot()->isVisible());
    EXPECT_TRUE(ui->isLoading());
    EXPECT_EQ(run("return intro.hall.activations"), "0");
    // The scene is active but still loading, so this update must not reach OnUpdate: the counter
    // stays nil, not 0 or 1.
    hall->update(0.1f);
    EXPECT_EQ(run("return intro.hall.updates"), "nil");
    ui->update(0.1f);
    EXPECT_EQ(run("return intro.hall.activations"), "1");
    EXPECT_TRUE(hall->getRoot()->isVisible());
}

TEST_F(SceneTest, BackgroundImageOfTheSceneName)
{
    // The script is no valid Lua on purpose; it is first run by the switch to "broken" at the end
    // of the test.
    game.write("data/chapters/intro/scenes/broken.scene", "this is not lua");
    start("");
    Chapter* intro = tarn::getChapter("intro");
    intro->load();
    auto* background = new tarn::ColorImage("0x336699");
    // The background is found by the scene's own name without the chapter, so the image must be
    // called "hall" and be registered before the switch.
    background->setName("hall");
    intro->registerImage(background);
    tarn::switchScene("intro.hall", "", 0.0f, "");
    ui->update(0.1f);
    EXPECT_EQ(dynamic_cast<lumenui::ImageBox*>(tarn::activeScene->getRoot())->getImage(), background);

    // Without an image of its name the scene still activates, and the log says what is missing.
    log.clear();
    // A scene name without a chapter is looked up in the current chapter, so "board" becomes
    // intro.board.
    tarn::switchScene("board", "", 0.0f, "");
    ui->update(0.1f);
    lumenui::Object* root = tarn::activeScene->getRoot();
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(dynamic_cast<lumenui::ImageBox*>(root)->getImage(), nullptr);
    EXPECT_EQ(run("return intro.board.kind"), "board");
    bool logged = false;
    for (const stratum::String& line : log.lines())
    {
        logged = logged || line.contains("'intro.board' has no background image");
    }
    EXPECT_TRUE(logged);

    // A failing script shows the error screen and keeps the background unset, though one exists.
    auto* brokenBackground = new tarn::ColorImage("0x000000");
    brokenBackground->setName("broken");
    intro->registerImage(brokenBackground);
    tarn::switchScene("broken", "", 0.0f, "");
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(tarn::activeScene->hasScriptFailed());
    // The loading waits while the error screen shows.
    ui->update(0.1f);
    EXPECT_FALSE(tarn::activeScene->getRoot()->isVisible());
    // Loading goes on only after the error is dismissed; the next update then shows the root,
    // still without the image that was registered for it.
    ui->dismissScriptError();
    ui->update(0.1f);
    EXPECT_TRUE(tarn::activeScene->getRoot()->isVisible());
    EXPECT_EQ(dynamic_cast<lumenui::ImageBox*>(tarn::activeScene->getRoot())->getImage(), nullptr);
}

TEST_F(SceneTest, RetainedObjectSurvivesResetWithoutItsChildren)
{
    // The script counts its runs and its deactivations in _G, because the scene's own table does
    // not outlast the scene. Its first line asks for the retained object back, so each run of the
    // script repeats the request.
    game.write("data/chapters/intro/scenes/hall.scene",
               "keep('key__retain')\nruns = (_G.runs or 0) + 1\n_G.runs = runs\n"
               "function OnDeactivate() _G.hallLeft = (_G.hallLeft or 0) + 1 end\n");
    start("");
    // Must come before the switch, since the scene script calls keep() in its first line and would
    // fail without it.
    LuaInterface::registerFunction(keep, "keep");
    tarn::switchScene("intro.hall", "", 0.0f, "");
    ui->update(0.1f);
    Chapter* intro = chapter("intro");
    lumenui::ImageBox* key = new lumenui::ImageBox("key__retain");
    lumenui::ImageBox* ring = new lumenui::ImageBox("ring");
    lumenui::ImageBox* lamp = new lumenui::ImageBox("lamp");
    // This name ends in __retain like the key's, but the script never asks for it. It shows that
    // the suffix alone does not save an object: what nobody takes back is destroyed by the reset.
    lumenui::ImageBox* dropped = new lumenui::ImageBox("dropped__retain");
    // The ring hangs under the key and has no suffix of its own, so it must go even though its
    // parent stays.
    key->addChild(ring);
    Scene::attachObject(key);
    Scene::attachObject(lamp);
    Scene::attachObject(dropped);
    ASSERT_EQ(key->getDataset(), intro);

    tarn::activeScene->reset();
    lumenui::Object* root = tarn::activeScene->getRoot();
    EXPECT_EQ(intro->tryGetObject("key__retain"), key);
    EXPECT_EQ(key->getParent(), root);
    EXPECT_EQ(key->getChildObjects().size(), 0);
    for (const char* gone : {"ring", "lamp", "dropped__retain"})
    {
        EXPECT_EQ(intro->tryGetObject(gone), nullptr) << gone;
    }
    // The list is empty again because the key was taken out by keep() and the unclaimed object was
    // destroyed.
    EXPECT_EQ(tarn::activeScene->getRetained().size(), 0);
    // One run from the switch and one from the reset make 2, while OnDeactivate ran just once, for
    // the reset.
    EXPECT_EQ(run("return runs"), "2");
    EXPECT_EQ(run("return hallLeft"), "1");
    // A reset counts as leaving the scene and entering it again, so the previous scene is the same
    // one.
    EXPECT_EQ(tarn::variables.get("prev_scene").getValue(), "intro.hall");
    EXPECT_EQ(run("return intro.hall.root_object.__name"), "intro.hall_sceneRootObject");
}

TEST_F(SceneTest, HandlersRunInTheSceneAndLeaveTheExecutingList)
{
    game.write("data/chapters/intro/scenes/hall.scene",
               "function OnPointerReleased(...) released = select('#', ...) end\n"
               "function OnAltPointerPressed(b) alt = b end\n");
    start();
    Scene* hall = tarn::activeScene;
    // The scene has no OnPointerCanceled yet, so the cancel falls back to OnPointerReleased, which
    // is called with no arguments: select('#', ...) gives 0 and the button 2 is not passed on.
    hall->onPointerCanceled(2);
    EXPECT_EQ(run("return intro.hall.released"), "0");
    hall->onAltPointerPressed(3);
    EXPECT_EQ(run("return intro.hall.alt"), "3");
    // Once the scene has its own cancel handler, that one is called and gets the button. The
    // function is made outside the scene, yet its assignment lands in intro.hall, because handlers
    // run with the scene as their environment.
    run("intro.hall.OnPointerCanceled = function(b) canceled = b end");
    hall->onPointerCanceled(2);
    EXPECT_EQ(run("return intro.hall.canceled"), "2");

    log.clear();
    EXPECT_FALSE(hall->execute("error('boom')", true));
    // A script error must still take the scene off the executing list; -1 means it is not found
    // there.
    EXPECT_EQ(Scene::findExecuting(hall), -1);
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("boom"));
    // Logged once, with the scene's file and the line.
    int logged = 0;
    for (const stratum::String& line : log.lines())
    {
        logged += line.contains("boom") ? 1 : 0;
    }
    EXPECT_EQ(logged, 1) << log.lines().joined("\n");
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("<data/chapters/intro/scenes/hall.scene>:1: boom"))
        << ui->getScriptErrorMessage();
    EXPECT_TRUE(hall->execute("inScene = true", true));
    EXPECT_EQ(run("return intro.hall.inScene"), "true");
    // rawget bypasses metatables, so this sees whether the assignment leaked into the globals
    // themselves.
    EXPECT_EQ(run("return rawget(_G, 'inScene')"), "nil");

    // Queued code runs after the next OnUpdate, in order.
    hall->queueCode("trail = (trail or '') .. 'a'; intro.hall.queue = 1");
    // This entry has no fallback for a missing trail, so it would raise an error if it ran before
    // the first one.
    hall->queueCode("trail = trail .. 'b'");
    hall->update(0.1f);
    EXPECT_EQ(run("return intro.hall.trail"), "ab");
}

TEST_F(SceneTest, AttachAndTakeNeedAnActiveSceneWithRoot)
{
    start("");
    lumenui::ImageBox box("box");
    EXPECT_THROW(Scene::attachObject(&box), stratum::_Exception);
    EXPECT_THROW(Scene::takeRetainedObject("box"), stratum::_Exception);
    tarn::switchScene("intro.hall", "", 0.0f, "");
    Scene* hall = tarn::activeScene;
    // The scene stays the active one but loses its root, which leads to the second kind of
    // refusal, with a message that names the scene.
    hall->deactivate(false);
    lumenui::ImageBox* late = new lumenui::ImageBox("late");
    EXPECT_TRUE(thrownMessage([&] { Scene::attachObject(late); })
                    .endsWith("Unable to attach object to scene 'hall', scene's root object is NULL."));
    // The object was registered in the chapter before the attach failed, so the chapter holds it
    // and the test must not delete it.
    EXPECT_EQ(chapter("intro")->tryGetObject("late"), late);
    EXPECT_EQ(run("return hallLeft"), "1");
    EXPECT_EQ(run("return intro.hall"), "nil");
    EXPECT_EQ(run("return rawget(intro, 'scene')"), "nil");
}

} // namespace
} // namespace tarn::test
