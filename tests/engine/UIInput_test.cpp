#include <gtest/gtest.h>

#include "audio/NoAudio_AudioManager.h"
#include "audio/vox.h"
#include "engine/Profile.h"
#include "engine/TarnLumenEventDelegate.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/objects/ItemReceiver.h"
#include "engine/objects/TarnImageBox.h"
#include "tests/DocPage.h"
#include "tests/engine/GameFixture.h"
#include "ui/CallbackEvent.h"
#include "ui/EventArgs.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"

namespace tarn::test
{
namespace
{

// An object that takes the presses and releases on it and records their buttons; a release triggers Click.
class Probe : public lumenui::ImageBox
{
public:
    using lumenui::ImageBox::ImageBox;
    harray<int> downs;
    harray<int> ups;

protected:
    bool _onMouseDown(int button) override
    {
        if (!isPointInside(lumenui::getCursorPosition()))
        {
            return false;
        }
        downs.add(button);
        return true;
    }
    bool _onMouseUp(int button) override
    {
        if (!isPointInside(lumenui::getCursorPosition()))
        {
            return false;
        }
        ups.add(button);
        triggerEvent("Click");
        return true;
    }
};

// The game's objects for pointer tests: a probe in the scene at (100, 100, 200, 200), a UI panel at (600, 0) and
// an item receiver at (600, 300) above the scene, both 200 x 100. Mouse input goes through the window's event
// queue and the engine's event delegate. Every ui and scene pointer handler appends to the global "calls".
class UIInputTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        game.write("data/chapters/intro/scenes/hall.scene",
                   "function OnPointerPressed() _G.calls = _G.calls .. 'scene.pressed ' end\n"
                   "function OnPointerReleased() _G.calls = _G.calls .. 'scene.released ' end\n"
                   "function OnAltPointerPressed(b) _G.calls = _G.calls .. 'scene.altPressed' .. b .. ' ' end\n"
                   "function OnAltPointerReleased(b) _G.calls = _G.calls .. 'scene.altReleased' .. b .. ' ' end\n"
                   "function OnPointerCanceled(b) _G.calls = _G.calls .. 'scene.canceled' .. b .. ' ' end\n");
    }

    void TearDown() override
    {
        window.setMouseDelegate(nullptr);
        window.setKeyboardDelegate(nullptr);
        window.setTouchDelegate(nullptr);
        window.setSystemDelegate(nullptr);
        tarn::currentProfile.reset();
        GameFixture::TearDown();
    }

    void startGame(const char* target = "pc")
    {
        tarn::config["target"] = target;
        start();
        window.setMouseDelegate(&tarn::eventDelegate);
        window.setKeyboardDelegate(&tarn::eventDelegate);
        window.setTouchDelegate(&tarn::eventDelegate);
        window.setSystemDelegate(&tarn::eventDelegate);
        run("calls = ''\n"
            "local function record(name) return function(...) calls = calls .. 'ui.' .. name .. "
            "table.concat({...}, ',') .. ' ' end end\n"
            "for _, name in ipairs({'OnPointerPressed', 'OnPointerReleased', 'OnAltPointerPressed', "
            "'OnAltPointerReleased', 'OnPointerCanceled', 'OnKeyDown', 'OnKeyUp', 'OnUseItemFail'}) do "
            "ui[name] = record(name) end");
        sceneProbe = new Probe("probe");
        sceneProbe->setRect(100.0f, 100.0f, 200.0f, 200.0f);
        Scene::attachObject(sceneProbe);
        panel = new Probe("panel");
        receiver = new ItemReceiver("receiver");
        receiverChild = new Probe("receiverChild");
        panel->setRect(600.0f, 0.0f, 200.0f, 100.0f);
        receiver->setRect(600.0f, 300.0f, 200.0f, 100.0f);
        receiverChild->setRect(0.0f, 0.0f, 200.0f, 100.0f);
        ui->getChapter()->registerObjects(panel);
        ui->getChapter()->registerObjects(receiver);
        ui->getChapter()->registerObjects(receiverChild);
        receiver->addChild(receiverChild);
        ui->getRootObject()->addChild(panel);
        ui->getRootObject()->addChild(receiver);
        panel->setZOrder(10);
        receiver->setZOrder(10);
    }

    // One event in a frame of its own: the framework forgets its cursor hit tests with each frame.
    void mouse(int type, float x, float y, int button)
    {
        lumenui::update(0.0f);
        window.queueMouseEvent(type, x, y, button);
        window.checkEvents();
    }

    void click(float x, float y, int button = 1)
    {
        mouse(lumen::MouseEventType::MOUSE_DOWN, x, y, button);
        mouse(lumen::MouseEventType::MOUSE_UP, x, y, button);
    }

    // The calls recorded since the last take.
    stratum::String takeCalls()
    {
        const stratum::String calls = run("return calls");
        run("calls = ''");
        return calls;
    }

    Probe* sceneProbe = nullptr;
    Probe* panel = nullptr;
    ItemReceiver* receiver = nullptr;
    Probe* receiverChild = nullptr;
};

TEST_F(UIInputTest, PointerAndKeysReachHandlersSceneAndObjectsUnlessTheErrorScreenIsUp)
{
    startGame();
    click(150.0f, 150.0f);
    EXPECT_EQ(takeCalls(), "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.released ");
    EXPECT_EQ(sceneProbe->downs, harray<int>({1}));
    EXPECT_EQ(sceneProbe->ups, harray<int>({1}));
    // Other buttons reach the handlers and the scene, never the object tree.
    click(150.0f, 150.0f, 2);
    EXPECT_EQ(takeCalls(), "ui.OnAltPointerPressed2 scene.altPressed2 ui.OnAltPointerReleased2 scene.altReleased2 ");
    EXPECT_EQ(sceneProbe->downs.size(), 1);
    // Outside the scene no scene handler runs; a press that leaves the scene cancels there.
    click(700.0f, 50.0f);
    EXPECT_EQ(takeCalls(), "ui.OnPointerPressed ui.OnPointerReleased ");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 150.0f, 150.0f, 1);
    mouse(lumen::MouseEventType::MOUSE_UP, 700.0f, 50.0f, 1);
    EXPECT_EQ(takeCalls(), "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.canceled1 ");
    window.queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 65, 0);
    window.queueKeyEvent(lumen::KeyEventType::KEY_UP, 65, 0);
    window.checkEvents();
    EXPECT_EQ(takeCalls(), "ui.OnKeyDown65 ui.OnKeyUp65 ");

    ui->showScriptError("boom");
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    click(150.0f, 150.0f);
    click(150.0f, 150.0f, 2);
    window.queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 65, 0);
    window.checkEvents();
    EXPECT_EQ(takeCalls(), "");
    // The object tree still gets the primary button, so the screen's buttons work.
    EXPECT_EQ(sceneProbe->downs, harray<int>({1, 1, 1}));
    EXPECT_EQ(sceneProbe->ups, harray<int>({1, 2, 1, 2}));

    // Under a loading screen the error screen keeps the object tree reachable (the viewport still keeps the press
    // from the scene); without it input is dropped but cancels still reach the script.
    ui->onBeginInGameLoading("intro.hall", "intro.hall", "");
    click(150.0f, 150.0f);
    click(700.0f, 50.0f);
    EXPECT_EQ(sceneProbe->ups.size(), 4);
    EXPECT_EQ(panel->ups.size(), 3);
    ui->dismissScriptError();
    click(150.0f, 150.0f);
    click(700.0f, 50.0f);
    window.queueKeyEvent(lumen::KeyEventType::KEY_DOWN, 65, 0);
    window.checkEvents();
    EXPECT_EQ(sceneProbe->ups.size(), 4);
    EXPECT_EQ(panel->ups.size(), 3);
    mouse(lumen::MouseEventType::MOUSE_CANCEL, 150.0f, 150.0f, 1);
    EXPECT_EQ(takeCalls(), "ui.OnPointerCanceled1 ");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST_F(UIInputTest, HeldItemOnRelease)
{
    startGame();
    struct Case
    {
        const char* what;
        float x;
        float y;
        int button;
        bool clickSetsItem;
        const char* itemAfter;
        const char* calls;
        int sceneProbeUps;
        int panelUps;
    };
    const Case cases[] = {
        {"right click drops the item, the scene never sees the release", 150.0f, 150.0f, 2, false, "",
         "ui.OnAltPointerPressed2 scene.altPressed2 ui.OnAltPointerReleased2 ", 0, 0},
        {"left release on the scene uses and fails once", 150.0f, 150.0f, 1, false, "",
         "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.released ui.OnUseItemFailkey ", 1, 0},
        {"left release on the scene's background fails once", 400.0f, 500.0f, 1, false, "",
         "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.released ui.OnUseItemFailkey ", 0, 0},
        {"a clicked object that takes the item cancels the failure", 150.0f, 150.0f, 1, true, "lamp",
         "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.released ", 1, 0},
        {"a UI panel drops the item without reaching the objects", 700.0f, 50.0f, 1, false, "",
         "ui.OnPointerPressed ui.OnPointerReleased ", 0, 0},
        {"an item receiver keeps the item", 700.0f, 350.0f, 1, false, "key",
         "ui.OnPointerPressed ui.OnPointerReleased ", 0, 0},
    };
    for (const Case& c : cases)
    {
        sceneProbe->ups.clear();
        panel->ups.clear();
        sceneProbe->unregisterEvent("Click");
        if (c.clickSetsItem)
        {
            sceneProbe->registerEvent("Click", new lumenui::CallbackEvent(
                                                   [](lumenui::EventArgs*) { tarn::ui->setSelectedItem("lamp"); }));
        }
        ui->setSelectedItem("key");
        takeCalls();
        click(c.x, c.y, c.button);
        EXPECT_EQ(ui->getSelectedItem(), c.itemAfter) << c.what;
        EXPECT_EQ(takeCalls(), c.calls) << c.what;
        EXPECT_EQ(sceneProbe->ups.size(), c.sceneProbeUps) << c.what;
        EXPECT_EQ(panel->ups.size(), c.panelUps) << c.what;
    }
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// How a script learns which item the player brought: an item receiver raises no event of its own, so the click
// handler of an object inside it, as that of a scene object, reads ui.getSelectedItem(); a handler that takes the
// item changes the selection, which keeps ui.OnUseItemFail from running.
TEST_F(UIInputTest, ClickHandlersOnTheSceneAndInAnItemReceiverReadTheItemInHand)
{
    startGame();
    const char* const take = "arrived = (arrived or '') .. '%s:' .. ui.getSelectedItem() .. ' '; ui.selectItem('')";
    sceneProbe->registerEvent("Click", new LuaInterface::LuaCallbackEvent(stratum::format(take, "scene"), ""));
    receiverChild->registerEvent("Click",
                                 new LuaInterface::LuaCallbackEvent(stratum::format(take, "receiver"), ""));
    for (const float x : {150.0f, 700.0f})
    {
        ui->setSelectedItem("key");
        takeCalls();
        click(x, x < 600.0f ? 150.0f : 350.0f);
        ui->update(0.01f);
        EXPECT_EQ(ui->getSelectedItem(), "") << x;
        EXPECT_FALSE(takeCalls().contains("OnUseItemFail")) << x;
    }
    EXPECT_EQ(run("return arrived"), "scene:key receiver:key ");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// A target that takes an item both tapped on it and dragged onto it, written as the authoring guide writes it: one
// handler on Click and on MouseUp that checks the item in hand. A drop (pressed on the UI, here an item receiver as
// the inventory pane is, released over the target) raises only MouseUp; a release whose item no handler takes calls
// ui.OnUseItemFail and empties the hand.
TEST_F(UIInputTest, ATargetTakesAnItemTappedOrDroppedThroughItsClickAndMouseUpHandlers)
{
    startGame();
    auto* gate = new TarnImageBox("gate");
    gate->setRect(400.0f, 100.0f, 100.0f, 100.0f);
    Scene::attachObject(gate);
    run("function takeKey(event) heard = heard .. event .. ' ' "
        "if ui.getSelectedItem() == 'key' then taken = taken .. event .. ' ' ui.selectItem('') end end");
    struct Case
    {
        const char* what;
        const char* handlers;
        const char* item;
        bool dropped;
        const char* heard;
        const char* taken;
        bool failed;
    };
    const Case cases[] = {
        {"the key tapped", "Click MouseUp", "key", false, "MouseUp Click ", "MouseUp ", false},
        {"the key dropped", "Click MouseUp", "key", true, "MouseUp ", "MouseUp ", false},
        {"another item tapped", "Click MouseUp", "shell", false, "MouseUp Click ", "", true},
        {"another item dropped", "Click MouseUp", "shell", true, "MouseUp ", "", true},
        {"the key dropped on a target with a Click handler alone", "Click", "key", true, "", "", true},
        {"the key tapped on a target with a Click handler alone", "Click", "key", false, "Click ", "Click ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const char* event : {"Click", "MouseUp"})
        {
            gate->unregisterEvent(event);
            if (stratum::String(c.handlers).contains(event))
            {
                gate->registerEvent(event,
                                    new LuaInterface::LuaCallbackEvent(stratum::format("takeKey('%s')", event), ""));
            }
        }
        run("heard = '' taken = ''");
        ui->setSelectedItem(c.item);
        takeCalls();
        // The pointer comes to each point before its button changes, and the scene's objects take their hover in
        // the frame between, as in play.
        const float pressX = c.dropped ? 700.0f : 450.0f;
        const float pressY = c.dropped ? 350.0f : 150.0f;
        mouse(lumen::MouseEventType::MOUSE_MOVE, pressX, pressY, 0);
        gate->lumenui::ImageBox::update(0.0f);
        mouse(lumen::MouseEventType::MOUSE_DOWN, pressX, pressY, 1);
        EXPECT_EQ(gate->isPushed(), !c.dropped);
        mouse(lumen::MouseEventType::MOUSE_MOVE, 450.0f, 150.0f, 0);
        gate->lumenui::ImageBox::update(0.0f);
        mouse(lumen::MouseEventType::MOUSE_UP, 450.0f, 150.0f, 1);
        ui->update(0.01f);
        EXPECT_EQ(run("return heard"), c.heard);
        EXPECT_EQ(run("return taken"), c.taken);
        EXPECT_EQ(ui->getSelectedItem(), "");
        EXPECT_EQ(takeCalls().contains(stratum::String("ui.OnUseItemFail") + c.item), c.failed);
    }
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// The click that skips a cutscene: with the scene unlocked it goes on from ui.OnPointerPressed to the object under
// it; locked, the scene's objects hear nothing of it while the UI's handlers and objects do; unlocked before its
// release, the release reaches the object.
TEST_F(UIInputTest, ALockedSceneKeepsAClickFromItsObjectsButNotFromTheUIsHandlers)
{
    startGame();
    auto* door = new TarnImageBox("entrance");
    door->setRect(400.0f, 100.0f, 100.0f, 100.0f);
    Scene::attachObject(door);
    for (const char* event : {"Click", "MouseUp"})
    {
        door->registerEvent(event,
                            new LuaInterface::LuaCallbackEvent(stratum::format("heard = heard .. '%s '", event), ""));
    }
    const auto pointer = [&](int type)
    {
        mouse(lumen::MouseEventType::MOUSE_MOVE, 450.0f, 150.0f, 0);
        door->lumenui::ImageBox::update(0.0f);
        mouse(type, 450.0f, 150.0f, 1);
        ui->update(0.01f);
    };
    const auto heard = [&]()
    {
        const stratum::String text = run("return heard");
        run("heard = ''");
        return text;
    };
    run("heard = ''");
    takeCalls();
    pointer(lumen::MouseEventType::MOUSE_DOWN);
    pointer(lumen::MouseEventType::MOUSE_UP);
    EXPECT_EQ(heard(), "MouseUp Click ");
    EXPECT_EQ(takeCalls(), "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.released ");

    run("scene.lock()");
    pointer(lumen::MouseEventType::MOUSE_DOWN);
    pointer(lumen::MouseEventType::MOUSE_UP);
    EXPECT_EQ(heard(), "");
    EXPECT_EQ(takeCalls(), "ui.OnPointerPressed scene.pressed ui.OnPointerReleased scene.released ");
    const int panelUps = panel->ups.size();
    click(700.0f, 50.0f);
    EXPECT_EQ(panel->ups.size(), panelUps + 1) << "the UI's objects over the scene take clicks";

    // Unlocked while the button is held, the scene hears the release.
    pointer(lumen::MouseEventType::MOUSE_DOWN);
    run("scene.unlock()");
    pointer(lumen::MouseEventType::MOUSE_UP);
    EXPECT_EQ(heard(), "MouseUp ");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    EXPECT_NE(docsPage("authoring.md")
                  .find("`scene.lock()` keeps every click from the scene's objects while `ui.OnPointerPressed` and "
                        "`ui.OnPointerReleased` still run"),
              std::string::npos);
    EXPECT_NE(docsPage("authoring.md")
                  .find("Unlocked while the button is still held, the scene hears its release: the object under the "
                        "pointer gets a `MouseUp`."),
              std::string::npos);
}

TEST_F(UIInputTest, AnObjectTheReleaseHandlerDestroysIsNotAskedAboutAgain)
{
    startGame();
    run("function ui.OnPointerReleased() object.destroy('probe') end");
    // Press and release in one frame: the press's hit test, the probe, is remembered when the handler runs.
    lumenui::update(0.0f);
    window.queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, 150.0f, 150.0f, 1);
    window.queueMouseEvent(lumen::MouseEventType::MOUSE_UP, 150.0f, 150.0f, 1);
    window.checkEvents();
    sceneProbe = nullptr;
    EXPECT_EQ(tarn::activeScene->getChapter()->tryGetObject("probe"), nullptr);
    EXPECT_EQ(takeCalls(), "ui.OnPointerPressed scene.pressed scene.released ");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST_F(UIInputTest, ButtonNumbersBeyondTheTrackedOnesReachOnlyTheScript)
{
    startGame();
    for (int button : {15, 16, 20, -1})
    {
        takeCalls();
        click(150.0f, 150.0f, button);
        mouse(lumen::MouseEventType::MOUSE_CANCEL, 150.0f, 150.0f, button);
        const stratum::String b(button);
        const stratum::String scene =
            button == 15 ? "scene.altPressed15 " : "";
        const stratum::String sceneRelease = button == 15 ? "scene.altReleased15 " : "";
        EXPECT_EQ(takeCalls(), "ui.OnAltPointerPressed" + b + " " + scene + "ui.OnAltPointerReleased" + b + " " +
                                   sceneRelease + "ui.OnPointerCanceled" + b + " ")
            << button;
    }
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST_F(UIInputTest, CursorReachesTheScriptInTheRootsOwnCoordinates)
{
    startGame();
    run("function ui.updateCursorPosition(x, y) cursor = x .. ',' .. y end");
    ui->getRootObject()->setScale(planar::Vector2(2.0f, 4.0f));
    mouse(lumen::MouseEventType::MOUSE_MOVE, 400.0f, 300.0f, 0);
    EXPECT_EQ(run("return cursor"), "200,75");
    ui->showScriptError("boom");
    mouse(lumen::MouseEventType::MOUSE_MOVE, 100.0f, 100.0f, 0);
    EXPECT_EQ(run("return cursor"), "200,75");
    EXPECT_EQ(ui->getCursorPosition(), planar::Vector2(50.0f, 25.0f));
    ui->dismissScriptError();

    // On touch devices a hovering pointer means nothing; a held one does.
    tarn::config["target"] = "tablet";
    ui->draw();
    mouse(lumen::MouseEventType::MOUSE_MOVE, 40.0f, 40.0f, 0);
    EXPECT_EQ(run("return cursor"), "200,75");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 40.0f, 40.0f, 1);
    mouse(lumen::MouseEventType::MOUSE_MOVE, 80.0f, 40.0f, 0);
    EXPECT_EQ(run("return cursor"), "40,10");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST_F(UIInputTest, TouchPointsReachTheScriptInRootCoordinates)
{
    startGame("tablet");
    ui->getRootObject()->setSize(400.0f, 300.0f);
    run("function ui.OnTouch(list) local t = {} for i, p in ipairs(list) do t[i] = p.x .. ':' .. p.y end "
        "touched = table.concat(t, ' ') end");
    window.handleTouchEvent(harray<planar::Vector2>({planar::Vector2(80.0f, 60.0f), planar::Vector2(800.0f, 0.0f)}));
    EXPECT_EQ(run("return touched"), "40:30 400:0");
    window.handleTouchEvent(harray<planar::Vector2>());
    EXPECT_EQ(run("return touched"), "");
    // Off pc the mouse acts as one finger.
    mouse(lumen::MouseEventType::MOUSE_DOWN, 200.0f, 100.0f, 1);
    EXPECT_EQ(run("return touched"), "100:50");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST_F(UIInputTest, InputModeSetsTheTargetAndIsDeferredWithoutAHandler)
{
    startGame();
    struct Case
    {
        int mode;
        const char* targetBefore;
        const char* targetAfter;
    };
    const Case cases[] = {
        {0, "tablet", "pc"}, {0, "pc", "pc"}, {1, "pc", "tablet"}, {1, "tablet", "tablet"}, {2, "mobile", "mobile"},
    };
    run("function ui.OnInputModeChanged(name) mode = name end");
    for (const Case& c : cases)
    {
        tarn::config["target"] = c.targetBefore;
        ui->draw();
        EXPECT_TRUE(ui->onInputModeChanged(c.mode)) << c.mode;
        EXPECT_EQ(tarn::config["target"], c.targetAfter) << c.mode << " from " << c.targetBefore;
        EXPECT_EQ(run("return mode"), c.mode == 0 ? "mouse" : (c.mode == 1 ? "touch" : "controller"));
    }
    log.clear();
    EXPECT_TRUE(ui->onInputModeChanged(7));
    EXPECT_TRUE(log.lines().contains("[ui] ERROR: Trying to set non-supported input mode!")) << log.lines().joined("\n");

    // A change the script could not take yet comes again later as the same mode.
    struct Deferred
    {
        int mode;
        const char* name;
        const char* targetAfter;
    };
    const Deferred deferred[] = {{1, "touch", "tablet"}, {2, "controller", "mobile"}};
    for (const Deferred& d : deferred)
    {
        tarn::config["target"] = "mobile";
        ui->draw();
        run("ui.OnInputModeChanged = nil");
        tarn::eventDelegate.onInputModeChanged(d.mode);
        EXPECT_EQ(tarn::eventDelegate.getPendingInputMode(), d.name);
        run("function ui.OnInputModeChanged(name) mode = 'late ' .. name end");
        tarn::eventDelegate.onUpdate(0.1f);
        for (int frame = 0; frame < 10 && tarn::eventDelegate.getPendingInputMode() != ""; ++frame)
        {
            tarn::eventDelegate.onUpdate(0.1f);
        }
        EXPECT_EQ(tarn::eventDelegate.getPendingInputMode(), "");
        EXPECT_EQ(run("return mode"), stratum::String("late ") + d.name);
        EXPECT_EQ(tarn::config["target"], d.targetAfter) << d.name;
    }
}

TEST_F(UIInputTest, WindowSizeScalesTheRootWithoutAScriptLayout)
{
    startGame();
    lumenui::Object* root = ui->getRootObject();
    window.handleMouseEvent(lumen::MouseEventType::MOUSE_MOVE, 0.0f, 0.0f, 0);
    tarn::eventDelegate.onWindowSizeChanged(1600, 900, false);
    EXPECT_EQ(root->getSize(), planar::Vector2(800.0f, 600.0f));
    EXPECT_EQ(root->getScale(), planar::Vector2(2.0f, 1.5f));
    int ignoring = 0;
    tarn::eventDelegate.onWindowSizeChanged(400, 300, false);
    for (const stratum::String& line : log.lines())
    {
        ignoring += line.contains("Ignoring ui.onWindowSizeChanged call, function not defined") ? 1 : 0;
    }
    EXPECT_EQ(ignoring, 1);
    EXPECT_EQ(root->getScale(), planar::Vector2(0.5f, 0.5f));
    run("function ui.OnWindowSizeChanged(w, h) size = string.format('%g x %g', w, h) end");
    tarn::eventDelegate.onWindowSizeChanged(1024, 768, false);
    EXPECT_EQ(run("return size"), "1024 x 768");
    EXPECT_EQ(root->getScale(), planar::Vector2(0.5f, 0.5f));
}

// The UI is laid out at the size the game asked the window for, whatever pixels the window got: a fullscreen start
// over a larger display or a scaled desktop's window ends its start as a switch to that size does, scaled to fill
// it, or with the script's own layout told the size.
struct StartSize
{
    const char* label;
    int width, height;
    bool scriptLayout;
    planar::Vector2 scale;
    const char* told;
};

void PrintTo(const StartSize& c, std::ostream* out)
{
    *out << c.label;
}

class UIStartSizeTest : public UIInputTest, public ::testing::WithParamInterface<StartSize>
{
};

TEST_P(UIStartSizeTest, AWindowLargerThanAskedForStartsAsIfSwitchedToItsSize)
{
    const StartSize& c = GetParam();
    ASSERT_TRUE(window.create(800, 600, true, "game", lumen::Window::Options()));
    window.width = c.width;
    window.height = c.height;
    if (c.scriptLayout)
    {
        luaBeforeUI = "function ui.OnWindowSizeChanged(w, h) told = string.format('%g x %g', w, h) end";
    }
    startGame();
    lumenui::Object* root = ui->getRootObject();
    EXPECT_EQ(root->getSize(), planar::Vector2(800.0f, 600.0f));
    EXPECT_EQ(tarn::viewport->getSize(), planar::Vector2(800.0f, 600.0f));
    EXPECT_EQ(root->getScale(), c.scale);
    EXPECT_EQ(run("return told"), c.told);
    // The UI panel at (600, 0, 200, 100) takes a click where the window shows it.
    click(700.0f * c.scale.x, 50.0f * c.scale.y);
    EXPECT_EQ(panel->downs.size(), 1);
    EXPECT_EQ(panel->ups.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, UIStartSizeTest,
    ::testing::Values(StartSize{"AsAsked", 800, 600, false, {1.0f, 1.0f}, "nil"},
                      StartSize{"FullscreenOverALargerDisplay", 1024, 768, false, {1.28f, 1.28f}, "nil"},
                      StartSize{"ScaledDesktop", 1600, 1200, false, {2.0f, 2.0f}, "nil"},
                      StartSize{"AsAskedLaidOutByTheScript", 800, 600, true, {1.0f, 1.0f}, "nil"},
                      StartSize{"LargerLaidOutByTheScript", 1024, 768, true, {1.0f, 1.0f}, "1024 x 768"}),
    [](const ::testing::TestParamInfo<StartSize>& info) { return std::string(info.param.label); });

TEST_F(UIInputTest, CloseAndFocusSaveTheProfileAndSuspendTheAudio)
{
    startGame();
    tarn::currentProfile = std::make_unique<DummyProfile>();
    const auto saves = [&]
    {
        int count = 0;
        for (const stratum::String& line : log.lines())
        {
            count += line.contains("DummyProfile::saveToFile() called.") ? 1 : 0;
        }
        log.clear();
        return count;
    };
    saves();
    EXPECT_TRUE(window.handleQuitRequest(true));
    EXPECT_EQ(saves(), 0);
    EXPECT_TRUE(window.handleQuitRequest(false));
    EXPECT_EQ(saves(), 1);
    run("function ui.OnWindowClose() asked = true end");
    EXPECT_FALSE(window.handleQuitRequest(true));
    EXPECT_EQ(run("return asked"), "true");

    vox::NoAudio_AudioManager audio(nullptr, 0.01f, "");
    vox::AudioManager* previous = vox::mainAudioManager;
    vox::mainAudioManager = &audio;
    run("function ui.OnFocusChanged(focused) focus = tostring(focused) end");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 150.0f, 150.0f, 1);
    takeCalls();
    window.handleFocusChangeEvent(false);
    EXPECT_TRUE(audio.isSuspended());
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(run("return focus"), "false");
    // The held pointer is let go.
    EXPECT_EQ(takeCalls(), "ui.OnPointerReleased scene.released ");
    window.handleFocusChangeEvent(true);
    EXPECT_FALSE(audio.isSuspended());
    EXPECT_EQ(run("return focus"), "true");
    // Audio the game suspended itself stays suspended.
    audio.suspendAudio();
    window.handleFocusChangeEvent(false);
    window.handleFocusChangeEvent(true);
    EXPECT_TRUE(audio.isSuspended());
    audio.resumeAudio();
    vox::mainAudioManager = previous;
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

// The mouse events the engine image boxes of a test fired, each as its type and key code ("Click1 ").
stratum::String& firedEvents()
{
    static stratum::String fired;
    return fired;
}

// Registers on the object a recorder for each of the event types named in the list (words separated by spaces);
// removes those of the other button events.
void recordEvents(lumenui::Object* object, const stratum::String& types)
{
    const std::pair<const char*, lumenui::CallbackEvent::Function> recorders[] = {
        {"MouseDown", [](lumenui::EventArgs* a) { firedEvents() += "MouseDown" + stratum::String(a->keyCode) + " "; }},
        {"MouseUp", [](lumenui::EventArgs* a) { firedEvents() += "MouseUp" + stratum::String(a->keyCode) + " "; }},
        {"Click", [](lumenui::EventArgs* a) { firedEvents() += "Click" + stratum::String(a->keyCode) + " "; }},
        {"MouseCancel",
         [](lumenui::EventArgs* a) { firedEvents() += "MouseCancel" + stratum::String(a->keyCode) + " "; }},
    };
    const harray<stratum::String> wanted = types.split(" ", -1, true);
    for (const auto& [type, recorder] : recorders)
    {
        object->unregisterEvent(type);
        if (wanted.contains(type))
        {
            object->registerEvent(type, new lumenui::CallbackEvent(recorder));
        }
    }
}

// The engine image box "cover" at (600, 0, 100, 100) over the left half of the UI panel.
class ImageBoxInputTest : public UIInputTest
{
protected:
    void startGame()
    {
        UIInputTest::startGame();
        firedEvents() = "";
        cover = new TarnImageBox("cover");
        cover->setRect(600.0f, 0.0f, 100.0f, 100.0f);
        ui->getChapter()->registerObjects(cover);
        ui->getRootObject()->addChild(cover);
        cover->setZOrder(20);
    }

    // The events fired since the last take, once the UI dataset has run its queue.
    stratum::String takeFired()
    {
        lumenui::processEvents();
        const stratum::String fired = firedEvents();
        firedEvents() = "";
        return fired;
    }

    TarnImageBox* cover = nullptr;
};

TEST_F(ImageBoxInputTest, TakesPressAndReleaseOnlyWhileItHasAButtonEvent)
{
    startGame();
    struct Case
    {
        const char* events;
        int panelDowns;
        int panelUps;
        const char* fired;
    };
    const Case cases[] = {
        {"", 1, 1, ""},
        {"Click", 0, 0, "Click1 "},
        {"MouseDown", 0, 0, "MouseDown1 "},
        {"MouseUp", 0, 0, "MouseUp1 "},
        {"MouseDown MouseUp Click", 0, 0, "MouseDown1 MouseUp1 Click1 "},
    };
    for (const Case& c : cases)
    {
        recordEvents(cover, c.events);
        EXPECT_EQ(cover->hasClickEvents(), stratum::String(c.events) != "") << c.events;
        panel->downs.clear();
        panel->ups.clear();
        click(650.0f, 50.0f);
        EXPECT_EQ(panel->downs.size(), c.panelDowns) << c.events;
        EXPECT_EQ(panel->ups.size(), c.panelUps) << c.events;
        EXPECT_EQ(takeFired(), c.fired) << c.events;
        EXPECT_FALSE(cover->isPushed()) << c.events;
    }
    // Beside the box the panel is reached whatever the box's events.
    panel->downs.clear();
    click(750.0f, 50.0f);
    EXPECT_EQ(panel->downs, harray<int>({1}));
    EXPECT_EQ(takeFired(), "");
}

TEST_F(ImageBoxInputTest, AReleaseOffTheBoxIsNoClickAndGoesOnBelow)
{
    startGame();
    recordEvents(cover, "MouseUp Click MouseCancel");
    mouse(lumen::MouseEventType::MOUSE_DOWN, 650.0f, 50.0f, 1);
    EXPECT_TRUE(cover->isPushed());
    EXPECT_TRUE(panel->downs.empty());
    // Released beside the box, over the panel: no MouseUp, no Click; the panel takes the release and the box's
    // press is cancelled.
    mouse(lumen::MouseEventType::MOUSE_UP, 750.0f, 50.0f, 1);
    EXPECT_EQ(panel->ups, harray<int>({1}));
    EXPECT_EQ(takeFired(), "MouseCancel1 ");
    EXPECT_FALSE(cover->isPushed());
}

TEST_F(ImageBoxInputTest, AShownMessageBoxKeepsClicksFromTheButtonsUnderIt)
{
    startGame();
    lumenui::ImageButton* under = new lumenui::ImageButton("under");
    under->setRect(0.0f, 500.0f, 100.0f, 100.0f);
    ui->getChapter()->registerObjects(under);
    ui->getRootObject()->addChild(under);
    recordEvents(under, "Click");
    click(50.0f, 550.0f);
    ASSERT_EQ(takeFired(), "Click1 ");

    run("ui.messageBox{text = 'note'}");
    ASSERT_EQ(run("return tostring(ui.isMessageBoxActive())"), "true");
    click(50.0f, 550.0f);
    EXPECT_EQ(takeFired(), "");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

} // namespace
} // namespace tarn::test
