// lumenui::Image: texture coordinates of a (clipped, rotated, mirrored) region and its rectangle and vertex draws.
#include "ui/Image.h"

#include <utility>

#include "base/hlog.h"
#include "base/hstring.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"

namespace lumenui
{

namespace
{

// Enumeration words of the mode properties; the setters accept every word, the getters answer one per value.
struct ModeWord
{
    const char* word;
    int value;
};
// In both tables the rows must stay in ascending order from 0 without gaps, because modeWord()
// uses the value as the row number. The values are also cast straight to the lumen enumerations,
// so they have to match the numbers there.
const ModeWord blendWords[] = {{"default", 0}, {"alpha", 1}, {"add", 2}, {"subtract", 3}, {"overwrite", 4}};
const ModeWord colorWords[] = {{"default", 0}, {"multiply", 1}, {"lerp", 2}, {"alpha_map", 3}};

// The word must match exactly. On failure value is left untouched, so callers have to test the
// result before using it.
template <std::size_t N> bool findMode(const ModeWord (&words)[N], const stratum::String& word, int& value)
{
    for (const ModeWord& entry : words)
    {
        if (word == entry.word)
        {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// Modes 0 and 1 act alike and read back as one word; the table is indexed by mode value.
template <std::size_t N> stratum::String modeWord(const ModeWord (&words)[N], int value, const char* lowWord)
{
    // Values outside the table, negative ones included, also give lowWord instead of reading past
    // the array. For colours, "default" is stored as 0 and reads back as "multiply", while 3 reads
    // back as "alpha_map".
    return value <= 1 || value >= static_cast<int>(N) ? stratum::String(lowWord) : stratum::String(words[value].word);
}

} // namespace

Image::Image(Texture* texture, const stratum::String& name, const planar::Rectangle& srcRect)
    : BaseImage(name), texture(texture), srcRect(srcRect)
{
}

Image::~Image() = default;

// The copy points to the same texture, which neither image owns; the caller has to release the new
// image.
Image* Image::clone() const
{
    return new Image(*this);
}

planar::Vector2 Image::getSrcSize() const
{
    return srcRect.getSize();
}

void Image::setSrcSize(const planar::Vector2& value)
{
    changeTexCoordInput(srcRect.w, value.x);
    changeTexCoordInput(srcRect.h, value.y);
}

float Image::getSrcWidth() const
{
    return srcRect.w;
}

void Image::setSrcWidth(float value)
{
    changeTexCoordInput(srcRect.w, value);
}

float Image::getSrcHeight() const
{
    return srcRect.h;
}

void Image::setSrcHeight(float value)
{
    changeTexCoordInput(srcRect.h, value);
}

void Image::setSrcRect(const planar::Rectangle& value)
{
    // Only a real change discards the corner coordinates, so setting the same region before every
    // draw costs no recomputation in updateTexCoords().
    if (srcRect != value)
    {
        srcRect = value;
        texCoordsValid = false;
    }
}

// Shared by the rotation and the two mirror flags: each decides which corner gets which texture
// coordinate, so a change makes the stored ones stale.
void Image::setBoolInput(bool& field, bool value)
{
    if (field != value)
    {
        field = value;
        texCoordsValid = false;
    }
}

void Image::setRotated(bool value)
{
    setBoolInput(rotated, value);
}

void Image::setInvertX(bool value)
{
    setBoolInput(invertX, value);
}

void Image::setInvertY(bool value)
{
    setBoolInput(invertY, value);
}

harray<PropertyDescription> Image::getPropertyDescriptions() const
{
    // Built once, on the first call, and then appended to the base class's list. The deprecated
    // names "vertical", "invert_x" and "invert_y" are left out here although getProperty() and
    // setProperty() still accept them.
    static const harray<PropertyDescription> own = {
        PropertyDescription("rect", PropertyDescription::RECT),
        PropertyDescription("position", PropertyDescription::VECTOR2),
        PropertyDescription("x", PropertyDescription::FLOAT),
        PropertyDescription("y", PropertyDescription::FLOAT),
        PropertyDescription("color", PropertyDescription::COLOR),
        PropertyDescription("rotated", PropertyDescription::BOOL),
        PropertyDescription("blend_mode", PropertyDescription::ENUM),
        PropertyDescription("color_mode", PropertyDescription::ENUM),
        PropertyDescription("color_mode_factor", PropertyDescription::FLOAT),
        PropertyDescription("texture", PropertyDescription::STRING),
    };
    return BaseImage::getPropertyDescriptions() + own;
}

stratum::String Image::getProperty(const stratum::String& property)
{
    using namespace imageProperty;
    if (property == "rect")
        return lumen::rectangleToString(srcRect);
    if (property == "position")
        return lumen::vector2ToString(srcRect.getPosition());
    if (property == "x")
        return fromFloat(srcRect.x);
    if (property == "y")
        return fromFloat(srcRect.y);
    if (property == "color")
        return color.hex();
    if (property == "rotated")
        return fromBool(rotated);
    if (property == "blend_mode")
        return modeWord(blendWords, static_cast<int>(blendMode), "default");
    if (property == "color_mode")
        return modeWord(colorWords, static_cast<int>(colorMode), "multiply");
    if (property == "color_mode_factor")
        return fromFloat(colorModeFactor);
    if (property == "texture")
    {
        if (texture == nullptr)
            return "";
        // Gives only the last part of the path: "a/b/c.png" reads as "c.png".
        harray<stratum::String> segments = texture->getRequestedFilename().split("/");
        return segments.size() > 0 ? segments[segments.size() - 1] : stratum::String();
    }
    if (property == "vertical")
    {
        stratum::Log::warning(logTag, "'vertical' is deprecated. Use 'rotated' instead.");
        return fromBool(rotated);
    }
    if (property == "invert_x" || property == "invertx")
    {
        stratum::Log::warning(logTag, "'" + property + "' is deprecated. Use 'Object.scale_x' instead.");
        return fromBool(invertX);
    }
    if (property == "invert_y" || property == "inverty")
    {
        stratum::Log::warning(logTag, "'" + property + "' is deprecated. Use 'Object.scale_y' instead.");
        return fromBool(invertY);
    }
    return BaseImage::getProperty(property);
}

bool Image::setProperty(const stratum::String& property, const stratum::String& value)
{
    using namespace imageProperty;
    if (property == "rect")
        setSrcRect(lumen::stringToRectangle(value));
    else if (property == "position")
    {
        // Moves the region and keeps its width and height.
        planar::Vector2 position = lumen::stringToVector2(value);
        changeTexCoordInput(srcRect.x, position.x);
        changeTexCoordInput(srcRect.y, position.y);
    }
    else if (property == "x")
        changeTexCoordInput(srcRect.x, toFloat(value));
    else if (property == "y")
        changeTexCoordInput(srcRect.y, toFloat(value));
    else if (property == "color")
        color = lumen::Color(value.c_str());
    else if (property == "rotated")
        setRotated(value.toBool());
    else if (property == "blend_mode" || property == "color_mode")
    {
        bool blend = property == "blend_mode";
        int mode = 0;
        // An unknown word is logged and leaves the current mode in place; the method still returns
        // true, since the property itself was recognised.
        if (!(blend ? findMode(blendWords, value, mode) : findMode(colorWords, value, mode)))
            stratum::Log::warningFormatted(logTag, "Value '%s' does not exist for property '%s' in '%s'!",
                                           value.c_str(), property.c_str(), name.c_str());
        else if (blend)
            blendMode = static_cast<lumen::BlendMode>(mode);
        else
            colorMode = static_cast<lumen::ColorMode>(mode);
    }
    else if (property == "color_mode_factor")
        colorModeFactor = toFloat(value);
    else if (property == "vertical")
    {
        stratum::Log::warning(logTag, "'vertical=' is deprecated. Use 'rotated=' instead.");
        setRotated(value.toBool());
    }
    else if (property == "invert_x" || property == "invertx")
    {
        stratum::Log::warning(logTag, "'" + property + "=' is deprecated. Use 'Object.scale_x=' instead.");
        setInvertX(value.toBool());
    }
    else if (property == "invert_y" || property == "inverty")
    {
        stratum::Log::warning(logTag, "'" + property + "=' is deprecated. Use 'Object.scale_y=' instead.");
        setInvertY(value.toBool());
    }
    else
        return BaseImage::setProperty(property, value);
    return true;
}

planar::Rectangle Image::getEffectiveSrcRect() const
{
    // A clip rectangle without positive width and height means no clipping, so the whole region
    // counts.
    if (clipRect.w <= 0.0f || clipRect.h <= 0.0f)
        return srcRect;
    planar::Vector2 origin = srcRect.getPosition();
    if (!rotated)
        return srcRect.clipped(clipRect + origin);
    // The clip is given in display orientation; the region lies in the texture turned by 90 degrees.
    planar::Rectangle clip(srcRect.h - (clipRect.y + clipRect.h), clipRect.x, clipRect.h, clipRect.w);
    // Example: region (100, 50, 30, 20) with clip (5, 2, 10, 8). In the texture the region is 20
    // wide and 30 high, and the clip turns into (20 - (2 + 8), 5, 8, 10) = (10, 5, 8, 10). Moved
    // by the origin it is (110, 55, 8, 10), which lies fully inside.
    planar::Rectangle region(srcRect.x, srcRect.y, srcRect.h, srcRect.w);
    region.clip(clip + origin);
    // Width and height are exchanged back to display orientation, giving (110, 55, 10, 8) in the
    // example; updateTexCoords() relies on this when it uses r.h as the extent along u.
    return planar::Rectangle(region.x, region.y, region.h, region.w);
}

// The texture must not be null; callers test that first. The outputs are written only when both
// sizes are positive, so a caller may divide by them after a true result.
bool Image::textureSize(float& width, float& height) const
{
    int w = texture->getWidth();
    if (w <= 0)
        return false;
    int h = texture->getHeight();
    if (h <= 0)
        return false;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

void Image::updateTexCoords()
{
    if (texCoordsValid || texture == nullptr)
        return;
    float width = 0.0f, height = 0.0f;
    if (!textureSize(width, height))
        return;
    // Set only once the size is known: until then each call returns early above and a later draw
    // tries again.
    texCoordsValid = true;
    const float iw = 1.0f / width, ih = 1.0f / height;
    planar::Rectangle r = getEffectiveSrcRect();
    lumen::TexturedVertex& tl = vertices[0];
    lumen::TexturedVertex& tr = vertices[1];
    lumen::TexturedVertex& bl = vertices[2];
    lumen::TexturedVertex& br = vertices[3];
    if (!rotated)
    {
        // Example: region (64, 32, 64, 32) in a 256 x 128 texture gives u from 0.25 to 0.5 and v
        // from 0.25 to 0.5.
        const float left = r.x * iw, right = (r.x + r.w) * iw, top = r.y * ih, bottom = (r.y + r.h) * ih;
        tl.u = bl.u = left;
        tr.u = br.u = right;
        tl.v = tr.v = top;
        bl.v = br.v = bottom;
    }
    else
    {
        // The display's top edge runs down the region's right edge in the texture.
        const float uLeft = r.x * iw, uRight = (r.x + r.h) * iw, vTop = r.y * ih, vBottom = (r.y + r.w) * ih;
        // Going right on the display means going down in the texture, so the two top corners share
        // u and differ in v. For r = (100, 50, 30, 20) the top-left corner is at texture pixel
        // (120, 50) and the top-right one at (120, 80).
        tl.u = tr.u = uRight;
        bl.u = br.u = uLeft;
        tl.v = bl.v = vTop;
        tr.v = br.v = vBottom;
    }
    // Mirroring exchanges whole corner coordinates, so it mirrors the displayed image also when the region is
    // rotated (exchanging u alone would do nothing there: a rotated region's left and right corners share u).
    if (invertX)
    {
        std::swap(tl.u, tr.u);
        std::swap(tl.v, tr.v);
        std::swap(bl.u, br.u);
        std::swap(bl.v, br.v);
    }
    // Works on the corners as invertX left them, so the flags combine: with both set, the top-left
    // corner ends up with the coordinates first computed for the bottom-right one, a half turn.
    if (invertY)
    {
        std::swap(tl.u, bl.u);
        std::swap(tl.v, bl.v);
        std::swap(tr.u, br.u);
        std::swap(tr.v, br.v);
    }
}

// Changes drawColor in place, also when the answer is false. The draw methods take their colour by
// value, so the caller's colour stays as it was.
bool Image::tint(lumen::Color& drawColor) const
{
    if (!(color == lumen::Color::White))
        drawColor *= color;
    return drawColor.a != 0;
}

bool Image::bindTexture()
{
    lumen::RenderSystem* rs = lumen::mainRenderSystem;
    if (rs == nullptr)
        return false;
    if (texture == nullptr)
    {
        // Without a texture, none is bound and drawing goes on, which gives plain coloured shapes.
        rs->setTexture(nullptr);
        return true;
    }
    // Loading comes before the tests below, since they ask for the platform texture and the size.
    texture->load(false);
    if (!texture->hasTexture())
        return false;
    float width = 0.0f, height = 0.0f;
    // Applies only while the region still equals a default rectangle, so one set in the meantime
    // is kept. The flag is cleared so that this happens once, and setSrcRect() discards the old
    // coordinates in time for updateTexCoords() below.
    if (coversTexture && !(srcRect != planar::Rectangle()) && textureSize(width, height))
    {
        coversTexture = false;
        setSrcRect(planar::Rectangle(0.0f, 0.0f, width, height));
    }
    rs->setTexture(texture->getTexture());
    updateTexCoords();
    return texCoordsValid;
}

void Image::renderWithModes(lumen::RenderOperation operation, lumen::TexturedVertex* list, int count,
                            const lumen::Color& drawColor)
{
    // Not tested for null here: both draw methods call bindTexture() first, which returns false
    // without a render system.
    lumen::RenderSystem* rs = lumen::mainRenderSystem;
    rs->setTextureBlendMode(blendMode);
    rs->setTextureColorMode(colorMode, colorModeFactor);
    if (drawColor == lumen::Color::White)
        rs->render(operation, list, count);
    else
        rs->render(operation, list, count, drawColor);
    // The modes are state of the render system, not of this call, and would otherwise carry over
    // to whatever is drawn next.
    rs->setTextureBlendMode(lumen::BlendMode::Default);
    rs->setTextureColorMode(lumen::ColorMode::Default, 1.0f);
}

void Image::draw(const planar::Rectangle& rect, lumen::Color drawColor)
{
    // Comes first so that a fully transparent image returns without loading or binding its
    // texture.
    if (!tint(drawColor))
        return;
    float x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    if (clipRect.w > 0.0f && clipRect.h > 0.0f)
    {
        // The clipped part lands where it lies in the unclipped image.
        const float fx = w / srcRect.w, fy = h / srcRect.h;
        // Example: a 100 x 50 region drawn to (10, 10, 200, 100) has a scale of 2 both ways. The
        // clip (25, 0, 50, 50) then covers (60, 10, 100, 100) on the display.
        x += clipRect.x * fx;
        y += clipRect.y * fy;
        w = clipRect.w * fx;
        h = clipRect.h * fy;
    }
    // Only positions are written here; u and v are left to updateTexCoords(), called through
    // bindTexture(), so a moving image reuses its texture coordinates. In the order top-left,
    // top-right, bottom-left, bottom-right, the strip forms two triangles sharing the edge between
    // corners 1 and 2.
    vertices[0].x = vertices[2].x = x;
    vertices[1].x = vertices[3].x = x + w;
    vertices[0].y = vertices[1].y = y;
    vertices[2].y = vertices[3].y = y + h;
    if (!bindTexture())
        return;
    renderWithModes(lumen::RenderOperation::TriangleStrip, vertices, 4, drawColor);
}

// The list is taken by value because its texture coordinates are rewritten below; the caller's
// vertices stay as they were.
void Image::draw(harray<lumen::TexturedVertex> list, lumen::Color drawColor)
{
    if (!tint(drawColor) || list.size() == 0)
        return;
    if (!bindTexture())
        return;
    if (texture != nullptr)
    {
        // bindTexture() can succeed on corner coordinates kept from an earlier draw without asking
        // for the size, so it is tested again before the division.
        float width = 0.0f, height = 0.0f;
        if (!textureSize(width, height))
            return;
        const float iw = 1.0f / width, ih = 1.0f / height;
        const planar::Rectangle r = getEffectiveSrcRect();
        for (lumen::TexturedVertex& vertex : list)
        {
            // The incoming u and v are fractions of the effective region, not of the texture. With
            // r.x = 64, r.w = 64 and a texture 256 wide, u = 0.5 becomes (32 + 64) / 256 = 0.375.
            // Without a texture they are passed on unchanged.
            vertex.u = (vertex.u * r.w + r.x) * iw;
            vertex.v = (vertex.v * r.h + r.y) * ih;
        }
    }
    renderWithModes(lumen::RenderOperation::TriangleList, list.data(), list.size(), drawColor);
}

} // namespace lumenui
