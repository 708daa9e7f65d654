// lumenui::ProgressBar: an image box that fills its rectangle from one side by its progress; interactable, the
// player sets the progress by pressing and dragging on it.
#pragma once

#include "base/planar/Rectangle.h"
#include "ui/objects/ImageBox.h"
#include "ui/widgets/ProgressBase.h"

namespace lumenui
{

// The image box's image is a backdrop; the anti-progress image fills the rest from the opposite side and the
// mask is drawn over everything. Directions are keypad arrows: 2 down, 4 left, 6 right, 8 up.
class ProgressBar : public ImageBox, public ProgressBase
{
public:
    explicit ProgressBar(const stratum::String& name);
    ProgressBar(const ProgressBar& other);
    ~ProgressBar() override;

    ProgressBar* clone() const override;
    stratum::String getClassName() const override;
    Dataset* getDataset() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    // A held press keeps following the cursor.
    void update(float timeDelta) override;

    bool isStretching() const { return stretching; }
    int getDirection() const { return direction; }
    bool isInteractable() const { return interactable; }

    // The part of rect a fill of ratio grows into from the side the direction code names; other codes give rect.
    static planar::Rectangle _getPartialRect(const planar::Rectangle& rect, float ratio, int direction);

    static Object* createInstance(const stratum::String& name);

protected:
    harray<BaseImage*> _getUsedImages() override;
    bool _releaseImages(const ImagesGoing& going) override;
    void _draw() override;
    bool _onMouseDown(int keyCode) override;
    bool _onMouseUp(int keyCode) override;
    void _onMouseCancel(int keyCode) override;
    bool _onMouseMove() override;

    // Reads the progress from the cursor; fires SetProgressValue when it changed. Along an axis of no length
    // there is no position to read and the progress stays.
    void _updateInteractionProgress();

    bool stretching = false;
    int direction = 6;
    bool interactable = false;
    bool pushed = false;

private:
    void _drawPart(BaseImage* image, float ratio, int code, const planar::Rectangle& drawRect,
                   const lumen::Color& color);
};

} // namespace lumenui
