// lumenui::EventReceiver: handler table, deprecated event names and the queued road.
#include "ui/EventReceiver.h"

#include "base/hlog.h"
#include "ui/Dataset.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/lumenui.h"

namespace lumenui
{
namespace
{
// Keeps one owned handler per event name and turns triggers into queued calls. A trigger looks its
// handler up through queuedHandler, builds an EventArgs that records this receiver, and passes
// both to the dataset's queue. Registration first maps deprecated names to current ones using this
// table; lookups, triggers and removal take names as given. Because the queue only borrows
// handlers, every removal goes through releaseEvent, which clears queued calls before the handler
// is deleted.
struct RenamedEvent
{
    const char* deprecated;
    const char* replacement;
};

// Compared in this order; later rows see the name an earlier row produced.
constexpr RenamedEvent renamedEvents[] = {
    {"RegisterInDataset", "RegisteredInDataset"},
    {"UnregisterFromDataset", "UnregisteredFromDataset"},
    {"AttachToObject", "AttachedToObject"},
    {"DetachFromObject", "DetachedFromObject"},
    {"OnEnableChanged", "EnabledChanged"},
    {"GainFocus", "FocusGained"},
    {"LoseFocus", "FocusLost"},
    {"onTextChanged", "TextChanged"},
    {"onTextKeyChanged", "TextKeyChanged"},
    {"onLocalizationChanged", "LocalizationChanged"},
    {"Submit", "SubmitEditText"},
    {"SkinChange", "ScrollSkinChanged"},
    {"Set", "SetProgressValue"},
    {"OnDelayEnd", "AnimationDelayExpired"},
    {"DelayExpired", "AnimationDelayExpired"},
};
} // namespace

EventReceiver::EventReceiver() = default;

// dataset and retired are not copied and take their defaults, so triggers on the copy return false
// until it belongs to a dataset.
EventReceiver::EventReceiver(const EventReceiver& other) : Cloneable(other)
{
    for (const auto& [name, handler] : other.events)
    {
        // Both receivers delete their own handlers, so sharing the pointer would delete it twice.
        events[name] = handler->clone();
    }
}

EventReceiver::~EventReceiver()
{
    _destroyEvents();
}

// Clearing the map at the end makes a repeated call harmless: when the destructor runs after a
// dataset has already called this, it finds nothing left to release.
void EventReceiver::_destroyEvents()
{
    for (const auto& entry : events)
    {
        releaseEvent(entry.second);
    }
    events.clear();
}

EventReceiver* EventReceiver::clone() const
{
    return new EventReceiver(*this);
}

void EventReceiver::notifyEvent(const stratum::String&, EventArgs*)
{
}

// Every triggerEvent form asks here first, so the checks for a missing dataset, a retired receiver
// and an unknown name sit in one place.
Event* EventReceiver::queuedHandler(const stratum::String& type) const
{
    if (dataset == nullptr || retired)
    {
        return nullptr;
    }
    return getEvent(type);
}

// Uses dataset without a check, so call it only with a non-null handler obtained from
// queuedHandler. The args record belongs to the queue from here on.
bool EventReceiver::queueCall(Event* handler, EventArgs* args)
{
    dataset->queueCallback(handler, args);
    return true;
}

bool EventReceiver::triggerEvent(const stratum::String& type, void* userData)
{
    Event* handler = queuedHandler(type);
    // The && stops at a null handler, so the EventArgs is allocated only when there is a call to
    // queue.
    return handler != nullptr && queueCall(handler, new EventArgs(this, userData));
}

bool EventReceiver::triggerEvent(const stratum::String& type, const stratum::String& string, void* userData)
{
    Event* handler = queuedHandler(type);
    return handler != nullptr && queueCall(handler, new EventArgs(this, string, userData));
}

bool EventReceiver::triggerEvent(const stratum::String& type, int buttonCode, const stratum::String& string,
                                 void* userData)
{
    Event* handler = queuedHandler(type);
    return handler != nullptr && queueCall(handler, new EventArgs(this, buttonCode, string, userData));
}

bool EventReceiver::triggerEvent(const stratum::String& type, int keyCode, const planar::Vector2& position,
                                 const stratum::String& string, void* userData)
{
    Event* handler = queuedHandler(type);
    // position moves from the middle to the end here; the fifth argument is what selects the key
    // constructor of EventArgs.
    return handler != nullptr && queueCall(handler, new EventArgs(this, keyCode, string, userData, position));
}

bool EventReceiver::triggerEvent(const stratum::String& type, int keyCode, const stratum::String& string)
{
    Event* handler = queuedHandler(type);
    // Passing the cursor position also matters for overload choice: without it the four remaining
    // arguments would select the button constructor and keyCode would land in buttonCode.
    return handler != nullptr &&
           queueCall(handler, new EventArgs(this, keyCode, string, nullptr, getCursorPosition()));
}

bool EventReceiver::triggerEvent(const stratum::String& type, int keyCode)
{
    Event* handler = queuedHandler(type);
    return handler != nullptr &&
           queueCall(handler, new EventArgs(this, keyCode, stratum::String(), nullptr, getCursorPosition()));
}

bool EventReceiver::registerEvent(const stratum::String& type, Event* event)
{
    if (event == nullptr)
    {
        return false;
    }
    stratum::String name = type;
    for (const RenamedEvent& renamed : renamedEvents)
    {
        // There is no break, but no replacement in the table is itself listed as deprecated, so a
        // name changes at most once: "Submit" becomes "SubmitEditText" with one warning and passes
        // the remaining rows unchanged.
        if (name == renamed.deprecated)
        {
            stratum::Log::warningFormatted(logTag, "The event '%s' is deprecated. Use '%s' instead.",
                                           renamed.deprecated, renamed.replacement);
            name = renamed.replacement;
        }
    }
    // The old handler must go first: assigning over its map entry would lose the only owning
    // pointer and leave its queued calls in place.
    unregisterEvent(name);
    events[name] = event;
    return true;
}

// Deprecated names are not translated here: a handler registered as "GainFocus" is stored, and
// must be removed, as "FocusGained".
bool EventReceiver::unregisterEvent(const stratum::String& type)
{
    auto found = events.find(type);
    if (found == events.end())
    {
        return false;
    }
    // The pointer is copied out because erase invalidates the iterator. With the entry gone before
    // the release, the map never holds a deleted handler.
    Event* handler = found->second;
    events.erase(found);
    releaseEvent(handler);
    return true;
}

// Tells only whether a handler is stored; a trigger can still return false when the receiver is
// retired or has no dataset.
bool EventReceiver::hasEvent(const stratum::String& type) const
{
    return events.hasKey(type);
}

Event* EventReceiver::getEvent(const stratum::String& type) const
{
    auto found = events.find(type);
    return found == events.end() ? nullptr : found->second;
}

// A handler that is running right now (it re-registered its own event, or destroyed its receiver) is
// handed to the dataset, which deletes it once the call has returned.
void EventReceiver::releaseEvent(Event* event)
{
    if (dataset != nullptr)
    {
        // Must come before the delete, since pending calls hold this same pointer.
        dataset->removeCallbackFromQueue(event);
        // True means the dataset now owns the running handler, so deleting it here as well would
        // free it twice.
        if (dataset->_adoptIfExecuting(event))
        {
            return;
        }
    }
    delete event;
}

} // namespace lumenui
