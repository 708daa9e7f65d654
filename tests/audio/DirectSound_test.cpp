// The DirectSound back-end: device failures, volume and frequency mapping, and the streaming ring.
#include "VoxTestSupport.h"

#include "audio/Buffer.h"
#include "audio/DirectSound_Player.h"
#include "audio/OGG_Source.h"
#include "audio/Sound.h"
#include "base/hstream.h"
#include "host/sound/Buffer.h"

#include <cstring>

using namespace voxtest;

namespace
{
// 32768 bytes at 4 bytes a frame give 8192 frames. The ring of 0x40000 bytes holds eight such
// chunks.
constexpr int chunkFrames = 0x8000 / 4; // stereo 16-bit

class StreamingTest : public VoxTest
{
protected:
    vox::AudioManager* manager = nullptr;

    void SetUp() override
    {
        VoxTest::SetUp();
        manager = directSound();
        manager->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_DISK);
    }

    // Writes the samples to a WAV file, registers it as a streamed sound and returns a new player
    // for it. The sound is named after the file without its extension, and the cast holds because
    // directSound() supplied the manager.
    vox::DirectSound_Player* streamed(const std::string& name, const std::vector<int16_t>& samples)
    {
        write(name + ".wav", wav(2, 44100, samples));
        manager->createSound((name + ".wav").c_str(), "music", "");
        return static_cast<vox::DirectSound_Player*>(manager->createPlayer(name.c_str()));
    }
};

// first and count are in frames; each frame is two interleaved values, hence the doubling.
std::vector<int16_t> frames(const std::vector<int16_t>& samples, size_t first, size_t count)
{
    return std::vector<int16_t>(samples.begin() + static_cast<long>(first * 2),
                                samples.begin() + static_cast<long>((first + count) * 2));
}
} // namespace

TEST_F(VoxTest, DeviceFailuresLeaveTheManagerDisabledOrLimited)
{
    enum Fault
    {
        NONE,
        NO_DEVICE,
        COOPERATIVE,
        CAPS
    };
    struct Case
    {
        Fault fault;
        bool enabled;
        unsigned int maxRate;
        const char* logged;
    };
    // Without a device or a cooperative level the manager is disabled. A failed caps query leaves
    // it enabled, but the sample rate limit stays at 100000 because the device's own 200000 could
    // not be read.
    const Case cases[] = {
        {NONE, true, 200000, "DirectSound device caps: { maxSampleRate = 200000 }"},
        {NO_DEVICE, false, 100000, "Sound output: none, the game plays silent: no sound device"},
        {COOPERATIVE, false, 100000, "ERROR: Could not set cooperative level!"},
        {CAPS, true, 100000, "ERROR: Failed fetching DirectSound device caps"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        // A fresh capture for each case keeps a line logged by an earlier one from satisfying the
        // checks.
        LogCapture capture;
        // The opener must be installed before vox::init, which opens the device through it. It
        // refers to an element of cases, which outlives the call.
        host::sound::Device::setOpener(
            [&c]() -> std::unique_ptr<host::sound::Device>
            {
                if (c.fault == NO_DEVICE)
                {
                    return nullptr;
                }
                auto made = host::sound::Device::open(std::make_unique<host::sound::ManualOutput>());
                // The faults are set on the device before it is handed over, so they already apply
                // to the manager's first calls.
                made->faults().cooperativeLevel = c.fault == COOPERATIVE;
                made->faults().caps = c.fault == CAPS;
                return made;
            });
        vox::init(0, nullptr, 0.01f, "");
        auto* manager = static_cast<vox::DirectSound_AudioManager*>(vox::mainAudioManager);
        EXPECT_EQ(stratum::String("DirectSound"), manager->getName());
        EXPECT_EQ(c.enabled, manager->isEnabled());
        // The thread and the device go together with the enabled flag: a disabled manager has
        // neither.
        EXPECT_EQ(c.enabled, manager->_isThreadRunning());
        EXPECT_EQ(c.enabled, manager->getDevice() != nullptr);
        EXPECT_EQ(c.maxRate, manager->getMaxSampleRate());
        EXPECT_TRUE(capture.contains("Initializing DirectSound."));
        EXPECT_TRUE(capture.contains(c.logged));
        if (c.fault == NO_DEVICE)
        {
            // No sound card is no fault: the game plays on, silent.
            EXPECT_FALSE(capture.contains("ERROR")) << "no device";
        }
        // A disabled manager still registers categories, sounds and players, so game code needs no
        // special path. Playing does nothing, and even a fully buffered sound is not decoded.
        if (!c.enabled)
        {
            write("a.wav", wav(1, 8000, ramp(10)));
            manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
            vox::Sound* sound = manager->createSound("a.wav", "sfx", "");
            vox::Player* player = manager->createPlayer("a");
            player->play(0.0f, false);
            EXPECT_FALSE(player->isPlaying());
            EXPECT_EQ(0, sound->getBuffer()->getStream().streamSize()); // nothing decoded
        }
        // Destroyed inside the loop so that the next case goes through the whole start again.
        vox::destroy();
        EXPECT_TRUE(capture.contains("Destroying DirectSound."));
    }
}

TEST(DirectSoundVolume, TwentyFiveHundredTimesLog10)
{
    struct Case
    {
        float factor;
        int volume;
    };
    // The result drops its fraction and stops at -10000: 0.5 gives 2500 * log10(0.5) = -752.57, so
    // -752, while 1e-6 would give -15000 and is held at the floor. Zero has no logarithm and also
    // maps to the floor.
    const Case cases[] = {{1.0f, 0}, {0.5f, -752}, {0.1f, -2500}, {0.01f, -5000}, {0.0f, -10000}, {1e-6f, -10000}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.volume, vox::DirectSound_Player::volumeOf(c.factor)) << c.factor;
    }
}

TEST_F(VoxTest, PitchIsLimitedByTheDevice)
{
    vox::AudioManager* manager = directSound();
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    write("a.wav", wav(2, 44100, ramp(4000)));
    manager->createSound("a.wav", "sfx", "");
    auto* player = static_cast<vox::DirectSound_Player*>(manager->createPlayer("a"));
    player->play(0.0f, true);
    player->setPitch(2.0f);
    // Doubling 44100 Hz gives 88200, which is below the default device's limit of 200000.
    EXPECT_EQ(88200u, player->getSoundBuffer()->frequency());
    manager->clear();
    delete vox::mainAudioManager;

    // The next manager must find the new opener in place, since a manager reads the caps when it
    // opens its device.
    host::sound::Device::setOpener(
        []
        {
            auto made = host::sound::Device::open(std::make_unique<host::sound::ManualOutput>());
            made->setCaps({48000});
            return made;
        });
    manager = vox::mainAudioManager = new vox::DirectSound_AudioManager(nullptr, 0.01f, "");
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    manager->createSound("a.wav", "sfx", "");
    player = static_cast<vox::DirectSound_Player*>(manager->createPlayer("a"));
    player->play(0.0f, true);
    player->setPitch(2.0f);
    // The same pitch asks for 88200 again, but this device allows 48000, so the frequency is cut
    // to that.
    EXPECT_EQ(48000u, player->getSoundBuffer()->frequency());
}

TEST_F(VoxTest, EmptySoundsAndRefusedLocksPlayNothing)
{
    vox::AudioManager* manager = directSound();
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    // A valid header with no samples: the file opens, but there is nothing to play.
    write("empty.wav", wav(2, 44100, {}));
    write("a.wav", wav(2, 44100, ramp(400)));
    manager->createSound("empty.wav", "sfx", "");
    manager->createSound("a.wav", "sfx", "");
    vox::Player* empty = manager->createPlayer("empty");
    empty->play(0.0f, false);
    EXPECT_FALSE(empty->isPlaying());

    // The fault is switched on only after the empty sound was tried, so that the two causes stay
    // apart.
    device->faults().lock = true;
    vox::Player* player = manager->createPlayer("a");
    player->play(0.0f, false);
    EXPECT_TRUE(log->contains("ERROR: Cannot lock buffer for: a.wav"));
    // The refused lock must leave silence in the output: 200 stereo frames are 400 zero values.
    EXPECT_EQ(std::vector<int16_t>(400, 0), output->pull(200));
}

// The reader takes any integer PCM file with the plain 16-byte header; the device plays one or two channels of 8 or
// 16 bits. A sound it cannot play stays silent and says so in the log, with its format.
TEST_F(VoxTest, ASoundTheDeviceCannotPlayLogsItsFormat)
{
    vox::AudioManager* manager = directSound();
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    struct Case
    {
        const char* name;
        int channels;
        int bits;
        const char* error; // nullptr: it plays
    };
    // The first two formats must play without a log line; the other three each break one limit, in
    // bits or in channels.
    const Case cases[] = {
        {"mono8", 1, 8, nullptr},
        {"stereo16", 2, 16, nullptr},
        {"stereo24", 2, 24,
         "ERROR: Cannot play 'stereo24.wav': 2 channels of 24 bits; the sound device plays 1 or 2 channels of 8 or 16 "
         "bits"},
        {"mono32", 1, 32,
         "ERROR: Cannot play 'mono32.wav': 1 channels of 32 bits; the sound device plays 1 or 2 channels of 8 or 16 "
         "bits"},
        {"three16", 3, 16,
         "ERROR: Cannot play 'three16.wav': 3 channels of 16 bits; the sound device plays 1 or 2 channels of 8 or 16 "
         "bits"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = std::string(c.name) + ".wav";
        // Each file holds 400 frames whatever its format: 24-bit stereo takes 2 * 24 / 8 = 6 bytes
        // a frame, so 2400 bytes.
        write(file, riff({chunk("fmt ", pcmFormat(c.channels, 8000, c.bits)),
                          chunk("data", Bytes(static_cast<size_t>(c.channels * c.bits / 8 * 400), 0x10))}));
        manager->createSound(file.c_str(), "sfx", "");
        // Capturing starts after createSound, so only lines logged by making the player and
        // playing count.
        LogCapture capture;
        vox::Player* player = manager->createPlayer(c.name);
        player->play(0.0f, false);
        EXPECT_EQ(player->isPlaying(), c.error == nullptr);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(capture.contains(c.error)) << ::testing::PrintToString(capture.lines());
        }
        else
        {
            EXPECT_TRUE(capture.lines().empty()) << ::testing::PrintToString(capture.lines());
        }
    }
}

TEST_F(StreamingTest, ShortStreamFillsHalfTheRingThenStopsByItself)
{
    // 8192 * 2 * 7 / 2 = 57344 values, or 28672 frames. The half chunk makes the data end inside a
    // chunk.
    std::vector<int16_t> samples = ramp(chunkFrames * 2 * 7 / 2); // 3.5 chunks
    auto* player = streamed("short", samples);
    player->play(0.0f, false);
    // The 3.5 chunks round up to 4 with data, but all 8 are filled: the rest holds silence, so
    // nothing stale is heard after the end.
    EXPECT_EQ(4, player->getDataChunks());
    EXPECT_EQ(8, player->getFilledChunks());
    EXPECT_EQ(0, player->getRingChunk());
    // One full turn of the ring, 65536 frames, is enough to play the data, then the silence, and
    // let the player stop itself.
    std::vector<int16_t> out = play(chunkFrames * 8);
    EXPECT_EQ(samples, std::vector<int16_t>(out.begin(), out.begin() + static_cast<long>(samples.size())));
    EXPECT_EQ(std::vector<int16_t>(out.size() - samples.size(), 0),
              std::vector<int16_t>(out.begin() + static_cast<long>(samples.size()), out.end()));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(0, player->getDataChunks());
}

TEST_F(StreamingTest, LongStreamIsExactAcrossRingWrapsAndKeepsTime)
{
    // 176400 frames against a ring of 65536 make the writer pass the ring's end twice.
    std::vector<int16_t> samples = ramp(44100 * 2 * 4, 7); // 4 s, about 2.7 rings
    auto* player = streamed("long", samples);
    player->play(0.0f, false);
    std::vector<int16_t> out = play(44100 * 3);
    EXPECT_EQ(frames(samples, 0, 44100 * 3), out);
    // The tolerance is slightly more than 441 frames, which is 0.01 s.
    EXPECT_NEAR(3.0f, player->getTimePosition(), 0.011f);
    EXPECT_LE(player->getBufferSize(), 0x40000);
    // Asks for 100 frames beyond the end to run the stream out; only the 44100 real ones are
    // compared.
    out = play(44100 + 100);
    EXPECT_EQ(frames(samples, 44100 * 3, 44100), std::vector<int16_t>(out.begin(), out.begin() + 44100 * 2));
}

TEST_F(StreamingTest, LoopingStreamRepeatsSampleForSample)
{
    // At 12288 frames the loop point falls in the middle of a chunk, so a chunk has to join the
    // end to the beginning.
    std::vector<int16_t> samples = ramp(chunkFrames * 3); // 1.5 chunks
    auto* player = streamed("loop", samples);
    player->play(0.0f, true);
    const size_t length = samples.size() / 2;
    // Seven rounds and 123 frames are 86139 frames, more than one turn of the ring.
    std::vector<int16_t> out = play(length * 7 + 123);
    for (size_t i = 0; i < out.size(); i += 2)
    {
        // i counts values and i / 2 frames, so frame 12288 is compared with frame 0 again. Only
        // the left channel is checked, and the first mismatch ends the test.
        ASSERT_EQ(samples[(i / 2 % length) * 2], out[i]) << "frame " << i / 2;
    }
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(StreamingTest, PauseInTheMiddleOfAChunkAndResume)
{
    std::vector<int16_t> samples = ramp(44100 * 2 * 3, 3);
    auto* player = streamed("p", samples);
    player->play(0.0f, false);
    // 8192 * 5 + 3000 = 43960, inside chunk 5 and not a multiple of 441.
    const size_t pauseAt = chunkFrames * 5 + 3000;
    // Plays 43659 frames, the largest multiple of 441, and pulls the other 301 directly. The step
    // after that lets the player catch up with the device before its time is read.
    std::vector<int16_t> before = play(pauseAt - pauseAt % 441);
    before = output->pull(pauseAt % 441);
    step();
    const float time = player->getTimePosition();
    player->pause(0.0f);
    EXPECT_EQ(5, player->getRingChunk());
    EXPECT_NEAR(time, player->getTimePosition(), 1e-5);
    EXPECT_EQ(std::vector<int16_t>(4410 * 2, 0), play(4410));
    player->play(0.0f, false);
    EXPECT_NEAR(time, player->getTimePosition(), 1e-5);
    // Ten chunks are more than the ring holds, so this checks the data written after the resume as
    // well as what was in the ring at the pause. The stream has 132300 frames, enough for the
    // 125880 used.
    std::vector<int16_t> after = play(chunkFrames * 10);
    EXPECT_EQ(frames(samples, pauseAt, chunkFrames * 10), after);
}

TEST_F(StreamingTest, StopThenPlayStartsAgainFromTheFirstSample)
{
    std::vector<int16_t> samples = ramp(44100 * 2 * 2);
    auto* player = streamed("s", samples);
    player->play(0.0f, false);
    // 30000 frames reach into the fourth chunk, so a restart has to rewind the source and fill the
    // ring again from the beginning.
    play(30000);
    player->stop(0.0f);
    EXPECT_EQ(0u, player->getSamplePosition());
    player->play(0.0f, false);
    EXPECT_EQ(frames(samples, 0, 20000), play(20000));
}

TEST_F(StreamingTest, EveryPlayerStreamsOnItsOwn)
{
    std::vector<int16_t> samples = ramp(44100 * 2);
    auto* first = streamed("own", samples);
    auto* second = static_cast<vox::DirectSound_Player*>(manager->createPlayer("own"));
    EXPECT_NE(first->getBuffer(), second->getBuffer());
    // The sound keeps a buffer of its own, apart from those of its players. Sharing one would make
    // the players take chunks from each other's stream.
    EXPECT_NE(first->getSound()->getBuffer(), first->getBuffer());
    first->play(0.0f, false);
    play(5000);
    second->play(0.0f, false);
    // The first player goes on streaming but is muted, so the output must equal the second
    // player's samples alone, starting at frame 0.
    first->setGain(0.0f);
    EXPECT_EQ(frames(samples, 0, 3000), play(3000));
    manager->destroyPlayer(second);
    manager->destroyPlayer(first);
    // The lock is taken only now, after both players are destroyed, and covers reading the
    // manager's list.
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    EXPECT_EQ(1, manager->_getBuffers().size()); // only the sound's own buffer is left
}

TEST_F(StreamingTest, StreamedOggPlaysItsDecodedSamples)
{
    write("tone.ogg", ogg(2, 44100, 44100));
    // Vorbis is lossy, so the expected samples come from decoding the same file with a separate
    // source rather than from the original tone.
    vox::OGG_Source source("tone.ogg", 0, 0);
    ASSERT_TRUE(source.open());
    stratum::Stream decoded(16);
    ASSERT_TRUE(source.load(decoded));
    std::vector<int16_t> expected(static_cast<size_t>(decoded.streamSize() / 2));
    std::memcpy(expected.data(), decoded.data(), expected.size() * 2);

    manager->createSound("tone.ogg", "music", "");
    vox::Player* player = manager->createPlayer("tone");
    player->play(0.0f, false);
    std::vector<int16_t> out = play(44100);
    // Comparing whole vectors also checks the length: the file must decode to exactly 44100 stereo
    // frames.
    EXPECT_EQ(expected, out);
}
