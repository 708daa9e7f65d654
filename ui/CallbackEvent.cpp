// lumenui::CallbackEvent: calls its function with the record.
#include "ui/CallbackEvent.h"

namespace lumenui
{

CallbackEvent::CallbackEvent(Function function) : function(function)
{
}

CallbackEvent* CallbackEvent::clone() const
{
    return new CallbackEvent(function);
}

void CallbackEvent::execute(EventArgs* args)
{
    if (function != nullptr)
    {
        function(args);
    }
}

} // namespace lumenui
