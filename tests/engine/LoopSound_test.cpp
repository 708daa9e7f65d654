// Background sounds: the entry that outlives its object and is handed over within its fade, fades checked in the
// mixed samples, the pause fade, the loop delay, fade time 0, unknown sounds, the chapter fade of a transition and
// the worker that starts sounds that are not streamed.
#include "audio/Player.h"
#include "tests/engine/SoundGameFixture.h"

#include <cmath>

namespace tarn::test
{
namespace
{

// Plays background sounds in a running game and checks them on the LoopSound object, on the entry
// that holds its player, and in the mixed samples. The first frame of an object gives it an entry;
// after that updateAll moves the player's gain towards its target, and a released entry stays in
// the playing list until it has faded out or its chapter is unloaded. Sounds that are not streamed
// are started by a worker, so tests call waitUntilNotQueued before they look at such a player.
class LoopSoundTest : public SoundGameFixture
{
protected:
    void SetUp() override
    {
        SoundGameFixture::SetUp();
        // The cellar asks for the same sound that the hand-over test plays in the hall, which is
        // what lets the playing entry pass to the new object.
        game.write("data/chapters/intro/scenes/cellar.scene", "music = sound.addBackgroundSound('theme')\n");
        start();
    }

    // Mixes frames in 10 ms pieces with an audio update after each, as the session does.
    std::vector<int16_t> mix(size_t frames)
    {
        std::vector<int16_t> out;
        while (frames > 0)
        {
            // 441 frames are 10 ms at 44100 Hz. The last piece may be shorter: 1000 frames are
            // pulled as 441, 441 and 118.
            const size_t n = std::min<size_t>(frames, 441);
            const std::vector<int16_t> part = output->pull(n);
            out.insert(out.end(), part.begin(), part.end());
            frames -= n;
            vox::mainAudioManager->update(0.01f);
        }
        return out;
    }

    // The level the mixer gives a constant sound at that player gain (the device's volume is 2500·log10(gain)).
    static float expectedLevel(float gain) { return static_cast<float>(LEVEL) * std::pow(gain, 1.25f); }
};

TEST_F(LoopSoundTest, AFadeInRisesInTheMixedSamplesAtOneOverTheFadeTimePerSecond)
{
    LoopSound* sound = background("theme", {{"fadeInTime", "1"}});
    // A frame of no length creates the entry without moving its fade, so the gain can be seen at
    // its starting value of 0.
    frame(sound, 0.0f);
    LoopSound::Entry* entry = sound->getEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->getPlayer()->isPlaying());
    EXPECT_EQ(entry->getPlayer()->getGain(), 0.0f);
    // Four stereo frames are eight samples; the player runs but is still silent.
    EXPECT_EQ(output->pull(4), std::vector<int16_t>(8, 0));
    // At a fade time of 1 s the gain grows by the time step. The last step would reach 0.5 + 0.75
    // = 1.25 and is held at the target of 1.
    const struct
    {
        float timeDelta;
        float gain;
    } steps[] = {{0.25f, 0.25f}, {0.25f, 0.5f}, {0.75f, 1.0f}};
    for (const auto& step : steps)
    {
        LoopSound::updateAll(step.timeDelta);
        EXPECT_FLOAT_EQ(entry->getPlayer()->getGain(), step.gain);
        const std::vector<int16_t> samples = output->pull(4);
        // Index 6 is the first channel of the fourth and last frame pulled. A gain of 0.5 should
        // give about 0.42 of LEVEL, since 0.5 to the power 1.25 is 0.42; the tolerance is half a
        // percent of LEVEL.
        EXPECT_NEAR(samples[6], expectedLevel(step.gain), 0.005f * LEVEL) << step.gain;
    }
}

TEST_F(LoopSoundTest, AFadeTimeOfZeroReachesItsTargetAtOnceAndATimeStepOfZeroMovesNothing)
{
    const struct
    {
        const char* fadeInTime;
        float timeDelta;
        float gain;
    } cases[] = {{"0", 0.0f, 1.0f}, {"0", 0.1f, 1.0f}, {"1", 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        LoopSound* sound = background("theme", {{"fadeInTime", c.fadeInTime}, {"fadeOutTime", "0"}});
        frame(sound, c.timeDelta);
        const float gain = sound->getEntry()->getPlayer()->getGain();
        // One over a fade time of 0 is infinite, and infinity times a time step of 0 is NaN. The
        // first row combines the two.
        EXPECT_FALSE(std::isnan(gain));
        EXPECT_EQ(gain, c.gain) << c.fadeInTime << " " << c.timeDelta;
        chapter("intro")->destroyObjects(sound);
        // The release skips one update; the next one silences and finishes it, whatever the time step.
        LoopSound::updateAll(0.0f);
        LoopSound::updateAll(0.0f);
        // The list must be empty before the next row, whose object plays the same sound and could
        // otherwise take over this entry.
        EXPECT_EQ(LoopSound::getPlayingEntries().size(), 0);
    }
}

TEST_F(LoopSoundTest, ASceneChangeWithinTheFadeOutHandsThePlayingEntryToTheNextScenesObject)
{
    LoopSound* hallMusic = background("theme", {{"fadeInTime", "0"}, {"fadeOutTime", "1"}});
    ui->update(0.1f);
    // Entry and player are remembered so that their identity can be checked after the switch: the
    // same pointers mean that the music went on instead of being started again.
    LoopSound::Entry* entry = hallMusic->getEntry();
    ASSERT_NE(entry, nullptr);
    vox::Player* player = entry->getPlayer();
    EXPECT_EQ(player->getGain(), 1.0f);
    run("scene.switch({scene = 'intro.cellar', time = 0, effect = 'none'})");
    ui->update(0.1f);
    // The two updates after the switch take 0.2 s, well within the fade-out of 1 s, so the entry
    // is still playing when the cellar's object asks for the sound.
    ui->update(0.1f);
    ASSERT_EQ(tarn::activeScene->getName(), "cellar");
    ASSERT_EQ(LoopSound::getPlayingEntries().size(), 1);
    EXPECT_EQ(LoopSound::getPlayingEntries()[0], entry);
    ASSERT_NE(entry->getOwner(), nullptr);
    EXPECT_EQ(entry->getOwner()->getDataset()->getName(), "intro");
    EXPECT_EQ(entry->getPlayer(), player);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FALSE(entry->isStopPending());
    // The new owner's fade-in (0.5 s by default) brings it back up.
    EXPECT_FLOAT_EQ(entry->getFadeSpeed(), 2.0f);
    EXPECT_EQ(entry->getTargetGain(), 1.0f);
}

TEST_F(LoopSoundTest, APausableSoundFadesOutWhileTheGameIsPausedAndBackAfterwards)
{
    LoopSound* sound = background("theme", {{"fadeInTime", "0"}, {"gain", "0.8"}, {"pausable", "1"}});
    frame(sound, 0.0f);
    vox::Player* player = sound->getEntry()->getPlayer();
    EXPECT_FLOAT_EQ(player->getGain(), 0.8f);
    // Each step of 0.2 s moves the gain by 0.4, in both directions, although fadeInTime is 0:
    // coming back from a pause does not jump. The gain stops at 0 below and at the sound's own 0.8
    // above.
    const struct
    {
        bool paused;
        float gain;
    } steps[] = {{true, 0.4f}, {true, 0.0f}, {true, 0.0f}, {false, 0.4f}, {false, 0.8f}, {false, 0.8f}};
    for (const auto& step : steps)
    {
        tarn::paused = step.paused;
        frame(sound, 0.2f);
        EXPECT_NEAR(player->getGain(), step.gain, 1e-5f) << step.paused;
    }
}

TEST_F(LoopSoundTest, ALoopDelayPlaysOnceThenWaitsThatLongBeforePlayingAgainAtFullGain)
{
    LoopSound* sound = background("beep", {{"fadeInTime", "0"}, {"gain", "0.5"}});
    frame(sound, 0.0f);
    LoopSound::Entry* entry = sound->getEntry();
    // The worker starts this sound, so its player is only looked at once the entry has left the
    // queue.
    entry->waitUntilNotQueued();
    vox::Player* player = entry->getPlayer();
    EXPECT_TRUE(player->isLooping());
    // A delay given to a playing loop turns looping off at once but lets the current pass run to
    // its end.
    sound->setProperty("loopDelay", "5");
    EXPECT_FALSE(player->isLooping());
    EXPECT_TRUE(player->isPlaying());
    // Long enough for the rest of the beep. This does not call LoopSound::updateAll, so none of
    // the delay has been counted when the loop below begins.
    mix(1000);
    ASSERT_FALSE(player->isPlaying());
    // Five updates of 1 s: after four of them 4 s of the delay are over and the player is silent,
    // and the fifth completes the 5 s.
    const bool playingAfter[] = {false, false, false, false, true};
    for (bool playing : playingAfter)
    {
        LoopSound::updateAll(1.0f);
        // The repeat may go through the worker too, so wait before asking whether it plays.
        entry->waitUntilNotQueued();
        EXPECT_EQ(player->isPlaying(), playing);
    }
    // The target belongs to the fade and is 1 even though the sound's own gain is 0.5.
    EXPECT_EQ(entry->getTargetGain(), 1.0f);
    EXPECT_FALSE(player->isLooping());
}

TEST_F(LoopSoundTest, AnUnknownSoundLogsAnErrorAndPlaysNothing)
{
    LoopSound* sound = background("nosuch");
    frame(sound, 0.1f);
    // A second frame, because a lookup repeated each frame would log the error twice; the count
    // below allows one.
    frame(sound, 0.1f);
    EXPECT_EQ(sound->getEntry(), nullptr);
    EXPECT_EQ(LoopSound::getPlayingEntries().size(), 0);
    int errors = 0;
    for (const stratum::String& line : LogCapture::lines())
    {
        errors += line.contains("ERROR: ") && line.contains("Sound 'intro.nosuch' does not exist!") ? 1 : 0;
    }
    EXPECT_EQ(errors, 1);
}

TEST_F(LoopSoundTest, ReleasingNoEntryOrAForeignOneOnlyLogs)
{
    LoopSound::release(nullptr, 1.0f);
    // Built by the test and never put into the playing list, so release must report it and leave
    // it unchanged.
    LoopSound::Entry foreign("intro.theme", nullptr);
    LoopSound::release(&foreign, 1.0f);
    EXPECT_TRUE(LogCapture::lines().contains(
        "[tarn] ERROR: Error relieving ownership of a LoopSound object, entry argument is NULL!"));
    EXPECT_TRUE(LogCapture::lines().contains("[tarn] ERROR: Error relieving ownership of a LoopSound object, "
                                              "'intro.theme' not found in list of playing LoopSounds!"));
    EXPECT_FALSE(foreign.isStopPending());
}

TEST_F(LoopSoundTest, AFadeIntoAnotherChapterFadesSteadySoundsOverHalfItsTimeAndTheUnloadEndsThem)
{
    LoopSound* sound = background("theme", {{"fadeInTime", "0"}});
    frame(sound, 0.0f);
    LoopSound::Entry* entry = sound->getEntry();
    run("scene.switch({scene = 'my-chapter.room', time = 2, effect = 'fade'})");
    ui->update(0.01f);
    ASSERT_NE(tarn::activeTransition, nullptr);
    // The first update of the transition already parts the object from its entry, which lives on
    // without an owner until the chapter is unloaded.
    EXPECT_EQ(sound->getEntry(), nullptr);
    EXPECT_EQ(entry->getOwner(), nullptr);
    EXPECT_TRUE(entry->isStopPending());
    EXPECT_EQ(entry->getTargetGain(), 0.0f);
    // Half of the transition's 2 s is a fade of 1 s, and one over that is a speed of 1.
    EXPECT_FLOAT_EQ(entry->getFadeSpeed(), 1.0f);
    // Fades down hold while the transition runs.
    ui->update(0.1f);
    ui->update(0.1f);
    EXPECT_EQ(entry->getPlayer()->getGain(), 1.0f);
    // 40 updates of 0.1 s are 4 s, twice the transition's time, so a transition that never ended
    // would fail the checks below instead of hanging the test.
    for (int i = 0; i < 40 && tarn::activeTransition != nullptr; ++i)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
    EXPECT_EQ(LoopSound::getPlayingEntries().size(), 0);
}

// A chapter kept loaded (as the UI's is) keeps its sounds steady while the picture fades into another chapter.
TEST_F(LoopSoundTest, AFadeOutOfAChapterKeptLoadedLeavesItsSoundsSteady)
{
    LoopSound* sound = background("theme", {{"fadeInTime", "0"}});
    frame(sound, 0.0f);
    LoopSound::Entry* entry = sound->getEntry();
    tarn::activeScene->getChapter()->keepLoaded = true;
    run("scene.switch({scene = 'my-chapter.room', time = 2, effect = 'fade'})");
    ui->update(0.01f);
    ASSERT_NE(tarn::activeTransition, nullptr);
    // In the test before, the object had lost its entry by this point; here it keeps it, with the
    // target still at 1.
    EXPECT_EQ(sound->getEntry(), entry);
    EXPECT_FALSE(entry->isStopPending());
    EXPECT_EQ(entry->getTargetGain(), 1.0f);
}

TEST_F(LoopSoundTest, TheWorkerStartsEverySoundThatIsNotStreamed)
{
    harray<LoopSound*> sounds;
    for (int i = 0; i < 4; ++i)
    {
        sounds += background("click", {{"fadeInTime", "0"}});
        frame(sounds.back(), 0.0f);
    }
    for (LoopSound* sound : sounds)
    {
        LoopSound::Entry* entry = sound->getEntry();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getCategoryName(), "fx");
        // Without the wait, the checks below would race with the worker.
        entry->waitUntilNotQueued();
        EXPECT_TRUE(entry->getPlayer()->isPlaying());
        EXPECT_TRUE(entry->getPlayer()->isLooping());
    }
    // A delayed loop queued afresh starts one-shot.
    LoopSound* delayed = background("click", {{"fadeInTime", "0"}, {"loopDelay", "2"}});
    frame(delayed, 0.0f);
    // The main thread gives a delay to a loop the worker may be starting at that moment: whichever comes first,
    // the player ends up playing once, not looping past the delay.
    LoopSound* changed = background("click", {{"fadeInTime", "0"}});
    frame(changed, 0.0f);
    changed->setProperty("loopDelay", "3");
    changed->getEntry()->waitUntilNotQueued();
    EXPECT_EQ(changed->getEntry()->getLoopDelay(), 3.0f);
    EXPECT_TRUE(changed->getEntry()->getPlayer()->isPlaying());
    EXPECT_FALSE(changed->getEntry()->getPlayer()->isLooping());
    delayed->getEntry()->waitUntilNotQueued();
    EXPECT_TRUE(delayed->getEntry()->getPlayer()->isPlaying());
    EXPECT_FALSE(delayed->getEntry()->getPlayer()->isLooping());
    LoopSound::stopAll();
    // stopAll also takes the entry away from its object, so the object is not left pointing at a
    // stopped one.
    EXPECT_EQ(sounds[0]->getEntry(), nullptr);
}

TEST_F(LoopSoundTest, FadeTimePropertiesAndCopies)
{
    // Never gets a frame, so only the properties are at work and no entry is made.
    LoopSound sound("probe");
    sound.setProperty("fadeTime", "2");
    EXPECT_EQ(sound.getProperty("fadeInTime"), "2.000000");
    EXPECT_EQ(sound.getProperty("fadeOutTime"), "2.000000");
    sound.setProperty("fadeInTime", "1");
    sound.setProperty("fadeOutTime", "3");
    EXPECT_EQ(sound.getProperty("fadeTime"), "2.000000");
    sound.setProperty("sound", "theme");
    sound.setProperty("loopDelay", "4");
    sound.setProperty("pausable", "true");
    sound.setProperty("gain", "0.5");
    // The copy keeps the fade times, the pausable flag and the gain, but not the sound's name or
    // the loop delay, which are back at empty and 0. It therefore has to be given a sound of its
    // own.
    std::unique_ptr<LoopSound> copy(sound.clone());
    EXPECT_EQ(copy->getProperty("sound"), "");
    EXPECT_EQ(copy->getProperty("loopDelay"), "0.000000");
    EXPECT_EQ(copy->getProperty("fadeTime"), "2.000000");
    EXPECT_EQ(copy->getProperty("pausable"), "1");
    EXPECT_EQ(copy->getProperty("gain"), "0.500000");
    EXPECT_EQ(copy->getProperty("category"), "");
}

} // namespace
} // namespace tarn::test
