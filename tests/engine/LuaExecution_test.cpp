// Running code: environments, chunk descriptions, results, dotted-name queries, script files and folders.
#include <cmath>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tests/base/LogCapture.h"

#include "LuaFixture.h"
#include "base/hexception.h"

namespace tarn::test
{
namespace
{

class LuaExecutionTest : public LuaFixture
{
protected:
    void SetUp() override { start(); }
};

TEST_F(LuaExecutionTest, Environments)
{
    LuaInterface::execute(L, "intro = {}; intro.hall = {}; number = 5");
    struct Case
    {
        const char* environment;
        const char* where; // the expression that holds x afterwards, or "" when the run fails
    };
    const Case cases[] = {
        {"", "x"},
        {"intro", "intro.x"},
        {"intro.hall", "intro.hall.x"},
        {"intro.cellar", ""},
        {"nowhere", ""},
        {"nowhere.hall", ""},
        {"number", ""},
        {"number.hall", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.environment);
        LuaInterface::execute(L, "x = nil; intro.x = nil; intro.hall.x = nil");
        const int height = lua_gettop(L);
        auto e = failure("x = 1", c.environment);
        EXPECT_EQ(lua_gettop(L), height);
        if (*c.where == '\0')
        {
            ASSERT_TRUE(e);
            EXPECT_EQ(textOf(*e), stratum::String("Unable to find environment '") + c.environment + "'");
            EXPECT_EQ(e->getContext(), "string 'x = 1'");
            EXPECT_EQ(run("return tostring(x) .. tostring(intro.x) .. tostring(intro.hall.x)"), "nilnilnil");
            continue;
        }
        ASSERT_FALSE(e) << textOf(*e);
        EXPECT_EQ(run(stratum::String("return ") + c.where), "1");
        // Only the environment got x.
        EXPECT_EQ(run("return (x and 1 or 0) + (intro.x and 1 or 0) + (intro.hall.x and 1 or 0)"), "1");
    }
}

// The chunk description is the context of every failure: the chunk name, else the code cut after 199 bytes.
TEST_F(LuaExecutionTest, ChunkDescriptions)
{
    const std::string code199 = "x = = 1 --" + std::string(199 - 10, 'a');
    const std::string code250 = "x = = 1 --" + std::string(250 - 10, 'b');
    ASSERT_EQ(code199.size(), 199u);
    struct Case
    {
        std::string code;
        std::string chunkName;
        std::string context;
    };
    const Case cases[] = {
        {code199, "", "string '" + code199 + "'"},
        {code250, "", "string '" + code250.substr(0, 199) + "...'"},
        {code250, "data/intro/scene.lua", "data/intro/scene.lua"},
        {"\033Lua garbage", "", "pre-compiled code"},
    };
    for (const Case& c : cases)
    {
        auto e = failure(c.code, "", c.chunkName);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->getContext(), c.context);
        EXPECT_TRUE(textOf(*e).startsWith("Syntax Error: ")) << textOf(*e);
    }
    EXPECT_EQ(LuaInterface::describeChunk("", ""), "string ''");
}

TEST_F(LuaExecutionTest, SyntaxAndRuntimeErrors)
{
    auto e = failure("x = = 1");
    ASSERT_TRUE(e);
    EXPECT_EQ(textOf(*e), "Syntax Error: [string \"\"]:1: unexpected symbol near '='");

    e = failure("local a\nlocal b = nil + 1", "", "data/lib/broken.lua");
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).startsWith("[string \"data/lib/broken.lua\"]:2: attempt to perform arithmetic on a nil "
                                      "value\nstack traceback:\n"))
        << textOf(*e);
    EXPECT_EQ(e->getType(), "LuaError");
}

// A script that replaces or breaks debug.traceback cannot make error handling recurse: one report, with the
// library's own traceback.
TEST_F(LuaExecutionTest, ReplacedTracebackDoesNotRecurse)
{
    LuaInterface::execute(L, "debug.traceback = function(message) error('handler failed') end");
    auto e = failure("error('boom')");
    ASSERT_TRUE(e);
    const stratum::String text = textOf(*e);
    EXPECT_TRUE(text.startsWith("[string \"\"]:1: boom\nstack traceback:\n")) << text;
    EXPECT_FALSE(text.contains("handler failed"));
    EXPECT_EQ(text.split("stack traceback:").size(), 2u);
    LuaInterface::execute(L, "debug = nil");
    e = failure("error('boom')");
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).startsWith("[string \"\"]:1: boom\nstack traceback:\n"));
}

TEST_F(LuaExecutionTest, ExecuteAndGetResults)
{
    harray<stratum::String> results = {"stale"};
    EXPECT_EQ(LuaInterface::executeAndGetResults("return 1, 'a', nil", "", results), 3);
    EXPECT_EQ(results, harray<stratum::String>({"1", "a", "nil"}));
    EXPECT_EQ(LuaInterface::executeAndGetResults("x = 1", "", results), 0);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(lua_gettop(L), 0);
}

// Handlers get their arguments as values: any text arrives unchanged and numbers keep every bit, infinities and NaN
// included; a name that designates no function calls nothing.
TEST_F(LuaExecutionTest, CallFunctionPushesValuesAndLooksTheNameUp)
{
    LuaInterface::execute(L, "ui = {} function ui.keep(...) got = {...} return select('#', ...), 'done' end "
                             "intro = {hall = setmetatable({}, {__index = _G})} function intro.hall.OnUpdate(dt) "
                             "inHall = dt end");
    const double third = static_cast<double>(1.0f / 3.0f);
    const stratum::String tricky = "it's \"]] end os.exit() --\n";
    harray<stratum::String> results;
    ASSERT_TRUE(LuaInterface::callFunction(
        L, "ui.keep",
        {third, HUGE_VAL, std::nan(""), true, tricky, harray<stratum::String>{"a", "b"},
         harray<LuaInterface::Point>{{1.5, -2.0}}},
        &results));
    EXPECT_EQ(results, harray<stratum::String>({"7", "done"}));
    EXPECT_EQ(run("return got[1] == " + stratum::format("%.17g", third)), "true");
    EXPECT_EQ(run("return tostring(got[2] == math.huge) .. tostring(got[3] ~= got[3]) .. tostring(got[4])"),
              "truetruetrue");
    EXPECT_EQ(run("return got[5]"), tricky);
    EXPECT_EQ(run("return got[6][1] .. got[6][2] .. #got[6] .. got[7][1].x .. got[7][1].y .. #got[7]"), "ab21.5-21");
    EXPECT_EQ(lua_gettop(L), 0);

    // The scene's handlers are looked up in its table, which falls back to the globals.
    EXPECT_TRUE(LuaInterface::callFunction(L, "OnUpdate", {0.25}, nullptr, "intro.hall"));
    EXPECT_EQ(run("return 'dt=' .. inHall"), "dt=0.25");
    EXPECT_TRUE(LuaInterface::callFunction(L, "ui.keep", {}, nullptr, "intro.hall"));
    for (const char* name : {"ui.missing", "missing", "ui.keep.deeper", "got.x"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(LuaInterface::callFunction(L, name, {1.0}));
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaExecutionTest, CallFunctionFailuresCarryTheTracebackAndTheContext)
{
    LuaInterface::execute(L, "function broken() error('kaboom') end", "", "data/lib/broken.lua");
    for (const char* context : {"", "data/chapters/intro/scenes/hall.scene"})
    {
        SCOPED_TRACE(context);
        std::optional<_LuaError> failure;
        try
        {
            LuaInterface::callFunction(L, "broken", {}, nullptr, "", context);
        }
        catch (const _LuaError& e)
        {
            failure = e;
        }
        ASSERT_TRUE(failure);
        EXPECT_TRUE(textOf(*failure).startsWith("[string \"data/lib/broken.lua\"]:1: kaboom\nstack traceback:\n"))
            << textOf(*failure);
        EXPECT_EQ(failure->getContext(), *context != '\0' ? stratum::String(context) : "function 'broken'");
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_THROW(LuaInterface::callFunction(L, "OnUpdate", {}, nullptr, "nowhere"), _LuaError);
    EXPECT_EQ(lua_gettop(L), 0);
}

// Raises its first argument as the error value, as a library function may.
int raiseValue(lua_State* L)
{
    lua_settop(L, 1);
    return lua_error(L);
}

// Error values that are not strings become text by the library's tostring rules instead of ending the process.
TEST_F(LuaExecutionTest, NonStringErrorValuesBecomeText)
{
    lua_register(L, "raiseValue", raiseValue);
    struct Case
    {
        const char* code;
        const char* text; // prefix of the error text
    };
    const Case cases[] = {
        {"raiseValue({})", "table: 0x"},
        {"raiseValue(nil)", "nil"},
        {"raiseValue(true)", "true"},
        {"raiseValue(setmetatable({}, {__tostring = function() return 'named error' end}))", "named error"},
        {"raiseValue(setmetatable({}, {__tostring = function() error('no name') end}))", "table: 0x"},
        {"return nil + 1", "[string \"\"]:1: attempt to perform arithmetic"},
    };
    for (const Case& c : cases)
    {
        const int height = lua_gettop(L);
        try
        {
            LuaInterface::executeWithResults(L, c.code);
            ADD_FAILURE() << c.code << " did not fail";
        }
        catch (const _LuaError& e)
        {
            EXPECT_TRUE(textOf(e).startsWith(c.text)) << textOf(e);
            EXPECT_EQ(e.getContext(), stratum::String("string '") + c.code + "'");
        }
        EXPECT_EQ(lua_gettop(L), height);
    }
    // execute reports the same values as the library's internal error text.
    auto e = failure("raiseValue({})");
    ASSERT_TRUE(e);
    EXPECT_EQ(textOf(*e), "Lua Internal Error");
}

TEST_F(LuaExecutionTest, ExecuteWithResultsLeavesResultsOverTheHandler)
{
    ASSERT_EQ(LuaInterface::executeWithResults(L, "return 7, 8"), 2);
    ASSERT_EQ(lua_gettop(L), 4);
    EXPECT_TRUE(lua_istable(L, 1));
    EXPECT_TRUE(lua_isfunction(L, 2));
    EXPECT_EQ(lua_tonumber(L, 3), 7);
    EXPECT_EQ(lua_tonumber(L, 4), 8);
    lua_settop(L, 0);
}

TEST_F(LuaExecutionTest, DottedNameQueries)
{
    LuaInterface::execute(L, "ui.OnPointerPressed = function() end; number = 3; text = 'abc'; chapter = {scene = {}}");
    EXPECT_TRUE(LuaInterface::isFunction("ui.OnPointerPressed"));
    EXPECT_FALSE(LuaInterface::isFunction("ui.OnX"));
    EXPECT_TRUE(LuaInterface::isFunction("print"));
    EXPECT_TRUE(LuaInterface::isFunction("ui.print")); // through the metatable of ui
    EXPECT_TRUE(LuaInterface::symbolExists("number"));
    EXPECT_FALSE(LuaInterface::symbolExists("missing"));
    EXPECT_TRUE(LuaInterface::isTable(L, "chapter.scene"));
    EXPECT_FALSE(LuaInterface::isTable(L, "chapter.scene.OnX"));
    EXPECT_EQ(LuaInterface::getGlobalString("number"), "3");
    EXPECT_EQ(LuaInterface::getGlobalString("text"), "abc");

    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case failures[] = {
        {"missing.scene.OnX", "lua symbol not found: 'missing.scene.OnX', failed at 'scene'"},
        {"number.x", "lua symbol not found: 'number.x', failed at 'x'"},
        {"chapter.scene.OnX.y", "lua symbol not found: 'chapter.scene.OnX.y', failed at 'y'"},
    };
    for (const Case& c : failures)
    {
        // An optional handler behind a non-table is none; the other queries say why the name leads nowhere.
        EXPECT_FALSE(LuaInterface::isFunction(c.name)) << c.name;
        try
        {
            LuaInterface::symbolExists(c.name);
            ADD_FAILURE() << c.name;
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().endsWith(c.message)) << e.getMessage();
        }
    }
    try
    {
        LuaInterface::getGlobalString("chapter");
        ADD_FAILURE();
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().endsWith(
            "getGlobalString: unable to fetch global lua string object 'chapter', object is not a string"));
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

// A failing __index (a "strict" globals table) makes the query throw instead of raising outside a protected call;
// the handler questions (isFunction, callFunction) answer "none" instead, with one warning per name.
TEST_F(LuaExecutionTest, QueriesThroughFailingMetamethodsThrow)
{
    LuaInterface::execute(L, "setmetatable(_G, {__index = function(t, k) error('undeclared ' .. k, 2) end}) "
                             "intro = {hall = setmetatable({}, {__index = _G})}");
    EXPECT_THROW(LuaInterface::symbolExists("ui.OnUndeclared"), _LuaError);
    {
        tarn::test::LogCapture log;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(LuaInterface::isFunction("ui.OnUndeclared"));
            EXPECT_FALSE(LuaInterface::callFunction(L, "OnUpdate", {0.5}, nullptr, "intro.hall"));
            EXPECT_FALSE(LuaInterface::callFunction(L, "ui.OnUndeclared.x"));
        }
        ASSERT_EQ(log.lines().size(), 3u) << log.lines().joined("\n");
        EXPECT_TRUE(log.lines()[0].startsWith("[tarn] WARNING: The handler 'ui.OnUndeclared' is taken as not defined: "
                                              "its look-up failed: "))
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("undeclared OnUndeclared"), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(log.lines()[1].startsWith("[tarn] WARNING: The handler 'intro.hall:OnUpdate' is taken as not "
                                              "defined"))
            << log.lines()[1];
        EXPECT_TRUE(log.lines()[2].startsWith("[tarn] WARNING: The handler 'ui.OnUndeclared.x' is taken as not defined"))
            << log.lines()[2];
    }
    EXPECT_EQ(lua_gettop(L), 0);
    auto e = failure("x = 1", "undeclaredEnvironment");
    ASSERT_TRUE(e);
    EXPECT_EQ(textOf(*e), "Unable to find environment 'undeclaredEnvironment'");
}

// A termination signal interrupts the next Lua code, a handler question's __index too: that question answers "none"
// with no warning (the stop is under way, no script erred), and a later failing look-up of the name is still told.
TEST_F(LuaExecutionTest, AnInterruptedHandlerQuestionAnswersNoneWithoutAWarning)
{
    LuaInterface::execute(L, "setmetatable(_G, {__index = function(t, k) error('undeclared ' .. k, 2) end})");
    tarn::test::LogCapture log;
    LuaInterface::interruptScript();
    EXPECT_FALSE(LuaInterface::isFunction("ui.OnWindowSizeChanged"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().joined("\n");
    LuaInterface::clearInterruption();
    EXPECT_FALSE(LuaInterface::isFunction("ui.OnWindowSizeChanged"));
    ASSERT_EQ(log.lines().size(), 1u) << log.lines().joined("\n");
    EXPECT_NE(log.lines()[0].find("its look-up failed: "), std::string::npos) << log.lines()[0];
    EXPECT_EQ(lua_gettop(L), 0);
}

// A termination request lets the script running as it comes finish (a handler question through a scripted __index, a
// short loop, the collector) with nothing in the log, since the frame takes the request; a script that runs on is
// interrupted, whatever it calls and in whichever coroutine it runs. Each runaway gives up by itself after 30 s of
// processor time, so a missed interruption fails instead of hanging.
TEST_F(LuaExecutionTest, ATerminationRequestInterruptsOnlyAScriptThatRunsAway)
{
    LuaInterface::execute(L, "setmetatable(_G, {__index = function(t, k) return rawget(t, k) end}) "
                             "setmetatable({}, {__gc = function() end})");
    tarn::test::LogCapture log;
    LuaInterface::interruptRunawayScript();
    EXPECT_EQ(run("local n = 0 for i = 1, 1000 do n = n + i end collectgarbage() "
                  "for i = 1, 2000 do local s = string.rep('x', 1000) end return tostring(n)"),
              "500500");
    EXPECT_FALSE(LuaInterface::isFunction("ui.OnWindowSizeChanged"));
    EXPECT_TRUE(log.lines().empty()) << log.lines().joined("\n");
    LuaInterface::clearInterruption();

    // The request comes where the script calls requestStop, as a signal would while it runs there.
    lua_register(L, "requestStop", [](lua_State*) {
        LuaInterface::interruptRunawayScript();
        return 0;
    });
    LuaInterface::execute(L, "function runAway(work) requestStop() local t = os.clock() "
                             "while os.clock() - t < 30 do work() end error('ran on', 0) end");
    struct Case
    {
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"instructions", "runAway(function() end)"},
        {"long C calls", "runAway(function() local s = string.rep('x', 100000) end)"},
        {"a coroutine", "local ok, e = coroutine.resume(coroutine.create(function() runAway(function() end) end)) "
                        "error(e, 0)"},
        {"a coroutine's coroutine",
         "local ok, e = coroutine.resume(coroutine.create(function() "
         "local ok, e = coroutine.resume(coroutine.create(function() runAway(function() end) end)) return e end)) "
         "error(e, 0)"},
        {"a wrapped coroutine", "coroutine.wrap(function() runAway(function() end) end)()"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto e = failure(c.code);
        ASSERT_TRUE(e);
        EXPECT_NE(textOf(*e).find("interrupted"), std::string::npos) << textOf(*e);
        EXPECT_EQ(lua_gettop(L), 0);
        LuaInterface::clearInterruption();
    }
}

TEST_F(LuaExecutionTest, ReadScriptFile)
{
    // A zero byte is read with the rest: loading the text is then a syntax error naming the file, not a script that
    // silently ends at it.
    data.write("data/a.lua", std::string("x = 1\0y = 2", 11));
    stratum::String text;
    LuaInterface::readScriptFile("data/a.lua", text);
    EXPECT_EQ(static_cast<const std::string&>(text), std::string("x = 1\0y = 2", 11));
    try
    {
        LuaInterface::execute(L, text, "", "data/a.lua");
        ADD_FAILURE() << "a script holding a zero byte ran";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_NE(e.getMessage().find("data/a.lua"), -1) << e.getMessage();
    }
    EXPECT_EQ(run("return tostring(x)"), "nil");
    try
    {
        LuaInterface::readScriptFile("data/missing.lua", text);
        ADD_FAILURE();
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().endsWith("Lua file 'data/missing.lua' not found")) << e.getMessage();
    }
}

class TimingController : public LuaInterface::Controller
{
public:
    bool isDebugMode() const override { return false; }
    bool isDeveloperMode() const override { return developer; }
    void setLuaCallStart(unsigned int) override { ++starts; }
    void addLuaTime() override { ++added; }

    bool developer = false;
    int starts = 0;
    int added = 0;
};

TEST_F(LuaExecutionTest, DeveloperModeTimesEveryCall)
{
    TimingController controller;
    LuaInterface::setController(&controller);
    LuaInterface::execute(L, "x = 1");
    EXPECT_EQ(controller.starts, 0);
    EXPECT_EQ(controller.added, 1);
    controller.developer = true;
    LuaInterface::execute(L, "x = 1");
    EXPECT_THROW(LuaInterface::execute(L, "error('x')"), _LuaError);
    LuaInterface::setController(nullptr);
    EXPECT_EQ(controller.starts, 2);
    EXPECT_EQ(controller.added, 3);
}

// The script library folder runs at start: a folder's scripts sorted by lower-cased name, then its sub-folders,
// depth first; other files are ignored.
class LuaScriptFolderTest : public LuaFixture
{
};

TEST_F(LuaScriptFolderTest, LibraryFolderRunsSortedDepthFirst)
{
    const char* scripts[] = {"data/lib/B.lua", "data/lib/a.lua", "data/lib/z.lua", "data/lib/sub/c.lua",
                             "data/lib/sub/deeper/d.lua", "data/lib/after/e.lua", "data/lib/A2.lua",
                             "data/lib/A.lua"};
    for (const char* path : scripts)
    {
        data.write(path, stratum::format("order = (order or '') .. '%s '", path + 9));
    }
    data.write("data/lib/notes.txt", "this is not lua");
    data.write("data/lib/sub/readme.md", "nor this");
    start();
    // Names that differ only in case both run, in listing order.
    EXPECT_EQ(run("return order"), "A.lua a.lua A2.lua B.lua z.lua after/e.lua sub/c.lua sub/deeper/d.lua ");
    harray<stratum::String> loading;
    for (const stratum::String& line : LogCapture::lines())
    {
        if (line.startsWith("[tarn] loading "))
        {
            loading.add(line);
        }
    }
    ASSERT_EQ(loading.size(), 9u);
    EXPECT_EQ(loading[0], "[tarn] loading scripts from data/lib");
    EXPECT_EQ(loading[1], "[tarn] loading data/lib/A.lua");
    EXPECT_EQ(loading[8], "[tarn] loading data/lib/sub/deeper/d.lua");
}

// Links to folders are not followed: "a -> ." and "b -> ." made the walk run the library again at every level
// until the kernel's link limit, tens of thousands of times. A folder too deep is left out with an error.
TEST_F(LuaScriptFolderTest, LinkedFoldersAreNotWalkedAndDepthIsBounded)
{
    data.write("data/lib/count.lua", "runs = (runs or 0) + 1");
    std::filesystem::create_directory_symlink(".", data.path("data/lib/a"));
    std::filesystem::create_directory_symlink("..", data.path("data/lib/b"));
    std::string deep = "data/lib";
    for (int level = 1; level <= LuaInterface::MAX_SCRIPT_FOLDER_DEPTH + 1; ++level)
    {
        deep += "/d";
        data.write(deep + "/level.lua", stratum::format("deepest = %d", level));
    }
    start();
    EXPECT_EQ(run("return runs"), "1");
    EXPECT_EQ(run("return deepest"), std::to_string(LuaInterface::MAX_SCRIPT_FOLDER_DEPTH));
    harray<stratum::String> reports;
    for (const stratum::String& line : LogCapture::lines())
    {
        if (line.contains("WARNING") || line.contains("ERROR"))
        {
            reports.add(line);
        }
    }
    EXPECT_EQ(reports, harray<stratum::String>(
                           {"[tarn] WARNING: Script folder 'data/lib/a' is a link to a folder; links are not followed",
                            "[tarn] WARNING: Script folder 'data/lib/b' is a link to a folder; links are not followed",
                            stratum::format("[tarn] ERROR: Script folder '%s' lies more than %d folders below "
                                            "'data/lib/' and is not read",
                                            deep.c_str(), LuaInterface::MAX_SCRIPT_FOLDER_DEPTH)}));
}

// A failing library script logs its report and ends the process through the "Scripting Error!" box.
TEST_F(LuaScriptFolderTest, FailingLibraryScriptIsFatal)
{
    data.write("data/lib/broken.lua", "local x = nil + 1");
    EXPECT_EXIT(
        {
            writeBoxesToStderr();
            start();
        },
        ::testing::ExitedWithCode(1),
        "box: Scripting Error! \\| <data/lib/broken.lua>:1: attempt to perform arithmetic on a nil value");
}

} // namespace
} // namespace tarn::test
