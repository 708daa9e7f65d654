// TarnViewportObject: the object the active scene's root hangs under. The scene stands still while the game is
// paused or loading, and sees no pointer while it is locked, a transition runs or the UI is loading. It also holds
// the part of the screen the scene camera shows as a normalised rectangle.
#pragma once

#include "base/planar/Rectangle.h"
#include "engine/objects/ObjectWatch.h"
#include "engine/objects/PausableObject.h"

class ViewportDebugObject;

class TarnViewportObject : public PausableObject
{
public:
    explicit TarnViewportObject(const stratum::String& name);
    // The rectangle and the debug flag come along; the copy has no debug object.
    TarnViewportObject(const TarnViewportObject& other);
    ~TarnViewportObject() override;

    TarnViewportObject* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Time step 0 while paused or loading; in developer mode the debug object comes and goes with the "debug"
    // flag and the framework's debug drawing.
    void update(float timeDelta) override;
    bool onMouseDown(int keyCode) override;
    bool onMouseUp(int keyCode) override;
    bool onMouseMove() override;

    // Clamped so the rectangle stays inside 0..1 on both axes, with no negative size.
    void setViewport(float x, float y, float w, float h);
    bool isDebug() const { return debug; }
    ViewportDebugObject* getDebugObject() const { return debugObject.get(); }

    static lumenui::Object* createInstance(const stratum::String& name);

    // x, y, w, h in 0..1 of the object's own rectangle.
    planar::Rectangle normalisedViewport = planar::Rectangle(0.0f, 0.0f, 1.0f, 1.0f);

private:
    // A child a script may destroy: then made again while wanted, and never destroyed twice.
    Watched<ViewportDebugObject> debugObject;
    bool debug = false;

    // Scene locked, transition running or UI loading: the scene must not see the pointer.
    static bool isInputBlocked();
    void updateDebugObject();
};
