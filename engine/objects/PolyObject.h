// PolyObject: an image box that draws a list of textured, coloured vertices, given by its "points" property or
// built every frame from the poly images attached to it, instead of its plain image rectangle.
#pragma once

#include <memory>
#include <vector>

#include "base/hcontainer.h"
#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "ui/objects/ImageBox.h"

class PolyImage;

// Vertex positions are in the object's drawing space (origin at the pivot); texture coordinates are given in
// pixels of the object's image's texture and stored normalised. Explicit vertices last until the first rebuild
// from the poly images.
class PolyObject : public lumenui::ImageBox
{
public:
    explicit PolyObject(const stratum::String& name);
    // Copies the vertices, their colours, the modes and clones of the poly images owned by the copy.
    PolyObject(const PolyObject& other);
    PolyObject& operator=(const PolyObject&) = delete;
    ~PolyObject() override;

    static lumenui::Object* createInstance(const stratum::String& name);

    PolyObject* clone() const override;
    // The immediate Resized notification is also triggered as an event, so script handlers hear of it.
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    // "points" and "render_op" throw stratum::_Exception for a malformed element or an unknown operation; an
    // unknown "blend_mode" word changes nothing.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // Updates the poly images and rebuilds the vertices when one of them asks for it or one was attached.
    void update(float timeDelta) override;

    // Appends a vertex; u and v are texture pixels of the image's texture (used unchanged without one).
    void addVertex(float x, float y, float u, float v, const lumen::Color& color);
    // Empties the vertices and keeps the poly images.
    void clearVertices();
    // Deletes every poly image and empties the vertices.
    void clearPolyImages();
    // Takes ownership; the vertices are rebuilt at the next update (or draw, while awake).
    void addPolyImage(std::unique_ptr<PolyImage> image);

    const harray<lumen::ColoredTexturedVertex>& getVertices() const { return vertices; }
    const harray<lumen::Color>& getVertexColors() const { return vertexColors; }
    const std::vector<std::unique_ptr<PolyImage>>& getPolyImages() const { return polyImages; }
    bool isDirty() const { return dirty; }
    lumen::RenderOperation getRenderOp() const { return renderOp; }
    lumen::BlendMode getBlendMode() const { return blendMode; }

protected:
    void _draw() override;

    bool dirty = false;
    int lastAlpha = 255;
    lumen::BlendMode blendMode = lumen::BlendMode::Default;
    std::vector<std::unique_ptr<PolyImage>> polyImages;
    harray<lumen::ColoredTexturedVertex> vertices;
    harray<lumen::Color> vertexColors;
    lumen::RenderOperation renderOp = lumen::RenderOperation::TriangleList;
    // The vertices changed since the last draw, so their colours must be tinted again.
    bool retint = true;

private:
    void _setPoints(const stratum::String& value);
};
