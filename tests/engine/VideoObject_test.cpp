// The engine's video object in a scene over the recording device: frames reach its textures, "PlaybackDone" fires
// once per play, a lost device gets its textures back with the frame on screen, the script methods drive the
// clip's clock, and a paused game holds the videos under its viewport.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/objects/TarnVideoObject.h"
#include "engine/lua/LuaInterface.h"
#include "host/gfx/Faults.h"
#include "platform/Texture.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "tests/engine/VideoClips.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoClip.h"
#include "video/ui/lumenvideo.h"

namespace tarn::test
{
namespace
{

class VideoObjectTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        game.write("data/chapters/intro/video/clip.ogv", greyClip(10));
        game.write("data/chapters/intro/scenes/hall.scene",
                   "done = 0\nfunction onDone() done = done + 1 end\n");
        start();
    }

    void registerObjectTypes() override
    {
        lumenvideo::init(2);
        lumenui::unregisterObjectFactory("lumenvideo.VideoObject");
        lumenui::registerObjectFactory("tarn.VideoObject", &TarnVideoObject::createInstance);
    }

    void TearDown() override
    {
        lumenvideo::destroy();
        GameFixture::TearDown();
    }

    // A video object in the intro chapter, its clip made and its first frame uploaded.
    TarnVideoObject* makeVideo(const char* extra = "")
    {
        run(stratum::String("local v = object.create('tarn.VideoObject', 'film', nil, {w = 64, h = 48}); ") +
            "object.setProperty(v, 'loop', '0'); " + extra + " object.setProperty(v, 'video', 'clip'); "
            "object.registerEvent(v, 'PlaybackDone', 'onDone()')");
        auto* video = dynamic_cast<TarnVideoObject*>(chapter("intro")->getObject("film"));
        EXPECT_NE(video, nullptr);
        video->createClip(true);
        video->updateFrame();
        return video;
    }

    // The grey of the middle pixel of the texture on screen; -1 when it cannot be read.
    static int shownGrey(TarnVideoObject* video)
    {
        lumen::Texture* texture = video->getCurrentTexture()->getTexture();
        lumen::Texture::Lock lock = texture->tryLockSystem(32, 24, 1, 1);
        if (lock.failed || lock.data == nullptr)
        {
            return -1;
        }
        const int grey = lock.data[1];
        texture->unlockSystem(lock, false);
        return grey;
    }

    // Plays frames of 40 ms (one frame of the clip each) until the clip's decoder has caught up.
    void play(TarnVideoObject* video, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            video->getClip()->waitForCache(1.0f, 0.2f);
            ui->update(0.04f);
            video->updateFrame();
        }
    }

    int doneCount() { return run("return done").toInt(); }

    static bool logged(const char* text)
    {
        for (const stratum::String& line : LogRecorder::lines())
        {
            if (line.contains(text))
            {
                return true;
            }
        }
        return false;
    }

    RecordingRenderer renderer;
};

TEST_F(VideoObjectTest, DecodedFramesReachTheTextureOnScreen)
{
    TarnVideoObject* video = makeVideo();
    ASSERT_NE(video->getClip(), nullptr);
    EXPECT_NEAR(shownGrey(video), greyOf(greyLuma(0)), 3);
    lumenui::Texture* first = video->getCurrentTexture();
    play(video, 3);
    EXPECT_NEAR(shownGrey(video), greyOf(greyLuma(3)), 3);
    EXPECT_EQ(video->getTextures().size(), 2);
    EXPECT_NE(video->getCurrentTexture(), first) << "the frames alternate between the two textures";
}

TEST_F(VideoObjectTest, PlaybackDoneFiresOncePerPlay)
{
    TarnVideoObject* video = makeVideo();
    play(video, 14);
    ui->update(0.0f);
    EXPECT_EQ(doneCount(), 1);
    play(video, 5);
    EXPECT_EQ(doneCount(), 1) << "a finished video reports its end once";

    EXPECT_EQ(run("local v = object.getObject('film'); v:stop(); v:play(); return 'again'"), "again");
    play(video, 2);
    EXPECT_LT(shownGrey(video), greyOf(greyLuma(4))) << "stop and play start again from the first frame";
    play(video, 14);
    ui->update(0.0f);
    EXPECT_EQ(doneCount(), 2);
}

TEST_F(VideoObjectTest, ALostDeviceGetsTheTexturesBackWithTheFrameOnScreen)
{
    TarnVideoObject* video = makeVideo();
    play(video, 2);
    const int before = shownGrey(video);
    ASSERT_GT(before, 0);
    video->getClip()->getTimer()->pause();
    renderer.setup->faults->add(host::gfx::Op::Present, host::gfx::Result::DeviceLost);
    lumen::mainRenderSystem->presentFrame();
    ASSERT_FALSE(video->getCurrentTexture()->getTexture()->isLoaded());

    LogRecorder::lines().clear();
    video->updateFrame();
    EXPECT_TRUE(video->getCurrentTexture()->getTexture()->isLoaded());
    EXPECT_NEAR(shownGrey(video), before, 3) << "the restored texture shows the same picture";
    EXPECT_TRUE(logged("clip: Textures unloaded, reloading"));
    EXPECT_TRUE(logged("clip: Successfully uploaded video frame to restored texture."));
}

TEST_F(VideoObjectTest, ScriptMethodsDriveTheClockAndCheckTheClass)
{
    TarnVideoObject* video = makeVideo();
    EXPECT_EQ(errorOf("object.VideoObject.pause", "'film'"), "");
    EXPECT_EQ(video->getProperty("state"), "paused");
    EXPECT_EQ(errorOf("object.VideoObject.play", "'film'"), "");
    EXPECT_EQ(video->getProperty("state"), "playing");
    EXPECT_TRUE(errorOf("object.VideoObject.play", "'door'")
                    .contains("LuaCppFunction: Class mismatch, object class is 'ImageBox'"));
    run("object.create('tarn.VideoObject', 'empty', nil, {})");
    EXPECT_EQ(errorOf("object.VideoObject.stop", "'empty'"), "") << "without a clip nothing happens";
}

TEST_F(VideoObjectTest, APausedGameHoldsVideosUnderItsViewportOnly)
{
    TarnVideoObject* inScene = makeVideo();
    if (inScene->getParent() != nullptr)
    {
        inScene->getParent()->removeChild(inScene);
    }
    tarn::activeScene->getRoot()->addChild(inScene);
    ASSERT_TRUE(inScene->isPlaying());
    tarn::paused = true;
    EXPECT_TRUE(inScene->isHiddenForPlayback());
    EXPECT_EQ(inScene->getProperty("state"), "paused");
    tarn::paused = false;
    EXPECT_FALSE(inScene->isHiddenForPlayback());
}

TEST_F(VideoObjectTest, SpeedIsKeptAsSetAndCopiedWithTheObject)
{
    TarnVideoObject* video = makeVideo();
    video->setProperty("speed", "1.5");
    EXPECT_EQ(video->getProperty("speed"), "1.500000");
    EXPECT_FLOAT_EQ(video->getClip()->getTimer()->getSpeed(), 1.5f);
    video->setProperty("speed", "fast");
    EXPECT_EQ(video->getProperty("speed"), "0.000000");
    video->setProperty("speed", "0.5");
    const std::unique_ptr<TarnVideoObject> copy(video->clone());
    EXPECT_EQ(copy->getProperty("speed"), "0.500000");
    EXPECT_EQ(copy->getClip(), nullptr);
    EXPECT_EQ(copy->getProperty("video"), "clip");
}

} // namespace
} // namespace tarn::test
