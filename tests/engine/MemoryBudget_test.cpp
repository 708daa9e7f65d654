// The budget check over textures on the recording device: which dataset textures unload, in which order, and
// when the memory warning runs; the audio part of the report while the audio thread runs.
#include "engine/MemoryBudget.h"
#include "engine/tarn.h"

#include <memory>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/Player.h"
#include "audio/vox.h"
#include "tests/audio/VoxTestSupport.h"
#include "tests/engine/GameFixture.h"
#include "tests/platform/RenderFixture.h"
#include "ui/Dataset.h"
#include "ui/Texture.h"
#include "ui/lumenui.h"

namespace
{

// 256 x 256 RGBA: a quarter of a megabyte each.
const int SIDE = 256;
const float QUARTER_MB = 0.25f;

class MemoryBudgetTest : public lumen_test::RenderFixture
{
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        lumenui::init();
        lumenui::textureIdleUnloadTime = 0.0f;
        dataset = new lumenui::Dataset("memory.dts", "memory");
        tarn::resetMemoryBudgetCheck();
        savedBudget = tarn::memoryBudget;
    }

    void TearDown() override
    {
        for (auto& texture : textures)
        {
            dataset->unregisterTexture(texture.get());
        }
        textures.clear();
        lumenui::destroy();
        tarn::memoryBudget = savedBudget;
        tarn::resetMemoryBudgetCheck();
        RenderFixture::TearDown();
    }

    // A loaded dataset texture idle for the given seconds.
    lumenui::Texture* addTexture(const char* name, float idle, bool managed = true)
    {
        lumen::Texture* platform = rs->newTexture(false);
        platform->create(SIDE, SIDE, lumen::Color::White, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED);
        textures.push_back(std::make_unique<lumenui::Texture>(name, platform, true));
        lumenui::Texture* texture = textures.back().get();
        texture->update(idle);
        texture->setManaged(managed);
        dataset->registerTexture(texture);
        return texture;
    }

    static bool loaded(lumenui::Texture* texture) { return texture->getTexture()->isLoaded(); }

    // One second of frames, so that the check runs once.
    static void runCheck()
    {
        for (int i = 0; i < 4; ++i)
        {
            tarn::checkMemoryBudget(0.25f);
        }
    }

    lumenui::Dataset* dataset = nullptr;
    std::vector<std::unique_ptr<lumenui::Texture>> textures;
    float savedBudget = 0.0f;
};

TEST_F(MemoryBudgetTest, TheReportCountsLoadedTexturesOnly)
{
    const float before = tarn::calcMemoryUsage().textures;
    lumenui::Texture* first = addTexture("a", 2.0f);
    addTexture("b", 2.0f);
    EXPECT_FLOAT_EQ(tarn::calcMemoryUsage().textures - before, 2 * QUARTER_MB);
    first->unload();
    const tarn::MemoryUsage usage = tarn::calcMemoryUsage();
    EXPECT_FLOAT_EQ(usage.textures - before, QUARTER_MB);
    EXPECT_FLOAT_EQ(usage.total, usage.textures + usage.video + usage.audio);
}

TEST_F(MemoryBudgetTest, TheLongestIdleManagedTexturesUnloadFirstUntilUnderBudget)
{
    lumenui::Texture* recent = addTexture("recent", 3.0f);
    lumenui::Texture* oldest = addTexture("oldest", 5.0f);
    lumenui::Texture* exactlyOne = addTexture("one_second", 1.0f);
    lumenui::Texture* justOver = addTexture("just_over", 1.01f);
    lumenui::Texture* unmanaged = addTexture("unmanaged", 50.0f, false);
    const float usage = tarn::calcMemoryUsage().total;

    // Dropping one texture is enough: only the longest idle goes.
    tarn::memoryBudget = usage - 0.1f;
    runCheck();
    EXPECT_FALSE(loaded(oldest));
    EXPECT_TRUE(loaded(recent));
    EXPECT_TRUE(log.contains("tarn", "MB by unloading 1 textures, current memory usage is"));

    // Two more must go: next in idle order, never the unmanaged one nor one idle for exactly a second.
    tarn::memoryBudget = usage - 2 * QUARTER_MB - 0.1f;
    runCheck();
    EXPECT_FALSE(loaded(recent));
    EXPECT_FALSE(loaded(justOver));
    EXPECT_TRUE(loaded(exactlyOne));
    EXPECT_TRUE(loaded(unmanaged));
}

TEST_F(MemoryBudgetTest, EqualIdleTimesUnloadTheFirstMetFirst)
{
    lumenui::Texture* first = addTexture("alpha", 4.0f);
    lumenui::Texture* second = addTexture("beta", 4.0f);
    tarn::memoryBudget = tarn::calcMemoryUsage().total - 0.1f;
    runCheck();
    EXPECT_FALSE(loaded(first));
    EXPECT_TRUE(loaded(second));
}

TEST_F(MemoryBudgetTest, NothingHappensBeforeASecondOfFrames)
{
    lumenui::Texture* texture = addTexture("idle", 9.0f);
    tarn::memoryBudget = 0.0f;
    tarn::checkMemoryBudget(0.5f);
    tarn::checkMemoryBudget(0.49f);
    EXPECT_TRUE(loaded(texture));
    EXPECT_FALSE(log.contains("tarn", "Memory budget exceeded"));
    tarn::checkMemoryBudget(0.01f);
    EXPECT_FALSE(loaded(texture));
    EXPECT_TRUE(log.contains("tarn", "MB, budget = 0 MB), unloading most unused textures"));
}

TEST_F(MemoryBudgetTest, TheMemoryWarningWaitsForItsTenSecondCooldown)
{
    addTexture("busy", 0.5f);
    tarn::memoryBudget = 0.0f;
    const char* noWarning = "Unable to find enough unused textures to drop below memory budget!";
    const char* warning = "drop below memory budget, inducing memory warning";

    runCheck();
    EXPECT_TRUE(log.contains("tarn", "Freed 0.0 MB by unloading 0 textures"));
    EXPECT_EQ(log.count("tarn", noWarning), 1);
    EXPECT_EQ(log.count("tarn", warning), 0);

    // The cooldown counts down every frame: the check after ten seconds in all raises the warning.
    for (int second = 2; second <= 11; ++second)
    {
        runCheck();
    }
    EXPECT_EQ(log.count("tarn", warning), 1);
    EXPECT_EQ(log.count("tarn", "cleanMemory() called, destroying unused resources..."), 1);

    // The next one only once the cooldown has run out again.
    for (int second = 12; second <= 21; ++second)
    {
        runCheck();
    }
    EXPECT_EQ(log.count("tarn", warning), 1);
    runCheck();
    EXPECT_EQ(log.count("tarn", warning), 2);
}

class LowMemoryTest : public tarn::test::GameFixture
{
};

TEST_F(LowMemoryTest, ThePlatformsWarningCleansMemory)
{
    start();
    ui->onLowMemoryWarning();
    const harray<stratum::String>& lines = log.lines();
    const int received = lines.indexOf("[tarn] Low memory warning received");
    const int cleaned = lines.indexOf("[tarn] cleanMemory() called, destroying unused resources...");
    ASSERT_GE(received, 0);
    EXPECT_GT(cleaned, received);
    EXPECT_TRUE(lines.contains("[tarn] intro dataset: unloading unused resources"));
}

} // namespace

namespace
{

// The audio part of the report, walked while the manager's update thread runs.
class MemoryBudgetAudioTest : public voxtest::VoxTest
{
};

TEST_F(MemoryBudgetAudioTest, TheReportCountsSoundsAndAPlayingStreamWhileTheUpdateThreadRuns)
{
    // Half a second of 16-bit stereo at 44.1 kHz: 88200 bytes decoded.
    const voxtest::Bytes file = voxtest::wav(2, 44100, voxtest::ramp(44100));
    write("click.wav", file);
    write("song.wav", file);
    vox::init(0, nullptr, 0.01f, "");
    vox::AudioManager* manager = vox::mainAudioManager;
    ASSERT_TRUE(manager->_isThreadRunning());
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    manager->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_DISK);
    manager->createSound("click.wav", "sfx", "");
    manager->createSound("song.wav", "music", "");
    vox::Player* song = manager->createPlayer("song");
    song->play(0.0f, true);
    const float clickMb = 88200 / 1048576.0f;
    for (int i = 0; i < 50; ++i)
    {
        // Managed plays the update thread creates and releases under the walk.
        manager->play("click");
        output->pull(441);
        // The loaded sound, and the playing stream's own decoded buffer (its fill changes as it plays).
        EXPECT_GT(tarn::calcMemoryUsage().audio, clickMb);
    }
    manager->destroyPlayer(song);
    EXPECT_FLOAT_EQ(tarn::calcMemoryUsage().audio, clickMb);
}

} // namespace
