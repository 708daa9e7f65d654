// Players on the DirectSound back-end and the manual output: exact samples through play, pause, stop and fades.
#include "VoxTestSupport.h"

#include "audio/Buffer.h"
#include "audio/Category.h"
#include "audio/DirectSound_Player.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "host/sound/Buffer.h"

#include <cmath>

using namespace voxtest;

namespace
{
class PlayerTest : public VoxTest
{
protected:
    vox::AudioManager* manager = nullptr;
    std::vector<int16_t> samples = ramp(44100 * 2); // one second of stereo

    void SetUp() override
    {
        VoxTest::SetUp();
        manager = directSound();
        manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
        write("s.wav", wav(2, 44100, samples));
        manager->createSound("s.wav", "sfx", "");
    }

    // Makes a new player on each call. The cast gives access to the sound buffer, and holds
    // because the manager is the DirectSound one.
    vox::DirectSound_Player* make() { return static_cast<vox::DirectSound_Player*>(manager->createPlayer("s")); }

    // Takes frames and doubles them into positions in the interleaved samples, as the expected
    // output of play().
    std::vector<int16_t> slice(size_t startFrame, size_t frames) const
    {
        return std::vector<int16_t>(samples.begin() + static_cast<long>(startFrame * 2),
                                    samples.begin() + static_cast<long>((startFrame + frames) * 2));
    }
};
} // namespace

TEST_F(PlayerTest, RampAtFullVolumeComesOutSampleForSampleAndEnds)
{
    vox::Player* player = make();
    player->play(0.0f, false);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(0, player->_getSamplePosition());
    // Exactly the sound's length is pulled, so the player must have ended by itself when the next
    // check runs.
    EXPECT_EQ(samples, play(44100));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(std::vector<int16_t>(20, 0), output->pull(10));
}

TEST_F(PlayerTest, LoopingWrapsSampleForSample)
{
    vox::Player* player = make();
    player->play(0.0f, true);
    play(44000);
    // Starting at frame 44000, the next 200 frames are the last 100 of the sound followed by its
    // first 100.
    std::vector<int16_t> expected = slice(44000, 100);
    std::vector<int16_t> head = slice(0, 100);
    expected.insert(expected.end(), head.begin(), head.end());
    EXPECT_EQ(expected, play(200));
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(PlayerTest, PauseKeepsThePositionAndTheLooping)
{
    vox::Player* player = make();
    player->play(0.0f, true);
    play(1000);
    player->pause(0.0f);
    EXPECT_TRUE(player->isPaused());
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(std::vector<int16_t>(200, 0), play(100));
    player->play(0.0f, false); // a paused player keeps the looping it had
    EXPECT_TRUE(player->isLooping());
    EXPECT_EQ(slice(1000, 100), play(100));
    // 1000 frames before the pause and 100 after it; the 100 silent ones between do not count.
    EXPECT_NEAR(1100.0f / 44100.0f, player->getTimePosition(), 1e-6);
}

TEST_F(PlayerTest, StopThenPlayStartsFromTheBeginning)
{
    vox::Player* player = make();
    player->play(0.0f, false);
    play(1000);
    player->stop(0.0f);
    EXPECT_FALSE(player->isPaused());
    EXPECT_EQ(0u, player->getSamplePosition());
    player->play(0.0f, false);
    EXPECT_EQ(slice(0, 100), play(100));
}

TEST_F(PlayerTest, FadeInRisesByTheStepAndEndsAtFullVolume)
{
    auto* player = make();
    player->play(2.0f, true);
    EXPECT_FLOAT_EQ(0.0f, player->getFadeLevel());
    // A fade-in starts at level 0, so the device begins at the lowest volume rather than with a
    // burst at full gain.
    EXPECT_EQ(-10000, player->getSoundBuffer()->volume());
    step(0.01f);
    // One step of 0.01 s in a fade of 2 s raises the level by 0.01 / 2 = 0.005.
    EXPECT_FLOAT_EQ(0.005f, player->getFadeLevel());
    EXPECT_EQ(vox::DirectSound_Player::volumeOf(0.005f), player->getSoundBuffer()->volume());
    int steps = 1;
    // The bound of 1000 keeps a fade that does not end from hanging the test.
    while (player->isFadingIn() && steps < 1000)
    {
        step(0.01f);
        ++steps;
    }
    // 2 s in steps of 0.01 s are 200 steps; adding floats may shift the end by one.
    EXPECT_NEAR(200, steps, 1);
    EXPECT_FLOAT_EQ(1.0f, player->getFadeLevel());
    EXPECT_EQ(0, player->getSoundBuffer()->volume());
}

TEST_F(PlayerTest, StopWithFadeFadesOutAndCanFadeBackIn)
{
    auto* player = make();
    player->play(0.0f, true);
    player->stop(1.0f);
    // For callers the player has stopped as soon as the fade-out begins, while the device goes on
    // until the level reaches zero.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->_systemIsPlaying());
    for (int i = 0; i < 50; ++i)
    {
        step(0.01f);
    }
    // 50 steps of 0.01 s are half of the 1 s fade.
    EXPECT_NEAR(0.5f, player->getFadeLevel(), 1e-4);
    EXPECT_EQ(vox::DirectSound_Player::volumeOf(player->getFadeLevel()), player->getSoundBuffer()->volume());
    // The cursor is read just before play and compared just after, so a restart from the beginning
    // would show.
    const unsigned int cursor = player->getSoundBuffer()->playCursor();
    player->play(1.0f, true); // back in from the current level, without restarting
    EXPECT_TRUE(player->isFadingIn());
    EXPECT_NEAR(0.5f, player->getFadeLevel(), 1e-4);
    EXPECT_EQ(cursor, player->getSoundBuffer()->playCursor());
    // The half level left needs about 50 steps; 60 leave room for rounding. The same margin serves
    // the 0.5 s fade-out below.
    for (int i = 0; i < 60; ++i)
    {
        step(0.01f);
    }
    EXPECT_FLOAT_EQ(1.0f, player->getFadeLevel());
    player->stop(0.5f);
    for (int i = 0; i < 60; ++i)
    {
        step(0.01f);
    }
    EXPECT_FALSE(player->_systemIsPlaying());
    EXPECT_EQ(std::vector<int16_t>(20, 0), output->pull(10));
}

TEST_F(PlayerTest, PauseWithFadeKeepsThePosition)
{
    auto* player = make();
    player->play(0.0f, false);
    player->pause(0.1f);
    EXPECT_FALSE(player->isPaused()); // still fading
    // 12 * 441 frames are 0.12 s, a little longer than the fade of 0.1 s, so the pause has taken
    // effect by the end.
    play(441 * 12);
    EXPECT_TRUE(player->isPaused());
    const unsigned int position = player->getSamplePosition();
    // The sound keeps advancing while it fades, so the position must be beyond nine 0.01 s steps,
    // 3969 frames. The exact frame is then read back and playback must go on from there.
    EXPECT_GT(position, 441u * 9);
    player->play(0.0f, false);
    EXPECT_EQ(slice(position, 50), play(50));
}

TEST_F(PlayerTest, PausingAStoppedPlayerWarns)
{
    vox::Player* player = make();
    player->pause(0.0f);
    EXPECT_TRUE(log->contains("WARNING: Player cannot be paused, it's not playing: s"));
    EXPECT_FALSE(player->isPaused());
}

TEST_F(PlayerTest, GainAndPitchAreClamped)
{
    vox::Player* player = make();
    struct Case
    {
        float asked, gain, pitch;
    };
    // Gain is held within 0 to 1 and pitch within 0.01 to 100, so a pitch of zero cannot stop the
    // sound in place.
    const Case cases[] = {{-1.0f, 0.0f, 0.01f}, {0.0f, 0.0f, 0.01f}, {0.5f, 0.5f, 0.5f}, {1000.0f, 1.0f, 100.0f}};
    for (const Case& c : cases)
    {
        player->setGain(c.asked);
        player->setPitch(c.asked);
        EXPECT_FLOAT_EQ(c.gain, player->getGain());
        EXPECT_FLOAT_EQ(c.pitch, player->getPitch());
    }
}

TEST_F(PlayerTest, GainCategoryGainAndPitchReachTheDevice)
{
    auto* player = make();
    player->play(0.0f, true);
    struct Case
    {
        float gain, category;
        int volume;
    };
    // Player and category gain are multiplied: 0.5 * 0.5 = 0.25 gives 2500 * log10(0.25), cut to
    // -1505. A category gain of 1.5 does not lift the volume above 0.
    const Case cases[] = {{0.5f, 1.0f, -752},   {0.1f, 1.0f, -2500}, {0.0f, 1.0f, -10000},
                          {1.0f, 0.0f, -10000}, {1.0f, 1.5f, 0},     {0.5f, 0.5f, -1505}};
    for (const Case& c : cases)
    {
        player->setGain(c.gain);
        manager->getCategory("sfx")->setGain(c.category);
        EXPECT_EQ(c.volume, player->getSoundBuffer()->volume()) << c.gain << " " << c.category;
    }
    manager->getCategory("sfx")->setGain(1.0f);
    player->setGain(0.5f);
    std::vector<int16_t> out = output->pull(2000);
    // DirectSound volume is in hundredths of a decibel, so -752 scales by 10^(-752 / 2000), about
    // 0.42. Index 3998 is the left value of the last of the 2000 frames.
    EXPECT_NEAR(std::pow(10.0, -752 / 2000.0) * samples[3998], out[3998], 1.0); // 2500·log10: quieter than half

    player->setPitch(2.0f);
    EXPECT_EQ(88200u, player->getSoundBuffer()->frequency());
    player->setGain(1.0f);
    // The play cursor counts bytes, and a stereo 16-bit frame has four.
    const unsigned int frame = player->getSoundBuffer()->playCursor() / 4;
    std::vector<int16_t> fast = output->pull(3);
    // At double pitch every second source frame is heard: frame, frame + 2 and frame + 4, left and
    // right each.
    EXPECT_EQ((std::vector<int16_t>{samples[frame * 2], samples[frame * 2 + 1], samples[frame * 2 + 4],
                                    samples[frame * 2 + 5], samples[frame * 2 + 8], samples[frame * 2 + 9]}),
              fast);
}
