// Script errors and warnings: the texts of error and warning, the report transform, and the error boundary.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "LuaFixture.h"
#include "base/hexception.h"
#include "engine/lua/LuaCppFunction.h"

namespace tarn::test
{
namespace
{

class LuaErrorsTest : public LuaFixture
{
protected:
    void SetUp() override { start(); }
};

TEST_F(LuaErrorsTest, ErrorTexts)
{
    struct Case
    {
        const char* code;
        const char* text; // after the position, before the traceback
    };
    const Case cases[] = {
        {"error()", "Unknown error occured!\n(error() called without an argument)"},
        {"error({})", "$table$ argument provided to 'error()'"},
        {"error(nil)", "Unknown error occured!\n(error() called with 'nil' argument)"},
        {"error(false)", "Unknown error occured!\n(error() called with 'boolean' argument)"},
        {"error(print)", "Unknown error occured!\n(error() called with 'function' argument)"},
        {"error(newproxy())", "Unknown error occured!\n(error() called with 'userdata' argument)"},
        {"error('100% done')", "100% done"},
        {"error(42)", "42"},
        {"error('boom', 2)",
         "boom\n<WARNING> error() called with more then one argument, additional arguments ignored."},
    };
    for (const Case& c : cases)
    {
        auto e = failure(c.code);
        ASSERT_TRUE(e) << c.code;
        EXPECT_EQ(textOf(*e), stratum::String("[string \"\"]:1: ") + c.text + "\nstack traceback:\n\t[C]: in function "
                                                                              "'error'\n\t[string \"\"]:1: in main chunk")
            << c.code;
    }
}

// A runtime error in a scene script: the report names the script in angle brackets, with its line, the traceback,
// the context and the engine position.
TEST_F(LuaErrorsTest, ReportOfAScriptError)
{
    auto e = failure("local a = 1\nlocal b = 2\nerror('boom [red]')", "", "data/intro/hall.lua");
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).startsWith("[string \"data/intro/hall.lua\"]:3: boom [red]"));
    const stratum::String report = e->getMessage();
    EXPECT_TRUE(report.startsWith("<data/intro/hall.lua>:3: boom <red>\nstack traceback:\n\t<C>: in function 'error'\n"
                                  "\t<data/intro/hall.lua>:3: in main chunk\nContext: data/intro/hall.lua\n"
                                  "C++ file: LuaExecution.cpp:"))
        << report;
    EXPECT_FALSE(report.contains("[") || report.contains("]"));
}

class UnpositionedError : public _LuaError
{
public:
    UnpositionedError(const stratum::String& raw) : _LuaError("", "ctx", "x.cpp", 1) { message = raw; }
};

TEST_F(LuaErrorsTest, ReportTransform)
{
    struct Case
    {
        stratum::String composed;
        stratum::String report;
    };
    const Case cases[] = {
        {"[Scene.cpp:42] [string \"a\"]:1: x", "<a>:1: x\nContext: ctx\nC++ file: Scene.cpp:42"},
        {"no position here", "no position here\nContext: ctx\nC++ file: Unknown.cpp"},
        {"[Scene.cpp:42] quote\"] and [b]", "quote> and <b>\nContext: ctx\nC++ file: Scene.cpp:42"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(UnpositionedError(c.composed).getMessage(), c.report) << c.composed;
    }
    EXPECT_EQ(_LuaError("text", "ctx", "/src/engine/Scene.cpp", 7).getMessage(),
              "text\nContext: ctx\nC++ file: Scene.cpp:7");
    EXPECT_EQ(_LuaError("text", "ctx", "Scene.cpp", 7).getType(), "LuaError");
}

class DebugController : public LuaInterface::Controller
{
public:
    bool isDebugMode() const override { return debug; }
    bool isDeveloperMode() const override { return false; }
    void setLuaCallStart(unsigned int) override {}
    void addLuaTime() override {}

    bool debug = false;
};

TEST_F(LuaErrorsTest, Warnings)
{
    // No UI controller yet: warnings are logged.
    EXPECT_FALSE(failure("warning('x')"));
    EXPECT_EQ(LogCapture::lines().back(), "[scripting warning] x");

    DebugController controller;
    LuaInterface::setController(&controller);
    EXPECT_FALSE(failure("warning({}, 1)"));
    EXPECT_EQ(LogCapture::lines().back(),
              "[scripting warning] $table$ argument provided to 'error()'\n<WARNING> error() called with more then one "
              "argument, additional arguments ignored.");
    controller.debug = true;
    auto e = failure("\nwarning('x')");
    LuaInterface::setController(nullptr);
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).startsWith("[string \"\"]:2: WARNING: x\nstack traceback:")) << textOf(*e);
}

// The error boundary: whatever way a binding fails, the objects of its frame are destroyed and the failure
// reaches the engine as one _LuaError, with the state still usable.
int destroyed = 0;

struct Tracked
{
    ~Tracked() { ++destroyed; }
    stratum::String text = "a string that does not fit the small-string buffer of std::string";
};

int raisesScriptError(lua_State* L)
{
    Tracked tracked;
    LuaInterface::raiseError(L, "script error from a binding");
}

int failsArgumentCheck(lua_State* L)
{
    Tracked tracked;
    LuaInterface::checkArgumentCount(L, 1, "check", "n");
    return 0;
}

int failsReadingAField(lua_State* L)
{
    Tracked tracked;
    return LuaInterface::pushNumber(L, LuaInterface::getTableNumber(L, "missing"));
}

int throwsEngineException(lua_State*)
{
    Tracked tracked;
    throw stratum::_Exception("texture missing", "Texture.cpp", 88);
}

int throwsStandardException(lua_State*)
{
    Tracked tracked;
    throw std::runtime_error("vector too long");
}

int throwsAnything(lua_State*)
{
    Tracked tracked;
    throw 7;
}

class ThrowingBinding : public LuaInterface::LuaCppFunction
{
public:
    ThrowingBinding() : LuaCppFunction("throwing") {}

protected:
    void execute() override
    {
        Tracked tracked;
        throw stratum::_Exception("engine failure", "Engine.cpp", 5);
    }
};

TEST_F(LuaErrorsTest, BoundaryDestroysTheBindingsFrame)
{
    struct Case
    {
        lua_CFunction function;
        const char* arguments;
        const char* text; // the start of the reported error
    };
    const Case cases[] = {
        {raisesScriptError, "", "[string \"\"]:1: script error from a binding\nstack traceback:"},
        {failsArgumentCheck, "'x'", "[string \"\"]:1: Error calling check(number), passed argument 1 as a string"},
        {failsReadingAField, "{}", "[string \"\"]:1: No key in Lua table: 'missing'"},
        {throwsEngineException, "", "Lua Internal Error: [Texture.cpp:88] texture missing\nstack traceback:"},
        {throwsStandardException, "", "Lua Internal Error: vector too long"},
        {throwsAnything, "", "Lua Internal Error\nstack traceback:"},
        {LuaInterface::callBinding<ThrowingBinding>, "", "[string \"\"]:1: [Engine.cpp:5] engine failure"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        LuaInterface::registerFunction(c.function, "f");
        destroyed = 0;
        // Once caught by a script's pcall, once reaching the engine.
        const stratum::String arguments = c.arguments;
        auto e = failure("assert(not pcall(f" + (arguments.empty() ? "" : ", " + arguments) + ")); f(" + arguments +
                         ")");
        EXPECT_EQ(destroyed, 2);
        ASSERT_TRUE(e);
        EXPECT_TRUE(textOf(*e).startsWith(c.text)) << textOf(*e);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_EQ(run("return 1 + 1"), "2");
}

#if defined(__SANITIZE_THREAD__)
// The process's resident memory in KB, from /proc/self/status.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("VmRSS:", 0) == 0)
        {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}
#endif

// The Lua library raises an error by a long jump past the C function that raised it. ThreadSanitizer must unwind
// its record of the calls with it (tests/sanitizer/TsanLongJump.c): frames left there made every later stack the
// sanitizer stores deeper, some 400 MB over these errors, and its reports name callers long returned.
TEST(LuaLongJump, ErrorsRaisedFromCFunctionsLeaveNoFramesOnTheSanitizersRecord)
{
#if !defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "only the ThreadSanitizer build keeps a record of the calls";
#else
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    lua_State* L = state.get();
    lua_register(L, "fail", [](lua_State* L) -> int { return luaL_error(L, "failed"); });
    const long before = residentKilobytes();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 10000; ++i)
    {
        ASSERT_EQ(luaL_loadstring(L, "fail()"), 0);
        ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
        lua_pop(L, 1);
    }
    EXPECT_LT(residentKilobytes() - before, 64 * 1024);
#endif
}

} // namespace
} // namespace tarn::test
