/*
 * Lets scripts treat the engine's state variables as fields of one table. The metatable set at the
 * end of registerNamespace sends field reads to ___index and field writes to ___newindex, and both
 * work directly on the dictionary in tarn::variables. Variables are kept as text and turned into
 * numbers, where they look like one, only when a field is read. A variable must be created before
 * it is read or set, since an unknown name raises an error.
 */
#include "engine/lua/bindings/lua_vars.h"

#include <cstdlib>

#include <lua.hpp>

#include "engine/DebugSceneRecords.h"
#include "engine/Profile.h"
#include "engine/VariableDictionary.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"

namespace lua_vars
{

namespace
{

using LuaInterface::LuaCppFunction;

// Null when the name is unknown. The pointer refers to the dictionary's own entry, so a write
// through it changes the variable itself.
VariableDictionary::Variable* findVariable(const stratum::String& name)
{
    auto found = tarn::variables.variables.find(name);
    return found != tarn::variables.variables.end() ? &found->second : nullptr;
}

// A plain decimal number crosses as a Lua number, every other text (exponent forms and "" included) as a string.
void pushValue(lua_State* L, const stratum::String& value)
{
    // The number keeps the value but not the spelling: a stored "1.50" reads as 1.5, while
    // vars.table() still shows the text.
    if (value.isNumber())
    {
        lua_pushnumber(L, value.toDouble());
    }
    else
    {
        LuaInterface::pushString(L, value);
    }
}

// Builds a fresh copy in which each value is text, numbers included; changing the copy leaves the
// variables as they are. It also serves as the __serialize entry of vars.
class table : public LuaCppFunction
{
public:
    table() : LuaCppFunction("table") {}

protected:
    void execute() override
    {
        lua_newtable(state);
        ++results;
        for (const auto& entry : tarn::variables.variables)
        {
            lua_pushlstring(state, entry.first.data(), entry.first.size());
            lua_pushlstring(state, entry.second.value.data(), entry.second.value.size());
            // Takes the key and value off the stack, so the new table is on top again for the next
            // entry.
            lua_rawset(state, -3);
        }
    }
};

class create : public LuaCppFunction
{
public:
    create() : LuaCppFunction("create", "s?") {}

protected:
    void execute() override
    {
        const stratum::String name = getStringArg(1);
        const stratum::String value = getStringArg(2);
        // An existing variable is refused rather than overwritten, so a second create() of the
        // same name cannot reset its value.
        if (findVariable(name) != nullptr)
        {
            LuaInterface::raiseError(state, "Unable to create new var '" + name + "', var already exists.");
        }
        tarn::variables.create(name, value, true);
    }
};

// Both the field write and vars.set: a name the dictionary lacks is refused with the value in the message.
void setVariable(lua_State* L, const stratum::String& name, const stratum::String& value, bool silent)
{
    // Looked up before the profile_dir test, so a missing name gets the "not found" error whatever
    // it is.
    VariableDictionary::Variable* variable = findVariable(name);
    if (variable == nullptr)
    {
        LuaInterface::raiseError(L, "Attempting to set state variable $" + name + ": " + value +
                                        ", variable not found.");
    }
    // The profile's folder: a changed one would hide the player's save from profile.list(). Its display name
    // (profile_name) a game may set: it is how the current player is renamed.
    if (name == "profile_dir")
    {
        LuaInterface::raiseError(L, "Unable to set variable '" + name +
                                        "', the engine keeps it for the current profile; profile.create and "
                                        "profile.change set it.");
    }
    variable->setValue(value, silent);
}

class set : public LuaCppFunction
{
public:
    set() : LuaCppFunction("set", "s?b", 3) {}

protected:
    void execute() override
    {
        const stratum::String name = getStringArg(1);
        const stratum::String value = getStringArg(2);
        // Without a third argument the change is not silent, the same as a write to the field.
        const bool silent = lua_gettop(state) == 3 && lua_toboolean(state, 3) != 0;
        setVariable(state, name, value, silent);
    }
};

// Lets a script test a name first, as reading an unknown field of vars raises an error.
class exists : public LuaCppFunction
{
public:
    exists() : LuaCppFunction("exists", "s") {}

protected:
    void execute() override
    {
        lua_pushboolean(state, findVariable(getStringArg(1)) != nullptr);
        ++results;
    }
};

// Needs a current profile; without one the script gets an error and no variable is touched.
class revertToProfile : public LuaCppFunction
{
public:
    revertToProfile() : LuaCppFunction("revertToProfile") {}

protected:
    void execute() override
    {
        if (tarn::currentProfile == nullptr)
        {
            LuaInterface::raiseError(state, "Unable to execute profile.revertToProfile(), profile is NULL");
        }
        tarn::currentProfile->revert();
    }
};

// Lua calls this only for a key that vars itself lacks. The registered functions are found first,
// so a variable named "exists" or "set" cannot be read as a field.
class ___index : public LuaCppFunction
{
public:
    ___index() : LuaCppFunction("___index") {}

protected:
    void execute() override
    {
        // Lua passes the table as argument 1 and the key as argument 2.
        const stratum::String name = getStringArg(2);
        const VariableDictionary::Variable* variable = findVariable(name);
        // Checked before the read is recorded, so unknown names stay out of the scene's record.
        if (variable == nullptr)
        {
            LuaInterface::raiseError(state, "Attempting to evaluate state variable $" + name +
                                                ", variable not found.");
        }
        // The overlay's scene tab learns which variables the running scene reads.
        tarn::recordSceneVariable(name);
        pushValue(state, variable->value);
        ++results;
    }
};

class ___newindex : public LuaCppFunction
{
public:
    ___newindex() : LuaCppFunction("___newindex") {}

protected:
    void execute() override
    {
        // The arguments are the table, the key and the new value, in that order.
        const stratum::String name = getStringArg(2);
        const stratum::String value = getStringArg(3);
        setVariable(state, name, value, false);
    }
};

} // namespace

// The vars prefix is in force only while the functions are registered, and is then cleared for
// whatever is registered next.
void registerNamespace()
{
    LuaInterface::setNamespacePrefix("vars");
    LuaInterface::registerBinding<table>("table");
    LuaInterface::registerBinding<create>("create");
    LuaInterface::registerBinding<set>("set");
    LuaInterface::registerBinding<exists>("exists");
    LuaInterface::registerBinding<revertToProfile>("revertToProfile");
    LuaInterface::registerBinding<___index>("___index");
    LuaInterface::registerBinding<___newindex>("___newindex");
    LuaInterface::namespacePrefix = "";
    // Must follow the registrations: the metatable takes its functions from vars at this moment,
    // and an unregistered one would be nil and leave its entry out.
    LuaInterface::execute(LuaInterface::mainState,
                          "setmetatable(vars, { __index = vars.___index, __newindex = vars.___newindex, "
                          "__serialize = vars.table })");
}

} // namespace lua_vars
