// lumenui::SkinImage: the 4 x 4 vertex grid of a nine-patch and the patches a destination size keeps.
#include "ui/SkinImage.h"

#include <utility>

#include "base/hlog.h"
#include "platform/lumenUtil.h"

namespace lumenui
{

// Draws an image as up to nine patches, so that the borders keep their pixel size while the middle
// stretches. Changes to the inner rectangle, made directly or through the text properties, pass
// through changeSkinField, which marks the cached triangles stale. draw rebuilds them with
// buildVertices when that mark is set or the destination differs from the last one, then hands the
// list to the renderer. buildVertices starts from the corner texture coordinates kept by Image, so
// draw calls it only after bindTexture has succeeded.
SkinImage::SkinImage(Texture* texture, const stratum::String& name, const planar::Rectangle& srcRect)
    : Image(texture, name, srcRect)
{
}

SkinImage::~SkinImage() = default;

SkinImage* SkinImage::clone() const
{
    // The memberwise copy takes the built triangles together with lastRect and the valid flag, so
    // the three still agree in the clone. The caller owns the result.
    return new SkinImage(*this);
}

void SkinImage::changeSkinField(float& field, float value)
{
    // Writing an equal value keeps the cached triangles, so a script may set the same rectangle
    // repeatedly without forcing a rebuild.
    if (field != value)
    {
        field = value;
        skinVerticesValid = false;
    }
}

void SkinImage::setSkinRect(const planar::Rectangle& value)
{
    changeSkinField(skinRect.x, value.x);
    changeSkinField(skinRect.y, value.y);
    changeSkinField(skinRect.w, value.w);
    changeSkinField(skinRect.h, value.h);
}

harray<PropertyDescription> SkinImage::getPropertyDescriptions() const
{
    // Built once, on the first call. The names must match the branches of getProperty and
    // setProperty, which compare the same strings.
    static const harray<PropertyDescription> own = {
        PropertyDescription("skin_rect", PropertyDescription::RECT),
        PropertyDescription("skin_position", PropertyDescription::VECTOR2),
        PropertyDescription("skin_size", PropertyDescription::VECTOR2),
        PropertyDescription("skin_x", PropertyDescription::FLOAT),
        PropertyDescription("skin_y", PropertyDescription::FLOAT),
        PropertyDescription("skin_w", PropertyDescription::FLOAT),
        PropertyDescription("skin_h", PropertyDescription::FLOAT),
    };
    return Image::getPropertyDescriptions() + own;
}

stratum::String SkinImage::getProperty(const stratum::String& property)
{
    using namespace imageProperty;
    if (property == "skin_rect")
        return lumen::rectangleToString(skinRect);
    if (property == "skin_position")
        return lumen::vector2ToString(skinRect.getPosition());
    if (property == "skin_size")
        return lumen::vector2ToString(skinRect.getSize());
    if (property == "skin_x")
        return fromFloat(skinRect.x);
    if (property == "skin_y")
        return fromFloat(skinRect.y);
    if (property == "skin_w")
        return fromFloat(skinRect.w);
    if (property == "skin_h")
        return fromFloat(skinRect.h);
    return Image::getProperty(property);
}

bool SkinImage::setProperty(const stratum::String& property, const stratum::String& value)
{
    using namespace imageProperty;
    if (property == "skin_rect")
        setSkinRect(lumen::stringToRectangle(value));
    else if (property == "skin_position")
    {
        planar::Vector2 position = lumen::stringToVector2(value);
        changeSkinField(skinRect.x, position.x);
        changeSkinField(skinRect.y, position.y);
    }
    else if (property == "skin_size")
    {
        planar::Vector2 size = lumen::stringToVector2(value);
        changeSkinField(skinRect.w, size.x);
        changeSkinField(skinRect.h, size.y);
    }
    else if (property == "skin_x")
        changeSkinField(skinRect.x, toFloat(value));
    else if (property == "skin_y")
        changeSkinField(skinRect.y, toFloat(value));
    else if (property == "skin_w")
        changeSkinField(skinRect.w, toFloat(value));
    else if (property == "skin_h")
        changeSkinField(skinRect.h, toFloat(value));
    else
        return Image::setProperty(property, value);
    // True means that the name was one of the skin properties; it does not tell whether the text
    // was a well-formed value.
    return true;
}

void SkinImage::draw(harray<lumen::TexturedVertex> vertices, lumen::Color color)
{
    (void)vertices;
    (void)color;
    stratum::Log::warning("lumenui", "SkinImage::draw(harray<lumen::TexturedVertex>, lumen::Color) is not supported!");
}

void SkinImage::draw(const planar::Rectangle& rect, lumen::Color drawColor)
{
    if (texture == nullptr || !tint(drawColor))
        return;
    // A changed region, clip, rotation or mirroring shows as invalid texture coordinates.
    if (!texCoordsValid)
        skinVerticesValid = false;
    // The stale mark is set before this call, so a draw that ends here still leaves the rebuild
    // pending for the next one.
    if (!bindTexture())
        return;
    // The vertices hold absolute positions, so merely moving the destination needs a rebuild too.
    if (!skinVerticesValid || rect != lastRect)
    {
        buildVertices(rect);
        lastRect = rect;
        skinVerticesValid = true;
    }
    if (skinVertices.size() > 0)
        renderWithModes(lumen::RenderOperation::TriangleList, skinVertices.data(), skinVertices.size(), drawColor);
}

void SkinImage::buildVertices(const planar::Rectangle& rect)
{
    skinVertices.clear();
    const planar::Rectangle s = skinRect;
    const float sw = srcRect.w, sh = srcRect.h;
    // Position cuts: the left and top borders keep s.x and s.y pixels, the right and bottom ones what remains.
    const float px[4] = {rect.x, rect.x + s.x, rect.x + rect.w - (sw - (s.x + s.w)), rect.x + rect.w};
    // Example for one axis: a region of 30 with s.y = 10 and s.h = 10, drawn at y = 0 with height
    // 50, gives the cuts 0, 10, 40 and 50. Only the span from 10 to 40 grows with the destination.
    const float py[4] = {rect.y, rect.y + s.y, rect.y + rect.h - (sh - (s.y + s.h)), rect.y + rect.h};

    // Texture cuts, in texture orientation: a rotated region's display y runs along the texture's falling u.
    float u0 = vertices[0].u, v0 = vertices[0].v, u3 = vertices[3].u, v3 = vertices[3].v;
    planar::Rectangle t = s;
    float tw = sw, th = sh;
    if (rotated)
    {
        // After the swap u0 belongs to the display's bottom edge, so the cuts below can run from
        // u0 to u3 as in the upright case.
        std::swap(u0, u3);
        // Width and height trade places, and the display's bottom border becomes the first one
        // along u. A 40 x 30 region with s = (5, 4, 20, 16) gives t = (10, 5, 16, 20), measured
        // against tw = 30 and th = 40.
        t = planar::Rectangle(sh - s.h - s.y, s.x, s.h, s.w);
        tw = sh;
        th = sw;
    }
    float u[4], v[4];
    u[0] = u0;
    v[0] = v0;
    u[3] = u3;
    v[3] = v3;
    u[1] = u0 + t.x / tw * (u3 - u0);
    v[1] = v0 + t.y / th * (v3 - v0);
    u[2] = u[1] + t.w / tw * (u3 - u0);
    v[2] = v[1] + t.h / th * (v3 - v0);

    lumen::TexturedVertex grid[4][4];
    // Row i runs down the display and column k across it. In a rotated region the top row takes
    // u[3] and the bottom row u[0], which undoes the swap above.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            grid[i][k] = rotated ? lumen::TexturedVertex{px[k], py[i], 0.0f, u[3 - i], v[k]}
                                 : lumen::TexturedVertex{px[k], py[i], 0.0f, u[k], v[i]};

    // A border exists only if the skin rectangle leaves pixels on that side. The middle exists
    // only if the destination exceeds both borders together: with sw = 30 and s.w = 10 it is
    // dropped at a width of 20 or less, where nothing is left to stretch.
    const bool columns[3] = {s.x > 0.0f, rect.w > sw - s.w, sw > s.x + s.w};
    const bool rows[3] = {s.y > 0.0f, rect.h > sh - s.h, sh > s.y + s.h};
    for (int i = 0; i < 3; ++i)
    {
        if (!rows[i])
            continue;
        for (int k = 0; k < 3; ++k)
        {
            if (!columns[k])
                continue;
            skinVertices.add(grid[i][k]).add(grid[i][k + 1]).add(grid[i + 1][k]);
            skinVertices.add(grid[i][k + 1]).add(grid[i + 1][k]).add(grid[i + 1][k + 1]);
        }
    }
}

} // namespace lumenui
