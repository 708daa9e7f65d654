// lumenui::Image: a rectangle of a dataset texture, tinted, mirrored or rotated, drawn with blend and colour modes.
#pragma once

#include "ui/BaseImage.h"

namespace lumenui
{

class Texture;

class Image : public BaseImage
{
public:
    // texture is not owned (its dataset owns it); srcRect is in the texture's logical pixels.
    Image(Texture* texture, const stratum::String& name, const planar::Rectangle& srcRect);
    Image(const Image& other) = default;
    ~Image() override;

    Image* clone() const override;

    planar::Vector2 getSrcSize() const override;
    void setSrcSize(const planar::Vector2& value) override;
    float getSrcWidth() const override;
    void setSrcWidth(float value) override;
    float getSrcHeight() const override;
    void setSrcHeight(float value) override;

    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) override;
    void draw(const planar::Rectangle& rect, lumen::Color color) override;

    Texture* getTexture() const { return texture; }
    planar::Rectangle getSrcRect() const { return srcRect; }
    void setSrcRect(const planar::Rectangle& value);
    lumen::Color getColor() const { return color; }
    void setColor(const lumen::Color& value) { color = value; }
    lumen::BlendMode getBlendMode() const { return blendMode; }
    void setBlendMode(lumen::BlendMode value) { blendMode = value; }
    lumen::ColorMode getColorMode() const { return colorMode; }
    void setColorMode(lumen::ColorMode value) { colorMode = value; }
    float getColorModeFactor() const { return colorModeFactor; }
    void setColorModeFactor(float value) { colorModeFactor = value; }
    bool isRotated() const { return rotated; }
    void setRotated(bool value);
    bool isInvertX() const { return invertX; }
    void setInvertX(bool value);
    bool isInvertY() const { return invertY; }
    void setInvertY(bool value);
    // The quad of the last draw: top-left, top-right, bottom-left, bottom-right.
    const lumen::TexturedVertex* getVertices() const { return vertices; }

    // The source rectangle cut by the clip rectangle; for a rotated region x and y address the texture while
    // w and h stay in display orientation.
    planar::Rectangle getEffectiveSrcRect() const;
    // Recomputes the corner texture coordinates when an input changed; they stay invalid while the texture has
    // no size.
    void updateTexCoords();
    // For an image of a whole texture made while the texture had no size (its file failed to load): the region
    // becomes the whole texture when it is first drawn with a size, unless a region was set meanwhile.
    void coverTextureOnceSized() { coversTexture = true; }

protected:
    Texture* texture = nullptr;
    planar::Rectangle srcRect;
    lumen::Color color = lumen::Color::White;
    lumen::BlendMode blendMode = lumen::BlendMode::Default;
    lumen::ColorMode colorMode = lumen::ColorMode::Default;
    float colorModeFactor = 1.0f;
    bool rotated = false;
    bool invertX = false;
    bool invertY = false;
    bool coversTexture = false;
    lumen::TexturedVertex vertices[4] = {};

    // The draw colour tinted by color; false when nothing is to be drawn (alpha 0).
    bool tint(lumen::Color& drawColor) const;
    // Loads the texture (queueing its links) and binds it. False when the texture cannot be drawn (no platform
    // texture, or no size yet), so nothing is drawn rather than garbage.
    bool bindTexture();
    // Logical texture size as floats for coordinate divisions; false (with the platform's warning) when zero.
    bool textureSize(float& width, float& height) const;
    // Sets the modes, renders the vertices (without colour when drawColor is white) and returns the modes to
    // their defaults.
    void renderWithModes(lumen::RenderOperation operation, lumen::TexturedVertex* vertices, int count,
                         const lumen::Color& drawColor);
    void setBoolInput(bool& field, bool value);
};

} // namespace lumenui
