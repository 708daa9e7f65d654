// ObjectDestructor: counts its delay down and then destroys its parent with everything under it, through the
// dataset's event queue so that no tree is deleted while it is being updated.
#pragma once

#include "engine/objects/CountdownObject.h"
#include "engine/objects/ObjectDestructorEvent.h"

class ObjectDestructor : public CountdownObject
{
public:
    explicit ObjectDestructor(const stratum::String& name);
    // Copies the delay; the copy has queued nothing.
    ObjectDestructor(const ObjectDestructor& other);
    ObjectDestructor& operator=(const ObjectDestructor&) = delete;
    ~ObjectDestructor() override;
    void _onRetired() override;

    ObjectDestructor* clone() const override;
    stratum::String getClassName() const override;
    // Counts only while attached; once the delay drops below 0 the parent's destruction is queued on the
    // parent's dataset and the delay stays negative.
    void update(float timeDelta) override;

    static lumenui::Object* createInstance(const stratum::String& name);

private:
    QueuedDestruction destruction;
};
