// Values between Lua and the engine: readable text of any value, text conversion, table field readers, pushes.
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "base/hexception.h"
#include "ui/PropertyDescription.h"

namespace tarn::test
{
namespace
{

class LuaValuesTest : public LuaFixture
{
protected:
    void SetUp() override { start(); }

    // Pushes the value of a Lua expression.
    void push(const char* expression)
    {
        try
        {
            LuaInterface::executeWithResults(L, stratum::String("return ") + expression);
        }
        catch (const stratum::_Exception& e)
        {
            FAIL() << expression << ": " << e.getMessage();
        }
        lua_replace(L, -3);
        lua_pop(L, 1);
    }

    // The message of the script error an operation raises outside any binding.
    template <typename Operation> stratum::String raised(Operation operation)
    {
        try
        {
            operation();
        }
        catch (const stratum::_Exception& e)
        {
            stratum::String position;
            stratum::String text;
            return e.getMessage().split("] ", position, text) ? text : e.getMessage();
        }
        return "(nothing raised)";
    }
};

TEST_F(LuaValuesTest, ValueToString)
{
    LuaInterface::execute(L, "proxy = newproxy(true); getmetatable(proxy).__tostring = function() return 'proxy!' end");
    struct Case
    {
        const char* expression;
        const char* text;
    };
    const Case cases[] = {
        {"3", "3"},
        {"'0012'", "12"},
        {"'1e2'", "100"},
        {"' 0x10 '", "16"},
        {"0.5", "0.500000"},
        {"2^24 + 1", "16777216"},
        {"-7", "-7"},
        {"1e30", "1000000015047466219876688855040"},
        {"'abc'", "abc"},
        {"nil", "nil"},
        {"true", "true"},
        {"print", "function"},
        {"function() end", "function"},
        {"coroutine.create(function() end)", "unknown"},
        {"proxy", "proxy!"},
        {"newproxy(false)", "userdata"},
        {"newproxy(true)", "userdata"},
        {"{}", "{  }"},
        {"{1, 2, 3}", "{ 1, 2, 3 }"},
        {"{a = 'x'}", "{ a: x }"},
        {"{1, 2, x = 'y'}", "{ 1, 2, x: y }"},
        {"{1, {2, 3}}", "{ 1, table }"},
        {"{[1] = 'a', [1.5] = 'b'}", "{ 1: a, 1.500000: b }"},
        {"{[2] = 'b'}", "{ b }"},
        {"{[0] = 'z'}", "{ 0: z }"},
        {"{1, 2, 3, 4, 5, 6, 7, 8, 9}", "{ 1, 2, 3, 4, 5, 6, 7, 8, 9 }"},
        {"{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}", "{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 ... }"},
        {"{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}", "{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 ... }"},
        {"{proxy}", "{ proxy! }"},
        {"{[true] = false}", "{ true: false }"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        push(c.expression);
        EXPECT_EQ(LuaInterface::valueToString(L, -1), c.text);
        EXPECT_EQ(LuaInterface::valueToString(L, 1), c.text);
        EXPECT_EQ(lua_gettop(L), 1);
        lua_settop(L, 0);
    }
}

TEST_F(LuaValuesTest, CyclicAndLargeTables)
{
    push("(function() local t = {1}; t[2] = t; t.self = t; return t end)()");
    EXPECT_EQ(LuaInterface::valueToString(L, -1), "{ 1, table, self: table }");
    lua_settop(L, 0);
    // Eleven string keys: ten entries shown, whatever the traversal order.
    push("{a=1, b=2, c=3, d=4, e=5, f=6, g=7, h=8, i=9, j=10, k=11}");
    const stratum::String text = LuaInterface::valueToString(L, -1);
    EXPECT_TRUE(text.startsWith("{ ")) << text;
    EXPECT_TRUE(text.endsWith(" ... }")) << text;
    EXPECT_EQ(text.split(": ").size(), 11u) << text;
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaValuesTest, GetString)
{
    lua_pushnumber(L, 3);
    EXPECT_STREQ(LuaInterface::getString(L, 1), "3");
    EXPECT_EQ(lua_type(L, 1), LUA_TSTRING);
    lua_pushboolean(L, 1);
    EXPECT_STREQ(LuaInterface::getString(L, -1), "true");
    lua_newtable(L);
    EXPECT_EQ(raised([&] { LuaInterface::getString(L, -1); }),
              "C++ interface: Unable to convert table to string at stack index -1");
    EXPECT_EQ(raised([&] { LuaInterface::getString(L, 5); }),
              "C++ interface: Unable to convert no value to string at stack index 5");
    lua_pushnil(L);
    EXPECT_EQ(raised([&] { LuaInterface::getString(L, 4); }),
              "C++ interface: Unable to convert nil to string at stack index 4");
    lua_settop(L, 0);
}

TEST_F(LuaValuesTest, TableFieldReaders)
{
    push("{twelve = '12', yes = true, five = 5, word = 'w', list = {}, zero = 0}");
    float number = -1.0f;
    EXPECT_EQ(LuaInterface::getTableNumber(L, "twelve"), 12.0f);
    EXPECT_EQ(LuaInterface::getTableNumber(L, "yes"), 0.0f);
    EXPECT_EQ(LuaInterface::getTableNumber(L, "word"), 0.0f);
    EXPECT_EQ(raised([&] { number = LuaInterface::getTableNumber(L, "missing"); }), "No key in Lua table: 'missing'");
    EXPECT_EQ(LuaInterface::getTableNumberOrDefault(L, "missing", 4.5f), 4.5f);
    EXPECT_EQ(LuaInterface::getTableNumberOrDefault(L, "five", 4.5f), 5.0f);
    EXPECT_EQ(LuaInterface::getTableNumberOrDefault(L, "list", 4.5f), 0.0f);

    EXPECT_EQ(LuaInterface::getTableString(L, 1, "five"), "5");
    EXPECT_EQ(LuaInterface::getTableString(L, -1, "yes"), "true");
    EXPECT_EQ(raised([&] { LuaInterface::getTableString(L, 1, "list"); }), "No key in Lua table: list");
    EXPECT_EQ(raised([&] { LuaInterface::getTableString(L, 1, "missing"); }), "No key in Lua table: missing");
    EXPECT_EQ(LuaInterface::getTableStringOrDefault(L, "missing", "fallback"), "fallback");
    EXPECT_EQ(LuaInterface::getTableStringOrDefault(L, "zero", "fallback"), "0");
    EXPECT_EQ(raised([&] { LuaInterface::getTableStringOrDefault(L, "list", "fallback"); }),
              "C++ interface: Unable to convert table to string at stack index -1");

    stratum::String out = "unchanged";
    EXPECT_TRUE(LuaInterface::tryGetTableString(L, "five", out));
    EXPECT_EQ(out, "5");
    EXPECT_FALSE(LuaInterface::tryGetTableString(L, "yes", out));
    EXPECT_FALSE(LuaInterface::tryGetTableString(L, "missing", out));
    EXPECT_EQ(out, "5");
    lua_settop(L, 1);
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaValuesTest, FieldReadsGoThroughMetamethods)
{
    push("setmetatable({}, {__index = function(t, k) if k == 'bad' then error('no ' .. k) end return 7 end})");
    EXPECT_EQ(LuaInterface::getTableNumber(L, "anything"), 7.0f);
    EXPECT_EQ(raised([&] { LuaInterface::getTableNumber(L, "bad"); }), "[string \"\"]:1: no bad");
    EXPECT_EQ(lua_gettop(L), 1);
    lua_settop(L, 0);
}

TEST_F(LuaValuesTest, Pushes)
{
    EXPECT_EQ(LuaInterface::pushString(L, static_cast<const char*>(nullptr)), 1);
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(LuaInterface::pushString(L, stratum::String(std::string("ab\0cd", 5))), 1);
    EXPECT_STREQ(lua_tostring(L, -1), "ab");
    EXPECT_EQ(lua_objlen(L, -1), 2u);
    EXPECT_EQ(LuaInterface::pushNumber(L, 2.5f), 1);
    EXPECT_EQ(lua_tonumber(L, -1), 2.5);
    EXPECT_EQ(LuaInterface::pushStrings(L, harray<stratum::String>({"x", "y", "z"})), 3);
    EXPECT_STREQ(lua_tostring(L, -3), "x");
    EXPECT_STREQ(lua_tostring(L, -1), "z");
    EXPECT_EQ(lua_gettop(L), 6);
    EXPECT_FALSE(LuaInterface::toBoolean(L, 1));
    EXPECT_TRUE(LuaInterface::toBoolean(L, 2));
    EXPECT_FALSE(LuaInterface::toBoolean(L, 10));
    lua_settop(L, 0);
}

TEST_F(LuaValuesTest, PropertyValues)
{
    using Description = lumenui::PropertyDescription;
    struct Case
    {
        const char* value;
        Description::Type type;
        const char* pushed; // type name and value as Lua shows them
    };
    const Case cases[] = {
        {"0", Description::BOOL, "boolean false"},
        {"false", Description::BOOL, "boolean false"},
        {"no", Description::BOOL, "boolean true"},
        {"", Description::BOOL, "boolean true"},
        {"FALSE", Description::BOOL, "boolean true"},
        {"abc", Description::FLOAT, "number 0"},
        {"2.5", Description::FLOAT, "number 2.5"},
        {"7", Description::INT, "number 7"},
        {"255", Description::UCHAR, "number 255"},
        {"12", Description::STRING, "string 12"},
        {"1,2", Description::VECTOR2, "string 1,2"},
        {"FF00FFFF", Description::COLOR, "string FF00FFFF"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LuaInterface::pushPropertyValue(L, c.value, Description("p", c.type)), 1);
        lua_setglobal(L, "value");
        EXPECT_EQ(run("return type(value) .. ' ' .. tostring(value)"), c.pushed) << c.value;
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

} // namespace
} // namespace tarn::test
