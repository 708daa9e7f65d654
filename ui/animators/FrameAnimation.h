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
    int getFirstFrame() const { return firstFrame; }
    void setFirstFrame(int value) { firstFrame = value; }
    int getFrameCount() const { return frameCount; }
    void setFrameCount(int value) { frameCount = value; }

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
