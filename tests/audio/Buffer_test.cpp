// Buffers: the loading modes, freeing idle memory, stream chunks and the background loader's threads.
#include "VoxTestSupport.h"

#include "audio/Buffer.h"
#include "audio/BufferAsync.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "audio/WAV_Source.h"
#include "base/hstream.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <future>
#include <mutex>

using namespace voxtest;

namespace
{
// Holds background work at a point the test chooses.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    // A gate starts open, so pass() lets threads straight through until a test calls close().
    bool open = true;
    // Counts the threads inside pass(); guarded by the mutex, like open.
    int waiting = 0;

    void close()
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = false;
    }
    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        open = true;
        // Workers and the test wait on the same condition variable, so everyone is woken and each
        // rechecks its own predicate.
        changed.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The count goes up before the wait and is announced, which is what lets awaitWaiters()
        // see that a worker has arrived.
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
        --waiting;
    }
    // Close the gate first: through an open one a thread may come and go unseen. The wait has no
    // timeout, so a worker that does not arrive hangs the test.
    void awaitWaiters(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this, count] { return waiting >= count; });
    }
};

// The gates are globals because sources and the claim hook reach them from worker threads. They
// outlive a test, so TearDown has to leave them open for the next one.
Gate openGate;
Gate loadGate;
Gate claimGate;

// False holds the loader, true a decoder. It is atomic because the test writes it while workers
// may read it.
std::atomic<bool> holdOpened{false};

// The loader claims a buffer before it opens its source, a decoder after: hold one of the two.
void holdClaim(vox::Buffer* buffer)
{
    // With holdOpened false, a buffer whose source is still closed matches and waits at the gate.
    // With it true, the loader's claim passes (false against true) and the decoder's later claim
    // is held.
    if (buffer->getSource()->isOpen() == holdOpened.load())
    {
        claimGate.pass();
    }
}

// A WAV source whose open and whole-file load can be held by the test.
class GatedSource : public vox::WAV_Source
{
public:
    using WAV_Source::WAV_Source;
    bool open() override
    {
        openGate.pass();
        return WAV_Source::open();
    }
    bool load(stratum::Stream& output) override
    {
        loadGate.pass();
        return WAV_Source::load(output);
    }
};

class GatedManager : public vox::DirectSound_AudioManager
{
public:
    GatedManager() : DirectSound_AudioManager(nullptr, 0.01f, "") {}
    vox::Source* _createSource(const stratum::String& filename, int sourceMode, int bufferMode, int format) override
    {
        // The file name picks the source: names beginning with "gated" can be held, others get the
        // ordinary DirectSound source.
        if (filename.startsWith("gated"))
        {
            return new GatedSource(filename, sourceMode, bufferMode);
        }
        return DirectSound_AudioManager::_createSource(filename, sourceMode, bufferMode, format);
    }
};

class BufferTest : public VoxTest
{
protected:
    vox::AudioManager* manager = nullptr;
    // 4410 stereo frames are 0.1 s at 44100 Hz, or 4410 * 4 = 17640 bytes of 16-bit samples.
    std::vector<int16_t> samples = ramp(4410 * 2);

    void SetUp() override
    {
        VoxTest::SetUp();
        manager = directSound();
        write("a.wav", wav(2, 44100, samples));
        // Each loading mode gets a category of its own, so a test chooses the mode by naming
        // "mode0" to "mode5".
        for (int mode = 0; mode <= 5; ++mode)
        {
            manager->createCategory(("mode" + std::to_string(mode)).c_str(), mode, vox::SOURCE_DISK);
        }
    }

    vox::Buffer* bufferOf(const char* name) { return manager->getSound(name)->getBuffer(); }

    // Advances in whole seconds: 59.0f gives 59 steps, and a fraction would round up to one more.
    void idle(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f)
        {
            step(1.0f);
        }
    }

    // Polls up to 5000 times with a 2 ms sleep, so about ten seconds at least before giving up.
    // The step between polls passes no time, which keeps idle timers out of the result. The
    // condition is tried once more after the last sleep.
    template <typename Condition> bool eventually(Condition condition)
    {
        for (int i = 0; i < 5000; ++i)
        {
            if (condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            step(0.0f);
        }
        return condition();
    }
};

class GatedBufferTest : public BufferTest
{
protected:
    void SetUp() override
    {
        // Calls the grandparent's SetUp on purpose: BufferTest::SetUp would create the plain
        // DirectSound manager. So a.wav and the "mode" categories do not exist here, and each test
        // writes its own files.
        VoxTest::SetUp();
        manager = vox::mainAudioManager = new GatedManager();
        manager->createCategory("async", vox::BUFFER_ASYNC, vox::SOURCE_DISK);
        vox::BufferAsync::setClaimHook(&holdClaim);
    }
    void TearDown() override
    {
        // The gates open before the base teardown, since a failed check can leave a worker held in
        // one and shutting down could then wait on it without end.
        openGate.release();
        loadGate.release();
        claimGate.release();
        vox::BufferAsync::setClaimHook(nullptr);
        BufferTest::TearDown();
    }
};
} // namespace

TEST_F(BufferTest, ModesDecideWhenDataIsDecoded)
{
    // Mode 1 is left out: it loads in the background, so whether it is loaded at this moment would
    // depend on timing.
    for (int mode : {0, 2, 3, 4, 5})
    {
        // The third argument is put before the file's base name, so "m0" and a.wav make the sound
        // "m0a".
        manager->createSound("a.wav", ("mode" + std::to_string(mode)).c_str(), ("m" + std::to_string(mode)).c_str());
    }
    EXPECT_TRUE(bufferOf("m0a")->isLoaded());
    for (const char* name : {"m2a", "m3a", "m4a", "m5a"})
    {
        EXPECT_FALSE(bufferOf(name)->isLoaded()) << name;
        EXPECT_EQ(0, bufferOf(name)->getStream().streamSize()) << name;
    }
    // The format is known without decoding.
    EXPECT_EQ(4410 * 4, bufferOf("m5a")->getSize());
    EXPECT_FLOAT_EQ(0.1f, bufferOf("m5a")->getDuration());
    manager->createPlayer("m2a")->play(0.0f, false);
    EXPECT_TRUE(bufferOf("m2a")->isLoaded());
}

TEST_F(BufferTest, IdleManagedDataIsFreedAfterAMinuteAndDecodedAgain)
{
    manager->createSound("a.wav", "mode3", "");
    manager->play("a", 0.0f, 1.0f);
    // Pulling the full 4410 frames plays the sound to its end, which leaves its buffer idle.
    EXPECT_EQ(samples, play(4410));
    EXPECT_TRUE(bufferOf("a")->isLoaded());
    idle(59.0f);
    EXPECT_TRUE(bufferOf("a")->isLoaded());
    // The sixtieth idle second is the one that frees the data; after 59 it was still there.
    idle(1.0f);
    EXPECT_FALSE(bufferOf("a")->isLoaded());
    // The capacity is checked as well as the loaded flag, to show that the memory was given back
    // and not just marked empty.
    EXPECT_EQ(16, bufferOf("a")->getStream().capacity());
    manager->play("a", 0.0f, 1.0f);
    EXPECT_EQ(samples, play(4410));
}

TEST_F(BufferTest, ClearMemoryFreesOnlyIdleManagedBuffers)
{
    manager->createSound("a.wav", "mode3", "idle");
    manager->createSound("a.wav", "mode3", "busy");
    manager->createSound("a.wav", "mode2", "kept");
    manager->createPlayer("idlea")->play(0.0f, false);
    manager->stop("idlea", 0.0f);
    // Players are listed in the order they were created: index 0 is the one for "idlea", and index
    // 2 below is the one for "kepta".
    vox::Player* idle = manager->getPlayers()[0];
    idle->stop(0.0f);
    manager->createPlayer("busya")->play(0.0f, true);
    manager->createPlayer("kepta")->play(0.0f, false);
    manager->getPlayers()[2]->stop(0.0f);
    manager->clearMemory();
    EXPECT_FALSE(bufferOf("idlea")->isLoaded());
    EXPECT_TRUE(bufferOf("busya")->isLoaded());
    // Its player has stopped too, but mode 2 data is not the manager's to free; only the idle mode
    // 3 buffer goes.
    EXPECT_TRUE(bufferOf("kepta")->isLoaded());
}

TEST_F(BufferTest, DynamicDataStaysUntilTheLastPlayerStops)
{
    manager->createSound("a.wav", "mode4", "");
    vox::Player* one = manager->createPlayer("a");
    vox::Player* two = manager->createPlayer("a");
    one->play(0.0f, true);
    two->play(0.0f, true);
    one->stop(0.0f);
    EXPECT_TRUE(bufferOf("a")->isLoaded());
    two->pause(0.0f);
    EXPECT_TRUE(bufferOf("a")->isLoaded()); // a paused player still uses it
    two->stop(0.0f);
    EXPECT_FALSE(bufferOf("a")->isLoaded());
    // The data was freed by the last stop, so this play has to decode it again, and it starts from
    // the first sample.
    one->play(0.0f, false);
    EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 200), output->pull(100));
}

TEST_F(BufferTest, StreamChunksNearTheEnd)
{
    vox::Sound* sound = manager->createSound("a.wav", "mode5", "");
    // The underscored manager calls below are made directly, so the test holds the manager's mutex
    // for them itself.
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    // This buffer is separate from the sound's own one, and the test must destroy it at the end.
    vox::Buffer* buffer = manager->_createBuffer(sound);
    ASSERT_TRUE(buffer->load());
    const int size = 4410 * 4;
    // Without looping, a request for 262144 bytes returns only the 17640 that exist; the space
    // after them is filled with silence, and the next request returns 0.
    EXPECT_EQ(size, buffer->loadStreamChunk(false, 0x40000));
    stratum::Stream& stream = buffer->getStream();
    EXPECT_EQ(0, std::memcmp(stream.data(), samplesToBytes(samples).data(), static_cast<size_t>(size)));
    EXPECT_EQ(Bytes(1000, 0), Bytes(stream.data() + size, stream.data() + size + 1000));
    EXPECT_EQ(0, buffer->loadStreamChunk(false, 0x8000));

    buffer->getSource()->rewind();
    // With looping the chunk is filled completely: 14 whole copies take 246960 bytes and the last
    // 15184 come from a fifteenth. The second copy must start right at byte 17640, without a gap.
    EXPECT_EQ(0x40000, buffer->loadStreamChunk(true, 0x40000));
    EXPECT_EQ(0, std::memcmp(stream.data() + size, samplesToBytes(samples).data(), 1000));
    EXPECT_EQ(0x40000, buffer->loadStreamChunk(true, 0x40000)); // and on, wrapping wherever the last one ended
    manager->_destroyBuffer(buffer);
}

TEST_F(BufferTest, StreamedSoundsAreNotLoadedInTheBackground)
{
    vox::Sound* sound = manager->createSound("a.wav", "mode5", "");
    EXPECT_FALSE(sound->getBuffer()->loadAsync());
    EXPECT_TRUE(log->contains("WARNING: Streamed sound cannot be loaded asynchronously: a.wav"));
}

TEST_F(BufferTest, BackgroundLoadsFinishAndAPlayWaitsForThem)
{
    for (int i = 0; i < 12; ++i)
    {
        manager->createSound("a.wav", "mode1", ("bg" + std::to_string(i)).c_str());
    }
    // The sound queued last is played first, so its data is least likely to be ready already.
    manager->play("bg11a", 0.0f, 1.0f); // waits for its data, then plays from the start
    EXPECT_TRUE(bufferOf("bg11a")->isLoaded());
    EXPECT_EQ(samples, play(4410));
    EXPECT_TRUE(eventually(
        [&]
        {
            for (int i = 0; i < 12; ++i)
            {
                if (!bufferOf(("bg" + std::to_string(i) + "a").c_str())->isLoaded())
                {
                    return false;
                }
            }
            return true;
        }));
    EXPECT_EQ(4410 * 4, bufferOf("bg3a")->getStream().streamSize());
}

TEST_F(BufferTest, MissingFileInTheBackgroundPlaysNothing)
{
    manager->createSound("gone.wav", "mode1", "");
    vox::Player* player = manager->createPlayer("gone");
    // The error is expected in the log right after this call, so play must have waited for the
    // failed load to finish.
    player->play(0.0f, false);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(log->contains("ERROR: Unable to open: gone.wav"));
}

TEST_F(GatedBufferTest, QueuedTwiceStandsOnce)
{
    write("gated1.wav", wav(2, 44100, samples));
    write("gated2.wav", wav(2, 44100, samples));
    openGate.close();
    vox::Sound* first = manager->createSound("gated1.wav", "async", "");
    openGate.awaitWaiters(1); // the loader is opening it
    // The first buffer has already left the queue for the loader, yet queueing it again is still
    // refused.
    EXPECT_FALSE(vox::BufferAsync::queueLoad(first->getBuffer()));
    vox::Sound* second = manager->createSound("gated2.wav", "async", "");
    // The loader is stuck in the first open, so the second buffer must still be waiting in the
    // queue. There it can be moved forward but not added again.
    EXPECT_TRUE(vox::BufferAsync::isQueued(second->getBuffer()));
    EXPECT_FALSE(vox::BufferAsync::queueLoad(second->getBuffer()));
    EXPECT_TRUE(vox::BufferAsync::prioritize(second->getBuffer()));
    openGate.release();
    EXPECT_TRUE(eventually([&] { return first->getBuffer()->isLoaded() && second->getBuffer()->isLoaded(); }));
}

TEST_F(GatedBufferTest, ABufferDeletedWhileAWorkerHoldsItWaitsForTheWorker)
{
    // A worker is held right after it took the buffer from the queue, before it locks the buffer (first the
    // loader, then a decoder): deleting the sound must wait for it rather than free the buffer under it.
    write("gated.wav", wav(2, 44100, samples));
    for (bool atDecoder : {false, true})
    {
        SCOPED_TRACE(atDecoder ? "decoder" : "loader");
        // Set before the sound is created, because creating it queues the load and a worker may
        // claim the buffer at once.
        holdOpened = atDecoder;
        claimGate.close();
        vox::Sound* sound = manager->createSound("gated.wav", "async", "");
        claimGate.awaitWaiters(1);
        // destroySound is expected to block, so it runs on another thread and leaves this one free
        // to open the gate.
        auto destroyed = std::async(std::launch::async, [&] { manager->destroySound(sound); });
        // Still unfinished after 50 ms means the deletion is waiting for the held worker.
        EXPECT_EQ(std::future_status::timeout, destroyed.wait_for(std::chrono::milliseconds(50)));
        claimGate.release();
        destroyed.get(); // the sanitizer build reports any use of the freed buffer by the worker
        EXPECT_EQ(0u, manager->getSounds().size());
    }
}

TEST_F(GatedBufferTest, LoaderSleepsWhileDecodersWork)
{
    write("gated.wav", wav(2, 44100, samples));
    loadGate.close();
    manager->createSound("gated.wav", "async", "");
    loadGate.awaitWaiters(1); // a decoder is busy; the loader has nothing to open
    // std::clock adds up processor time over the whole process, so a spinning loader shows even
    // though this thread sleeps.
    const std::clock_t cpuBefore = std::clock();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double cpu = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    // Over 300 ms of wall time the limit is about 90 ms of processor time; one spinning thread
    // would use close to 300.
    EXPECT_LT(cpu, wall * 0.3) << "a thread is spinning while the decoder works";
    loadGate.release();
}
