// lumenui::EventArgs: the record handed to every event handler.
#pragma once

#include "base/hstring.h"
#include "base/planar/Vector2.h"

namespace lumenui
{
class Animator;
class BaseObject;
class Dataset;
class EventReceiver;
class Object;

// Owns only its string; whoever creates a record owns it (a queued call's record belongs to the queue).
// Fields a constructor does not take stay null, 0, (0, 0) or "".
class EventArgs
{
public:
    // The receiver forms fill the four typed views by the receiver's run-time class.
    EventArgs(EventReceiver* receiver, int keyCode, const stratum::String& string, void* userData,
              const planar::Vector2& position);
    EventArgs(EventReceiver* receiver, int buttonCode, const stratum::String& string, void* userData);
    EventArgs(EventReceiver* receiver, const stratum::String& string, void* userData);
    EventArgs(EventReceiver* receiver, void* userData);
    // The object and dataset forms set their views directly.
    EventArgs(Object* object, const stratum::String& string);
    explicit EventArgs(Object* object);
    explicit EventArgs(Dataset* dataset);

    EventReceiver* receiver = nullptr;
    BaseObject* baseObject = nullptr;
    Object* object = nullptr;
    Animator* animator = nullptr;
    Dataset* dataset = nullptr;
    planar::Vector2 position;
    stratum::String string;
    int keyCode = 0;
    int buttonCode = 0;
    void* userData = nullptr;

private:
    void setReceiver(EventReceiver* value);
};

} // namespace lumenui
