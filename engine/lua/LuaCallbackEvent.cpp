// Code-text callback events and the default place their code runs.
#include "engine/lua/LuaCallbackEvent.h"

#include "base/hlog.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaLiteral.h"
#include "ui/EventArgs.h"
#include "ui/objects/Object.h"

namespace LuaInterface
{

namespace
{

// Turns a UI event into a run of Lua source: the event fills its object's name into a copy of its
// code, then hands the text to the current runner, for a scene or for the globals. The runner is
// looked up at each use, so a newly installed one also serves events that already exist.
CallbackRunner defaultRunner;
// Borrowed, never deleted here: a runner must stay alive until another one or null is installed.
CallbackRunner* installedRunner = nullptr;

} // namespace

CallbackRunner::~CallbackRunner() = default;

void CallbackRunner::executeInScene(const stratum::String&, const stratum::String& code)
{
    // The scene name is ignored here; the virtual call lets a subclass that overrides only
    // executeGlobal receive scene code too.
    executeGlobal(code);
}

void CallbackRunner::executeGlobal(const stratum::String& code)
{
    try
    {
        execute(mainState, code);
    }
    catch (const _LuaError& e)
    {
        // Reported through the installed runner, which need not be this object. Exceptions other
        // than _LuaError pass to the caller.
        getCallbackRunner().showScriptError(e.getMessage());
    }
}

void CallbackRunner::showScriptError(const stratum::String& message)
{
    stratum::Log::error("scripting", message);
}

void setCallbackRunner(CallbackRunner* runner)
{
    installedRunner = runner;
}

CallbackRunner& getCallbackRunner()
{
    return installedRunner != nullptr ? *installedRunner : defaultRunner;
}

LuaCallbackEvent::LuaCallbackEvent(const stratum::String& code, const stratum::String& sceneName)
    : code(code), sceneName(sceneName)
{
}

LuaCallbackEvent::~LuaCallbackEvent() = default;

LuaCallbackEvent* LuaCallbackEvent::clone() const
{
    return new LuaCallbackEvent(code, sceneName);
}

void LuaCallbackEvent::execute(lumenui::EventArgs* args)
{
    // Work on a copy: the member keeps its placeholders for the next event, whose object may
    // differ.
    stratum::String text = code;
    if (text.contains("%s"))
    {
        if (args != nullptr && args->object != nullptr)
        {
            // A literal, not the bare name between quotes: a quote in a name must not change the code.
            text = text.replaced("%s", toStringLiteral(args->object->getName()));
        }
        else
        {
            stratum::Log::warning("tarn-lua", "Callback code names the event's object, but the event has none: " +
                                                  code);
        }
    }
    if (!sceneName.empty())
    {
        getCallbackRunner().executeInScene(sceneName, text);
    }
    else
    {
        getCallbackRunner().executeGlobal(text);
    }
}

} // namespace LuaInterface
