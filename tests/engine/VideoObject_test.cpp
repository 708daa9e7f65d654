// The engine's video object in a scene over the recording device: "PlaybackDone" fires once per play, the script
// methods drive the clip's clock, a paused game holds the videos under its viewport, and the speed is its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "engine/objects/TarnVideoObject.h"
#include "engine/lua/LuaInterface.h"
#include "host/sys/Clock.h"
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

// Whether a video lies under a pausable object is answered at its first check and kept: one first asked under the
// scene holds through a pause after it was moved to the UI root, one first asked under the UI root plays on through a
// pause after it was moved under the scene.
TEST_F(VideoObjectTest, TheAnswerOfTheFirstCheckUnderAPausableObjectIsKept)
{
    TarnVideoObject* inScene = makeVideo();
    ASSERT_EQ(inScene->getParent(), tarn::activeScene->getRoot());
    EXPECT_FALSE(inScene->isHiddenForPlayback());

    game.write("data/ui/video/clip.ogv", greyClip(10));
    run("local v = object.create('tarn.VideoObject', 'reel', 'ui.root', {w = 64, h = 48}) "
        "object.setProperty(v, 'loop', '0') object.setProperty(v, 'video', 'clip')");
    auto* inUI = dynamic_cast<TarnVideoObject*>(ui->getChapter()->getObject("reel"));
    ASSERT_NE(inUI, nullptr);
    inUI->createClip(true);
    inUI->updateFrame();
    EXPECT_FALSE(inUI->isHiddenForPlayback());

    inScene->getParent()->removeChild(inScene);
    ui->getRootObject()->addChild(inScene);
    ui->getRootObject()->removeChild(inUI);
    tarn::activeScene->getRoot()->addChild(inUI);
    tarn::paused = true;
    EXPECT_TRUE(inScene->isHiddenForPlayback()) << "first asked under the scene";
    EXPECT_FALSE(inUI->isHiddenForPlayback()) << "first asked under the UI root";
    tarn::paused = false;
    EXPECT_FALSE(inScene->isHiddenForPlayback());
    EXPECT_FALSE(inUI->isHiddenForPlayback());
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

// The initial wait blocks the frame, so its timeout is bounded; text that is not a number waits not at all.
TEST_F(VideoObjectTest, TheInitialWaitsTimeoutIsBounded)
{
    TarnVideoObject* video = makeVideo();
    const struct
    {
        const char* set;
        const char* read;
    } cases[] = {{"2.5", "2.500000"}, {"30", "5.000000"}, {"1e30", "5.000000"}, {"-1", "0.000000"}, {"nan", "0.000000"}};
    for (const auto& c : cases)
    {
        video->setProperty("initial_precache_timeout", c.set);
        EXPECT_EQ(video->getProperty("initial_precache_timeout"), c.read) << c.set;
    }
}

// Counts the sleeps of the thread that made it, and sleeps as the system clock does.
class CountingClock : public host::sys::SystemClock
{
public:
    void sleep(std::uint32_t milliseconds) override
    {
        if (std::this_thread::get_id() == owner)
        {
            ++sleeps;
        }
        host::sys::SystemClock::sleep(milliseconds);
    }
    std::thread::id owner = std::this_thread::get_id();
    int sleeps = 0;
};

// A clip shorter than half its frame queue: creating its video waits for the decoder to reach the clip's end,
// not for the whole timeout (500 polls of 10 ms).
TEST_F(VideoObjectTest, CreatingAShortClipWaitsOnlyUntilItsEnd)
{
    game.write("data/chapters/intro/video/short.ogv", greyClip(3));
    run("local v = object.create('tarn.VideoObject', 'brief', nil, {w = 64, h = 48}) "
        "object.setProperty(v, 'loop', '0') object.setProperty(v, 'initial_precache_timeout', '5') "
        "object.setProperty(v, 'video', 'short')");
    auto* video = dynamic_cast<TarnVideoObject*>(chapter("intro")->getObject("brief"));
    ASSERT_NE(video, nullptr);
    // Static: a thread that fetched the clock just before it is put back may still call it.
    static CountingClock clock;
    clock.sleeps = 0;
    host::sys::setClock(&clock);
    video->createClip(true);
    host::sys::setClock(nullptr);
    ASSERT_NE(video->getClip(), nullptr);
    EXPECT_TRUE(video->getClip()->isEndOfFile());
    EXPECT_EQ(video->getClip()->getFrameQueue()->getReadyCount(), 3);
    EXPECT_LT(clock.sleeps, 500);
}

// A manual clock whose sleeps of a millisecond last two, as an overloaded machine's do; it counts the sleeps of the
// thread that made it.
class OversleepingClock : public host::sys::ManualClock
{
public:
    void sleep(std::uint32_t milliseconds) override
    {
        if (std::this_thread::get_id() == owner)
        {
            ++sleeps;
        }
        advance(2.0 * milliseconds);
    }
    std::thread::id owner = std::this_thread::get_id();
    int sleeps = 0;
};

// In lockstep an update waits for the clip's due frame at most the bound, measured by the clock and not by counting
// sleeps; a frame that did not come then is waited for no more, with one warning, instead of on every frame.
TEST_F(VideoObjectTest, ALockstepWaitThatRunsOutTakesTheClipOutOfLockstep)
{
    TarnVideoObject* video = makeVideo();
    OgvVideoClip* clip = video->getClip();
    ASSERT_NE(clip, nullptr);
    // The decoder cannot reach the clip while its lock is held: the seek asked for never completes.
    clip->getThreadAccessMutex().lock();
    clip->seek(0.2f);
    static OversleepingClock clock;
    clock.owner = std::this_thread::get_id();
    clock.sleeps = 0;
    tarn::test::LogCapture log;
    lumenvideo::setLockstep(true);
    host::sys::setClock(&clock);
    for (int frame = 0; frame < 5; ++frame)
    {
        ui->update(0.04f);
    }
    host::sys::setClock(nullptr);
    lumenvideo::setLockstep(false);
    clip->getThreadAccessMutex().unlock();
    EXPECT_EQ(clock.sleeps, static_cast<int>(lumenvideo::LOCKSTEP_WAIT_LIMIT * 1000.0f / 2.0f));
    EXPECT_EQ(log.count("was not decoded within 10 s; the clip is no longer waited for"), 1);
}

// The loading screen starts one video's clip at a time: one whose file is no clip counts as loaded and lets the
// next video start, instead of being picked again every frame while the others wait for the time limit.
TEST_F(VideoObjectTest, AVideoWhoseClipFailedDoesNotHoldTheOthersLoading)
{
    game.write("data/chapters/intro/video/broken.ogv", "no clip here");
    run("object.setProperty(object.create('tarn.VideoObject', 'a_broken', nil, {w = 64, h = 48}), 'video', 'broken') "
        "object.setProperty(object.create('tarn.VideoObject', 'b_good', nil, {w = 64, h = 48}), 'video', 'clip')");
    auto* broken = dynamic_cast<TarnVideoObject*>(chapter("intro")->getObject("a_broken"));
    auto* good = dynamic_cast<TarnVideoObject*>(chapter("intro")->getObject("b_good"));
    ASSERT_NE(broken, nullptr);
    ASSERT_NE(good, nullptr);
    int done = 0;
    int total = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        done = 0;
        total = 0;
        ui->countVideoProgress(false, done, total);
    }
    EXPECT_TRUE(broken->hasFailedClip());
    EXPECT_EQ(broken->getClip(), nullptr);
    EXPECT_NE(good->getClip(), nullptr);
    EXPECT_EQ(total, 6);
    EXPECT_GE(done, 3);
}

} // namespace
} // namespace tarn::test
