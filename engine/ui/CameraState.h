// tarn::CameraState: the scene camera. Zoom is the scale of the active scene's root, pan its position inside the
// viewport object, always clamped so that the scene covers the viewport.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Vector2.h"

namespace tarn
{

class CameraState
{
public:
    enum Mode : int
    {
        Idle = 0,
        // One pointer down on the zoomed scene, not yet moved far enough to pan.
        PanArmed = 1,
        Panning = 2,
        // A two-finger pinch or the mouse wheel.
        Zooming = 3,
    };

    // Mouse input, in the pc idiom. The press only with an active scene; the move only when the UI controller
    // updated the cursor position. Positions come from the main window's cursor.
    void onPointerPressed();
    void onPointerMoved();
    // Wheel amounts: positive zooms out, negative zooms in, by 1.1 per step.
    void onMouseScroll(float dx, float dy);
    // The end of a mouse press: pointerDown is cleared and an armed or running pan ends.
    void onPointerReleased();
    // Every touch event, with the touch points as the UI controller received them (UI coordinates, which are
    // window pixels with the default viewport); an empty list when the last finger is lifted.
    void onTouch(const harray<planar::Vector2>& rawTouches);

    // Fingers closer than this many inches zoom by only a share of their distance ratio; 0 turns it off.
    float zoomPhaseInDistance = 0.0f;
    int mode = Idle;
    // The last touch points, in the viewport object's local space.
    harray<planar::Vector2> touches;
    // The position the pan follows: UI-root coordinates for the mouse, viewport space for touch.
    planar::Vector2 anchor;
    bool pointerDown = false;

private:
    // Starts a pan: the UI controller's primary button is let go and the UI objects get a cancel, so buttons
    // under the pointer do not fire.
    void beginPanning();
    // Moves the scene by pointer − anchor; on an axis the clamping held back the anchor stays.
    void pan(const planar::Vector2& pointer);
    void pinch(const harray<planar::Vector2>& rawTouches, const harray<planar::Vector2>& local);
};

// The script's "chapter.scene.__maxZoomScale" (1 when absent); exactly 1 switches every camera input off.
float getMaxZoomScale();
// The script's "chapter.scene.__zoomPanningEnabled": panning is on unless the field holds something other than 1.
bool isZoomPanningEnabled();
// Places the active scene's root at (x, y), clamped so that at that scale the scene covers the viewport's shown
// rectangle; running move and scale animations of the root stop.
void setSceneRootPosition(float scale, float x, float y);
// Pans the zoomed scene while the cursor is within 2% of a window edge.
void updateEdgePanning(float timeDelta);
// Animates the camera so that the scene point ends in the viewport's centre at the target scale (negative: the
// current scale). With useSpeed, value is in pixels per second (negative: the viewport diagonal per second);
// otherwise it is the animators' speed itself.
void focusScenePoint(bool useSpeed, const planar::Vector2& point, float value, float targetScale);

} // namespace tarn
