// lumenui::EventArgs: the constructor forms and the typed views of the receiver.
#include "ui/EventArgs.h"

#include "ui/Animator.h"
#include "ui/BaseObject.h"
#include "ui/Dataset.h"
#include "ui/EventReceiver.h"
#include "ui/objects/Object.h"

namespace lumenui
{

// Builds the record that accompanies a queued call. The constructors taking an EventReceiver store
// the plain values first and let setReceiver work out the typed views, while those taking an
// Object or a Dataset already know the class and fill the matching views themselves.
EventArgs::EventArgs(EventReceiver* receiver, int keyCode, const stratum::String& string, void* userData,
                     const planar::Vector2& position)
    : position(position), string(string), keyCode(keyCode), userData(userData)
{
    setReceiver(receiver);
}

// Differs from the key form only by the missing position: an int followed by a string and user
// data is stored as buttonCode, and keyCode stays 0.
EventArgs::EventArgs(EventReceiver* receiver, int buttonCode, const stratum::String& string, void* userData)
    : string(string), buttonCode(buttonCode), userData(userData)
{
    setReceiver(receiver);
}

EventArgs::EventArgs(EventReceiver* receiver, const stratum::String& string, void* userData)
    : string(string), userData(userData)
{
    setReceiver(receiver);
}

EventArgs::EventArgs(EventReceiver* receiver, void* userData) : userData(userData)
{
    setReceiver(receiver);
}

// Ordinary upcasts fill receiver and baseObject, so no run-time cast is needed; animator and
// dataset stay null.
EventArgs::EventArgs(Object* object, const stratum::String& string)
    : receiver(object), baseObject(object), object(object), string(string)
{
}

EventArgs::EventArgs(Object* object) : EventArgs(object, stratum::String())
{
}

EventArgs::EventArgs(Dataset* dataset) : receiver(dataset), dataset(dataset)
{
}

// A dynamic_cast yields null when the receiver is of another class, and also for a null value, so
// handlers must test a view before using it. For a Dataset, for example, the dataset view is set
// and the animator view is null unless the object is both.
void EventArgs::setReceiver(EventReceiver* value)
{
    receiver = value;
    baseObject = dynamic_cast<BaseObject*>(value);
    object = dynamic_cast<Object*>(value);
    animator = dynamic_cast<Animator*>(value);
    dataset = dynamic_cast<Dataset*>(value);
}

} // namespace lumenui
