/*
 * Gives scripts a 2D vector as a userdata whose memory block holds the planar::Vector2 itself.
 * push creates such a value and checkValue returns a pointer into it, so set, rotate, normalize
 * and field writes change the script's own value, while rotated, normalized and the arithmetic
 * operators push a new one. Field reads and method lookups both arrive at index, which tries x and
 * y before the methods table.
 */
#include "engine/lua/bindings/lua_gvec2.h"

#include <cmath>

#include <lua.hpp>

#include "base/hstring.h"
#include "engine/lua/LuaInterface.h"

namespace lua_gvec2
{

namespace
{

// Serves as the script global, as the key of the metatable and as the type name that the userdata
// checks compare, so all three have to stay the same.
const char* const CLASS_NAME = "gvec2";
constexpr double RADIANS_TO_DEGREES = 57.29577951308232;

float numberArgument(lua_State* L, int index)
{
    return static_cast<float>(LuaInterface::checkNumber(L, index));
}

// Returns the number of results, as Lua expects of a C function, so callers can return this call
// directly.
int pushResult(lua_State* L, const planar::Vector2& value)
{
    push(L, value);
    return 1;
}

int pushFloat(lua_State* L, float value)
{
    lua_pushnumber(L, value);
    return 1;
}

float lengthOf(const planar::Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// gvec2.new(x, y) and gvec2(x, y) share this body; `first` is the index of x.
int construct(lua_State* L, int first)
{
    // Missing coordinates become 0: gvec2(3) finds 3 at index 2 and nothing at index 3, giving (3,
    // 0).
    const float x = static_cast<float>(LuaInterface::optNumber(L, first, 0.0));
    const float y = static_cast<float>(LuaInterface::optNumber(L, first + 1, 0.0));
    return pushResult(L, planar::Vector2(x, y));
}

int newValue(lua_State* L)
{
    return construct(L, 1);
}

// The class table comes first when the table itself is called.
int callClass(lua_State* L)
{
    return construct(L, 2);
}

int length(lua_State* L)
{
    return pushFloat(L, lengthOf(*checkValue(L, 1)));
}

int squaredLength(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    return pushFloat(L, v.x * v.x + v.y * v.y);
}

int set(lua_State* L)
{
    planar::Vector2* v = checkValue(L, 1);
    // Both numbers are read before the vector is touched, so a bad y leaves it unchanged.
    const float x = numberArgument(L, 2);
    const float y = numberArgument(L, 3);
    v->set(x, y);
    return 0;
}

int isInCircle(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    const float cx = numberArgument(L, 2);
    const float cy = numberArgument(L, 3);
    const float r = numberArgument(L, 4);
    const float dx = v.x - cx;
    const float dy = v.y - cy;
    // Compares squares to avoid a root, and counts the rim as inside: (3, 4) around (0, 0) with
    // radius 5 compares 25 with 25 and is true.
    lua_pushboolean(L, r * r >= dx * dx + dy * dy);
    return 1;
}

int angle(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    // In degrees, with y negated so that angles grow counterclockwise where y points down: (0, -1)
    // gives 90 and (0, 1) gives -90.
    return pushFloat(L, static_cast<float>(std::atan2(-static_cast<double>(v.y), v.x) * RADIANS_TO_DEGREES));
}

int rotate(lua_State* L)
{
    planar::Vector2* v = checkValue(L, 1);
    v->rotate(numberArgument(L, 2));
    return 0;
}

int rotated(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    return pushResult(L, v.rotated(numberArgument(L, 2)));
}

int normalize(lua_State* L)
{
    planar::Vector2* v = checkValue(L, 1);
    *v = v->normalized();
    return 0;
}

int normalized(lua_State* L)
{
    return pushResult(L, checkValue(L, 1)->normalized());
}

int dot(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    planar::Vector2 w;
    // Two stack slots mean v:dot(w); any other count is read as v:dot(x, y). For v = (2, 1), both
    // w = (3, 4) and the plain numbers 3, 4 give 10.
    if (lua_gettop(L) == 2)
    {
        w = *checkValue(L, 2);
    }
    else
    {
        w.x = numberArgument(L, 2);
        w.y = numberArgument(L, 3);
    }
    return pushFloat(L, v.x * w.x + v.y * w.y);
}

int index(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    const stratum::String key = LuaInterface::getString(L, 2);
    if (key == "x")
    {
        return pushFloat(L, v.x);
    }
    if (key == "y")
    {
        return pushFloat(L, v.y);
    }
    // The methods table as registered, even when a script has replaced the global of that name.
    luaL_getmetatable(L, CLASS_NAME);
    // The methods table is kept in this field of the metatable. Raw reads fetch it, and the method
    // from it, without running metamethods.
    lua_pushstring(L, "__metatable");
    lua_rawget(L, -2);
    if (!lua_istable(L, -1))
    {
        lua_pushnil(L);
        return 1;
    }
    lua_pushlstring(L, key.data(), key.size());
    // An unknown name yields nil here, whereas writing one in newIndex raises an error. Only the
    // top value is returned; Lua drops the tables left beneath it.
    lua_rawget(L, -2);
    return 1;
}

int newIndex(lua_State* L)
{
    planar::Vector2* v = checkValue(L, 1);
    const stratum::String key = LuaInterface::getString(L, 2);
    // Anything that is not a number or a numeric string counts as 0.
    const float value = static_cast<float>(lua_tonumber(L, 3));
    if (key == "x")
    {
        v->x = value;
    }
    else if (key == "y")
    {
        v->y = value;
    }
    else
    {
        LuaInterface::raiseError(L, "invalid gvec2 property: '" + key + "', only 'x' and 'y' are allowed.");
    }
    return 0;
}

// Nothing to release: the vector lies inside the userdata block, which Lua frees itself.
int collect(lua_State*)
{
    return 0;
}

// Both operands are gvec2 values; the second is tested first.
struct Operands
{
    planar::Vector2 first;
    planar::Vector2 second;
};

Operands bothVectors(lua_State* L)
{
    // Needs its own statement, because a braced list is evaluated left to right and would check
    // argument 1 first.
    const planar::Vector2 second = *checkValue(L, 2);
    return {*checkValue(L, 1), second};
}

int add(lua_State* L)
{
    const Operands o = bothVectors(L);
    return pushResult(L, o.first + o.second);
}

int subtract(lua_State* L)
{
    const Operands o = bothVectors(L);
    return pushResult(L, o.first - o.second);
}

int multiply(lua_State* L)
{
    // Only the right operand may be a number or numeric string: v * 2 scales, but 2 * v falls
    // through to bothVectors, which refuses argument 1.
    if (lua_isnumber(L, 2) != 0)
    {
        const float factor = static_cast<float>(lua_tonumber(L, 2));
        return pushResult(L, *checkValue(L, 1) * factor);
    }
    const Operands o = bothVectors(L);
    return pushResult(L, o.first * o.second);
}

int divide(lua_State* L)
{
    if (lua_isnumber(L, 2) != 0)
    {
        const float divisor = static_cast<float>(lua_tonumber(L, 2));
        // Scales by the reciprocal. A divisor of 0 raises no error; it makes the factor infinite.
        return pushResult(L, *checkValue(L, 1) * (1.0f / divisor));
    }
    const Operands o = bothVectors(L);
    return pushResult(L, o.first / o.second);
}

// Exact comparison with no tolerance. Lua calls __eq only for two userdata, so comparing a vector
// with a number is false without coming here.
int equals(lua_State* L)
{
    const Operands o = bothVectors(L);
    lua_pushboolean(L, o.first.x == o.second.x && o.first.y == o.second.y);
    return 1;
}

int toString(lua_State* L)
{
    const planar::Vector2& v = *checkValue(L, 1);
    return LuaInterface::pushString(L, stratum::format("gvec2(%.2f, %.2f)", v.x, v.y));
}

const luaL_Reg METHODS[] = {
    {"new", newValue},
    {"length", length},
    {"squaredLength", squaredLength},
    {"set", set},
    {"isInCircle", isInCircle},
    {"angle", angle},
    {"rotate", rotate},
    {"rotated", rotated},
    {"normalize", normalize},
    {"normalized", normalized},
    {"dot", dot},
    {nullptr, nullptr},
};

const luaL_Reg METAMETHODS[] = {
    {"__index", index},  {"__newindex", newIndex}, {"__gc", collect}, {"__add", add},           {"__sub", subtract},
    {"__mul", multiply}, {"__div", divide},        {"__eq", equals},  {"__tostring", toString}, {nullptr, nullptr},
};

} // namespace

// Gives null for any other value, which lets a caller try another type or word its own error;
// checkValue raises instead.
planar::Vector2* testValue(lua_State* L, int index)
{
    return static_cast<planar::Vector2*>(LuaInterface::testUserdata(L, index, CLASS_NAME));
}

planar::Vector2* checkValue(lua_State* L, int index)
{
    return static_cast<planar::Vector2*>(LuaInterface::checkUserdata(L, index, CLASS_NAME));
}

void push(lua_State* L, const planar::Vector2& value)
{
    *static_cast<planar::Vector2*>(lua_newuserdata(L, sizeof(planar::Vector2))) = value;
    // Without this metatable the block would be plain userdata, which checkValue refuses.
    luaL_getmetatable(L, CLASS_NAME);
    lua_setmetatable(L, -2);
}

void registerNamespace()
{
    LuaInterface::setNamespacePrefix(CLASS_NAME);
    LuaInterface::namespacePrefix = "";
    // The false goes with the __index in METAMETHODS; gspline, which defines none, passes true.
    LuaInterface::registerClass(CLASS_NAME, METHODS, METAMETHODS, false, callClass);
}

} // namespace lua_gvec2
