// The console's log capture, evaluation, history and entry limits over a small game in debug mode.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "base/hexception.h"
#include "base/hlog.h"
#include "debug/DebugUI_Console.h"
#include "engine/Config.h"
#include "engine/tarnUtil.h"
#include "tests/engine/GameFixture.h"

namespace tarn::test
{
namespace
{

// Fixture for a console running on a started game. The console pointer stays null until a test
// calls startConsole, so each test calls that first. Output is checked at two stages:
// getPendingLines holds what was queued by submit, evaluate and the log callback, while getLines
// holds the entries that addLine put into the view.
class ConsoleTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // The console writes its history to console.txt under this folder, so every test gets an
        // empty temporary one. The slash is part of the value.
        tarn::userFolder = user.path() + "/";
    }

    void TearDown() override
    {
        // Detach the logger before the console is destroyed, so that lines logged during the rest
        // of the teardown are not sent to a console that is gone.
        stratum::Log::setCallback(nullptr);
        console.reset();
        GameFixture::TearDown();
        // The folder is a global: left set, it would carry this test's temporary path into the
        // next test.
        tarn::userFolder = "";
    }

    // Starts the game in debug mode with "intro.hall" active; target "pc" or "mobile".
    void startConsole(const char* target = "pc", const char* debugMode = "1")
    {
        // Both settings are in place before the game starts and the console is built.
        tarn::config["debug_mode"] = debugMode;
        tarn::config["target"] = target;
        start();
        console = std::make_unique<DebugUI_Console>();
    }

    // What evaluating the command queues for the log view.
    harray<stratum::String> evaluated(const stratum::String& command)
    {
        // A new console has an empty queue, and evaluate is called directly instead of through
        // submit, so the result holds this command's output without an echo. The Lua state is
        // shared, though: what one command assigns is there for the next call.
        DebugUI_Console fresh;
        fresh.evaluate(command);
        return fresh.getPendingLines();
    }

    // Fills the log view one entry past the limit, starting with a multi-line entry (one entry all the same).
    void expectLimit(int limit)
    {
        console->addLine("first\nresult");
        // With the first entry this makes limit + 1, so exactly one has to go. For a limit of 40,
        // "first\nresult" drops out and indices 0 to 39 hold "entry 1" to "entry 40".
        for (int i = 1; i <= limit; ++i)
        {
            console->addLine(stratum::format("entry %d", i));
        }
        // Checked as an assertion because the lines below index up to limit - 1.
        ASSERT_EQ(console->getLines().size(), limit);
        EXPECT_EQ(console->getLines()[0], "entry 1");
        EXPECT_EQ(console->getLines()[limit - 1], stratum::format("entry %d", limit));
    }

    TempFolder user;
    std::unique_ptr<DebugUI_Console> console;
};

TEST_F(ConsoleTest, ResultsArePrintedInTheColourOfTheirType)
{
    startConsole();
    lua_State* L = LuaInterface::mainState;
    // Evaluation must leave the Lua stack as it found it, whether a command gives no result, one,
    // several or nil. The height is compared after each case.
    const int top = lua_gettop(L);
    struct Case
    {
        const char* command;
        std::vector<const char*> printed;
    };
    // A string that reads as a number, such as '12', gets the number colour and not the string
    // colour. A nil result and a call without results both print nothing.
    const Case cases[] = {
        {"1+1", {"[c:FFCC00][b]2[/b][/c]"}},
        {"'abc'", {"[c:FF5FFF][b]abc[/b][/c]"}},
        {"'12'", {"[c:FFCC00][b]12[/b][/c]"}},
        {"true", {"[c:7FFF00][b]true[/b][/c]"}},
        {"1 > 2", {"[c:7FFF00][b]false[/b][/c]"}},
        {"nil", {}},
        {"(function() end)()", {}},
        // The hall scene's script counts its activations in the scene's own environment.
        {"activations", {"[c:FFCC00][b]1[/b][/c]"}},
        // Not an expression: run as a statement, each result in yellow.
        {"return 7, 'x'", {"[c:FFFF00]7[/c]", "[c:FFFF00]x[/c]"}},
        {"local y = 3", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        harray<stratum::String> printed = evaluated(c.command);
        // A wrong count ends the test here, before the loop indexes the expected texts.
        ASSERT_EQ(printed.size(), static_cast<int>(c.printed.size()));
        for (int i = 0; i < printed.size(); ++i)
        {
            EXPECT_EQ(printed[i], c.printed[i]);
        }
        EXPECT_EQ(lua_gettop(L), top);
    }
}

TEST_F(ConsoleTest, OtherValuesArePrintedInWhite)
{
    startConsole();
    // A function, a table and a coroutine. Lua's text for such values usually holds an address
    // that differs from run to run, so the test checks the colour prefix and not the whole line.
    for (const char* command : {"print", "{1, 2}", "coroutine.create(function() end)"})
    {
        SCOPED_TRACE(command);
        harray<stratum::String> printed = evaluated(command);
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed[0].startsWith("[c:FFFFFF][b]")) << printed[0];
        // Longer than the bare tags means that some text stands between them.
        EXPECT_GT(printed[0].size(), stratum::String("[c:FFFFFF][b][/b][/c]").size()) << printed[0];
    }
}

TEST_F(ConsoleTest, AnAssignmentRunsAsAStatementInTheSceneEnvironment)
{
    startConsole();
    // The two calls use different consoles, so the 5 can only have survived in the Lua
    // environment.
    EXPECT_TRUE(evaluated("x = 5").empty());
    EXPECT_EQ(evaluated("x"), harray<stratum::String>({"[c:FFCC00][b]5[/b][/c]"}));
    // The scene's environment got it, not the globals.
    EXPECT_EQ(run("return intro.hall.x"), "5");
    // An assignment that leaked into the globals would give "5" here.
    EXPECT_EQ(run("return x"), "nil");
}

TEST_F(ConsoleTest, FailuresArePrintedInRedWithoutSquareBrackets)
{
    startConsole();
    struct Case
    {
        const char* command;
        const char* expected;
    };
    const Case cases[] = {
        {"1 +", "Syntax Error: "},
        {"undefinedFunction()", "attempt to call"},
        {"error('[c:00FF00]green')", "<c:00FF00>green"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        harray<stratum::String> printed = evaluated(c.command);
        ASSERT_EQ(printed.size(), 1);
        const stratum::String& line = printed[0];
        ASSERT_TRUE(line.startsWith("[c:FF3F00][b]")) << line;
        ASSERT_TRUE(line.endsWith("[/b][/c]")) << line;
        // Cuts off the wrapper: "[c:FF3F00][b]" is 10 + 3 = 13 characters and "[/b][/c]" is 4 + 4
        // = 8. A line of 50 characters leaves a message of 29.
        const stratum::String message = line.substring(13, static_cast<int>(line.size()) - 13 - 8);
        EXPECT_NE(message.find(c.expected), stratum::String::npos) << message;
        EXPECT_EQ(message.find('['), stratum::String::npos) << message;
        EXPECT_EQ(message.find(']'), stratum::String::npos) << message;
        // The first two commands contain no bracket themselves, so the '<' comes from Lua's own
        // text, such as the [string "..."] name it gives a chunk.
        EXPECT_NE(message.find('<'), stratum::String::npos) << message;
    }
}

// The log view lays its lines out every frame: a long failure or log line keeps a report's bound there, and the log
// has it whole.
TEST_F(ConsoleTest, ALongFailureOrLogLineKeepsAReportsBoundInTheView)
{
    startConsole();
    // The extra 64 bytes leave room for what is put around the shortened report, such as the 13 +
    // 8 bytes of colour tags.
    const std::size_t bound = UI::MAX_SCRIPT_ERROR_REPORT_BYTES + 64;
    // Emptied so that the text found below must come from this evaluation.
    log.clear();
    // Level 0 keeps Lua from adding a position, so the message is exactly 100000 characters.
    harray<stratum::String> printed = evaluated("error(string.rep('x', 100000), 0)");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_LT(printed[0].size(), bound);
    EXPECT_TRUE(printed[0].contains(" more bytes, in the log")) << printed[0].substr(printed[0].size() - 80);
    EXPECT_TRUE(log.contains("console", std::string(100000, 'x').c_str()));

    // onLogMessage is static and delivers to the console made last, so this one receives the line
    // even though the fixture's console still exists.
    DebugUI_Console capture;
    DebugUI_Console::onLogMessage("scripting", "Scripting Error: " + stratum::String(std::string(100000, 'y')));
    ASSERT_EQ(capture.getPendingLines().size(), 1);
    EXPECT_LT(capture.getPendingLines()[0].size(), bound);
}

TEST_F(ConsoleTest, ACommandIsEchoedRecordedAndEvaluatedAtTheNextUpdate)
{
    startConsole();
    console->submit("1+1");
    EXPECT_EQ(console->getCommand(), "1+1");
    // submit only stores the command and queues its echo; the result has to wait for update.
    EXPECT_EQ(console->getPendingLines(), harray<stratum::String>({"[c:CCFF00][b]>>> 1+1[/b][/c]"}));
    console->update(0.0f);
    EXPECT_EQ(console->getCommand(), "");
    EXPECT_EQ(console->getPendingLines(),
              harray<stratum::String>({"[c:CCFF00][b]>>> 1+1[/b][/c]", "[c:FFCC00][b]2[/b][/c]"}));
    // Evaluated once only.
    console->update(0.0f);
    // The first update cleared the stored command, so the second has nothing to run and the queue
    // stays at two lines.
    EXPECT_EQ(console->getPendingLines().size(), 2);
}

TEST_F(ConsoleTest, AnEchoCannotColourTheLog)
{
    startConsole();
    console->submit("'[c:FF0000]red[/c]'");
    // Square brackets in the typed text become angle brackets, so only the console's own tags are
    // left to be read as markup.
    EXPECT_EQ(console->getPendingLines()[0], "[c:CCFF00][b]>>> '<c:FF0000>red</c>'[/b][/c]");
}

TEST_F(ConsoleTest, ABlankCommandIsNeitherEchoedRecordedNorEvaluated)
{
    startConsole();
    console->submit("   ");
    EXPECT_TRUE(console->getPendingLines().empty());
    EXPECT_TRUE(console->getHistory().empty());
    EXPECT_EQ(console->getCommand(), "");
    // A blank command does not even create the history file.
    EXPECT_FALSE(user.exists("console.txt"));
}

TEST_F(ConsoleTest, ARepeatedCommandIsRecordedOnceButWrittenTwice)
{
    startConsole();
    console->submit("a = 1");
    console->submit("a = 1");
    console->submit("b");
    // The list in memory skips a command equal to the one before it, while the file gets a line
    // for every submit. The file is written at once: no update has run here.
    EXPECT_EQ(console->getHistory(), harray<stratum::String>({"a = 1", "b"}));
    EXPECT_EQ(user.read("console.txt"), "a = 1\na = 1\nb\n");
}

// A history file that cannot be appended to (here a folder in its place) is logged; the command still runs.
TEST_F(ConsoleTest, AHistoryFileThatCannotBeOpenedIsLoggedAndTheCommandStillRuns)
{
    startConsole();
    // A folder of that name makes opening the file for appending fail.
    user.makeFolder("console.txt");
    EXPECT_NO_THROW(console->submit("x = 1"));
    EXPECT_EQ(console->getCommand(), "x = 1");
    EXPECT_EQ(console->getHistory(), harray<stratum::String>({"x = 1"}));
    EXPECT_EQ(console->getPendingLines(), harray<stratum::String>({"[c:CCFF00][b]>>> x = 1[/b][/c]"}));
    bool logged = false;
    for (const stratum::String& line : LogCapture::lines())
    {
        logged = logged || (line.startsWith("[DebugUI] ERROR: The command was not added to the history file: ") &&
                            line.contains("console.txt") && line.contains("System error: "));
    }
    EXPECT_TRUE(logged) << LogCapture::lines().joined("\n");
}

TEST_F(ConsoleTest, TheHistoryFileKeepsItsLastNinetyNineCommands)
{
    // The newest 99 of 150 commands start at 150 - 99 + 1 = 52, hence cmd52 at index 0 and cmd150
    // at index 98.
    stratum::String text;
    for (int i = 1; i <= 150; ++i)
    {
        text += stratum::format("cmd%d\n", i);
    }
    user.write("console.txt", text);
    startConsole();
    console->loadHistory();
    const harray<stratum::String>& history = console->getHistory();
    ASSERT_EQ(history.size(), 99);
    EXPECT_EQ(history[0], "cmd52");
    EXPECT_EQ(history[98], "cmd150");
    // Read once: a later change of the file is not read again.
    user.write("console.txt", "other\n");
    console->loadHistory();
    EXPECT_EQ(console->getHistory().size(), 99);
}

TEST_F(ConsoleTest, HistoryLinesLoseTheirCarriageReturnsAndAMissingFileLeavesItEmpty)
{
    startConsole();
    console->loadHistory();
    EXPECT_TRUE(console->getHistory().empty());

    // A separate console, because the fixture's has already made its load.
    DebugUI_Console other;
    user.write("console.txt", "one\r\ntwo\r\n");
    other.loadHistory();
    // The line break at the end of the file does not add an empty third entry.
    EXPECT_EQ(other.getHistory(), harray<stratum::String>({"one", "two"}));
}

TEST_F(ConsoleTest, BrowsingWalksTheHistoryBothWaysAndWrapsAround)
{
    startConsole();
    stratum::String entry = "untouched";
    // With no history, browsing reports false and leaves the caller's text alone.
    EXPECT_FALSE(console->browseHistory(-1, entry));
    EXPECT_EQ(entry, "untouched");

    struct Case
    {
        std::vector<int> steps;
        std::vector<const char*> shown;
    };
    // A step of -1 goes to an older command and +1 to a newer one. Browsing starts beyond the
    // newest, so the first -1 shows "three" and the first +1 wraps to "one". In the second case
    // the fourth -1 steps back from "one" and wraps to "three".
    const Case cases[] = {
        {{-1, -1, +1}, {"three", "two", "three"}},
        {{-1, -1, -1, -1}, {"three", "two", "one", "three"}},
        {{+1, +1}, {"one", "two"}},
        {{-1, +1, -1}, {"three", "one", "three"}},
    };
    for (const Case& c : cases)
    {
        DebugUI_Console browsing;
        for (const char* command : {"one", "two", "three"})
        {
            browsing.submit(command);
        }
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << "case starting " << c.shown[0] << ", step " << i);
            ASSERT_TRUE(browsing.browseHistory(c.steps[i], entry));
            EXPECT_EQ(entry, c.shown[i]);
        }
    }
}

TEST_F(ConsoleTest, ACommandRestartsBrowsingFromTheNewest)
{
    startConsole();
    stratum::String entry;
    console->submit("one");
    console->submit("two");
    console->browseHistory(-1, entry);
    console->browseHistory(-1, entry);
    EXPECT_EQ(entry, "one");
    console->submit("three");
    console->browseHistory(-1, entry);
    EXPECT_EQ(entry, "three");
}

TEST_F(ConsoleTest, LogLinesAreTakenExceptWarningsAndDebugLinesOfOtherTagsThanScripting)
{
    startConsole();
    struct Case
    {
        const char* tag;
        const char* text;
        bool taken;
    };
    // The level counts only at the start of the text, so "A WARNING: inside" is taken. Errors and
    // plain lines are taken from a tag other than scripting too.
    const Case cases[] = {
        {"scripting", "WARNING: careful", true},
        {"scripting", "DEBUG: detail", true},
        {"tarn", "WARNING: careful", false},
        {"lua", "DEBUG: detail", false},
        {"tarn", "ERROR: broken", true},
        {"tarn", "plain text", true},
        {"tarn", "A WARNING: inside", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(stratum::String(c.tag) + " " + c.text);
        DebugUI_Console capture;
        DebugUI_Console::onLogMessage(c.tag, c.text);
        EXPECT_EQ(capture.getPendingLines(),
                  c.taken ? harray<stratum::String>({stratum::String("[") + c.tag + "] " + c.text})
                          : harray<stratum::String>());
    }
}

TEST_F(ConsoleTest, TheLoggerFeedsTheConsoleFromEveryThread)
{
    startConsole();
    stratum::Log::setCallback(DebugUI_Console::onLogMessage);
    // 4 x 150 = 600 lines, well over the 100 that may stay pending, so trimming happens while
    // several threads write.
    const int threadCount = 4;
    const int linesPerThread = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [t]()
            {
                for (int i = 0; i < linesPerThread; ++i)
                {
                    stratum::Log::writeFormatted("worker", "%d %d", t, i);
                }
            });
    }
    // The main thread reads and drains meanwhile.
    for (int i = 0; i < 200; ++i)
    {
        // The returned copy is not used: the call is there to read the queue while the workers add
        // to it.
        console->getPendingLines();
        console->update(0.0f);
    }
    for (std::thread& thread : threads)
    {
        // All writers must have finished before the callback is removed and the queue is counted.
        thread.join();
    }
    stratum::Log::setCallback(nullptr);
    const harray<stratum::String> pending = console->getPendingLines();
    // Closed, the console keeps only what its view could show.
    ASSERT_EQ(pending.size(), 100);
    for (const stratum::String& line : pending)
    {
        // The order between threads is not fixed, so only the tag is checked.
        EXPECT_TRUE(line.startsWith("[worker] ")) << line;
    }
}

TEST_F(ConsoleTest, TaggedLogLinesShowTheirTagInItsOwnColour)
{
    startConsole();
    struct Case
    {
        const char* line;
        const char* shown;
    };
    // The tag ends at the first "]", so a later one stays in the text. A result line that opens
    // with a colour tag is not mistaken for a tagged log line and passes unchanged.
    const Case cases[] = {
        {"[scripting] hello", "[c:7FFF00]scripting:[/c] hello"},
        {"[lua] panic", "[c:00FFFF]lua:[/c] panic"},
        {"[tarn] a ] b", "[c:FF0000]tarn:[/c] a ] b"},
        // Bytes above 127 count as negative: the sum is -292, taken as unsigned.
        {"[\xC3\xA9] x", "[c:00FF00]\xC3\xA9:[/c] x"},
        {"[c:FFCC00][b]2[/b][/c]", "[c:FFCC00][b]2[/b][/c]"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        DebugUI_Console view;
        view.addLine(c.line);
        ASSERT_EQ(view.getLines().size(), 1);
        EXPECT_EQ(view.getLines()[0], c.shown);
    }
}

TEST_F(ConsoleTest, ThePcLogViewKeepsItsNewestHundredEntries)
{
    startConsole("pc");
    expectLimit(100);
}

TEST_F(ConsoleTest, TheMobileLogViewKeepsItsNewestFortyEntries)
{
    startConsole("mobile");
    expectLimit(40);
}

TEST_F(ConsoleTest, OutsideDebugModeNoEntryEntersTheLogView)
{
    startConsole("pc", "0");
    // addLine itself refuses the entry, so nothing has to be filtered when the view is drawn.
    console->addLine("[tarn] hello");
    EXPECT_TRUE(console->getLines().empty());
}

TEST(ConsoleKeys, OnlyTheEditingKeysPassThrough)
{
    // The codes do not form a range: 35, 36 and 39 pass, but 37, 38 and 40 must not.
    for (int key : {8, 16, 17, 35, 36, 39, 46, 162, 163})
    {
        EXPECT_TRUE(DebugUI_Console::isPassThroughKey(key)) << key;
    }
    // Left, Up, Down, Return, Tab, Escape, letters.
    for (int key : {37, 38, 40, 13, 9, 27, 65, 0})
    {
        EXPECT_FALSE(DebugUI_Console::isPassThroughKey(key)) << key;
    }
}

} // namespace
} // namespace tarn::test
