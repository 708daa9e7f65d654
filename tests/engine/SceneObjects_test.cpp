// The scene's pausable parent and input filter (the viewport object) and the hidden objects found by clicking them.
#include <string>

#include <gtest/gtest.h>

#include "engine/TarnLumenEventDelegate.h"
#include "engine/objects/HiddenObject.h"
#include "engine/objects/PausableObject.h"
#include "engine/objects/ViewportDebugObject.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/Animator.h"
#include "ui/CallbackEvent.h"
#include "ui/EventArgs.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// Holds the names of the objects whose "Found" event was delivered, each followed by a space. It
// is a static because the callback in recordFound captures nothing and so has no other place to
// write to; SetUp empties it, or one test's names would show up in the next.
stratum::String& fired()
{
    static stratum::String text;
    return text;
}

// The scene "my-chapter.room" makes two hidden objects, "key" at (100, 100) and "coin" at (300, 100), each 100 x 100,
// with the state variables "key_found" and "coin_found"; every activation counts itself.
class SceneObjectsTest : public GameFixture
{
protected:
    // The loops that need a fresh game for each case also call this by hand, paired with TearDown.
    // The scene script must be on disk before startGame loads the scene.
    void SetUp() override
    {
        GameFixture::SetUp();
        // A rect is x, y, width, height: the key covers 100 to 200 both ways, so the tests click
        // its centre at (150, 150). The counter lives in _G and starts from 0 when absent, so it
        // survives a second run of the script and counts it.
        game.write("data/chapters/my-chapter/scenes/room.scene",
                   "_G.activations = (_G.activations or 0) + 1\n"
                   "object.create('tarn.HiddenObject', 'key', root_object, {rect = '100,100,100,100', "
                   "var = 'key_found', value = '1', item = 'key'})\n"
                   "object.create('tarn.HiddenObject', 'coin', root_object, {rect = '300,100,100,100', "
                   "var = 'coin_found', value = 'yes'})\n");
        // "0" stands for unfound. The variables have to exist before an object is found, since a
        // var that names none is a script error.
        for (const char* name : {"key_found", "coin_found"})
        {
            tarn::variables.create(name, "0", false);
        }
        fired() = "";
    }

    void registerObjectTypes() override
    {
        lumenui::registerObjectFactory("tarn.HiddenObject", &HiddenObject::createInstance);
    }

    // Undoes the state that outlives a single game: the mouse delegate, calls still queued, and
    // the hit scale a tablet or mobile target leaves behind. All of it goes before the base
    // fixture takes the game down.
    void TearDown() override
    {
        window.setMouseDelegate(nullptr);
        tarn::queuedLuaCalls.clear();
        HiddenObject::hitScale = 1.0f;
        GameFixture::TearDown();
    }

    // The target is set before the start because the hit scale is derived from it while the game
    // starts. Mouse events reach the game only once the delegate is set, so a test that clicks has
    // to come through here.
    void startGame(const char* target = "pc")
    {
        tarn::config["target"] = target;
        start("my-chapter.room");
        window.setMouseDelegate(&tarn::eventDelegate);
    }

    // One event in a frame of its own: the framework forgets its cursor hit tests with each frame.
    void mouse(int type, float x, float y)
    {
        // A step of zero seconds gives the event its new frame without moving any time forward.
        lumenui::update(0.0f);
        window.queueMouseEvent(type, x, y, 1);
        window.checkEvents();
    }

    void click(float x, float y)
    {
        mouse(lumen::MouseEventType::MOUSE_DOWN, x, y);
        mouse(lumen::MouseEventType::MOUSE_UP, x, y);
    }

    // Looks the object up on every call, so a test can fetch it again after a reset has run the
    // scene's script, which creates the objects. The result is null when the name belongs to
    // another type.
    HiddenObject* hidden(const char* name)
    {
        return dynamic_cast<HiddenObject*>(chapter("my-chapter")->getObject(name));
    }

    // The event is not delivered at the click but by lumenui::processEvents(), so a test calls
    // that before it reads fired().
    void recordFound(HiddenObject* object)
    {
        object->registerEvent("Found", new lumenui::CallbackEvent([](lumenui::EventArgs* args)
                                                                  { fired() += args->object->getName() + " "; }));
    }

    // The exact text a found object queues, with the scene's name lacking its chapter: "room"
    // gives scene._queued_reset("room").
    static stratum::String resetOf(const char* scene)
    {
        return stratum::String("scene._queued_reset(\"") + scene + "\")";
    }
};

// The second click comes before the queue and the events are processed, so one queued reset and a
// single "key " show that it found nothing again.
TEST_F(SceneObjectsTest, AHiddenObjectIsFoundOnceAndQueuesOneReset)
{
    startGame();
    HiddenObject* key = hidden("key");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->getItem(), "key");
    recordFound(key);
    click(150.0f, 150.0f);
    click(150.0f, 150.0f);
    EXPECT_EQ(tarn::variables.get("key_found").getValue(), "1");
    EXPECT_EQ(tarn::queuedLuaCalls, harray<stratum::String>({resetOf("room")}));
    lumenui::processEvents();
    EXPECT_EQ(fired(), "key ");

    // The queued reset runs the scene's script again at the start of the next frame.
    ASSERT_EQ(run("return activations"), "1");
    // The queue is emptied by this update, not by the clicks; the count going from 1 to 2 proves
    // that the reset ran the script exactly once.
    ui->update(0.1f);
    EXPECT_TRUE(tarn::queuedLuaCalls.empty());
    EXPECT_EQ(run("return activations"), "2");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();

    // Found already: a click is taken and changes nothing.
    recordFound(hidden("key"));
    click(150.0f, 150.0f);
    lumenui::processEvents();
    EXPECT_TRUE(tarn::queuedLuaCalls.empty());
    EXPECT_EQ(fired(), "key ");
}

// A var that names no game variable (a typo, or none given) is the script's error, named on the error screen; the
// object stays unfound and the game goes on.
TEST_F(SceneObjectsTest, AHiddenObjectWithoutItsVariableIsAScriptError)
{
    startGame();
    for (const char* var : {"key_fund", ""})
    {
        SCOPED_TRACE(var);
        HiddenObject* key = hidden("key");
        ASSERT_NE(key, nullptr);
        // Replaces the var the scene's script gave, so the click meets a name without a variable.
        key->setProperty("var", var);
        recordFound(key);
        click(150.0f, 150.0f);
        // Run before the checks so that a "Found" event raised in spite of the error would show in
        // fired().
        lumenui::processEvents();
        ASSERT_TRUE(ui->isScriptErrorScreenShown());
        EXPECT_TRUE(ui->getScriptErrorMessage().contains("Hidden object 'my-chapter.key' cannot be found: its var '" +
                                                         stratum::String(var) + "' names no game variable"))
            << ui->getScriptErrorMessage();
        EXPECT_EQ(fired(), "");
        EXPECT_TRUE(tarn::queuedLuaCalls.empty());
        EXPECT_EQ(tarn::variables.get("key_found").getValue(), "0");
        // Without this the second round would pass its error screen check on the first round's
        // error.
        ui->dismissScriptError();
    }
}

// With only the reset queued, the second find adds nothing. With "other = true" ahead of it, both
// finds add their reset and the queue ends up with three entries, so a reset waiting behind
// another call does not stop the next one.
TEST_F(SceneObjectsTest, ObjectsFoundInOneFrameQueueTheResetOnceUnlessOtherCallsComeFirst)
{
    startGame();
    hidden("key")->onFound();
    hidden("coin")->onFound();
    EXPECT_EQ(tarn::queuedLuaCalls, harray<stratum::String>({resetOf("room")}));
    EXPECT_EQ(tarn::variables.get("coin_found").getValue(), "yes");

    tarn::queuedLuaCalls.clear();
    // Both objects go back to unfound, so the second round differs from the first only in the call
    // already queued.
    tarn::variables.get("key_found").setValue("0", true);
    tarn::variables.get("coin_found").setValue("0", true);
    tarn::queuedLuaCalls.add("other = true");
    hidden("key")->onFound();
    hidden("coin")->onFound();
    EXPECT_EQ(tarn::queuedLuaCalls, harray<stratum::String>({"other = true", resetOf("room"), resetOf("room")}));
}

TEST_F(SceneObjectsTest, AClickWithAnItemInHandDropsItAndReportsAFailedUse)
{
    startGame();
    // Appends each failed item with a semicolon, so the text shows both the name and how often the
    // function was called.
    run("failed = '' function ui.OnUseItemFail(item) failed = failed .. item .. ';' end");
    // The apostrophe checks that a name holding a Lua quote character reaches the script function
    // whole.
    ui->setSelectedItem("it's");
    click(150.0f, 150.0f);
    EXPECT_EQ(ui->getSelectedItem(), "");
    // The item leaves the hand at the click, while the script hears of the failure only when
    // events are processed.
    EXPECT_EQ(run("return failed"), "");
    lumenui::processEvents();
    EXPECT_EQ(run("return failed"), "it's;");
    EXPECT_EQ(tarn::variables.get("key_found").getValue(), "0");
    EXPECT_TRUE(tarn::queuedLuaCalls.empty());
}

TEST_F(SceneObjectsTest, TheHitAreaGrowsAroundThePivotByTheIdiom)
{
    struct Case
    {
        const char* target;
        float scale;
        bool reachesBeyond;
    };
    for (const Case& c : {Case{"pc", 1.0f, false}, Case{"tablet", 1.5f, true}, Case{"mobile", 2.0f, true}})
    {
        // Put back to 1 so that the value checked after the start can only come from this case's
        // target.
        HiddenObject::hitScale = 1.0f;
        tarn::config["target"] = c.target;
        startGame(c.target);
        EXPECT_EQ(HiddenObject::hitScale, c.scale) << c.target;
        HiddenObject* key = hidden("key");
        ASSERT_NE(key, nullptr);
        // 100 x 100 with its pivot at the centre: a tablet reaches 25 beyond each edge, a phone 50.
        EXPECT_EQ(key->isPointInside(planar::Vector2(76.0f, 150.0f)), c.reachesBeyond) << c.target;
        EXPECT_EQ(key->isPointInside(planar::Vector2(150.0f, 224.0f)), c.reachesBeyond) << c.target;
        // With the centre at 150, scale 1.5 reaches 75 to the left, down to x = 75, so 74 is still
        // outside. Scale 2 reaches down to 50 and does hold 74, which is why the last condition
        // leaves the mobile case out.
        EXPECT_FALSE(key->isPointInside(planar::Vector2(74.0f, 150.0f)) && c.scale < 2.0f) << c.target;
        EXPECT_TRUE(key->isPointInside(planar::Vector2(101.0f, 101.0f))) << c.target;
        // The picture keeps its size.
        EXPECT_EQ(key->getScale(), planar::Vector2(1.0f, 1.0f)) << c.target;
        // Each target needs a game started anew. The SetUp after the last case is matched by the
        // TearDown the test framework runs itself.
        TearDown();
        SetUp();
    }
}

// An endless mover in the scene and one on the UI root.
class PauseTest : public SceneObjectsTest
{
protected:
    // Builds a box whose x changes with each update that reaches it, so comparing getX() before
    // and after tells whether its parent passed the update on. The mover's name is derived from
    // the box's, which keeps the two apart in the dataset.
    lumenui::ImageBox* addMover(lumenui::Object* parent, lumenui::Dataset* dataset, const char* name)
    {
        auto* box = new lumenui::ImageBox(name);
        box->setRect(0.0f, 0.0f, 10.0f, 10.0f);
        lumenui::Animator* mover = lumenui::createAnimator("MoverX", stratum::String(name) + "_mover");
        mover->setProperty("function", "linear");
        mover->setProperty("amplitude", "1");
        mover->setProperty("speed", "10");
        // Minus one makes it endless; a mover that ran out would look just like a paused one.
        mover->setProperty("periods", "-1");
        box->addChild(mover);
        dataset->registerObjects(box);
        parent->addChild(box);
        return box;
    }
};

TEST_F(PauseTest, TheSceneStandsStillWhilePausedOrLoadingAndTheUIGoesOn)
{
    startGame();
    lumenui::ImageBox* inScene = addMover(tarn::activeScene->getRoot(), chapter("my-chapter"), "sceneMover");
    lumenui::ImageBox* inUi = addMover(ui->getRootObject(), ui->getChapter(), "uiMover");
    struct Case
    {
        // Plain function pointers, so the lambdas cannot capture the fixture's ui and get it as an
        // argument.
        const char* label;
        void (*enter)(UI*);
        void (*leave)(UI*);
    };
    const Case cases[] = {
        {"paused", [](UI*) { tarn::paused = true; }, [](UI*) { tarn::paused = false; }},
        {"loading", [](UI* u) { u->onBeginInGameLoading("intro.hall", "intro.hall", "fade"); },
         [](UI* u) { u->onFinishInGameLoading(); }},
    };
    for (const Case& c : cases)
    {
        ui->update(0.1f);
        c.enter(ui.get());
        // Read after the state is entered, so that only the updates below can change the
        // positions.
        const float sceneX = inScene->getX();
        const float uiX = inUi->getX();
        tarn::viewport->update(0.1f);
        ui->getRootObject()->update(0.1f);
        // An exact comparison is right here: a held scene must not be moved at all, not even by a
        // rounding error.
        EXPECT_EQ(inScene->getX(), sceneX) << c.label;
        EXPECT_NE(inUi->getX(), uiX) << c.label;
        c.leave(ui.get());
        // Moving again after the state is left shows that the mover was held and had not simply
        // stopped.
        tarn::viewport->update(0.1f);
        EXPECT_NE(inScene->getX(), sceneX) << c.label;
    }
}

// The holder sits under the UI root, outside the scene, so it is the object itself that stops its
// children here and not the viewport.
TEST_F(PauseTest, APausableObjectFreezesItsSubtreeOnlyWhilePaused)
{
    startGame();
    auto* pausable = new PausableObject("holder");
    ui->getChapter()->registerObjects(pausable);
    ui->getRootObject()->addChild(pausable);
    lumenui::ImageBox* box = addMover(pausable, ui->getChapter(), "held");
    tarn::paused = true;
    const float x = box->getX();
    pausable->update(0.2f);
    EXPECT_EQ(box->getX(), x);
    tarn::paused = false;
    pausable->update(0.2f);
    EXPECT_NE(box->getX(), x);
    EXPECT_EQ(pausable->getClassName(), "tarn.PausableObject");
}

TEST_F(SceneObjectsTest, ClicksReachTheSceneOnlyWhileNothingHoldsItsInput)
{
    startGame();
    struct Case
    {
        const char* label;
        void (*enter)(UI*);
        void (*leave)(UI*);
        bool delivered;
    };
    const Case cases[] = {
        {"free", [](UI*) {}, [](UI*) {}, true},
        {"locked", [](UI*) { tarn::sceneLocked = true; }, [](UI*) { tarn::sceneLocked = false; }, false},
        {"transition", [](UI*) { tarn::activeTransition = tarn::transitions["fade"]; },
         [](UI*) { tarn::activeTransition = nullptr; }, false},
        {"loading", [](UI* u) { u->onBeginInGameLoading("intro.hall", "intro.hall", "fade"); },
         [](UI* u) { u->onFinishInGameLoading(); }, false},
    };
    for (const Case& c : cases)
    {
        // The first case finds the key, so each case starts from an unfound one. No ui->update()
        // runs in this loop, so the reset that find queues is dropped by the clear below and never
        // runs.
        tarn::variables.get("key_found").setValue("0", true);
        tarn::queuedLuaCalls.clear();
        c.enter(ui.get());
        click(150.0f, 150.0f);
        // The state is left before the checks, so a click held back must be lost and not delivered
        // late.
        c.leave(ui.get());
        EXPECT_EQ(tarn::variables.get("key_found").getValue(), c.delivered ? "1" : "0") << c.label;
        // Neither a finished click nor one that was blocked may leave the object pressed.
        EXPECT_FALSE(hidden("key")->isPushed()) << c.label;
    }
}

TEST_F(SceneObjectsTest, ViewportRectangleIsClampedByEverySetter)
{
    startGame();
    struct Case
    {
        const char* property;
        const char* value;
        const char* viewport;
    };
    // Each case starts from the rectangle the one before it left, so their order matters. Setting
    // x to 0.8 cuts the width from 0.5 to 0.2, since x and width together may not pass 1. A
    // negative width becomes 0, a list of three numbers changes nothing, and "junk" counts as 0.
    const Case cases[] = {
        {"viewport", "0,0,0.5,1", "0.000000,0.000000,0.500000,1.000000"},
        {"viewport_x", "0.8", "0.800000,0.000000,0.200000,1.000000"},
        {"viewport_w", "-1", "0.800000,0.000000,0.000000,1.000000"},
        {"viewport", "0.1,0.2,0.3", "0.800000,0.000000,0.000000,1.000000"},
        {"viewport", "-1,0.5,2,0.25", "0.000000,0.500000,1.000000,0.250000"},
        {"viewport_h", "junk", "0.000000,0.500000,1.000000,0.000000"},
        {"viewport_y", "1.5", "0.000000,1.000000,1.000000,0.000000"},
    };
    for (const Case& c : cases)
    {
        // The setter returns true even for a value it clamps or ignores; true means the property
        // is known, not that the value was taken.
        EXPECT_TRUE(tarn::viewport->setProperty(c.property, c.value)) << c.property << " " << c.value;
        EXPECT_EQ(tarn::viewport->getProperty("viewport"), c.viewport) << c.property << " " << c.value;
    }
    EXPECT_EQ(tarn::viewport->getProperty("viewport_y"), "1.000000");
    EXPECT_EQ(tarn::viewport->getClassName(), "tarn.Viewport");
}

// Three conditions must hold together: the viewport's debug property, the framework's debug
// drawing and developer mode. The first update has two of them and makes no view; the view comes
// and goes in the viewport's update, not when a setting changes.
TEST_F(SceneObjectsTest, TheDebugViewComesOnlyInDeveloperModeWithDebugDrawing)
{
    startGame();
    tarn::viewport->setProperty("debug", "1");
    lumenui::debugEnabled = true;
    tarn::viewport->update(0.0f);
    EXPECT_EQ(tarn::viewport->getDebugObject(), nullptr);

    tarn::config["developer_mode"] = "1";
    tarn::viewport->update(0.0f);
    ViewportDebugObject* view = tarn::viewport->getDebugObject();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getName(), "tarn/debug");
    EXPECT_EQ(view->getParent(), tarn::viewport);
    EXPECT_EQ(ui->getChapter()->getObject("tarn/debug"), view);

    lumenui::debugEnabled = false;
    tarn::viewport->update(0.0f);
    EXPECT_EQ(tarn::viewport->getDebugObject(), nullptr);
    // The view has to leave the dataset as well as the viewport, so its name is free when
    // debugging is turned on again.
    EXPECT_FALSE(ui->getChapter()->getObjects().hasKey("tarn/debug"));
}

TEST_F(SceneObjectsTest, ATallViewportWithANarrowInnerRectangleIsDrawnInBatchesThatFitTheBuffer)
{
    RecordingRenderer renderer;
    startGame();
    tarn::config["developer_mode"] = "1";
    lumenui::debugEnabled = true;
    tarn::viewport->setProperty("debug", "1");
    tarn::viewport->update(0.0f);
    ViewportDebugObject* view = tarn::viewport->getDebugObject();
    ASSERT_NE(view, nullptr);
    // 40 wide inside 800 x 20000: a band of stripes every 40 pixels, four rectangles each.
    tarn::viewport->setSize(800.0f, 20000.0f);
    // The view is drawn below with no update in between, so it is given the viewport's new size by
    // hand.
    view->setSize(800.0f, 20000.0f);
    // Fractions of the viewport's size: 0.05 of 800 is the 40 pixels of width, and 0.8 of 20000
    // makes the inner rectangle 16000 high.
    tarn::viewport->setProperty("viewport", "0.5,0.1,0.05,0.8");
    // Drops what was recorded up to here, so only the calls of this one draw are counted.
    renderer.setup->log.clear();
    view->draw();
    // Every draw is a triangle list of at most the buffer's vertices, and together they draw them all.
    int triangles = 0;
    int draws = 0;
    for (const std::string& call : renderer.setup->log.calls)
    {
        // Searching backwards from position 0 can match only at the start, so this picks the lines
        // that begin with the call's name. The number after the last space is the count of
        // triangles, three vertices each.
        if (call.rfind("DrawPrimitiveUP", 0) == 0)
        {
            const int count = std::stoi(call.substr(call.rfind(' ') + 1));
            EXPECT_LE(count * 3, ViewportDebugObject::VERTEX_CAPACITY) << call;
            triangles += count;
            ++draws;
        }
    }
    // Makes sure the scene is big enough to test anything: if all vertices fitted in one buffer,
    // no split would be needed.
    EXPECT_GT(view->getLastVertexCount(), ViewportDebugObject::VERTEX_CAPACITY);
    EXPECT_EQ(triangles * 3, view->getLastVertexCount());
    EXPECT_GT(draws, 1);
    EXPECT_EQ(draws, view->getLastBatchCount());
    lumenui::debugEnabled = false;
}

} // namespace
} // namespace tarn::test
