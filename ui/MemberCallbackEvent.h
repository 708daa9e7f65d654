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

    MemberCallbackEvent* clone() const override { return new MemberCallbackEvent(object, function); }
    void execute(EventArgs* args) override { (object->*function)(args); }

    T* getObject() const { return object; }

private:
    T* object;
    Function function;
};

} // namespace lumenui
