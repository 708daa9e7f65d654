// An image that only has a name, for the tables of item images: it draws nothing.
#pragma once

#include "ui/BaseImage.h"

namespace tarn::test
{

class NamedImage : public lumenui::BaseImage
{
public:
    using BaseImage::BaseImage;
    NamedImage* clone() const override { return new NamedImage(*this); }
    planar::Vector2 getSrcSize() const override { return planar::Vector2(); }
    void setSrcSize(const planar::Vector2&) override {}
    float getSrcWidth() const override { return 0.0f; }
    void setSrcWidth(float) override {}
    float getSrcHeight() const override { return 0.0f; }
    void setSrcHeight(float) override {}
    void draw(harray<lumen::TexturedVertex>, lumen::Color) override {}
    void draw(const planar::Rectangle&, lumen::Color) override {}
};

} // namespace tarn::test
