// lumenui::MemberCallbackEvent: an event handler that calls a member function on an object it does not own.
#pragma once

#include "ui/Event.h"

namespace lumenui
{

template <typename T> class MemberCallbackEvent : public Event
{
public:
    using Function = void (T::*)(EventArgs* args);

    MemberCallbackEvent(T* object, Function function) : object(object), function(function) {}

    // The copy of an object carrying this handler is inert: the owner only ever hears of the original, whose
    // release it controls, and never of a copy that may outlive it. An owner that wants its copy bound binds it
    // again (in its copy constructor).
    MemberCallbackEvent* clone() const override { return new MemberCallbackEvent(nullptr, function); }
    void execute(EventArgs* args) override
    {
        if (object != nullptr)
        {
            (object->*function)(args);
        }
    }

    // Null in a copy.
    T* getObject() const { return object; }

private:
    T* object;
    Function function;
};

} // namespace lumenui
