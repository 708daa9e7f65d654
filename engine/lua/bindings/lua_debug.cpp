/*
 * Passes a script's string on to the overlay's scene records through one shared body; the two
 * bindings built on it differ only in their script name and in the recording function they hand to
 * the base class.
 */
#include "engine/lua/bindings/lua_debug.h"

#include "engine/DebugSceneRecords.h"
#include "engine/lua/LuaCppFunction.h"

namespace lua_debug
{

namespace
{

using LuaInterface::LuaCppFunction;

// Unchecked arguments; without the overlay's scene tab the argument is not even read.
class Recorder : public LuaCppFunction
{
public:
    using Record = void (*)(const stratum::String&);

    Recorder(const stratum::String& name, Record record) : LuaCppFunction(name), record(record) {}

protected:
    void execute() override
    {
        if (tarn::debugSceneRecords != nullptr)
        {
            record(getStringArg(1));
        }
    }

private:
    Record record;
};

class registerItem : public Recorder
{
public:
    registerItem() : Recorder("registerItem", tarn::recordSceneItem) {}
};

class registerVar : public Recorder
{
public:
    registerVar() : Recorder("registerVar", tarn::recordSceneVariable) {}
};

} // namespace

void registerNamespace()
{
    // The bare names below land under this prefix. It is shared with the other namespaces'
    // registrations, so it is emptied again at the end.
    LuaInterface::setNamespacePrefix("debug");
    LuaInterface::registerBinding<registerItem>("registerItem");
    LuaInterface::registerBinding<registerVar>("registerVar");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_debug
