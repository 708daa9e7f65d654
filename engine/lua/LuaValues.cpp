// Moving values between Lua and the engine: pushes, readers, readable text of any value, table fields.
#include <cmath>

#include <lua.hpp>

#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaState.h"
#include "ui/PropertyDescription.h"

namespace LuaInterface
{

namespace
{

// valueToString shows at most this many table entries.
constexpr int MAX_TABLE_ENTRIES = 10;

// Works in float precision: 3.0 gives "3" and 0.1 gives "0.100000", while 16777217 is rounded to
// "16777216". Infinity counts as integral and takes the "%.0f" path; NaN equals nothing and takes
// "%f".
stratum::String numberText(lua_Number value)
{
    const float single = static_cast<float>(value);
    // Integral values outside int's range keep "%.0f", which gives the same digits without the overflow.
    if (single == std::trunc(single))
    {
        // The bound is 2 to the power 31, which a float holds exactly. The strict comparison keeps
        // the cast to int within range.
        if (std::fabs(single) < 2147483648.0f)
        {
            return stratum::format("%d", static_cast<int>(single));
        }
        return stratum::format("%.0f", single);
    }
    return stratum::format("%f", single);
}

// Asks the metatable's "__tostring" for the text and falls back to "userdata" when there is none,
// it fails or it returns another type. The index must be absolute, because values are pushed
// before it is used again.
stratum::String userdataText(lua_State* L, int index)
{
    const int top = lua_gettop(L);
    stratum::String text = "userdata";
    if (lua_getmetatable(L, index))
    {
        lua_pushstring(L, "__tostring");
        // The raw lookup runs no metamethod, so it cannot raise outside the protected call.
        lua_rawget(L, -2);
        if (lua_isfunction(L, -1))
        {
            lua_pushvalue(L, index);
            // LUA_TNONE marks a failed call. It matches neither branch below, so the default text
            // stays.
            const int type = protectedCall(L, 1, 1, 0) == 0 ? lua_type(L, -1) : LUA_TNONE;
            if (type == LUA_TSTRING || type == LUA_TNUMBER)
            {
                text = lua_tostring(L, -1);
            }
            else if (type == LUA_TBOOLEAN)
            {
                text = lua_toboolean(L, -1) ? "true" : "false";
            }
        }
    }
    // The number of values left depends on the path taken, so the stack is reset to its start
    // rather than popped by count.
    lua_settop(L, top);
    return text;
}

stratum::String entryValueText(lua_State* L, int index)
{
    // A table inside a table is shown by this word alone, so a table that holds itself as a value
    // does not recurse.
    return lua_istable(L, index) ? stratum::String("table") : valueToString(L, index);
}

// One pass over the table at index. The first pass lists array values while the numeric keys rise from 1 and
// gives up (clearing the body) at the first key that breaks the run; the second lists key: value pairs.
// Returns false when the pass gave up.
bool appendEntries(lua_State* L, int index, bool arrayPass, stratum::String& body, int& counter, bool& capped)
{
    float previousKey = 0.0f;
    // A nil key starts the traversal. From here on each pass has the key at -2 and the value at
    // -1, so index must be absolute.
    lua_pushnil(L);
    while (lua_next(L, index) != 0)
    {
        // Keys that are not numbers are listed as pairs in the first pass too, so { 10, 20, x = 5
        // } can come out as "{ 10, 20, x: 5 }".
        if (arrayPass && lua_isnumber(L, -2))
        {
            const float key = static_cast<float>(lua_tonumber(L, -2));
            // Keys need only rise, not be consecutive: 1, 2, 5 is accepted, while 0, 1.5, or a 3
            // after a 5 ends the pass.
            if (key != std::trunc(key) || key <= previousKey || key < 1.0f)
            {
                body.clear();
                // The traversal is left early, so both key and value have to be popped here;
                // lua_next removes the last key only when it reaches the end.
                lua_pop(L, 2);
                return false;
            }
            body += ", " + entryValueText(L, -1);
            previousKey = key;
        }
        else
        {
            // valueToString reads a number key without turning it into a string in place, which
            // would confuse the following lua_next.
            body += ", " + valueToString(L, -2) + ": " + entryValueText(L, -1);
        }
        // Only the value goes; the key must stay on top for lua_next to continue from.
        lua_pop(L, 1);
        if (++counter == MAX_TABLE_ENTRIES)
        {
            body += " ...";
            lua_pop(L, 1);
            capped = true;
            return true;
        }
    }
    return true;
}

stratum::String tableText(lua_State* L, int index)
{
    stratum::String body;
    int counter = 0;
    bool capped = false;
    appendEntries(L, index, true, body, counter, capped);
    // An empty body without the cap means that the first pass gave up or the table has no entries.
    // In the second case the repeat finds nothing either.
    if (body.empty() && !capped)
    {
        appendEntries(L, index, false, body, counter, capped);
    }
    // Every entry is added with a separator before it, so the one at the front is cut off here.
    if (body.startsWith(", "))
    {
        body = body.substring(2, -1);
    }
    return "{ " + body + " }";
}

// Pushes the field key of the table at index; a failing metamethod raises its error as a script error.
void pushField(lua_State* L, int index, const stratum::String& key)
{
    // The key pushed next would shift a relative index: a table at -1 would then be at -2.
    index = absoluteIndex(L, index);
    lua_pushlstring(L, key.data(), key.size());
    if (!protectedGetTable(L, index))
    {
        // The text is copied out before the pop, and the pop leaves the stack as it was for
        // whoever catches the error.
        stratum::String text = getErrorText(L);
        lua_pop(L, 1);
        throw RaisedError(text, __FILE__, __LINE__);
    }
}

} // namespace

// Like the other single pushes here, returns 1, the number of values pushed, so a binding can
// return the result directly as its result count.
int pushNumber(lua_State* L, float value)
{
    lua_pushnumber(L, value);
    return 1;
}

int pushString(lua_State* L, const char* text)
{
    if (text == nullptr)
    {
        lua_pushnil(L);
    }
    else
    {
        lua_pushstring(L, text);
    }
    return 1;
}

int pushString(lua_State* L, const stratum::String& text)
{
    // Pushed as a C string, so the Lua string ends at the first zero byte of the text.
    lua_pushstring(L, text.c_str());
    return 1;
}

int pushStrings(lua_State* L, const harray<stratum::String>& texts)
{
    for (const stratum::String& text : texts)
    {
        pushString(L, text);
    }
    // The result is the number of values pushed, which is 0 for an empty list.
    return static_cast<int>(texts.size());
}

int pushPropertyValue(lua_State* L, const stratum::String& value, const lumenui::PropertyDescription& description)
{
    // Codes 0 to 3 (INT to UCHAR) are numbers.
    const int type = static_cast<int>(description.type);
    if (type >= lumenui::PropertyDescription::INT && type <= lumenui::PropertyDescription::UCHAR)
    {
        lua_pushnumber(L, value.toFloat());
    }
    else if (type == lumenui::PropertyDescription::BOOL)
    {
        // Only the exact texts "false" and "0" give false; any other spelling, such as "False",
        // gives true.
        lua_pushboolean(L, value != "false" && value != "0");
    }
    else
    {
        pushString(L, value);
    }
    return 1;
}

bool toBoolean(lua_State* L, int index)
{
    // Follows Lua's rule: nil, false and a missing argument are false, everything else is true,
    // the number 0 included.
    return lua_toboolean(L, index) != 0;
}

const char* getString(lua_State* L, int index)
{
    // lua_tostring changes a number into a string in its stack slot, so this must not be used on a
    // key during lua_next. The pointer belongs to Lua and is good only while the value is kept
    // there.
    if (const char* text = lua_tostring(L, index))
    {
        return text;
    }
    const int type = lua_type(L, index);
    if (type == LUA_TBOOLEAN)
    {
        return lua_toboolean(L, index) ? "true" : "false";
    }
    raiseError(L, stratum::format("C++ interface: Unable to convert %s to string at stack index %d",
                                  lua_typename(L, type), index));
}

stratum::String getFileName(lua_State* L, int index, const char* function)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (text == nullptr)
    {
        // Not a string or number: getString turns a boolean into its word and raises for the rest.
        return getString(L, index);
    }
    // Built with the length from Lua, so that zero bytes inside the text are kept and the search
    // below can find them.
    const stratum::String name(text, static_cast<int>(length));
    if (name.find('\0') != std::string::npos)
    {
        stratum::String shown;
        for (char c : name)
        {
            shown += c == '\0' ? stratum::String("\\0") : stratum::String(c);
        }
        raiseError(L, stratum::String(function) + "(): the name '" + shown +
                          "' holds a zero byte, where a file name would be cut short.");
    }
    return name;
}

double checkNumber(lua_State* L, int index)
{
    const double value = lua_tonumber(L, index);
    // lua_tonumber gives 0 both for a real zero and for a value that is no number, so the second
    // test is needed only at 0. The string "7" is accepted as 7.
    if (value == 0.0 && lua_isnumber(L, index) == 0)
    {
        raiseTypeError(L, index, "number");
    }
    return value;
}

double optNumber(lua_State* L, int index, double fallback)
{
    // Only a missing or nil argument gives the fallback; a value of a wrong type still raises.
    return lua_isnoneornil(L, index) ? fallback : checkNumber(L, index);
}

void* testUserdata(lua_State* L, int index, const char* className)
{
    // The type test keeps out light userdata. lua_getmetatable pushes nothing when it returns 0,
    // so this exit leaves the stack balanced.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_getmetatable(L, index) == 0)
    {
        return nullptr;
    }
    lua_pushstring(L, className);
    lua_rawget(L, LUA_REGISTRYINDEX);
    // Compares by identity with the metatable that registration stored under the class name. An
    // unknown class name gives nil from the registry and so no match.
    const bool matches = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    // Read after the pop, so that a negative index points at the original value again.
    return matches ? lua_touserdata(L, index) : nullptr;
}

void* checkUserdata(lua_State* L, int index, const char* className)
{
    // Tested apart from the class, so that a value of another type is reported against "userdata"
    // and a wrong class against its name.
    if (lua_type(L, index) != LUA_TUSERDATA)
    {
        raiseTypeError(L, index, "userdata");
    }
    void* data = testUserdata(L, index, className);
    if (data == nullptr)
    {
        raiseTypeError(L, index, className);
    }
    return data;
}

bool isGlobalFunction(const stratum::String& name)
{
    lua_State* L = mainState;
    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // The whole name is one key: dots in it are not followed as a path. The lookup is protected
    // because a metamethod on the globals table may raise.
    lua_pushlstring(L, name.data(), name.size());
    if (!protectedGetTable(L, -2))
    {
        const stratum::String text = getErrorText(L);
        lua_settop(L, top);
        throw _LuaError(text, "lua symbol '" + name + "'", __FILE__, __LINE__);
    }
    const bool found = lua_isfunction(L, -1);
    lua_settop(L, top);
    return found;
}

stratum::String valueToString(lua_State* L, int index)
{
    index = absoluteIndex(L, index);
    const int type = lua_type(L, index);
    // Comes before the switch, so strings that read as numbers are formatted as numbers too: "007"
    // gives "7".
    if (lua_isnumber(L, index))
    {
        return numberText(lua_tonumber(L, index));
    }
    switch (type)
    {
    case LUA_TSTRING:
        return lua_tostring(L, index);
    case LUA_TNONE:
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TTABLE:
        return tableText(L, index);
    case LUA_TFUNCTION:
        return "function";
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return userdataText(L, index);
    default:
        return "unknown";
    }
}

bool tryGetTableString(lua_State* L, const stratum::String& key, stratum::String& out)
{
    pushField(L, 1, key);
    const int type = lua_type(L, -1);
    // A boolean counts as not found here, unlike in getTableString. When nothing is found, out
    // keeps its value.
    const bool found = type == LUA_TSTRING || type == LUA_TNUMBER;
    if (found)
    {
        out = lua_tostring(L, -1);
    }
    lua_pop(L, 1);
    return found;
}

stratum::String getTableString(lua_State* L, int index, const stratum::String& key)
{
    pushField(L, index, key);
    const int type = lua_type(L, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER && type != LUA_TBOOLEAN)
    {
        // The field is popped before raising, since control does not come back from raiseError.
        lua_pop(L, 1);
        raiseError(L, "No key in Lua table: " + key);
    }
    // Copied into an own string before the pop, after which Lua may free the characters.
    stratum::String text = getString(L, -1);
    lua_pop(L, 1);
    return text;
}

stratum::String getTableStringOrDefault(lua_State* L, const stratum::String& key, const stratum::String& defaultValue)
{
    pushField(L, 1, key);
    // Only a missing field gives the default; a field of a type that getString cannot convert
    // raises.
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        return defaultValue;
    }
    stratum::String text = getString(L, -1);
    lua_pop(L, 1);
    return text;
}

float getTableNumber(lua_State* L, const stratum::String& key)
{
    // Reads the table on top of the stack, whereas getTableNumberOrDefault reads the one at index
    // 1.
    pushField(L, -1, key);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        raiseError(L, "No key in Lua table: '" + key + "'");
    }
    // A field that is present but no number gives 0; only a nil field raises.
    const float value = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
    lua_pop(L, 1);
    return value;
}

float getTableNumberOrDefault(lua_State* L, const stratum::String& key, float defaultValue)
{
    pushField(L, 1, key);
    float value = defaultValue;
    if (!lua_isnil(L, -1))
    {
        // The default stands in for a nil field only; a field that is no number gives 0 here, not
        // defaultValue.
        value = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
    }
    lua_pop(L, 1);
    return value;
}

} // namespace LuaInterface
