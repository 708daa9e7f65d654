// object.create and the script-driven custom animators it makes.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include <lua.hpp>

#include "base/hexception.h"
#include "base/hmap.h"
#include "base/hutil.h"
#include "base/planar/Rectangle.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/lua/bindings/lua_object.h"
#include "engine/objects/ObjectWatch.h"
#include "engine/ui/UI.h"
#include "platform/lumenUtil.h"
#include "ui/Animator.h"
#include "ui/CallbackEvent.h"
#include "ui/Dataset.h"
#include "ui/Exceptions.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace lua_object
{

namespace
{

// While above 0, a failing custom animator throws to its caller (object.create's first update) instead of
// stopping itself.
int customFailuresThrow = 0;

// Keys that Lua reads as numbers: array entries of the property table, which object.create ignores.
bool isNumericKey(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index));
}

lumenui::Object* findParent(lua_State* L, const stratum::String& type, bool& defaulted)
{
    const int kind = lua_type(L, 3);
    defaulted = kind == LUA_TNONE || kind == LUA_TNIL || (kind == LUA_TSTRING && lua_objlen(L, 3) == 0);
    lumenui::BaseObject* parent = nullptr;
    if (defaulted)
    {
        if (tarn::activeScene == nullptr)
        {
            LuaInterface::raiseError(L, "Unable to attach " + type + " object to Scene, no active scene set!");
        }
        parent = tarn::activeScene->getRoot();
        if (parent == nullptr)
        {
            LuaInterface::raiseError(L, "Unable to attach " + type + " object, parent not found.");
        }
    }
    else if (kind == LUA_TSTRING)
    {
        parent = LuaInterface::findObject(L, lua_tostring(L, 3));
    }
    else
    {
        parent = LuaInterface::getObject(L, 3);
    }
    lumenui::Object* object = parent->asObject();
    if (object == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to attach " + type + " object to parent, incompatible parent class: " +
                                        parent->getClassName());
    }
    return object;
}

// A retained object of the active scene, which must still exist and be registered in the scene's chapter.
lumenui::BaseObject* takeRetained(lua_State* L, const stratum::String& name)
{
    bool destroyed = false;
    lumenui::BaseObject* retained = Scene::takeRetainedObject(name, &destroyed);
    if (retained == nullptr && !destroyed)
    {
        return nullptr;
    }
    Chapter* chapter = tarn::activeScene->getChapter();
    const bool registered = retained != nullptr && chapter != nullptr &&
                            (chapter->tryGetObject(name) == retained || chapter->tryGetAnimator(name) == retained);
    if (!registered)
    {
        LuaInterface::raiseError(L, "Error attaching retained object, object '" + name +
                                        "' has been manually destroyed before reattaching!");
    }
    return retained;
}

// Destroys a registered object that could not be completed, then raises the message.
[[noreturn]] void discard(lua_State* L, lumenui::Dataset* dataset, lumenui::BaseObject* object,
                          const stratum::String& message)
{
    dataset->destroyObjects(object);
    LuaInterface::raiseError(L, message);
}

void attach(lua_State* L, lumenui::Object* parent, lumenui::BaseObject* object, lumenui::Dataset* dataset,
            bool retained)
{
    lumenui::Animator* animator = retained ? object->asAnimator() : nullptr;
    // Attaching takes the animated value from the parent again; a retained animator keeps where it was.
    const float value = animator != nullptr ? animator->getValue() : 0.0f;
    const float offset = animator != nullptr ? animator->getOffset() : 0.0f;
    const float amplitude = animator != nullptr ? animator->getAmplitude() : 0.0f;
    stratum::String failure;
    try
    {
        parent->addChild(object);
        if (animator != nullptr)
        {
            animator->setValue(value);
            animator->setOffset(offset);
            animator->setAmplitude(amplitude);
        }
        return;
    }
    catch (const stratum::_Exception& e)
    {
        failure = e.getMessage();
    }
    discard(L, dataset, object,
            "An exception occurred while attaching a new object '" + object->getName() + "' to parent: " + failure);
}

void applyProperties(lua_State* L, lumenui::BaseObject* object, lumenui::Animator* animator,
                     lumenui::Dataset* dataset, const stratum::Map<stratum::String, stratum::String>& properties)
{
    stratum::String failure;
    try
    {
        for (const auto& [key, value] : properties)
        {
            // No animator class has the property: asking for it first only logged a refusal as an error.
            if (key == "custom_func" && animator != nullptr)
            {
                animator->setCustomFunction(customAnimatorFunction);
                animator->setProperty("func", "custom");
                animator->registerEvent(value, new lumenui::CallbackEvent(nullptr));
                continue;
            }
            if (object->setProperty(key, value))
            {
                continue;
            }
            failure = "Invalid object property: " + key + "( " + value + " )";
            break;
        }
    }
    catch (const stratum::_Exception& e)
    {
        failure = "An exception occurred while setting properties for object '" + object->getName() +
                  "': " + e.getMessage();
    }
    if (!failure.empty())
    {
        discard(L, dataset, object, failure);
    }
}

// The first update of an awake animator, so its value reaches the parent at once.
void updateOnce(lua_State* L, lumenui::Animator* animator, lumenui::Dataset* dataset)
{
    if (animator == nullptr || !animator->isAwake())
    {
        return;
    }
    const stratum::String name = animator->getName();
    bool gone = false;
    bool failed = false;
    stratum::String failure;
    {
        ObjectWatch watch;
        watch.watch(animator, [&gone] { gone = true; });
        try
        {
            stratum::ScopeCount throwing(customFailuresThrow);
            animator->update(0.0f);
        }
        catch (const stratum::_Exception& e)
        {
            failed = true;
            failure = e.getMessage();
        }
    }
    if (gone)
    {
        LuaInterface::raiseError(L, "Custom animator function of '" + name +
                                        "' destroyed the animator while object.create made it" +
                                        (failed ? ": " + failure : stratum::String()));
    }
    if (failed)
    {
        discard(L, dataset, animator, failure);
    }
}

} // namespace

int create(lua_State* L)
{
    LuaInterface::checkArgumentCount(L, 4, "object.create", "ssot");
    const stratum::String type = LuaInterface::getString(L, 1);
    stratum::String name = LuaInterface::getString(L, 2);
    refuseReservedName(L, "object.create", name);
    bool defaulted = false;
    lumenui::Object* parent = findParent(L, type, defaulted);
    lumenui::BaseObject* retained = nullptr;
    if (name.empty())
    {
        // Named after the part of the type behind its last dot.
        const std::size_t dot = type.rfind('.');
        name = dot == stratum::String::npos ? lumen::generateName(type)
                                            : lumen::generateName(stratum::String(type.substr(dot + 1)));
    }
    else if (name.endsWith("__retain"))
    {
        retained = takeRetained(L, name);
    }
    lumenui::Dataset* dataset = parent->getDataset();
    if (dataset == nullptr)
    {
        LuaInterface::raiseError(L, "Unable to attach " + type + " object, parent '" + parent->getName() +
                                        "' belongs to no dataset.");
    }

    planar::Rectangle rect;
    stratum::Map<stratum::String, stratum::String> properties;
    if (lua_istable(L, 4))
    {
        lua_pushnil(L);
        while (lua_next(L, 4) != 0)
        {
            if (isNumericKey(L, -2))
            {
                lua_pop(L, 1);
                continue;
            }
            // The key is read as text in a copy: converting it in place would break the traversal.
            lua_pushvalue(L, -2);
            const int top = lua_gettop(L);
            const stratum::String key = LuaInterface::getString(L, top);
            const stratum::String value = LuaInterface::getFileName(L, top - 1, "object.create");
            lua_pop(L, 2);
            if (key == "x")
            {
                rect.x = value.toFloat();
            }
            else if (key == "y")
            {
                rect.y = value.toFloat();
            }
            else if (key == "w")
            {
                rect.w = value.toFloat();
            }
            else if (key == "h")
            {
                rect.h = value.toFloat();
            }
            else if (key == "id")
            {
                refuseReservedName(L, "object.create", value);
                do
                {
                    name = lumen::generateName(value);
                } while (dataset->getObjects().hasKey(name));
            }
            else
            {
                properties[key] = value;
            }
        }
    }

    lumenui::BaseObject* object = retained;
    // Known without a cast for what is made here: most are visual objects.
    bool visual = false;
    if (object == nullptr)
    {
        std::unique_ptr<lumenui::BaseObject> created;
        if (lumenui::Object* made = lumenui::createObject(type, name))
        {
            created.reset(made);
            made->setRect(rect);
            visual = true;
        }
        else
        {
            if (defaulted)
            {
                LuaInterface::raiseError(L, "Unable to create an object of type '" + type + "', parent must be set");
            }
            created.reset(lumenui::createAnimator(type, name));
            if (created == nullptr)
            {
                LuaInterface::raiseError(L, "object.create(): unable to create object of type '" + type +
                                                "', type not found.");
            }
        }
        bool taken = false;
        try
        {
            object = dataset->adopt(std::move(created));
        }
        catch (const lumenui::_ObjectExistsException&)
        {
            taken = true;
        }
        if (taken)
        {
            LuaInterface::raiseError(L, "Unable to create object '" + name +
                                            "', object with the same name already exists!");
        }
    }
    attach(L, parent, object, dataset, retained != nullptr);
    lumenui::Animator* animator = visual ? nullptr : object->asAnimator();
    if (retained == nullptr && !properties.empty())
    {
        applyProperties(L, object, animator, dataset, properties);
    }
    updateOnce(L, animator, dataset);
    return LuaInterface::pushObjectTable(L, object);
}

namespace
{

// Calls the animator's function in the active scene (or the globals for the UI's animators); throws on failure.
float callCustomFunction(lumenui::Animator* animator, float time)
{
    // The first handler names the function; watches of the animator (this call's own among them) do not count.
    const auto& events = animator->getEvents();
    const auto named = std::find_if(events.begin(), events.end(),
                                    [](const auto& entry) { return !ObjectWatch::isToken(entry.second); });
    if (named == events.end())
    {
        throw stratum::_Exception("Animator with custom Lua function needs to have one event assigned: " +
                                      animator->getName(),
                                  __FILE__, __LINE__);
    }
    // The call may destroy the animator: nothing of it is read afterwards.
    const stratum::String name = animator->getName();
    lumenui::Dataset* dataset = animator->getDataset();
    const stratum::String datasetName = dataset != nullptr ? dataset->getName() : stratum::String();
    const stratum::String function = named->first;
    stratum::String environment;
    if (datasetName != "ui")
    {
        if (tarn::activeScene == nullptr)
        {
            throw stratum::_Exception("Custom animator function of '" + name +
                                          "' has no active scene to run in.",
                                      __FILE__, __LINE__);
        }
        // The scene's table falls back to the globals, so a global function is found too.
        environment = tarn::activeScene->getFullName();
    }
    harray<stratum::String> results;
    if (!LuaInterface::callFunction(LuaInterface::mainState, function,
                                    {datasetName + "." + name, static_cast<double>(time)},
                                    &results, environment))
    {
        throw stratum::_Exception("Custom animator function '" + function + "' of '" + name +
                                      "' is not a function.",
                                  __FILE__, __LINE__);
    }
    if (results.size() != 1)
    {
        throw stratum::_Exception("Custom animator function must return exactly one value!, animator: " +
                                      name,
                                  __FILE__, __LINE__);
    }
    return results[0].toFloat();
}

} // namespace

namespace
{

// Every custom animator and its object stay watched while they exist, so a call, every frame, only looks them up.
// What goes while calls run is noted; a call reads the notes made since it began.
class CallWatch
{
public:
    // Watches the animator and its object, and begins a call; returns the mark its check reads from.
    std::size_t begin(lumenui::Animator* animator, lumenui::Object* object)
    {
        watch.watch(animator, [this, animator] { noteGone(animator); });
        if (object != nullptr)
        {
            watch.watch(object, [this, object] { noteGone(object); });
        }
        ++depth;
        return gone.size();
    }
    // Ends the call begun at mark; true when the animator or its object went during it.
    bool end(std::size_t mark, const lumenui::Animator* animator, const lumenui::Object* object)
    {
        bool lost = false;
        for (std::size_t i = mark; i < gone.size() && !lost; ++i)
        {
            lost = gone[i] == animator || (object != nullptr && gone[i] == object);
        }
        if (--depth == 0)
        {
            gone.clear();
        }
        return lost;
    }

private:
    void noteGone(const lumenui::BaseObject* object)
    {
        if (depth > 0)
        {
            gone.push_back(object);
        }
    }

    ObjectWatch watch;
    int depth = 0;
    std::vector<const lumenui::BaseObject*> gone;
};

// Never deleted: objects outliving it at exit would otherwise tell a freed watch.
CallWatch& customCallWatch()
{
    static CallWatch* const watch = new CallWatch();
    return *watch;
}

// One call of a custom function: ended however the call leaves.
class WatchedCall
{
public:
    explicit WatchedCall(lumenui::Animator* animator)
        : animator(animator), object(animator->getParent()), mark(customCallWatch().begin(animator, object))
    {
    }
    ~WatchedCall()
    {
        if (!ended)
        {
            end();
        }
    }
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

    // True when the animator or its object went during the call.
    bool end()
    {
        ended = true;
        return customCallWatch().end(mark, animator, object);
    }

private:
    lumenui::Animator* animator;
    lumenui::Object* object;
    std::size_t mark;
    bool ended = false;
};

} // namespace

bool customAnimatorFunction(lumenui::Animator* animator, float time, float& value)
{
    // The script may destroy the animator, its object or an ancestor, or leave the chapter; after the call only
    // the watch is read until both are known to exist.
    WatchedCall call(animator);
    stratum::String failure;
    try
    {
        value = callCustomFunction(animator, time);
        return !call.end();
    }
    catch (const stratum::_Exception& e)
    {
        const bool gone = call.end();
        if (customFailuresThrow > 0)
        {
            // object.create's first update: its caller watches the animator too.
            throw;
        }
        if (gone)
        {
            // The script destroyed what it animated: there is nothing left to stop.
            if (tarn::ui != nullptr)
            {
                tarn::ui->showScriptError(e.getMessage());
            }
            return false;
        }
        failure = e.getMessage();
    }
    // During the frame a broken animator stops and the error screen reports it; the game goes on.
    animator->setEnabled(false);
    if (tarn::ui != nullptr)
    {
        tarn::ui->showScriptError(failure);
    }
    else
    {
        LuaInterface::log(failure);
    }
    value = 0.0f;
    return true;
}

} // namespace lua_object
