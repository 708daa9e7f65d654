// The script table sound: deferred plays that count as playing at once, names that stay data in the deferred
// call, volumes, suspension, durations and background sounds; bare names need an active scene.
#include "audio/Player.h"
#include "engine/lua/bindings/lua_sound.h"
#include "tests/DocPage.h"
#include "tests/engine/SoundGameFixture.h"

namespace tarn::test
{
namespace
{

class SoundNamespace : public SoundGameFixture
{
protected:
    void SetUp() override
    {
        SoundGameFixture::SetUp();
        start();
        lua_sound::pendingSounds.clear();
    }

    void TearDown() override
    {
        lua_sound::pendingSounds.clear();
        SoundGameFixture::TearDown();
    }

    bool logged(const stratum::String& text) const
    {
        for (const stratum::String& line : LogCapture::lines())
        {
            if (line.contains(text))
            {
                return true;
            }
        }
        return false;
    }
};

TEST_F(SoundNamespace, APlayIsReportedPlayingAtOnceAndStartsAtTheNextUpdate)
{
    EXPECT_EQ(run("sound.play('click', 0.25); return sound.isPlaying('click')"), "true");
    EXPECT_EQ(run("return sound.exists('click')"), "true");
    EXPECT_EQ(vox::mainAudioManager->_getManagedPlayers().size(), 0);
    // A stop does not cancel a pending play.
    run("sound.stop('click')");
    ui->update(0.1f);
    ui->update(0.1f);
    EXPECT_EQ(lua_sound::pendingSounds.size(), 0);
    ASSERT_EQ(vox::mainAudioManager->_getManagedPlayers().size(), 1);
    vox::Player* player = vox::mainAudioManager->_getManagedPlayers()[0];
    EXPECT_EQ(player->getName(), "intro.click");
    EXPECT_EQ(run("return sound.isPlaying('intro.click')"), "true");
    run("sound.stop('click')");
    EXPECT_EQ(run("return sound.isPlaying('click')"), "false");
}

TEST_F(SoundNamespace, NamesThatAreNotSoundsStayDataAndOnlyWarnAtTheNextUpdate)
{
    // "%s" would be filled with the deferred call's own name if the literal held it.
    const char* names[] = {"we\\\"ird", "a') os.exit(3) --", "a%sb", "nosuch"};
    for (const char* name : names)
    {
        LogCapture::clear();
        EXPECT_EQ(errorOf("sound.play", stratum::String("\"") + name + "\", 1"), "") << name;
        ui->update(0.1f);
        ui->update(0.1f);
        EXPECT_TRUE(logged("does not exist!")) << name;
        EXPECT_FALSE(logged("unexpected symbol")) << name;
        EXPECT_EQ(lua_sound::pendingSounds.size(), 0) << name;
    }
    EXPECT_TRUE(logged("Sound 'intro.nosuch' does not exist!"));
}

TEST_F(SoundNamespace, BareNamesAndSceneCallsWithoutAnActiveSceneAreScriptErrors)
{
    Scene* scene = tarn::activeScene;
    tarn::activeScene = nullptr;
    const struct
    {
        const char* function;
        const char* arguments;
    } calls[] = {{"sound.play", "'click'"},         {"sound.isPlaying", "'click'"}, {"sound.getDuration", "'click'"},
                 {"sound.addBackgroundSound", "'theme'"}, {"scene.reset", "nil"}, {"scene.setBackground", "'x'"},
                 {"scene.addDelayedCall", "'x', 1"},  {"scene.delayedCall", "'x', 1"}};
    for (const auto& call : calls)
    {
        EXPECT_TRUE(errorOf(call.function, call.arguments).contains("active_scene does not exist yet"))
            << call.function << ": " << errorOf(call.function, call.arguments);
    }
    EXPECT_EQ(run("return sound.exists('intro.click')"), "true");
    EXPECT_EQ(run("return sound.exists('intro.none')"), "false");
    // A dotted name needs no scene: there is simply no background sound to remove.
    EXPECT_EQ(run("return sound.removeBackgroundSound('a.b')"), "0");
    EXPECT_EQ(run("return sound.removeBackgroundSound('intro.theme')"), "0");
    tarn::activeScene = scene;
}

TEST_F(SoundNamespace, VolumesDurationsAndTheEnabledFlag)
{
    const struct
    {
        const char* code;
        const char* result;
    } cases[] = {
        {"sound.setMasterVolume(0.5); return sound.getMasterVolume()", "0.500000"},
        {"sound.setCategoryVolume('master', 0.25); return sound.getCategoryVolume('master')", "0.250000"},
        {"return sound.getMasterVolume()", "0.250000"},
        {"sound.setCategoryVolume('music', 0.75); return sound.getCategoryVolume('music')", "0.750000"},
        {"return sound.getDuration('theme')", "1"},
        {"return sound.getDuration('intro.tick')", "0.010000"},
        {"return sound.isEnabled()", "true"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(run(c.code), c.result) << c.code;
    }
    EXPECT_TRUE(errorOf("sound.getCategoryVolume", "'nope'").contains("Audio Manager: Category 'nope' does not exist!"));
    EXPECT_TRUE(errorOf("sound.getDuration", "'nope'").contains("Audio Manager: Sound 'intro.nope' does not exist!"));
}

TEST_F(SoundNamespace, SuspendAndResumeOnlyWhileTheWindowHasFocus)
{
    window.handleFocusChangeEvent(false);
    EXPECT_EQ(run("return sound.suspend()"), "false");
    EXPECT_EQ(run("return sound.isSuspended()"), "false");
    window.handleFocusChangeEvent(true);
    EXPECT_EQ(run("return sound.suspend()"), "true");
    EXPECT_EQ(run("return sound.isSuspended()"), "true");
    window.handleFocusChangeEvent(false);
    EXPECT_EQ(run("return sound.resume()"), "false");
    EXPECT_EQ(run("return sound.isSuspended()"), "true");
    window.handleFocusChangeEvent(true);
    EXPECT_EQ(run("return sound.resume()"), "true");
    EXPECT_EQ(run("return sound.isSuspended()"), "false");
}

TEST_F(SoundNamespace, BackgroundSoundsAreListedAndRemovedByName)
{
    run("sound.addBackgroundSound('theme'); sound.addBackgroundSound('tick'); sound.addBackgroundSound('theme')");
    EXPECT_EQ(run("return table.concat({sound.getBackgroundSounds()}, ',')"), "intro.theme,intro.tick,intro.theme");
    ui->update(0.1f);
    EXPECT_EQ(LoopSound::getPlayingEntries().size(), 3);
    EXPECT_EQ(run("return sound.removeBackgroundSound('theme')"), "2");
    EXPECT_EQ(run("return sound.removeBackgroundSound('theme')"), "0");
    EXPECT_EQ(run("return table.concat({sound.getBackgroundSounds()}, ',')"), "intro.tick");
    // The removed ones fade out on their own.
    EXPECT_EQ(LoopSound::getPlayingEntries().size(), 3);
    for (int i = 0; i < 10; ++i)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(LoopSound::getPlayingEntries().size(), 1);
}

// sound.isPlaying answers for the plays of sound.play only: a background sound that plays is listed by
// sound.getBackgroundSounds, not reported by sound.isPlaying.
TEST_F(SoundNamespace, IsPlayingAnswersForPlaysAndNotForBackgroundSounds)
{
    run("sound.addBackgroundSound('theme')");
    ui->update(0.1f);
    ui->update(0.1f);
    ASSERT_EQ(LoopSound::getPlayingEntries().size(), 1);
    EXPECT_EQ(run("return table.concat({sound.getBackgroundSounds()}, ',')"), "intro.theme");
    EXPECT_EQ(run("return sound.isPlaying('theme')"), "false");
    run("sound.play('theme')");
    ui->update(0.1f);
    EXPECT_EQ(run("return sound.isPlaying('theme')"), "true");
}

// The WAV files the authoring guide says do not play: a float one (tag 3; sox's own synth output has the extensible
// header, which the reader refuses the same way) and one of 24-bit samples under the plain header, which the reader
// takes and the device does not. Each is a sound of the game all the same: it exists, and the game goes on silent.
class RefusedSound : public SoundNamespace
{
protected:
    RefusedSound()
    {
        voxtest::Bytes floatFormat = voxtest::pcmFormat(2, 44100, 32);
        floatFormat[0] = 3;
        for (const auto& [name, format] : {std::pair{"hum", floatFormat}, {"wide", voxtest::pcmFormat(2, 44100, 24)}})
        {
            const voxtest::Bytes bytes =
                voxtest::riff({voxtest::chunk("fmt ", format), voxtest::chunk("data", voxtest::Bytes(6 * 441, 0))});
            game.write(std::string("data/chapters/intro/audio/fx/") + name + ".wav",
                       std::string(bytes.begin(), bytes.end()));
        }
    }
};

TEST_F(RefusedSound, ExistsAndNeverPlaysWithTheReasonTheGuideQuotes)
{
    const std::string guide = docsPage("authoring.md");
    struct Case
    {
        const char* sound;
        const char* duration;
        const char* logged;
        const char* quoted; // the guide's form of the line, the file's name a placeholder
    };
    const Case cases[] = {
        {"hum", "0", "ERROR: WAV: unsupported format (only 16-byte integer PCM headers): ",
         "`ERROR: WAV: unsupported format (only 16-byte integer PCM headers): <file>`"},
        {"wide", "0.010000",
         "ERROR: Cannot play 'data/chapters/intro/audio/fx/wide.wav': 2 channels of 24 bits; the "
         "sound device plays 1 or 2 channels of 8 or 16 bits",
         "`ERROR: Cannot play '<file>': <n> channels of <b> bits; the sound device plays 1 or 2 channels of 8 or 16 "
         "bits`"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sound);
        LogCapture::clear();
        EXPECT_EQ(run(stratum::String("return sound.exists('") + c.sound + "')"), "true");
        EXPECT_EQ(run(stratum::String("return sound.getDuration('") + c.sound + "')"), c.duration);
        run(stratum::String("sound.play('") + c.sound + "')");
        ui->update(0.1f);
        ui->update(0.1f);
        EXPECT_TRUE(logged(c.logged)) << LogCapture::all();
        EXPECT_EQ(run(stratum::String("return sound.isPlaying('") + c.sound + "')"), "false");
        EXPECT_NE(guide.find(c.quoted), std::string::npos);
    }
    EXPECT_NE(guide.find("the refused one's `sound.getDuration` is 0, the other's is its length"), std::string::npos);
}

// A dataset can nest one background sound in another: removing both by name destroys the inner one with the outer.
TEST_F(SoundNamespace, ABackgroundSoundNestedInAnotherIsRemovedWithIt)
{
    LoopSound* outer = background("theme");
    LoopSound* inner = background("theme");
    background("tick");
    inner->getParent()->removeChild(inner);
    outer->addChild(inner);
    EXPECT_EQ(run("return sound.removeBackgroundSound('theme')"), "2");
    EXPECT_EQ(run("return table.concat({sound.getBackgroundSounds()}, ',')"), "intro.tick");
}

} // namespace
} // namespace tarn::test
