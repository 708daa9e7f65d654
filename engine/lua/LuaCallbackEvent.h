// Event handlers that run Lua: a code text with the event's object name filled in, and where such code runs.
#pragma once

#include "base/hstring.h"
#include "ui/Event.h"

namespace LuaInterface
{

// Where callback events run their code and show a failing script. The UI controller and the scenes provide
// the real ones (a scene's environment, the script error screen); until one is installed with
// setCallbackRunner, code runs in the globals of the main state and a failure is logged under "scripting".
class CallbackRunner
{
public:
    virtual ~CallbackRunner();
    // Runs the code in the environment of the scene of that full name ("<chapter>.<scene>"); a failure, or a scene
    // that is no longer loaded, is shown, not thrown.
    virtual void executeInScene(const stratum::String& sceneName, const stratum::String& code);
    // Runs the code in the global environment, not as fatal; a failure is shown, not thrown.
    virtual void executeGlobal(const stratum::String& code);
    virtual void showScriptError(const stratum::String& message);
};
// Null restores the default runner.
void setCallbackRunner(CallbackRunner* runner);
CallbackRunner& getCallbackRunner();

class LuaCallbackEvent : public lumenui::Event
{
public:
    // sceneName: the full name of the scene whose environment runs the code, "" for the globals. A name, not the
    // scene: the object holding the event (or a copy of it) may outlive the scene.
    LuaCallbackEvent(const stratum::String& code, const stratum::String& sceneName);
    ~LuaCallbackEvent() override;

    LuaCallbackEvent* clone() const override;
    // Every "%s" of the code becomes the event object's name as a Lua string literal; the code then runs in
    // the scene when there is one, else globally.
    void execute(lumenui::EventArgs* args) override;

    stratum::String code;
    stratum::String sceneName;
};

} // namespace LuaInterface
