#include "engine/ui/CameraState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/EngineLog.h"
#include "engine/Scene.h"
#include "engine/Session.h"
#include "engine/lua/LuaInterface.h"
#include "engine/objects/TarnViewportObject.h"
#include "engine/ui/UI.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn
{
namespace
{

using tarn::LOG_TAG;
// Share of the viewport diagonal a pointer must travel before a press turns into a pan.
const float PAN_THRESHOLD = 0.01f;
// Share of the window width or height at each edge where the zoomed scene pans by itself.
const float EDGE = 0.02f;
const float WHEEL_STEP = 1.1f;
// A zoom ratio at least this close to 1 keeps the point under the pointer in place.
const float ZOOM_IN_LIMIT = 0.99999f;

float length(const planar::Vector2& v)
{
    return std::hypot(v.x, v.y);
}

// Between 1 and the maximum; a maximum below 1 (a value that did not parse) gives 1.
float clampScale(float scale, float maxZoom)
{
    return std::max(1.0f, std::min(scale, maxZoom));
}

lumenui::Object* sceneRoot()
{
    return activeScene != nullptr ? activeScene->getRoot() : nullptr;
}

bool isPcIdiom()
{
    return ui != nullptr && ui->getIdiom() == 1;
}

planar::Vector2 viewportSize()
{
    return viewport != nullptr ? viewport->getSize() : planar::Vector2();
}

// A field of the active scene's table as text: strings and numbers as they read, booleans as "1" and "0". Read
// raw (the scene's own value, else the global's), so no script code runs from inside the input handling; a value of
// another type is ignored with a warning.
bool readSceneSetting(const char* field, stratum::String& text)
{
    if (activeScene == nullptr)
    {
        return false;
    }
    const LuaInterface::RawField value = LuaInterface::getRawEnvironmentField(activeScene->getFullName(), field);
    if (value.type == "nil")
    {
        return false;
    }
    if (value.type == "string" || value.type == "number" || value.type == "boolean")
    {
        text = value.text;
        return true;
    }
    stratum::Log::warning(LOG_TAG, activeScene->getFullName() + "." + field + " is a " + value.type +
                                       ", not a number; ignoring it");
    return false;
}

// The cursor in the UI root's own coordinates.
planar::Vector2 pointerPosition()
{
    lumenui::Object* root = uiRoot();
    if (lumen::mainWindow == nullptr || root == nullptr)
    {
        return planar::Vector2();
    }
    const planar::Vector2 windowSize(static_cast<float>(lumen::mainWindow->getWidth()),
                                     static_cast<float>(lumen::mainWindow->getHeight()));
    if (windowSize.x <= 0.0f || windowSize.y <= 0.0f)
    {
        return planar::Vector2();
    }
    return lumen::mainWindow->getCursorPosition() * root->getSize() / windowSize + root->getPosition();
}

bool isInViewport(const lumenui::Object* object)
{
    return object != nullptr && viewport != nullptr && (object == viewport || object->isDescendantOf(viewport));
}

// The point (UI-root coordinates) lies on the viewport or inside it; for the mouse the bare UI root counts too.
bool isOnSceneArea(const planar::Vector2& point, bool mouse)
{
    lumenui::Object* root = uiRoot();
    if (root == nullptr)
    {
        return false;
    }
    const lumenui::Object* found = root->getChildUnderPoint(point * root->getScale());
    return found != nullptr && (isInViewport(found) || (mouse && found == root));
}

planar::Vector2 toViewportSpace(const planar::Vector2& point)
{
    lumenui::Object* root = uiRoot();
    if (viewport == nullptr || root == nullptr)
    {
        return point;
    }
    return viewport->transformToLocalSpace(point * root->getScale(), nullptr);
}

harray<planar::Vector2> toViewportSpace(const harray<planar::Vector2>& points)
{
    harray<planar::Vector2> result;
    for (const planar::Vector2& point : points)
    {
        result.add(toViewportSpace(point));
    }
    return result;
}

void stopCameraAnimations(lumenui::Object* root)
{
    if (root->isAnimated())
    {
        root->stopMove();
        root->stopScale();
    }
}

// Where the root goes when the zoom drops from s0 to s1 (>= 1): the shrink is shared between the near and the far
// side in proportion to how far the scene overhangs on the near side. An axis without overhang keeps its place.
// position + size * (s0 - s1) * -position / overhang is computed as position * (the overhang left) / overhang, which
// is the same but exact where nothing is left to overhang: a root of the viewport's size lands on 0, not beside it.
planar::Vector2 zoomOutTarget(const lumenui::Object* root, float s0, float s1)
{
    const planar::Vector2 position = root->getPosition();
    const planar::Vector2 size = root->getSize();
    const planar::Vector2 shown = viewportSize();
    planar::Vector2 target = position;
    const float overhangX = size.x * s0 - shown.x;
    const float overhangY = size.y * s0 - shown.y;
    if (overhangX > 0.0f)
    {
        target.x = position.x * ((size.x * s1 - shown.x) / overhangX);
    }
    if (overhangY > 0.0f)
    {
        target.y = position.y * ((size.y * s1 - shown.y) / overhangY);
    }
    return target;
}

// Applies the new scale s1 (from s0) so that the point keep stays put on screen while zooming in. Zooming out, down
// to 1 as well, keeps the player's place as far as the clamp lets it: a root of the viewport's size can only go back
// to the origin, a larger one stays where it was shown. At 1, an axis on which the root is no larger than the
// viewport starts at 0: the clamp would push a smaller root against the far edge instead.
void applyZoom(lumenui::Object* root, float s0, float s1, const planar::Vector2& keepNew,
               const planar::Vector2& keepOld)
{
    const float k = s1 / s0;
    stopCameraAnimations(root);
    root->setScale(planar::Vector2(s1, s1));
    planar::Vector2 target;
    if (k >= ZOOM_IN_LIMIT)
    {
        target = keepNew - (keepOld - root->getPosition()) * k;
    }
    else
    {
        target = zoomOutTarget(root, s0, s1);
    }
    setSceneRootPosition(s1, target.x, target.y);
    if (s1 == 1.0f)
    {
        const planar::Vector2 size = root->getSize();
        const planar::Vector2 shown = viewportSize();
        const planar::Vector2 placed = root->getPosition();
        root->setPosition(size.x <= shown.x ? 0.0f : placed.x, size.y <= shown.y ? 0.0f : placed.y);
    }
}

} // namespace

float getMaxZoomScale()
{
    stratum::String text;
    if (!readSceneSetting("__maxZoomScale", text))
    {
        return 1.0f;
    }
    float value = 0.0f;
    if (!stratum::scanFloat(text.c_str(), value))
    {
        return 0.0f;
    }
    return value;
}

bool isZoomPanningEnabled()
{
    stratum::String text;
    return !readSceneSetting("__zoomPanningEnabled", text) || text == "1";
}

void setSceneRootPosition(float scale, float x, float y)
{
    lumenui::Object* root = sceneRoot();
    if (root == nullptr || viewport == nullptr)
    {
        return;
    }
    const planar::Vector2 shownSize = viewportSize();
    const planar::Rectangle& shown = viewport->normalisedViewport;
    x = std::min(x, -shownSize.x * shown.x * (scale - 1.0f));
    y = std::min(y, -shownSize.y * shown.y * (scale - 1.0f));
    const float right = shown.w + shown.x;
    const float bottom = shown.h + shown.y;
    if (right * shownSize.x > root->getWidth() * scale * right + x)
    {
        x = right * shownSize.x - root->getWidth() * scale * right;
    }
    if (bottom * shownSize.y > root->getHeight() * scale * bottom + y)
    {
        y = bottom * shownSize.y - root->getHeight() * scale * bottom;
    }
    stopCameraAnimations(root);
    root->setPosition(x, y);
}

void updateEdgePanning(float timeDelta)
{
    lumenui::Object* root = sceneRoot();
    if (root == nullptr || root->getScale().x <= 1.0f || lumen::mainWindow == nullptr || !isPcIdiom() ||
        getMaxZoomScale() <= 1.0f)
    {
        return;
    }
    const float width = static_cast<float>(lumen::mainWindow->getWidth());
    const float height = static_cast<float>(lumen::mainWindow->getHeight());
    if (width <= 0.0f || height <= 0.0f)
    {
        return;
    }
    const planar::Vector2 cursor = lumen::mainWindow->getCursorPosition();
    const float u = std::clamp(cursor.x / width, 0.0f, 1.0f);
    const float v = std::clamp(cursor.y / height, 0.0f, 1.0f);
    const planar::Vector2 shown = viewportSize();
    const planar::Vector2 before = root->getPosition();
    planar::Vector2 position = before;
    // At the very edge the scene moves by one viewport width or height per second.
    if (u < EDGE)
    {
        position.x += shown.x * timeDelta * (EDGE - u) / EDGE;
    }
    else if (u > 1.0f - EDGE)
    {
        position.x -= shown.x * timeDelta * ((u - 1.0f) + EDGE) / EDGE;
    }
    if (v < EDGE)
    {
        position.y += shown.y * timeDelta * (EDGE - v) / EDGE;
    }
    else if (v > 1.0f - EDGE)
    {
        position.y -= shown.y * timeDelta * ((v - 1.0f) + EDGE) / EDGE;
    }
    if (position != before)
    {
        setSceneRootPosition(root->getScale().x, position.x, position.y);
    }
}

void focusScenePoint(bool useSpeed, const planar::Vector2& point, float value, float targetScale)
{
    lumenui::Object* root = sceneRoot();
    if (root == nullptr)
    {
        return;
    }
    const float s0 = root->getScale().x;
    if (targetScale < 0.0f)
    {
        targetScale = s0;
    }
    else
    {
        targetScale = clampScale(targetScale, getMaxZoomScale());
    }
    const planar::Vector2 shown = viewportSize();
    if (useSpeed && value < 0.0f)
    {
        value = length(shown);
    }
    if (s0 <= 1.0f && targetScale == s0)
    {
        return;
    }
    planar::Vector2 target = shown / 2.0f - point * targetScale;
    target.x = std::max(std::min(target.x, 0.0f), -(root->getWidth() * targetScale - shown.x));
    target.y = std::max(std::min(target.y, 0.0f), -(root->getHeight() * targetScale - shown.y));
    const float distance = length(target - root->getPosition());
    root->stopMove();
    root->stopScale();
    const float speed = useSpeed ? (distance > 0.0f ? value / distance : 1.0f) : value;
    root->move(target.x, target.y, speed);
    if (targetScale != s0)
    {
        root->scale(targetScale, targetScale, speed);
    }
}

void CameraState::onPointerPressed()
{
    if (getMaxZoomScale() == 1.0f)
    {
        return;
    }
    pointerDown = true;
    lumenui::Object* root = sceneRoot();
    const planar::Vector2 pointer = pointerPosition();
    if (root != nullptr && isOnSceneArea(pointer, true) && root->getScale().x > 1.0f && isZoomPanningEnabled())
    {
        anchor = pointer;
        mode = PanArmed;
    }
}

void CameraState::onPointerMoved()
{
    if (activeScene == nullptr || !pointerDown || mode == Zooming || getMaxZoomScale() == 1.0f)
    {
        return;
    }
    const planar::Vector2 pointer = pointerPosition();
    if (!isOnSceneArea(pointer, true))
    {
        return;
    }
    if (mode == PanArmed && length(pointer - anchor) > PAN_THRESHOLD * length(viewportSize()))
    {
        beginPanning();
    }
    if (mode == Panning)
    {
        pan(pointer);
    }
}

void CameraState::onMouseScroll(float dx, float dy)
{
    lumenui::Object* root = sceneRoot();
    if (root == nullptr)
    {
        return;
    }
    const float maxZoom = getMaxZoomScale();
    if (maxZoom == 1.0f)
    {
        return;
    }
    const planar::Vector2 pointer = pointerPosition();
    if (mode != Panning && !isOnSceneArea(pointer, true))
    {
        return;
    }
    pointerDown = false;
    const planar::Vector2 q = toViewportSpace(pointer);
    mode = Zooming;
    float factor = 1.0f;
    if (dx > 0.0f || dy > 0.0f)
    {
        factor = 1.0f / WHEEL_STEP;
    }
    else if (dx < 0.0f || dy < 0.0f)
    {
        factor = WHEEL_STEP;
    }
    const float s0 = root->getScale().y;
    applyZoom(root, s0, clampScale(s0 * factor, maxZoom), q, q);
}

void CameraState::onPointerReleased()
{
    pointerDown = false;
    if (mode == PanArmed || mode == Panning)
    {
        mode = Idle;
    }
}

void CameraState::onTouch(const harray<planar::Vector2>& rawTouches)
{
    pointerDown = false;
    if (activeScene == nullptr)
    {
        return;
    }
    if (rawTouches.size() > 0 && mode != Panning)
    {
        planar::Vector2 centroid;
        for (const planar::Vector2& touch : rawTouches)
        {
            centroid += touch;
        }
        centroid /= static_cast<float>(rawTouches.size());
        lumenui::Object* root = uiRoot();
        const lumenui::Object* found = root != nullptr ? root->getChildUnderPoint(centroid * root->getScale()) : nullptr;
        if (!isInViewport(found))
        {
            touches = toViewportSpace(rawTouches);
            return;
        }
    }
    if (tarn::sceneLocked || getMaxZoomScale() == 1.0f)
    {
        return;
    }
    const harray<planar::Vector2> local = toViewportSpace(rawTouches);
    const int n = local.size();
    const int previous = touches.size();
    if (n == 2 && previous < 2)
    {
        mode = Zooming;
        touches = local;
    }
    else if (mode == Zooming)
    {
        if (n == 1)
        {
            // A lifted finger continues the pinch as a pan.
            anchor = local[0];
            mode = Panning;
        }
        else if (n != 2)
        {
            mode = Idle;
        }
    }
    else if (mode == Idle && n == 1 && previous == 0)
    {
        lumenui::Object* root = sceneRoot();
        if (root != nullptr && root->getScale().x > 1.0f && isZoomPanningEnabled())
        {
            mode = PanArmed;
            anchor = local[0];
        }
    }
    if (mode == PanArmed || mode == Panning)
    {
        if (n != 1)
        {
            mode = Idle;
        }
        else if (mode == PanArmed && length(local[0] - anchor) > PAN_THRESHOLD * length(viewportSize()))
        {
            beginPanning();
        }
    }
    if (mode == Zooming && local != touches)
    {
        pinch(rawTouches, local);
    }
    else if (mode == Panning)
    {
        pan(local[0]);
    }
    touches = local;
}

void CameraState::beginPanning()
{
    mode = Panning;
    if (ui != nullptr)
    {
        ui->clearPrimaryPointerDown();
    }
    if (lumenui::Object* root = uiRoot())
    {
        root->onMouseCancel(1);
    }
}

void CameraState::pan(const planar::Vector2& pointer)
{
    lumenui::Object* root = sceneRoot();
    if (root == nullptr)
    {
        return;
    }
    const planar::Vector2 target = root->getPosition() + (pointer - anchor);
    setSceneRootPosition(root->getScale().x, target.x, target.y);
    const planar::Vector2 placed = root->getPosition();
    if (placed.x == target.x)
    {
        anchor.x = pointer.x;
    }
    if (placed.y == target.y)
    {
        anchor.y = pointer.y;
    }
}

void CameraState::pinch(const harray<planar::Vector2>& rawTouches, const harray<planar::Vector2>& local)
{
    lumenui::Object* root = sceneRoot();
    if (root == nullptr || rawTouches.size() < 2 || local.size() < 2 || touches.size() < 2)
    {
        return;
    }
    const float oldDistance = length(touches[1] - touches[0]);
    if (oldDistance <= 0.0f)
    {
        // Two fingers that started on one spot give no ratio to zoom by.
        return;
    }
    const float ratio = length(local[1] - local[0]) / oldDistance;
    float factor = ratio;
    const float dpi = lumen::getSystemInfo().displayDpi;
    if (zoomPhaseInDistance > 0.0f && dpi > 0.0f && lumen::mainWindow != nullptr && lumenui::viewport.h > 0.0f)
    {
        const float rawDistance = length(rawTouches[1] - rawTouches[0]);
        const float inches =
            static_cast<float>(lumen::mainWindow->getHeight()) / lumenui::viewport.h * rawDistance / dpi;
        // Fingers close together zoom slowly at first: 2% of the ratio's change at no distance.
        if (zoomPhaseInDistance > inches)
        {
            factor = (ratio - 1.0f) * (0.98f * inches / zoomPhaseInDistance + 0.02f) + 1.0f;
        }
    }
    const float s0 = root->getScale().x;
    const float s1 = clampScale(s0 * factor, getMaxZoomScale());
    const planar::Vector2 midNew = (local[0] + local[1]) / 2.0f;
    const planar::Vector2 midOld = (touches[0] + touches[1]) / 2.0f;
    applyZoom(root, s0, s1, midNew, midOld);
}

} // namespace tarn
