// lumenui::TileImage: the tile list, built as one wrapping quad or as tiles cut at the destination's edges.
#include "ui/TileImage.h"

#include <cmath>

#include "base/hlog.h"
#include "platform/lumen.h"
#include "platform/lumenUtil.h"
#include "ui/Texture.h"

namespace lumenui
{

namespace
{

// Offset of the first tile: -tile <= offset < 0, so the pattern covers the edge for any scroll.
float startOffset(float scroll, float tile)
{
    // fmod keeps the sign of its first argument, so a negative scroll is first lifted into the
    // positive range. With a tile of 10, scroll 3 gives -7, scroll -3 gives -3 and scroll 0 gives
    // -10.
    float s = scroll;
    if (s < 0.0f)
        s = tile - std::fmod(-s, tile);
    return std::fmod(s, tile) - tile;
}

// Tiles needed to cover length from offset: a partial tile counts as a whole one.
int tileCount(float length, float offset, float tile)
{
    // Length 100 with offset -7 and tile 10 gives 10.7, raised to 11.7 and truncated to 11. Offset
    // -10 gives exactly 11, which must not be raised.
    float q = (length - offset) / tile;
    if (q >= 0.0f && q != std::floor(q))
        q += 1.0f;
    return static_cast<int>(q);
}

} // namespace

// A tile starts out as large as the region, so the image repeats at its own size until tile is
// set.
TileImage::TileImage(Texture* texture, const stratum::String& name, const planar::Rectangle& srcRect)
    : Image(texture, name, srcRect), tile(srcRect.getSize())
{
}

TileImage::~TileImage() = default;

TileImage* TileImage::clone() const
{
    // The copy includes the built vertices and the last inputs they belong to, so the cache stays
    // consistent in the clone. The caller owns the result.
    return new TileImage(*this);
}

harray<PropertyDescription> TileImage::getPropertyDescriptions() const
{
    static const harray<PropertyDescription> own = {
        PropertyDescription("tile", PropertyDescription::VECTOR2),
        PropertyDescription("tile_w", PropertyDescription::FLOAT),
        PropertyDescription("tile_h", PropertyDescription::FLOAT),
        PropertyDescription("scroll", PropertyDescription::VECTOR2),
        PropertyDescription("scroll_x", PropertyDescription::FLOAT),
        PropertyDescription("scroll_y", PropertyDescription::FLOAT),
        PropertyDescription("use_tile_count", PropertyDescription::BOOL),
    };
    // The inherited properties come first, followed by the list above, whose names must match the
    // branches of getProperty and setProperty.
    return Image::getPropertyDescriptions() + own;
}

stratum::String TileImage::getProperty(const stratum::String& property)
{
    using namespace imageProperty;
    if (property == "tile")
        return lumen::vector2ToString(tile);
    if (property == "tile_w")
        return fromFloat(tile.x);
    if (property == "tile_h")
        return fromFloat(tile.y);
    if (property == "scroll")
        return lumen::vector2ToString(scroll);
    if (property == "scroll_x")
        return fromFloat(scroll.x);
    if (property == "scroll_y")
        return fromFloat(scroll.y);
    if (property == "use_tile_count")
        return fromBool(useTileCount);
    return Image::getProperty(property);
}

bool TileImage::setProperty(const stratum::String& property, const stratum::String& value)
{
    using namespace imageProperty;
    // Plain assignments are enough here, because draw compares tile, scroll and useTileCount with
    // the values of the last build.
    if (property == "tile")
        tile = lumen::stringToVector2(value);
    else if (property == "tile_w")
        tile.x = toFloat(value);
    else if (property == "tile_h")
        tile.y = toFloat(value);
    else if (property == "scroll")
        scroll = lumen::stringToVector2(value);
    else if (property == "scroll_x")
        scroll.x = toFloat(value);
    else if (property == "scroll_y")
        scroll.y = toFloat(value);
    else if (property == "use_tile_count")
        useTileCount = value.toBool();
    else
        return Image::setProperty(property, value);
    // Reports a known name, even if the text did not hold a sensible value.
    return true;
}

void TileImage::draw(const planar::Rectangle& rect, lumen::Color drawColor)
{
    if (texture == nullptr || !tint(drawColor))
        return;
    // Read before bindTexture, so the decision to rebuild rests on the state in which the draw
    // began.
    const bool wasValid = texCoordsValid;
    if (!bindTexture())
        return;
    if (!wasValid || scroll != lastScroll || rect != lastRect || tile != lastTile || useTileCount != lastUseTileCount)
    {
        // The inputs are recorded after every attempt, including one that produced no tiles. While
        // they and the texture coordinates stay unchanged, the next draw reuses the list, even an
        // empty one.
        buildVertices(rect);
        lastRect = rect;
        lastScroll = scroll;
        lastTile = tile;
        lastUseTileCount = useTileCount;
    }
    if (tileVertices.size() == 0)
        return;
    renderWithModes(lumen::RenderOperation::TriangleList, tileVertices.data(), tileVertices.size(), drawColor);
}

void TileImage::addQuad(float left, float top, float right, float bottom, const float u[4], const float v[4])
{
    // The arrays u and v list the corners as top left, top right, bottom left, bottom right.
    // Rotated callers rely on this order to turn the picture without moving the positions.
    const lumen::TexturedVertex tl{left, top, 0.0f, u[0], v[0]};
    const lumen::TexturedVertex tr{right, top, 0.0f, u[1], v[1]};
    const lumen::TexturedVertex bl{left, bottom, 0.0f, u[2], v[2]};
    const lumen::TexturedVertex br{right, bottom, 0.0f, u[3], v[3]};
    // Two triangles that share the diagonal from top right to bottom left, six vertices in all.
    tileVertices.add(tl).add(tr).add(bl).add(tr).add(bl).add(br);
}

void TileImage::buildVertices(const planar::Rectangle& rect)
{
    tileVertices.clear();
    // Later steps divide by the tile size and, when tile holds counts, by sizes derived from the
    // destination, so zero or negative values must stop here with an empty list.
    if (rect.w <= 0.0f || rect.h <= 0.0f || tile.x <= 0.0f || tile.y <= 0.0f)
        return;
    // One quad replaces the whole grid where the texture can repeat by itself; otherwise each tile
    // gets its own quad.
    if (canWrap())
        buildWrapped(rect);
    else
        buildCut(rect);
}

bool TileImage::canWrap()
{
    // The null check comes before getWidth and getHeight, which would log a missing platform
    // texture.
    lumen::Texture* platform = texture->getTexture();
    if (platform == nullptr || !platform->isLoaded() || texture->getAddressMode() != lumen::Texture::ADDRESS_WRAP)
        return false;
    // Wrapping repeats the whole texture, not a part of it. A 64 x 64 region in a 128 x 128
    // texture would bring its neighbours into the pattern, so the region has to start at the
    // origin and fill the texture.
    if (srcRect.x != 0.0f || srcRect.y != 0.0f)
        return false;
    // A rotated region lies on its side in the texture, so its display height is compared with the
    // texture's width. Both sides of the comparison are logical sizes, with the extension's scale
    // applied.
    const float w = rotated ? srcRect.h : srcRect.w, h = rotated ? srcRect.w : srcRect.h;
    return w == static_cast<float>(texture->getWidth()) && h == static_cast<float>(texture->getHeight());
}

void TileImage::buildWrapped(const planar::Rectangle& rect)
{
    // Sizes, offsets and counts in texture orientation; a rotated region turns the display's x into the
    // texture's v and its y into the texture's falling u.
    planar::Vector2 size(rect.w, rect.h), offset = scroll;
    // With useTileCount, tile holds the number of repeats per axis; otherwise it holds pixels, and
    // the count follows from the size and may be fractional.
    planar::Vector2 count = useTileCount ? tile : size / tile;
    if (rotated)
    {
        size = planar::Vector2(rect.h, rect.w);
        offset = planar::Vector2(-scroll.y, scroll.x);
        count = planar::Vector2(count.y, count.x);
    }
    // Coordinates are in whole repeats. A width of 100 with tiles of 20 and scroll 5 gives count
    // 5, start -0.25 and end 4.75, so a positive scroll shifts the pattern to the right.
    const planar::Vector2 start = (-offset / size) * count, end = start + count;
    if (!rotated)
    {
        const float u[4] = {start.x, end.x, start.x, end.x}, v[4] = {start.y, start.y, end.y, end.y};
        addQuad(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, u, v);
    }
    else
    {
        // Both top corners take end.x and both bottom ones start.x, since u falls down the
        // display, while v grows from left to right.
        const float u[4] = {end.x, end.x, start.x, start.x}, v[4] = {start.y, end.y, start.y, end.y};
        addQuad(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, u, v);
    }
}

void TileImage::buildCut(const planar::Rectangle& rect)
{
    // From here on t is a tile's size in pixels in both modes: a width of 100 with a tile count of
    // 4 gives 25.
    const planar::Vector2 t = useTileCount ? rect.getSize() / tile : tile;
    float width = 0.0f, height = 0.0f;
    if (!textureSize(width, height))
        return;
    const float fx = 1.0f / width, fy = 1.0f / height;
    // The region in texture coordinates and the texture units per destination pixel along the display's axes.
    // A rotated region lies turned in the texture: the display's x runs along v, its y down along falling u.
    const float uMin0 = srcRect.x * fx, vMin0 = srcRect.y * fy;
    const float uMax0 = (srcRect.x + (rotated ? srcRect.h : srcRect.w)) * fx;
    const float vMax0 = (srcRect.y + (rotated ? srcRect.w : srcRect.h)) * fy;
    // Example: a region 32 wide in a texture 128 wide spans 0.25, so a tile of 50 pixels uses
    // 0.005 per pixel, and cutting 10 pixels off it takes away 0.05.
    const float dx = (rotated ? vMax0 - vMin0 : uMax0 - uMin0) / t.x;
    const float dy = (rotated ? uMax0 - uMin0 : vMax0 - vMin0) / t.y;

    const float offX = startOffset(scroll.x, t.x), offY = startOffset(scroll.y, t.y);
    const int countX = tileCount(rect.w, offX, t.x), countY = tileCount(rect.h, offY, t.y);
    if (countX <= 0 || countY <= 0)
        return;
    // The product is formed in 64 bits, because two large counts could overflow int and slip under
    // the limit. The check precedes the reservation, so an excessive count allocates nothing.
    if (static_cast<long long>(countX) * countY > MaxTiles)
    {
        stratum::Log::errorFormatted("lumenui", "TileImage '%s' would draw %d x %d tiles, more than %d; not drawn.",
                                     name.c_str(), countX, countY, MaxTiles);
        return;
    }
    tileVertices.reserve(static_cast<std::size_t>(countX) * countY * 6);
    const float right0 = rect.x + rect.w, bottom0 = rect.y + rect.h;
    for (int i = 0; i < countY; ++i)
    {
        for (int j = 0; j < countX; ++j)
        {
            // For a destination from 0 to 100 with tile 10 and scroll 3, the first tile spans -7
            // to 3 and loses 7 pixels on the left; the eleventh spans 93 to 103 and loses 3 on the
            // right. Each position is computed from its index, so rounding errors do not add up
            // across the grid.
            float left = rect.x + offX + j * t.x, top = rect.y + offY + i * t.y;
            float right = left + t.x, bottom = top + t.y;
            // Cuts in destination pixels at each edge; they shorten the texture span in proportion.
            const float cutLeft = left < rect.x ? rect.x - left : 0.0f;
            const float cutRight = right > right0 ? right - right0 : 0.0f;
            const float cutTop = top < rect.y ? rect.y - top : 0.0f;
            const float cutBottom = bottom > bottom0 ? bottom - bottom0 : 0.0f;
            // The cuts are measured before the edges move, since the texture coordinates below
            // need the same amounts.
            left += cutLeft;
            right -= cutRight;
            top += cutTop;
            bottom -= cutBottom;
            if (!rotated)
            {
                const float uMin = uMin0 + dx * cutLeft, uMax = uMax0 - dx * cutRight;
                const float vMin = vMin0 + dy * cutTop, vMax = vMax0 - dy * cutBottom;
                const float u[4] = {uMin, uMax, uMin, uMax}, v[4] = {vMin, vMin, vMax, vMax};
                addQuad(left, top, right, bottom, u, v);
            }
            else
            {
                // Here the horizontal cuts shorten v and the vertical ones u. Cutting the top
                // lowers uMax, because the top edge shows the high end of u, and cutting the
                // bottom raises uMin.
                const float vMin = vMin0 + dx * cutLeft, vMax = vMax0 - dx * cutRight;
                const float uMax = uMax0 - dy * cutTop, uMin = uMin0 + dy * cutBottom;
                const float u[4] = {uMax, uMax, uMin, uMin}, v[4] = {vMin, vMax, vMin, vMax};
                addQuad(left, top, right, bottom, u, v);
            }
        }
    }
}

} // namespace lumenui
