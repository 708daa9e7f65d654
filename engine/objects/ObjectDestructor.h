// ObjectDestructor: counts its delay down and then destroys its parent with everything under it, through the
// dataset's event queue so that no tree is deleted while it is being updated.
#pragma once

#include "engine/objects/ObjectDestructorEvent.h"
#include "engine/objects/TarnObject.h"

class ObjectDestructor : public TarnObject
{
public:
    explicit ObjectDestructor(const stratum::String& name);
    // Copies the delay; the copy has queued nothing.
    ObjectDestructor(const ObjectDestructor& other);
    ObjectDestructor& operator=(const ObjectDestructor&) = delete;
    ~ObjectDestructor() override;

    ObjectDestructor* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Counts only while attached; once the delay drops below 0 the parent's destruction is queued on the
    // parent's dataset and the delay stays negative.
    void update(float timeDelta) override;

    float getDelay() const { return delay; }
    void setDelay(float value) { delay = value; }

    static lumenui::Object* createInstance(const stratum::String& name);

private:
    float delay = 0.0f;
    QueuedDestruction destruction;
};
