// lumenvideo::VideoObject: an image box showing a clip's latest frame, uploaded into two textures in turn, with an
// optional soundtrack the picture follows and the event "PlaybackDone" at the end.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "ui/objects/ImageBox.h"

class OgvVideoClip;

namespace vox
{
class Player;
class Sound;
} // namespace vox

namespace lumenui
{
class Image;
class Texture;
} // namespace lumenui

namespace lumenvideo
{

class VideoTimer;

class VideoObject : public lumenui::ImageBox
{
public:
    // The longest initial_precache_timeout, in seconds: creating a video blocks the frame for as long.
    static constexpr float kMaxInitialPrecacheTimeout = 5.0f;

    // Joins the live objects and makes the video manager when none exists.
    explicit VideoObject(const stratum::String& name);
    // Takes the video, looping, speed, blend and precache settings; no clip, no soundtrack.
    VideoObject(const VideoObject& other);
    ~VideoObject() override;

    static lumenui::Object* createInstance(const stratum::String& name);
    VideoObject* clone() const override;
    void notifyEvent(const stratum::String& type, lumenui::EventArgs* args) override;
    stratum::String getClassName() const override;
    harray<lumenui::PropertyDescription> getPropertyDescriptions() const override;
    stratum::String getProperty(const stratum::String& name) override;
    bool setProperty(const stratum::String& name, const stratum::String& value) override;
    void update(float timeDelta) override;

    // True when the clip's clock should stand still.
    virtual bool isHiddenForPlayback();

    // Replaces any clip by a new one of the current settings, with its textures and soundtrack. A clip that cannot
    // be opened or shown is logged as an error naming the file and the cause, once: the object stays empty and the
    // file is not tried again until "video" is set anew.
    void createClip(bool waitForInitialPrecache);
    void destroyClip();
    // The file of the "video" property: the dataset's video folder, ".ogv" added to a name without extension.
    stratum::String resolveVideoPath();
    // Uploads the due frame into the texture not on screen and shows it; restores lost textures first.
    void updateFrame();
    bool isPlaying();

    stratum::String getVideoName() const { return videoName; }
    OgvVideoClip* getClip() const { return clip; }
    // Whether the file of "video" was told as unusable: no clip is made of it until "video" is set anew.
    bool hasFailedClip() const { return !failedPath.empty(); }
    lumenui::Texture* getCurrentTexture() const { return currentTexture; }
    const harray<lumenui::Texture*>& getTextures() const { return textures; }
    vox::Player* getAudioPlayer() const { return audioPlayer; }
    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    int getAlphaPauseThreshold() const { return alphaPauseThreshold; }

protected:
    void _draw() override;
    // The library's rule for hiding, without any subclass's additions.
    bool isHiddenByVisibility();

    stratum::String videoName;
    bool useAlpha = false;
    bool loop = true;
    bool wasDone = false;
    OgvVideoClip* clip = nullptr;
    VideoTimer* timer = nullptr;
    int blendMode = 0;
    harray<lumenui::Texture*> textures;
    harray<lumenui::Image*> images;
    lumenui::Texture* currentTexture = nullptr;
    lumenui::Image* currentImage = nullptr;
    float speed = 1.0f;
    unsigned int lastFrameNumber = 0;
    bool seekedByTime = false;
    int alphaPauseThreshold = 0;
    float initialPrecacheFactor = 0.5f;
    float initialPrecacheTimeout = 0.5f;
    float syncOffset = 0.0f;
    stratum::String audioName;
    vox::Player* audioPlayer = nullptr;
    vox::Sound* audioSound = nullptr;
    // The resolved file that was reported as unusable, "" when none.
    stratum::String failedPath;
    // A wait in lockstep for the clip's due frame ran out: its updates wait no more.
    bool outOfLockstep = false;

private:
    // Whether the object will not be drawn this frame.
    bool isOffScreen() const;
    // The clip of the file through the manager; false, with the error logged, when it cannot be opened.
    bool openClip(const stratum::String& path);
    void createTextures(int outputWidth);
    // The initial wait until the precache factor of the queue is decoded (or the timeout passed).
    void waitForInitialFrames(const stratum::String& path);
    void createSoundtrack();
};

} // namespace lumenvideo
