#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/TarnLumenEventDelegate.h"
#include "host/sys/MessageBox.h"
#include "tests/engine/GameFixture.h"
#include "tests/text/TestFont.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "ui/objects/Object.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/TextImageButton.h"

namespace tarn::test
{
namespace
{

const char* const SCREEN = "tarn_ui_error_bg";

testing::AssertionResult sameRect(const planar::Rectangle& actual, const planar::Rectangle& expected)
{
    if (actual.x == expected.x && actual.y == expected.y && actual.w == expected.w && actual.h == expected.h)
    {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << stratum::format("(%g, %g, %g, %g) instead of (%g, %g, %g, %g)", actual.x,
                                                          actual.y, actual.w, actual.h, expected.x, expected.y,
                                                          expected.w, expected.h);
}

// The debug overlay's part: the font "debug" with 10-pixel characters and 24-pixel lines.
void makeTestDebugFont()
{
    TestFont* font = new TestFont("debug");
    font->addAscii();
    scrib::mainRenderer->registerFont(font, true);
}

// A window that counts the requests to end its main loop.
class QuitWindow : public SizedWindow
{
public:
    using SizedWindow::SizedWindow;
    void terminateMainLoop() override { ++quits; }
    int quits = 0;
};

class ErrorScreenTest : public GameFixture
{
protected:
    void TearDown() override
    {
        GameFixture::TearDown();
        UI::setDebugFontMaker(nullptr);
        scrib::destroy();
    }

    // The game on a root of the given size, with a text renderer whose debug font the overlay's maker makes.
    void startMeasured(int width, int height)
    {
        window.width = width;
        window.height = height;
        scrib::init();
        UI::setDebugFontMaker(makeTestDebugFont);
        start();
    }

    lumenui::Object* part(const stratum::String& name)
    {
        return ui->getChapter()->tryGetObject(name == "" ? stratum::String(SCREEN) : SCREEN + ("/" + name));
    }

    lumenui::Label* label(const stratum::String& name) { return dynamic_cast<lumenui::Label*>(part(name)); }
    lumenui::TextImageButton* button(const stratum::String& name)
    {
        return dynamic_cast<lumenui::TextImageButton*>(part(name));
    }

    // A left click in the middle of the object through the main window's input queue, in a frame of its own.
    void clickOn(lumenui::Object* object)
    {
        ASSERT_NE(object, nullptr);
        const planar::Rectangle area = object->getBoundingRect();
        for (int type : {lumen::MouseEventType::MOUSE_DOWN, lumen::MouseEventType::MOUSE_UP})
        {
            lumenui::update(0.0f);
            lumen::mainWindow->queueMouseEvent(type, area.x + area.w / 2.0f, area.y + area.h / 2.0f, 1);
            lumen::mainWindow->checkEvents();
        }
    }

    // A failure whose stack trace has the given number of lines.
    static stratum::String failure(int traceLines)
    {
        stratum::String text = "[string \"ui\"]:1: broken\nstack traceback:\n";
        for (int i = 0; i < traceLines; ++i)
        {
            text += stratum::format("\t[string \"ui\"]:%d: in function 'level%d'\n", i + 1, i);
        }
        return text + "Context: ui.update(0.1)\nC++ file: engine/ui/UI.cpp:1";
    }
};

// The driven run's exit code counts the errors the screen showed: one reported before the UI has a screen to show it
// on (no chapter yet) reaches the log only and counts as none; a warning never counts.
TEST_F(ErrorScreenTest, OnlyErrorsTheScreenShowedAreCounted)
{
    const int before = UI::getScriptErrorCount();
    {
        UI early;
        early.showScriptError("broken before the screen exists");
    }
    EXPECT_EQ(UI::getScriptErrorCount(), before);
    start();
    ui->showScriptError("WARNING: only a warning");
    EXPECT_EQ(UI::getScriptErrorCount(), before);
    ui->showScriptError("broken on the screen");
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_EQ(UI::getScriptErrorCount(), before + 1);
    if (before == 0)
    {
        EXPECT_EQ(UI::getFirstScriptError(), "broken on the screen");
    }
}

TEST_F(ErrorScreenTest, ReportSetsTheTraceApartAndColoursItsCaptions)
{
    start();
    const stratum::String rule = "[c:00FF00]-----------------[/c]";
    struct Case
    {
        stratum::String message;
        stratum::String report;
        stratum::String logLine;
    };
    const Case cases[] = {
        {"plain failure", "plain failure", "[scripting] Scripting Error: plain failure"},
        {"x\nContext: y", "x\n[c:FFFF00]Context:[/c] y", "[scripting] Scripting Error: x\nContext: y"},
        {"[string \"a\"]:1: boom\nstack traceback:\n\t[C]: in function 'error'\nContext: code\nC++ file: f.cpp:10",
         "[x:1.30][string \"a\"]:1: boom[/x]\n\n[c:00FF00]STACK TRACE[/c]\n\t[C]: in function 'error'\n" + rule +
             "\n[c:FFFF00]Context:[/c] code\n[c:FFFF00]C++ file:[/c] f.cpp:10",
         ""},
        // Without a context the trace is not shown apart.
        {"a\nstack traceback:\nt", "[x:1.30]a[/x]\n\n[c:00FF00]STACK TRACE[/c]\n" + rule +
                                       "\n[c:FFFF00]Context:[/c] ", ""},
        {"WARNING: careful, WARNING: twice",
         "careful, twice\n" + rule +
             "\n[c:00FFFF]This is a 'Warning Error'. It's not a critical issue so it won't show up in a Release "
             "build, however you should treat it as seriously as any other error.[/c]",
         "[scripting] WARNING: careful, WARNING: twice"},
    };
    for (const Case& c : cases)
    {
        log.clear();
        ui->showScriptError(c.message);
        EXPECT_TRUE(ui->isScriptErrorScreenShown());
        EXPECT_EQ(ui->getScriptErrorReport(), c.report) << c.message;
        lumenui::Label* title = label("title");
        lumenui::Label* report = label("label");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(report, nullptr);
        const bool warning = c.message.startsWith("WARNING");
        EXPECT_EQ(title->getText(), warning ? "Warning!" : "Scripting Error!");
        EXPECT_EQ(title->getTextColor().hex(), warning ? "00FFFFFF" : "FFFF00FF");
        EXPECT_EQ(title->getProperty("horz_formatting"), "center_wrapped");
        EXPECT_EQ(report->getText(), c.report) << c.message;
        EXPECT_EQ(report->getTextColor().hex(), "FFFFFFFF");
        EXPECT_EQ(report->getProperty("horz_formatting"), "left_wrapped");
        if (c.logLine != "")
        {
            EXPECT_EQ(log.lines(), harray<stratum::String>({c.logLine}));
        }
        ui->dismissScriptError();
        EXPECT_FALSE(ui->isScriptErrorScreenShown());
    }
}

TEST_F(ErrorScreenTest, ButtonsAreSizedFromTheDebugFontAndSitAroundTheMiddle)
{
    startMeasured(1024, 768);
    struct Case
    {
        float rootScale;
        float buttonWidth;
        const char* font;
        const char* titleFont;
    };
    // Lines of 24 pixels at 96 dpi: the font is scaled 0.8 for a fifth of an inch, "Quit Game" is 72 wide, the
    // button half as wide again. A root drawn a hundred times smaller needs a huge font: the caps hold.
    const Case cases[] = {{1.0f, 108.0f, "debug:0.800000", "debug:1.200000"},
                          {0.01f, 0.45f * 1024.0f, "debug:80.000000", "debug:120.000000"}};
    for (const Case& c : cases)
    {
        ui->getRootObject()->setScale(planar::Vector2(1.0f, c.rootScale));
        ui->showScriptError("broken");
        lumenui::Object* quit = part("quit");
        lumenui::Object* resume = part("continue");
        ASSERT_NE(quit, nullptr);
        ASSERT_NE(resume, nullptr);
        EXPECT_TRUE(sameRect(part("")->getRect(), planar::Rectangle(0.0f, 0.0f, 1024.0f, 768.0f)));
        EXPECT_EQ(part("")->getZOrder(), 5000);
        EXPECT_EQ(part("")->getParent(), ui->getRootObject());
        EXPECT_FLOAT_EQ(quit->getWidth(), c.buttonWidth) << c.rootScale;
        EXPECT_EQ(resume->getSize(), quit->getSize());
        EXPECT_GT(quit->getHeight(), 0.0f);
        EXPECT_LE(quit->getHeight(), 0.17f * 768.0f);
        EXPECT_FLOAT_EQ(quit->getX() + quit->getWidth(), 0.48f * 1024.0f);
        EXPECT_FLOAT_EQ(resume->getX(), 0.52f * 1024.0f);
        EXPECT_FLOAT_EQ(quit->getY(), 768.0f - 1.5f * quit->getHeight());
        EXPECT_EQ(resume->getY(), quit->getY());
        const struct
        {
            const char* name;
            const char* text;
        } buttons[] = {{"quit", "Quit Game"}, {"continue", "Continue"}};
        for (const auto& each : buttons)
        {
            lumenui::TextImageButton* widget = button(each.name);
            ASSERT_NE(widget, nullptr) << each.name;
            EXPECT_EQ(widget->getText(), each.text);
            EXPECT_EQ(widget->getFont(), c.font);
            EXPECT_EQ(widget->getBackgroundColor().hex(), "0000007F");
        }
        EXPECT_EQ(label("title")->getFont(), c.titleFont);
        EXPECT_EQ(label("label")->getFont(), c.font);
        ui->dismissScriptError();
    }
}

TEST_F(ErrorScreenTest, ALongTraceScrollsAndALaterFailureJoinsTheReport)
{
    startMeasured(800, 600);
    ui->showScriptError(failure(2));
    EXPECT_EQ(part("container"), nullptr);
    EXPECT_EQ(part("scrollarea"), nullptr);
    EXPECT_EQ(part("scrollbar"), nullptr);
    ASSERT_NE(part("label"), nullptr);
    EXPECT_EQ(part("label")->getParent(), part(""));
    const planar::Rectangle labelRect = part("label")->getRect();
    EXPECT_FLOAT_EQ(labelRect.x, 40.0f);
    EXPECT_FLOAT_EQ(labelRect.w, 720.0f);

    // A failure under the screen (the cursor's script, say) is logged and joins the report, which is now too long
    // for the label (yet within a report's bound); the screen shows it from the next frame on.
    log.clear();
    ui->showScriptError(failure(80));
    EXPECT_TRUE(log.lines().contains("[scripting] Scripting Error: " + failure(80)));
    EXPECT_EQ(ui->getScriptErrorMessage(), failure(80));
    EXPECT_TRUE(ui->getScriptErrorReport().contains("level1'"));
    EXPECT_TRUE(ui->getScriptErrorReport().contains("level79'"));
    EXPECT_EQ(part("container"), nullptr);
    ui->update(0.1f);
    lumenui::Object* container = part("container");
    lumenui::Object* scrollArea = part("scrollarea");
    lumenui::Object* scrollBar = part("scrollbar");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(scrollArea, nullptr);
    ASSERT_NE(scrollBar, nullptr);
    EXPECT_TRUE(sameRect(container->getRect(), labelRect));
    EXPECT_EQ(container->getParent(), part(""));
    EXPECT_EQ(scrollArea->getParent(), container);
    EXPECT_EQ(scrollBar->getParent(), container);
    EXPECT_EQ(part("label")->getParent(), scrollArea);
    EXPECT_GT(scrollArea->getHeight(), labelRect.h);
    EXPECT_EQ(part("label")->getSize(), scrollArea->getSize());
    EXPECT_TRUE(sameRect(scrollBar->getRect(), planar::Rectangle(labelRect.w, 0.0f, 8.0f, labelRect.h)));
    int screens = 0;
    for (lumenui::Object* child : ui->getRootObject()->getChildObjects())
    {
        screens += child->getName().startsWith(SCREEN) ? 1 : 0;
    }
    EXPECT_EQ(screens, 1);
}

TEST_F(ErrorScreenTest, AFrameOfThousandsOfFailuresKeepsTwentyReportsAndBuildsTheScreenOnce)
{
    start();
    // The words of the message are apart in the code, so that a report's context does not count as a report.
    run("for i = 1, 3000 do tarn.delayedCall(\"error('failure' .. ' number ' .. \" .. i .. \")\", 0) end");
    // The calls come due and queue their callbacks, which run and fail in the next frame.
    ui->update(0.1f);
    ASSERT_FALSE(ui->isScriptErrorScreenShown());
    const int builds = ui->getScriptErrorScreenBuilds();
    log.clear();
    ui->update(0.1f);
    ASSERT_TRUE(ui->isScriptErrorScreenShown());
    EXPECT_EQ(ui->getScriptErrorScreenBuilds(), builds + 1);
    int logged = 0;
    for (const stratum::String& line : log.lines())
    {
        logged += line.startsWith("[scripting] Scripting Error: ") ? 1 : 0;
    }
    EXPECT_EQ(logged, 3000);
    const auto reportsIn = [](const stratum::String& text)
    { return static_cast<int>(text.split("failure number ").size()) - 1; };
    EXPECT_EQ(reportsIn(ui->getScriptErrorReport()), UI::MAX_SCRIPT_ERROR_REPORTS);
    EXPECT_EQ(reportsIn(label("label")->getText()), 1);

    // The next frame shows the reports kept and counts the rest; later frames leave the screen as it is.
    ui->update(0.1f);
    EXPECT_EQ(ui->getScriptErrorScreenBuilds(), builds + 2);
    const stratum::String shown = label("label")->getText();
    EXPECT_EQ(reportsIn(shown), UI::MAX_SCRIPT_ERROR_REPORTS);
    EXPECT_TRUE(shown.endsWith("2980 more script errors, in the log.[/c]")) << shown;
    ui->update(0.1f);
    EXPECT_EQ(ui->getScriptErrorScreenBuilds(), builds + 2);
    // A new screen starts counting afresh.
    ui->dismissScriptError();
    ui->showScriptError("failure number 1");
    EXPECT_EQ(label("label")->getText(), "failure number 1");
}

TEST_F(ErrorScreenTest, ContinueResumesTheFrameAndQuitEndsTheMainLoop)
{
    start();
    window.setMouseDelegate(&tarn::eventDelegate);
    run("function ui.update() updates = (updates or 0) + 1 end");
    ui->update(0.1f);
    ASSERT_EQ(run("return updates"), "1");
    ui->showScriptError("broken");
    ui->update(0.1f);
    EXPECT_EQ(run("return updates"), "1");
    EXPECT_EQ(part("continue")->getClassName(), "TextImageButton");
    EXPECT_EQ(part("quit")->getClassName(), "TextImageButton");
    // The frame handles the click before its error-screen gate, so the game goes on in that same frame.
    clickOn(part("continue"));
    ui->update(0.1f);
    EXPECT_FALSE(ui->isScriptErrorScreenShown());
    EXPECT_EQ(run("return updates"), "2");
    ui->update(0.1f);
    EXPECT_EQ(run("return updates"), "3");

    QuitWindow quitWindow(800, 600);
    quitWindow.setMouseDelegate(&tarn::eventDelegate);
    ui->showScriptError("broken");
    clickOn(part("quit"));
    ui->update(0.1f);
    EXPECT_EQ(quitWindow.quits, 1);
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    // Even a script that broke tarn.endProgram cannot keep the player in.
    run("tarn.endProgram = nil");
    clickOn(part("quit"));
    ui->update(0.1f);
    EXPECT_EQ(quitWindow.quits, 2);
    quitWindow.setMouseDelegate(nullptr);
    window.setMouseDelegate(nullptr);
}

// A dataset file of the game may name its objects like the screen's parts: the screen is not built then, the
// failure stays in the log, the game's object stays as it was and the game goes on.
TEST_F(ErrorScreenTest, AGameObjectNamedLikeAPartLeavesTheFailureInTheLogAndTheGameGoesOn)
{
    const char* const names[] = {"tarn_ui_error_bg", "tarn_ui_error_bg/title", "tarn_ui_error_bg/continue"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        if (name != names[0])
        {
            TearDown();
            SetUp();
        }
        game.write("data/ui/ui.dts",
                   stratum::String("<Dataset>\n  <Object type=\"Container\" name=\"") + name + "\"/>\n</Dataset>\n");
        start();
        lumenui::Object* own = ui->getChapter()->tryGetObject(name);
        ASSERT_NE(own, nullptr);
        run("function ui.update() updates = (updates or 0) + 1 end");
        log.clear();
        EXPECT_NO_THROW(ui->showScriptError("broken"));
        EXPECT_FALSE(ui->isScriptErrorScreenShown());
        EXPECT_TRUE(log.lines().contains("[scripting] Scripting Error: broken"));
        EXPECT_TRUE(log.contains("The script error screen could not be built")) << log.all();
        EXPECT_NO_THROW(ui->update(0.1f));
        EXPECT_NO_THROW(ui->update(0.1f));
        EXPECT_EQ(run("return updates"), "2");
        EXPECT_EQ(ui->getChapter()->tryGetObject(name), own);
        EXPECT_FALSE(own->isRetired());
        // Nothing of the screen was left behind.
        for (const char* other : {"", "title", "label", "quit", "continue"})
        {
            const stratum::String part =
                other[0] == '\0' ? stratum::String(SCREEN) : SCREEN + ("/" + stratum::String(other));
            if (part != name)
            {
                EXPECT_EQ(ui->getChapter()->tryGetObject(part), nullptr) << part;
            }
        }
    }
}

// Each report keeps the first few kilobytes of its failure, so the label laid out every frame stays small however
// long the failures are; the log has them whole.
TEST_F(ErrorScreenTest, AReportKeepsAFewKilobytesOfEachFailureAndTheLogTheWhole)
{
    start();
    const stratum::String ascii = "broken: " + stratum::String(std::string(1000000, 'x'));
    // Two-byte characters after one byte: the bound falls inside a character, which stays out whole.
    stratum::String wide = "y";
    for (int i = 0; i < 5000; ++i)
    {
        wide += "\xC3\xA9";
    }
    struct Case
    {
        stratum::String message;
        int kept;
    };
    const Case cases[] = {{ascii, UI::MAX_SCRIPT_ERROR_REPORT_BYTES}, {wide, UI::MAX_SCRIPT_ERROR_REPORT_BYTES - 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kept);
        log.clear();
        ui->showScriptError(c.message);
        const stratum::String expected =
            stratum::String(c.message.substr(0, c.kept)) +
            stratum::format("... %d more bytes, in the log", static_cast<int>(c.message.size()) - c.kept);
        EXPECT_EQ(ui->getScriptErrorReport(), expected);
        ASSERT_NE(label("label"), nullptr);
        EXPECT_EQ(label("label")->getText(), expected);
        EXPECT_TRUE(log.lines().contains("[scripting] Scripting Error: " + c.message));
        ui->dismissScriptError();
    }
    // Reports joining a shown screen are cut the same way: twenty of a megabyte each make a label of twenty cut ones.
    ui->showScriptError(ascii);
    for (int i = 0; i < 30; ++i)
    {
        ui->showScriptError(ascii);
    }
    ui->update(0.1f);
    const std::size_t text = label("label")->getText().size();
    EXPECT_LT(text, static_cast<std::size_t>(UI::MAX_SCRIPT_ERROR_REPORTS * (UI::MAX_SCRIPT_ERROR_REPORT_BYTES + 64)));
    EXPECT_GT(text, static_cast<std::size_t>(UI::MAX_SCRIPT_ERROR_REPORTS * UI::MAX_SCRIPT_ERROR_REPORT_BYTES));
}

TEST_F(ErrorScreenTest, AScreenThatCannotHaveItsFontEndsInTheFatalBox)
{
    EXPECT_EXIT(
        {
            host::sys::setMessageBoxHook(
                [](const host::sys::BoxRequest& request)
                {
                    std::fprintf(stderr, "[box %s|%s]\n", request.title.c_str(), request.text.c_str());
                    return host::sys::BoxAnswer::Ok;
                });
            scrib::init();
            UI::setDebugFontMaker([] {});
            start();
            ui->showScriptError("broken");
        },
        ::testing::ExitedWithCode(1), "\\[box TARN ERROR!\\|.*no usable font 'debug'");
}

} // namespace
} // namespace tarn::test
