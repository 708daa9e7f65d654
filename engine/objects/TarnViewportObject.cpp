/*
 * Keeps the camera's rectangle as fractions of the object, and decides whether time and the
 * pointer reach the scene below. Property writes to the rectangle all pass through setViewport,
 * which clamps them. Each update first hands the time step to PausableObject and then, in
 * developer mode, makes or removes the debug child that draws the rectangle. The mouse handlers
 * ask isInputBlocked before the base class gets the event.
 */
#include "engine/objects/TarnViewportObject.h"

#include <algorithm>

#include "engine/Session.h"
#include "engine/objects/ViewportDebugObject.h"
#include "engine/ui/UI.h"
#include "ui/Dataset.h"
#include "ui/PropertyDescription.h"
#include "ui/lumenui.h"

namespace
{

// The scene camera's gesture state while it pans (UI::getCameraMode).
const int CAMERA_PANNING = 2;

stratum::String formatFloat(float value)
{
    return stratum::format("%f", static_cast<double>(value));
}

} // namespace

TarnViewportObject::TarnViewportObject(const stratum::String& name) : PausableObject(name) {}

TarnViewportObject::TarnViewportObject(const TarnViewportObject& other)
    : PausableObject(other), normalisedViewport(other.normalisedViewport), debug(other.debug)
{
}

TarnViewportObject::~TarnViewportObject() = default;

TarnViewportObject* TarnViewportObject::clone() const
{
    return new TarnViewportObject(*this);
}

stratum::String TarnViewportObject::getClassName() const
{
    return "tarn.Viewport";
}

lumenui::Object* TarnViewportObject::createInstance(const stratum::String& name)
{
    return new TarnViewportObject(name);
}

harray<lumenui::PropertyDescription> TarnViewportObject::getPropertyDescriptions() const
{
    harray<lumenui::PropertyDescription> descriptions = PausableObject::getPropertyDescriptions();
    for (const char* name : {"viewport_x", "viewport_y", "viewport_w", "viewport_h"})
    {
        descriptions += lumenui::PropertyDescription(name, lumenui::PropertyDescription::FLOAT);
    }
    descriptions += lumenui::PropertyDescription("viewport", lumenui::PropertyDescription::STRING);
    descriptions += lumenui::PropertyDescription("debug", lumenui::PropertyDescription::BOOL);
    return descriptions;
}

stratum::String TarnViewportObject::getProperty(const stratum::String& name)
{
    const planar::Rectangle& r = normalisedViewport;
    if (name == "viewport_x")
    {
        return formatFloat(r.x);
    }
    if (name == "viewport_y")
    {
        return formatFloat(r.y);
    }
    if (name == "viewport_w")
    {
        return formatFloat(r.w);
    }
    if (name == "viewport_h")
    {
        return formatFloat(r.h);
    }
    if (name == "viewport")
    {
        // The order matches what setProperty splits, so a value read here can be written back.
        return stratum::format("%f,%f,%f,%f", static_cast<double>(r.x), static_cast<double>(r.y),
                               static_cast<double>(r.w), static_cast<double>(r.h));
    }
    if (name == "debug")
    {
        return debug ? "1" : "0";
    }
    return PausableObject::getProperty(name);
}

bool TarnViewportObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    // A write to one side sends the other three through the clamp again, so the order of single
    // writes matters. From x 0.5 and w 0.5, writing w 1 first still gives 0.5, and x 0 then leaves
    // it there; x 0 first and then w 1 gives the full width. Writing "viewport" sets all four at
    // once.
    const planar::Rectangle r = normalisedViewport;
    if (name == "viewport_x")
    {
        setViewport(value.toFloat(), r.y, r.w, r.h);
        return true;
    }
    if (name == "viewport_y")
    {
        setViewport(r.x, value.toFloat(), r.w, r.h);
        return true;
    }
    if (name == "viewport_w")
    {
        setViewport(r.x, r.y, value.toFloat(), r.h);
        return true;
    }
    if (name == "viewport_h")
    {
        setViewport(r.x, r.y, r.w, value.toFloat());
        return true;
    }
    if (name == "viewport")
    {
        const harray<stratum::String> parts = value.split(",");
        // Any other count of numbers leaves the rectangle as it is.
        if (parts.size() == 4)
        {
            setViewport(parts[0].toFloat(), parts[1].toFloat(), parts[2].toFloat(), parts[3].toFloat());
        }
        // The name counts as handled even when the value was not usable, so the base class is not
        // asked.
        return true;
    }
    if (name == "debug")
    {
        debug = value.toBool();
        return true;
    }
    return PausableObject::setProperty(name, value);
}

void TarnViewportObject::setViewport(float x, float y, float w, float h)
{
    // The position is clamped before the size because the size may only fill what is left of it: x
    // 0.75 with w 0.5 gives w 0.25, and x 1.5 becomes 1 with w 0. A negative x moves to 0 without
    // shortening w, so -0.25 with 0.5 becomes 0 with 0.5.
    x = std::clamp(x, 0.0f, 1.0f);
    y = std::clamp(y, 0.0f, 1.0f);
    w = w < 0.0f ? 0.0f : std::min(w, 1.0f - x);
    h = h < 0.0f ? 0.0f : std::min(h, 1.0f - y);
    normalisedViewport = planar::Rectangle(x, y, w, h);
}

void TarnViewportObject::update(float timeDelta)
{
    const bool loading = tarn::ui != nullptr && tarn::ui->isLoading();
    // PausableObject adds the pause; the loading screen is this object's own reason to stand still.
    PausableObject::update(loading ? 0.0f : timeDelta);
    // Outside developer mode the "debug" flag is only stored. A debug object that already exists
    // is left alone here, not removed.
    if (tarn::ui == nullptr || !tarn::ui->isDeveloperModeEnabled())
    {
        return;
    }
    updateDebugObject();
}

void TarnViewportObject::updateDebugObject()
{
    lumenui::Dataset* dataset = getDataset();
    if (dataset == nullptr)
    {
        return;
    }
    const bool wanted = debug && lumenui::debugEnabled;
    if (wanted && debugObject == nullptr)
    {
        // The child takes the viewport's size before it is anchored on all four sides. Hit testing
        // is off for it and its children, so that lying on top of the scene it does not catch the
        // pointer. adoptChild takes over the ownership; debugObject only watches the child.
        auto created = std::make_unique<ViewportDebugObject>(getName() + "/debug");
        created->setSize(getSize());
        created->setAnchorLeft(true);
        created->setAnchorRight(true);
        created->setAnchorTop(true);
        created->setAnchorBottom(true);
        created->setHitTest(lumenui::Object::DisabledRecursive);
        created->setZOrder(10000000);
        debugObject.set(adoptChild(std::move(created)));
    }
    else if (!wanted && debugObject != nullptr)
    {
        // The watch is cleared before the child is destroyed, so getDebugObject cannot hand out an
        // object that is on its way out.
        ViewportDebugObject* gone = debugObject;
        debugObject = nullptr;
        dataset->destroyObjects(gone);
    }
}

bool TarnViewportObject::isInputBlocked()
{
    return tarn::sceneLocked || tarn::activeTransition != nullptr || (tarn::ui != nullptr && tarn::ui->isLoading());
}

bool TarnViewportObject::onMouseDown(int keyCode)
{
    // Taken, so nothing under the viewport sees the press.
    if (isInputBlocked())
    {
        return true;
    }
    return PausableObject::onMouseDown(keyCode);
}

bool TarnViewportObject::onMouseUp(int keyCode)
{
    // The release that ends a camera pan is taken as well, or the scene would see it as a release
    // on whatever lies under the pointer.
    if (isInputBlocked() || (tarn::ui != nullptr && tarn::ui->getCameraMode() == CAMERA_PANNING))
    {
        return true;
    }
    return PausableObject::onMouseUp(keyCode);
}

bool TarnViewportObject::onMouseMove()
{
    // Unlike a press, a blocked move is not reported as taken, but the base class still does not
    // get it.
    if (isInputBlocked())
    {
        return false;
    }
    return PausableObject::onMouseMove();
}
