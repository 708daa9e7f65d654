// DelayedCall: an engine object that fires its "callback" handler once its delay has run out, then removes itself.
#pragma once

#include "engine/objects/CountdownObject.h"
#include "engine/objects/ObjectDestructorEvent.h"

class DelayedCall : public CountdownObject
{
public:
    // The delay starts at 1 second.
    explicit DelayedCall(const stratum::String& name);
    // A copy with the same delay and no removal of its own queued.
    DelayedCall(const DelayedCall& other);
    DelayedCall& operator=(const DelayedCall&) = delete;
    // Drops its queued removal from the dataset's queue.
    ~DelayedCall() override;
    void _onRetired() override;

    static lumenui::Object* createInstance(const stratum::String& name);

    DelayedCall* clone() const override;
    stratum::String getClassName() const override;
    // Counts the delay down by the time step; when it drops below 0, queues the "callback" handler once and,
    // behind it, the call's own removal. A negative delay means it has fired.
    void update(float timeDelta) override;

private:
    // This object's own removal once it has fired; owned here so the queue never outlives it.
    QueuedDestruction removal;
};
