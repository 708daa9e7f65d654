// PolyObject: an image box that draws a list of textured, coloured vertices.
#include "engine/objects/PolyObject.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "engine/objects/PolyImage.h"
#include "engine/objects/RenderOpWords.h"
#include "engine/objects/VertexColor.h"
#include "platform/Texture.h"
#include "platform/lumen.h"
#include "ui/BaseImage.h"
#include "ui/Event.h"
#include "ui/Image.h"
#include "ui/PropertyDescription.h"
#include "ui/Texture.h"

namespace
{

// The dataset texture of the object's image, when it is a texture image.
lumenui::Texture* imageTexture(lumenui::BaseImage* image)
{
    // dynamic_cast yields null both for a null image and for an image of another kind, so callers
    // have a single "no texture" case to handle.
    lumenui::Image* textured = dynamic_cast<lumenui::Image*>(image);
    return textured != nullptr ? textured->getTexture() : nullptr;
}

} // namespace

PolyObject::PolyObject(const stratum::String& name) : lumenui::ImageBox(name)
{
}

// retint is not copied and starts as true, so the copy's first draw of its vertices computes their
// colours again from vertexColors, whatever alpha the original was last drawn with.
PolyObject::PolyObject(const PolyObject& other)
    : lumenui::ImageBox(other), dirty(other.dirty), lastAlpha(other.lastAlpha), blendMode(other.blendMode),
      vertices(other.vertices), vertexColors(other.vertexColors), renderOp(other.renderOp)
{
    for (const std::unique_ptr<PolyImage>& polyImage : other.polyImages)
    {
        // clone() is virtual, so each copy keeps its concrete kind. It also copies the owner
        // pointer, which still names the other object; without the next line the copied image
        // would add its quads there.
        polyImages.emplace_back(polyImage->clone());
        polyImages.back()->owner = this;
    }
}

PolyObject::~PolyObject()
{
    clearPolyImages();
}

lumenui::Object* PolyObject::createInstance(const stratum::String& name)
{
    return new PolyObject(name);
}

PolyObject* PolyObject::clone() const
{
    return new PolyObject(*this);
}

stratum::String PolyObject::getClassName() const
{
    return "tarn.PolyObject";
}

void PolyObject::notifyEvent(const stratum::String& type, lumenui::EventArgs* args)
{
    lumenui::ImageBox::notifyEvent(type, args);
    if (type == lumenui::Event::Resized)
    {
        triggerEvent(lumenui::Event::Resized);
    }
}

harray<lumenui::PropertyDescription> PolyObject::getPropertyDescriptions() const
{
    static harray<lumenui::PropertyDescription> own;
    if (own.empty())
    {
        own += lumenui::PropertyDescription("points", lumenui::PropertyDescription::STRING);
        own += lumenui::PropertyDescription("render_op", lumenui::PropertyDescription::STRING);
    }
    return lumenui::ImageBox::getPropertyDescriptions() + own;
}

stratum::String PolyObject::getProperty(const stratum::String& name)
{
    if (name == "points")
    {
        harray<stratum::String> points;
        for (const lumen::ColoredTexturedVertex& vertex : vertices)
        {
            points += stratum::format("%f,%f,%f,%f", static_cast<double>(vertex.x), static_cast<double>(vertex.y),
                                      static_cast<double>(vertex.u), static_cast<double>(vertex.v));
        }
        return points.joined(";");
    }
    if (name == "blend_mode")
    {
        return blendMode == lumen::BlendMode::Add ? "add" : "default";
    }
    if (name == "render_op")
    {
        return renderOpWord(renderOp);
    }
    return lumenui::ImageBox::getProperty(name);
}

bool PolyObject::setProperty(const stratum::String& name, const stratum::String& value)
{
    if (name == "points")
    {
        _setPoints(value);
        return true;
    }
    if (name == "blend_mode")
    {
        if (value == "default")
        {
            blendMode = lumen::BlendMode::Default;
        }
        else if (value == "add")
        {
            blendMode = lumen::BlendMode::Add;
        }
        // An unknown word is also reported as handled, so it does not go on to ImageBox as if the
        // property itself were unknown.
        return true;
    }
    if (name == "render_op")
    {
        // parseRenderOp throws before the assignment happens, so a bad word leaves the previous
        // operation in place.
        renderOp = parseRenderOp(value, RenderOpSet::LinesAndTriangles, "PolyObject");
        return true;
    }
    return lumenui::ImageBox::setProperty(name, value);
}

void PolyObject::_setPoints(const stratum::String& value)
{
    // The old vertices go before anything is parsed. When a later element is malformed, the
    // exception leaves the elements before it in the list: "0,0,0,0;1,2" ends with one vertex and
    // a throw.
    clearVertices();
    for (const stratum::String& element : value.split(';', -1, true))
    {
        const harray<stratum::String> parts = element.split(',');
        if (parts.size() != 4 && parts.size() != 5)
        {
            throw stratum::_Exception("PolyObject: invalid point definition: " + element, __FILE__, __LINE__);
        }
        // Four parts are x, y, u and v, and the vertex takes the object's colour as it is now; a
        // fifth part replaces that colour. The value is copied, so changing the object's colour
        // later does not recolour existing points.
        lumen::Color pointColor = color;
        if (parts.size() == 5)
        {
            pointColor.set(parts[4]);
        }
        addVertex(lumenui::imageProperty::toFloat(parts[0]), lumenui::imageProperty::toFloat(parts[1]),
                  lumenui::imageProperty::toFloat(parts[2]), lumenui::imageProperty::toFloat(parts[3]), pointColor);
    }
}

void PolyObject::addVertex(float x, float y, float u, float v, const lumen::Color& vertexColorValue)
{
    if (lumenui::Texture* texture = imageTexture(image))
    {
        // The size read below is the divisor for u and v, so a texture that is not loaded yet is
        // loaded here first.
        if (texture->getTexture() == nullptr || !texture->getTexture()->isLoaded())
        {
            texture->load();
        }
        const int width = texture->getWidth();
        const int height = texture->getHeight();
        // A side of no length has no texture coordinates to normalise by; the value stays unusable but finite.
        if (width == 0)
        {
            stratum::Log::warningFormatted("lumen", "Texture '%s' has width = 0 (possibly not loaded yet?)",
                                           texture->getName().c_str());
        }
        else
        {
            // Pixels become a fraction of the side: u = 64 on a texture 256 wide is stored as
            // 0.25.
            u /= static_cast<float>(width);
        }
        if (height == 0)
        {
            stratum::Log::warningFormatted("lumen", "Texture '%s' has height = 0 (possibly not loaded yet?)",
                                           texture->getName().c_str());
        }
        else
        {
            v /= static_cast<float>(height);
        }
    }
    // Both lists grow together, so vertexColors[i] always belongs to vertices[i]. vertexColors
    // keeps the colour as given, while the one inside the vertex is overwritten with the tinted
    // value when drawing.
    vertices += lumen::ColoredTexturedVertex{x, y, 0.0f, vertexColor(vertexColorValue), u, v};
    vertexColors += vertexColorValue;
    retint = true;
}

void PolyObject::clearVertices()
{
    vertices.clear();
    vertexColors.clear();
    retint = true;
}

void PolyObject::clearPolyImages()
{
    // dirty needs no change here: with the images gone and the vertices emptied there is nothing
    // to rebuild.
    polyImages.clear();
    clearVertices();
}

void PolyObject::addPolyImage(std::unique_ptr<PolyImage> polyImage)
{
    // The owner must be set before the next rebuild, because addQuad() delivers its vertices to
    // it.
    polyImage->owner = this;
    polyImages.push_back(std::move(polyImage));
    dirty = true;
}

void PolyObject::update(float timeDelta)
{
    lumenui::ImageBox::update(timeDelta);
    bool rebuild = dirty;
    for (const std::unique_ptr<PolyImage>& polyImage : polyImages)
    {
        // Every image advances, also after one asked for a rebuild.
        rebuild = polyImage->update(timeDelta) || rebuild;
    }
    // All images share one vertex list, so a change in one means emptying it and adding every quad
    // again, in the order the images were attached. An object with only explicit points has no
    // image to ask for this and keeps them.
    if (rebuild)
    {
        clearVertices();
        for (const std::unique_ptr<PolyImage>& polyImage : polyImages)
        {
            polyImage->addQuad();
        }
        dirty = false;
    }
}

void PolyObject::_draw()
{
    // Catches an image attached since the last update, so that it shows in this frame; a step of 0
    // rebuilds the quads without moving any animation forward.
    if (dirty && awake)
    {
        update(0.0f);
    }
    // Without vertices the object looks like an ordinary image box.
    if (vertices.empty())
    {
        lumenui::ImageBox::_draw();
        return;
    }
    const lumen::Color drawColor = getDrawColor();
    lumenui::Texture* texture = imageTexture(image);
    lumen::mainRenderSystem->setTexture(texture != nullptr ? texture->getTexture() : nullptr);
    // Tinting runs only when the alpha or the vertices changed, so an unchanged object reuses its
    // colours from frame to frame. Only the alpha of the draw colour is used here, not its red,
    // green and blue.
    if (drawColor.a != lastAlpha || retint)
    {
        lastAlpha = drawColor.a;
        for (int i = 0; i < vertices.size(); ++i)
        {
            // Starts from the untinted colour, not from the vertex, or the alpha would be
            // multiplied in again at each tint. With a vertex alpha of 200 and a draw alpha of 128
            // the result is 200 * 128 / 255 = 100, every time; tinting the tinted value would give
            // 50 next.
            lumen::Color tinted = vertexColors[i];
            tinted.a = static_cast<unsigned char>(tinted.a * lastAlpha / 255);
            vertices[i].color = vertexColor(tinted);
        }
        retint = false;
    }
    lumen::mainRenderSystem->setTextureBlendMode(blendMode);
    lumen::mainRenderSystem->render(renderOp, vertices.data(), vertices.size());
}
