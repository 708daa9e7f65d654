// lumenui::ProgressCircle: an image box that fills its rectangle by its progress as a pie sector growing around
// its centre.
#pragma once

#include "base/hcontainer.h"
#include "base/planar/Rectangle.h"
#include "platform/RenderSystem.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/ProgressBase.h"

namespace lumenui
{

// Direction codes: the start edge as a keypad arrow (6 right, 8 top, 4 left, 2 bottom) turning clockwise on the
// screen, times ten turning counter-clockwise. The anti-progress sector turns the other way from the same edge.
class ProgressCircle : public ImageBox, public ProgressBase
{
public:
    explicit ProgressCircle(const stratum::String& name);
    ProgressCircle(const ProgressCircle& other);
    ~ProgressCircle() override;

    ProgressCircle* clone() const override;
    stratum::String getClassName() const override;
    Dataset* getDataset() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;

    int getDirection() const { return direction; }

    // The sector of ratio as a triangle list fanning from the rectangle's centre; texture coordinates run from 0
    // to 1 across the rectangle.
    static harray<lumen::TexturedVertex> _calcVertices(const planar::Rectangle& rect, float ratio, int direction);
    // The same start edge turning the other way.
    static int reverseDirection(int direction);

    static Object* createInstance(const stratum::String& name);

protected:
    harray<BaseImage*> _getUsedImages() override;
    bool _releaseImages(const ImagesGoing& going) override;
    void _draw() override;

    int direction = 6;

private:
    void _drawSector(BaseImage* image, float ratio, int code, const planar::Rectangle& drawRect,
                     const lumen::Color& color);
};

} // namespace lumenui
