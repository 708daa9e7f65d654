// lumenui::Dataset: the event queue.
#include "ui/Dataset.h"

#include <memory>

#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/Event.h"
#include "ui/EventArgs.h"
#include "ui/objects/Object.h"

namespace lumenui
{

Dataset::Dataset(const stratum::String& filename, const stratum::String& name) : filename(filename), name(name)
{
    dataset = this;
}

Dataset::~Dataset()
{
    _destroyEvents();
    dataset = nullptr;
    for (QueuedCall& call : eventQueue)
    {
        delete call.second;
    }
    eventQueue.clear();
}

void Dataset::queueCallback(Event* event, EventArgs* args)
{
    eventQueue.add(QueuedCall(event, args));
}

void Dataset::processEvents()
{
    while (!eventQueue.empty())
    {
        runCall(eventQueue.removeFirst());
    }
}

void Dataset::runCall(const QueuedCall& call)
{
    // Restores the running list and frees the record and an orphaned handler even when the handler throws.
    struct Running
    {
        Dataset* owner;
        Event* event;
        std::unique_ptr<EventArgs> args;
        ~Running()
        {
            owner->executingEvents.removeLast();
            if (!owner->executingEvents.contains(event) && owner->orphanedEvents.removeAll(event) > 0)
            {
                delete event;
            }
        }
    };
    executingEvents.add(call.first);
    Running running{this, call.first, std::unique_ptr<EventArgs>(call.second)};
    call.first->execute(call.second);
}

void Dataset::removeCallbackFromQueue(Event* event)
{
    if (event == nullptr || eventQueue.empty())
    {
        return;
    }
    for (int i = eventQueue.size() - 1; i >= 0; --i)
    {
        if (eventQueue[i].first == event)
        {
            delete eventQueue[i].second;
            eventQueue.removeAt(i);
        }
    }
}

bool Dataset::_adoptIfExecuting(Event* event)
{
    if (!executingEvents.contains(event))
    {
        return false;
    }
    if (!orphanedEvents.contains(event))
    {
        orphanedEvents.add(event);
    }
    return true;
}

void Dataset::focus(Object* object)
{
    removeFocus();
    focusedObject = object;
    object->notifyEvent(Event::FocusGained, nullptr);
    object->triggerEvent(Event::FocusGained);
}

void Dataset::removeFocus()
{
    if (focusedObject == nullptr)
    {
        return;
    }
    if (lumen::mainWindow != nullptr)
    {
        lumen::mainWindow->hideVirtualKeyboard();
    }
    Object* former = focusedObject;
    focusedObject = nullptr;
    former->triggerEvent(Event::FocusLost);
}

} // namespace lumenui
