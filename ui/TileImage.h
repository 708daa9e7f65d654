// lumenui::TileImage: a texture region repeated across the destination, with a scrollable pattern offset.
#pragma once

#include "ui/Image.h"

namespace lumenui
{

class TileImage : public Image
{
public:
    // The tile size starts as the source size.
    TileImage(Texture* texture, const stratum::String& name, const planar::Rectangle& srcRect);
    TileImage(const TileImage& other) = default;
    ~TileImage() override;

    TileImage* clone() const override;

    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    using Image::draw;
    void draw(const planar::Rectangle& rect, lumen::Color color) override;

    // In display orientation: tile size in destination pixels, or tiles per axis with useTileCount.
    planar::Vector2 getTile() const { return tile; }
    void setTile(const planar::Vector2& value) { tile = value; }
    planar::Vector2 getScroll() const { return scroll; }
    void setScroll(const planar::Vector2& value) { scroll = value; }
    void setScrollX(float value) { scroll.x = value; }
    void setScrollY(float value) { scroll.y = value; }
    bool isUseTileCount() const { return useTileCount; }
    void setUseTileCount(bool value) { useTileCount = value; }
    // The triangle list of the last build, six vertices per tile.
    const harray<lumen::TexturedVertex>& getTileVertices() const { return tileVertices; }

    // More tiles than this in one destination are refused (a tiny tile on a large area would exhaust memory).
    static constexpr int MaxTiles = 100000;

protected:
    planar::Vector2 tile;
    planar::Vector2 scroll;
    bool useTileCount = false;
    harray<lumen::TexturedVertex> tileVertices;
    planar::Vector2 lastScroll;
    planar::Rectangle lastRect;
    planar::Vector2 lastTile;
    bool lastUseTileCount = false;

    void buildVertices(const planar::Rectangle& rect);
    // One quad when the region is the whole texture and the texture repeats by itself.
    bool canWrap();
    void buildWrapped(const planar::Rectangle& rect);
    void buildCut(const planar::Rectangle& rect);
    // Appends a quad as two triangles: top-left, top-right, bottom-left, top-right, bottom-left, bottom-right.
    void addQuad(float left, float top, float right, float bottom, const float u[4], const float v[4]);
};

} // namespace lumenui
