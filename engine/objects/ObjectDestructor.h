// ObjectDestructor: counts its delay down and then destroys its parent with everything under it, through the
// dataset's event queue so that no tree is deleted while it is being updated.
#pragma once

#include "ui/objects/Object.h"

class ObjectDestructor : public lumenui::Object
{
public:
    explicit ObjectDestructor(const stratum::String& name);
    ObjectDestructor(const ObjectDestructor& other);
    ~ObjectDestructor() override;

    ObjectDestructor* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;

    float getDelay() const { return delay; }
    void setDelay(float value) { delay = value; }

    static lumenui::Object* createInstance(const stratum::String& name);

protected:
    float delay = 0.0f;
    bool fired = false;
};
