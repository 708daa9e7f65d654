// lumenui::ClipScope: the area mapped onto a viewport of its own pixels, by a projection over the same area.
#include "ui/ClipScope.h"

#include "platform/RenderSystem.h"
#include "platform/lumen.h"

namespace lumenui
{

ClipScope::ClipScope(const planar::Rectangle& area)
{
    lumen::RenderSystem* renderSystem = lumen::mainRenderSystem;
    savedOrtho = renderSystem->getOrthoProjection();
    savedViewport = renderSystem->getViewport();
    const planar::Vector2 ratio = savedViewport.getSize() / savedOrtho.getSize();
    // The area in units from the current viewport's corner; inside another clipped object that corner is not the
    // window's, so the pixels are counted from it too.
    const planar::Vector2 corner = savedViewport.getPosition();
    planar::Rectangle shown = area + savedOrtho.getPosition();
    planar::Rectangle pixels(corner + shown.getPosition() * ratio, shown.getSize() * ratio);
    pixels.clip(savedViewport);
    if (pixels.w <= 0.0f || pixels.h <= 0.0f)
    {
        return;
    }
    shown.clip(planar::Rectangle((pixels.getPosition() - corner) / ratio, pixels.getSize() / ratio));
    renderSystem->setOrthoProjection(planar::Rectangle(savedOrtho.getPosition() - shown.getPosition(), shown.getSize()));
    renderSystem->setViewport(pixels);
    clipped = true;
}

ClipScope::~ClipScope()
{
    if (clipped)
    {
        lumen::RenderSystem* renderSystem = lumen::mainRenderSystem;
        renderSystem->setOrthoProjection(savedOrtho);
        renderSystem->setViewport(savedViewport);
    }
}

} // namespace lumenui
