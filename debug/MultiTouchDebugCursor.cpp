/*
 * Turns one mouse into two or three simulated fingers for the UI. A press goes through setPressed,
 * which builds the list with getTouches, sends it and keeps a copy; a release sends an empty list.
 * While the press lasts, _draw rebuilds the list from the current pointer and anchor, so the
 * fingers follow the mouse. The anchor is shared state: getTouches mirrors the pointer through it,
 * and _draw moves it while Shift is held.
 */
#include "debug/MultiTouchDebugCursor.h"

#include "debug/DebugUI.h"
#include "engine/ui/UI.h"
#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/lumenui.h"

MultiTouchDebugCursor* MultiTouchDebugCursor::instance = nullptr;

namespace
{

DebugUI* controller()
{
    return tarn::ui != nullptr ? tarn::ui->getDebugUI() : nullptr;
}

void sendTouches(const harray<planar::Vector2>& touches)
{
    if (tarn::ui != nullptr)
    {
        tarn::ui->onTouch(touches);
    }
}

} // namespace

MultiTouchDebugCursor::MultiTouchDebugCursor(const stratum::String& name) : lumenui::Object(name)
{
    if (tarn::ui != nullptr && tarn::ui->getRootObject() != nullptr)
    {
        anchor = tarn::ui->getRootObject()->getSize() * 0.5f;
    }
    instance = this;
}

MultiTouchDebugCursor::~MultiTouchDebugCursor()
{
    // A retirement followed by destruction runs this twice; the second run sends nothing because
    // pressed is already false.
    MultiTouchDebugCursor::_onRetired();
}

// Also when a dataset destroys it, before its memory is freed: the fingers lift once.
void MultiTouchDebugCursor::_onRetired()
{
    // A newer cursor may have taken over the pointer since, and it must stay registered.
    if (instance == this)
    {
        instance = nullptr;
    }
    if (pressed)
    {
        pressed = false;
        sendTouches(harray<planar::Vector2>());
    }
}

stratum::String MultiTouchDebugCursor::getClassName() const
{
    return "MultiTouchDebugCursor";
}

planar::Vector2 MultiTouchDebugCursor::getPointer() const
{
    return parent != nullptr ? parent->getPosition() : planar::Vector2();
}

harray<planar::Vector2> MultiTouchDebugCursor::getTouches() const
{
    const planar::Vector2 pointer = getPointer();
    harray<planar::Vector2> result;
    result.add(pointer);
    // Point reflection: with the anchor at (500, 300) and the pointer at (600, 350), the second
    // finger is at (400, 250).
    result.add(anchor * 2.0f - pointer);
    DebugUI* debugUI = controller();
    if (debugUI != nullptr && debugUI->ctrlHeld)
    {
        result.add(anchor);
    }
    return result;
}

void MultiTouchDebugCursor::setPressed(bool value)
{
    pressed = value;
    harray<planar::Vector2> list = pressed ? getTouches() : harray<planar::Vector2>();
    sendTouches(list);
    touches = list;
}

void MultiTouchDebugCursor::_draw()
{
    if (lumen::mainWindow != nullptr)
    {
        lumenui::setCursorPosition(lumenui::transformWindowPoint(lumen::mainWindow->getCursorPosition()));
    }
    const planar::Vector2 pointer = getPointer();
    DebugUI* debugUI = controller();
    if (debugUI != nullptr && debugUI->shiftHeld)
    {
        // Adding the pointer's own movement keeps the distance between pointer and anchor, so the
        // mirrored finger moves along by the same amount.
        anchor += pointer - previousPosition;
    }
    lumenui::Object* uiRoot = tarn::ui != nullptr ? tarn::ui->getRootObject() : nullptr;
    const float side = uiRoot != nullptr ? uiRoot->getWidth() / 50.0f : 0.0f;
    const harray<planar::Vector2> current = getTouches();
    if (pressed && current != touches)
    {
        sendTouches(current);
    }
    if (lumen::mainRenderSystem != nullptr)
    {
        for (int i = 0; i < current.size(); ++i)
        {
            // Drawing is relative to the cursor container, which sits at the pointer, hence the
            // subtraction; half a side centres the square on the touch.
            const planar::Vector2 corner = current[i] - pointer - planar::Vector2(side, side) * 0.5f;
            lumen::PlainVertex square[4] = {{corner.x, corner.y, 0.0f},
                                            {corner.x + side, corner.y, 0.0f},
                                            {corner.x, corner.y + side, 0.0f},
                                            {corner.x + side, corner.y + side, 0.0f}};
            // Green tells the fingers apart: 255 for the pointer, 128 for its mirror, 1 for the
            // anchor.
            const lumen::Color color(255, static_cast<unsigned char>((255 - 127 * i) % 256), 0, 200);
            lumen::mainRenderSystem->render(lumen::RenderOperation::TriangleStrip, square, 4, color);
            lumen::RenderSystem::drawRect(planar::Rectangle(corner.x, corner.y, side, side),
                                          lumen::Color(0, 0, 0, 255));
        }
    }
    // Stored on every draw, with or without Shift, so that pressing Shift later adds one frame's
    // movement and the anchor does not jump.
    previousPosition = pointer;
}
