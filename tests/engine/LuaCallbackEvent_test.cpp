// Script callbacks: registry references with their bookkeeping, code-text events with the object's name
// filled in as a literal, function events with their own references per copy.
#include "engine/lua/LuaCallbackEvent.h"

#include <memory>

#include "engine/lua/LuaFunctionCallbackEvent.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/lua/LuaReferences.h"
#include "tests/engine/LuaFixture.h"
#include "ui/EventArgs.h"
#include "ui/objects/Object.h"

namespace
{

// Records where code ran and what failed, running the code as the default does.
class RecordingRunner : public LuaInterface::CallbackRunner
{
public:
    // The runner registers itself for as long as it lives, so a test declares it as a local before
    // it fires an event. The destructor passes nullptr so that no pointer to the dead local stays
    // installed for the next test.
    RecordingRunner() { LuaInterface::setCallbackRunner(this); }
    ~RecordingRunner() override { LuaInterface::setCallbackRunner(nullptr); }

    void executeInScene(const stratum::String& scene, const stratum::String& code) override
    {
        // Recorded before the code runs, so code that fails is still on the list. The unfilled
        // "note(%s)" is found that way.
        scenes.add(scene);
        CallbackRunner::executeInScene(scene, code);
    }
    void executeGlobal(const stratum::String& code) override
    {
        globalCode.add(code);
        CallbackRunner::executeGlobal(code);
    }
    // Only collects the message and does not call the base class, so a test can count the failures
    // and read their text.
    void showScriptError(const stratum::String& message) override { errors.add(message); }

    harray<stratum::String> scenes;
    harray<stratum::String> globalCode;
    harray<stratum::String> errors;
};

// Adds a leak check to the Lua fixture: a test fails if luaRefMap differs at its end from what it
// was after start-up.
class LuaCallbacks : public tarn::test::LuaFixture
{
protected:
    void SetUp() override
    {
        start();
        // Taken after start(), so references made during start-up belong to the baseline and do
        // not count as leaks.
        initialRefs = LuaInterface::luaRefMap;
    }
    void TearDown() override
    {
        // The test body's locals are gone by now, so releases made by event destructors are
        // already in the map. The check comes before the base TearDown, while the fixture is still
        // up.
        EXPECT_EQ(LuaInterface::luaRefMap, initialRefs) << "every reference taken must be released";
        LuaFixture::TearDown();
    }

    // A reference to the value the expression gives.
    int reference(const stratum::String& expression, const stratum::String& name)
    {
        // Going through a global lets the caller pass an expression of any type, since registerRef
        // works on a value on the stack. The caller must see that the returned id is released,
        // usually by handing it to an event.
        LuaInterface::execute(L, "__value = " + expression);
        lua_getglobal(L, "__value");
        return LuaInterface::registerRef(L, name);
    }
    int errorLines(const char* text) const
    {
        int count = 0;
        for (const stratum::String& line : log.lines())
            count += line.startsWith("[tarn-lua] ERROR: ") && line.contains(text) ? 1 : 0;
        return count;
    }

    stratum::Map<int, stratum::String> initialRefs;
};

TEST_F(LuaCallbacks, LiteralsReadBackAsTheSameText)
{
    // "\x01" "2" is split because a hex escape takes all hex digits that follow, so "\x012" would
    // be a single character. The other texts would end a plainly quoted literal early, be read as
    // escapes or be empty.
    for (const char* text : {"door", "O'Brien", "say \"hi\"", "back\\slash", "two\nlines\r", "\x01" "2",
                             "\"); os.exit(1) --", "]] [[", "caf\xc3\xa9", ""})
    {
        LuaInterface::execute(L, "seen = " + LuaInterface::toStringLiteral(text));
        lua_getglobal(L, "seen");
        // The length comes from Lua, so the comparison covers the whole string and does not stop
        // at a zero byte.
        size_t length = 0;
        const char* seen = lua_tolstring(L, -1, &length);
        EXPECT_EQ(std::string(seen, length), text);
        lua_pop(L, 1);
    }
}

TEST_F(LuaCallbacks, ObjectNameFillsEveryPlaceholderAsAStringLiteral)
{
    RecordingRunner runner;
    LuaInterface::execute(L, "seen = {} function note(a, b) seen[#seen + 1] = a .. '|' .. tostring(b) end");
    for (const char* name : {"door", "O'Brien's \"door\"", "x\"); crash() --"})
    {
        lumenui::Object object(name);
        lumenui::EventArgs args(&object);
        LuaInterface::LuaCallbackEvent event("note(%s, %s)", "");
        event.execute(&args);
        // note joins its two arguments with '|', so "door" gives "door|door" only when both
        // placeholders were filled.
        EXPECT_EQ(run("return seen[#seen]"), stratum::String(name) + "|" + name);
    }
    EXPECT_TRUE(runner.errors.empty());
    EXPECT_TRUE(runner.scenes.empty());
}

TEST_F(LuaCallbacks, CodeWithoutPlaceholderRunsUnchangedAndAMissingObjectIsNeverRead)
{
    RecordingRunner runner;
    LuaInterface::LuaCallbackEvent plain("count = (count or 0) + 1", "");
    plain.execute(nullptr);
    // The cast gives the null its pointer type. This is the second case of a missing object:
    // arguments exist but carry none, whereas the call above had no arguments at all.
    lumenui::EventArgs noObject(static_cast<lumenui::Object*>(nullptr));
    plain.execute(&noObject);
    EXPECT_EQ(run("return count"), "2");

    LuaInterface::LuaCallbackEvent named("note(%s)", "");
    // Without a name the placeholder stays in the code, and "note(%s)" is not valid Lua, so it
    // fails to compile before note is even looked up.
    named.execute(&noObject);
    EXPECT_EQ(runner.globalCode.back(), "note(%s)");
    EXPECT_EQ(runner.errors.size(), 1) << "the unfilled code fails as a script error, not a crash";
    bool warned = false;
    for (const stratum::String& line : log.lines())
        warned = warned || (line.startsWith("[tarn-lua] WARNING: ") && line.contains("note(%s)"));
    EXPECT_TRUE(warned);
}

TEST_F(LuaCallbacks, CodeOfASceneRunsThroughTheSceneAndCopiesKeepIt)
{
    RecordingRunner runner;
    LuaInterface::LuaCallbackEvent event("inScene = true", "intro.hall");
    std::unique_ptr<LuaInterface::LuaCallbackEvent> copy(event.clone());
    // Only the copy is fired, so the one recorded scene shows that clone() carried the scene name
    // over.
    copy->execute(nullptr);
    EXPECT_EQ(runner.scenes, harray<stratum::String>{"intro.hall"});
    EXPECT_EQ(run("return inScene"), "true");
    EXPECT_EQ(copy->code, "inScene = true");
}

TEST_F(LuaCallbacks, FunctionEventCallsWithItsArgumentsAndRunsItsCodeAroundTheCall)
{
    RecordingRunner runner;
    LuaInterface::execute(L, "order = '' function add(a, b) order = order .. 'call(' .. a .. ',' .. b .. ')' end");
    harray<int> arguments;
    arguments.add(reference("'x'", "test arg"));
    arguments.add(reference("7", "test arg"));
    // The event takes over the function and argument references. The test never releases them
    // itself, and TearDown would report them if the event did not.
    LuaInterface::LuaFunctionCallbackEvent event(reference("add", "test function"), arguments);
    event.codeBefore = "order = order .. 'before '";
    event.codeAfter = "order = order .. ' after'";
    const int height = lua_gettop(L);
    event.execute(nullptr);
    event.execute(nullptr);
    EXPECT_EQ(lua_gettop(L), height);
    // Two firings append "before call(x,7) after" twice with nothing between them, hence
    // "afterbefore".
    EXPECT_EQ(run("return order"), "before call(x,7) afterbefore call(x,7) after");
    EXPECT_TRUE(runner.errors.empty());
}

TEST_F(LuaCallbacks, AFailingFunctionShowsOneScriptErrorPerFiringAndLeavesTheStack)
{
    RecordingRunner runner;
    LuaInterface::execute(L, "function broken() error('lever stuck') end");
    LuaInterface::LuaFunctionCallbackEvent event(reference("broken", "test function"), {});
    // A value that was there before the firings: the error path must remove what it pushed and
    // nothing below it.
    lua_pushstring(L, "unrelated");
    const int height = lua_gettop(L);
    event.execute(nullptr);
    event.execute(nullptr);
    EXPECT_EQ(lua_gettop(L), height);
    lua_pop(L, 1);
    ASSERT_EQ(runner.errors.size(), 2);
    EXPECT_TRUE(runner.errors[0].contains("lever stuck")) << runner.errors[0];
    EXPECT_TRUE(runner.errors[0].contains("LuaFunctionCallbackEvent")) << runner.errors[0];
}

TEST_F(LuaCallbacks, ACopyHoldsItsOwnReferencesAndOutlivesItsSource)
{
    RecordingRunner runner;
    LuaInterface::execute(L, "total = 0 function add(n) total = total + n end");
    auto source = std::make_unique<LuaInterface::LuaFunctionCallbackEvent>(reference("add", "test function"),
                                                                           harray<int>{reference("5", "test arg")});
    source->codeBefore = "total = total + 100";
    std::unique_ptr<LuaInterface::LuaFunctionCallbackEvent> copy(source->clone());
    // Unlike the references, codeBefore is not copied. That is why the total below is 5 and not
    // 105.
    EXPECT_TRUE(copy->codeBefore.empty());
    EXPECT_NE(copy->functionRef, source->functionRef);
    EXPECT_NE(copy->argumentRefs[0], source->argumentRefs[0]);
    EXPECT_EQ(LuaInterface::luaRefMap[copy->argumentRefs[0]], "LuaFunctionCallbackEvent arg re-ref");
    EXPECT_EQ(LuaInterface::luaRefMap[copy->functionRef], "LuaFunctionCallbackEvent function re-ref");

    // With the source's references released and a full collection done, the copy can only work
    // through references of its own.
    source.reset();
    lua_gc(L, LUA_GCCOLLECT, 0);
    copy->execute(nullptr);
    EXPECT_EQ(run("return total"), "5");
    // Destroyed before the log is read, so that the releases of both events are covered by the
    // check.
    copy.reset();
    EXPECT_EQ(errorLines("lua reference"), 0) << "no reference may be registered or released twice";
}

TEST_F(LuaCallbacks, DoubleRegistrationAndUnknownReleasesAreLogged)
{
    // Lua gives nil the fixed reference id -1 (LUA_REFNIL), so registering nil twice is a simple
    // way to make two registrations share an id.
    lua_pushnil(L);
    EXPECT_EQ(LuaInterface::registerRef(L, "first nil"), -1);
    lua_pushnil(L);
    EXPECT_EQ(LuaInterface::registerRef(L, "second nil"), -1);
    EXPECT_EQ(errorLines("Registering already registered lua reference id -1, prev name: first nil, new name: "
                         "second nil"),
              1);
    EXPECT_EQ(LuaInterface::luaRefMap[-1], "second nil");
    // One release removes the entry although it was registered twice, and TearDown needs it gone.
    LuaInterface::unregisterRef(-1);

    LuaInterface::unregisterRef(123456);
    EXPECT_EQ(errorLines("Failed unregistering lua reference 123456, not found in luaRefMap!"), 1);
}

} // namespace
