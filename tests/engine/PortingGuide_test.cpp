// The authoring guide's section for authors coming from other engines: its examples run as written on the small
// game of the fixture, and each behaviour it names is the engine's.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/DialogManager.h"
#include "engine/objects/TarnImageBox.h"
#include "engine/tarnUtil.h"
#include "tests/DocPage.h"

namespace tarn::test
{
namespace
{

const char* const GUIDE = "authoring.md";

// The guide's example that follows the line holding the marker; a missing one fails the test that asks.
std::string example(const std::string& marker)
{
    const std::string code = docsCodeAfter(GUIDE, marker);
    EXPECT_NE(code, "") << "no example after '" << marker << "' in docs/" << GUIDE;
    return code;
}

bool guideSays(const std::string& statement)
{
    return docsPage(GUIDE).find(statement) != std::string::npos;
}

// The hall plays the guide's cutscene from its OnActivate; the UI's scripts are the guide's cutscene module and
// save slots, with the variables the slots keep.
class PortingGuide : public BindingFixture
{
protected:
    PortingGuide()
    {
        game.write("data/chapters/intro/scenes/hall.scene",
                   example("and ends it when it is left:"));
        game.write("data/chapters/intro/dialogs/count.dlg",
                   "talks = (talks or 0) + 1\nfunction main() _G.lastTalks = talks dialog.stop() end\n");
        game.write("data/chapters/intro/dialogs/keeper.dlg",
                   example("gone in every later conversation, and after a reload, too:"));
        luaBeforeUI = "vars.create('scene_reached', 'intro.hall') vars.create('gate_open', 0) "
                      "vars.create('journey', '') vars.create('asked_boat', 0) vars.create('asked_key', 0)\n" +
                      example("a step each frame, and lets the player skip it with a click:") +
                      example("holding the variables of the progress. Three slots, their variables made at the start:");
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        start();
    }

    // Every "ImageBox" is the engine's, as in a game: it shows a colour named as an image.
    void registerObjectTypes() override
    {
        lumenui::unregisterObjectFactory("ImageBox");
        lumenui::registerObjectFactory("ImageBox", &TarnImageBox::createInstance);
    }

    void TearDown() override
    {
        DialogManager::stop();
        DialogManager::replies.clear();
        DialogManager::active = false;
        GameFixture::TearDown();
    }

    void frames(int count, float step = 0.1f)
    {
        for (int i = 0; i < count; ++i)
        {
            ui->update(step);
        }
    }

    void switchTo(const char* scene)
    {
        run(stratum::String("scene.switch({scene = '") + scene + "', time = 0, effect = 'none'})");
        frames(2);
        ASSERT_EQ(tarn::activeScene->getFullName(), scene);
    }

    float boatX() { return chapter("intro")->getObject("boat")->getRect().x; }
};

TEST_F(PortingGuide, ASceneExistsWhenItsSceneFileIsThere)
{
    run(example("while `data/chapters/lake/scenes/shore.scene` is there:"));
    struct Case
    {
        const char* name;
        const char* exists;
    };
    for (const Case& c : {Case{"intro.hall", "true"}, Case{"my-chapter.room", "true"}, Case{"intro.board", "true"},
                          Case{"intro.nowhere", "false"}, Case{"nowhere.hall", "false"}, Case{"hall", "false"},
                          Case{"intro.notes", "false"}, Case{"intro.hall.more", "false"}})
    {
        EXPECT_EQ(run(stratum::String("return sceneExists('") + c.name + "')"), c.exists) << c.name;
    }
}

// A walk-behind: the bush of the higher z-order covers the walker whatever the order they were made in, and lets
// clicks through to it once it takes none itself.
TEST_F(PortingGuide, AWalkBehindIsAnObjectOfAHigherZOrderThatLetsClicksThrough)
{
    run("cutscene.stop() local root = intro.hall.root_object "
        "bush = object.create('ImageBox', 'bush', root, { x = 100, y = 100, w = 50, h = 50, zorder = 20 }) "
        "walker = object.create('ImageBox', 'walker', root, { x = 120, y = 120, w = 20, h = 40, zorder = 10 }) "
        "function topmost() local found = object.getChildUnderPoint(root, 125, 130) "
        "return found and found.__name or 'none' end "
        "function drawnLast() local last = '' for _, child in ipairs(object.children(root)) do "
        "if child.__name == 'intro.bush' or child.__name == 'intro.walker' then last = child.__name end end "
        "return last end");
    EXPECT_EQ(run("return topmost() .. ' ' .. drawnLast()"), "intro.bush intro.bush");
    EXPECT_EQ(run("bush.hit_test = 'disabled_recursive' return topmost() .. ' ' .. drawnLast()"),
              "intro.walker intro.bush");
    EXPECT_EQ(run("walker.zorder = 30 return drawnLast()"), "intro.walker");
    EXPECT_TRUE(guideSays("of two objects under one parent, the one of the higher `zorder` is drawn over the other "
                          "and takes the click first."));
}

// Neither delayed call gives anything to cancel it by; the UI's outlives a switch, the scene's goes with its scene.
TEST_F(PortingGuide, TimersOfTheUIOutliveASwitchThoseOfTheSceneGoWithIt)
{
    EXPECT_EQ(run("return select('#', tarn.delayedCall(function() end, 1)) .. ' ' .. "
                  "select('#', scene.delayedCall(function() end, 1))"),
              "0 0");
    run("uiCalls, sceneCalls = 0, 0 "
        "function uiTick() uiCalls = uiCalls + 1 tarn.delayedCall(uiTick, 0.1) end "
        "function sceneTick() sceneCalls = sceneCalls + 1 scene.delayedCall(sceneTick, 0.1) end "
        "uiTick() sceneTick()");
    frames(5);
    switchTo("my-chapter.room");
    const stratum::String sceneCalls = run("return sceneCalls");
    const stratum::String uiCalls = run("return uiCalls");
    frames(5);
    EXPECT_EQ(run("return sceneCalls"), sceneCalls);
    EXPECT_GT(run("return uiCalls").toInt(), uiCalls.toInt());
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    EXPECT_TRUE(guideSays("`tarn.delayedCall(function, seconds, ...)` lives under the UI and outlives scene switches; "
                          "`scene.delayedCall(function, seconds, ...)` belongs to the scene and goes with it. Neither "
                          "returns anything to cancel it by"));
}

// The cutscene played through, and skipped: the skipping click is the UI's alone, the boat lands at once and the
// scene takes clicks again only once the button is let go.
TEST_F(PortingGuide, TheGuidesCutsceneRunsAndIsSkippedByAClickThatReachesOnlyTheUI)
{
    EXPECT_EQ(run("return scene.isLocked()"), "true");
    frames(10);
    EXPECT_GT(boatX(), 100.0f);
    EXPECT_LT(boatX(), 300.0f);
    // Played out: at 400 after its two seconds, faded, and the scene unlocked.
    frames(40);
    EXPECT_FLOAT_EQ(boatX(), 400.0f);
    EXPECT_EQ(run("return object.getProperty('boat', 'alpha') .. ' ' .. tostring(scene.isLocked()) .. ' ' .. "
                  "tostring(cutscene.running)"),
              "0 false nil");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();

    // Again, skipped a second in: the press is heard by ui.OnPointerPressed, the boat lands in the next frame.
    run("object.destroy('boat') intro.hall.OnActivate()");
    frames(10);
    ASSERT_LT(boatX(), 300.0f);
    ui->onPointerPressed(10.0f, 10.0f, 1);
    EXPECT_EQ(run("return cutscene.skipping"), "true");
    // The frame after the press makes the landing move, the next lands it.
    frames(2);
    EXPECT_FLOAT_EQ(boatX(), 400.0f);
    frames(3);
    EXPECT_EQ(run("return scene.isLocked()"), "true") << "locked while the skipping click is held";
    ui->onPointerReleased(10.0f, 10.0f, 1);
    frames(1);
    EXPECT_EQ(run("return tostring(scene.isLocked()) .. ' ' .. tostring(cutscene.running)"), "false nil");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
}

TEST_F(PortingGuide, ACutsceneWhoseSceneIsLeftEndsThereOrFailsOnTheObjectsLeft)
{
    frames(5);
    // The scene's OnDeactivate ends it: the next scene is not locked and nothing fails.
    switchTo("my-chapter.room");
    frames(5);
    EXPECT_EQ(run("return tostring(scene.isLocked()) .. ' ' .. tostring(cutscene.running)"), "false nil");
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();

    // Without it the coroutine goes on in the next scene, and the lock with it, until its step names the boat.
    switchTo("intro.hall");
    run("intro.hall.OnDeactivate = nil");
    frames(5);
    switchTo("my-chapter.room");
    EXPECT_EQ(run("return scene.isLocked()"), "true");
    EXPECT_NE(run("return tostring(cutscene.running)"), "nil");
    frames(20);
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("Scene object 'boat' not found.")) << ui->getScriptErrorMessage();
    EXPECT_EQ(run("return tostring(scene.isLocked()) .. ' ' .. tostring(cutscene.running)"), "false nil");
    EXPECT_TRUE(guideSays("its next step that names an object of the scene left fails (`Scene object 'boat' not "
                          "found.`). The lock outlives the switch too: the next scene stays locked, and every save is "
                          "held off, until `scene.unlock()`."));
}

// A coroutine resumed only by the scene's delayed calls stops with its scene; one cannot yield from inside a pcall.
TEST_F(PortingGuide, ACoroutineResumedByTheScenesDelayedCallsEndsWithItsScene)
{
    run("steps = 0 local walker = coroutine.create(function() while true do steps = steps + 1 coroutine.yield() end "
        "end) local function tick() coroutine.resume(walker) scene.delayedCall(tick, 0.1) end tick()");
    frames(5);
    EXPECT_GT(run("return steps").toInt(), 2);
    switchTo("my-chapter.room");
    const stratum::String steps = run("return steps");
    frames(5);
    EXPECT_EQ(run("return steps"), steps);
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    // An error inside a coroutine is only what coroutine.resume returns.
    EXPECT_EQ(run("local ok, message = coroutine.resume(coroutine.create(function() error('sunk') end)) "
                  "return tostring(ok) .. ' ' .. tostring(string.find(message, 'sunk', 1, true) ~= nil)"),
              "false true");
    frames(1);
    EXPECT_FALSE(ui->isScriptErrorScreenShown()) << ui->getScriptErrorMessage();
    EXPECT_EQ(run("local co = coroutine.create(function() return pcall(coroutine.yield) end) "
                  "local _, ok, message = coroutine.resume(co) return tostring(ok) .. ' ' .. message"),
              "false attempt to yield across metamethod/C-call boundary");
    EXPECT_TRUE(guideSays("a `coroutine.yield()` inside a `pcall` fails with `attempt to yield across metamethod/C-call "
                          "boundary`"));
}

// A value set while a move or a fade runs is put back the next frame; the guide's lines stop or land one.
TEST_F(PortingGuide, AMoveOrAFadeIsStoppedOrLandedByANewOneNotBySettingItsValue)
{
    run("cutscene.stop() object.destroy('boat') boat = object.create('ImageBox', 'boat', intro.hall.root_object, "
        "{ x = 0, y = 300, w = 80, h = 40 })");
    run("object.move('boat', 400, 300, 0.5) object.fade('boat', 0, 0.5)");
    frames(5);
    run("boat.x = 20 boat.alpha = 255");
    EXPECT_EQ(run("return boat.x .. ' ' .. boat.alpha"), "20 255");
    // Back where the move and the fade are at 0.6 of their two seconds.
    frames(1);
    EXPECT_NEAR(boatX(), 120.0f, 0.01f);
    EXPECT_NEAR(run("return boat.alpha").toInt(), 178, 1);

    const std::string lines = example("within a thousandth of a second of the game's time, that is in the next frame:");
    const harray<stratum::String> calls = stratum::String(lines.c_str()).split("\n", -1, true);
    ASSERT_EQ(calls.size(), 3) << lines;
    // Stopped where it is.
    run(calls[0]);
    frames(1, 1.0f / 60.0f);
    const float stopped = boatX();
    frames(10);
    EXPECT_FLOAT_EQ(boatX(), stopped);
    EXPECT_LT(stopped, 400.0f);
    // Landed in the next frame, even a short one.
    run(calls[1]);
    frames(1, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(boatX(), 400.0f);
    run(calls[2]);
    frames(1, 1.0f / 60.0f);
    EXPECT_EQ(run("return boat.alpha"), "255");
    EXPECT_EQ(run("return tostring(object.isAnimated(boat))"), "false");
    EXPECT_TRUE(guideSays("a script that sets `x` (or `alpha`) while a move (or a fade) runs sees its value replaced "
                          "in the next frame, and the object goes on."));
}

TEST_F(PortingGuide, EveryChangeOfAVariableLogsBothValuesInFull)
{
    const std::string old(100000, 'x');
    const std::string now(100000, 'y');
    run("vars.journey = string.rep('x', 100000) vars.journey = string.rep('y', 100000)");
    EXPECT_TRUE(log.lines().contains(("[tarn] $journey: '" + now + "' (was '" + old + "')").c_str()));
    LogCapture::clear();
    run("vars.set('journey', 'z', true)");
    EXPECT_EQ(run("return vars.journey"), "z");
    for (const stratum::String& line : log.lines())
    {
        EXPECT_FALSE(line.contains("$journey")) << line;
    }
    EXPECT_TRUE(guideSays("with the new value and the old one in full: `$<name>: '<new>' (was '<old>')`."));
    EXPECT_TRUE(guideSays("`vars.set(name, value, true)` changes a variable without the line."));
}

// profile.save() answers nothing; the guide's slots.canSave() is false exactly while a save would not take the live
// state, and the slots keep and give back values holding their own separators.
TEST_F(PortingGuide, TheSaveMenuKnowsWhenASaveWouldNotTakeTheLiveState)
{
    frames(50);
    run("profile.change(profile.create('Ann'))");
    const auto saved = []()
    {
        std::ifstream file(std::string(tarn::getUserFolder()) + "Ann/vars.diff");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    EXPECT_EQ(run("vars.gate_open = 1 return select('#', profile.save())"), "0");
    EXPECT_EQ(run("return select('#', profile.save())"), "0") << "nothing changed";
    ASSERT_NE(saved().find("gate_open: 1\n"), std::string::npos) << saved();
    struct Case
    {
        const char* what;
        const char* hold;
        const char* release;
    };
    const Case cases[] = {
        {"a paused game", "tarn.pause()", "tarn.unpause()"},
        {"a locked scene", "scene.lock()", "scene.unlock()"},
        {"a dialog", "dialog.start('keeper')", "dialog.stop()"},
        {"the game's veto", "function ui.canSaveGame() return 0 end", "ui.canSaveGame = nil"},
        {"a transition", "scene.switch({scene = 'my-chapter.room', time = 1, effect = 'fade'})", ""},
    };
    int value = 2;
    run("function ui.startDialog() end function ui.endDialog() end function ui.displayDialogReplies() end");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        run(c.hold);
        frames(1);
        EXPECT_EQ(run("return slots.canSave()"), "false");
        const std::string change = "gate_open: " + std::to_string(++value) + "\n";
        EXPECT_EQ(run("vars.gate_open = " + stratum::String(std::to_string(value).c_str()) +
                      " return tostring(slots.save(1))"),
                  "false");
        run("profile.save()");
        EXPECT_EQ(saved().find(change), std::string::npos) << saved();
        run(c.release);
        frames(20);
        EXPECT_EQ(run("return slots.canSave()"), "true");
        EXPECT_EQ(run("return tostring(slots.save(1))"), "true");
        EXPECT_NE(saved().find(change), std::string::npos) << saved();
    }
    EXPECT_TRUE(guideSays("`profile.save()` returns nothing, whether it wrote or not."));

    // A slot holds its values whole, separators and all, and gives them back.
    run("vars.gate_open = 'a;b=c%41' vars.items = 'key,coin' vars.scene_reached = 'my-chapter.room'");
    EXPECT_EQ(run("return tostring(slots.save(2))"), "true");
    run("vars.gate_open = 0 vars.items = '' vars.scene_reached = 'intro.hall'");
    EXPECT_EQ(run("return tostring(slots.load(3)) .. ' ' .. tostring(slots.load(2))"), "false true");
    EXPECT_EQ(run("return vars.gate_open .. '|' .. vars.items .. '|' .. vars.scene_reached"),
              "a;b=c%41|key,coin|my-chapter.room");
    EXPECT_NE(saved().find("slot_2: "), std::string::npos) << "saved with the player";
}

// The guide's keeper offers each question until it has been asked, in this and every later conversation.
TEST_F(PortingGuide, TheGuidesDialogOffersEachQuestionUntilItIsAsked)
{
    run("journal = '' function ui.startDialog() end function ui.endDialog() journal = journal .. 'end;' end "
        "function ui.displayDialog(speaker, key) journal = journal .. key .. ';' return 0 end "
        "function ui.displayDialogReplies(replies) journal = journal .. table.concat(replies, ',') .. ';' end");
    const auto talk = [this](const char* code)
    {
        run(code);
        frames(2);
        const stratum::String text = run("return journal");
        run("journal = ''");
        return text;
    };
    EXPECT_EQ(talk("dialog.start('keeper')"), "keeper_ask_boat,keeper_ask_key,keeper_bye;");
    EXPECT_EQ(talk("dialog.chooseReply(0)"), "keeper_boat;");
    EXPECT_EQ(talk("dialog.skip()"), "keeper_ask_key,keeper_bye;");
    EXPECT_EQ(talk("dialog.chooseReply(1)"), "end;");
    EXPECT_EQ(talk("dialog.start('keeper')"), "keeper_ask_key,keeper_bye;");
    EXPECT_EQ(run("return vars.asked_boat .. vars.asked_key"), "10");
    // The file's own variables start afresh with every conversation.
    run("dialog.stop()");
    for (int talk = 0; talk < 2; ++talk)
    {
        run("dialog.start('count')");
        EXPECT_EQ(run("return lastTalks"), "1");
    }
    EXPECT_TRUE(guideSays("The file runs afresh at every `dialog.start`"));
}

} // namespace
} // namespace tarn::test
