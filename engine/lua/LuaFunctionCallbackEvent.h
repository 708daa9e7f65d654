// An event handler that calls a referenced script function with referenced arguments.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/Event.h"

namespace LuaInterface
{

class LuaFunctionCallbackEvent : public lumenui::Event
{
public:
    // Takes over the references (made with registerRef); they are released when the event is destroyed.
    LuaFunctionCallbackEvent(int functionRef, const harray<int>& argumentRefs);
    ~LuaFunctionCallbackEvent() override;
    LuaFunctionCallbackEvent(const LuaFunctionCallbackEvent&) = delete;
    LuaFunctionCallbackEvent& operator=(const LuaFunctionCallbackEvent&) = delete;

    // The copy holds fresh references to the same values, and no code texts.
    LuaFunctionCallbackEvent* clone() const override;
    // Runs the code before, calls the function protected (a failure goes to the script error screen and the
    // stack is left as found), then runs the code after.
    void execute(lumenui::EventArgs* args) override;

    stratum::String codeBefore;
    stratum::String codeAfter;
    int functionRef;
    harray<int> argumentRefs;
};

} // namespace LuaInterface
