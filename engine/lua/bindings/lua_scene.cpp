#include "engine/lua/bindings/lua_scene.h"

#include <lua.hpp>

#include <cstdlib>

#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaBoundary.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"

namespace lua_scene
{

namespace
{

// The time as Lua source: the text itself when it is a number, else 0 (what the switch reads for a non-number),
// so that no text from a script ever becomes code.
stratum::String timeSource(const stratum::String& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    std::strtod(begin, &end);
    const bool number = text != "" && end != begin && *end == '\0' && text.find_first_of("xXnN") == std::string::npos;
    return number ? text : stratum::String("0");
}

void queue(const stratum::String& code)
{
    if (tarn::queuedLuaCalls.size() > 0 && tarn::queuedLuaCalls[0] == code)
    {
        return;
    }
    tarn::queuedLuaCalls.add(code);
}

int switchScene(lua_State* L)
{
    stratum::String name;
    stratum::String time = "0.500000";
    stratum::String effect = "fade";
    if (lua_istable(L, 1))
    {
        name = LuaInterface::getTableString(L, 1, "scene");
        time = LuaInterface::getTableString(L, 1, "time");
        effect = LuaInterface::getTableString(L, 1, "effect");
    }
    else
    {
        name = LuaInterface::getString(L, 1);
    }
    if (!name.contains("."))
    {
        if (tarn::activeScene == nullptr)
        {
            LuaInterface::raiseError(L, "Can't switch to '" + name +
                                            "', active_scene is null therefore scene name must have a chapter prefix");
        }
        Chapter* chapter = tarn::activeScene->getChapter();
        if (!chapter->hasScene(name))
        {
            LuaInterface::raiseError(L, "Can't switch to '" + name + "', scene not found in chapter '" +
                                            chapter->getName() + "'");
        }
    }
    else if (name.startsWith("ui."))
    {
        LuaInterface::raiseError(
            L, stratum::format("Unable to switch scene to UI chapter (%s), not permitted.", name.c_str()));
    }
    if (tarn::isTransitionOrLoadingActive())
    {
        LuaInterface::reportWarning(L, "Unable to switch scene to '" + name +
                                           "', Switching scene while transition is active is not allowed.");
        return 0;
    }
    queue("scene._queued_switchScene(" + LuaInterface::toStringLiteral(name) + ", " + timeSource(time) + ", " +
          LuaInterface::toStringLiteral(effect) + ")");
    return 0;
}

int queuedSwitchScene(lua_State* L)
{
    const stratum::String name = LuaInterface::getString(L, 1);
    const float time = lua_isnumber(L, 2) ? static_cast<float>(lua_tonumber(L, 2)) : 0.0f;
    const stratum::String effect = LuaInterface::getString(L, 3);
    try
    {
        tarn::switchScene(name, effect, time, "");
    }
    catch (const LuaInterface::RaisedError&)
    {
        throw;
    }
    catch (const stratum::_Exception& e)
    {
        LuaInterface::raiseError(L, "Error while switching scene: " + e.getMessage());
    }
    return 0;
}

} // namespace

void registerNamespace()
{
    LuaInterface::registerFunction(switchScene, "scene.switch");
    LuaInterface::registerFunction(queuedSwitchScene, "scene._queued_switchScene");
}

} // namespace lua_scene
