// LuaInterface::LuaCppFunction: a class-style script binding whose name, signature and argument limits check every call.
#pragma once

#include "base/hstring.h"
#include "engine/lua/LuaInterface.h"

struct lua_State;

namespace lumenui
{
class BaseObject;
class Object;
} // namespace lumenui

namespace LuaInterface
{

// One static instance per binding class (see callBinding). A negative maximum switches the checks off.
class LuaCppFunction
{
public:
    // Name "unknown", no checks.
    LuaCppFunction();
    // No checks.
    explicit LuaCppFunction(const stratum::String& name);
    // Exactly as many arguments as the signature has letters.
    LuaCppFunction(const stratum::String& name, const stratum::String& signature);
    // 0 to maximumArguments arguments.
    LuaCppFunction(const stratum::String& name, const stratum::String& signature, int maximumArguments);
    virtual ~LuaCppFunction();

    // Checks the arguments, runs execute and returns the number of results. An engine exception from execute
    // becomes a script error with its message.
    int call(lua_State* L);

    // "name(string, number)"; no brackets for optional arguments.
    stratum::String getSignatureText() const;
    // The Lua type name of an argument, "no value" when absent.
    stratum::String getTypeName(int index) const;
    // The argument as text, with the library's standard message for anything but a string or a number.
    stratum::String getStringArg(int index) const;
    // getStringArg of an argument that names a file or folder: one holding a zero byte raises LuaInterface::getFileName's
    // script error, under the function's full name.
    stratum::String getFileNameArg(int index, const char* function) const;
    // The argument converted as getObject converts it; an animator raises "LuaCppFunction: Class mismatch, object
    // class is '<class>'".
    lumenui::Object* getObjectArg(int index) const;
    void pushString(const stratum::String& text);
    // nil for null, else an object handle: a table whose "__name" is the object's full name, with the global
    // "__object__metatable" as its metatable.
    void pushObject(lumenui::BaseObject* object);

    const stratum::String& getName() const { return name; }
    int getMinimumArguments() const { return minimumArguments; }
    int getMaximumArguments() const { return maximumArguments; }

protected:
    // The binding's body: reads its arguments from state and pushes its results through the push operations.
    virtual void execute() = 0;

    lua_State* state = nullptr;
    int results = 0;
    int minimumArguments;
    int maximumArguments;
    stratum::String name;
    stratum::String signature;
};

// The native function Lua calls for a binding class: its one instance, made on first use and destroyed at exit.
template <class Binding> int callBinding(lua_State* L)
{
    static Binding instance;
    return instance.call(L);
}

// Registers the binding class under the current namespace prefix followed by name.
template <class Binding> void registerBinding(const char* name)
{
    registerFunction(callBinding<Binding>, namespacePrefix + name);
}

// The globals error and warning: both build their text from all their arguments (makeErrorText); error raises
// it, warning reports it (reportWarning).
class error : public LuaCppFunction
{
public:
    error();

protected:
    void execute() override;
};

class warning : public LuaCppFunction
{
public:
    warning();

protected:
    void execute() override;
};

// Raises "LuaCppFunction: Class mismatch, object class is '<class>'".
[[noreturn]] void raiseClassMismatch(lua_State* L, const lumenui::BaseObject* object);

// Argument index as an object of class T (or a subclass); any other object raises the class mismatch.
template <class T> T* getObjectArgOf(lua_State* L, int index)
{
    lumenui::BaseObject* object = getObject(L, index);
    T* result = dynamic_cast<T*>(object);
    if (result == nullptr)
    {
        raiseClassMismatch(L, object);
    }
    return result;
}

} // namespace LuaInterface
