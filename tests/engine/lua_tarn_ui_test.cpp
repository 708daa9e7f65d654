// The functions of the table "tarn" that work through the UI controller and the session: delayed calls under the
// UI root, the script-driven loading screen, pausing and the cursor in scene coordinates.
#include <gtest/gtest.h>

#include "GameFixture.h"

namespace tarn::test
{
namespace
{

// Runs Lua snippets against a live UI controller and session, then checks both sides: the string
// that run() gives back, and the C++ state in tarn::paused, ui and the log. Handlers that a test
// defines on the script's ui table write to the Lua global journal through note(), so one string
// shows which of them ran, in what order and with what arguments. Delayed calls move on when a
// test calls frame(). The base fixture has to be set up and started before the journal can be
// defined.
class TarnWithUiTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        start();
        // Each note ends in ';', so order and count show in one comparison: a begin followed by an
        // update reads "begin shop;update 1;". A test that wants only later calls sets journal
        // back to ''.
        run("journal = ''; function note(text) journal = journal .. text .. ';' end");
    }

    void TearDown() override
    {
        // The flag lives outside the fixture, so a test that stops while paused would hand the
        // pause on to the next one. Writing it directly runs no script handler.
        tarn::paused = false;
        GameFixture::TearDown();
    }

    // One frame of the framework: every dataset's update, then the queued handlers.
    static void frame(float dt)
    {
        // A delayed call that comes due in the update is queued, and processEvents() then runs it
        // in the same frame. In the other order it would wait for the next frame.
        lumenui::update(dt);
        lumenui::processEvents();
    }

    bool logged(const stratum::String& line) const { return log.lines().contains(line); }
};

TEST_F(TarnWithUiTest, DelayedCallWithArgumentsFiresAfterHalfASecondOfFramesAndNotBefore)
{
    run("got = nil; tarn.delayedCall(function(a, b) got = a + b end, 0.5, 2, 3)");
    // Four frames of 0.1 add up to 0.4, short of the 0.5 delay. The next one of 0.11 makes 0.51,
    // past the delay by more than float rounding could hide.
    for (int i = 0; i < 4; ++i)
    {
        frame(0.1f);
    }
    EXPECT_EQ(run("return got"), "nil");
    frame(0.11f);
    EXPECT_EQ(run("return got"), "5");
    // Cleared so that a second firing would show up as 5 again.
    run("got = nil");
    frame(1.0f);
    EXPECT_EQ(run("return got"), "nil");
    EXPECT_EQ(errorOf("tarn.delayedCall", "function() end"),
              "error calling delayedCall(), must be called with either a string or a function argument, folowed by a "
              "float delay");
}

TEST_F(TarnWithUiTest, LoadingScreenRunsTheUiHandlersAndRemembersItsName)
{
    run("function ui.OnBeginLoading(name) note('begin ' .. name) end "
        "function ui.OnUpdateLoading(p) note('update ' .. p) end "
        "function ui.OnFinishLoading(name) note('finish ' .. name) end");
    // Begin, update at full progress and finish all run inside this one call, with no frame in
    // between.
    run("tarn.showLoadingScreen('shop')");
    EXPECT_EQ(run("return journal"), "begin shop;update 1;finish shop;");
    run("journal = ''");
    // Cleared so that the one line counted below can only come from the refused update.
    log.clear();
    // Lower than the progress already shown: only the controller's warning.
    run("tarn.updateLoadingScreen(0.5)");
    EXPECT_EQ(run("return journal"), "");
    EXPECT_EQ(log.lines().size(), 1);
    // Progress equal to that already shown is accepted, unlike a lower one: update and finish run
    // again, but not begin.
    run("tarn.updateLoadingScreen(1)");
    EXPECT_EQ(run("return journal"), "update 1;finish shop;");
    EXPECT_EQ(errorOf("tarn.updateLoadingScreen", "'soon'"),
              "Error calling updateLoadingScreen(number), passed argument 1 as a string, expected number");
    EXPECT_EQ(errorOf("tarn.showLoadingScreen", "'a', 'b'"),
              "Error calling showLoadingScreen(string) with 2 arguments, function expects 1 argument.");
}

TEST_F(TarnWithUiTest, LoadingScreenCallsFromALoadingScreenHandlerAreScriptErrors)
{
    // Each row makes one loading-screen handler call one loading-screen function, so the error has
    // to name both.
    const struct
    {
        const char* handler;
        const char* function;
        const char* arguments;
    } cases[] = {
        {"OnBeginLoading", "showLoadingScreen", "'again'"},
        {"OnUpdateLoading", "updateLoadingScreen", "1"},
        {"OnUpdateLoading", "showLoadingScreen", "'again'"},
        {"OnFinishLoading", "updateLoadingScreen", "1"},
    };
    for (const auto& c : cases)
    {
        const stratum::String call = stratum::String("tarn.") + c.function + "(" + c.arguments + ")";
        SCOPED_TRACE(stratum::String(c.handler) + " calls " + call);
        // Removes the previous row's error screen, so that the checks below see the error of this
        // row.
        ui->dismissScriptError();
        // All three handlers are emptied first, or the one from the previous row would still call
        // in.
        run("calls = 0; function ui.OnBeginLoading() end function ui.OnUpdateLoading() end "
            "function ui.OnFinishLoading() end");
        // Bounded, so that handlers that call in again show as extra calls rather than a hang.
        run(stratum::String("function ui.") + c.handler + "() calls = calls + 1; if calls < 8 then " + call +
            " end end");
        run("tarn.showLoadingScreen('shop')");
        // One call means that the refused function ran no handler a second time.
        EXPECT_EQ(run("return calls"), "1");
        ASSERT_TRUE(ui->isScriptErrorScreenShown());
        EXPECT_TRUE(ui->getScriptErrorMessage().contains(stratum::String("tarn.") + c.function +
                                                         "() cannot be called from ui." + c.handler +
                                                         ", a loading-screen handler"))
            << ui->getScriptErrorMessage();
        // The error in the handler does not leave the loading screen open.
        EXPECT_FALSE(ui->isLoading());
    }
    // Outside the handlers the calls work as before.
    ui->dismissScriptError();
    // Replaces the handler of the last row, which called back in. The other two are still the
    // empty ones, so the journal gets a single entry.
    run("function ui.OnFinishLoading() note('finished') end");
    run("journal = ''; tarn.showLoadingScreen('shop')");
    EXPECT_EQ(run("return journal"), "finished;");
    EXPECT_FALSE(ui->isScriptErrorScreenShown());
}

TEST_F(TarnWithUiTest, PauseAndUnpauseChangeTheSessionOnce)
{
    run("function ui.OnGamePaused() note('paused') end function ui.OnGameUnpaused() note('unpaused') end");
    EXPECT_EQ(run("return tarn.isPaused()"), "false");
    log.clear();
    // The second call changes nothing: the handler notes one pause, and the log gets no warning
    // about an already paused session.
    run("tarn.pause(); tarn.pause()");
    EXPECT_TRUE(tarn::paused);
    EXPECT_EQ(run("return tostring(tarn.isPaused()) .. ' ' .. journal"), "true paused;");
    run("tarn.unpause(); tarn.unpause()");
    EXPECT_FALSE(tarn::paused);
    EXPECT_EQ(run("return tostring(tarn.isPaused()) .. ' ' .. journal"), "false paused;unpaused;");
    EXPECT_TRUE(logged("[tarn] Session paused"));
    EXPECT_TRUE(logged("[tarn] Session unpaused"));
    EXPECT_FALSE(logged("[tarn] Warning: Trying to pause an already paused Session."));
}

TEST_F(TarnWithUiTest, CursorPositionIsInTheActiveSceneRootsCoordinates)
{
    ASSERT_NE(tarn::activeScene, nullptr);
    lumenui::setCursorPosition(planar::Vector2(130.0f, 70.0f));
    // With the root at (100, 50), the cursor at (130, 70) is at (130 - 100, 70 - 50) = (30, 20)
    // for the script.
    tarn::activeScene->getRoot()->setPosition(100.0f, 50.0f);
    EXPECT_EQ(run("local x, y = tarn.getCursorPos() return x .. ' ' .. y"), "30 20");
    lumenui::setCursorPosition(planar::Vector2(0.0f, 0.0f));
}

TEST_F(TarnWithUiTest, ModeFlagsComeFromTheUiController)
{
    log.clear();
    // Read from the controller instead of written as literals, so the test holds whichever modes
    // are on.
    const stratum::String expected = stratum::String(ui->isDebugModeEnabled() ? "true" : "false") + " " +
                                     (ui->isDeveloperModeEnabled() ? "true" : "false");
    EXPECT_EQ(run("return tostring(tarn.isDebugModeEnabled()) .. ' ' .. tostring(tarn.isDeveloperModeEnabled())"),
              expected);
    // With the UI controller there is nothing to warn about.
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace tarn::test
