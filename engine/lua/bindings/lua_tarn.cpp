/*
 * Puts engine-wide state and actions within reach of scripts, one small class per function, whose
 * execute() reads its arguments from the Lua stack and leaves its return values there. Calls that
 * need the UI controller check for it first, since scripts can run before it exists. The two
 * loading-screen functions share loadingScreenName: showing a screen stores the name, and a later
 * progress of 1 finishes the screen stored. Delayed calls are built by createDelayedCall, which
 * takes the parent and scene from its caller. registerNamespace ties the classes to their script
 * names, then sets the version by running a line of Lua.
 */
#include "engine/lua/bindings/lua_tarn.h"

#include <memory>

#include <lua.hpp>

#include "base/hcontainer.h"
#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/EngineLog.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaCppFunction.h"
#include "engine/lua/LuaFunctionCallbackEvent.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"
#include "engine/objects/DelayedCall.h"
#include "engine/tarn.h"
#include "engine/tarnUtil.h"
#include "engine/ui/UI.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"

namespace lua_tarn
{

stratum::String loadingScreenName;

namespace
{

using tarn::LOG_TAG;
// Raised for a wrong first argument as well as for a delay that is not a number, so the text
// describes both.
const char* const DELAYED_CALL_USAGE = "error calling delayedCall(), must be called with either a string or a "
                                       "function argument, folowed by a float delay";

using LuaInterface::LuaCppFunction;

// Each argument becomes a log entry of its own, in argument order: log("a", 2) makes two
// writePlain calls, and log() writes nothing.
class log : public LuaCppFunction
{
public:
    log() : LuaCppFunction("log") {}

protected:
    void execute() override
    {
        const int count = lua_gettop(state);
        for (int i = 1; i <= count; ++i)
        {
            stratum::Log::writePlain("scripting", LuaInterface::valueToString(state, i));
        }
    }
};

// The UI controller the binding needs; a script error without one.
UI& requireUi(lua_State* L, const stratum::String& function)
{
    // The dereference below counts on raiseError not returning, so callers get a reference they
    // need not test for null.
    if (tarn::ui == nullptr)
    {
        LuaInterface::raiseError(L, function + "() failed, tarn 'ui' is NULL");
    }
    return *tarn::ui;
}

// The UI for a loading-screen call, refused from inside a loading-screen handler: the call runs those handlers
// again, and each level would call in twice more.
UI& requireLoadingUi(lua_State* L, const stratum::String& function)
{
    UI& ui = requireUi(L, function);
    // A null name means that no loading handler is running, and the call may go on.
    if (const char* handler = ui.getRunningLoadingHandler())
    {
        LuaInterface::raiseError(L, "tarn." + function + "() cannot be called from ui." + handler +
                                        ", a loading-screen handler");
    }
    return ui;
}

// Hands back two values, x before y; results counts the values the script receives, so both pushes
// must add to it.
class getCursorPos : public LuaCppFunction
{
public:
    getCursorPos() : LuaCppFunction("getCursorPos") {}

protected:
    void execute() override
    {
        const planar::Vector2 position = tarn::getSceneCursorPosition();
        results += LuaInterface::pushNumber(state, position.x);
        results += LuaInterface::pushNumber(state, position.y);
    }
};

// Ends the main window's loop; while there is no main window the call does nothing.
class endProgram : public LuaCppFunction
{
public:
    endProgram() : LuaCppFunction("endProgram") {}

protected:
    void execute() override
    {
        if (lumen::mainWindow != nullptr)
        {
            lumen::mainWindow->terminateMainLoop();
        }
    }
};

class isPaused : public LuaCppFunction
{
protected:
    void execute() override
    {
        lua_pushboolean(state, tarn::paused);
        ++results;
    }
};

// Pausing is a state, not a count: a call while already paused does nothing, so setPaused(true)
// runs just on a real change.
class pause : public LuaCppFunction
{
public:
    pause() : LuaCppFunction("pause") {}

protected:
    void execute() override
    {
        if (!tarn::paused)
        {
            tarn::setPaused(true);
        }
    }
};

// The mirror of pause: it acts only while the program is paused.
class unpause : public LuaCppFunction
{
public:
    unpause() : LuaCppFunction("unpause") {}

protected:
    void execute() override
    {
        if (tarn::paused)
        {
            tarn::setPaused(false);
        }
    }
};

class getLocalization : public LuaCppFunction
{
public:
    getLocalization() : LuaCppFunction("getLocalization") {}

protected:
    void execute() override { pushString(lumenui::getLocalization()); }
};

class setLocalization : public LuaCppFunction
{
public:
    setLocalization() : LuaCppFunction("setLocalization", "s") {}

protected:
    void execute() override { tarn::setLocalization(getStringArg(1)); }
};

// isDebugModeEnabled and isDeveloperModeEnabled: false with a warning before the UI controller exists.
class ModeQuery : public LuaCppFunction
{
public:
    ModeQuery(const char* name, bool (LuaInterface::Controller::*query)() const) : LuaCppFunction(name), query(query) {}

protected:
    void execute() override
    {
        const LuaInterface::Controller* controller = LuaInterface::getController();
        bool enabled = false;
        if (controller != nullptr)
        {
            // The query was chosen by the subclass's constructor, so both script functions share
            // this one execute().
            enabled = (controller->*query)();
        }
        else
        {
            stratum::Log::warning(LOG_TAG, name + "() failed, tarn 'ui' is NULL");
        }
        lua_pushboolean(state, enabled);
        ++results;
    }

private:
    // The controller method that gives the answer; it is called only once a controller is known to
    // exist.
    bool (LuaInterface::Controller::*query)() const;
};

class isDebugModeEnabled : public ModeQuery
{
public:
    isDebugModeEnabled() : ModeQuery("isDebugModeEnabled", &LuaInterface::Controller::isDebugMode) {}
};

class isDeveloperModeEnabled : public ModeQuery
{
public:
    isDeveloperModeEnabled() : ModeQuery("isDeveloperModeEnabled", &LuaInterface::Controller::isDeveloperMode) {}
};

// Runs a whole begin, update and finish cycle within one call, with the progress already at 1.
// Later updateLoadingScreen calls drive the same screen through the stored name.
class showLoadingScreen : public LuaCppFunction
{
public:
    showLoadingScreen() : LuaCppFunction("showLoadingScreen", "s") {}

protected:
    void execute() override
    {
        const stratum::String screen = getStringArg(1);
        UI& ui = requireLoadingUi(state, name);
        ui.onBeginLoading(screen);
        ui.onUpdateLoading(1.0f, true);
        ui.onFinishLoading(screen);
        // Stored last: if one of the three calls above throws, the former name stays.
        loadingScreenName = screen;
    }
};

class updateLoadingScreen : public LuaCppFunction
{
public:
    updateLoadingScreen() : LuaCppFunction("updateLoadingScreen", "n") {}

protected:
    void execute() override
    {
        const float progress = static_cast<float>(lua_tonumber(state, 1));
        UI& ui = requireLoadingUi(state, name);
        ui.onUpdateLoading(progress, true);
        // Compared after the conversion to float, and only an exact 1 finishes the screen: 0.5
        // just updates it, while 0.99999999 rounds to 1.0f and finishes it. Each further call with
        // 1 runs the finish again.
        if (progress == 1.0f)
        {
            ui.onFinishLoading(loadingScreenName);
        }
    }
};

class delayedCall : public LuaCppFunction
{
public:
    delayedCall() : LuaCppFunction("delayedCall") {}

protected:
    void execute() override
    {
        // The UI is made after data/lib's scripts ran; at their top level there is nothing to hang the call under.
        if (tarn::ui == nullptr)
        {
            LuaInterface::raiseError(state, "tarn.delayedCall() cannot be called before the UI exists, as at the top "
                                            "level of a script of data/lib: call it from ui.setup(), ui.init() or "
                                            "later");
        }
        lumenui::Object* root = tarn::ui->getRootObject();
        if (root == nullptr)
        {
            LuaInterface::raiseError(state, "delayedCall() failed, the UI has no root object");
        }
        // With no scene given, a code text runs globally, whichever scene is active when the delay
        // ends.
        createDelayedCall(state, root, nullptr);
    }
};

} // namespace

// Everything that can be refused is checked before the DelayedCall is made, so a rejected call
// leaves no object behind.
void createDelayedCall(lua_State* L, lumenui::Object* parent, Scene* scene)
{
    // The first argument is judged by its real type, and a number passes as code because Lua can
    // turn it into text. The delay is judged by lua_isnumber, which also accepts a numeric string
    // such as "2.5".
    const int callType = lua_type(L, 1);
    const bool isCode = callType == LUA_TSTRING || callType == LUA_TNUMBER;
    if ((!isCode && callType != LUA_TFUNCTION) || lua_isnumber(L, 2) == 0)
    {
        LuaInterface::raiseError(L, DELAYED_CALL_USAGE);
    }
    const float delay = static_cast<float>(lua_tonumber(L, 2));
    lumenui::Dataset* dataset = parent->getDataset();
    if (dataset == nullptr)
    {
        throw stratum::_Exception("Unable to create a delayed call under '" + parent->getName() +
                                      "', it belongs to no dataset",
                                  __FILE__, __LINE__);
    }
    // The generated name lets a script start many delayed calls without naming them.
    auto owned = std::make_unique<DelayedCall>(lumen::generateName("DelayedCall"));
    owned->setDelay(delay);
    owned->setEnabled(true);
    // Ownership moves to the dataset here; call is a plain pointer for the steps below, and owned
    // is empty from now on.
    DelayedCall* call = dataset->adopt(std::move(owned));
    parent->addChild(call);
    // A code text takes no arguments, so whatever follows the delay is ignored on this path.
    if (isCode)
    {
        const stratum::String code = LuaInterface::getString(L, 1);
        call->registerEvent("callback",
                            new LuaInterface::LuaCallbackEvent(code, dataset->getName() == "ui" || scene == nullptr
                                                                          ? stratum::String()
                                                                          : scene->getFullName()));
        return;
    }
    // The arguments after the delay, taken off the top one by one, end up in argument order.
    harray<int> arguments;
    // For delayedCall(f, 2, "a", "b") the stack holds f, 2, "a", "b". registerRef takes "b" first,
    // then "a" goes in front of it, giving the list a, b. The loop stops when just f and 2 are
    // left.
    while (lua_gettop(L) > 2)
    {
        arguments.insert(arguments.begin(), LuaInterface::registerRef(L, "_delayedCall param"));
    }
    // Drops the delay so that the function is on top, where registerRef takes its value from.
    lua_pop(L, 1);
    const int function = LuaInterface::registerRef(L, "_delayedCall function");
    call->registerEvent("callback", new LuaInterface::LuaFunctionCallbackEvent(function, arguments));
}

// The prefix supplies the table name for each bare name registered below. It is cleared afterwards
// so that later registrations do not land under "tarn".
void registerNamespace()
{
    LuaInterface::setNamespacePrefix("tarn");
    LuaInterface::registerBinding<log>("log");
    LuaInterface::registerBinding<getCursorPos>("getCursorPos");
    LuaInterface::registerBinding<endProgram>("endProgram");
    LuaInterface::registerBinding<isPaused>("isPaused");
    LuaInterface::registerBinding<pause>("pause");
    LuaInterface::registerBinding<unpause>("unpause");
    LuaInterface::registerBinding<getLocalization>("getLocalization");
    LuaInterface::registerBinding<setLocalization>("setLocalization");
    LuaInterface::registerBinding<isDebugModeEnabled>("isDebugModeEnabled");
    LuaInterface::registerBinding<isDeveloperModeEnabled>("isDeveloperModeEnabled");
    LuaInterface::registerBinding<showLoadingScreen>("showLoadingScreen");
    LuaInterface::registerBinding<updateLoadingScreen>("updateLoadingScreen");
    LuaInterface::registerBinding<delayedCall>("delayedCall");
    LuaInterface::namespacePrefix = "";
    // Runs after the bindings because it assigns a field of the tarn table, which must exist by
    // then.
    LuaInterface::execute(LuaInterface::mainState, stratum::String("tarn.version = '") + tarn::getVersion() + "'");
}

} // namespace lua_tarn
