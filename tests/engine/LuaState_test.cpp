// The state LuaInterface::init prepares: libraries, global tables, the engine's error and warning, the hooks.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaFixture.h"

namespace tarn::test
{
namespace
{

class LuaStateTest : public LuaFixture
{
};

TEST_F(LuaStateTest, GlobalTablesAfterInit)
{
    start();
    EXPECT_EQ(run("return type(tarn) .. type(ui) .. type(cfg)"), "tabletabletable");
    EXPECT_EQ(run("return ui.print == print"), "true");
    EXPECT_EQ(run("return tarn.print"), "nil");
    EXPECT_EQ(run("return cfg.print == print"), "true");
    EXPECT_EQ(LuaInterface::getLuaVersion(), "Lua 5.1.5");
}

TEST_F(LuaStateTest, OpensTheLibrariesInOrder)
{
    start();
    harray<stratum::String> opened;
    for (const stratum::String& line : LogCapture::lines())
    {
        if (line.startsWith("[tarn] initializing lua package: "))
        {
            opened.add(line);
        }
    }
    const harray<stratum::String> expected = {
        "[tarn] initializing lua package: ",       "[tarn] initializing lua package: table",
        "[tarn] initializing lua package: math",   "[tarn] initializing lua package: string",
        "[tarn] initializing lua package: debug",  "[tarn] initializing lua package: io",
        "[tarn] initializing lua package: os",     "[tarn] initializing lua package: package",
    };
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(run("return type(string.format) .. type(io.open) .. type(package.loaded)"), "functionfunctiontable");
}

TEST_F(LuaStateTest, ErrorAndWarningAreTheEngines)
{
    start();
    auto e = failure("error('boom')");
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).startsWith("[string \"\"]:1: boom\nstack traceback:")) << textOf(*e);
    // The base library's error would take the 2 as a level, the engine's adds its notice.
    e = failure("error('boom', 2)");
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).contains("boom\n<WARNING> error() called with more then one argument")) << textOf(*e);
}

TEST_F(LuaStateTest, DestroyWithoutInitDoesNothing)
{
    LuaInterface::destroy();
    EXPECT_TRUE(LogCapture::lines().empty());
    start();
    LuaInterface::destroy();
    EXPECT_EQ(LuaInterface::mainState, nullptr);
    EXPECT_EQ(LogCapture::lines().back(), "[tarn] destroying Lua interpreter");
}

// A termination signal sets its hook on the state it finds: a finaliser that runs while the state closes (as a
// signal could arrive then) finds none, so nothing reaches a state that is going away.
TEST_F(LuaStateTest, TheStateIsClearedBeforeItCloses)
{
    start();
    static bool finalised;
    static lua_State* seen;
    finalised = false;
    seen = LuaInterface::mainState;
    lua_State* L = LuaInterface::mainState;
    lua_newuserdata(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L,
                      [](lua_State*) -> int
                      {
                          finalised = true;
                          seen = LuaInterface::mainState.load();
                          LuaInterface::interruptScript();
                          return 0;
                      });
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "watched");
    LuaInterface::destroy();
    EXPECT_TRUE(finalised);
    EXPECT_EQ(seen, nullptr);
}

// An error outside every protected call logs the panic text under "lua", shows the fatal box with the
// unprotected-error text and ends the process with exit code 1.
TEST_F(LuaStateTest, UnprotectedErrorEndsInTheFatalBox)
{
    start();
    EXPECT_EXIT(
        {
            writeBoxesToStderr();
            stratum::Log::setCallback([](const stratum::String& tag, const stratum::String& text) {
                std::cerr << "log: [" << tag << "] " << text << std::endl;
            });
            lua_pushstring(L, "boom");
            lua_error(L);
        },
        ::testing::ExitedWithCode(1),
        "log: \\[lua\\] PANIC: unprotected error in call to Lua API \\(boom\\)\n"
        "box: TARN: Lua Internal Error \\| Unprotected error in call to Lua API \\(boom\\)");
}

} // namespace
} // namespace tarn::test
