// Object handles: pushing them, turning script values back into objects, and the name rules of the look-up.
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

// The property descriptions of the object's class. Every class builds them from its own fixed table, so they are
// read once per class instead of copied on every property read.
const harray<lumenui::PropertyDescription>& descriptionsOf(const lumenui::BaseObject* object)
{
    static std::unordered_map<std::type_index, harray<lumenui::PropertyDescription>> byClass;
    const std::type_index type = typeid(*object);
    auto found = byClass.find(type);
    if (found == byClass.end())
    {
        found = byClass.emplace(type, object->getPropertyDescriptions()).first;
    }
    return found->second;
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
    stratum::String name;
    if (type == LUA_TSTRING)
    {
        name = lua_tostring(L, index);
    }
    else if (type == LUA_TTABLE)
    {
        lua_pushstring(L, "__name");
        lua_rawget(L, index);
        const int nameType = lua_type(L, -1);
        if (nameType != LUA_TSTRING && nameType != LUA_TNUMBER)
        {
            lua_pop(L, 1);
            raiseError(L, stratum::format("C++ interface: Unable to convert table to Object instance at stack index "
                                          "%d. The provided object table is invalid.",
                                          index));
        }
        name = getString(L, -1);
        lua_pop(L, 1);
    }
    else
    {
        raiseError(L, stratum::format("C++ interface: Unable to convert %s to Object instance at stack index %d. "
                                      "Objects should be referenced as strings or object tables",
                                      luaL_typename(L, index), index));
    }
    return findObject(L, name);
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
    stratum::String key = name;
    stratum::String family;
    stratum::String parameter;
    if (name.split(":", family, parameter))
    {
        key = family + ":%";
    }
    for (const lumenui::PropertyDescription& description : descriptionsOf(object))
    {
        if (description.name == key)
        {
            return pushPropertyValue(L, object->getProperty(name), description);
        }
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
