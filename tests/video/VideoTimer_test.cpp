// The clock that makes a clip's picture follow its soundtrack: the tick-count step cap, the smooth catch-up after
// the sound position jumps, the clock after the sound has ended, the branch for a game without sound, and lockstep.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/sys/Clock.h"
#include "tests/video/VideoTestSupport.h"
#include "video/Theora/OgvVideoClip_Theora.h"
#include "video/ui/VideoTimer.h"
#include "video/ui/lumenvideo.h"

namespace tarn::test
{
namespace
{

// A player the test moves by hand; the clock starts it on its first running update.
class ScriptedTimer : public lumenvideo::AudioVideoTimer
{
public:
    explicit ScriptedTimer(bool audioDisabled = false, float syncOffset = 0.0f)
        : AudioVideoTimer(nullptr, nullptr, syncOffset, audioDisabled)
    {
    }

    bool playing = false;
    bool playerPaused = false;
    float position = 0.0f;
    int starts = 0;
    int pauses = 0;
    int resumes = 0;

protected:
    PlayerState readPlayer() override
    {
        PlayerState state;
        state.playing = playing;
        state.paused = playerPaused;
        return state;
    }
    float playerPosition() override { return position; }
    void startPlayer() override
    {
        ++starts;
        playing = true;
    }
    void resumePlayer() override
    {
        ++resumes;
        playerPaused = false;
        playing = true;
    }
    void pausePlayer() override
    {
        ++pauses;
        playerPaused = true;
        playing = false;
    }
};

class AudioVideoTimerTest : public ::testing::Test
{
protected:
    void SetUp() override { host::sys::setClock(&clock); }
    void TearDown() override { host::sys::setClock(nullptr); }

    // One frame of the given length: the tick count and the game's step move together.
    void frame(ScriptedTimer& timer, float seconds)
    {
        clock.advance(seconds * 1000.0);
        timer.update(seconds);
    }

    // Starts the sound and plays it in steps of 50 ms up to the position.
    void playTo(ScriptedTimer& timer, float position)
    {
        frame(timer, 0.05f);
        while (timer.position < position - 1e-4f)
        {
            timer.position = std::min(timer.position + 0.05f, position);
            frame(timer, 0.05f);
        }
    }

    host::sys::ManualClock clock{1000.0};
};

TEST_F(AudioVideoTimerTest, StartsThePlayerOnceAndFollowsItsPosition)
{
    ScriptedTimer timer;
    frame(timer, 1.0f / 60.0f);
    EXPECT_EQ(timer.starts, 1);
    playTo(timer, 0.55f);
    EXPECT_EQ(timer.starts, 1);
    EXPECT_FLOAT_EQ(timer.getTime(), 0.55f);
}

TEST_F(AudioVideoTimerTest, AStalledSoundAdvancesThePictureByATenthOfASecondAtMost)
{
    ScriptedTimer timer;
    playTo(timer, 1.0f);
    ASSERT_NEAR(timer.getTime(), 1.0f, 1e-4f);
    // A frame that took 500 ms while the sound did not move.
    frame(timer, 0.5f);
    EXPECT_NEAR(timer.getTime(), 1.1f, 1e-4f);
}

TEST_F(AudioVideoTimerTest, AJumpOfTheSoundIsCaughtUpOverAboutOneSecond)
{
    ScriptedTimer timer;
    playTo(timer, 2.0f);
    // The sound holds still for 50 ms: the picture runs on to 2.05 s.
    frame(timer, 0.05f);
    ASSERT_NEAR(timer.getSyncTime(), 2.05f, 1e-4f);

    timer.position = 3.0f;
    frame(timer, 0.05f);
    EXPECT_LT(timer.getTime(), 2.2f) << "the picture does not jump";
    EXPECT_NEAR(timer.getSyncDiff(), 0.95f * 0.95f, 1e-4f) << "a twentieth of the gap taken";
    // The sound stands still while its buffer plays; the picture extrapolates and absorbs the gap.
    int frames = 0;
    while (timer.getSyncDiff() > 0.0f && frames < 100)
    {
        frame(timer, 0.05f);
        ++frames;
    }
    EXPECT_GE(frames, 18) << "about one second in steps of 50 ms";
    EXPECT_LE(frames, 20);
    EXPECT_NEAR(timer.getTime(), 2.05f + 0.95f + frames * 0.05f, 1e-3f);
}

TEST_F(AudioVideoTimerTest, ASyncOffsetShowsTheFrameBeforeTheSoundPosition)
{
    ScriptedTimer timer(false, 0.2f);
    playTo(timer, 1.5f);
    EXPECT_NEAR(timer.getTime(), 1.3f, 1e-4f);
}

TEST_F(AudioVideoTimerTest, AfterTheSoundEndsTheClockKeepsRealTime)
{
    ScriptedTimer timer;
    playTo(timer, 2.0f);
    ASSERT_NEAR(timer.getTime(), 2.0f, 1e-4f);
    timer.playing = false;
    for (int i = 0; i < 60; ++i)
    {
        frame(timer, 1.0f / 60.0f);
    }
    EXPECT_NEAR(timer.getTime(), 3.0f, 1e-3f) << "one second of frames moves the clock one second, not two";
}

TEST_F(AudioVideoTimerTest, HidingPausesThePlayerAndShowingResumesIt)
{
    ScriptedTimer timer;
    playTo(timer, 1.0f);
    timer.pause();
    frame(timer, 0.05f);
    EXPECT_EQ(timer.pauses, 1);
    frame(timer, 0.5f);
    EXPECT_EQ(timer.pauses, 1) << "a paused player is not paused again";
    EXPECT_NEAR(timer.getTime(), 1.0f, 1e-4f);
    timer.play();
    frame(timer, 0.05f);
    EXPECT_EQ(timer.resumes, 1);
    EXPECT_EQ(timer.starts, 1);
}

// A clip longer than its sound (a looping clip whose sound played once) pauses with its sound already over: the
// player, which would warn that it is not playing, is left alone, and showing the clip again does not resume it.
TEST_F(AudioVideoTimerTest, PausingAfterTheSoundHasEndedLeavesThePlayerAlone)
{
    ScriptedTimer timer;
    playTo(timer, 2.0f);
    timer.playing = false;
    frame(timer, 0.05f);
    timer.pause();
    frame(timer, 0.05f);
    EXPECT_EQ(timer.pauses, 0);
    timer.play();
    frame(timer, 0.05f);
    EXPECT_EQ(timer.resumes, 0);
    EXPECT_EQ(timer.starts, 1);
}

TEST_F(AudioVideoTimerTest, WithoutSoundTheClockRunsOnTheGameStepAlone)
{
    ScriptedTimer timer(true, 0.25f);
    timer.setSpeed(3.0f);
    timer.pause();
    for (int i = 0; i < 10; ++i)
    {
        frame(timer, 0.1f);
    }
    EXPECT_NEAR(timer.getTime(), 0.75f, 1e-5f) << "pause and speed do not apply";
    EXPECT_EQ(timer.starts, 0);
}

// Lockstep on for one test.
struct Lockstep
{
    Lockstep() { lumenvideo::setLockstep(true); }
    ~Lockstep() { lumenvideo::setLockstep(false); }
    Lockstep(const Lockstep&) = delete;
    Lockstep& operator=(const Lockstep&) = delete;
};

// In lockstep the picture follows the game's steps, at the clip's speed, whatever the sound and the real time do;
// the player is still started, paused and resumed with the clip. Without sound, the steps count only while running.
TEST_F(AudioVideoTimerTest, InLockstepThePictureFollowsTheGameStepsAndTheSoundStillPlays)
{
    const Lockstep lockstep;
    ScriptedTimer timer(false, 0.25f);
    timer.setSpeed(2.0f);
    for (int i = 0; i < 10; ++i)
    {
        // The sound runs ahead for a while, then stalls; real time runs three times the game's.
        timer.position += i < 5 ? 0.3f : 0.0f;
        clock.advance(300.0);
        timer.update(0.1f);
    }
    EXPECT_NEAR(timer.getTime(), 2.0f, 1e-5f);
    EXPECT_EQ(timer.starts, 1);
    timer.pause();
    frame(timer, 0.1f);
    EXPECT_EQ(timer.pauses, 1);
    EXPECT_NEAR(timer.getTime(), 2.0f, 1e-5f);
    timer.play();
    frame(timer, 0.1f);
    EXPECT_EQ(timer.resumes, 1);
    EXPECT_NEAR(timer.getTime(), 2.2f, 1e-5f);

    ScriptedTimer muted(true, 0.25f);
    frame(muted, 0.1f);
    muted.pause();
    frame(muted, 0.1f);
    EXPECT_NEAR(muted.getTime(), 0.1f, 1e-5f);
    EXPECT_EQ(muted.starts, 0);
}

// A looping clip (1.2 s) on the clock: whether its sound ends before the picture and the device still reports it
// playing while it drains, lasts longer than a pass, or the game has no sound, the picture starts each new pass
// where the last one ended, a frame's step at a time, for as long as the clip shows.
TEST_F(AudioVideoTimerTest, ALoopingClipsPictureRunsThroughItsPassesAFrameAtATime)
{
    tarn::test::ClipSpec spec;
    spec.width = 60;
    spec.height = 44;
    spec.frames = 30;
    const tarn::test::Bytes bytes = tarn::test::encodeClip(spec);
    const struct
    {
        const char* what;
        bool audioDisabled;
        float soundLength;
        float drain;
    } cases[] = {
        {"a sound shorter than a pass, drained for half a second", false, 0.8f, 0.5f},
        {"a sound as long as a pass, drained for a second", false, 1.2f, 1.0f},
        {"a sound of three passes", false, 3.6f, 0.2f},
        {"no sound", true, 0.0f, 0.0f},
    };
    constexpr float step = 0.04f;
    constexpr int frames = 250;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedTimer timer(c.audioDisabled);
        auto clip = tarn::test::loadClip(bytes, TH_GREY, 2);
        ASSERT_NEAR(clip->getDuration(), 1.2f, 1e-5f);
        clip->setTimer(&timer);
        clip->setAutoRestart(true);
        clip->rewind();
        float heard = 0.0f;
        float shown = 0.0f;
        float longestStep = 0.0f;
        for (int i = 0; i < frames; ++i)
        {
            // The sound runs in real time from its start to its end, where it holds while the device drains it.
            if (timer.starts > 0)
            {
                heard += step;
                timer.position = std::min(heard, c.soundLength);
                timer.playing = heard < c.soundLength + c.drain;
            }
            clock.advance(step * 1000.0);
            clip->update(step);
            const float now = clip->getTimer()->getTime() + clip->getPlaybackIteration() * clip->getDuration();
            EXPECT_GE(now, shown) << "frame " << i;
            longestStep = std::max(longestStep, now - shown);
            shown = now;
        }
        EXPECT_LE(longestStep, 2.5f * step) << "the picture leapt ahead";
        EXPECT_NEAR(shown, frames * step, 0.15f);
        EXPECT_NEAR(clip->getPlaybackIteration(), static_cast<int>(frames * step / 1.2f), 1);
        clip->setTimer(nullptr);
    }
}

} // namespace
} // namespace tarn::test
