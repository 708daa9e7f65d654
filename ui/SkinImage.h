// lumenui::SkinImage: a nine-patch image; the corners keep their size, edges and centre stretch.
#pragma once

#include "ui/Image.h"

namespace lumenui
{

class SkinImage : public Image
{
public:
    SkinImage(Texture* texture, const stratum::String& name, const planar::Rectangle& srcRect);
    SkinImage(const SkinImage& other) = default;
    ~SkinImage() override;

    SkinImage* clone() const override;

    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    // Not supported: logs a warning and draws nothing.
    void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) override;
    void draw(const planar::Rectangle& rect, lumen::Color color) override;

    // The stretched inner rectangle, relative to the region's top-left corner, in display orientation.
    planar::Rectangle getSkinRect() const { return skinRect; }
    void setSkinRect(const planar::Rectangle& value);
    // The triangle list of the last build, six vertices per patch.
    const harray<lumen::TexturedVertex>& getSkinVertices() const { return skinVertices; }

protected:
    planar::Rectangle skinRect;
    planar::Rectangle lastRect;
    bool skinVerticesValid = false;
    harray<lumen::TexturedVertex> skinVertices;

    void changeSkinField(float& field, float value);
    void buildVertices(const planar::Rectangle& rect);
};

} // namespace lumenui
