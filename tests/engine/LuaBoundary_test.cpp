// The boundary under Lua errors raised inside API calls: allocation failures at every allocation and past a real
// heap limit, finalisers that fail, a binding that script code re-enters, states that must not share a flag, and
// table arguments given something else.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaError.h"
#include "host/sys/MessageBox.h"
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
            LuaInterface::setAllocationRefusal(LuaInterface::mainState, refuseOnce, &allocator);
            const std::string error = scriptError(family.script);
            LuaInterface::setAllocationRefusal(LuaInterface::mainState, nullptr, nullptr);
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

// nil, userdata and threads pass the letter 't' as they pass every letter, and no binding walks them as a table: an
// optional table is left out, a needed one is the function's own error. A number still fails the letter.
TEST_F(LuaBoundaryTest, ValuesThatAreNoTablesAreNeverWalkedAsOne)
{
    start();
    int boxes = 0;
    const host::sys::MessageBoxHook previous = host::sys::setMessageBoxHook([&boxes](const host::sys::BoxRequest&) {
        ++boxes;
        return host::sys::BoxAnswer::Ok;
    });
    run("image.create({ type = 'CompositeImage', dataset = 'intro', name = 'canvas', w = 4, h = 4 })");
    struct Case
    {
        const char* call;      // %s is the value
        const char* noTable;   // the failure for nil, userdata and a thread (%s is its type); "" when the call runs
        const char* number;    // the failure for a number
    };
    const Case cases[] = {
        {"ui.messageBox(%s)", "Error calling ui.messageBox(table), passed argument 1 as a %s, expected table",
         "passed argument 1 as a number, expected table"},
        {"sys.messageBox('t', 'x', %s)",
         "sys.messageBox(): invalid button configuration, allowed combinations are: yes-no-cancel, yes-no, "
         "ok-cancel, ok",
         "passed argument 3 as a number, expected table"},
        {"sys.messageBox('t', 'x', { ok = '' }, %s)", "", "passed argument 4 as a number, expected table"},
        {"object.create('ImageBox', 'made', nil, %s) object.destroy('made')", "",
         "passed argument 4 as a number, expected table"},
        {"image.setProperty('intro.canvas', 'references', %s)",
         "The 'references' of image 'intro.canvas' must be a table, got %s",
         "The 'references' of image 'intro.canvas' must be a table, got number"},
        {"image.create({ type = 'CompositeImage', dataset = 'intro', name = 'more', references = %s })",
         "The 'references' of image 'more' must be a table, got %s",
         "The 'references' of image 'more' must be a table, got number"},
    };
    const struct
    {
        const char* value;
        const char* type;
    } values[] = {{"nil", "nil"}, {"newproxy()", "userdata"}, {"coroutine.create(function() end)", "thread"}};
    for (const Case& c : cases)
    {
        const bool runs = *c.noTable == '\0';
        for (const auto& v : values)
        {
            // A nil field is no field: the table form has nothing to refuse.
            if (stratum::String(c.call).contains("references = %s") && stratum::String(v.value) == "nil")
            {
                continue;
            }
            const stratum::String call = stratum::format(c.call, v.value);
            SCOPED_TRACE(call);
            const stratum::String error = failureOf(call);
            if (runs)
            {
                EXPECT_EQ(error, "");
            }
            else
            {
                EXPECT_TRUE(error.contains(stratum::format(c.noTable, v.type))) << error;
            }
        }
        const stratum::String call = stratum::format(c.call, "5");
        SCOPED_TRACE(call);
        const stratum::String error = failureOf(call);
        EXPECT_TRUE(error.contains(c.number)) << error;
    }
    // The box with buttons came up once per value, with the default titles; none of the others did.
    EXPECT_EQ(boxes, 3);
    EXPECT_EQ(run("return image.exists('intro', 'more')"), "false");
    EXPECT_EQ(run("return #image.getProperty('intro.canvas', 'references')"), "0");
    host::sys::setMessageBoxHook(previous);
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

// A state of its own beside the engine's: the base library, the watched collectgarbage and one binding, make(n),
// that returns a new table (garbage once dropped) and, given n, pushes a string of n bytes first while a C++ object
// lives in its frame.
class BareState
{
public:
    BareState() : L(LuaInterface::newState())
    {
        lua_pushcfunction(L, luaopen_base);
        lua_call(L, 0, 0);
        LuaInterface::watchCollectorSwitches(L);
        LuaInterface::pushBoundFunction(L, make);
        lua_setglobal(L, "make");
    }
    ~BareState() { LuaInterface::closeState(L); }
    BareState(const BareState&) = delete;
    BareState& operator=(const BareState&) = delete;

    // The script's first result as text, or its error.
    std::string run(const char* code)
    {
        if (luaL_loadstring(L, code) != 0 || LuaInterface::protectedCall(L, 0, 1, 0) != 0)
        {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_pop(L, 1);
            return error;
        }
        const char* text = lua_tostring(L, -1);
        std::string result = text != nullptr ? text : "";
        lua_pop(L, 1);
        return result;
    }

    // Lua's own count of the heap in bytes.
    size_t luaCount() const { return size_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L, LUA_GCCOUNTB, 0)); }

    // Run by make while its frame holds a C++ object (set for one test at a time).
    static inline std::function<void()> during;
    // C++ objects of make's frames destroyed.
    static inline int framesLeft = 0;

    lua_State* const L;

private:
    struct FrameObject
    {
        std::string text = "a C++ object with a destructor";
        ~FrameObject() { ++framesLeft; }
    };

    static int make(lua_State* L)
    {
        const FrameObject object;
        const lua_Integer bytes = lua_tointeger(L, 1);
        if (bytes > 0)
        {
            const std::string text(static_cast<size_t>(bytes), 'x');
            lua_pushlstring(L, text.data(), text.size());
            lua_pop(L, 1);
        }
        if (during)
        {
            during();
        }
        lua_newtable(L);
        return 1;
    }
};

class LuaBoundaryStates : public ::testing::Test
{
protected:
    ~LuaBoundaryStates() override { BareState::during = nullptr; }
};

// A real limit refuses: script code past it fails in the script; a binding past it gets its memory, finishes, and
// its boundary raises "not enough memory" once its frame is gone. The state runs on afterwards.
TEST_F(LuaBoundaryStates, AHeapLimitFailsScriptCodeAndBindingsPastIt)
{
    BareState state;
    LuaInterface::setHeapLimit(state.L, LuaInterface::getHeapBytes(state.L) + 256 * 1024);
    EXPECT_EQ(state.run("local t = {} for i = 1, 1000000 do t[i] = i end return #t"),
              "error: not enough memory");
    EXPECT_EQ(state.run("collectgarbage() return 'again'"), "again");
    BareState::framesLeft = 0;
    const std::string error = state.run("local ok, e = pcall(make, 512 * 1024) return tostring(ok) .. ' ' .. e");
    EXPECT_EQ(error, "false not enough memory");
    EXPECT_EQ(BareState::framesLeft, 1);
    EXPECT_EQ(state.run("return type(make(1000))"), "table");
}

// The counts and the failure flags belong to each state: a failure pending in one state's binding is neither
// raised by another state's binding nor lost when a third state opens and closes meanwhile.
TEST_F(LuaBoundaryStates, TwoStatesKeepTheirOwnFailureFlags)
{
    BareState first;
    BareState second;
    LuaInterface::setHeapLimit(first.L, LuaInterface::getHeapBytes(first.L) + 64 * 1024);
    std::string secondCall;
    std::string thirdRun;
    bool once = true;
    // Runs inside the first state's make, after it went past its limit.
    BareState::during = [&] {
        if (!once)
        {
            return;
        }
        once = false;
        lua_getglobal(second.L, "make");
        secondCall = lua_pcall(second.L, 0, 1, 0) == 0 ? luaL_typename(second.L, -1) : lua_tostring(second.L, -1);
        lua_pop(second.L, 1);
        BareState third;
        thirdRun = third.run("return 'third'");
    };
    EXPECT_EQ(first.run("local ok, e = pcall(make, 128 * 1024) return e"), "not enough memory");
    EXPECT_EQ(secondCall, "table");
    EXPECT_EQ(thirdRun, "third");
    EXPECT_EQ(second.run("return type(make(100))"), "table");
    EXPECT_EQ(first.run("return type(make())"), "table");
    EXPECT_EQ(LuaInterface::getHeapBytes(first.L), first.luaCount());
    EXPECT_EQ(LuaInterface::getHeapBytes(second.L), second.luaCount());
}

// One state's pause does not pace the other's collector.
TEST_F(LuaBoundaryStates, TwoStatesKeepTheirOwnCollectorPace)
{
    BareState first;
    BareState second;
    // A pause of 100 begins a new cycle as soon as the last ends.
    EXPECT_EQ(first.run("collectgarbage('setpause', 100) for i = 1, 2000 do make() end return 'ok'"), "ok");
    // After a collection the second state's collector rests until its heap has grown by its own pause (200 %).
    EXPECT_EQ(second.run("collectgarbage('collect')\n"
                         "local finalised = false\n"
                         "local p = newproxy(true) getmetatable(p).__gc = function() finalised = true end p = nil\n"
                         "local base, n = collectgarbage('count'), 0\n"
                         "while collectgarbage('count') < base * 1.5 and n < 100000 do make() n = n + 1 end\n"
                         "local rested = not finalised\n"
                         "while not finalised and n < 1000000 do make() n = n + 1 end\n"
                         "return tostring(rested) .. ' ' .. tostring(finalised)"),
              "true true");
    EXPECT_EQ(LuaInterface::getHeapBytes(first.L), first.luaCount());
    EXPECT_EQ(LuaInterface::getHeapBytes(second.L), second.luaCount());
}

// Once the reserve is spent, a second refusal inside the same binding cannot be met: the process ends with the
// cause on record instead of a Lua error jumping through the binding's frame.
TEST_F(LuaBoundaryStates, ABindingRefusedAgainOnceTheReserveIsSpentEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            BareState state;
            bool armed = false;
            LuaInterface::setAllocationRefusal(
                state.L, [](void* data, size_t) { return *static_cast<bool*>(data); }, &armed);
            BareState::during = [&] {
                armed = true;
                lua_pushliteral(state.L, "the first refusal spends the reserve");
                lua_pushliteral(state.L, "the second cannot be met");
            };
            state.run("make()");
        },
        "Out of memory in a binding: the C heap refused [0-9]+ bytes and the reserve is spent");
}

} // namespace
} // namespace tarn::test
