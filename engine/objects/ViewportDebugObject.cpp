/*
 * Draws the parent viewport's rectangle as coloured strips. _drawDebug turns the fractions into
 * coordinates and passes each strip to addRect, which stores two triangles in the current
 * nativeColor; flush sends them to the render system and adds to the counts. Colour travels with
 * the vertices, so both colours can share a batch.
 */
#include "engine/objects/ViewportDebugObject.h"

#include "engine/objects/TarnViewportObject.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"

ViewportDebugObject::ViewportDebugObject(const stratum::String& name)
    : lumenui::Object(name), vertices(std::make_unique<lumen::ColoredVertex[]>(VERTEX_CAPACITY))
{
}

ViewportDebugObject::ViewportDebugObject(const ViewportDebugObject& other)
    : lumenui::Object(other), vertices(std::make_unique<lumen::ColoredVertex[]>(VERTEX_CAPACITY))
{
}

ViewportDebugObject::~ViewportDebugObject() = default;

ViewportDebugObject* ViewportDebugObject::clone() const
{
    return new ViewportDebugObject(*this);
}

stratum::String ViewportDebugObject::getClassName() const
{
    return "tarn.ViewportDebugObject";
}

void ViewportDebugObject::flush()
{
    // The buffer is emptied even if nothing could be drawn. Batches end on whole rectangles: 341
    // of them fill 2046 of the 2048 places.
    if (used > 0 && lumen::mainRenderSystem != nullptr)
    {
        lumen::mainRenderSystem->render(lumen::RenderOperation::TriangleList, vertices.get(), used);
        ++lastBatchCount;
    }
    lastVertexCount += used;
    used = 0;
}

void ViewportDebugObject::addRect(float x, float y, float w, float h)
{
    // A tall viewport with a narrow inner rectangle needs more than the buffer holds: draw in batches.
    if (used + 6 > VERTEX_CAPACITY)
    {
        flush();
    }
    const float corners[6][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x + w, y + h}, {x, y + h}, {x, y}};
    for (const auto& corner : corners)
    {
        vertices[used++] = lumen::ColoredVertex{corner[0], corner[1], 0.0f, nativeColor};
    }
}

void ViewportDebugObject::_drawDebug()
{
    lastVertexCount = 0;
    lastBatchCount = 0;
    const TarnViewportObject* viewport = dynamic_cast<TarnViewportObject*>(getParent());
    if (viewport == nullptr || lumen::mainRenderSystem == nullptr)
    {
        return;
    }
    const planar::Rectangle outer = getDrawRect();
    const planar::Rectangle& fraction = viewport->normalisedViewport;
    const float X = outer.x;
    const float Y = outer.y;
    const float W = outer.w;
    const float H = outer.h;
    const float ix = X + fraction.x * W;
    const float iy = Y + fraction.y * H;
    const float iw = fraction.w * W;
    const float ih = fraction.h * H;
    const int n = static_cast<int>(iw / 20.0f);
    // k is odd, so strips and gaps of width d alternate and both edges get a strip. A width of 230
    // gives n 11, k 9 and d about 25.6; below 40, k is -1 and d stays 20.
    const int k = n - (n % 2) - 1;
    const float d = k >= 1 ? iw / static_cast<float>(k) : 20.0f;
    used = 0;
    if (ix != X || iy != Y || iw != W || ih != H)
    {
        nativeColor = lumen::mainRenderSystem->getNativeColorUInt(lumen::Color(255, 204, 0, 40));
        // Bands that would reach or pass the bottom edge are left out: with H 100 and d 20 they
        // start at 0 and 40, not at 80.
        for (float t = Y; t < Y + H - d; t += 2.0f * d)
        {
            if (iy >= t + d || t >= iy + ih)
            {
                addRect(X, t, W, d);
                continue;
            }
            // This band crosses the inner rectangle's height, so only the parts around it are
            // drawn. With d 20 and the inner top at 50, the band at 40 also gets a piece 10 high
            // above it.
            addRect(X, t, ix - X, d);
            addRect(ix + iw, t, W - (ix - X) - iw, d);
            if (t < iy)
            {
                addRect(ix, t, iw, iy - t);
            }
            if (t + d > iy + ih)
            {
                addRect(ix, iy + ih, iw, t + d - (iy + ih));
            }
        }
    }
    nativeColor = lumen::mainRenderSystem->getNativeColorUInt(lumen::Color(255, 31, 0, 40));
    // The limit lies midway between the last bar and the right edge strip, so rounding in the
    // summed u cannot add a bar on top of that strip.
    for (float u = ix + 2.0f * d; u < ix + iw - 1.5f * d; u += 2.0f * d)
    {
        addRect(u, iy + d, d, ih - 2.0f * d);
    }
    addRect(ix, iy, iw, d);
    addRect(ix, iy + ih - d, iw, d);
    addRect(ix, iy + d, d, ih - 2.0f * d);
    addRect(ix + iw - d, iy + d, d, ih - 2.0f * d);
    // Draws the last, partly filled batch; the next draw starts with used at 0 and would drop it.
    flush();
}
