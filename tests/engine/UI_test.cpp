/*
 * Drives the UI object from C++ and checks what reaches its Lua side and what comes back. The
 * tests define handlers in the Lua table ui with run(), call the matching C++ method, then read
 * the result through run(), the captured log or the script error state. The UI has to be up before
 * that, through start() or, in one test, through the separate setup calls. Window, config and
 * profile are shared state, so tests that change them put them back or set them afresh.
 */
#include <cfloat>

#include <gtest/gtest.h>

#include "engine/Profile.h"
#include "tests/engine/GameFixture.h"

namespace tarn::test
{
namespace
{

using UITest = GameFixture;

TEST_F(UITest, HandlersGetTextsAsData)
{
    start();
    // record returns a closure that appends its name and its arguments, joined with '|', to calls,
    // so the list shows both call order and exact arguments.
    run("calls = {} function record(name) return function(...) calls[#calls + 1] = name .. '(' .. "
        "table.concat({...}, '|') .. ')' end end "
        "for _, name in ipairs({'OnItemAdded', 'OnItemRemoved', 'OnUseItemFail', 'OnAchievementUnlocked', "
        "'OnAchievementProgressChanged', 'OnSceneTransitionBegan', 'OnSceneActivated'}) do ui[name] = record(name) "
        "end");
    ui->onItemAdded("Bob's key");
    ui->onItemRemoved("a \"quoted\" \\ name");
    // Pasted into Lua source between single quotes, this text would end the string and run
    // os.exit(1). It has to arrive unchanged as an argument.
    ui->onUseItemFail("x'); os.exit(1) --");
    ui->onAchievementUnlocked("first_steps");
    ui->onAchievementProgressChanged("collector", 0.5f);
    ui->onSceneTransitionBegan("intro.board", "fade", 2.0f);
    // No name is passed here, yet the handler is expected to receive intro.hall.
    ui->onSceneActivated();
    const char* expected[] = {
        "OnItemAdded(Bob's key)",
        "OnItemRemoved(a \"quoted\" \\ name)",
        "OnUseItemFail(x'); os.exit(1) --)",
        "OnAchievementUnlocked(first_steps)",
        "OnAchievementProgressChanged(collector|0.5)",
        "OnSceneTransitionBegan(intro.board|fade|2)",
        "OnSceneActivated(intro.hall)",
    };
    ASSERT_EQ(run("return #calls"), "7");
    for (int i = 0; i < 7; ++i)
    {
        // Lua lists start at 1, so i = 0 reads calls[1].
        EXPECT_EQ(run(stratum::format("return calls[%d]", i + 1)), expected[i]);
    }
    EXPECT_FALSE(ui->isScriptErrorScreenShown());
}

TEST_F(UITest, MissingHandlers)
{
    start();
    ui->onItemAdded("key");
    EXPECT_FALSE(ui->isScriptErrorScreenShown());
    ui->onAchievementUnlocked("first_steps");
    EXPECT_TRUE(log.lines().contains("[ui] WARNING: Unlocked an achievement but unable to notify UI since lua function "
                                     "ui.OnAchievementUnlocked() is not defined"));
    // FLT_MAX comes back both when the handler is missing and when it returns the wrong number of
    // values.
    EXPECT_EQ(ui->displayDialog("Ann", "Hello"), FLT_MAX);
    EXPECT_EQ(ui->getScriptErrorMessage(), "ui.displayDialog() not implemented!");
    run("function ui.displayDialog(speaker, text) return 1.5, 2 end");
    EXPECT_EQ(ui->displayDialog("Ann", "Hello"), FLT_MAX);
    EXPECT_EQ(ui->getScriptErrorMessage(), "ui.displayDialog() must return only 1 float value, got 2");
    // The lengths 3 and 5 add up to 8, which shows that both texts arrive and the single number is
    // returned.
    run("function ui.displayDialog(speaker, text) return #speaker + #text end");
    EXPECT_EQ(ui->displayDialog("Ann", "Hello"), 8.0f);
}

TEST_F(UITest, LoadingProgressNeverGoesBack)
{
    start();
    run("progress = {} function ui.OnUpdateLoading(p) progress[#progress + 1] = p end");
    ui->onBeginInGameLoading("intro.hall", "intro.board", "fade");
    ui->onUpdateLoading(0.7f, false);
    // Clearing here lets the check below compare the whole log with the one warning from the
    // second update.
    log.clear();
    ui->onUpdateLoading(0.5f, false);
    EXPECT_EQ(ui->getLoadingProgress(), 0.7f);
    EXPECT_EQ(log.lines(), harray<stratum::String>({"[ui] WARNING: loading screen update trying to set progress lower "
                                                    "than the one alredy set: 0.700 -> 0.500"}));
    // The refused 0.5 must not reach the handler either, so just the 0.7 is recorded.
    EXPECT_EQ(run("return #progress"), "1");
}

TEST_F(UITest, FullLoadingHandlersNeedEachOther)
{
    start("");
    run("begun = 0 function ui.OnBeginLoading(name) begun = begun + 1 end");
    tarn::switchScene("intro.hall", "", 0.0f, "");
    // OnBeginLoading alone is not called; the switch after OnFinishLoading exists raises the count
    // to 1.
    EXPECT_EQ(run("return begun"), "0");
    run("function ui.OnFinishLoading(name) finished = name end");
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    EXPECT_EQ(run("return begun"), "1");
    ui->update(0.1f);
    // The handler gets the chapter part of my-chapter.room, not the scene name.
    EXPECT_EQ(run("return finished"), "my-chapter");
}

TEST_F(UITest, InitAfterLoadKeepsItsChapterAndWithoutFirstSceneLogsTheError)
{
    lumenui::init();
    LuaInterface::init();
    tarn::createTransitions();
    ui = std::make_unique<UI>();
    ui->load();
    Chapter* built = ui->getChapter();
    ui->init();
    // init must reuse the chapter that load built, hence the pointer comparison.
    EXPECT_EQ(ui->getChapter(), built);
    EXPECT_TRUE(built->keepLoaded);
    EXPECT_EQ(built->getRoot(), ui->getRootObject());
    EXPECT_EQ(tarn::viewport->getParent(), ui->getRootObject());
    EXPECT_EQ(ui->getRootObject()->getSize(), planar::Vector2(800.0f, 600.0f));
    EXPECT_EQ(tarn::activeScene, nullptr);
    EXPECT_TRUE(
        log.lines().contains("[tarn] ERROR: ERROR: Failed switching to first scene, not defined in config file!"));
    EXPECT_TRUE(ui->isInitialised());
    // init locks the game variables: the values set so far are the baseline.
    EXPECT_THROW(tarn::variables.create("late", "", false), stratum::_Exception);
}

TEST_F(UITest, HoverEffectsNeedAPointerAndThePcIdiom)
{
    struct Case
    {
        const char* target;
        int inputMode;
        bool hover;
    };
    const Case cases[] = {
        {"pc", lumen::InputMode::MOUSE, true},
        {"pc", lumen::InputMode::TOUCH, false},
        {"tablet", lumen::InputMode::MOUSE, false},
    };
    for (const Case& c : cases)
    {
        // start() builds these parts again, so those of the previous pass are taken down first.
        if (ui != nullptr)
        {
            tarn::destroyTransitions();
            ui.reset();
            lumenui::destroy();
            LuaInterface::destroy();
        }
        lumen::mainWindow->setInputMode(c.inputMode);
        tarn::config["target"] = c.target;
        // Starting from the opposite value means a start that leaves the flag alone fails the
        // check.
        lumenui::hoverEffectEnabled = !c.hover;
        start("");
        EXPECT_EQ(lumenui::hoverEffectEnabled, c.hover) << c.target << " " << c.inputMode;
    }
    lumen::mainWindow->setInputMode(lumen::InputMode::MOUSE);
}

TEST_F(UITest, DebugModeIsAnsweredWhenTheCurrentProfileIsGone)
{
    start();
    // Both alive at once, so the second is another object than the first.
    auto first = std::make_unique<DummyProfile>();
    auto second = std::make_unique<DummyProfile>();
    tarn::config["debug_mode"] = "1";
    tarn::currentProfile = std::move(first);
    EXPECT_TRUE(ui->isDebugModeEnabled());
    tarn::currentProfile.reset();
    EXPECT_TRUE(ui->isDebugModeEnabled()) << "without a profile the setting answers";
    tarn::config["debug_mode"] = "0";
    // The last answer was true, so false here shows that it is worked out anew for this profile.
    tarn::currentProfile = std::move(second);
    EXPECT_FALSE(ui->isDebugModeEnabled());
    tarn::currentProfile.reset();
    EXPECT_FALSE(ui->isDebugModeEnabled()) << "the answer other tests start from";
}

} // namespace
} // namespace tarn::test
