// The device colour of a vertex the engine's own objects build.
#pragma once

#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"

// No render system exists when a dataset is loaded for its logic alone: the vertices keep the usual device order.
inline unsigned int vertexColor(const lumen::Color& color)
{
    if (lumen::mainRenderSystem != nullptr)
    {
        return lumen::mainRenderSystem->getNativeColorUInt(color);
    }
    return (static_cast<unsigned int>(color.a) << 24) | (static_cast<unsigned int>(color.r) << 16) |
           (static_cast<unsigned int>(color.g) << 8) | static_cast<unsigned int>(color.b);
}
