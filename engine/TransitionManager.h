// TransitionManager: carries out a scene switch (leave, unload and load chapters, activate) and covers the screen
// while it does; Transitions::Immediate switches at once, Transitions::Fade through black.
#pragma once

#include "base/hstring.h"
#include "engine/objects/ObjectWatch.h"

namespace lumenui
{
class ImageBox;
}

class TransitionManager
{
public:
    TransitionManager();
    virtual ~TransitionManager();
    TransitionManager(const TransitionManager&) = delete;
    TransitionManager& operator=(const TransitionManager&) = delete;

    // data is handed through for transitions that need it; none of the engine's reads it.
    virtual void start(const stratum::String& sceneName, float duration, const stratum::String& data);
    // True while the transition still runs.
    virtual bool update(float timeDelta);
    virtual void reserved() = 0;
    // The new scene has finished loading.
    virtual void onSceneLoaded();

    // The switch proper, to the scene in target ("<chapter>.<scene>"). When the target chapter fails to load, the
    // game goes back to the scene it left (its chapter loaded again) before the failure propagates.
    void performSwitch();
    // True while a switch is performed (its handlers run); tarn::switchScene refuses another meanwhile.
    static bool isSwitching();
    // The target of that switch, "<chapter>.<scene>".
    static const stratum::String& getSwitchingTarget();

    const stratum::String& getTarget() const { return target; }
    float getDuration() const { return duration; }
    float getElapsed() const { return elapsed; }

protected:
    stratum::String target;
    float duration = 0.0f;
    float elapsed = 0.0f;
    bool firstUpdate = false;
};

namespace Transitions
{

class Immediate : public TransitionManager
{
public:
    void start(const stratum::String& sceneName, float duration, const stratum::String& data) override;
    bool update(float timeDelta) override;
    void reserved() override;
};

class Fade : public TransitionManager
{
public:
    void start(const stratum::String& sceneName, float duration, const stratum::String& data) override;
    bool update(float timeDelta) override;
    void reserved() override;
    void onSceneLoaded() override;

    bool hasSwitched() const { return switched; }
    float getAlpha() const { return alpha; }
    lumenui::ImageBox* getOverlay() const { return overlay.get(); }

protected:
    void removeOverlay();
    // performSwitch; a failure removes the overlay before it propagates.
    void switchUncovered();

    bool switched = false;
    float halfTime = 0.0f;
    float alpha = 0.0f;
    float direction = 0.0f;
    // Null once it goes: another Fade replaces it by name, or a script or an unload takes it.
    Watched<lumenui::ImageBox> overlay;
};

} // namespace Transitions
