// Object handles: pushing them, turning script values back into objects, and the name rules of the look-up.
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <lua.hpp>

#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/ui/UI.h"
#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace LuaInterface
{

namespace
{

const char* const logTag = "tarn";

lumenui::BaseObject* findIn(lumenui::Dataset* dataset, const stratum::String& name)
{
    if (lumenui::Object* object = dataset->tryGetObject(name))
    {
        return object;
    }
    return dataset->tryGetAnimator(name);
}

// The property descriptions of the object's class by name (the first of a name counts). Every class builds them
// from its own fixed table, so they are read once per class instead of on every property read.
const std::unordered_map<std::string_view, const lumenui::PropertyDescription*>&
descriptionsOf(const lumenui::BaseObject* object)
{
    struct Described
    {
        harray<lumenui::PropertyDescription> descriptions;
        std::unordered_map<std::string_view, const lumenui::PropertyDescription*> byName;
    };
    static std::unordered_map<std::type_index, Described> byClass;
    const std::type_index type = typeid(*object);
    auto found = byClass.find(type);
    if (found == byClass.end())
    {
        found = byClass.emplace(type, Described{object->getPropertyDescriptions(), {}}).first;
        for (const lumenui::PropertyDescription& description : found->second.descriptions)
        {
            found->second.byName.emplace(std::string_view(description.name), &description);
        }
    }
    return found->second.byName;
}

// Look-ups by name that succeeded, kept while no name can have changed meaning: a table in the registry maps the
// name (a Lua string) to the object (light userdata). It is replaced by an empty one whenever the framework's name
// generation or the active chapter (which short names mean) differs from the stamp of the table it was filled for.
const char cacheKey = 0;

struct CacheStamp
{
    const void* table = nullptr;
    unsigned long long generation = 0;
    const void* chapter = nullptr;
};
CacheStamp stamp;

// Pushes this state's table of look-ups, a fresh one when the last is stale.
void pushLookups(lua_State* L)
{
    const unsigned long long generation = lumenui::getNameGeneration();
    const void* chapter = tarn::activeScene != nullptr ? tarn::activeScene->getChapter() : nullptr;
    lua_pushlightuserdata(L, const_cast<char*>(&cacheKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1) && lua_topointer(L, -1) == stamp.table && stamp.generation == generation &&
        stamp.chapter == chapter)
    {
        return;
    }
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&cacheKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    stamp = {lua_topointer(L, -1), generation, chapter};
}

// The object the string at index named when last looked up, or null.
lumenui::BaseObject* lookedUp(lua_State* L, int index)
{
    pushLookups(L);
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    auto* object = static_cast<lumenui::BaseObject*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return object;
}

lumenui::BaseObject* remember(lua_State* L, int index, lumenui::BaseObject* object)
{
    pushLookups(L);
    lua_pushvalue(L, index);
    lua_pushlightuserdata(L, object);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return object;
}

// What derived values are measured against: the UI root for objects of the UI dataset, the active scene's root for
// the rest; null (the whole tree) when there is neither.
lumenui::Object* derivedRoot(const lumenui::Object* object)
{
    lumenui::Dataset* dataset = object->getDataset();
    if (tarn::ui != nullptr && dataset != nullptr && dataset == tarn::ui->getChapter())
    {
        return tarn::ui->getRootObject();
    }
    return tarn::activeScene != nullptr ? tarn::activeScene->getRoot() : nullptr;
}

// The centre of the object in the space of the whole tree.
planar::Vector2 derivedCenter(const lumenui::Object* object)
{
    const planar::Vector2 half = object->getSize() * 0.5f;
    const lumenui::Object* parent = object->getParent();
    if (parent == nullptr || parent->getAngle() == 0.0f)
    {
        return object->getDerivedPosition() + half;
    }
    return object->transformToAncestorSpace(half);
}

// A "derived_" key's value as the text scripts receive: "%f", or "%d" for the alpha; 0 for an unknown key.
stratum::String derivedValue(const lumenui::Object* object, const stratum::String& name)
{
    const lumenui::Object* root = derivedRoot(object);
    const planar::Vector2 rootPosition = root != nullptr ? root->getPosition() : planar::Vector2();
    const planar::Vector2 rootScale = root != nullptr ? root->getScale() : planar::Vector2(1.0f, 1.0f);
    float value = 0.0f;
    if (name == "derived_x")
    {
        value = (object->getDerivedPosition(root).x - rootPosition.x) / rootScale.x;
    }
    else if (name == "derived_y")
    {
        value = (object->getDerivedPosition(root).y - rootPosition.y) / rootScale.y;
    }
    else if (name == "derived_w")
    {
        value = object->getBoundingRect(root).w / rootScale.x;
    }
    else if (name == "derived_h")
    {
        value = object->getBoundingRect(root).h / rootScale.y;
    }
    else if (name == "derived_scale_x")
    {
        value = object->getDerivedScale(root).x;
    }
    else if (name == "derived_scale_y")
    {
        value = object->getDerivedScale(root).y;
    }
    else if (name == "derived_alpha")
    {
        return stratum::format("%d", static_cast<int>(object->getDerivedAlpha(root)));
    }
    else if (name == "derived_angle")
    {
        value = object->getDerivedAngle(root);
    }
    else if (name == "derived_center_x")
    {
        value = derivedCenter(object).x;
    }
    else if (name == "derived_center_y")
    {
        value = derivedCenter(object).y;
    }
    return stratum::format("%f", value);
}

} // namespace

int pushObjectTable(lua_State* L, lumenui::BaseObject* object)
{
    if (object == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    lua_newtable(L);
    pushString(L, object->getFullName());
    lua_setfield(L, -2, "__name");
    lua_pushstring(L, "__object__metatable");
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_istable(L, -1))
    {
        lua_setmetatable(L, -2);
    }
    else
    {
        lua_pop(L, 1);
    }
    return 1;
}

lumenui::BaseObject* getObject(lua_State* L, int index)
{
    if (index < 0)
    {
        index = lua_gettop(L) + index + 1;
    }
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING)
    {
        if (lumenui::BaseObject* object = lookedUp(L, index))
        {
            return object;
        }
        return remember(L, index, findObject(L, lua_tostring(L, index)));
    }
    if (type == LUA_TTABLE)
    {
        lua_pushstring(L, "__name");
        lua_rawget(L, index);
        const int nameType = lua_type(L, -1);
        if (nameType == LUA_TSTRING)
        {
            lumenui::BaseObject* object = lookedUp(L, lua_gettop(L));
            if (object == nullptr)
            {
                object = remember(L, lua_gettop(L), findObject(L, lua_tostring(L, -1)));
            }
            lua_pop(L, 1);
            return object;
        }
        if (nameType != LUA_TNUMBER)
        {
            lua_pop(L, 1);
            raiseError(L, stratum::format("C++ interface: Unable to convert table to Object instance at stack index "
                                          "%d. The provided object table is invalid.",
                                          index));
        }
        const stratum::String name = getString(L, -1);
        lua_pop(L, 1);
        return findObject(L, name);
    }
    raiseError(L, stratum::format("C++ interface: Unable to convert %s to Object instance at stack index %d. "
                                  "Objects should be referenced as strings or object tables",
                                  luaL_typename(L, index), index));
}

lumenui::BaseObject* findObject(lua_State* L, const stratum::String& name)
{
    stratum::String datasetName;
    stratum::String rest;
    if (!name.split(".", datasetName, rest))
    {
        if (tarn::activeScene == nullptr)
        {
            raiseError(L, "Unable to get scene object '" + name + "', there's no active scene.");
        }
        Chapter* chapter = tarn::activeScene->getChapter();
        if (chapter == nullptr)
        {
            raiseError(L, "Unable to get scene object '" + name + "', active scene's dataset isn't initialised.");
        }
        if (lumenui::BaseObject* object = findIn(chapter, name))
        {
            return object;
        }
        raiseError(L, stratum::format("Scene object '%s' not found.", name.c_str()));
    }
    lumenui::Dataset* dataset = getDataset(L, datasetName, "Unable to get scene object '" + name + "', ");
    if (lumenui::BaseObject* object = findIn(dataset, rest))
    {
        return object;
    }
    raiseError(L, stratum::format("Object '%s' not found in '%s' dataset.", rest.c_str(), datasetName.c_str()));
}

lumenui::Dataset* getDataset(lua_State* L, const stratum::String& name, const stratum::String& failurePrefix)
{
    stratum::String failure;
    try
    {
        return lumenui::getDatasetByName(name);
    }
    catch (const stratum::_Exception& e)
    {
        failure = e.getMessage();
    }
    raiseError(L, failurePrefix + failure);
}

int pushObjectProperty(lua_State* L, lumenui::BaseObject* object, const stratum::String& name)
{
    // "color:red" is described by the family "color:%".
    const auto& descriptions = descriptionsOf(object);
    const std::size_t colon = name.find(':');
    const auto found = colon == stratum::String::npos
                           ? descriptions.find(std::string_view(name))
                           : descriptions.find(std::string_view(name.substr(0, colon + 1) + "%"));
    if (found != descriptions.end())
    {
        return pushPropertyValue(L, object->getProperty(name), *found->second);
    }
    if (name == "parent")
    {
        return pushObjectTable(L, object->getParent());
    }
    if (name == "type")
    {
        const stratum::String className = object->getClassName();
        if (className == "")
        {
            stratum::Log::error(logTag, "Object reporting empty class name!");
            return pushString(L, "UNKNOWN");
        }
        return pushString(L, className);
    }
    if (name.startsWith("derived_"))
    {
        lumenui::Object* visual = dynamic_cast<lumenui::Object*>(object);
        if (visual == nullptr)
        {
            // An animator has no geometry of its own.
            lua_pushnil(L);
            return 1;
        }
        return pushPropertyValue(L, derivedValue(visual, name),
                                 lumenui::PropertyDescription("", lumenui::PropertyDescription::FLOAT));
    }
    lua_pushnil(L);
    return 1;
}

} // namespace LuaInterface
