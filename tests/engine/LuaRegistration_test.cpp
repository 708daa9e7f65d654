// Registering functions and classes, and the argument checks with the texts script authors read.
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "base/hexception.h"
#include "engine/lua/LuaCppFunction.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

class LuaRegistrationTest : public LuaFixture
{
protected:
    void SetUp() override { start(); }
};

int answer(lua_State* L)
{
    lua_pushnumber(L, 42);
    return 1;
}

int answerTwice(lua_State* L)
{
    lua_pushnumber(L, 84);
    return 1;
}

TEST_F(LuaRegistrationTest, DottedNames)
{
    LuaInterface::registerFunction(answer, "plain");
    LuaInterface::registerFunction(answer, "a.b");
    LuaInterface::execute(L, "first = a");
    LuaInterface::registerFunction(answerTwice, "a.b");
    LuaInterface::registerFunction(answer, "object.VideoObject.play");
    EXPECT_EQ(run("return plain()"), "42");
    EXPECT_EQ(run("return a.b()"), "84");
    EXPECT_EQ(run("return first == a"), "true");
    EXPECT_EQ(run("return object.VideoObject.play()"), "42");
    EXPECT_EQ(run("return ___a___b"), "nil");
    EXPECT_EQ(run("return ___object___VideoObject___play"), "nil");
    // Existing tables along the path stay, with their other fields.
    LuaInterface::execute(L, "sound = {volume = 3}");
    LuaInterface::registerFunction(answer, "sound.play");
    EXPECT_EQ(run("return sound.volume + sound.play()"), "45");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRegistrationTest, NonTableAlongThePathFails)
{
    LuaInterface::execute(L, "ui = function() end; count = 3");
    const char* names[] = {"ui.update", "count.x.y", "a..b", ".a", "a."};
    for (const char* name : names)
    {
        EXPECT_THROW(LuaInterface::registerFunction(answer, name), _LuaError) << name;
    }
    EXPECT_EQ(run("return type(ui) .. count"), "function3");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRegistrationTest, SignatureText)
{
    struct Case
    {
        const char* signature;
        int required;
        const char* text;
    };
    const Case cases[] = {
        {"snb", 1, "sound.play(string, [number], [boolean])"},
        {"snb", 3, "sound.play(string, number, boolean)"},
        {"tfo?", 0, "sound.play([table], [function], [object], [?])"},
        {"x", 1, "sound.play(?)"},
        {"", 0, "sound.play()"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LuaInterface::getSignatureText("sound.play", c.signature, c.required), c.text);
    }
}

TEST_F(LuaRegistrationTest, ArgumentTypes)
{
    struct Case
    {
        const char* letters;
        const char* passes; // Lua expressions that pass every letter
        const char* fails;  // one that fails the first letter, or ""
    };
    const Case cases[] = {
        {"s", "'x', nil, newproxy(), coroutine.create(function() end)", "5"},
        {"n", "5, nil", "'5'"},
        {"b", "false, nil", "0"},
        {"t", "{}, nil, newproxy()", "'t'"},
        {"f", "print, function() end", "{}"},
        {"o", "'name', {}", "5"},
        {"?", "1, 'x', {}, print, true", ""},
        {"x", "nil, newproxy()", "1"},
    };
    lua_State* state = L;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.letters);
        for (const stratum::String& value : stratum::String(c.passes).split(", "))
        {
            LuaInterface::execute(state, "value = " + value);
            lua_getglobal(state, "value");
            EXPECT_TRUE(LuaInterface::argumentMatches(lua_type(state, -1), c.letters[0])) << value;
            lua_pop(state, 1);
        }
        if (*c.fails != '\0')
        {
            LuaInterface::execute(state, stratum::String("value = ") + c.fails);
            lua_getglobal(state, "value");
            EXPECT_FALSE(LuaInterface::argumentMatches(lua_type(state, -1), c.letters[0])) << c.fails;
            lua_pop(state, 1);
        }
    }
}

int playSound(lua_State* L)
{
    LuaInterface::checkArgumentCountRange(L, 1, 3, "sound.play", "snb");
    return LuaInterface::pushString(L, LuaInterface::getString(L, 1));
}

int moveTo(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "object.moveTo", "on");
    return 0;
}

int countOnly(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 1, "count");
    return 0;
}

TEST_F(LuaRegistrationTest, FreeFunctionChecks)
{
    LuaInterface::registerFunction(playSound, "sound.play");
    LuaInterface::registerFunction(moveTo, "object.moveTo");
    LuaInterface::registerFunction(countOnly, "count");
    struct Case
    {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"sound.play()",
         "Error calling sound.play(string, [number], [boolean]) with 0 arguments, function expects 1 to 3 arguments)"},
        {"sound.play('a', 1, true, 4)",
         "Error calling sound.play(string, [number], [boolean]) with 4 arguments, function expects 1 to 3 arguments)"},
        {"sound.play(5)", "Error calling sound.play(string, [number], [boolean]), passed argument 1 as a number, "
                          "expected string"},
        {"sound.play('a', 'b')",
         "Error calling sound.play(string, number, [boolean]), passed argument 2 as a string, expected number"},
        {"sound.play(nil, nil, nil)",
         "C++ interface: Unable to convert nil to string at stack index 1"},
        {"object.moveTo('door')",
         "Error calling object.moveTo(object, number) with 1 arguments, function expects 2 arguments)"},
        {"object.moveTo(true, 1)",
         "Error calling object.moveTo(object, number), passed argument 1 as a boolean, expected object"},
        {"count(1, 2)", "Error calling count() with 2 arguments, function expects 1 arguments)"},
        {"return sound.play('music')", "(no error)"},
        {"count({})", "(no error)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(errorOf(c.code), c.error) << c.code;
    }
}

// Class-style bindings with the limits each constructor gives.
class SetLocalization : public LuaInterface::LuaCppFunction
{
public:
    SetLocalization() : LuaCppFunction("setLocalization", "s") {}

protected:
    void execute() override { pushString("set " + getStringArg(1)); }
};

class Pair : public LuaInterface::LuaCppFunction
{
public:
    Pair() : LuaCppFunction("pair")
    {
        minimumArguments = 2;
        maximumArguments = 2;
    }

protected:
    void execute() override {}
};

class Nothing : public LuaInterface::LuaCppFunction
{
public:
    Nothing() : LuaCppFunction("nothing", "", 0) {}

protected:
    void execute() override {}
};

class Optional : public LuaInterface::LuaCppFunction
{
public:
    Optional() : LuaCppFunction("optional", "o?s", 3) {}

protected:
    void execute() override { pushString(getStringArg(lua_gettop(state))); }
};

class Unchecked : public LuaInterface::LuaCppFunction
{
public:
    Unchecked() : LuaCppFunction("unchecked") {}

protected:
    void execute() override { pushString(stratum::String(lua_gettop(state))); }
};

class Failing : public LuaInterface::LuaCppFunction
{
public:
    Failing() : LuaCppFunction("failing", "s") {}

protected:
    void execute() override { throw stratum::_Exception("Cannot open '" + getStringArg(1) + "'", "Loader.cpp", 12); }
};

TEST_F(LuaRegistrationTest, ClassStyleChecks)
{
    LuaInterface::registerFunction(LuaInterface::callBinding<SetLocalization>, "tarn.setLocalization");
    LuaInterface::registerFunction(LuaInterface::callBinding<Pair>, "pair");
    LuaInterface::registerFunction(LuaInterface::callBinding<Nothing>, "nothing");
    LuaInterface::registerFunction(LuaInterface::callBinding<Optional>, "optional");
    LuaInterface::registerFunction(LuaInterface::callBinding<Unchecked>, "unchecked");
    LuaInterface::registerFunction(LuaInterface::callBinding<Failing>, "failing");
    struct Case
    {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"tarn.setLocalization()",
         "Error calling setLocalization(string) with 0 arguments, function expects 1 argument."},
        {"tarn.setLocalization(5)",
         "Error calling setLocalization(string), passed argument 1 as a number, expected string"},
        {"tarn.setLocalization(nil)", "bad argument #1 to 'setLocalization' (string expected, got nil)"},
        {"pair(1)", "Error calling pair() with 1 arguments, function expects 2 arguments."},
        {"nothing(1)", "Error calling nothing() with 1 arguments, function expects 0 argument."},
        {"optional(1, 2, 3, 4)",
         "Error calling optional(object, ?, string) with 4 arguments, function expects 0 to 3 arguments."},
        {"optional(5)", "Error calling optional(object, ?, string), passed argument 1 as a number, expected object"},
        {"optional('a', 1, {})", "Error calling optional(object, ?, string), passed argument 3 as a table, expected "
                                 "string"},
        {"optional({})", "bad argument #1 to 'optional' (string expected, got table)"},
        {"failing('x.png')", "[Loader.cpp:12] Cannot open 'x.png'"},
        {"unchecked(1, 2, 3, 4, 5, 6)", "(no error)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(errorOf(c.code), c.error) << c.code;
    }
    EXPECT_EQ(run("return tarn.setLocalization('de')"), "set de");
    EXPECT_EQ(run("return optional('a', 2)"), "2");
    EXPECT_EQ(run("return unchecked(1, 2, 3)"), "3");
}

// Object handles: a table with the full name, under the object namespace's metatable.
class FindObject : public LuaInterface::LuaCppFunction
{
public:
    FindObject() : LuaCppFunction("find", "s") {}

protected:
    void execute() override
    {
        lumenui::Object door("door");
        pushObject(getStringArg(1) == "door" ? &door : nullptr);
    }
};

TEST_F(LuaRegistrationTest, ObjectHandles)
{
    LuaInterface::registerFunction(LuaInterface::callBinding<FindObject>, "find");
    EXPECT_EQ(run("return find('door').__name"), "door");
    // Without the global (a script removed it) handles have no metatable.
    LuaInterface::execute(L, "__object__metatable = nil");
    EXPECT_EQ(run("return getmetatable(find('door'))"), "nil");
    LuaInterface::execute(L, "__object__metatable = {}");
    EXPECT_EQ(run("return getmetatable(find('door')) == __object__metatable"), "true");
    EXPECT_EQ(run("return find('window')"), "nil");
}

// A userdata class: a value type with methods, a __tostring and a constructor called through the class table.
struct Counter
{
    int value;
};

int counterNew(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 2, "counter.new", "tn");
    Counter* counter = static_cast<Counter*>(lua_newuserdata(L, sizeof(Counter)));
    counter->value = static_cast<int>(lua_tonumber(L, 2));
    luaL_getmetatable(L, "counter");
    lua_setmetatable(L, -2);
    return 1;
}

int counterGet(lua_State* L)
{
    return LuaInterface::pushNumber(L, static_cast<float>(static_cast<Counter*>(lua_touserdata(L, 1))->value));
}

int counterToString(lua_State* L)
{
    return LuaInterface::pushString(
        L, stratum::format("counter(%d)", static_cast<Counter*>(lua_touserdata(L, 1))->value));
}

TEST_F(LuaRegistrationTest, Classes)
{
    const luaL_Reg methods[] = {{"get", counterGet}, {nullptr, nullptr}};
    const luaL_Reg metamethods[] = {{"__tostring", counterToString}, {nullptr, nullptr}};
    LuaInterface::registerClass("counter", methods, metamethods, true, counterNew);
    EXPECT_EQ(run("local c = counter(7); return c:get()"), "7");
    EXPECT_EQ(run("return tostring(counter(3))"), "counter(3)");
    EXPECT_EQ(run("return getmetatable(counter(3)) == counter"), "true");
    EXPECT_EQ(run("return pcall(setmetatable, counter(3), {})"), "false");
    auto e = failure("counter('x')");
    ASSERT_TRUE(e);
    EXPECT_TRUE(textOf(*e).contains("passed argument 2 as a string, expected number")) << textOf(*e);
    // Registering again keeps the tables and adds to them.
    const luaL_Reg more[] = {{"get2", counterGet}, {nullptr, nullptr}};
    LuaInterface::registerClass("counter", more, nullptr, false);
    EXPECT_EQ(run("local c = counter(5); return c:get() + c:get2()"), "10");
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
} // namespace tarn::test
