// ViewportDebugObject: the developer's view of the scene viewport: stripes outside the viewport rectangle and a
// hatched frame inside it, drawn over the viewport object.
#pragma once

#include <memory>

#include "ui/objects/Object.h"

namespace lumen
{
struct ColoredVertex;
}

class ViewportDebugObject : public lumenui::Object
{
public:
    static constexpr int VERTEX_CAPACITY = 2048;

    explicit ViewportDebugObject(const stratum::String& name);
    ViewportDebugObject(const ViewportDebugObject& other);
    ~ViewportDebugObject() override;

    ViewportDebugObject* clone() const override;
    stratum::String getClassName() const override;

    // Vertices drawn by the last _drawDebug and the draw calls they took.
    int getLastVertexCount() const { return lastVertexCount; }
    int getLastBatchCount() const { return lastBatchCount; }

protected:
    void _drawDebug() override;

private:
    std::unique_ptr<lumen::ColoredVertex[]> vertices;
    int used = 0;
    unsigned int nativeColor = 0;
    int lastVertexCount = 0;
    int lastBatchCount = 0;

    void addRect(float x, float y, float w, float h);
    // Draws what the buffer holds; a full buffer is drawn before the next rectangle goes in.
    void flush();
};
