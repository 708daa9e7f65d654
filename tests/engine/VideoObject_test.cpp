// The engine's video object in a scene over the recording device: "PlaybackDone" fires once per play, the script
// methods drive the clip's clock, a paused game holds the videos under its viewport, and the speed is its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/objects/TarnVideoObject.h"
#include "engine/lua/LuaInterface.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "tests/engine/VideoClips.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"
#include "video/OgvFrameQueue.h"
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
            "object.assignEvent(v, 'PlaybackDone', function() _G.done = (_G.done or 0) + 1 end)");
        auto* video = dynamic_cast<TarnVideoObject*>(chapter("intro")->getObject("film"));
        EXPECT_NE(video, nullptr);
        video->createClip(true);
        video->updateFrame();
        return video;
    }

    // Plays frames of 40 ms (one frame of the clip each) until the clip's decoder has caught up.
    void play(TarnVideoObject* video, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (video->getClip()->getFrameQueue()->getReadyCount() < 2 && !video->getClip()->isEndOfFile())
            {
                video->getClip()->waitForCache(0.25f, 0.5f);
            }
            ui->update(0.04f);
            video->updateFrame();
        }
    }

    int doneCount() { return run("return _G.done or 0").toInt(); }

    RecordingRenderer renderer;
};

TEST_F(VideoObjectTest, PlaybackDoneFiresOncePerPlay)
{
    TarnVideoObject* video = makeVideo();
    play(video, 14);
    ui->update(0.0f);
    EXPECT_EQ(doneCount(), 1);
    play(video, 5);
    EXPECT_EQ(doneCount(), 1) << "a finished video reports its end once";

    EXPECT_EQ(run("local v = object.getObject('film'); v:stop(); v:play(); return 'again'"), "again");
    play(video, 14);
    ui->update(0.0f);
    EXPECT_EQ(doneCount(), 2);
}

TEST_F(VideoObjectTest, ScriptMethodsDriveTheClockAndCheckTheClass)
{
    TarnVideoObject* video = makeVideo();
    EXPECT_EQ(errorOf("object.VideoObject.pause", "'film'"), "");
    EXPECT_TRUE(video->getClip()->getTimer()->isPaused());
    EXPECT_EQ(errorOf("object.VideoObject.play", "'film'"), "");
    EXPECT_FALSE(video->getClip()->getTimer()->isPaused());
    ui->update(0.2f);
    ASSERT_GT(video->getClip()->getTimer()->getTime(), 0.1f);
    EXPECT_EQ(run("local v = object.getObject('film'); v:stop(); return 'stopped'"), "stopped");
    EXPECT_TRUE(video->getClip()->getTimer()->isPaused());
    video->getClip()->waitForCache(0.25f, 1.0f);
    EXPECT_LT(video->getClip()->getTimer()->getTime(), 0.01f) << "a stopped clip starts again from the first frame";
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

// The answer is the video's place now: one updated while outside the scene and attached under it later holds
// while the game is paused, and plays again once it is moved out.
TEST_F(VideoObjectTest, AVideoAttachedUnderAPausedSceneAfterItsFirstUpdateStaysStill)
{
    TarnVideoObject* video = makeVideo();
    if (video->getParent() != nullptr)
    {
        video->getParent()->removeChild(video);
    }
    video->update(0.04f);
    tarn::paused = true;
    EXPECT_FALSE(video->isHiddenForPlayback()) << "outside the scene a paused game does not hold it";
    tarn::activeScene->getRoot()->addChild(video);
    const float before = video->getClip()->getTimer()->getTime();
    for (int i = 0; i < 3; ++i)
    {
        video->update(0.1f);
    }
    EXPECT_TRUE(video->isHiddenForPlayback());
    EXPECT_FLOAT_EQ(video->getClip()->getTimer()->getTime(), before);
    tarn::activeScene->getRoot()->removeChild(video);
    video->update(0.1f);
    tarn::paused = false;
    EXPECT_GT(video->getClip()->getTimer()->getTime(), before);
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
