/*
 * Wraps each native binding call: call checks the argument count and types against the signature,
 * runs execute and hands Lua the number of results. The argument readers and push methods work on
 * the state that call has set, and each push adds to the count it returns, so they are usable only
 * while call runs. Engine exceptions leaving execute turn into script errors. The error and
 * warning bindings take this same path.
 */
#include "engine/lua/LuaCppFunction.h"

#include <algorithm>

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "ui/BaseObject.h"
#include "ui/objects/Object.h"

namespace LuaInterface
{

LuaCppFunction::LuaCppFunction() : minimumArguments(0), maximumArguments(-1), name("unknown") {}

LuaCppFunction::LuaCppFunction(const stratum::String& name) : minimumArguments(-1), maximumArguments(-1), name(name)
{
}

// A signature of three letters gives a minimum and a maximum of 3, so call rejects two arguments
// as well as four.
LuaCppFunction::LuaCppFunction(const stratum::String& name, const stratum::String& signature)
    : minimumArguments(static_cast<int>(signature.size())), maximumArguments(static_cast<int>(signature.size())),
      name(name), signature(signature)
{
}

LuaCppFunction::LuaCppFunction(const stratum::String& name, const stratum::String& signature, int maximumArguments)
    : minimumArguments(0), maximumArguments(maximumArguments), name(name), signature(signature)
{
}

LuaCppFunction::~LuaCppFunction() = default;

namespace
{

// The one instance's state of the call it interrupts, put back when this call leaves (also by an exception): script
// code a binding runs may call the same binding again.
class OuterCall
{
public:
    OuterCall(lua_State*& state, int& results) : state(state), results(results), savedState(state), savedResults(results)
    {
    }
    ~OuterCall()
    {
        state = savedState;
        results = savedResults;
    }
    OuterCall(const OuterCall&) = delete;
    OuterCall& operator=(const OuterCall&) = delete;

private:
    lua_State*& state;
    int& results;
    lua_State* savedState;
    int savedResults;
};

} // namespace

int LuaCppFunction::call(lua_State* L)
{
    const OuterCall outer(state, results);
    results = 0;
    state = L;
    if (maximumArguments >= 0)
    {
        const int count = lua_gettop(L);
        if (count < minimumArguments || count > maximumArguments)
        {
            stratum::String expected;
            if (minimumArguments == maximumArguments)
            {
                expected = stratum::format("%d %s", minimumArguments, minimumArguments > 1 ? "arguments" : "argument");
            }
            else
            {
                expected = stratum::format("%d to %d arguments", minimumArguments, maximumArguments);
            }
            raiseError(L, stratum::format("Error calling %s with %d arguments, function expects %s.",
                                          getSignatureText().c_str(), count, expected.c_str()));
        }
        // Only arguments that are both passed and described are compared: with two arguments and a
        // three-letter signature the loop checks two, and arguments beyond the last letter go
        // unchecked.
        const int checked = std::min(count, static_cast<int>(signature.size()));
        for (int i = 1; i <= checked; ++i)
        {
            const char letter = signature[i - 1];
            if (!argumentMatches(lua_type(L, i), letter))
            {
                raiseError(L, stratum::format("Error calling %s, passed argument %d as a %s, expected %s",
                                              getSignatureText().c_str(), i, getTypeName(i).c_str(),
                                              getLetterName(letter).c_str()));
            }
        }
    }
    try
    {
        execute();
    }
    catch (const RaisedError&)
    {
        // Rethrown as it is: going through raiseError again would put another position in front of
        // the message.
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        raiseError(L, e.getMessage());
    }
    // The value is copied out before outer's destructor puts back the interrupted call's count.
    return results;
}

stratum::String LuaCppFunction::getSignatureText() const
{
    return LuaInterface::getSignatureText(name, signature, static_cast<int>(signature.size()));
}

stratum::String LuaCppFunction::getTypeName(int index) const
{
    return lua_typename(state, lua_type(state, index));
}

stratum::String LuaCppFunction::getStringArg(int index) const
{
    const int type = lua_type(state, index);
    if (type == LUA_TSTRING || type == LUA_TNUMBER)
    {
        size_t length = 0;
        // lua_tolstring turns a number into a string in its stack slot, so getTypeName reports
        // "string" for it afterwards. The length is passed on so that the text does not end at a
        // zero byte.
        const char* text = lua_tolstring(state, index, &length);
        return stratum::String(text, static_cast<int>(length));
    }
    raiseTypeError(state, index, "string");
}

stratum::String LuaCppFunction::getFileNameArg(int index, const char* function) const
{
    // Called for its check alone: a table or nil raises the standard type message before
    // getFileName sees the argument.
    getStringArg(index);
    return getFileName(state, index, function);
}

lumenui::Object* LuaCppFunction::getObjectArg(int index) const
{
    return getObjectArgOf<lumenui::Object>(state, index);
}

void raiseClassMismatch(lua_State* L, const lumenui::BaseObject* object)
{
    raiseError(L, stratum::format("LuaCppFunction: Class mismatch, object class is '%s'", object->getClassName().c_str()));
}

void LuaCppFunction::pushString(const stratum::String& text)
{
    LuaInterface::pushString(state, text);
    ++results;
}

void LuaCppFunction::pushObject(lumenui::BaseObject* object)
{
    // Counted first because both paths below leave exactly one value on the stack.
    ++results;
    if (object == nullptr)
    {
        lua_pushnil(state);
        return;
    }
    lua_newtable(state);
    LuaInterface::pushString(state, object->getFullName());
    lua_setfield(state, -2, "__name");
    lua_pushstring(state, "__object__metatable");
    // A raw read, so no metamethod of the globals table can run script code here.
    lua_rawget(state, LUA_GLOBALSINDEX);
    if (lua_istable(state, -1))
    {
        lua_setmetatable(state, -2);
    }
    else
    {
        // Drops the value that is no table, leaving the handle on top without a metatable.
        lua_pop(state, 1);
    }
}

error::error() : LuaCppFunction("error") {}

void error::execute()
{
    // The RaisedError thrown here passes through call unchanged, so no result count is returned.
    raiseError(state, makeErrorText(state));
}

warning::warning() : LuaCppFunction("warning") {}

void warning::execute()
{
    // Pushes nothing, so the script gets no results.
    reportWarning(state, makeErrorText(state));
}

} // namespace LuaInterface
