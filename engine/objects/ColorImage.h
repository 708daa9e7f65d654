// tarn::ColorImage: a solid colour image made on demand for an image name "0x<RRGGBB[AA]>", unregistered again
// once it has gone unused for a while.
#pragma once

#include "platform/Color.h"
#include "platform/RenderSystem.h"
#include "ui/Image.h"

namespace tarn
{

class ColorImage : public lumenui::Image
{
public:
    // Seconds without a draw or a user before the image is unregistered and deleted.
    static constexpr float IDLE_LIMIT = 5.0f;

    // Throws stratum::_Exception when the name after "0x" is not a colour.
    explicit ColorImage(const stratum::String& name);
    ~ColorImage() override;

    // Fills the rectangle (narrowed by the clip rectangle) with the colour times the draw colour.
    void draw(const planar::Rectangle& rect, lumen::Color color) override;
    // Fills the caller's triangles with the colour times the draw colour; texture coordinates are not used.
    void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) override;

    lumen::Color getSolidColor() const { return solid; }
    float getIdleTime() const { return idleTime; }
    // The corners of the last rectangle drawn: top-left, top-right, bottom-left, bottom-right.
    const lumen::PlainVertex* getQuad() const { return quad; }

    // Ages every colour image by the time step. One idle past the limit that no object of its dataset uses is
    // unregistered and deleted; one that an object of another dataset still shows is kept, as that object holds
    // a pointer to it.
    static void updateAll(float timeDelta);
    // Every live colour image, in creation order.
    static const harray<ColorImage*>& getInstances();

private:
    ColorImage(const ColorImage&) = delete;
    ColorImage& operator=(const ColorImage&) = delete;

    lumen::Color solid;
    float idleTime = 0.0f;
    lumen::PlainVertex quad[4] = {};
};

} // namespace tarn
