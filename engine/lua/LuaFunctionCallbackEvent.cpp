// Function callback events: protected calls of referenced functions, re-referenced on clone.
#include "engine/lua/LuaFunctionCallbackEvent.h"

#include <lua.hpp>

#include "engine/lua/LuaCallbackEvent.h"
#include "engine/lua/LuaError.h"
#include "engine/lua/LuaInterface.h"
#include "engine/lua/LuaReferences.h"
#include "engine/lua/LuaState.h"

namespace LuaInterface
{

LuaFunctionCallbackEvent::LuaFunctionCallbackEvent(int functionRef, const harray<int>& argumentRefs)
    : functionRef(functionRef), argumentRefs(argumentRefs)
{
}

LuaFunctionCallbackEvent::~LuaFunctionCallbackEvent()
{
    // A functionRef of -1 means there is nothing to release, and the argument references are then
    // not touched either.
    if (functionRef != -1)
    {
        unregisterRef(functionRef);
        for (int id : argumentRefs)
        {
            unregisterRef(id);
        }
        functionRef = -1;
    }
}

// Each event unregisters its own references when destroyed, so a copy sharing these numbers would
// release them a second time. The new references are passed to the copy, which releases them in
// turn.
LuaFunctionCallbackEvent* LuaFunctionCallbackEvent::clone() const
{
    harray<int> arguments;
    for (int id : argumentRefs)
    {
        arguments.add(reReference(id, "LuaFunctionCallbackEvent arg re-ref"));
    }
    const int function = reReference(functionRef, "LuaFunctionCallbackEvent function re-ref");
    return new LuaFunctionCallbackEvent(function, arguments);
}

void LuaFunctionCallbackEvent::execute(lumenui::EventArgs*)
{
    if (!codeBefore.empty())
    {
        getCallbackRunner().executeGlobal(codeBefore);
    }
    stratum::String errorText;
    // mainState is null before init and once destroy has cleared it; the call is then skipped and
    // no error is shown.
    if (mainState != nullptr && !callReferences(functionRef, argumentRefs, errorText))
    {
        // The failure is shown here instead of thrown by this method, so codeAfter still gets its
        // turn once the report returns.
        getCallbackRunner().showScriptError(
            _LuaError(errorText, "LuaFunctionCallbackEvent", __FILE__, __LINE__).getMessage());
    }
    if (!codeAfter.empty())
    {
        getCallbackRunner().executeGlobal(codeAfter);
    }
}

} // namespace LuaInterface
