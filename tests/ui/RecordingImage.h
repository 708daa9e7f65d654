// An image that journals its draws (rectangle or triangles, colour and the clip rectangle in force) instead of
// rendering, for widget tests that check what is drawn where.
#pragma once

#include <vector>

#include "ui/Image.h"

namespace tarn::test
{

struct ImageDraw
{
    stratum::String image;
    planar::Rectangle rect;
    planar::Rectangle clip;
    harray<lumen::TexturedVertex> vertices;
    lumen::Color color;
};

class RecordingImage : public lumenui::Image
{
public:
    RecordingImage(std::vector<ImageDraw>* journal, const stratum::String& name, float w, float h)
        : Image(nullptr, name, planar::Rectangle(0, 0, w, h)), journal(journal)
    {
    }
    RecordingImage* clone() const override { return new RecordingImage(*this); }
    void draw(const planar::Rectangle& rect, lumen::Color color) override
    {
        journal->push_back({name, rect, clipRect, {}, color});
    }
    void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) override
    {
        journal->push_back({name, planar::Rectangle(), clipRect, vertices, color});
    }

    std::vector<ImageDraw>* journal;
};

} // namespace tarn::test
