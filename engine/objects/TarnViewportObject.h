// TarnViewportObject: the object the active scene's root hangs under, with the part of the screen the scene camera
// shows as a normalised rectangle.
#pragma once

#include "base/planar/Rectangle.h"
#include "ui/objects/Object.h"

class TarnViewportObject : public lumenui::Object
{
public:
    explicit TarnViewportObject(const stratum::String& name);
    TarnViewportObject(const TarnViewportObject& other);
    ~TarnViewportObject() override;

    TarnViewportObject* clone() const override;
    stratum::String getClassName() const override;

    static lumenui::Object* createInstance(const stratum::String& name);

    // x, y, w, h in 0..1 of the object's own rectangle.
    planar::Rectangle normalisedViewport = planar::Rectangle(0.0f, 0.0f, 1.0f, 1.0f);
};
