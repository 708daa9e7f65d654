// tarn::ColorImage: a solid colour image made on demand for an image name "0x<RRGGBB[AA]>".
#pragma once

#include "platform/Color.h"
#include "ui/BaseImage.h"

namespace tarn
{

class ColorImage : public lumenui::BaseImage
{
public:
    // Throws stratum::_Exception when the name after "0x" is not a colour.
    explicit ColorImage(const stratum::String& name);
    ColorImage(const ColorImage& other);
    ~ColorImage() override;

    ColorImage* clone() const override;

    planar::Vector2 getSrcSize() const override;
    void setSrcSize(const planar::Vector2& value) override;
    float getSrcWidth() const override;
    void setSrcWidth(float value) override;
    float getSrcHeight() const override;
    void setSrcHeight(float value) override;

    void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) override;
    void draw(const planar::Rectangle& rect, lumen::Color color) override;

    lumen::Color getColor() const { return color; }

private:
    lumen::Color color;
    planar::Vector2 srcSize = planar::Vector2(1.0f, 1.0f);
};

} // namespace tarn
