// Registering native functions and userdata classes behind the error boundary, and the argument checks.
#include <lua.hpp>

#include "base/hcontainer.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaState.h"

namespace LuaInterface
{

// setNamespacePrefix leaves this either empty or ending in a dot, so it can stand directly before
// a name.
stratum::String namespacePrefix;

namespace
{

// Sets a dotted name to the function on top, creating missing tables along the path. Runs protected:
// arguments are the function, then the parts of the name. Holds no C++ object, so it may raise.
int assignPath(lua_State* L)
{
    // For "a.b.c" the stack holds the function at 1 and the parts at 2 to 4, so parts is 3. The
    // loop walks "a" and "b" as tables, and index parts + 1 is the last part, "c", which receives
    // the function.
    const int parts = lua_gettop(L) - 1;
    // The globals table is the first parent. A name with one part skips the loop and is set
    // directly in it.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (int i = 2; i <= parts; ++i)
    {
        lua_pushvalue(L, i);
        lua_gettable(L, -2);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            lua_newtable(L);
            // The stack is now parent, new table, key, new table, so -4 is the parent. The
            // settable takes the key and the copy, and the first new table stays on top as the
            // next parent.
            lua_pushvalue(L, i);
            lua_pushvalue(L, -2);
            lua_settable(L, -4);
        }
        else if (!lua_istable(L, -1))
        {
            return luaL_error(L, "'%s' is a %s value, not a table", lua_tostring(L, i), luaL_typename(L, -1));
        }
        // Removes the old parent from below the child, so each pass starts with exactly one table
        // on top and -2 is right for the lookup.
        lua_remove(L, -2);
    }
    lua_pushvalue(L, parts + 1);
    lua_pushvalue(L, 1);
    lua_settable(L, -3);
    return 0;
}

// Expects the target table on top of the stack and leaves it there. A null list adds nothing;
// otherwise the list must end with an entry whose name is null.
void registerList(lua_State* L, const luaL_Reg* functions)
{
    for (; functions != nullptr && functions->name != nullptr; ++functions)
    {
        pushBoundFunction(L, functions->func);
        lua_setfield(L, -2, functions->name);
    }
}

// Carries the arguments of registerClass through the protected call as one pointer. It owns
// nothing: the pointers must stay valid until that call returns.
struct ClassDescription
{
    const char* name;
    const luaL_Reg* methods;
    const luaL_Reg* metamethods;
    bool indexToMethods;
    lua_CFunction constructor;
};

// Runs protected with the description as light userdata; leaves nothing on the stack.
int registerClassTables(lua_State* L)
{
    const ClassDescription& description = *static_cast<const ClassDescription*>(lua_touserdata(L, 1));
    // A table already under this global name is kept and extended, so fields set earlier by other
    // registrations survive.
    lua_getglobal(L, description.name);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        // lua_setglobal pops one value, so a copy is given to it and the table itself stays for
        // the steps below.
        lua_pushvalue(L, -1);
        lua_setglobal(L, description.name);
    }
    const int methods = lua_gettop(L);
    registerList(L, description.methods);
    // Pushes the metatable stored in the registry under the class name, creating it at the first
    // registration. testUserdata later compares against this same table.
    luaL_newmetatable(L, description.name);
    registerList(L, description.metamethods);
    // Lets a method call on a userdata find its function in the class table. It is set after the
    // metamethod list, so it replaces an "__index" from that list.
    if (description.indexToMethods)
    {
        lua_pushstring(L, "__index");
        lua_pushvalue(L, methods);
        lua_rawset(L, -3);
    }
    if (description.metamethods != nullptr)
    {
        // With this field, the script's getmetatable returns the class table in place of the real
        // metatable, and its setmetatable refuses to change it.
        lua_pushstring(L, "__metatable");
        lua_pushvalue(L, methods);
        lua_rawset(L, -3);
    }
    if (description.constructor != nullptr)
    {
        // A "__call" on the class table's own metatable makes Name(...) in a script run the
        // constructor. Lua passes the called table first, so the constructor's own arguments start
        // at index 2.
        lua_newtable(L);
        pushBoundFunction(L, description.constructor);
        lua_setfield(L, -2, "__call");
        lua_setmetatable(L, methods);
    }
    lua_settop(L, 1);
    return 0;
}

} // namespace

void setNamespacePrefix(const stratum::String& name)
{
    // The dot is added here, once, so that users of the prefix need not care whether a namespace
    // is set.
    namespacePrefix = name.empty() ? stratum::String() : name + ".";
}

// Takes the full dotted name and does not add namespacePrefix itself. The path is built inside a
// protected call, so that a Lua error raised there comes back as a status and leaves as a
// _LuaError.
void registerFunction(lua_CFunction function, const stratum::String& name)
{
    lua_State* L = mainState;
    const harray<stratum::String> parts = name.split(".", -1, false);
    const int top = lua_gettop(L);
    // assignPath goes below its arguments, as a Lua call needs: first the bound function, then the
    // parts in order. That is why the call below passes parts.size() + 1 arguments.
    lua_pushcfunction(L, assignPath);
    pushBoundFunction(L, function);
    for (const stratum::String& part : parts)
    {
        if (part.empty())
        {
            // The values pushed so far are dropped before the throw, so the caller finds its stack
            // unchanged.
            lua_settop(L, top);
            throw _LuaError("Unable to register '" + name + "': empty name part", "registerFunction", __FILE__,
                            __LINE__);
        }
        lua_pushlstring(L, part.data(), part.size());
    }
    if (protectedCall(L, static_cast<int>(parts.size()) + 1, 0, 0) != 0)
    {
        // The error value is still on the stack, so its text is copied before the stack is cut
        // back.
        stratum::String text = "Unable to register '" + name + "': " + getErrorText(L);
        lua_settop(L, top);
        throw _LuaError(text, "registerFunction", __FILE__, __LINE__);
    }
}

void registerFunctions(std::initializer_list<FunctionEntry> functions)
{
    // The first entry that fails throws and ends the loop; entries before it stay registered.
    for (const FunctionEntry& entry : functions)
    {
        registerFunction(entry.function, entry.name);
    }
}

void registerClass(const stratum::String& name, const luaL_Reg* methods, const luaL_Reg* metamethods,
                   bool indexToMethods, lua_CFunction constructor)
{
    lua_State* L = mainState;
    // The description and the characters of name both outlive the protected call, so passing bare
    // pointers to them is enough.
    const ClassDescription description{name.c_str(), methods, metamethods, indexToMethods, constructor};
    const int top = lua_gettop(L);
    lua_pushcfunction(L, registerClassTables);
    lua_pushlightuserdata(L, const_cast<ClassDescription*>(&description));
    if (protectedCall(L, 1, 0, 0) != 0)
    {
        stratum::String text = "Unable to register class '" + name + "': " + getErrorText(L);
        lua_settop(L, top);
        throw _LuaError(text, "registerClass", __FILE__, __LINE__);
    }
}

// Gives the word shown in error messages. A letter without a case, '?' included, shows as "?".
stratum::String getLetterName(char letter)
{
    switch (letter)
    {
    case 's':
        return "string";
    case 'n':
        return "number";
    case 'b':
        return "boolean";
    case 't':
        return "table";
    case 'f':
        return "function";
    case 'o':
        return "object";
    default:
        return "?";
    }
}

namespace
{

// Bit (type + 1) is set for every Lua type a signature letter accepts; nil, light userdata, userdata and
// threads pass every letter, 't' too: a binding that walks a table argument checks it is one (checkTableArgument).
constexpr unsigned int typeBit(int luaType)
{
    // The added one makes room for LUA_TNONE, which is -1 and lands on bit 0. A string, type 4,
    // gets bit 5, the value 32.
    return 1u << (luaType + 1);
}

// LUA_TNONE is not in this set, so a missing argument matches no letter but '?'.
constexpr unsigned int ALWAYS = typeBit(LUA_TNIL) | typeBit(LUA_TLIGHTUSERDATA) | typeBit(LUA_TUSERDATA) |
                                typeBit(LUA_TTHREAD);

constexpr unsigned int acceptedTypes(char letter)
{
    switch (letter)
    {
    case 's':
        return ALWAYS | typeBit(LUA_TSTRING);
    case 'n':
        // The test is on the type alone: a numeric string such as "5" is a string and does not
        // pass 'n'.
        return ALWAYS | typeBit(LUA_TNUMBER);
    case 'b':
        return ALWAYS | typeBit(LUA_TBOOLEAN);
    case 't':
        return ALWAYS | typeBit(LUA_TTABLE);
    case 'f':
        return ALWAYS | typeBit(LUA_TFUNCTION);
    case 'o':
        return ALWAYS | typeBit(LUA_TSTRING) | typeBit(LUA_TTABLE);
    case '?':
        return ~0u;
    default:
        return ALWAYS;
    }
}

// Holds the accepted types for every possible char value, worked out at compile time, so that a
// check costs one lookup and one bit test.
struct LetterTable
{
    unsigned int accepted[256];
    constexpr LetterTable() : accepted()
    {
        for (int letter = 0; letter < 256; ++letter)
        {
            accepted[letter] = acceptedTypes(static_cast<char>(letter));
        }
    }
};

constexpr LetterTable LETTERS;

[[noreturn]] void raiseTypeMismatch(lua_State* L, const char* name, const char* signature, int passed, int index,
                                    char letter)
{
    // The number of passed arguments serves as the required count, so letters beyond it appear in
    // brackets.
    raiseError(L, stratum::format("Error calling %s, passed argument %d as a %s, expected %s",
                                  getSignatureText(name, signature, passed).c_str(), index,
                                  lua_typename(L, lua_type(L, index)), getLetterName(letter).c_str()));
}

// Checks the first `count` arguments against the signature; positions past its end accept anything.
// Inlined into the checks: it runs on every call of every free binding.
__attribute__((always_inline)) inline void checkTypes(lua_State* L, const char* name, const char* signature,
                                                      int count)
{
    const char* next = signature;
    for (int i = 1; i <= count; ++i)
    {
        // The pointer stops at the terminator, so arguments beyond the signature get '?'. With "s"
        // and three arguments the letters are 's', '?', '?'. The signature must not be null.
        const char letter = *next != '\0' ? *next++ : '?';
        if ((LETTERS.accepted[static_cast<unsigned char>(letter)] & typeBit(lua_type(L, i))) == 0)
        {
            raiseTypeMismatch(L, name, signature, count, i, letter);
        }
    }
}

} // namespace

bool argumentMatches(int luaType, char letter)
{
    // The cast to unsigned char keeps the index within 0 to 255 where char is signed.
    return (LETTERS.accepted[static_cast<unsigned char>(letter)] & typeBit(luaType)) != 0;
}

// Letters from position required on are put in brackets as optional: name "f", signature "sn" and
// required 1 give "f(string, [number])".
stratum::String getSignatureText(const stratum::String& name, const stratum::String& signature, int required)
{
    stratum::String text = name + "(";
    for (int i = 0; i < static_cast<int>(signature.size()); ++i)
    {
        if (i > 0)
        {
            text += ", ";
        }
        const stratum::String letter = getLetterName(signature[i]);
        text += i >= required ? "[" + letter + "]" : letter;
    }
    return text + ")";
}

// The count is compared before the types, and a null signature skips only the type check. Both
// failures leave through raiseError.
void checkArgumentCount(lua_State* L, int count, const char* name, const char* signature)
{
    const int passed = lua_gettop(L);
    if (passed != count)
    {
        raiseError(L, stratum::format("Error calling %s with %d arguments, function expects %d arguments)",
                                      getSignatureText(name, signature != nullptr ? signature : "", count).c_str(),
                                      passed, count));
    }
    if (signature != nullptr)
    {
        checkTypes(L, name, signature, passed);
    }
}

void checkArgumentCountRange(lua_State* L, int minimum, int maximum, const char* name, const char* signature)
{
    const int passed = lua_gettop(L);
    if (passed < minimum || passed > maximum)
    {
        // The minimum is passed as the required count, so the message shows the arguments above it
        // in brackets.
        raiseError(L, stratum::format("Error calling %s with %d arguments, function expects %d to %d arguments)",
                                      getSignatureText(name, signature != nullptr ? signature : "", minimum).c_str(),
                                      passed, minimum, maximum));
    }
    if (signature != nullptr)
    {
        checkTypes(L, name, signature, passed);
    }
}

// Sets no limit on the count: a call with fewer arguments than letters passes if those given
// match.
void checkArgumentTypes(lua_State* L, const char* name, const char* signature)
{
    checkTypes(L, name, signature, lua_gettop(L));
}

void checkTableArgument(lua_State* L, int index, const char* name, const char* signature)
{
    // Needed besides the signature check because 't' also lets nil, userdata and threads through,
    // which a binding cannot walk as a table.
    if (!lua_istable(L, index))
    {
        raiseTypeMismatch(L, name, signature, lua_gettop(L), index, 't');
    }
}

} // namespace LuaInterface
