// The overlay's input side through the engine UI: modifier and developer keys, the console's share of the keys,
// the pointer release and the choice of debug cursors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "debug/MultiTouchDebugCursor.h"
#include "engine/Scene.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/ActionMap.h"
#include "engine/objects/ActionMapObject.h"
#include "engine/objects/LineObject.h"
#include "host/sys/Clipboard.h"
#include "tests/DocPage.h"
#include "tests/debug/DebugFixture.h"
#include "tests/engine/AmpFile.h"
#include "ui/lumenui.h"
#include "ui/widgets/EditBox.h"

namespace tarn::test
{
namespace
{

// The tests drive the key and pointer handlers of `ui`, as the engine would, and read the outcome
// from `debugUI`, from script globals through `run`, and from the window and log. A handler's
// return value and what the script hears are checked separately, because the two can differ: a Tab
// can return false and still have reached the script.
class DebugInputTest : public DebugFixture
{
protected:
    // The clipboard hook holds a pointer to this fixture and the two flags are static, so all
    // three would outlast the test. They are reset before the base class takes the game down.
    void TearDown() override
    {
        host::sys::setClipboardHook({});
        lumenui::debugEnabled = false;
        ActionMapObject::debugViewEnabled = false;
        DebugFixture::TearDown();
    }

    // The script's own key handlers count what reaches them.
    void countScriptKeys()
    {
        // Down and up share one counter, so a key that passes both ways adds 2 and a key heard
        // only on its way down adds 1.
        LuaInterface::execute(LuaInterface::mainState,
                              "scriptKeys = 0 function ui.OnKeyDown(k) scriptKeys = scriptKeys + 1 end "
                              "function ui.OnKeyUp(k) scriptKeys = scriptKeys + 1 end");
    }

    // A colour region of the given colour over (100, 100, 50, 50) of the UI root, above everything else.
    ActionMapObject* addColorRegion(const lumen::Color& color)
    {
        auto* region = new ActionMapObject("region");
        region->setRect(100.0f, 100.0f, 50.0f, 50.0f);
        region->setShape(ActionMapObject::ShapeRect);
        region->setShapeColor(color);
        // The region has to be known to the chapter as well as attached to the root; the high
        // z-order then puts it in front of the scene's own objects for the lookup under the
        // pointer.
        ui->getChapter()->registerObjects(region);
        ui->getRootObject()->addChild(region);
        region->setZOrder(5000);
        return region;
    }

    // Sets the position both in the window and in lumenui, so that the two agree whichever one a
    // handler reads.
    void pointAt(float x, float y)
    {
        debugWindow.setCursor(x, y);
        lumenui::setCursorPosition(planar::Vector2(x, y));
    }

    // Copies the clipboard receives.
    std::string clipboard;
    // What the hook answers: false plays a platform without a clipboard. The text is recorded in
    // either case, so a failed copy has to be recognised by its log message and not by
    // `clipboard`.
    bool clipboardWorks = true;
    void recordClipboard()
    {
        host::sys::setClipboardHook(
            [this](const std::string& text)
            {
                clipboard = text;
                return clipboardWorks;
            });
    }
};

TEST_F(DebugInputTest, OutsideDebugModeKeysPassAndChangeNothing)
{
    startDebug(false);
    countScriptKeys();
    for (int key : {SHIFT, CTRL, ALT, SPACE, F1, TAB, F2, F5, Q})
    {
        EXPECT_TRUE(ui->onKeyDown(key)) << key;
        EXPECT_TRUE(ui->onKeyUp(key)) << key;
    }
    EXPECT_FALSE(debugUI->shiftHeld || debugUI->ctrlHeld || debugUI->altHeld || debugUI->spaceHeld);
    EXPECT_FALSE(debugUI->isOverlayOpen());
    EXPECT_FALSE(debugUI->getConsole()->isOpen());
    EXPECT_FALSE(lumenui::debugEnabled);
    EXPECT_EQ(debugWindow.quits, 0);
    // Nine keys, each heard once down and once up, give 18; a single swallowed event would make it
    // less.
    EXPECT_EQ(run("return scriptKeys"), "18");
}

TEST_F(DebugInputTest, ModifierKeysSetAndClearTheirFlags)
{
    startDebug();
    struct Case
    {
        int key;
        // A pointer to member lets one loop body check whichever flag the row names.
        bool DebugUI::*flag;
    };
    // Several key codes share a flag. Each row therefore presses and releases its own key before
    // the next begins; a flag left set by one code would hide another code that does nothing.
    for (const Case& c :
         {Case{SHIFT, &DebugUI::shiftHeld}, Case{160, &DebugUI::shiftHeld}, Case{161, &DebugUI::shiftHeld},
          Case{CTRL, &DebugUI::ctrlHeld}, Case{LEFT_CTRL, &DebugUI::ctrlHeld}, Case{RIGHT_CTRL, &DebugUI::ctrlHeld},
          Case{1117, &DebugUI::ctrlHeld}, Case{1118, &DebugUI::ctrlHeld}, Case{ALT, &DebugUI::altHeld},
          Case{164, &DebugUI::altHeld}, Case{165, &DebugUI::altHeld}, Case{SPACE, &DebugUI::spaceHeld}})
    {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(ui->onKeyDown(c.key)) << "modifiers go on to the game";
        EXPECT_TRUE(debugUI->*c.flag);
        EXPECT_TRUE(ui->onKeyUp(c.key));
        EXPECT_FALSE(debugUI->*c.flag);
    }
}

TEST_F(DebugInputTest, SpaceStartsNoFastForwardWhileOverlayOrConsoleIsOpen)
{
    startDebug();
    press(F1);
    ui->onKeyDown(SPACE);
    EXPECT_FALSE(debugUI->spaceHeld);
    // The overlay has to be closed first, since a Tab pressed while it is open only closes it and
    // opens no console.
    press(F1);
    press(TAB);
    ASSERT_TRUE(debugUI->getConsole()->isOpen());
    ui->onKeyDown(SPACE);
    EXPECT_FALSE(debugUI->spaceHeld);
    // Set by hand because the key down cannot set it while the console is open. This stands for a
    // Space that was already held when the console opened.
    debugUI->spaceHeld = true;
    ui->onKeyUp(SPACE);
    EXPECT_FALSE(debugUI->spaceHeld) << "releasing Space always ends it";
}

TEST_F(DebugInputTest, TabAndF1SwitchBetweenConsoleAndOverlay)
{
    startDebug();
    countScriptKeys();
    // The console's panel grows and shrinks for a third of a second and goes 0.4 s after a close.
    auto settle = [this]()
    {
        // Twelve frames of 0.05 s make 0.6 s, enough for either the growth or the close to finish.
        for (int i = 0; i < 12; ++i)
        {
            ui->update(0.05f);
        }
    };
    // False although the script's handler does count this key down: the result says the press was
    // used, not that the script missed it.
    EXPECT_FALSE(press(TAB));
    EXPECT_TRUE(debugUI->getConsole()->isOpen());
    settle();
    EXPECT_FALSE(press(F1)) << "F1 closes the console and opens the overlay";
    EXPECT_TRUE(debugUI->isOverlayOpen());
    // A closing console still reports itself open until its panel is gone, so `isOpen` can only be
    // checked after these frames.
    settle();
    EXPECT_FALSE(debugUI->getConsole()->isOpen());
    EXPECT_FALSE(press(TAB)) << "Tab closes the overlay and opens no console";
    EXPECT_FALSE(debugUI->isOverlayOpen());
    EXPECT_FALSE(debugUI->getConsole()->isOpen());
    EXPECT_FALSE(press(TAB));
    EXPECT_TRUE(debugUI->getConsole()->isOpen());
    settle();
    // This Tab meets an open console and adds nothing to `scriptKeys`. The three that count are
    // the one that opened the console first, the one that closed the overlay and the one that
    // opened the console again.
    EXPECT_FALSE(press(TAB));
    settle();
    EXPECT_FALSE(debugUI->getConsole()->isOpen());
    // Only the three Tab key downs made while no console was open reached the script.
    EXPECT_EQ(run("return scriptKeys"), "3");
}

// How the console closes, as the authoring guide tells it: Tab again once it has grown (a Tab while it grows is
// ignored), F1 (which opens the panel instead); Escape never, and the game does not hear it while the console is
// open.
TEST_F(DebugInputTest, TheConsoleClosesWithTabOnceOpenAndNotWithEscape)
{
    startDebug();
    countScriptKeys();
    auto frames = [this](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ui->update(0.05f);
        }
    };
    press(TAB);
    // Two frames are 0.1 s, well inside the third of a second the panel grows, so the next Tab
    // comes too early to close it.
    frames(2);
    EXPECT_FALSE(press(TAB));
    // Long enough for a close to have run its course, had the early Tab started one; a shorter
    // wait would find the console open either way.
    frames(12);
    EXPECT_TRUE(debugUI->getConsole()->isOpen()) << "a Tab while the panel grows is ignored";
    EXPECT_FALSE(press(ESCAPE)) << "the console takes Escape";
    frames(12);
    EXPECT_TRUE(debugUI->getConsole()->isOpen()) << "Escape leaves it open";
    press(TAB);
    frames(12);
    EXPECT_FALSE(debugUI->getConsole()->isOpen());
    EXPECT_EQ(run("return scriptKeys"), "1") << "only the Tab that opened it reached the script";
    // The guide's sentence is compared word for word, so a change to the console's timing or to
    // that wording has to be made in both places.
    EXPECT_NE(docsPage("authoring.md")
                  .find("Tab again closes it once it has opened (its panel grows for a third of a second, and a Tab "
                        "before that is ignored)"),
              std::string::npos);
}

// A game that uses Tab itself hears the press that opens the console, and nothing more of the console's Tabs.
TEST_F(DebugInputTest, TheTabThatOpensTheConsoleAlsoReachesTheGamesKeyDown)
{
    startDebug();
    // The handlers append to a string instead of counting, which shows the direction, the key code
    // and the order of what arrives.
    run("keys = '' function ui.OnKeyDown(k) keys = keys .. 'down' .. k .. ' ' end "
        "function ui.OnKeyUp(k) keys = keys .. 'up' .. k .. ' ' end");
    // The console's panel grows for a third of a second before a Tab closes it.
    auto settle = [this]()
    {
        for (int i = 0; i < 12; ++i)
        {
            ui->update(0.05f);
        }
    };
    ui->onKeyDown(TAB);
    // By now the key down has opened the console, so the release already belongs to it and the
    // script hears no "up9".
    ui->onKeyUp(TAB);
    EXPECT_TRUE(debugUI->getConsole()->isOpen());
    settle();
    press(TAB);
    settle();
    EXPECT_FALSE(debugUI->getConsole()->isOpen());
    // One entry for four Tab events: the opening key down. Its release and both halves of the
    // closing Tab are missing.
    EXPECT_EQ(run("return keys"), "down9 ");
    EXPECT_NE(docsPage("authoring.md")
                  .find("the Tab that opens the console (section 10) reaches the game's `ui.OnKeyDown(9)` as well; "
                        "its release, and the Tab that closes the console, do not."),
              std::string::npos);
}

TEST_F(DebugInputTest, OpenConsoleTakesKeysExceptThoseItsEditBoxNeeds)
{
    startDebug();
    press(TAB);
    ASSERT_TRUE(debugUI->getConsole()->isOpen());
    struct Case
    {
        int key;
        bool passes;
    };
    // Down and up must give the same answer for a key, or the game would see a release without its
    // press. The keys that pass are the ones used for editing and the modifiers; Enter, letters
    // and the vertical arrows stay with the console.
    for (const Case& c :
         {Case{ENTER, false}, Case{A, false}, Case{F2, false}, Case{UP, false}, Case{DOWN, false},
          Case{BACKSPACE, true}, Case{DELETE, true}, Case{HOME, true}, Case{END, true}, Case{LEFT, true},
          Case{RIGHT, true}, Case{SHIFT, true}, Case{CTRL, true}, Case{LEFT_CTRL, true}, Case{RIGHT_CTRL, true}})
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ui->onKeyDown(c.key), c.passes);
        EXPECT_EQ(ui->onKeyUp(c.key), c.passes);
    }
    // F2 stands in the table once, so its single toggle leaves the flag on. A second F2 row would
    // switch it off again and break this check.
    EXPECT_TRUE(lumenui::debugEnabled) << "F2 still acts before the console takes it";
}

TEST_F(DebugInputTest, UpAndDownBrowseTheHistoryOnlyWhileTheConsoleIsOpen)
{
    startDebug();
    // Commands enter the history while the console is closed too, so the first Up after opening
    // finds the newest of the two.
    debugUI->getConsole()->submit("first = 1");
    debugUI->getConsole()->submit("second = 2");
    EXPECT_TRUE(ui->onKeyDown(UP)) << "closed console: the game has the arrows";
    press(TAB);
    EXPECT_FALSE(ui->onKeyDown(UP));
    // Looked up only after the Tab, because the input line is a part of the panel and exists only
    // as long as the panel does.
    lumenui::Object* input = object("tarn_debug_console/input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getProperty("text"), "second = 2");
}

TEST_F(DebugInputTest, DeveloperKeysToggleFlagsAndActOnTheScene)
{
    startDebug();
    // Each flag is toggled twice, which checks both directions and leaves it as it was for the
    // rest of the test.
    press(F2);
    EXPECT_TRUE(lumenui::debugEnabled);
    press(F2);
    EXPECT_FALSE(lumenui::debugEnabled);
    press(F5);
    EXPECT_TRUE(ActionMapObject::debugViewEnabled);
    press(F5);
    EXPECT_FALSE(ActionMapObject::debugViewEnabled);

    // Without a `ui.debugPrint` in the script the scene's name goes to the log as plain text. Once
    // the script defines that function, the same key hands it the text with colour markup.
    press(F6);
    EXPECT_TRUE(consoleLogged("[DebugUI] Active Scene: intro.hall"));
    LuaInterface::execute(LuaInterface::mainState, "function ui.debugPrint(text) printed = text end");
    press(F6);
    EXPECT_EQ(run("return printed"), "Active Scene: [c:FFCC00]intro.hall[/c]");

    // `resets or 0` covers the first call, when the global is still nil; the 1 then proves a
    // single reset for the press.
    LuaInterface::execute(LuaInterface::mainState, "function ui.OnSceneReset() resets = (resets or 0) + 1 end");
    press(F8);
    EXPECT_EQ(run("return resets"), "1");
}

TEST_F(DebugInputTest, SceneKeysDoNothingWithoutAScene)
{
    startDebug(true, "");
    LuaInterface::execute(LuaInterface::mainState, "function ui.debugPrint(text) printed = text end");
    LuaInterface::execute(LuaInterface::mainState, "function ui.OnSceneReset() resets = 1 end");
    press(F6);
    press(F8);
    // A global that was never assigned reads as "nil", so these two checks show that neither
    // script function was called.
    EXPECT_EQ(run("return printed"), "nil");
    EXPECT_EQ(run("return resets"), "nil");
}

TEST_F(DebugInputTest, QuitsOnlyInDeveloperModeAndNotWhileTyping)
{
    startDebug();
    // Debug mode alone is not enough for Q to quit; the developer setting follows only after this
    // check.
    press(Q);
    EXPECT_EQ(debugWindow.quits, 0);
    tarn::config["developer_mode"] = "1";
    auto* edit = new lumenui::EditBox("typing");
    ui->getChapter()->registerObjects(edit);
    ui->getRootObject()->addChild(edit);
    // With an edit box focused, Q is a typed letter. Only the press after the focus is removed
    // counts, so `quits` goes from 0 to 1 and not to 2.
    ui->getChapter()->focus(edit);
    press(Q);
    EXPECT_EQ(debugWindow.quits, 0);
    ui->getChapter()->removeFocus();
    press(Q);
    EXPECT_EQ(debugWindow.quits, 1);
}

TEST_F(DebugInputTest, CtrlCCopiesTheActionMapColourUnderThePointer)
{
    startDebug();
    recordClipboard();
    // No region exists yet, and a copy with nothing to read still goes through, with the colour as
    // six zeros.
    pointAt(10.0f, 10.0f);
    ui->onKeyDown(CTRL);
    press(C);
    EXPECT_EQ(clipboard, "_000000") << "nothing under the pointer";
    EXPECT_TRUE(consoleLogged("[DebugUI] Copied _000000 to system clipboard."));

    addColorRegion(lumen::Color(0x12, 0x34, 0x56, 0xFF));
    // Inside the region, which spans 100 to 150 both ways. The copied text has red, green and blue
    // only; the alpha of 0xFF does not appear in it.
    pointAt(120.0f, 130.0f);
    LuaInterface::execute(LuaInterface::mainState, "function ui.debugPrint(text) printed = text end");
    press(C);
    EXPECT_EQ(clipboard, "_123456");
    EXPECT_EQ(run("return printed"), "Copied [c:FFCC00]_123456[/c] to system clipboard.");

    ui->onKeyUp(CTRL);
    // Emptied so that the text of the earlier copy cannot be mistaken for a new one.
    clipboard.clear();
    press(C);
    EXPECT_EQ(clipboard, "") << "C alone copies nothing";

    clipboardWorks = false;
    ui->onKeyDown(CTRL);
    press(C);
    EXPECT_TRUE(consoleLogged("[DebugUI] Unable to copy action map color to system clipboard, clipboard not "
                              "supported on this platform."));
}

TEST_F(DebugInputTest, PointerReleaseRulesOfTheOverlay)
{
    startDebug();
    LuaInterface::execute(LuaInterface::mainState, "releases = 0 function ui.OnAltPointerReleased(b) "
                                                   "releases = releases + 1 end function ui.OnPointerReleased() "
                                                   "releases = releases + 1 end");
    // This release is the one the script counts: the overlay is closed, so button 2 reaches
    // `OnAltPointerReleased`.
    EXPECT_TRUE(ui->onPointerReleased(0.0f, 0.0f, 2));
    press(F1);
    EXPECT_FALSE(ui->onPointerReleased(0.0f, 0.0f, 2)) << "the overlay swallows the right button";
    // True only says that the overlay did not take the left button for itself. The script is still
    // not told, which is why the count below stays at 1.
    EXPECT_TRUE(ui->onPointerReleased(0.0f, 0.0f, 1));
    press(F1);
    EXPECT_EQ(run("return releases"), "1") << "the open overlay holds the pointer: the game's handler hears nothing";

    // Ctrl + left click on a colour region with the action-map view on is the overlay's; a region without a
    // map has nothing to edit, the click still goes no further.
    addColorRegion(lumen::Color(0x12, 0x34, 0x56, 0xFF));
    pointAt(120.0f, 130.0f);
    // Ctrl stays down to the end of the test, so the checks below differ only in the view, the
    // overlay and the pointer's place.
    ui->onKeyDown(CTRL);
    EXPECT_TRUE(ui->onPointerReleased(0.0f, 0.0f, 1)) << "view off";
    press(F5);
    // The arguments (0, 0) lie outside the region, yet the click is taken: the position set by
    // `pointAt` decides which region is hit.
    EXPECT_FALSE(ui->onPointerReleased(0.0f, 0.0f, 1));
    press(F1);
    EXPECT_TRUE(ui->onPointerReleased(0.0f, 0.0f, 1)) << "overlay open";
    press(F1);
    pointAt(10.0f, 10.0f);
    EXPECT_TRUE(ui->onPointerReleased(0.0f, 0.0f, 1)) << "outside every region";
}

// A click on the open overlay over a game button the game raised above it after it opened: the button, the
// game's pointer handlers and its held item hear nothing; closed, the same click reaches all of them.
TEST_F(DebugInputTest, TheOpenOverlayHoldsThePointer)
{
    startDebug();
    run("presses, releases, clicks = 0, 0, 0 "
        "function ui.OnPointerPressed() presses = presses + 1 end "
        "function ui.OnPointerReleased() releases = releases + 1 end");
    pointAt(400.0f, 300.0f);
    // Makes one full click with the given item in hand and returns the three totals and the item
    // still held. The totals are never reset, so each expected string builds on the one before.
    const auto click = [this](const char* item)
    {
        ui->setSelectedItem(item);
        ui->update(0.01f);
        ui->onPointerPressed(400.0f, 300.0f, 1);
        ui->onPointerReleased(400.0f, 300.0f, 1);
        // Events raised by the release are worked off before the totals are read, or the button's
        // Click could be missing from them.
        ui->getChapter()->processEvents();
        return run("return presses .. ' ' .. releases .. ' ' .. clicks") + " " + ui->getSelectedItem();
    };
    ASSERT_FALSE(press(F1));
    ASSERT_TRUE(debugUI->isOverlayOpen());
    // The button covers 350 to 450 by 250 to 350, so the click at (400, 300) lands in its middle.
    // It is created after the overlay opened, with a z-order meant to cover it.
    run("local button = object.create('ImageButton', 'game_button', 'ui.root', "
        "{ x = 350, y = 250, w = 100, h = 100, zorder = 50000, image = '0xFF0000FF' }) "
        "object.assignEvent(button, 'Click', function() clicks = clicks + 1 end)");
    EXPECT_EQ(click("shell"), "0 0 0 shell");
    EXPECT_EQ(click(""), "0 0 0 ");
    // The overlay has lifted itself above the button's 50000; a fixed z-order would have left it
    // underneath.
    EXPECT_GT(debugUI->root->getZOrder(), 50000);

    ASSERT_FALSE(press(F1));
    EXPECT_EQ(click("shell"), "1 1 0 ") << "released on the game's UI, the item is dropped";
    // Totals after the second click that got through: two presses, two releases, but one Click,
    // because the first of them was spent on dropping the held item.
    EXPECT_EQ(click(""), "2 2 1 ");
}

// The Tab console open on its own holds the pointer where it lies, as the panel does; below it the game hears the
// click.
TEST_F(DebugInputTest, TheOpenConsoleHoldsThePointerOverItself)
{
    startDebug();
    run("presses, releases = 0, 0 "
        "function ui.OnPointerPressed() presses = presses + 1 end "
        "function ui.OnPointerReleased() releases = releases + 1 end");
    const auto click = [this](float x, float y)
    {
        pointAt(x, y);
        ui->update(0.01f);
        ui->onPointerPressed(x, y, 1);
        ui->onPointerReleased(x, y, 1);
        ui->getChapter()->processEvents();
        return run("return presses .. ' ' .. releases");
    };
    ASSERT_FALSE(press(TAB));
    ASSERT_TRUE(debugUI->getConsole()->isOpen());
    ASSERT_FALSE(debugUI->isOverlayOpen());
    // The panel grows down to about half the window.
    for (int i = 0; i < 12; ++i)
    {
        ui->update(0.05f);
    }
    EXPECT_EQ(click(400.0f, 100.0f), "0 0") << "on the console";
    // The same handlers count this click, which shows that the zeros above come from the console
    // holding the pointer and not from handlers that never ran.
    EXPECT_EQ(click(400.0f, 550.0f), "1 1") << "below the console";
}

TEST_F(DebugInputTest, CtrlClickMovesTheRegionCentreAndSavesTheMap)
{
    std::vector<std::string> rows(20, std::string(40, '#'));
    // One region fills the whole 40 by 20 grid, and its 5, 5 differ from the expected 20, 10, so
    // an unchanged file cannot pass.
    game.write("maps/room.amp", ampFile(40, 20, {AmpRegion{0x12345600u, 0, 0, 39, 19, 5, 5, rows}}));
    startDebug();
    auto map = std::make_unique<ActionMap>("maps/room.amp");
    ActionMapObject* region = addColorRegion(lumen::Color(0, 0, 0, 0));
    // The region gets the map's own size, which makes one pixel one map cell. The pointer at (120,
    // 110) is then 20 and 10 from the corner at (100, 100), and those are the centre's new
    // coordinates.
    region->setSize(40.0f, 20.0f);
    region->setActionMap(map.get());
    pointAt(120.0f, 110.0f);
    ui->onKeyDown(CTRL);
    press(F5);
    EXPECT_FALSE(ui->onPointerReleased(0.0f, 0.0f, 1));
    // The region stays in the UI while `map` is destroyed at the end of this test, so it must let
    // go of the pointer first.
    region->setActionMap(nullptr);

    // Loaded afresh from the file, so the values checked are the saved ones and not those in the
    // edited map's memory.
    ActionMap saved("maps/room.amp");
    ASSERT_EQ(saved.getRegions().size(), 1);
    EXPECT_EQ(saved.getRegions()[0].centerX, 20);
    EXPECT_EQ(saved.getRegions()[0].centerY, 10);
}

TEST_F(DebugInputTest, DebugCursorKindFollowsModeIdiomOverlayAndErrorScreen)
{
    tarn::config["target"] = "pc";
    startDebug();
    EXPECT_EQ(debugUI->getCursorObjectName(), "");
    debugUI->altHeld = true;
    EXPECT_EQ(debugUI->getCursorObjectName(), "tarn_debug_multitouch_cursor");
    debugUI->altHeld = false;
    press(F1);
    EXPECT_EQ(debugUI->getCursorObjectName(), "tarn_debug_cursor");
    press(F1);
    // The overlay is closed again here, so the arrow comes from the error screen alone.
    ui->showScriptError("broken");
    EXPECT_EQ(debugUI->getCursorObjectName(), "tarn_debug_cursor");
    ui->dismissScriptError();

    tarn::config["target"] = "tablet";
    ui->draw();
    press(F1);
    EXPECT_EQ(debugUI->getCursorObjectName(), "") << "no arrow off pc";
    // The overlay is still open: a held Alt selects the multi-touch cursor ahead of the overlay's
    // choice, and does so off pc as well.
    debugUI->altHeld = true;
    EXPECT_EQ(debugUI->getCursorObjectName(), "tarn_debug_multitouch_cursor");

    tarn::config["debug_mode"] = "0";
    // Ends the first game and starts a second one within the same test, this time without debug
    // mode. The test framework's own TearDown later closes the second.
    TearDown();
    SetUp();
    startDebug(false);
    debugUI->altHeld = true;
    EXPECT_EQ(debugUI->getCursorObjectName(), "");
}

TEST_F(DebugInputTest, UICursorShowsTheArrowWhileTheOverlayIsOpen)
{
    tarn::config["target"] = "pc";
    startDebug();
    press(F1);
    // The cursor object follows the debug state only when this is called, so each change below is
    // followed by another call.
    ui->updateCursor();
    EXPECT_EQ(ui->getCursorMode(), "tarn_debug_cursor");
    lumenui::Object* container = ui->getCursorObject();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->getChildObjects().size(), 1);
    auto* arrow = dynamic_cast<LineObject*>(container->getChildObjects()[0]);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getDataset(), ui->getChapter());
    EXPECT_TRUE(arrow->getName().startsWith("debug"));
    // The arrow is drawn in a unit square and sized by its scale: 4 % of the 800-pixel window is
    // 32 pixels for one unit, on both axes.
    EXPECT_FLOAT_EQ(arrow->getScale().x, 800.0f * 0.04f);
    EXPECT_FLOAT_EQ(arrow->getScale().y, 800.0f * 0.04f);
    EXPECT_EQ(arrow->getSize(), planar::Vector2(1.0f, 1.0f));
    EXPECT_EQ(arrow->getRenderOp(), lumen::RenderOperation::LineStrip);
    ASSERT_EQ(arrow->getVertices().size(), 4);
    EXPECT_EQ(arrow->getVertices()[1].x, 1.0f);
    EXPECT_EQ(arrow->getVertices()[1].y, 0.5f);

    press(F1);
    ui->updateCursor();
    EXPECT_EQ(ui->getCursorObject(), nullptr);
    ui->onKeyDown(ALT);
    ui->updateCursor();
    ASSERT_NE(ui->getCursorObject(), nullptr);
    // `instance` doubles as the sign that the multi-touch cursor exists: set while Alt is held,
    // and null again once the release has been followed by a cursor update.
    EXPECT_NE(MultiTouchDebugCursor::instance, nullptr);
    EXPECT_EQ(MultiTouchDebugCursor::instance->getParent(), ui->getCursorObject());
    ui->onKeyUp(ALT);
    ui->updateCursor();
    EXPECT_EQ(MultiTouchDebugCursor::instance, nullptr);
}

} // namespace
} // namespace tarn::test
