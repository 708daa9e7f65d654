// PausableObject: an object whose whole subtree stands still (time step 0) while the game is paused.
#pragma once

#include "ui/objects/Object.h"

class PausableObject : public lumenui::Object
{
public:
    explicit PausableObject(const stratum::String& name);
    PausableObject(const PausableObject& other);
    ~PausableObject() override;

    PausableObject* clone() const override;
    stratum::String getClassName() const override;
    // Animators, delayed calls and destructors below receive 0 while tarn::paused is set.
    void update(float timeDelta) override;

    static lumenui::Object* createInstance(const stratum::String& name);
};
