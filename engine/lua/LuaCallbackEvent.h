// Event handlers that run Lua: a code text with the event's object name filled in, and where such code runs.
#pragma once

#include "base/hstring.h"
#include "ui/Event.h"

class Scene;

namespace LuaInterface
{

// Where callback events run their code and show a failing script. The UI controller and the scenes provide
// the real ones (a scene's environment, the script error screen); until one is installed with
// setCallbackRunner, code runs in the globals of the main state and a failure is logged under "scripting".
class CallbackRunner
{
public:
    virtual ~CallbackRunner();
    // Runs the code in the scene's environment; a failure is shown, not thrown.
    virtual void executeInScene(Scene* scene, const stratum::String& code);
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
    LuaCallbackEvent(const stratum::String& code, Scene* scene);
    ~LuaCallbackEvent() override;

    LuaCallbackEvent* clone() const override;
    // Every "%s" of the code becomes the event object's name as a Lua string literal; the code then runs in
    // the scene when there is one, else globally.
    void execute(lumenui::EventArgs* args) override;

    stratum::String code;
    Scene* scene;
};

} // namespace LuaInterface
