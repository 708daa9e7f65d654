// The mixer: several buffers summed, mono spread to both sides, clipping to 16 bits.
#include "SoundTestDevice.h"

#include "host/sound/Mixer.h"

#include <gtest/gtest.h>

using soundtest::ramp;
using soundtest::TestDevice;

// Pulls frames by hand from a test device and compares them with sums worked out beforehand, so
// the expected numbers are exact. Samples come back interleaved, left then right, and pull counts
// frames, so two frames give four samples.
TEST(SoundMixer, BuffersAreSummedAndMonoGoesToBothSides)
{
    TestDevice t;
    auto mono = t.buffer(1, 44100, ramp(3, 10));
    auto stereo = t.buffer(2, 44100, {1, -1, 2, -2, 3, -3});
    mono->play(false);
    stereo->play(false);
    EXPECT_EQ((std::vector<int16_t>{11, 9, 22, 18, 33, 27}), t.output->pull(3));
}

TEST(SoundMixer, SumsAreClippedNotWrapped)
{
    TestDevice t;
    auto a = t.buffer(2, 44100, {30000, -30000, 100, -100});
    auto b = t.buffer(2, 44100, {30000, -30000, 100, -100});
    a->play(false);
    b->play(false);
    // 30000 + 30000 is 60000, held at 32767; wrapping to 16 bits would give -5536.
    EXPECT_EQ((std::vector<int16_t>{32767, -32768, 200, -200}), t.output->pull(2));
}

TEST(SoundMixer, ADestroyedBufferLeavesTheMix)
{
    TestDevice t;
    auto a = t.buffer(1, 44100, ramp(4));
    a->play(true);
    a.reset();
    EXPECT_EQ(std::vector<int16_t>(4, 0), t.output->pull(2));
}

TEST(SoundMixer, RateFollowsTheOutput)
{
    TestDevice t(22050);
    EXPECT_EQ(22050, t.device->mixer().outputRate());
    auto buffer = t.buffer(1, 44100, ramp(6));
    buffer->play(false);
    // At half the buffer's rate every second source frame is taken: 1, 3, 5, then silence past the
    // end.
    EXPECT_EQ((std::vector<int16_t>{1, 3, 5, 0}), soundtest::left(t.output->pull(4)));
}
