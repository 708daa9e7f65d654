// lumenui::Dataset: a named set of UI nodes and the first-in-first-out queue of their handler calls.
#pragma once

#include <utility>

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/EventReceiver.h"

namespace lumenui
{

class Object;

// The queue borrows handlers and owns the argument records.
class Dataset : public EventReceiver
{
public:
    using QueuedCall = std::pair<Event*, EventArgs*>;

    Dataset(const stratum::String& filename, const stratum::String& name);
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;
    // Drops the dataset's own handlers and every queued call with its record.
    ~Dataset() override;

    const stratum::String& getName() const { return name; }
    const stratum::String& getFilename() const { return filename; }

    // Appends the call; the queue takes ownership of args.
    void queueCallback(Event* event, EventArgs* args);
    // Runs the queued calls first in, first out, including calls queued while it runs, until the queue is empty.
    // A handler's exception leaves the calls behind it queued for the next run.
    void processEvents();
    // Drops every queued call of event with its record, keeping the order of the rest.
    void removeCallbackFromQueue(Event* event);
    const harray<QueuedCall>& getEventQueue() const { return eventQueue; }

    Object* getFocusedObject() const { return focusedObject; }
    // Moves the focus: the holder loses it (FocusLost queued), the object is notified and gets FocusGained
    // queued. Focusing the holder again makes it lose and regain the focus.
    void focus(Object* object);
    // The holder, if any, loses the focus (FocusLost queued).
    void removeFocus();
    // Forgets the holder without events; for an object being deleted.
    void _clearFocus() { focusedObject = nullptr; }

    // Takes over a handler whose receiver lets go of it while that handler runs, and deletes it once the call
    // has returned; false when event is not running.
    bool _adoptIfExecuting(Event* event);

protected:
    stratum::String filename;
    stratum::String name;
    harray<QueuedCall> eventQueue;
    Object* focusedObject = nullptr;

private:
    void runCall(const QueuedCall& call);

    // The handlers running now, innermost last (a handler may run the queue again).
    harray<Event*> executingEvents;
    // Running handlers their receivers have let go of.
    harray<Event*> orphanedEvents;
};

} // namespace lumenui
