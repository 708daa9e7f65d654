// MultiTouchDebugCursor: the debug cursor that lets a mouse try multi-finger touch: the pointer, the pointer
// mirrored through an anchor, and the anchor itself while Ctrl is held, sent to the UI as touches while pressed.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"
#include "ui/objects/Object.h"

class MultiTouchDebugCursor : public lumenui::Object
{
public:
    // The anchor starts at the centre of the UI root; becomes `instance`.
    explicit MultiTouchDebugCursor(const stratum::String& name);
    // Lifts the simulated fingers when a press is in progress.
    ~MultiTouchDebugCursor() override;
    void _onRetired() override;
    MultiTouchDebugCursor(const MultiTouchDebugCursor&) = delete;
    MultiTouchDebugCursor& operator=(const MultiTouchDebugCursor&) = delete;

    stratum::String getClassName() const override;

    // The pointer, its mirror through the anchor and, while Ctrl is held, the anchor; in UI root coordinates.
    harray<planar::Vector2> getTouches() const;
    // Sends the touches (pressed) or an empty list (released) to the UI and keeps what it sent.
    void setPressed(bool value);

    bool isPressed() const { return pressed; }
    const planar::Vector2& getAnchor() const { return anchor; }
    const harray<planar::Vector2>& getSentTouches() const { return touches; }

    // The one live cursor, or null.
    static MultiTouchDebugCursor* instance;

protected:
    // Follows the pointer (with the anchor while Shift is held), sends changed touches while pressed and draws a
    // square at each touch.
    void _draw() override;

private:
    // Where the UI keeps the cursor container: at the pointer.
    planar::Vector2 getPointer() const;

    planar::Vector2 anchor;
    planar::Vector2 previousPosition;
    bool pressed = false;
    harray<planar::Vector2> touches;
};
