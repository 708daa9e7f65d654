// Object handles: pushing them, turning script values back into objects, and the name rules of the look-up.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include <lua.hpp>

#include "base/hlog.h"
#include "engine/Chapter.h"
#include "engine/EngineLog.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaHandles.h"
#include "engine/lua/LuaInterface.h"
#include "engine/ui/UI.h"
#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/NameWatch.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace LuaInterface
{

namespace
{

using tarn::LOG_TAG;

lumenui::BaseObject* findIn(lumenui::Dataset* dataset, const stratum::String& name)
{
    if (lumenui::Object* object = dataset->tryGetObject(name))
    {
        return object;
    }
    return dataset->tryGetAnimator(name);
}

// A described property and, for a number or flag that Object answers itself, its accessor there.
struct Described
{
    const lumenui::PropertyDescription* description;
    const lumenui::Object::PropertyAccess* number;
};

// What is kept per class: the property descriptions by name (the first of a name counts), read once instead of on
// every property read, and the key of the class's table of methods. A class's name is fixed by its type.
struct ClassInfo
{
    harray<lumenui::PropertyDescription> descriptions;
    std::unordered_map<std::string_view, Described> byName;
    std::string key;
    int keyReference = LUA_NOREF;
    unsigned int keyState = 0;
};

// Keyed by the type's identity: hashing a type_index hashes its mangled name.
ClassInfo& classOf(const lumenui::BaseObject* object)
{
    static std::unordered_map<const std::type_info*, ClassInfo> byClass;
    // A script's reads come in runs on one class: the last one asked answers without the hashed look-up.
    static const std::type_info* lastType = nullptr;
    static ClassInfo* lastInfo = nullptr;
    const std::type_info* type = &typeid(*object);
    if (type == lastType)
    {
        return *lastInfo;
    }
    auto found = byClass.find(type);
    if (found == byClass.end())
    {
        found = byClass.emplace(type, ClassInfo{object->getPropertyDescriptions(), {}, {}}).first;
        ClassInfo& info = found->second;
        for (const lumenui::PropertyDescription& description : info.descriptions)
        {
            const bool number = description.type >= lumenui::PropertyDescription::INT &&
                                description.type <= lumenui::PropertyDescription::UCHAR;
            const lumenui::Object::PropertyAccess* access =
                number || description.type == lumenui::PropertyDescription::BOOL
                    ? lumenui::Object::findNumberAccess(description.name, !number)
                    : nullptr;
            info.byName.emplace(std::string_view(description.name), Described{&description, access});
        }
        const stratum::String className = object->getClassName();
        const std::size_t dot = className.rfind('.');
        info.key = className.substr(dot == stratum::String::npos ? 0 : dot + 1);
    }
    lastType = type;
    lastInfo = &found->second;
    return found->second;
}

// The description of the name in the class; null when it has none. "color:red" is described by the family "color:%".
// A few names are read over and over: a small table indexed by the name's first bytes and the class answers them
// before the hashed look-up, checked against the description's own name.
const Described* describedAs(ClassInfo& info, const stratum::String& name)
{
    struct Recent
    {
        const ClassInfo* info;
        const Described* described;
    };
    static Recent recent[64] = {};
    std::uint64_t head = 0;
    std::memcpy(&head, name.data(), std::min<std::size_t>(name.size(), sizeof(head)));
    const std::uint64_t mixed =
        (head ^ name.size() ^ reinterpret_cast<std::uintptr_t>(&info)) * 0x9E3779B97F4A7C15ull;
    Recent& slot = recent[mixed >> 58];
    if (slot.info == &info && slot.described->description->name.size() == name.size() &&
        std::memcmp(slot.described->description->name.data(), name.data(), name.size()) == 0)
    {
        return slot.described;
    }
    const std::size_t colon = name.find(':');
    const auto found = colon == stratum::String::npos
                           ? info.byName.find(std::string_view(name))
                           : info.byName.find(std::string_view(name.substr(0, colon + 1) + "%"));
    if (found == info.byName.end())
    {
        return nullptr;
    }
    if (colon == stratum::String::npos)
    {
        slot = Recent{&info, &found->second};
    }
    return &found->second;
}

// The interned keys of the current state, as registry references. The serial tells states apart, so references
// kept for a closed state are made again.
const char* const handleKeyTexts[] = {"__name", "object", "__object__metatable"};
int handleKeyReferences[3] = {LUA_NOREF, LUA_NOREF, LUA_NOREF};
unsigned int stateSerial = 0;

// Look-ups by name that succeeded. They are keyed by the address of the Lua string's text: strings are interned,
// so while a name lives it has one address. The name is kept as well, so an address that a later string reuses
// is a miss. Every entry goes when its object is forgotten; all go when the name generation or the active chapter
// (which short names mean) changes.
struct Known
{
    std::string name;
    lumenui::BaseObject* object;
};

struct Lookups
{
    std::unordered_map<const char*, Known> byText;
    std::unordered_multimap<const lumenui::BaseObject*, const char*> byObject;
    unsigned long long generation = 0;
    const void* chapter = nullptr;
    // The entry found last (entries stay put while the table grows): a script using one handle again and again
    // (a loop over its fields, the parent of object.create) skips the hashing.
    const char* lastText = nullptr;
    const Known* lastKnown = nullptr;

    void clear()
    {
        byText.clear();
        byObject.clear();
        lastText = nullptr;
    }
};
// Never destroyed: a dataset may forget objects while the program's statics are being destroyed.
Lookups& lookups = *new Lookups;

// Names of strings that are gone stay until their object goes; past this many the whole table is dropped.
constexpr std::size_t maxLookups = 1u << 15;

void unlink(const lumenui::BaseObject* object, const char* text)
{
    auto [at, end] = lookups.byObject.equal_range(object);
    for (; at != end; ++at)
    {
        if (at->second == text)
        {
            lookups.byObject.erase(at);
            return;
        }
    }
}

void forgotten(const lumenui::BaseObject* object)
{
    auto [at, end] = lookups.byObject.equal_range(object);
    for (auto entry = at; entry != end; ++entry)
    {
        lookups.byText.erase(entry->second);
    }
    lookups.byObject.erase(at, end);
    lookups.lastText = nullptr;
}

// The object the string named when last looked up, or null.
lumenui::BaseObject* lookedUp(const char* text, std::size_t length)
{
    const unsigned long long generation = lumenui::getNameGeneration();
    const void* chapter = tarn::activeScene != nullptr ? tarn::activeScene->getChapter() : nullptr;
    if (generation != lookups.generation || chapter != lookups.chapter)
    {
        lookups.clear();
        lookups.generation = generation;
        lookups.chapter = chapter;
        return nullptr;
    }
    if (text != lookups.lastText)
    {
        const auto found = lookups.byText.find(text);
        if (found == lookups.byText.end())
        {
            return nullptr;
        }
        lookups.lastText = text;
        lookups.lastKnown = &found->second;
    }
    const Known& known = *lookups.lastKnown;
    if (known.name.size() != length || std::memcmp(known.name.data(), text, length) != 0)
    {
        return nullptr;
    }
    return known.object;
}

lumenui::BaseObject* remember(const char* text, std::size_t length, lumenui::BaseObject* object)
{
    lumenui::setForgetListener(forgotten);
    if (lookups.byText.size() >= maxLookups)
    {
        lookups.clear();
    }
    auto [entry, added] = lookups.byText.try_emplace(text, Known{std::string(text, length), object});
    if (!added)
    {
        unlink(entry->second.object, text);
        entry->second = Known{std::string(text, length), object};
    }
    lookups.byObject.emplace(object, text);
    return object;
}

// The object the string at index names, looked up by its name when it is not known.
lumenui::BaseObject* objectNamed(lua_State* L, int index)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (lumenui::BaseObject* object = lookedUp(text, length))
    {
        return object;
    }
    return remember(text, length, findObject(L, text));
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

void prepareObjectHandles(lua_State* L)
{
    ++stateSerial;
    for (std::size_t i = 0; i < sizeof(handleKeyReferences) / sizeof(handleKeyReferences[0]); ++i)
    {
        lua_pushstring(L, handleKeyTexts[i]);
        handleKeyReferences[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void pushHandleKey(lua_State* L, HandleKey key)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, handleKeyReferences[static_cast<int>(key)]);
}

void pushHandleGlobal(lua_State* L, HandleKey key)
{
    pushHandleKey(L, key);
    lua_gettable(L, LUA_GLOBALSINDEX);
}

void pushClassKey(lua_State* L, const lumenui::BaseObject* object)
{
    ClassInfo& info = classOf(object);
    if (info.keyState != stateSerial)
    {
        lua_pushlstring(L, info.key.data(), info.key.size());
        info.keyReference = luaL_ref(L, LUA_REGISTRYINDEX);
        info.keyState = stateSerial;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.keyReference);
}

const lumenui::Object::PropertyAccess* numberAccess(const lumenui::BaseObject* object, const stratum::String& name)
{
    const Described* described = describedAs(classOf(object), name);
    return described != nullptr ? described->number : nullptr;
}

int pushObjectTable(lua_State* L, lumenui::BaseObject* object)
{
    if (object == nullptr)
    {
        lua_pushnil(L);
        return 1;
    }
    // Room for the fields scripts write: Lua adds a missing key to the table before it calls __newindex, and in a
    // table without a free slot that rebuilds (reallocates) it, on most writes through a one-slot handle.
    lua_createtable(L, 0, 8);
    pushHandleKey(L, HandleKey::Name);
    // The full name, as getFullName gives it, put together in a buffer that is kept.
    static std::string fullName;
    fullName.clear();
    if (const lumenui::Dataset* dataset = object->getDataset())
    {
        fullName.append(dataset->getName()).push_back('.');
    }
    fullName.append(object->getName());
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_rawset(L, -3);
    pushHandleKey(L, HandleKey::Metatable);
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
        return objectNamed(L, index);
    }
    if (type == LUA_TTABLE)
    {
        pushHandleKey(L, HandleKey::Name);
        lua_rawget(L, index);
        const int nameType = lua_type(L, -1);
        if (nameType == LUA_TSTRING)
        {
            lumenui::BaseObject* object = objectNamed(L, lua_gettop(L));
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
    // The failure's text is put together only for a missing dataset: every handle's first look-up comes here.
    lumenui::Dataset* dataset = lumenui::findDataset(datasetName);
    if (dataset == nullptr)
    {
        dataset = getDataset(L, datasetName, "Unable to get scene object '" + name + "', ");
    }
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
    const Described* described = describedAs(classOf(object), name);
    if (described != nullptr)
    {
        const lumenui::PropertyDescription& description = *described->description;
        if (described->number == nullptr)
        {
            return pushPropertyValue(L, object->getProperty(name), description);
        }
        double value = 0.0;
        stratum::String text;
        if (!lumenui::Object::getPropertyNumber(*object, name, *described->number, value, text))
        {
            return pushPropertyValue(L, text, description);
        }
        if (description.type == lumenui::PropertyDescription::BOOL)
        {
            lua_pushboolean(L, value != 0.0);
        }
        else
        {
            lua_pushnumber(L, value);
        }
        return 1;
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
            stratum::Log::error(LOG_TAG, "Object reporting empty class name!");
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
