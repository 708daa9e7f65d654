// DraggableContainer: a container the player drags with the primary pointer by one of its children. It watches
// the pointer every frame instead of taking press events, so it can be dragged even while clicks pass through it.
#pragma once

#include "base/planar/Vector2.h"
#include "ui/widgets/Container.h"

class DraggableContainer : public lumenui::Container
{
public:
    explicit DraggableContainer(const stratum::String& name);
    // Copies the properties (and the hit test that goes with clickThrough); the copy starts idle.
    DraggableContainer(const DraggableContainer& other);
    ~DraggableContainer() override;

    DraggableContainer* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // The press → drag state machine, then the object update.
    void update(float timeDelta) override;
    // Only a visible, hit-testable child counts, never the container's own rectangle; false with clickThrough.
    bool isPointInside(const planar::Vector2& point) override;

    // Ends a running drag with "EndDrag".
    void endDrag();
    bool isDragging() const { return dragging; }
    bool isPressed() const { return pressed; }

    static lumenui::Object* createInstance(const stratum::String& name);

private:
    void setClickThrough(bool value);

    bool draggable = true;
    bool dragging = false;
    bool pressed = false;
    bool pointerWasDown = false;
    planar::Vector2 grabOffset;
    planar::Vector2 newPosition;
    planar::Vector2 pressPosition;
    bool clickThrough = false;
};
