// lumenui::Animators::FrameAnimation: turns the animated value into the name of the image its image-box parent shows.
#pragma once

#include "ui/Animator.h"

namespace lumenui::Animators
{

// Shows base_name followed by first_frame + frame, the frame counted from 0 by the animated value; values
// past the last frame hold it (or return to the first with reset_on_expire) and negative values show the first.
class FrameAnimation : public Animator
{
public:
    explicit FrameAnimation(const stratum::String& name);
    FrameAnimation(const FrameAnimation& other);
    ~FrameAnimation() override;

    FrameAnimation* clone() const override;
    // On attachment the parent shows the current frame at once, whatever delay is left.
    void notifyEvent(const stratum::String& type, EventArgs* args) override;
    stratum::String getClassName() const override;
    // Also needs a base name and at least one frame.
    bool isAnimated() const override;
    harray<PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;

    static Animator* createInstance(const stratum::String& name);

    const stratum::String& getBaseName() const { return baseName; }
    void setBaseName(const stratum::String& value) { baseName = value; }
    // Frame numbers and counts are kept within these, so that no frame number overflows.
    static constexpr int MAX_FRAME_COUNT = 1000000;
    static constexpr int MAX_FIRST_FRAME = 1000000;
    int getFirstFrame() const { return firstFrame; }
    // Kept within -MAX_FIRST_FRAME..MAX_FIRST_FRAME.
    void setFirstFrame(int value);
    int getFrameCount() const { return frameCount; }
    // Kept within 0..MAX_FRAME_COUNT.
    void setFrameCount(int value);

protected:
    // The frame is not a value of the parent: reads give 0 and writes do nothing.
    float _getObjectValue() override;
    void _setObjectValue(float value) override;

    stratum::String baseName;
    int firstFrame = 0;
    int frameCount = 0;

private:
    void showFrame();
};

} // namespace lumenui::Animators
