// The audio tab's report: loaded sounds with their memory and idle time, playing streamed sounds in orange, and
// the totals.
#include "debug/SoundReport.h"

#include "audio/Buffer.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "tests/audio/VoxTestSupport.h"

namespace
{

// Checks the rows and totals that SoundReport::collect() builds from the sounds and players a real
// audio manager holds. SetUp creates four categories that differ in buffering and source, then
// writes one wav under five names, so differences between rows come from category, idle time or
// playback. The tests create sounds through sound(), put their buffers or players into a state,
// and only then collect a report. Rows are compared as whole lists, so their order counts too.
class SoundReportTest : public voxtest::VoxTest
{
protected:
    void SetUp() override
    {
        VoxTest::SetUp();
        manager = directSound();
        manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
        manager->createCategory("kept", vox::BUFFER_FULL, vox::SOURCE_MEMORY);
        manager->createCategory("later", vox::BUFFER_ON_DEMAND, vox::SOURCE_DISK);
        manager->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_DISK);
        // Half a second of 16-bit stereo at 44.1 kHz: 88200 bytes decoded, 88244 in the file.
        const voxtest::Bytes file = voxtest::wav(2, 44100, voxtest::ramp(44100));
        // The names are also how the tests reach the sounds later: players are created with
        // "song", without the ".wav" of the file.
        for (const char* name : {"click", "kept", "later", "song", "theme"})
        {
            write(std::string(name) + ".wav", file);
        }
    }

    vox::Sound* sound(const char* name, const char* category)
    {
        return manager->createSound(std::string(name) + ".wav", category, "");
    }

    vox::AudioManager* manager = nullptr;
};

TEST_F(SoundReportTest, NothingLoadedAndNothingStreamingGivesAnEmptyList)
{
    // An on-demand sound that nothing has played has no decoded data yet, so it adds neither a row
    // nor a count.
    sound("later", "later");
    const SoundReport report = SoundReport::collect();
    EXPECT_EQ(report.rows.size(), 0);
    EXPECT_EQ(report.formatStats(), "RAM usage: [c:FFCC00]0.0 MB[/c]\nCount: [c:FFCC00]0[/c]\n");
}

TEST_F(SoundReportTest, LoadedSoundsShowTheirMemoryAndTheirIdleTimeAfterASecond)
{
    struct Case
    {
        const char* name;
        const char* category;
        // Idle time has to pass one second to be shown: 1.0 gives no bracket, 1.1 gives "[1 /
        // 60]".
        float idle;
        const char* row;
    };
    // The unload delay is the manager's 60 seconds; a source kept in memory adds its file.
    const Case cases[] = {
        {"click", "sfx", 1.0f, "click (0.08 MB)"},
        {"kept", "kept", 7.4f, "kept [7 / 60] (0.17 MB)"},
        {"theme", "sfx", 1.1f, "theme [1 / 60] (0.08 MB)"},
    };
    for (const Case& c : cases)
    {
        // Sets the idle time directly, so the test need not wait.
        sound(c.name, c.category)->getBuffer()->setIdleTime(c.idle);
    }
    sound("later", "later");
    const SoundReport report = SoundReport::collect();
    harray<stratum::String> expected;
    for (const Case& c : cases)
    {
        expected.add(c.row);
    }
    EXPECT_EQ(report.rows, expected);
    // That is 352844 bytes or about 0.336 MB, printed as 0.3; "kept" counts twice, once decoded
    // and once as its file.
    EXPECT_NEAR(report.total, (3 * 88200 + 88244) / 1048576.0f, 1e-6f);
    EXPECT_EQ(report.formatStats(), "RAM usage: [c:FFCC00]0.3 MB[/c]\nCount: [c:FFCC00]3[/c]\n");
}

TEST_F(SoundReportTest, OnlyPlayingStreamedSoundsAddAnOrangeRow)
{
    sound("song", "music");
    sound("click", "sfx");
    vox::Player* playing = manager->createPlayer("song");
    // Three players share one streamed sound and differ just in state, so the single "song" row
    // must come from the one still playing.
    vox::Player* paused = manager->createPlayer("song");
    vox::Player* stopped = manager->createPlayer("song");
    vox::Player* notStreamed = manager->createPlayer("click");
    playing->play();
    paused->play();
    paused->pause();
    stopped->play();
    stopped->stop();
    notStreamed->play();
    ASSERT_TRUE(playing->isPlaying());
    // Makes sure the missing orange row for "click" is due to its category and not to playback
    // that never started.
    ASSERT_TRUE(notStreamed->isPlaying());

    const SoundReport report = SoundReport::collect();
    const float streamMb = static_cast<float>(playing->getBufferSize()) / 1048576.0f;
    ASSERT_GT(streamMb, 0.0f);
    const harray<stratum::String> expected = {
        "click (0.08 MB)",
        stratum::format("[c:FFCC00]song (%.2f MB)[/c]", streamMb),
    };
    EXPECT_EQ(report.rows, expected);
}

} // namespace
