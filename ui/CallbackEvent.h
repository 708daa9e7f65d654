// lumenui::CallbackEvent: an event handler that calls a plain function.
#pragma once

#include "ui/Event.h"

namespace lumenui
{

class CallbackEvent : public Event
{
public:
    using Function = void (*)(EventArgs* args);

    explicit CallbackEvent(Function function);

    CallbackEvent* clone() const override;
    void execute(EventArgs* args) override;

    Function getFunction() const { return function; }

private:
    Function function;
};

} // namespace lumenui
