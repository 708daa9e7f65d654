// lumenui::ScrollArea: the scrolled content of a container. Its rectangle is the content: the size is the
// content size and the position inside the container is the negated scroll offset.
#pragma once

#include "base/planar/Vector2.h"
#include "ui/objects/ButtonBase.h"
#include "ui/objects/Object.h"

namespace lumenui
{

// Clips itself (and so its content) to its parent. The content can be dragged with the pointer (allow_drag),
// coasts after a release, braking at `inertia` pixels per second squared, and always comes to rest on whole
// pixels. The button part lets the area own a press that starts on one of its children, so a drag that
// passes the threshold cancels the child's press. The scroll bars read and write the motion fields directly.
class ScrollArea : public Object, public ButtonBase
{
public:
    explicit ScrollArea(const stratum::String& name);
    // Copies the properties and the hover and push flags, not a drag or coasting in progress.
    ScrollArea(const ScrollArea& other);
    ~ScrollArea() override;
    void _onRetired() override;

    ScrollArea* clone() const override;
    stratum::String getClassName() const override;
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;
    // While a press is being decided, the area claims it from a child unless a nearer scrollable area holds
    // the object under the cursor; the children get the press in every case.
    bool onMouseDown(int keyCode) override;
    // A release that ends the area's own press is consumed; otherwise the children get it.
    bool onMouseUp(int keyCode) override;
    Object* getHoverObject() override;

    planar::Vector2 getScrollOffset() const;
    // Clamped to the content that does not fit into the parent (never negative); unclamped without a parent.
    void setScrollOffset(float x, float y);
    void setScrollOffset(const planar::Vector2& value);
    // The offset brought to whole pixels.
    void snapScrollOffset();
    // The parent is a container and the content is wider or taller than it.
    bool isScrollable() const;
    // Coasting: not pushed and moving.
    bool isScrolling() const;
    bool isDragging() const { return dragging; }
    // Ends a drag or coasting where the content stands and forgets the press, for an owner that takes the
    // gesture over.
    void stopMotion();
    // A new coasting motion starts from the current offset; the container's bars may then set a speed that
    // ends it on their grid.
    void _adjustDragSpeed();

    bool isAllowDrag() const { return allowDrag; }
    void setAllowDrag(bool value) { allowDrag = value; }
    float getInertia() const { return inertia; }
    void setInertia(float value) { inertia = value; }
    float getDragThreshold() const { return dragThreshold; }
    void setDragThreshold(float value) { dragThreshold = value; }
    float getDragMaxSpeed() const { return dragMaxSpeed; }
    void setDragMaxSpeed(float value) { dragMaxSpeed = value; }
    bool isSwapScrollWheels() const { return swapScrollWheels; }
    void setSwapScrollWheels(bool value) { swapScrollWheels = value; }

    static Object* createInstance(const stratum::String& name);

    // The drag speed limit a new area starts with (0: none).
    static float defaultDragMaxSpeed;

    // The coasting motion, shared with the scroll bars: the offset it started from, its speed in pixels per
    // second with the sign of the pointer's motion (the offset moves against it) and its age per axis.
    planar::Vector2 lastScrollOffset;
    planar::Vector2 dragSpeed;
    planar::Vector2 dragTimer;

protected:
    void _onMouseCancel(int keyCode) override;
    bool _onMouseMove() override;
    // The wheel scrolls through the container's bars; not consumed when it has none.
    bool _onMouseScroll(float x, float y) override;
    bool _onButtonDown(int buttonCode) override;
    bool _onButtonUp(int buttonCode) override;

    bool allowDrag = false;
    float inertia = 2000.0f;
    float dragThreshold = 16.0f;
    float dragMaxSpeed = 0.0f;
    bool swapScrollWheels = false;
    bool dragging = false;
    planar::Vector2 clickPosition;
    planar::Vector2 lastPosition;
    planar::Vector2 clickScrollOffset;
    bool overrideHoverMode = false;

private:
    // Hit test, visibility, alpha and enabled state allow a press or a release.
    bool _passesPressGate() const;
    void _updateDrag(float timeDelta);
    void _updateCoasting(float timeDelta);
};

} // namespace lumenui
