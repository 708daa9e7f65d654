// LineObject: a scene object that draws a polyline or separate segments from points with colours of their own;
// no image, no texture.
#pragma once

#include "base/hcontainer.h"
#include "platform/RenderSystem.h"
#include "ui/objects/Object.h"

class LineObject : public lumenui::Object
{
public:
    // No points, drawn as a line list.
    explicit LineObject(const stratum::String& name);
    // The object part and the render operation; the copy has no points until its own are set.
    LineObject(const LineObject& other);
    LineObject& operator=(const LineObject&) = delete;
    ~LineObject() override;

    static lumenui::Object* createInstance(const stratum::String& name);

    LineObject* clone() const override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    // "points" and "render_op" throw stratum::_Exception for a malformed element or an operation that is no line.
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    const harray<lumen::ColoredVertex>& getVertices() const { return vertices; }
    // The owner may empty and refill the list; its colours are native already.
    harray<lumen::ColoredVertex>& getVertices() { return vertices; }
    lumen::RenderOperation getRenderOp() const { return renderOp; }
    // Any operation, also the triangle ones the property refuses (a filled area under a graph).
    void setRenderOp(lumen::RenderOperation value) { renderOp = value; }

protected:
    void _draw() override;

    harray<lumen::ColoredVertex> vertices;
    lumen::RenderOperation renderOp = lumen::RenderOperation::LineList;

private:
    // Replaces the vertices from "x,y" and "x,y,colour" elements joined by ";"; a point without a colour takes
    // the object's colour as it is now.
    void _setPoints(const stratum::String& value);
};
