// lumenui::EventReceiver: owns one handler per event name and queues their calls on its dataset.
#pragma once

#include "base/hmap.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"
#include "ui/Cloneable.h"

namespace lumenui
{
class Dataset;
class Event;
class EventArgs;

// Two roads: notifyEvent is an immediate call on the receiver itself and never runs a handler;
// triggerEvent appends a call of the registered handler to the dataset's queue.
class EventReceiver : public Cloneable
{
public:
    EventReceiver();
    // The copy has no dataset and a clone of every handler under the same names.
    EventReceiver(const EventReceiver& other);
    EventReceiver& operator=(const EventReceiver&) = delete;
    // Purges the queued calls of every handler, then deletes the handlers.
    ~EventReceiver() override;

    EventReceiver* clone() const override;

    virtual void notifyEvent(const stratum::String& type, EventArgs* args);

    // Each form returns false, allocating nothing, when no handler is registered under type (exact name)
    // or the receiver belongs to no dataset; otherwise it queues the call and returns true.
    virtual bool triggerEvent(const stratum::String& type, void* userData = nullptr);
    virtual bool triggerEvent(const stratum::String& type, const stratum::String& string, void* userData);
    virtual bool triggerEvent(const stratum::String& type, int buttonCode, const stratum::String& string,
                              void* userData);
    virtual bool triggerEvent(const stratum::String& type, int keyCode, const planar::Vector2& position,
                              const stratum::String& string, void* userData);
    // The two key forms carry the cursor position at the time of the trigger.
    virtual bool triggerEvent(const stratum::String& type, int keyCode, const stratum::String& string);
    virtual bool triggerEvent(const stratum::String& type, int keyCode);

    // Takes ownership of event and replaces (and deletes) a handler already registered under the name;
    // deprecated names are renamed with a warning. False, owning nothing, for a null event.
    bool registerEvent(const stratum::String& type, Event* event);
    // Removes and deletes the handler of type, dropping its queued calls; false when there is none.
    bool unregisterEvent(const stratum::String& type);
    bool hasEvent(const stratum::String& type) const;
    // The handler registered under type, or null; the receiver keeps it.
    Event* getEvent(const stratum::String& type) const;
    // Every handler by event name, in byte order of the names.
    const stratum::Map<stratum::String, Event*>& getEvents() const { return events; }
    // A node its dataset destroyed and has not freed yet (see Dataset::destroyObjects): no trigger queues a call.
    bool isRetired() const { return retired; }

protected:
    // Drops every handler as the destructor does; a dataset calls it while it is still whole.
    void _destroyEvents();

    Dataset* dataset = nullptr;
    stratum::Map<stratum::String, Event*> events;
    bool retired = false;

    friend class Dataset;

private:
    // The handler a trigger of type would queue: null without a dataset, since there is no queue then.
    Event* queuedHandler(const stratum::String& type) const;
    bool queueCall(Event* handler, EventArgs* args);
    void releaseEvent(Event* event);
};

} // namespace lumenui
