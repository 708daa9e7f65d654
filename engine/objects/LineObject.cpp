/*
 * Turns a text list of points into coloured vertices and hands them to the render system in one
 * call per draw. The "points" property fills the vertex list, "render_op" chooses how the vertices
 * are joined, and drawing reads both as they stand. Colours are fixed in the vertices when the
 * text is parsed, so the object's colour has to be set before the points that rely on it.
 */
#include "engine/objects/LineObject.h"

#include "base/hexception.h"
#include "engine/objects/RenderOpWords.h"
#include "engine/objects/VertexColor.h"
#include "platform/lumen.h"
#include "ui/PropertyDescription.h"

namespace
{

const char* const POINTS = "points";
const char* const RENDER_OP = "render_op";

} // namespace

LineObject::LineObject(const stratum::String& name) : lumenui::Object(name) {}

LineObject::LineObject(const LineObject& other) : lumenui::Object(other), renderOp(other.renderOp) {}

LineObject::~LineObject() = default;

lumenui::Object* LineObject::createInstance(const stratum::String& name)
{
    return new LineObject(name);
}

LineObject* LineObject::clone() const
{
    return new LineObject(*this);
}

stratum::String LineObject::getClassName() const
{
    return "tarn.LineObject";
}

// The object's own two entries are built on the first call and kept for all instances; each call
// returns them after the inherited ones.
harray<lumenui::PropertyDescription> LineObject::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    if (own.empty())
    {
        own += lumenui::PropertyDescription(POINTS, lumenui::PropertyDescription::STRING);
        own += lumenui::PropertyDescription(RENDER_OP, lumenui::PropertyDescription::STRING);
    }
    return lumenui::Object::getPropertyDescriptions() + own;
}

stratum::String LineObject::getProperty(const stratum::String& name)
{
    if (name == POINTS)
    {
        // Only the position is written: vertices at (1, 2.5) and (3, 4) read back as
        // "1.000000,2.500000;3.000000,4.000000". Setting that text again gives the points the
        // object's colour.
        harray<stratum::String> points;
        for (const lumen::ColoredVertex& vertex : vertices)
        {
            points += stratum::format("%f,%f", static_cast<double>(vertex.x), static_cast<double>(vertex.y));
        }
        return points.joined(";");
    }
    if (name == RENDER_OP)
    {
        return renderOpWord(renderOp);
    }
    return lumenui::Object::getProperty(name);
}

bool LineObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == POINTS)
    {
        _setPoints(value);
        return true;
    }
    if (name == RENDER_OP)
    {
        renderOp = parseRenderOp(value, RenderOpSet::Lines, "LineObject");
        return true;
    }
    return lumenui::Object::setProperty(name, value);
}

void LineObject::_setPoints(const stratum::String& value)
{
    // The old points go first, so a malformed element leaves the points before it in the list and
    // drops the rest.
    vertices.clear();
    const unsigned int ownColor = vertexColor(color);
    for (const stratum::String& element : value.split(';', -1, true))
    {
        const harray<stratum::String> parts = element.split(',');
        if (parts.size() != 2 && parts.size() != 3)
        {
            throw stratum::_Exception("LineObject: invalid point definition: " + element, __FILE__, __LINE__);
        }
        // In "0,0;10,5,c" the first point has two parts and takes ownColor, the second has three
        // and takes the colour parsed from "c".
        const unsigned int pointColor = parts.size() == 3 ? vertexColor(lumen::Color(parts[2].c_str())) : ownColor;
        vertices.push_back({parts[0].toFloat(), parts[1].toFloat(), 0.0f, pointColor});
    }
}

void LineObject::_draw()
{
    // With no points there is nothing to submit, and the render system is not called.
    if (vertices.empty())
    {
        return;
    }
    lumen::mainRenderSystem->render(renderOp, vertices.data(), static_cast<int>(vertices.size()));
}
