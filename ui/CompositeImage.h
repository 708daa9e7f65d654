// lumenui::CompositeImage: other images of a dataset drawn into the rectangles of a fixed-size canvas.
#pragma once

#include "ui/BaseImage.h"

namespace stratxml
{
class Node;
}

namespace lumenui
{

class CompositeImage : public BaseImage
{
public:
    struct ImageRef
    {
        BaseImage* image = nullptr; // not owned
        planar::Rectangle rect;     // in canvas pixels
    };

    CompositeImage(const stratum::String& name, const planar::Vector2& size);
    CompositeImage(const CompositeImage& other) = default;
    ~CompositeImage() override;

    CompositeImage* clone() const override;

    planar::Vector2 getSrcSize() const override;
    void setSrcSize(const planar::Vector2& value) override;
    float getSrcWidth() const override;
    void setSrcWidth(float value) override;
    float getSrcHeight() const override;
    void setSrcHeight(float value) override;

    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    // Not supported: logs a warning and draws nothing.
    void draw(harray<lumen::TexturedVertex> vertices, lumen::Color color) override;
    void draw(const planar::Rectangle& rect, lumen::Color color) override;

    // Parts are drawn in the order they were added, later ones on top. The caller keeps the parts free of
    // cycles (see wouldCycle): drawing follows them.
    void addImageRef(BaseImage* image, const planar::Rectangle& rect);
    // Whether this composite is the image or one of its parts, directly or through other composites: a reference
    // to it would make drawing recurse for ever.
    bool wouldCycle(const BaseImage* image) const;
    // The most images one draw of a composite may reach, each counted as often as it is drawn through the parts:
    // a frame or a panel draws a few tens, a tiled canvas some hundreds, while fourteen composites each showing the
    // one before four times would draw 4^13 quads in one frame.
    static constexpr int kMaxDrawnImages = 4096;
    // How many images that are not composites one draw reaches (a cycle counts as too many); counting stops past
    // kMaxDrawnImages, so the result is at most kMaxDrawnImages + 1. Each composite is walked once.
    int drawnImages() const;
    void clearImageRefs() { imageRefs.clear(); }
    // Drops the parts showing an image that is going; true when there was one.
    bool releaseImages(const ImagesGoing& going);
    const harray<ImageRef>& getImageRefs() const { return imageRefs; }
    bool isRestoreClipRects() const { return restoreClipRects; }
    void setRestoreClipRects(bool value) { restoreClipRects = value; }

protected:
    planar::Vector2 size;
    // Give each part its own clip rectangle back after drawing it clipped.
    bool restoreClipRects = true;
    harray<ImageRef> imageRefs;
};

// The rectangle of a dataset element: "rect" wins; else "position" or "x"/"y", and "size" or "w"/"h";
// absent values are 0. Malformed vector or rectangle texts throw stratum::_Exception.
planar::Rectangle readRectNode(stratxml::Node* node);

// a with its alpha multiplied by b's (both 0..255).
lumen::Color multiplyAlpha(const lumen::Color& a, const lumen::Color& b);

} // namespace lumenui
