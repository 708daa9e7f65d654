#include "engine/objects/ColorImage.h"

#include <algorithm>

#include "platform/RenderSystem.h"

namespace tarn
{

ColorImage::ColorImage(const stratum::String& name) : lumenui::BaseImage(name), color(name.c_str()) {}

ColorImage::ColorImage(const ColorImage& other) = default;

ColorImage::~ColorImage() = default;

ColorImage* ColorImage::clone() const
{
    return new ColorImage(*this);
}

planar::Vector2 ColorImage::getSrcSize() const
{
    return srcSize;
}

void ColorImage::setSrcSize(const planar::Vector2& value)
{
    srcSize = value;
}

float ColorImage::getSrcWidth() const
{
    return srcSize.x;
}

void ColorImage::setSrcWidth(float value)
{
    srcSize.x = value;
}

float ColorImage::getSrcHeight() const
{
    return srcSize.y;
}

void ColorImage::setSrcHeight(float value)
{
    srcSize.y = value;
}

void ColorImage::draw(harray<lumen::TexturedVertex> vertices, lumen::Color drawColor)
{
    if (vertices.size() == 0)
    {
        return;
    }
    // The filled bounding box of the vertices: a solid colour has nothing to map onto them.
    planar::Rectangle bounds(vertices[0].x, vertices[0].y, 0.0f, 0.0f);
    for (const lumen::TexturedVertex& vertex : vertices)
    {
        const float right = std::max(bounds.x + bounds.w, vertex.x);
        const float bottom = std::max(bounds.y + bounds.h, vertex.y);
        bounds.x = std::min(bounds.x, vertex.x);
        bounds.y = std::min(bounds.y, vertex.y);
        bounds.w = right - bounds.x;
        bounds.h = bottom - bounds.y;
    }
    draw(bounds, drawColor);
}

void ColorImage::draw(const planar::Rectangle& rect, lumen::Color drawColor)
{
    const lumen::Color shown = color * drawColor;
    if (shown.a > 0)
    {
        lumen::RenderSystem::drawFilledRect(rect, shown);
    }
}

} // namespace tarn
