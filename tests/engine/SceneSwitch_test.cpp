/*
 * Tests for tarn::switchScene, from a request by name to the state left in the engine, in Lua and
 * on the screen. A test builds a small game through the fixture, starts it, asks for a switch and
 * then drives time by hand: ui->update() runs a UI frame, and tarn::activeTransition->update()
 * advances an effect. The outcome is read from tarn::activeScene, tarn::previousScene, the
 * chapters' loaded state and Lua globals read with run(). Several tests make the switch fail, and
 * there the old scene has to stay usable. Game files are written before start(), so the engine
 * finds them when it starts.
 */
#include <gtest/gtest.h>

#include "engine/lua/LuaLiteral.h"
#include "engine/objects/ColorImage.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/ProgressBar.h"

namespace tarn::test
{
namespace
{

using SceneSwitchTest = GameFixture;

TEST_F(SceneSwitchTest, RefusedRequests)
{
    // The empty argument starts the game without a first scene, so activeScene is null. The first
    // message below depends on that, since there is no chapter to complete a bare name with.
    start("");
    struct Case
    {
        const char* scene;
        const char* transition;
        const char* message;
    };
    const Case beforeAnyScene[] = {
        {"hall", "", "Can't switch to 'hall', active_scene is null therefore scene name must have a chapter prefix"},
        {"ui.menu", "", "Unable to switch scene to UI chapter (ui.menu), not permitted."},
        {"intro.hall", "swirl", "Transition effect 'swirl' not found!"},
    };
    for (const Case& c : beforeAnyScene)
    {
        // Only the end of the message is compared, so text put in front of it does not matter.
        EXPECT_TRUE(thrownMessage([&] { tarn::switchScene(c.scene, c.transition, 0.0f, ""); }).endsWith(c.message))
            << c.scene;
        EXPECT_EQ(tarn::activeScene, nullptr);
    }
    tarn::switchScene("intro.hall", "", 0.0f, "");
    ui->update(0.1f);
    // The bare name is completed with the active chapter before the lookup, which is why the
    // message names 'intro'. The dotted name in the next check brings its own chapter and fails
    // one step earlier, on the chapter.
    EXPECT_TRUE(thrownMessage([] { tarn::switchScene("cellar", "", 0.0f, ""); })
                    .endsWith("Can't switch to 'cellar', scene not found in chapter 'intro'"));
    EXPECT_TRUE(
        thrownMessage([] { tarn::switchScene("attic.top", "", 0.0f, ""); }).endsWith("Chapter 'attic' not found!"));

    // A bare name is completed with the active chapter.
    tarn::switchScene("board", "none", 0.0f, "");
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.board");
    // Scripts see the scene that was left through this variable, by its full name with the chapter
    // prefix.
    EXPECT_EQ(tarn::variables.get("prev_scene").getValue(), "intro.hall");
    EXPECT_EQ(tarn::activeTransition, nullptr);
}

TEST_F(SceneSwitchTest, MissingTargetSceneLeavesTheOldSceneActive)
{
    start();
    // Kept to compare by identity: after the failure the very same Scene object has to be active,
    // not one of the same name loaded again.
    Scene* hall = tarn::activeScene;
    for (const char* transition : {"", "fade"})
    {
        // A fade fails at its switch, once the screen is black.
        const stratum::String message = thrownMessage(
            [&]
            {
                // With an empty effect the exception comes straight out of switchScene. With a
                // fade of 1.0 s the first step of 0.5 s reaches full black, and the second step
                // makes the switch and throws, which also ends the loop.
                tarn::switchScene("my-chapter.cellar", transition, 1.0f, "");
                while (tarn::activeTransition != nullptr && tarn::activeTransition->update(0.5f))
                {
                }
            });
        EXPECT_TRUE(message.endsWith("Scene 'cellar' not found in chapter 'my-chapter'")) << message;
        EXPECT_EQ(tarn::activeScene, hall);
        ASSERT_NE(hall->getRoot(), nullptr);
        EXPECT_TRUE(hall->getRoot()->isVisible());
        // The hall counts its deactivations in hallLeft, so nil means that it was never
        // deactivated. The target therefore has to be looked up before the old scene is touched.
        EXPECT_EQ(run("return hallLeft"), "nil");
        EXPECT_TRUE(chapter("intro")->isLoaded());
        EXPECT_FALSE(ui->isLoading());
        // The overlay is an object of the ui chapter, not of a scene, so no scene change removes
        // it. If a failed fade left it behind, the old scene would stay covered in black.
        EXPECT_EQ(chapter("ui")->tryGetObject("tarn_fade_transition_overlay"), nullptr) << transition;
    }
    // Still usable: a switch inside the chapter works afterwards.
    tarn::activeTransition = nullptr;
    tarn::switchScene("board", "", 0.0f, "");
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.board");
}

TEST_F(SceneSwitchTest, FadeSwitchesAtFullBlackAndComesBack)
{
    start();
    tarn::switchScene("my-chapter.room", "fade", 1.0f, "");
    auto* fade = dynamic_cast<Transitions::Fade*>(tarn::activeTransition);
    ASSERT_NE(fade, nullptr);
    lumenui::ImageBox* overlay = fade->getOverlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay hangs on the viewport beside the scenes rather than inside one, so it outlives
    // the scene that the switch takes away.
    EXPECT_EQ(overlay->getParent(), tarn::viewport);
    EXPECT_EQ(overlay->getZOrder(), 10000);
    auto* black = dynamic_cast<tarn::ColorImage*>(overlay->getImage());
    ASSERT_NE(black, nullptr);
    // The image itself is opaque black. The fade changes only the alpha of the object that shows
    // it, which starts at 0.
    EXPECT_EQ(black->getSolidColor(), lumen::Color(0, 0, 0, 255));
    EXPECT_EQ(overlay->getAlpha(), 0);

    // A fade of 1.0 s spends half its time going to black and half coming back. After 0.25 s of
    // the first 0.5 s the alpha is 255 * 0.5 = 127.5, cut to 127; after 0.5 s it is 255.
    EXPECT_TRUE(fade->update(0.25f));
    EXPECT_EQ(overlay->getAlpha(), 127);
    EXPECT_TRUE(fade->update(0.25f));
    EXPECT_EQ(overlay->getAlpha(), 255);
    // Reaching full black and switching are separate updates, so the old scene is still active at
    // the moment the alpha becomes 255.
    EXPECT_FALSE(fade->hasSwitched());
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");

    // The update after full black switches: the old chapter goes, the new one loads behind the black screen.
    EXPECT_TRUE(fade->update(0.01f));
    EXPECT_TRUE(fade->hasSwitched());
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    EXPECT_FALSE(chapter("intro")->isLoaded());
    EXPECT_EQ(run("return intro"), "nil");
    EXPECT_EQ(run("return hallLeft"), "1");
    // The previous scene belonged to the chapter that was just unloaded, so no pointer to it may
    // remain. When the chapter stays loaded, previousScene keeps pointing to the scene that was
    // left.
    EXPECT_EQ(tarn::previousScene, nullptr);
    // The fade waits at black until a UI frame has run for the new scene. If this 0.5 s counted,
    // the way back would be over already; instead the alpha stays at 255 and the 0.25 s after the
    // frame gives 127.
    EXPECT_TRUE(fade->update(0.5f));
    EXPECT_EQ(overlay->getAlpha(), 255);

    ui->update(0.1f);
    EXPECT_EQ(run("return _G['my-chapter'].room.entered"), "true");
    EXPECT_TRUE(fade->update(0.25f));
    EXPECT_EQ(overlay->getAlpha(), 127);
    // False tells the caller that the effect is over. By then the fade has destroyed its overlay,
    // so getOverlay() gives null and the ui chapter no longer has the object.
    EXPECT_FALSE(fade->update(0.25f));
    EXPECT_EQ(fade->getOverlay(), nullptr);
    EXPECT_EQ(chapter("ui")->tryGetObject("tarn_fade_transition_overlay"), nullptr);
}

TEST_F(SceneSwitchTest, FadeWithoutDurationSwitchesAtOnce)
{
    start();
    // With a duration of 0 the way to black takes no time: the switch happens inside switchScene,
    // before any update of the fade, and the overlay is at full alpha at once.
    tarn::switchScene("board", "fade", 0.0f, "");
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.board");
    auto* fade = dynamic_cast<Transitions::Fade*>(tarn::activeTransition);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getOverlay()->getAlpha(), 255);
    // Same chapter: an in-game loading, and the chapter stays loaded.
    EXPECT_EQ(tarn::previousScene, chapter("intro")->getScene("hall"));
    ui->update(0.1f);
    // An update by 0 seconds is enough to finish, because the way back has no length either. The
    // UI frame has to come first, as the fade stays black until then.
    EXPECT_FALSE(fade->update(0.0f));
    EXPECT_EQ(fade->getOverlay(), nullptr);
}

TEST_F(SceneSwitchTest, ScriptsCanRedirectASwitch)
{
    start("");
    // The handler gets full scene names, and returning nothing accepts the target. For the first
    // switch the previous name has to be an empty string rather than nil, because Lua raises an
    // error when nil is concatenated.
    run("function ui.OnSceneChanging(target, previous) seen = target .. '|' .. previous; "
        "if target == 'intro.board' then return 'my-chapter.room' end end");
    tarn::switchScene("intro.hall", "", 0.0f, "");
    EXPECT_EQ(run("return seen"), "intro.hall|");
    tarn::switchScene("intro.board", "", 0.0f, "");
    // The handler is asked once, about the requested scene. Had it been asked again about its own
    // answer, seen would begin with 'my-chapter.room'.
    EXPECT_EQ(run("return seen"), "intro.board|intro.hall");
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
}

// ui.OnSceneChanging answering a scene that does not exist is the handler's error. At the start, with no scene to
// stay in, the error screen names the handler and the start goes on to the scene it asked for; later the switch is
// refused with the same words and the game stays where it is.
TEST_F(SceneSwitchTest, ARedirectToAMissingSceneIsTheHandlersErrorAtTheStartAndLater)
{
    // The handler lives in the game's own library, so it is in place before the first scene is
    // requested.
    game.write("data/lib/redirect.lua", "function ui.OnSceneChanging(target) return 'intro.missing' end\n");
    start();
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    const stratum::String refused = "ui.OnSceneChanging answered 'intro.missing' for 'intro.hall': ";
    EXPECT_TRUE(ui->getScriptErrorMessage().contains(refused)) << ui->getScriptErrorMessage();
    EXPECT_TRUE(ui->getScriptErrorMessage().endsWith("Scene 'missing' not found in chapter 'intro'"))
        << ui->getScriptErrorMessage();

    const stratum::String later = thrownMessage([] { tarn::switchScene("intro.board", "", 0.0f, ""); });
    EXPECT_TRUE(later.contains("ui.OnSceneChanging answered 'intro.missing' for 'intro.board': ")) << later;
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
}

TEST_F(SceneSwitchTest, ChapterNamesAreDataInLua)
{
    // Pasted unescaped into _G["..."], this name would close the string after x, assign 1 to that
    // entry, set pwned and turn the rest of the line into a comment. It is also used as a
    // directory and file name, to cover the whole path from disk to Lua.
    const std::string crafted = "x\"] = 1; pwned = true; --";
    game.write("data/chapters/" + crafted + "/" + crafted + ".datadef", "<Dataset/>\n");
    game.write("data/chapters/" + crafted + "/scenes/room.scene", "function OnActivate() entered = true end\n");
    game.write("data/chapters/" + crafted + "/lib/a.lua", "function initChapter() ready = true end\n");
    start();
    for (const std::string& name : {std::string("my-chapter"), crafted})
    {
        tarn::switchScene(stratum::String(name) + ".room", "", 0.0f, "");
        ui->update(0.1f);
        // toStringLiteral turns the name into a quoted Lua literal, so the test can address the
        // chapter's table by the same exact key.
        const stratum::String table = "_G[" + LuaInterface::toStringLiteral(name) + "]";
        EXPECT_EQ(run("return " + table + ".room.entered"), "true") << name;
        EXPECT_EQ(run("return " + table + ".room.root_object.__name"), stratum::String(name) + ".room_sceneRootObject");
        EXPECT_EQ(run("return chapter == " + table), "true");
    }
    EXPECT_EQ(run("return _G[" + LuaInterface::toStringLiteral(crafted) + "].ready"), "true");
    EXPECT_EQ(run("return pwned"), "nil");
    // The loop went on from my-chapter to the crafted chapter, so my-chapter was unloaded and its
    // global has to be gone.
    EXPECT_EQ(run("return _G['my-chapter']"), "nil");
}

// A game may keep values of its own under the names the engine gives scripts (the global chapter, a chapter's
// name): the engine runs its scenes in the tables it keeps itself, leaves the game's values alone and switches and
// deactivates as ever.
TEST_F(SceneSwitchTest, TheGamesOwnGlobalsUnderTheEnginesNamesBreakNothing)
{
    // This library script runs while the chapter loads and replaces the global with a string.
    // Engine code that looked its table up through _G afterwards would get that string.
    game.write("data/chapters/my-chapter/lib/own.lua", "_G['my-chapter'] = 'kept by the game'\n");
    start();
    run("chapter = 2");
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    ui->update(0.1f);
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    harray<stratum::String> results;
    // The chunk runs in the scene's own table, named by the second argument, so entered and
    // root_object need no prefix. The globals could not lead there, since the game has replaced
    // them.
    LuaInterface::executeAndGetResults("return entered, root_object.__name", "my-chapter.room", results);
    EXPECT_EQ(results, harray<stratum::String>({"true", "my-chapter.room_sceneRootObject"}));
    EXPECT_EQ(run("return chapter"), "2");
    EXPECT_EQ(run("return _G['my-chapter']"), "kept by the game");

    tarn::switchScene("intro.hall", "", 0.0f, "");
    ui->update(0.1f);
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
    EXPECT_EQ(run("return chapter"), "2");
    // The quit's deactivation, with the game's values still there.
    run("intro = 'the intro'");
    tarn::activeScene->deactivate(false);
    // The first count comes from the switch to my-chapter, the second from the direct call above,
    // made while the global intro was a string.
    EXPECT_EQ(run("return hallLeft"), "2");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorReport();
}

// The UI controller in debug mode.
class DebugModeUI : public UI
{
public:
    bool isDebugModeEnabled() override { return true; }
};

// UI objects and a UI composite showing images of the chapter being left. Outside debug mode the switch goes
// through, each shows no image of that chapter afterwards (its own images stay), one warning names each, and the UI
// draws. In debug mode the switch fails naming the first such object and the chapter stays loaded, its images shown.
TEST_F(SceneSwitchTest, LeavingAChapterTakesItsImagesFromTheUi)
{
    for (const bool debugMode : {false, true})
    {
        SCOPED_TRACE(debugMode ? "debug mode" : "plain");
        if (ui != nullptr)
        {
            // The second pass needs a fresh engine with the other UI class, so the first one is
            // taken down here. The scene pointers are globals and would otherwise carry over into
            // the new engine.
            tarn::destroyTransitions();
            ui.reset();
            lumenui::destroy();
            tarn::activeScene = nullptr;
            tarn::previousScene = nullptr;
            LuaInterface::destroy();
        }
        lumenui::init();
        LuaInterface::init();
        tarn::createTransitions();
        // Set before ui->init() so that the game starts in the chapter whose images are lent out
        // below.
        tarn::config["scene"] = "intro.hall";
        ui = debugMode ? std::make_unique<DebugModeUI>() : std::make_unique<UI>();
        ui->init();
        ui->update(0.1f);
        RecordingRenderer renderer;
        // Three kinds of holders are set up: badge shows an intro image as its main image, meter
        // has a main image of ui but two others from intro, and the composite ui.frame mixes one
        // part from each chapter. The object framed only shows the composite, so it does not
        // depend on intro directly.
        run("object.create('ImageBox', 'badge', 'ui.root', { image = 'intro.0x112233' }) "
            "object.create('ProgressBar', 'meter', 'ui.root', { image = 'ui.0x000000', "
            "  progress_image = 'intro.0x223344', mask_image = 'intro.0x112233' }) "
            "image.create({ type = 'CompositeImage', dataset = 'ui', name = 'frame', w = 10, h = 10, references = { "
            "  { image = 'intro.0x112233', x = 0, y = 0, w = 5, h = 5 }, "
            "  { image = 'ui.0x445566', x = 5, y = 5, w = 5, h = 5 } } }) "
            "object.create('ImageBox', 'framed', 'ui.root', { image = 'ui.frame' })");
        lumenui::Dataset* uiDataset = ui->getChapter();
        auto* badge = dynamic_cast<lumenui::ImageBox*>(uiDataset->getObject("badge"));
        auto* meter = dynamic_cast<lumenui::ProgressBar*>(uiDataset->getObject("meter"));
        ASSERT_NE(badge, nullptr);
        ASSERT_NE(meter, nullptr);
        ASSERT_NE(meter->getProgressImage(), nullptr);
        // Drops what the setup logged, so that the lines counted below come from the switch and
        // the frame after it.
        LogCapture::clear();

        // thrownMessage gives an empty string when nothing is thrown, so one call serves both
        // passes.
        const stratum::String refused = thrownMessage([] { tarn::switchScene("my-chapter.room", "", 0.0f, ""); });
        if (debugMode)
        {
            EXPECT_TRUE(refused.endsWith("Dead resource link detected while unloading chapter 'intro': Object "
                                         "'ui.badge' is using image 'intro.0x112233'."))
                << refused;
            EXPECT_TRUE(chapter("intro")->isLoaded());
            // The check comes before the new chapter is loaded, so a refused switch has nothing to
            // take back.
            EXPECT_FALSE(chapter("my-chapter")->isLoaded());
            ASSERT_NE(badge->getImage(), nullptr);
            EXPECT_EQ(badge->getImage()->getFullName(), "intro.0x112233");
            EXPECT_NE(meter->getProgressImage(), nullptr);
            ui->update(0.1f);
            ui->draw();
            EXPECT_FALSE(LogCapture::contains("which is unloaded")) << LogCapture::all();
            continue;
        }
        EXPECT_EQ(refused, "");
        // A frame and a draw after the unload would touch any image pointer that was still held.
        ui->update(0.1f);
        ui->draw();
        EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
        EXPECT_FALSE(chapter("intro")->isLoaded());
        EXPECT_EQ(badge->getImage(), nullptr);
        EXPECT_EQ(badge->getProperty("image"), "");
        EXPECT_EQ(meter->getImageName(), "ui.0x000000");
        EXPECT_EQ(meter->getProgressImage(), nullptr);
        EXPECT_EQ(meter->getMaskImage(), nullptr);
        EXPECT_EQ(meter->getProperty("progress_image"), "");
        // The composite loses just the part from intro and keeps its own, so it remains a valid
        // image of ui.
        EXPECT_EQ(run("local r = image.getProperty('ui.frame', 'references') return #r .. ' ' .. r[1].name"),
                  "1 0x445566");
        EXPECT_EQ(uiDataset->getObject("framed")->getProperty("image"), "ui.frame");
        harray<stratum::String> warnings;
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.contains("WARNING") && line.contains("which is unloaded"))
            {
                warnings.add(line);
            }
        }
        // One warning per holder, not per image: meter loses two images but logs a single line
        // with both names. The object framed gets none, because ui.frame still exists.
        EXPECT_EQ(warnings.size(), 3) << warnings.joined("\n");
        for (const char* text : {
                 "Image 'ui.frame' showed image 'intro.0x112233' of chapter 'intro', which is unloaded; those parts "
                 "are dropped.",
                 "Object 'ui.badge' showed image 'intro.0x112233' of chapter 'intro', which is unloaded; it shows no "
                 "image there now.",
                 "Object 'ui.meter' showed image 'intro.0x223344', 'intro.0x112233' of chapter 'intro', which is "
                 "unloaded; it shows no image there now.",
             })
        {
            EXPECT_TRUE(warnings.contains("[tarn] WARNING: " + stratum::String(text))) << text;
        }
    }
}

// The search behind the debug-mode check: depth first under the root, objects of the chapter itself are passed over
// (their children are not), and the first object of another dataset showing one of its images is named.
TEST_F(SceneSwitchTest, ExternalImageUseNamesTheFirstObjectOfAnotherDatasetShowingTheChaptersImage)
{
    start();
    Chapter* intro = chapter("intro");
    lumenui::Dataset* uiDataset = ui->getChapter();
    lumenui::Object* root = ui->getRootObject();
    // The dataset decides whose object the box is and the parent where the search meets it. The
    // two are chosen separately, so an object of ui can sit below one of intro.
    const auto add = [](lumenui::Dataset* dataset, lumenui::Object* parent, const char* name, const char* image)
    {
        auto* box = new lumenui::ImageBox(name);
        dataset->registerObjects(box);
        parent->addChild(box);
        EXPECT_TRUE(box->setProperty("image", image)) << name;
        return box;
    };
    // The tree is root > own > guest > deep, with later beside own. The box own belongs to intro
    // and is passed over, guest shows an image of ui, and deep is the first match because the
    // search goes down before it goes on to later.
    lumenui::Object* own = add(intro, root, "own", "intro.0x112233");
    lumenui::Object* guest = add(uiDataset, own, "guest", "ui.0x000000");
    lumenui::Object* deep = add(uiDataset, guest, "deep", "intro.0x223344");
    lumenui::Object* later = add(uiDataset, root, "later", "intro.0x112233");
    // The removals add up. With deep gone, later is found; with both gone nothing is left to
    // report, although own still shows an intro image.
    const struct
    {
        lumenui::Object* removed; // before the search
        const char* use;
    } steps[] = {
        {nullptr, "Object 'ui.deep' is using image 'intro.0x223344'."},
        {deep, "Object 'ui.later' is using image 'intro.0x112233'."},
        {later, ""},
    };
    for (const auto& step : steps)
    {
        if (step.removed != nullptr)
        {
            uiDataset->destroyObjects(step.removed);
        }
        EXPECT_EQ(intro->describeExternalImageUse(root), step.use);
    }
    // Seen from ui, guest is an object of the chapter itself and own shows no ui image, so there
    // is nothing to name.
    EXPECT_EQ(chapter("ui")->describeExternalImageUse(root), "");
}

TEST_F(SceneSwitchTest, ChapterThatKeepsLoadedStaysLoaded)
{
    start();
    Chapter* intro = chapter("intro");
    Scene* hall = tarn::activeScene;
    intro->keepLoaded = true;
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    EXPECT_TRUE(intro->isLoaded());
    EXPECT_EQ(tarn::previousScene, hall);
    // Only the chapter is kept. The scene's object tree is destroyed on leaving, so code that uses
    // previousScene must expect a null root.
    EXPECT_EQ(hall->getRoot(), nullptr);
    EXPECT_EQ(run("return type(intro)"), "table");
    // Back into the loaded chapter: an in-game loading of the scene.
    tarn::switchScene("intro.hall", "", 0.0f, "");
    EXPECT_TRUE(ui->isLoading());
    ui->update(0.1f);
    EXPECT_EQ(run("return intro.hall.activations"), "1");
    // keepLoaded was set on intro alone, so leaving my-chapter unloads it as usual.
    EXPECT_FALSE(chapter("my-chapter")->isLoaded());
}

// Scenes that leave their own chapter for one whose dataset cannot be read, each in its own way, once the flag
// `go` is set; every frame they count in `ticks`.
class FailingChapterSwitchTest : public SceneSwitchTest
{
protected:
    FailingChapterSwitchTest()
    {
        // The XML ends inside an open tag, so the dataset cannot be parsed. The files are written
        // in the constructor, before a test body calls start().
        game.write("data/chapters/bad/bad.datadef", "<Dataset>\n  <Object type=\"ImageBox\" name=\"x\"\n");
        game.write("data/chapters/bad/scenes/main.scene", "");
        // Scene code runs in the scene's own table, so the counter is addressed through _G to let
        // run() read it from outside.
        const std::string tick = "function OnUpdate() _G.ticks = (_G.ticks or 0) + 1 end\n";
        // Goes through scene.switch, which queues the request, so the failure comes in the frame
        // after this OnUpdate. As in the other scenes, go is cleared before the switch; otherwise
        // the surviving scene would fail again on its next turn.
        game.write("data/chapters/intro/scenes/queued.scene",
                   "function OnUpdate() _G.ticks = (_G.ticks or 0) + 1\n"
                   "  if _G.go then _G.go = false; scene.switch{ scene = 'bad.main', time = 0, effect = 'fade' } end\n"
                   "end\n");
        // Calls the switch function directly, so it fails while this OnUpdate is still running.
        game.write("data/chapters/intro/scenes/update.scene",
                   "function OnUpdate() _G.ticks = (_G.ticks or 0) + 1\n"
                   "  if _G.go then _G.go = false; scene._queued_switchScene('bad.main', 0, '') end\n"
                   "end\n");
        // The pcall swallows the failure of the switch, and the script then raises an error of its
        // own. The engine has to cope with a scene file that fails after it already tried to
        // leave.
        game.write("data/chapters/intro/scenes/body.scene",
                   tick + "if _G.go then _G.go = false\n"
                          "  pcall(scene._queued_switchScene, 'bad.main', 0, '')\n"
                          "  error('after the switch')\n"
                          "end\n");
        // Asks for the bad chapter while the scene is being deactivated, that is, in the middle of
        // another reset or switch.
        game.write("data/chapters/intro/scenes/leaving.scene",
                   tick + "function OnDeactivate()\n"
                          "  if _G.go then _G.go = false; scene._queued_switchScene('bad.main', 0, '') end\n"
                          "end\n");
    }

    // The frames of the switch's loading screen.
    void finishLoading()
    {
        // The limit keeps a loading that never ends from hanging the test; the callers check
        // isLoading() afterwards.
        for (int i = 0; i < 10 && ui->isLoading(); ++i)
        {
            ui->update(0.1f);
        }
    }
};

TEST_F(FailingChapterSwitchTest, TheGameStaysOnItsSceneWithTheFailureOnTheErrorScreen)
{
    start();
    struct Case
    {
        const char* scene;
        // Run in the globals, before the frame that acts.
        const char* trigger;
        // Text that the error report has to contain.
        const char* failure;
        // Full name of the scene that has to be active once the error screen is up.
        const char* sceneAfter;
    };
    const Case cases[] = {
        {"queued", "_G.go = true", "Error while switching scene: ", "intro.queued"},
        {"update", "_G.go = true", "Error while switching scene: ", "intro.update"},
        // The scene's file runs again on a reset; it switches from its body and fails after that.
        {"body", "_G.go = true; scene.reset()", "after the switch", "intro.body"},
        {"leaving", "_G.go = true; scene.reset()", "Error while switching scene: ", "intro.leaving"},
        // Left by a switch, the scene cannot start another one from OnDeactivate: that switch goes on alone.
        {"leaving", "_G.go = true; scene.switch{ scene = 'leaving', time = 0, effect = 'none' }",
         "Can't switch to 'bad.main' while the switch to 'intro.leaving' is under way", "intro.leaving"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.scene) + ": " + c.trigger);
        // The scene is entered while go is not set, so it loads normally and acts only after the
        // trigger.
        tarn::switchScene(stratum::String("intro.") + c.scene, "", 0.0f, "");
        finishLoading();
        run(c.trigger);
        // A queued switch or reset runs at the start of the next frame.
        for (int i = 0; i < 2 && !ui->isScriptErrorScreenShown(); ++i)
        {
            // Two frames are the most a case needs: for 'queued', the first runs the OnUpdate that
            // makes the request and the second carries it out. The loop stops at the first error,
            // so no further frame runs behind the error screen.
            ui->update(0.1f);
        }
        ASSERT_TRUE(ui->isScriptErrorScreenShown());
        EXPECT_TRUE(ui->getScriptErrorReport().contains(c.failure)) << ui->getScriptErrorReport();
        ASSERT_NE(tarn::activeScene, nullptr);
        EXPECT_EQ(tarn::activeScene->getFullName(), c.sceneAfter);
        // Both outcomes are fine here: the bad chapter may be unknown to the engine or known but
        // not loaded.
        EXPECT_FALSE(chapter("bad") != nullptr && chapter("bad")->isLoaded());
        EXPECT_TRUE(chapter("intro")->isLoaded());
        ui->dismissScriptError();
        finishLoading();
        EXPECT_FALSE(ui->isLoading());
        // ticks is a global that grows over all the cases, so it is compared with its value just
        // before the frame. A change proves that the surviving scene gets its OnUpdate again.
        const stratum::String before = run("return _G.ticks");
        ui->update(0.1f);
        EXPECT_NE(run("return _G.ticks"), before);
        EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorReport();
        EXPECT_EQ(run("return _G.go"), "false");
    }
}

// A chapter whose library script fails does not load: the switch is taken back like one into a broken dataset.
TEST_F(FailingChapterSwitchTest, AFailingLibraryScriptFailsTheLoad)
{
    game.write("data/chapters/broken/broken.datadef", "<Dataset/>\n");
    game.write("data/chapters/broken/scenes/main.scene", "");
    game.write("data/chapters/broken/lib/a.lua", "loaded = true\n");
    // The failing script stands among others that run without error, so one failure has to be
    // enough to refuse the whole chapter.
    game.write("data/chapters/broken/lib/b.lua", "error('the library is broken')\n");
    game.write("data/chapters/broken/lib/c.lua", "after = true\n");
    start();
    run("scene.switch{ scene = 'broken.main', time = 0, effect = 'none' }");
    for (int i = 0; i < 2 && !ui->isScriptErrorScreenShown(); ++i)
    {
        ui->update(0.1f);
    }
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorReport().contains("the library is broken")) << ui->getScriptErrorReport();
    ASSERT_NE(tarn::activeScene, nullptr);
    EXPECT_EQ(tarn::activeScene->getFullName(), "intro.hall");
    EXPECT_FALSE(chapter("broken") != nullptr && chapter("broken")->isLoaded());
    // The chapter's global table has to go as well, or scripts would find a half-filled one for a
    // chapter that is not loaded.
    EXPECT_EQ(run("return broken"), "nil");
    ui->dismissScriptError();
    finishLoading();
    EXPECT_FALSE(ui->isLoading());
}

TEST_F(SceneSwitchTest, EngineStopEmptiesTheTransitionRegistry)
{
    start();
    // The empty name is an entry of its own, so a switch that names no effect has one to find too.
    EXPECT_EQ(tarn::transitions.keys(), harray<stratum::String>({"", "crossfade", "fade", "none", "zoom"}));
    // With a duration of 1.0 s the zoom is still under way when the registry is emptied.
    // activeTransition has to be cleared along with it, or it would keep pointing to an effect
    // that is no longer registered.
    tarn::switchScene("board", "zoom", 1.0f, "");
    ASSERT_NE(tarn::activeTransition, nullptr);
    tarn::destroyTransitions();
    EXPECT_EQ(tarn::transitions.size(), 0);
    EXPECT_EQ(tarn::activeTransition, nullptr);
    EXPECT_TRUE(thrownMessage([] { tarn::switchScene("board", "fade", 1.0f, ""); })
                    .endsWith("Transition effect 'fade' not found!"));
}

} // namespace
} // namespace tarn::test
