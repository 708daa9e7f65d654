// The console's panel over a small game in debug mode: its layout, opening and closing, the log view and the
// input line. The font "debug" is a metrics-only test font, so nothing here needs a graphics device.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "debug/DebugUI.h"
#include "debug/DebugUI_Console.h"
#include "engine/Config.h"
#include "engine/tarnUtil.h"
#include "tests/engine/GameFixture.h"
#include "tests/text/TestFont.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/LabelBase.h"

namespace tarn::test
{
namespace
{

// Name of the panel's root object and prefix of its parts: the input line is
// "tarn_debug_console/input", and an empty suffix means the root itself.
const stratum::String ROOT = "tarn_debug_console";

// Each test builds its own console over a started game and calls it directly, without the
// overlay's key handling. `ui->update` moves the panel and `console->update` brings in log
// messages, so a test has to advance both to see the whole behaviour.
class ConsolePanelTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The command history is kept in the user folder, so a temporary one keeps the tests apart
        // and lets them read or prepare "console.txt". The path is used as a prefix and needs the
        // closing slash.
        tarn::userFolder = user.path() + "/";
    }

    void TearDown() override
    {
        // Taken down in the reverse of the order in `startPanel`: the console goes while the UI
        // whose objects it uses is still there, and the text system goes last.
        console.reset();
        GameFixture::TearDown();
        scrib::destroy();
        tarn::userFolder = "";
    }

    void startPanel()
    {
        // Both settings have to be in place before `start`, and anything a test changes itself,
        // such as the window's width, before this method is called.
        tarn::config["debug_mode"] = "1";
        tarn::config["target"] = "pc";
        scrib::init();
        // Registered before the console asks, so the overlay keeps it: 10-pixel characters, height 20.
        TestFont* font = new TestFont("debug");
        font->addAscii();
        scrib::mainRenderer->registerFont(font, true);
        start();
        console = std::make_unique<DebugUI_Console>();
    }

    // Gives null for a name that does not exist, which is how the tests check that a part is gone.
    lumenui::Object* part(const stratum::String& suffix) { return ui->getChapter()->tryGetObject(ROOT + suffix); }
    // Null both for a missing part and for one that carries no text, so it is asserted before its
    // first use.
    lumenui::LabelBase* text(const stratum::String& suffix) { return dynamic_cast<lumenui::LabelBase*>(part(suffix)); }

    // Frames of the UI and the console until the panel stops moving (or a second passes).
    void settle()
    {
        // Twenty frames of 0.05 s make the full second, longer than either opening or closing
        // takes.
        for (int i = 0; i < 20; ++i)
        {
            ui->update(0.05f);
            console->update(0.05f);
        }
    }

    // The input line's height: a line and a half of the font the panel uses, or a twenty-fifth of the screen.
    float inputHeight()
    {
        // At a scale of 1 the screen's share is 600 * 0.04 = 24 pixels, and the taller of the two
        // wins. The font must already be registered, so this can only be called after
        // `startPanel`.
        const planar::Vector2 scale = getDebugOverlayScale();
        scrib::Font* font = scrib::mainRenderer->getFont(stratum::format("debug:%.2f", scale.y));
        return std::max(600.0f * 0.04f * scale.y, 1.5f * font->getScale() * font->getHeight() * font->getBaseScale());
    }

    TempFolder user;
    std::unique_ptr<DebugUI_Console> console;
};

void expectRect(lumenui::Object* object, float x, float y, float w, float h)
{
    // A failed assertion leaves only this helper; the calling test goes on, so a caller that uses
    // the object itself needs its own check.
    ASSERT_NE(object, nullptr);
    SCOPED_TRACE(object->getName());
    EXPECT_NEAR(object->getX(), x, 0.01f);
    EXPECT_NEAR(object->getY(), y, 0.01f);
    EXPECT_NEAR(object->getWidth(), w, 0.01f);
    EXPECT_NEAR(object->getHeight(), h, 0.01f);
}

// A game object holding the name of the panel's last part: the console stays closed, none of its parts stays
// behind (nor leaks), the refusal is logged, and the console opens once the name is free.
TEST_F(ConsolePanelTest, ARefusedPartLeavesNothingBehindAndTheConsoleClosed)
{
    startPanel();
    // The tree takes ownership and the raw pointer remains for comparison, valid until the object
    // is destroyed below.
    lumenui::Object* blocker = ui->getRootObject()->adoptChild(std::make_unique<lumenui::ImageBox>(ROOT + "/ok"));
    console->open();
    EXPECT_FALSE(console->isOpen());
    // The six parts other than "/ok" must all be gone again; the check after the loop shows that
    // the clean-up did not take the game's own object with them.
    for (const char* suffix : {"", "/log_container", "/log_scrollarea", "/log_scrollbar", "/log", "/input"})
    {
        EXPECT_EQ(part(suffix), nullptr) << suffix;
    }
    EXPECT_EQ(part("/ok"), blocker);
    const harray<stratum::String>& lines = LogCapture::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const stratum::String& line)
                            { return line.contains("The console cannot open") && line.contains("/ok"); }))
        << lines.joined("\n");

    ui->getChapter()->destroyObjects(blocker);
    console->open();
    EXPECT_TRUE(console->isOpen());
    ASSERT_NE(part("/ok"), nullptr);
    // The name alone would also fit the old blocker; the parent shows that this is the panel's
    // button.
    EXPECT_EQ(part("/ok")->getParent(), part(""));
}

TEST_F(ConsolePanelTest, ThePanelGrowsDownFromTheTopWithItsPartsInPlace)
{
    startPanel();
    ASSERT_FALSE(console->isOpen());
    console->open();
    ASSERT_TRUE(console->isOpen());
    const float I = inputHeight();
    lumenui::Object* root = part("");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), ui->getRootObject());
    EXPECT_EQ(root->getZOrder(), 100000000);
    EXPECT_EQ(root->getAlpha(), 0);
    // The panel starts with no height and fully transparent, and everything inside it is placed
    // from its bottom edge, which explains the negative values below.
    expectRect(root, 0.0f, 0.0f, 800.0f, 0.0f);
    struct Case
    {
        const char* suffix;
        const char* parent;
        const char* className;
    };
    const Case parts[] = {
        {"/log_container", "", "Container"},     {"/log_scrollarea", "/log_container", "ScrollArea"},
        {"/log_scrollbar", "/log_container", "ScrollBarV"}, {"/log", "/log_scrollarea", "Label"},
        {"/input", "", "EditBox"},                {"/ok", "", "TextImageButton"},
    };
    for (const Case& c : parts)
    {
        SCOPED_TRACE(c.suffix);
        ASSERT_NE(part(c.suffix), nullptr);
        EXPECT_EQ(part(c.suffix)->getParent(), part(c.parent));
        EXPECT_EQ(part(c.suffix)->getClassName(), c.className);
    }
    expectRect(part("/log_container"), 4.0f, 0.0f, 792.0f, -(3.0f + I));
    // Placed inside the container: 787 + 5 reaches its right edge at 792.
    expectRect(part("/log_scrollbar"), 787.0f, 0.0f, 5.0f, -(3.0f + I));
    // Across the 800 pixels: a margin of 4, the input line up to 676, a gap of 4, the button from
    // 680 to 796, and a margin of 4 again.
    expectRect(part("/input"), 4.0f, -I, 672.0f, I);
    expectRect(part("/ok"), 680.0f, -I, 116.0f, I);
    EXPECT_EQ(ui->getChapter()->getFocusedObject(), part("/input"));
    EXPECT_EQ(text("/ok")->getText(), "Execute");

    settle();
    EXPECT_FALSE(root->isAnimated());
    EXPECT_EQ(root->getAlpha(), 255);
    expectRect(root, 0.0f, 0.0f, 800.0f, 294.0f);
    expectRect(part("/log_container"), 4.0f, 0.0f, 792.0f, 291.0f - I);
    expectRect(part("/input"), 4.0f, 294.0f - I, 672.0f, I);
    expectRect(part("/ok"), 680.0f, 294.0f - I, 116.0f, I);
}

TEST_F(ConsolePanelTest, ATabPressedTwiceQuicklyLeavesTheConsoleOpen)
{
    startPanel();
    console->open();
    // A second open changes nothing, and the close after it comes while the panel is still growing
    // and is dropped. The missing "/destructor" part shows that no closing has begun.
    console->open();
    console->close();
    EXPECT_EQ(part("/destructor"), nullptr);
    settle();
    ASSERT_TRUE(console->isOpen());

    console->close();
    ASSERT_NE(part("/destructor"), nullptr);
    // Closing: still open until the panel is gone; a second close changes nothing.
    console->close();
    // Only 0.2 s into the closing, so the panel still exists and the console counts as open.
    ui->update(0.2f);
    EXPECT_TRUE(console->isOpen());
    settle();
    EXPECT_FALSE(console->isOpen());
    EXPECT_EQ(part("/input"), nullptr);
}

TEST_F(ConsolePanelTest, TheLogViewShowsEveryEntryAgainWhenTheConsoleReopens)
{
    startPanel();
    DebugUI_Console::onLogMessage("lua", "early");
    console->open();
    lumenui::LabelBase* log = text("/log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->getText(), "[c:00FFFF]lua:[/c] early");
    DebugUI_Console::onLogMessage("scripting", "later");
    // A logged message waits until the console updates; zero seconds are enough, as no animation
    // is involved.
    console->update(0.0f);
    EXPECT_EQ(log->getText(), "[c:00FFFF]lua:[/c] early\n[c:7FFF00]scripting:[/c] later");

    settle();
    console->close();
    settle();
    ASSERT_FALSE(console->isOpen());
    DebugUI_Console::onLogMessage("lua", "while closed");
    console->update(0.0f);
    // While the console is closed an update leaves the new message waiting, so there are still two
    // lines. Opening it again brings in the third.
    EXPECT_EQ(console->getLines().size(), 2);
    console->open();
    // The label is looked up anew because the one behind `log` went away with the closed panel.
    EXPECT_EQ(text("/log")->getText(),
              "[c:00FFFF]lua:[/c] early\n[c:7FFF00]scripting:[/c] later\n[c:00FFFF]lua:[/c] while closed");
}

TEST_F(ConsolePanelTest, ALongLogKeepsItsNewestLinesInViewUnlessScrolledBack)
{
    startPanel();
    console->open();
    // The panel has to be at rest, since a moving one keeps pulling the view to the bottom and
    // would undo the scrolling below.
    settle();
    lumenui::Object* container = part("/log_container");
    lumenui::Object* scrollArea = part("/log_scrollarea");
    lumenui::Object* log = part("/log");
    for (int i = 0; i < 30; ++i)
    {
        DebugUI_Console::onLogMessage("tarn", stratum::format("line %d", i));
    }
    console->update(0.0f);
    // 30 lines of 24 pixels at the font's scale stand taller than the view.
    const float textHeight = scrib::mainRenderer->getTextHeight(text("/log")->getFont(),
                                                                text("/log")->getText(), log->getWidth());
    // Without a text taller than the view there would be nothing to scroll, and the position
    // checks would prove little.
    ASSERT_GT(textHeight, container->getHeight());
    EXPECT_FLOAT_EQ(log->getHeight(), textHeight);
    EXPECT_FLOAT_EQ(scrollArea->getHeight(), textHeight);
    // A negative position: the area's top hangs above the container by the surplus height, so the
    // two bottom edges meet.
    EXPECT_FLOAT_EQ(scrollArea->getY(), container->getHeight() - textHeight);

    // Scrolled back to the top, the view stays there as more lines come.
    scrollArea->setY(0.0f);
    DebugUI_Console::onLogMessage("tarn", "one more");
    console->update(0.0f);
    // The content did grow, so a view that still followed the log would have moved to a new
    // negative position instead of staying at 0.
    EXPECT_GT(scrollArea->getHeight(), textHeight);
    EXPECT_FLOAT_EQ(scrollArea->getY(), 0.0f);
}

TEST_F(ConsolePanelTest, WhileThePanelMovesTheViewFollowsTheBottomOfTheLog)
{
    startPanel();
    for (int i = 0; i < 30; ++i)
    {
        DebugUI_Console::onLogMessage("tarn", stratum::format("line %d", i));
    }
    console->open();
    lumenui::Object* container = part("/log_container");
    lumenui::Object* scrollArea = part("/log_scrollarea");
    // Taller than the open panel's 294 pixels, so the log overflows its container at every stage
    // of the opening.
    ASSERT_GT(scrollArea->getHeight(), 300.0f);
    // Halfway through the opening, and once it is done.
    for (int frames : {3, 20})
    {
        SCOPED_TRACE(frames);
        for (int i = 0; i < frames; ++i)
        {
            ui->update(0.05f);
            console->update(0.05f);
        }
        EXPECT_FLOAT_EQ(scrollArea->getY(), container->getHeight() - scrollArea->getHeight());
    }
    // Half a second after the panel stopped, the view is the reader's again.
    scrollArea->setY(-10.0f);
    console->update(0.05f);
    EXPECT_FLOAT_EQ(scrollArea->getY(), -10.0f);
}

TEST_F(ConsolePanelTest, TheInputLineRunsItsTextOnReturnOrExecute)
{
    startPanel();
    console->open();
    ASSERT_NE(text("/input"), nullptr);
    settle();
    struct Case
    {
        const char* suffix;
        const char* event;
        const char* command;
        const char* printed;
    };
    const Case cases[] = {
        {"/ok", "Click", "1+1", "[c:FFCC00][b]2[/b][/c]"},
        {"/input", "SubmitEditText", "'abc'", "[c:FF5FFF][b]abc[/b][/c]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        text("/input")->setText(c.command);
        // Dropped on purpose, so that the focus found on the input line afterwards must have been
        // put there by running the command.
        ui->getChapter()->removeFocus();
        part(c.suffix)->triggerEvent(c.event);
        ui->update(0.0f);
        EXPECT_EQ(text("/input")->getText(), "");
        EXPECT_EQ(ui->getChapter()->getFocusedObject(), part("/input"));
        EXPECT_EQ(console->getCommand(), c.command);
        console->update(0.0f);
        console->update(0.0f);
        const harray<stratum::String>& lines = console->getLines();
        ASSERT_GE(lines.size(), 2);
        // Negative indices count from the end: the echoed command comes just before its result.
        // The result's colour differs between the number and the string.
        EXPECT_EQ(lines[-2], stratum::String("[c:CCFF00][b]>>> ") + c.command + "[/b][/c]");
        EXPECT_EQ(lines[-1], c.printed);
    }
    // One line for each command, in the order they ran, without the markup used in the log view.
    EXPECT_EQ(user.read("console.txt"), "1+1\n'abc'\n");
}

// A history file that cannot be written costs the saved line only: the panel takes the command as always.
TEST_F(ConsolePanelTest, AnInputLineWhoseCommandCannotBeRecordedStillRuns)
{
    startPanel();
    console->open();
    ASSERT_NE(text("/input"), nullptr);
    // A folder under the history file's name makes opening that file for writing fail.
    user.makeFolder("console.txt");
    text("/input")->setText("x = 1");
    EXPECT_NO_THROW(console->execute(nullptr));
    EXPECT_EQ(text("/input")->getText(), "");
    EXPECT_EQ(console->getCommand(), "x = 1");
}

TEST_F(ConsolePanelTest, UpAndDownPutCommandsFromTheHistoryFileIntoTheInputLine)
{
    // Written before the console is created, so that the history is there whenever it is read. The
    // escaped bytes are one character in UTF-8, which makes the second command 12 characters but
    // 13 bytes long.
    user.write("console.txt", "print(1)\nna\xC3\xAFve = true\n");
    startPanel();
    console->open();
    ASSERT_NE(text("/input"), nullptr);
    text("/input")->setText("typed");
    ui->getChapter()->removeFocus();
    struct Step
    {
        int direction;
        const char* shown;
        const char* caret;
    };
    // The caret stands after the last character, not the last byte.
    for (const Step& step : {Step{-1, "na\xC3\xAFve = true", "12"}, Step{-1, "print(1)", "8"},
                             Step{+1, "na\xC3\xAFve = true", "12"}})
    {
        console->stepHistory(step.direction);
        EXPECT_EQ(text("/input")->getText(), step.shown);
        EXPECT_EQ(part("/input")->getProperty("caret_index"), step.caret);
        EXPECT_EQ(ui->getChapter()->getFocusedObject(), part("/input"));
    }
}

TEST_F(ConsolePanelTest, UpWithAnEmptyHistoryLeavesTheInputLineAlone)
{
    startPanel();
    console->open();
    ASSERT_NE(text("/input"), nullptr);
    text("/input")->setText("typed");
    console->stepHistory(-1);
    // With nothing to show, the step must not clear what was typed either.
    EXPECT_EQ(text("/input")->getText(), "typed");
}

// A window width, whether the button's font must shrink for it, and whether it reaches the floor of half the
// panel's scale before "Execute" fits.
struct ButtonFontCase
{
    int windowWidth;
    bool shrinks;
    bool atTheFloor;
};

// Takes the panel's set-up from one base and the window width with its expected outcome from the
// other.
class ButtonFontTest : public ConsolePanelTest, public testing::WithParamInterface<ButtonFontCase>
{
};

TEST_P(ButtonFontTest, TheButtonFontShrinksUntilExecuteStandsOnOneLine)
{
    const ButtonFontCase& c = GetParam();
    // Set before the panel is built, because the button's width and the overlay's scale are worked
    // out from the window.
    window.width = c.windowWidth;
    startPanel();
    console->open();
    const float fullScale = getDebugOverlayScale().y;
    lumenui::LabelBase* button = text("/ok");
    const float width = part("/ok")->getWidth();
    // A dash cannot wrap, so its height is that of one line. "Execute" is as tall only if it fits
    // the button's width without a break.
    auto oneLine = [&](const stratum::String& font)
    {
        return scrib::mainRenderer->getTextHeight(font, "Execute", width) ==
               scrib::mainRenderer->getTextHeight(font, "-", width);
    };
    const stratum::String font = button->getFont();
    ASSERT_TRUE(font.startsWith("debug:")) << font;
    // Skips the six characters of "debug:" and reads the number behind them.
    const float scale = std::stof(font.substring(6, -1));
    if (!c.shrinks)
    {
        EXPECT_EQ(font, stratum::format("debug:%.2f", fullScale));
    }
    else if (c.atTheFloor)
    {
        // The font shrinks in steps, so it may end a little below half: for a full scale of 1,
        // above 0.45 and up to 0.5. The word still does not fit there, and the shrinking stops
        // regardless.
        EXPECT_LE(scale, fullScale * 0.5f);
        EXPECT_GT(scale, fullScale * 0.5f - 0.05f);
        EXPECT_FALSE(oneLine(font));
    }
    else
    {
        EXPECT_LT(scale, fullScale);
        EXPECT_TRUE(oneLine(font)) << font;
        // One step of 0.05 larger would still wrap, so the chosen size is the first that fits and
        // not one needlessly small.
        EXPECT_FALSE(oneLine(stratum::format("debug:%f", scale + 0.05f))) << font;
    }
    EXPECT_EQ(button->getText(), "Execute");
}

// At 800 the button is 116 pixels wide, as in the layout test, and the word fits at full scale. At
// 400 a smaller font is enough, while at 100 even the floor is too large.
INSTANTIATE_TEST_SUITE_P(WindowWidths, ButtonFontTest,
                         testing::Values(ButtonFontCase{800, false, false}, ButtonFontCase{400, true, false},
                                         ButtonFontCase{100, true, true}));

} // namespace
} // namespace tarn::test
