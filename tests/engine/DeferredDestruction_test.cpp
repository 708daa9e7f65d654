// Destruction on behalf of a script: the object is gone at once for names, handlers, watches and updates, and its
// memory is freed at the end of the frame (or when its dataset is deleted), so no engine caller that ran the script
// finds its object freed under it.
#include <functional>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/DialogManager.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/ObjectWatch.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/engine/BindingFixture.h"
#include "tests/engine/ScriptCallbacks.h"
#include "ui/Event.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

using DeferredDestructionTest = BindingFixture;

TEST_F(DeferredDestructionTest, ADestroyedObjectIsGoneAtOnceAndFreedAtTheFramesEnd)
{
    start();
    run("object.create('ImageBox', 'lamp', nil, {}) object.create('ImageBox', 'bulb', 'lamp', {}) "
        "object.assignEvent('lamp', 'Click', 'clicked = true')");
    Chapter* intro = chapter("intro");
    lumenui::Object* lamp = intro->tryGetObject("lamp");
    ASSERT_NE(lamp, nullptr);
    lumenui::Object* parent = lamp->getParent();
    ASSERT_NE(parent, nullptr);
    ObjectWatch watch;
    int heard = 0;
    watch.watch(lamp, [&heard] { ++heard; });
    ASSERT_TRUE(lamp->triggerEvent(lumenui::Event::Click));

    EXPECT_EQ(failureOf("object.destroy('intro.lamp')"), "");
    // Gone for every look-up, its parent, its watches and its queued and future calls...
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(watch.size(), 0);
    EXPECT_EQ(intro->tryGetObject("lamp"), nullptr);
    EXPECT_EQ(intro->tryGetObject("bulb"), nullptr);
    EXPECT_FALSE(parent->getChildObjects().contains(lamp));
    EXPECT_FALSE(lamp->triggerEvent(lumenui::Event::Click));
    lumenui::processEvents();
    EXPECT_EQ(run("return tostring(intro.hall.clicked)"), "nil");
    EXPECT_EQ(failureOf("object.destroy('intro.lamp')"), "Object 'lamp' not found in 'intro' dataset.");
    // ... while its memory waits for the frame's end.
    EXPECT_TRUE(lamp->isRetired());
    EXPECT_TRUE(intro->hasRetired());
    // The same name may be taken again at once.
    EXPECT_EQ(failureOf("object.create('ImageBox', 'lamp', nil, {})"), "");
    tarn::eventDelegate.onUpdate(0.01f);
    EXPECT_FALSE(intro->hasRetired());
    EXPECT_NE(intro->tryGetObject("lamp"), nullptr);
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// The frame's end frees nothing while a script's call is on the stack, whichever engine path reaches it there (here
// a function of the test's own): the script's caller may still hold what the script destroyed.
TEST_F(DeferredDestructionTest, TheFramesEndFreesNothingInsideAScriptsCall)
{
    start();
    lua_register(LuaInterface::mainState, "test_endFrame",
                 [](lua_State*) -> int
                 {
                     lumenui::freeRetiredObjects();
                     return 0;
                 });
    run("object.create('ImageBox', 'lamp', nil, {}) object.destroy('intro.lamp') test_endFrame()");
    EXPECT_TRUE(chapter("intro")->hasRetired());
    EXPECT_TRUE(LogCapture::contains("lumenui", "Nothing is freed inside a script's call; the frame's end frees it."));
    tarn::eventDelegate.onUpdate(0.01f);
    EXPECT_FALSE(chapter("intro")->hasRetired());
}

// A pending object whose dataset unloads first goes with it, once; what the UI's dataset destroyed of a chapter's
// objects is freed with its own dataset.
TEST_F(DeferredDestructionTest, APendingObjectGoesWithItsDatasetWhenThatUnloadsFirst)
{
    start();
    run("object.create('ImageBox', 'lamp', nil, {}) object.create('ImageBox', 'bulb', 'lamp', {}) "
        "object.destroy('intro.lamp') "
        "object.create('ImageBox', 'shelf', 'ui.root', {}) object.destroy('ui.shelf')");
    EXPECT_TRUE(chapter("intro")->hasRetired());
    EXPECT_TRUE(ui->getChapter()->hasRetired());
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    ui->update(0.1f);
    ASSERT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    // Still pending in the UI's dataset until the frame ends; LeakSanitizer and ASan hold the rest.
    EXPECT_TRUE(ui->getChapter()->hasRetired());
    lumenui::freeRetiredObjects();
    EXPECT_FALSE(ui->getChapter()->hasRetired());
}

// scene.reset keeps the scene's root while OnDeactivate runs: it is still the scene's root, which a script may not
// destroy.
TEST_F(DeferredDestructionTest, OnDeactivateOfAResetMayNotDestroyTheKeptRoot)
{
    game.write("data/chapters/intro/scenes/keep.scene",
               "function OnDeactivate() if _G.wipe then _G.wiped, _G.why = pcall(object.destroy, root_object) end "
               "end\n");
    start("intro.keep");
    lumenui::Object* root = tarn::activeScene->getRoot();
    ASSERT_NE(root, nullptr);
    run("_G.wipe = true");
    tarn::activeScene->reset();
    EXPECT_EQ(run("return tostring(_G.wiped)"), "false");
    EXPECT_NE(run("return _G.why").find("is the scene root object, which the engine owns"), -1) << run("return _G.why");
    EXPECT_EQ(tarn::activeScene->getRoot(), root);
    EXPECT_FALSE(root->isRetired());
    tarn::eventDelegate.onUpdate(0.01f);
    tarn::eventDelegate.onUpdate(0.01f);
    EXPECT_EQ(tarn::activeScene->getRoot(), root);
}

// Scripts are refused the kept root, but engine code OnDeactivate calls (here the test's own function) may destroy it:
// the reset reads its watched field after the call and the scene goes on under a new root, never the destroyed one.
TEST_F(DeferredDestructionTest, AKeptRootDestroyedDuringOnDeactivateIsReplaced)
{
    game.write("data/chapters/intro/scenes/keep.scene",
               "object.create('ImageBox', 'lamp', nil, {})\n"
               "function OnDeactivate() if _G.wipe then destroyKeptRoot() end end\n");
    start("intro.keep");
    lua_register(LuaInterface::mainState, "destroyKeptRoot",
                 [](lua_State*)
                 {
                     tarn::activeScene->getChapter()->destroyObjects(tarn::activeScene->getRootBeingReset());
                     return 0;
                 });
    lumenui::Object* kept = tarn::activeScene->getRoot();
    ASSERT_NE(kept, nullptr);
    run("_G.wipe = true");
    tarn::activeScene->reset();
    ASSERT_TRUE(kept->isRetired());
    lumenui::Object* root = tarn::activeScene->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, kept);
    EXPECT_FALSE(root->isRetired());
    Chapter* intro = chapter("intro");
    EXPECT_EQ(intro->tryGetObject("keep_sceneRootObject"), root);
    EXPECT_EQ(root->getParent(), tarn::viewport);
    ASSERT_NE(intro->tryGetObject("lamp"), nullptr);
    EXPECT_EQ(intro->tryGetObject("lamp")->getParent(), root);
    // The old root is freed at the frame's end; the scene runs on under the new one.
    tarn::eventDelegate.onUpdate(0.01f);
    tarn::eventDelegate.onUpdate(0.01f);
    EXPECT_EQ(tarn::activeScene->getRoot(), root);
    EXPECT_EQ(intro->tryGetObject("lamp")->getParent(), root);
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// A frame animation's custom function runs while the animation is attached (it shows its first frame): a retained
// one taken back by the scene's script on a reset may destroy itself there, inside object.create.
TEST_F(DeferredDestructionTest, ARetainedFrameAnimationMayDestroyItselfWhileItIsAttachedAgain)
{
    game.write("data/chapters/intro/scenes/keep.scene",
               "function frames(name, t) calls = (calls or 0) + 1 "
               "if _G.kill and object.exists(name) then object.destroy(name) end return 1 end\n"
               "_G.made, _G.why = pcall(object.create, 'FrameAnimation', 'fa__retain', root_object, "
               "{base_name = '0xFF000', frame_count = 2, periods = -1, custom_func = 'frames'})\n");
    start("intro.keep");
    Chapter* intro = chapter("intro");
    ASSERT_NE(intro->tryGetAnimator("fa__retain"), nullptr) << run("return tostring(_G.why)");
    run("_G.kill = true");
    tarn::activeScene->reset();
    EXPECT_EQ(intro->tryGetAnimator("fa__retain"), nullptr);
    EXPECT_NE(run("return tostring(intro.keep.calls)"), "nil");
    tarn::eventDelegate.onUpdate(0.01f);
    tarn::eventDelegate.onUpdate(0.01f);
    EXPECT_FALSE(intro->hasRetired());
}

// The builder of a message box (ui.createMessageBox) may clear the queue or cancel boxes, its own among them: the
// entry it builds is deleted once it has returned.
TEST_F(DeferredDestructionTest, AMessageBoxBuilderMayDropItsOwnBox)
{
    start();
    for (const char* drop : {"ui.clearQueuedMessageBoxes()", "ui.cancelActiveMessageBox() ui.clearQueuedMessageBoxes()"})
    {
        SCOPED_TRACE(drop);
        run(stratum::String("built = 0 function ui.createMessageBox(root, kind, params) built = built + 1 ") + drop +
            " object.create('ImageBox', 'part' .. built, root, {}) end");
        ui->enqueue("info", {{"text", "hello"}});
        ui->enqueue("info", {{"text", "again"}});
        // Each box was built and dropped by its own builder.
        EXPECT_EQ(run("return built"), "2");
        EXPECT_EQ(ui->getQueuedCount(""), 0);
        EXPECT_FALSE(ui->isMessageBoxShown());
        for (int frame = 0; frame < 3; ++frame)
        {
            tarn::eventDelegate.onUpdate(0.05f);
        }
        EXPECT_EQ(ui->getQueuedCount(""), 0);
    }
    // A builder that adds a box of its own while it runs is not entered again for its own box.
    run("built = 0 function ui.createMessageBox(root, kind, params) built = built + 1 "
        "if built == 1 then ui.messageBox({type = 'info', text = 'nested'}) end "
        "object.create('ImageBox', 'nested' .. built, root, {}) end");
    ui->enqueue("info", {{"text", "first"}});
    EXPECT_EQ(run("return built"), "1");
    EXPECT_EQ(ui->getQueuedCount(""), 2);
    ui->dismissActive();
    tarn::eventDelegate.onUpdate(0.05f);
    EXPECT_EQ(run("return built"), "2");
    ui->clearQueue();
    tarn::eventDelegate.onUpdate(0.05f);
}

// The engine's fields that hold objects scripts may not destroy (a scene's root, the viewport, a shown message box's
// root) are watched all the same: one that goes another way (its dataset destroys it, as an unload does) reads null
// from that moment, so nothing keeps its address past the frame's end.
TEST_F(DeferredDestructionTest, AnEngineFieldReadsNullOnceItsObjectGoesHoweverItGoes)
{
    struct Row
    {
        const char* field;
        std::function<lumenui::BaseObject*()> read;
    };
    const Row rows[] = {
        {"scene root", [] { return tarn::activeScene->getRoot(); }},
        {"viewport", [] { return tarn::viewport.get(); }},
        {"message box root",
         [this] { return ui->getQueue().empty() ? nullptr : static_cast<TarnImageBox*>(ui->getQueue()[0]->root); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        start();
        ui->enqueue("info", {{"text", "hello"}});
        lumenui::BaseObject* object = row.read();
        ASSERT_NE(object, nullptr);
        object->getDataset()->destroyObjects(object);
        EXPECT_EQ(row.read(), nullptr);
        tarn::eventDelegate.onUpdate(0.05f);
        EXPECT_EQ(row.read(), nullptr);
        TearDown();
        SetUp();
    }
}

// A chapter whose load fails (its initChapter raises) is unloaded again; the images it lent the UI's objects
// meanwhile are taken back first, as on every unload.
TEST_F(DeferredDestructionTest, AChapterThatFailsToLoadTakesBackTheImagesItLent)
{
    game.write("data/chapters/cellar/cellar.datadef", "<Dataset/>\n");
    game.write("data/chapters/cellar/scenes/room.scene", "entered = true\n");
    game.write("data/chapters/cellar/lib/init.lua",
               "function initChapter() object.setProperty('ui.victim', 'image', 'cellar.0xFF0000') error('x') end\n");
    start();
    ASSERT_EQ(failureOf("object.create('ImageBox', 'victim', 'ui.root', {})"), "");
    auto* victim = dynamic_cast<lumenui::ImageBox*>(ui->getChapter()->tryGetObject("victim"));
    ASSERT_NE(victim, nullptr);
    try
    {
        tarn::switchScene("cellar.room", "fade", 0.1f, "");
        for (int frame = 0; frame < 10; ++frame)
        {
            tarn::eventDelegate.onUpdate(0.05f);
        }
    }
    catch (const stratum::_Exception& e)
    {
        FAIL() << e.getMessage();
    }
    const lumenui::Dataset* cellar = lumenui::findDataset("cellar");
    EXPECT_TRUE(cellar == nullptr || !cellar->isLoaded());
    EXPECT_EQ(victim->getImage(), nullptr);
    bool warned = false;
    for (const stratum::String& line : LogCapture::lines())
    {
        warned = warned || line.contains("Object 'ui.victim' showed image 'cellar.0xFF0000' of chapter 'cellar'");
    }
    EXPECT_TRUE(warned);
}

// A script may switch at once ("none") from a custom animator function the update walk of its own chapter runs, to a
// chapter that loads or to one whose initChapter or dataset file fails (the game then comes back, loading the chapter
// it left again): the chapter unloads under the walk, and the nodes the walk and the script hold stay valid memory,
// retired, until the frame's end.
TEST_F(DeferredDestructionTest, AnImmediateSwitchFreesNothingUnderTheWalkThatRanIt)
{
    writeChaptersThatFailToLoad(game);
    struct Target
    {
        const char* scene;
        const char* active; // afterwards
    };
    const Target targets[] = {
        {"my-chapter.room", "my-chapter.room"}, {"cellar.room", "intro.hall"}, {"attic.room", "intro.hall"}};
    for (const Target& target : targets)
    {
        SCOPED_TRACE(target.scene);
        start();
        ASSERT_EQ(failureOf(stratum::String("armed = false function spin(name, t) if armed then armed = false "
                                            "pcall(object.destroy, 'intro.lid') "
                                            "pcall(scene._queued_switchScene, '") +
                            target.scene +
                            "', 0, 'none') end return 1 end "
                            "object.create('ImageBox', 'box', nil, {}) "
                            "object.create('ImageBox', 'lid', 'intro.box', {}) "
                            "object.create('MoverX', 'spinner', 'intro.lid', {custom_func = 'spin', periods = -1}) "
                            "armed = true"),
                  "");
        Chapter* intro = chapter("intro");
        lumenui::Object* box = intro->getObject("box");
        lumenui::Object* lid = intro->getObject("lid");
        lumenui::update(0.1f);
        ASSERT_EQ(run("return tostring(armed)"), "false");
        EXPECT_TRUE(box->isRetired());
        EXPECT_TRUE(lid->isRetired());
        EXPECT_EQ(intro->tryGetObject("lid"), nullptr);
        EXPECT_TRUE(intro->hasRetired());
        runFrames(3);
        EXPECT_FALSE(intro->hasRetired());
        ASSERT_NE(tarn::activeScene, nullptr);
        EXPECT_EQ(tarn::getActiveSceneName(), target.active);
        TearDown();
        SetUp();
    }
}

// Every engine callback that runs script may destroy its own object, that object's parent, the scene's root (refused)
// and the UI root's children; the game goes on with nothing freed reached (the sanitizer build holds that).
TEST_F(DeferredDestructionTest, EveryScriptCallbackMayDestroyWhatItRunsIn)
{
    for (const ScriptCallback& c : scriptCallbacks([this](const stratum::String& code) { return run(code); }, true))
    {
        SCOPED_TRACE(c.callback);
        writeScriptCallbackFiles(game);
        start();
        ASSERT_EQ(failureOf("hits, refusals = 0, '' function wreck() hits = hits + 1 "
                            "for _, name in ipairs({'intro.box', 'intro.holder', 'intro.hall_sceneRootObject', "
                            "'intro.den_sceneRootObject', 'my-chapter.room_sceneRootObject', 'ui.panel'}) do "
                            "local found, there = pcall(object.exists, name) "
                            "if found and there then local ok, e = pcall(object.destroy, name) "
                            "if not ok then refusals = refusals .. e end end end "
                            "for _, child in ipairs(object.childrenObjects('ui.root')) do "
                            "pcall(object.destroy, child) end end "
                            "local holder = object.create('ImageBox', 'holder', nil, {}) "
                            "object.create('ImageBox', 'box', holder, {}) "
                            "local panel = object.create('ImageBox', 'panel', 'ui.root', {}) "
                            "object.create('ImageBox', 'panel/button', panel, {})"),
                  "");
        ASSERT_EQ(failureOf(c.install), "");
        c.fire(ui.get());
        runFrames(3);
        EXPECT_NE(run("return hits"), "0");
        // Every call met a scene root it may not destroy, and was told so as a script error.
        EXPECT_NE(run("return refusals").find("is the scene root object, which the engine owns"), -1)
            << run("return refusals");
        EXPECT_EQ(run("return tostring(object.exists('intro.box') or object.exists('intro.holder') or "
                      "object.exists('ui.panel'))"),
                  "false");
        ASSERT_NE(tarn::activeScene, nullptr);
        EXPECT_EQ(tarn::getActiveSceneName(), c.scene);
        EXPECT_FALSE(tarn::activeScene->getRoot()->isRetired());
        EXPECT_NE(ui->getRootObject(), nullptr);
        EXPECT_FALSE(DialogManager::active);
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace tarn::test
