// The clip's clock on a real player, through an output that holds a known time of what it was handed: the picture
// shows the frame of the sound being heard, the position handed out less what the output still holds.
#include <gtest/gtest.h>

#include "audio/Buffer.h"
#include "audio/Player.h"
#include "host/sys/Clock.h"
#include "tests/audio/VoxTestSupport.h"
#include "video/ui/VideoTimer.h"

namespace
{
class HeardClockTest : public voxtest::VoxTest
{
protected:
    void SetUp() override
    {
        VoxTest::SetUp();
        host::sys::setClock(&clock);
    }
    void TearDown() override
    {
        host::sys::setClock(nullptr);
        VoxTest::TearDown();
    }

    host::sys::ManualClock clock{1000.0};
};

class PlayerTimer : public lumenvideo::AudioVideoTimer
{
public:
    explicit PlayerTimer(vox::Player* player) : AudioVideoTimer(nullptr, player, 0.0f, false) {}
};

TEST_F(HeardClockTest, ThePictureFollowsThePositionBeingHeard)
{
    // Streamed, as a clip's sound is: its position is mapped from the ring the stream plays through.
    directSound()->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_DISK);
    write("clip.wav", voxtest::wav(2, 44100, voxtest::ramp(44100 * 2 * 4)));
    vox::mainAudioManager->createSound("clip.wav", "music", "");
    vox::Player* player = vox::mainAudioManager->createPlayer("clip");
    ASSERT_NE(player, nullptr);
    PlayerTimer timer(player);
    timer.update(0.01f);
    ASSERT_TRUE(player->isPlaying());
    // Each change moves the position by less than the jump the clock eases over (AudioVideoTimer::MAX_STEP).
    for (const double held : {0.0, 0.03, 0.2, 0.12})
    {
        SCOPED_TRACE(held);
        output->setHeldSeconds(held);
        // Frames of 10 ms: the output is pulled for each, then the clock looks.
        for (int frame = 0; frame < 50; ++frame)
        {
            play(441);
            clock.advance(10.0);
            timer.update(0.01f);
        }
        const float handed = player->getTimePosition();
        ASSERT_GT(handed, 0.4f);
        EXPECT_NEAR(timer.getTime(), handed - held, 1e-4f);
    }
}
} // namespace
