// The boundary under Lua errors raised inside API calls: allocation failures at every allocation, finalisers that
// fail, and a binding that script code re-enters.
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaError.h"
#include "tests/engine/BindingFixture.h"

namespace tarn::test
{
namespace
{

// Refuses the allocation it counts down to, once.
struct FailingAllocator
{
    long remaining = 0;
    bool failed = false;
};

bool refuseOnce(void* data, size_t)
{
    auto* allocator = static_cast<FailingAllocator*>(data);
    if (allocator->remaining > 0 && --allocator->remaining == 0)
    {
        allocator->failed = true;
        return true;
    }
    return false;
}

using LuaBoundaryTest = BindingFixture;

// The message of the _LuaError running the code throws; "" when it runs.
std::string scriptError(const stratum::String& code)
{
    try
    {
        LuaInterface::execute(LuaInterface::mainState, code);
    }
    catch (const _LuaError& e)
    {
        return e.getMessage().c_str();
    }
    return "";
}

struct Family
{
    const char* name;
    const char* script;
};

// Each family pushes several values while the binding holds C++ objects (texts, maps, handles).
const Family FAMILIES[] = {
    {"object",
     "local o = object.create('ImageBox', '', nil, {x = 3}) object.setProperty(o, 'y', 4)\n"
     "local h = object.getObject('intro.door') local x, name = h.x, h.__name\n"
     "local p = object.getProperties('intro.door') local c = object.children('intro.door')\n"
     "local r = object.getProperty(o, 'x') local ok = pcall(object.VideoObject.play, o) object.destroy(o)"},
    {"values", "local v = gvec2(1, 2) + gvec2(3, 4) local s = gspline.new({0, 0, 100, 0, 100, 50})\n"
               "local l = gspline.length(s) local t = tostring(v) .. tostring(s)"},
    {"texts", "local a = string.trim('xxhixx', 'x') local b = string.randomize('hello world')\n"
              "local c = text.getText('title') local d = util.rand() local e = vars.table()"},
    {"profile", "if not profile.list().Sweep then profile.create('Sweep') end profile.change('Sweep')\n"
                "local t = profile.list() local n = t.Sweep"},
    {"ui", "ui.messageBox({type = 'sweep', text = 'hi', n = 1, f = print})\n"
           "local p = ui.getMessageBoxParam('text') local x, y = ui.getCursorPos()\n"
           "ui.clearQueuedMessageBoxes() ui.cancelActiveMessageBox()"},
};

// For every allocation the family's script makes, a run in which exactly that allocation fails: the script fails
// with "not enough memory" or runs (a failure met outside every script), nothing crashes, and the engine runs the
// next script. Under the sanitizer build nothing a binding made may leak either.
TEST_F(LuaBoundaryTest, EveryAllocationOfEveryBindingFamilyMayFail)
{
    start();
    for (const Family& family : FAMILIES)
    {
        SCOPED_TRACE(family.name);
        ASSERT_EQ(scriptError(family.script), "");
        long failures = 0;
        for (long n = 1;; ++n)
        {
            FailingAllocator allocator{n};
            LuaInterface::setAllocationRefusal(refuseOnce, &allocator);
            const std::string error = scriptError(family.script);
            LuaInterface::setAllocationRefusal(nullptr, nullptr);
            if (!allocator.failed)
            {
                EXPECT_EQ(error, "");
                break;
            }
            ++failures;
            if (!error.empty())
            {
                EXPECT_NE(error.find("not enough memory"), std::string::npos) << "allocation " << n << ": " << error;
            }
            ASSERT_EQ(run("return 1 + 1"), "2") << "allocation " << n;
        }
        EXPECT_GT(failures, 20);
    }
    EXPECT_EQ(run("return type(object.getObject('intro.door'))"), "table");
}

// A failing finaliser of script garbage never runs inside a binding: its error never becomes the binding's.
TEST_F(LuaBoundaryTest, AFailingFinaliserNeverFailsABinding)
{
    start();
    // Nothing outside the protected body allocates while the finalisers fail, so their errors land in the pcalls.
    // A collector that never pauses finalises often, also while a binding allocates unless it is kept out there.
    ASSERT_EQ(scriptError("collectgarbage('setpause', 100) collectgarbage('setstepmul', 1000)\n"
                          "local inside, collected, armed = 0, 0, true\n"
                          "local function fail() if armed then collected = collected + 1 error('finaliser') end end\n"
                          "local function body(i)\n"
                          "  local p = newproxy(true)\n"
                          "  getmetatable(p).__gc = fail\n"
                          "  local junk = string.rep('x', 64) .. i\n"
                          "  local ok, e = pcall(gspline.new, {0, 0, 100, 0})\n"
                          "  if not ok and tostring(e):find('finaliser') then inside = inside + 1 end\n"
                          "end\n"
                          "for i = 1, 10000 do pcall(body, i) end\n"
                          "armed = false collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)\n"
                          "outcome = inside .. ' ' .. tostring(collected > 100)"),
                          "");
    EXPECT_EQ(run("return outcome"), "0 true");
}

// collectgarbage("stop") holds across bindings until the script restarts the collector.
TEST_F(LuaBoundaryTest, AScriptStoppedCollectorStaysStoppedAcrossBindings)
{
    start();
    EXPECT_EQ(run("collectgarbage('collect') collectgarbage('stop')\n"
                  "local before = collectgarbage('count')\n"
                  "for i = 1, 5000 do local s = gspline.new({0, 0, i, 0}) local t = {} end\n"
                  "local grown = collectgarbage('count') - before\n"
                  "collectgarbage('restart') collectgarbage('collect') collectgarbage('collect')\n"
                  "return tostring(grown > 200) .. ' ' .. tostring(collectgarbage('count') < before + 50)"),
              "true true");
}

// The collector is stopped inside bindings; restarting it on every return would run a collection step after each
// binding call even when nothing was allocated (Lua 5.1 restarts it with no allowance). Garbage left before the loop
// shows such steps: they sweep it away and the count drops.
TEST_F(LuaBoundaryTest, BindingCallsThatAllocateNothingRunNoCollectionStep)
{
    start();
    EXPECT_EQ(run("local door = object.getObject('intro.door') local x = door.x local r = util.rand()\n"
                  "local junk = {} for i = 1, 2000 do junk[i] = {i} end junk = nil\n"
                  "local before = collectgarbage('count')\n"
                  "for i = 1, 20000 do x = door.x r = util.rand() end\n"
                  "return tostring(collectgarbage('count') == before)"),
              "true");
}

// A script that allocates a little between binding calls still gets its garbage collected.
TEST_F(LuaBoundaryTest, TheCollectorKeepsUpWithAScriptThatAllocatesBetweenBindingCalls)
{
    start();
    EXPECT_EQ(run("local peak = 0\n"
                  "for i = 1, 200000 do\n"
                  "  local t = {i, i + 1} local r = util.rand()\n"
                  "  if i % 1000 == 0 then peak = math.max(peak, collectgarbage('count')) end\n"
                  "end\n"
                  "return tostring(peak < 4096)"),
              "true");
}

// A loop that only calls bindings makes no allocation of its own, where script code takes its collection steps:
// the handles object.getObject makes must still be collected as they go, not pile up until the script allocates.
TEST_F(LuaBoundaryTest, TheCollectorKeepsUpWithALoopThatOnlyCallsBindings)
{
    start();
    EXPECT_EQ(run("local get = object.getObject\n"
                  "collectgarbage('collect') local before = collectgarbage('count')\n"
                  "for i = 1, 50000 do get('intro.door') end\n"
                  "local grown = collectgarbage('count') - before\n"
                  "return math.floor(grown / 1024) .. ' MB more'"),
              "0 MB more");
}

// After a collection the collector rests until the heap has grown by its pause, as Lua's own does, however many
// bindings allocate in between; then it runs again. Garbage with a finaliser shows when a cycle ran.
TEST_F(LuaBoundaryTest, TheCollectorRestsAfterACycleUntilTheHeapHasGrownByItsPause)
{
    start();
    EXPECT_EQ(run("local get = object.getObject\n"
                  "collectgarbage('collect')\n"
                  "local finalised = false\n"
                  "local p = newproxy(true) getmetatable(p).__gc = function() finalised = true end p = nil\n"
                  "local base, n = collectgarbage('count'), 0\n"
                  "while collectgarbage('count') < base * 1.5 and n < 100000 do get('intro.door') n = n + 1 end\n"
                  "local rested = not finalised\n"
                  "while not finalised and n < 1000000 do get('intro.door') n = n + 1 end\n"
                  "return tostring(rested) .. ' ' .. tostring(finalised)"),
              "true true");
}

// Pushes "before", runs the script function inner with depth - 1, pushes "after <depth>".
class Reentrant : public LuaInterface::LuaCppFunction
{
public:
    Reentrant() : LuaCppFunction("reentrant", "n") {}

protected:
    void execute() override
    {
        const double depth = LuaInterface::checkNumber(state, 1);
        pushString("before");
        if (depth > 0)
        {
            LuaInterface::callFunction(state, "inner", {depth - 1});
        }
        pushString(stratum::format("after %g", depth));
    }
};

TEST_F(LuaBoundaryTest, ABindingThatScriptCodeCallsAgainKeepsItsOwnResults)
{
    start();
    LuaInterface::registerFunction(LuaInterface::callBinding<Reentrant>, "reentrant");
    EXPECT_EQ(run("function inner(depth) innerResults = {reentrant(depth)} end\n"
                  "return table.concat({reentrant(1)}, ',') .. '|' .. table.concat(innerResults, ',')"),
              "before,after 1|before,after 0");
}

} // namespace
} // namespace tarn::test
