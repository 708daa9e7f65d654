/*
 * Drives a live UI object from C++ and checks both what its Lua handlers receive and what the
 * engine keeps afterwards. Tests define ui.* functions through LuaInterface::execute, trigger the
 * UI with a call, a draw or an update, and read Lua globals back as text with run(). Most let the
 * fixture's start() bring the game up; those about start-up, fatal errors or timing build the UI
 * themselves after lumenui::init() and LuaInterface::init(). The settings, the current profile,
 * the clock and the Lua state are global, so the order in which a test changes them and calls the
 * UI is part of what it checks.
 */
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "engine/Profile.h"
#include "host/sys/Clock.h"
#include "host/sys/MessageBox.h"
#include "tests/engine/GameFixture.h"

namespace tarn::test
{
namespace
{

class UIEventsTest : public GameFixture
{
protected:
    void TearDown() override
    {
        // The profile is a global, so it is dropped here or it would outlive the test and be
        // current in the next one.
        tarn::currentProfile.reset();
        GameFixture::TearDown();
    }

    // Makes a new profile object current; the old one is freed after, so the two never share an address.
    void useProfile(const stratum::String& name)
    {
        auto next = std::make_unique<DummyProfile>();
        next->name = name;
        // The name is set before this line because the move leaves next empty.
        tarn::currentProfile = std::move(next);
    }
};

// Texts that would break or take over code built by pasting them between quotes.
const char* const AWKWARD_TEXTS[] = {
    "Grandma's key",
    "plain",
    "",
    "back\\slash",
    "double \"quote\"",
    "line\nbreak",
    "x'); pwned = true; --",
    "x\"); pwned = true; --",
    "]] pwned = true --[[",
};

// Every way a text reaches a handler: one text argument, a list of replies, a dialog line with its result.
TEST_F(UIEventsTest, TextsReachHandlersIntactAndRunNoCode)
{
    start("");
    // Each handler leaves what it received in the global got. Lua lists count from 1, so t[2] is
    // the awkward text and not the filler "first". The 2 returned by ui.displayDialog has to come
    // back to C++ as 2.0f.
    LuaInterface::execute(LuaInterface::mainState,
                          "function ui.OnItemAdded(n) got = n end\n"
                          "function ui.displayDialogReplies(t) got = t[2] end\n"
                          "function ui.displayDialog(speaker, text) got = speaker .. '|' .. text; return 2 end\n");
    struct Call
    {
        const char* what;
        std::function<void(const stratum::String&)> raise;
        // Maps the raised text to what got should hold. The dialog passes the same text as speaker
        // and as line, so "plain" is expected as "plain|plain".
        std::function<stratum::String(const stratum::String&)> expected;
    };
    const auto same = [](const stratum::String& text) { return text; };
    const Call calls[] = {
        {"item added", [&](const stratum::String& t) { ui->onItemAdded(t); }, same},
        {"replies",
         [&](const stratum::String& t) {
             ui->displayDialogReplies(harray<stratum::String>{"first", t});
         },
         same},
        {"dialog", [&](const stratum::String& t) { EXPECT_EQ(ui->displayDialog(t, t), 2.0f); },
         [](const stratum::String& t) { return t + "|" + t; }},
    };
    for (const Call& call : calls)
    {
        for (const char* text : AWKWARD_TEXTS)
        {
            // Without this reset a handler that never ran would pass on the text left by the call
            // before it.
            LuaInterface::execute(LuaInterface::mainState, "got = nil; pwned = nil");
            call.raise(text);
            EXPECT_FALSE(ui->isScriptErrorScreenShown()) << call.what << ": " << ui->getScriptErrorMessage();
            EXPECT_EQ(run("return got"), call.expected(text)) << call.what << ": " << text;
            // An unset global reads back as the text "nil", so any other answer means that part of
            // a text ran as code.
            EXPECT_EQ(run("return pwned"), "nil") << call.what << ": " << text;
        }
    }
}

TEST_F(UIEventsTest, SceneChangingRedirectTakesTheHandlersAnswer)
{
    start();
    LuaInterface::execute(LuaInterface::mainState,
                          "function ui.OnSceneChanging(target, previous)\n"
                          "  asked = target .. '<' .. previous\n"
                          "  if target == 'intro.board' then return 'my-chapter.room' end\n"
                          "end\n"
                          "function ui.OnSceneChanged(now, previous) changed = now .. '<' .. previous end\n");
    // The bare name is completed with the current chapter before the script is asked: the handler
    // sees "intro.board", and therefore compares against the full name.
    tarn::switchScene("board", "", 0.0f, "");
    ui->update(0.1f);
    EXPECT_EQ(run("return asked"), "intro.board<intro.hall");
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    // The chapter table needs the index form, since Lua would read the hyphen in my-chapter as a
    // minus.
    EXPECT_EQ(run("return _G['my-chapter'].room.entered"), "true");
    // The notification names the scene really entered, not the one first asked for.
    EXPECT_EQ(run("return changed"), "my-chapter.room<intro.hall");
    // Returning nothing lets the switch go on as asked.
    tarn::switchScene("intro.hall", "", 0.0f, "");
    ui->update(0.1f);
    EXPECT_EQ(tarn::getActiveSceneName(), "intro.hall");
    // The handler was asked again, with the redirected scene as the previous one.
    EXPECT_EQ(run("return asked"), "intro.hall<my-chapter.room");
}

TEST_F(UIEventsTest, DebugModeProfileNamesComeFromTheSetting)
{
    start("");
    struct Case
    {
        const char* names; // nullptr: the setting is missing
        const char* profile;
        bool debug;
    };
    // A present setting replaces the built-in names instead of adding to them. Its entries are
    // trimmed and compared without regard to case, so " Bob " admits the profile "bob".
    const Case cases[] = {
        {nullptr, "qendo_vramb", true},
        {nullptr, "PloviMundz", true},
        {nullptr, "someone", false},
        {"alice, Bob ,", "bob", true},
        {"alice, Bob ,", "qendo_vramb", false},
        {"", "qendo_vramb", false},
        {"", "", false},
    };
    for (const Case& c : cases)
    {
        // Clearing the whole map makes a missing setting truly missing. It also removes
        // debug_mode, which can turn the mode on by itself, as the next test shows.
        tarn::config.clear();
        if (c.names != nullptr)
        {
            tarn::config["debug_mode_profile_names"] = c.names;
        }
        // Each case needs a new profile object, because the answer is remembered for as long as
        // the current one stays.
        useProfile(c.profile);
        EXPECT_EQ(ui->isDebugModeEnabled(), c.debug) << (c.names ? c.names : "(default)") << " / " << c.profile;
    }
}

TEST_F(UIEventsTest, DebugModeIsRememberedUntilTheProfileChanges)
{
    start("");
    useProfile("someone");
    EXPECT_FALSE(ui->isDebugModeEnabled());
    tarn::config["debug_mode"] = "1";
    // The setting has changed but the profile object has not, so the earlier answer still holds.
    EXPECT_FALSE(ui->isDebugModeEnabled());
    // The name is the same and only the object is new, which is enough for the setting to be read
    // again. That is why useProfile must not let a new profile reuse the old one's address.
    useProfile("someone");
    EXPECT_TRUE(ui->isDebugModeEnabled());
}

TEST_F(UIEventsTest, IdiomIsConstantWithinAFrame)
{
    start("");
    struct Case
    {
        const char* target;
        int idiom;
    };
    // The idiom is 1 for pc, 3 for tablet and 2 for mobile; a target such as "console" also gives
    // 2.
    const Case cases[] = {{"pc", 1}, {"tablet", 3}, {"mobile", 2}, {"console", 2}, {"", 2}};
    for (const Case& c : cases)
    {
        tarn::config["target"] = c.target;
        // Drawing ends the validity of the remembered idiom; the next getIdiom() works it out from
        // the settings of that moment and keeps it until the next draw.
        ui->draw();
        EXPECT_EQ(ui->getIdiom(), c.idiom) << c.target;
        // The new target always has a different idiom from the expected one (tablet's 3 against 1,
        // pc's 1 against 2 or 3), so reading the setting again within the frame would fail the
        // check below.
        tarn::config["target"] = c.idiom == 1 ? "tablet" : "pc";
        EXPECT_EQ(ui->getIdiom(), c.idiom) << c.target << " changed within the frame";
    }
}

TEST_F(UIEventsTest, IdiomOverrideAndItsFailures)
{
    start("");
    struct Case
    {
        // In C++ this word is special only in certain declarations, so it is a valid field name.
        const char* override;
        int idiom;
        const char* error; // "" when none
    };
    const Case cases[] = {
        {"return 'tablet'", 3, ""},
        {"return 'pc', 'ignored'", 1, ""},
        {"return 'desk'", 2,
         "ui.getUIIdiomOverride() returned invalid value 'desk', valid values are 'pc', 'tablet' or 'mobile'."},
        {"return", 2, "ui.getUIIdiomOverride() must return 1 string value."},
        {"error('no idiom here')", 2, "no idiom here"},
    };
    for (const Case& c : cases)
    {
        // The fallback must be told apart from an override's answer: mobile gives 2, while the
        // overrides that succeed give 3 and 1.
        tarn::config["target"] = "mobile";
        // The function is defined anew for each case, for example as "function
        // ui.getUIIdiomOverride() return 'tablet' end", since a failed one does not survive its
        // case.
        LuaInterface::execute(LuaInterface::mainState,
                              stratum::String("function ui.getUIIdiomOverride() ") + c.override + " end");
        ui->dismissScriptError();
        ui->draw();
        EXPECT_EQ(ui->getIdiom(), c.idiom) << c.override;
        const bool failed = stratum::String(c.error) != "";
        EXPECT_EQ(ui->isScriptErrorScreenShown(), failed) << c.override;
        EXPECT_TRUE(ui->getScriptErrorMessage().contains(c.error)) << ui->getScriptErrorMessage();
        // A failed override is gone: the next frame answers from the setting without a new report.
        ui->dismissScriptError();
        ui->draw();
        tarn::config["target"] = "pc";
        // The target became pc after the draw. A working override still decides, so "return
        // 'tablet'" stays at 3, while after "return 'desk'" the setting answers with 1.
        EXPECT_EQ(ui->getIdiom(), failed ? 1 : c.idiom) << c.override;
        EXPECT_FALSE(ui->isScriptErrorScreenShown()) << c.override;
    }
}

// A termination signal interrupts whatever Lua code runs next, and the override's look-up runs Lua code (the ui
// table's __index): an interruption meeting it is reported like the override's own failure instead of leaving the
// frame as an exception, which ended the game with the fatal box.
TEST_F(UIEventsTest, AnInterruptedIdiomLookUpIsReportedLikeAFailedOverride)
{
    start("");
    tarn::config["target"] = "tablet";
    LuaInterface::execute(LuaInterface::mainState, "function ui.getUIIdiomOverride() return 'pc' end");
    // Discards any remembered idiom, so that getIdiom() below has to look the override up.
    ui->draw();
    // Requested only after the override is defined, because the interruption hits the next Lua
    // code to run, and that must be the look-up.
    LuaInterface::interruptScript();
    int idiom = 0;
    EXPECT_NO_THROW(idiom = ui->getIdiom());
    // 3 is the tablet from the setting; an override that had still been obeyed would give 1 for
    // pc.
    EXPECT_EQ(idiom, 3);
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("interrupted")) << ui->getScriptErrorMessage();
}

// Marks in the script's record whether the game variables were locked when the UI's own loading began and ended.
class LockWatchingUI : public UI
{
public:
    void onBeginLoading(const stratum::String& name) override
    {
        // Marked before the base call, so that the mark stands ahead of whatever the script's own
        // handler appends.
        mark(name);
        UI::onBeginLoading(name);
    }
    void onFinishLoading(const stratum::String& name) override
    {
        mark(name);
        UI::onFinishLoading(name);
    }

private:
    static void mark(const stratum::String& name)
    {
        // Other loads, such as that of a chapter, stay unmarked and show up only through the
        // script's handlers.
        if (name == "ui")
        {
            LuaInterface::execute(LuaInterface::mainState,
                                  stratum::String("order = order .. ") + (tarn::variables.locked ? "'L '" : "'U '"));
        }
    }
};

TEST_F(UIEventsTest, StartRunsSetUpThenLocksThenInitsAndActivatesTheFirstScene)
{
    lumenui::init();
    LuaInterface::init();
    tarn::createTransitions();
    tarn::config["scene"] = "my-chapter.room";
    // The scene file has to exist before ui->init(), which already begins loading the chapter.
    game.write("data/chapters/my-chapter/scenes/room.scene",
               "function OnActivate() _G.order = _G.order .. 'activate ' end\n");
    // The handlers must be in place before ui->init() calls them, and order must start as a string
    // because Lua cannot append to nil.
    LuaInterface::execute(LuaInterface::mainState,
                          "order = ''\n"
                          "function ui.setup() order = order .. 'setup ' end\n"
                          "function ui.init() order = order .. 'init ' end\n"
                          "function ui.OnBeginLoading(n) order = order .. 'begin(' .. n .. ') ' end\n"
                          "function ui.OnFinishLoading(n) order = order .. 'finish(' .. n .. ') ' end\n");
    ui = std::make_unique<LockWatchingUI>();
    ui->init();
    // Variables are still unlocked (U) when the UI's loading begins, which leaves ui.setup free to
    // run first, and locked (L) by the time it finishes, after ui.init. The chapter's loading has
    // begun but not ended.
    EXPECT_STREQ(run("return order").c_str(), "setup U begin(ui) init L finish(ui) begin(my-chapter) ");
    EXPECT_TRUE(ui->isLoading());
    // The first update completes the chapter's loading and only then activates the scene.
    ui->update(0.1f);
    EXPECT_FALSE(ui->isLoading());
    EXPECT_EQ(ui->getLoadingProgress(), 1.0f);
    EXPECT_STREQ(run("return order").c_str(),
                 "setup U begin(ui) init L finish(ui) begin(my-chapter) finish(my-chapter) activate ");
}

TEST_F(UIEventsTest, FrameRunsTheScriptUpdateAndStopsUnderTheErrorScreen)
{
    game.write("data/chapters/my-chapter/scenes/room.scene",
               "function OnUpdate(dt) _G.sceneSteps = _G.sceneSteps + 1 end\n");
    game.write("data/chapters/my-chapter/my-chapter.datadef",
               "<Dataset>\n"
               "  <Object type=\"ImageBox\" name=\"drift\" rect=\"0,0,10,10\">\n"
               "    <Animator type=\"MoverX\" name=\"push\" function=\"linear\" amplitude=\"1\" speed=\"10\" "
               "periods=\"-1\"/>\n"
               "  </Object>\n"
               "</Dataset>\n");
    start("my-chapter.room");
    LuaInterface::execute(LuaInterface::mainState, "sceneSteps = 0 uiSteps = 0\n"
                                                   "function ui.update(dt) uiSteps = uiSteps + 1; lastDt = dt end\n");
    ui->update(0.25f);
    EXPECT_EQ(run("return uiSteps"), "1");
    // 0.25 is exact in binary, so the float equals Lua's number; 0.1f would differ from Lua's 0.1.
    EXPECT_EQ(run("return lastDt == 0.25"), "true");
    EXPECT_EQ(run("return sceneSteps"), "1");

    // A locked scene drops the selected item in the same frame.
    ui->setSelectedItem("key");
    tarn::sceneLocked = true;
    ui->update(0.1f);
    tarn::sceneLocked = false;
    EXPECT_EQ(ui->getSelectedItem(), "");

    // A failing ui.update shows the error screen once; from then on neither the scene nor ui.update runs.
    LuaInterface::execute(LuaInterface::mainState, "sceneSteps = 0 function ui.update(dt) error('ui broke') end");
    ui->update(0.1f);
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_TRUE(ui->getScriptErrorMessage().contains("ui broke"));
    // The scene still took its step in the frame in which ui.update failed; the two frames further
    // down add none.
    EXPECT_EQ(run("return sceneSteps"), "1");
    // The framework's animations go on under the error screen.
    const float driftBefore = std::stof(run("return object.getObject('drift').x").c_str());
    ui->update(0.1f);
    ui->update(0.1f);
    EXPECT_EQ(run("return sceneSteps"), "1");
    EXPECT_GT(std::stof(run("return object.getObject('drift').x").c_str()), driftBefore);
    ui->dismissScriptError();
    // The failing function is removed as well, or the next frame would bring the error screen
    // back. The scene then steps again, from 1 to 2.
    LuaInterface::execute(LuaInterface::mainState, "ui.update = nil");
    ui->update(0.1f);
    EXPECT_EQ(run("return sceneSteps"), "2");
}

// The UI's own loading screen must show: a failure of its begin handler ends the process after logging it.
TEST_F(UIEventsTest, AFailingBeginOfTheUIsLoadingScreenIsFatal)
{
    // The block runs in a child process, so its hook and globals do not touch the other tests. The
    // pattern is matched against the child's standard error, which is why the hook prints both the
    // log and the box there; "(.|\n)*" allows further lines between them.
    EXPECT_EXIT(
        {
            // The box shows after the failure was logged.
            host::sys::setMessageBoxHook(
                [](const host::sys::BoxRequest& request)
                {
                    for (const stratum::String& line : LogCapture::lines())
                    {
                        std::cerr << "logged: " << line << '\n';
                    }
                    std::cerr << "box: " << request.title << " | " << request.text << std::endl;
                    // Answers the box in place of a user, so the process can go on to exit.
                    return host::sys::BoxAnswer::Ok;
                });
            lumenui::init();
            LuaInterface::init();
            LuaInterface::execute(LuaInterface::mainState, "function ui.OnBeginLoading(name) error('no screen') end\n"
                                                           "function ui.OnFinishLoading(name) end\n");
            ui = std::make_unique<UI>();
            ui->init();
        },
        ::testing::ExitedWithCode(1),
        "logged: \\[tarn\\] ERROR: <>:1: no screen(.|\n)*box: Scripting Error! \\| <>:1: no screen");
}

TEST_F(UIEventsTest, FrameWithoutTheUIDatasetIsAnError)
{
    lumenui::init();
    LuaInterface::init();
    ui = std::make_unique<UI>();
    // ui->init() was deliberately not called, so there is no dataset. Only the end of the message
    // is compared, leaving room for a prefix.
    EXPECT_TRUE(thrownMessage([&] { ui->update(0.1f); }).endsWith("Error updating UI, dataset is NULL!"));
}

// The start tick of the Lua call being timed is set by the Lua frame; the test sets it itself.
class TimedUI : public UI
{
public:
    using UI::luaCallStartTick;
};

TEST_F(UIEventsTest, LuaTimeIsAveragedPerSecondInDeveloperMode)
{
    host::sys::ManualClock clock(0.0);
    host::sys::setClock(&clock);
    lumenui::init();
    LuaInterface::init();
    auto timed = std::make_unique<TimedUI>();
    // Keeps typed access to the tick after ownership moves to ui; moving the pointer does not move
    // the object.
    TimedUI& owner = *timed;
    ui = std::move(timed);
    struct Step
    {
        const char* developerMode;
        double start;
        double end;
        float average;
    };
    // The 300 ms of the first row must leave no trace, or the average at 1000 would be 500 instead
    // of 200. At 1600 only 600 ms have passed since that average, so it stands; at 3000 the two
    // calls of 100 ms are spread over 2 seconds, giving 100.
    const Step steps[] = {
        {"0", 0.0, 300.0, 0.0f},                                      // outside developer mode nothing counts
        {"1", 100.0, 200.0, 0.0f},                                    // less than a second since the last average
        {"1", 900.0, 1000.0, 200.0f},                                 // 200 ms in Lua over one second
        {"1", 1500.0, 1600.0, 200.0f}, {"1", 2900.0, 3000.0, 100.0f}, // 200 ms over two seconds
    };
    for (const Step& step : steps)
    {
        tarn::config["developer_mode"] = step.developerMode;
        owner.luaCallStartTick = static_cast<unsigned long long>(step.start);
        // Both ends of the call are set before addLuaTime(), which measures from the start tick to
        // the clock's present time.
        clock.set(step.end);
        ui->addLuaTime();
        EXPECT_EQ(ui->getDebugStat("avgLuaUpdateTime"), step.average) << step.end;
    }
    EXPECT_TRUE(thrownMessage([&] { ui->getDebugStat("fps"); }).endsWith("Unknown UI debug stat: fps"));
    // The clock is a local object, so it must be uninstalled before the test returns and destroys
    // it.
    host::sys::setClock(nullptr);
}

} // namespace
} // namespace tarn::test
