/*
 * Looks up localised texts for scripts by key. Both lookups first pass the key through resolve(),
 * which picks the chapter and the key to use in it, and then ask that chapter. A key that leads to
 * no chapter raises a script error, so the lookups never see a null chapter. For a plain key the
 * answer depends on the scene active at the time of the call.
 */
#include "engine/lua/bindings/lua_text.h"

#include <lua.hpp>

#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaInterface.h"
#include "engine/ui/UI.h"
#include "ui/lumenui.h"

namespace lua_text
{

namespace
{

using LuaInterface::LuaCppFunction;

// The chapter a key's text lives in, and the key as that chapter knows it.
struct ResolvedKey
{
    // Not owned, and never null in what resolve() returns: each path without a chapter raises an
    // error first.
    Chapter* chapter;
    stratum::String key;
};

// Formatted keys ("{format}arguments") belong to the UI; a plain key to the active scene's chapter; a dotted key
// to the chapter named before its last ".".
ResolvedKey resolve(lua_State* L, const stratum::String& key)
{
    const stratum::String failure = "Unable to get text key '" + key + "', ";
    // Tested before the dot, since a formatted key may contain dots: "{format}a.b" would otherwise
    // be split and looked up in a dataset called "{format}a".
    if (key.contains("{"))
    {
        Chapter* chapter = tarn::ui != nullptr ? tarn::ui->getChapter() : nullptr;
        if (chapter == nullptr)
        {
            LuaInterface::raiseError(L, failure + "the UI dataset isn't loaded.");
        }
        return {chapter, key};
    }
    stratum::String datasetName;
    stratum::String keyInDataset;
    // Splits at the last dot: "a.b.c" gives dataset "a.b" and key "c". It returns false when there
    // is no dot.
    if (!key.rsplit('.', datasetName, keyInDataset))
    {
        if (tarn::activeScene == nullptr)
        {
            LuaInterface::raiseError(L, failure + "there's no active scene.");
        }
        Chapter* chapter = tarn::activeScene->getChapter();
        if (chapter == nullptr)
        {
            LuaInterface::raiseError(L, failure + "active scene's dataset isn't initialised.");
        }
        return {chapter, key};
    }
    lumenui::Dataset* dataset = nullptr;
    // A failed dataset lookup throws; it is turned into a script error that also names the text
    // key.
    try
    {
        dataset = lumenui::getDatasetByName(datasetName);
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, failure + e.getMessage());
    }
    // The cast gives null for a dataset of another kind and for a null dataset, so one check
    // covers both.
    Chapter* chapter = dynamic_cast<Chapter*>(dataset);
    if (chapter == nullptr)
    {
        LuaInterface::raiseError(L, failure + "dataset '" + datasetName + "' is not a chapter.");
    }
    return {chapter, keyInDataset};
}

// False means that the chapter was found but lacks the key. An unknown dataset or a missing active
// scene raises an error instead.
class exists : public LuaCppFunction
{
public:
    exists() : LuaCppFunction("exists", "s") {}

protected:
    void execute() override
    {
        const ResolvedKey resolved = resolve(state, getStringArg(1));
        lua_pushboolean(state, resolved.chapter->hasText(resolved.key));
        ++results;
    }
};

class getText : public LuaCppFunction
{
public:
    getText() : LuaCppFunction("getText", "s") {}

protected:
    void execute() override
    {
        const ResolvedKey resolved = resolve(state, getStringArg(1));
        pushString(resolved.chapter->getTextFromKey(resolved.key));
    }
};

// Kept for scripts that call it; it does nothing.
class table : public LuaCppFunction
{
public:
    table() : LuaCppFunction("table") {}

protected:
    void execute() override {}
};

} // namespace

void registerNamespace()
{
    LuaInterface::setNamespacePrefix("text");
    LuaInterface::registerBinding<exists>("exists");
    LuaInterface::registerBinding<getText>("getText");
    LuaInterface::registerBinding<table>("table");
    LuaInterface::namespacePrefix = "";
}

} // namespace lua_text
