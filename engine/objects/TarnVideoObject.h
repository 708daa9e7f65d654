// TarnVideoObject: the engine's video object ("tarn.VideoObject"): it holds playback while the game is paused
// under a PausableObject, keeps its own speed and plays videos with sound at the debug overlay's time factor.
#pragma once

#include "video/ui/VideoObject.h"

class TarnVideoObject : public lumenvideo::VideoObject
{
public:
    explicit TarnVideoObject(const stratum::String& name);
    TarnVideoObject(const TarnVideoObject& other);
    ~TarnVideoObject() override;

    static lumenui::Object* createInstance(const stratum::String& name);
    TarnVideoObject* clone() const override;
    stratum::String getClassName() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;
    bool isHiddenForPlayback() override;

    // The overlay's factor for videos with sound; 1 without an overlay.
    static float debugTimeFactor();

private:
    enum class Known
    {
        Unknown,
        No,
        Yes
    };
    // Whether a PausableObject is among the ancestors, decided at the first check (normally the first update in
    // the tree) and kept, by copies too: a video moved later keeps the answer of its first place.
    Known underPausable = Known::Unknown;

    float ownSpeed = 1.0f;

    // The speed the clip plays at: the own speed, scaled by the debug factor for videos with sound.
    float playbackSpeed() const;
};
