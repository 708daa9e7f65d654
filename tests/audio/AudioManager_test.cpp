// The manager: init and destroy, categories, sounds from folders, prefixes, managed plays, suspension.
#include "VoxTestSupport.h"

#include "audio/Buffer.h"
#include "audio/Category.h"
#include "audio/NoAudio_AudioManager.h"
#include "audio/Player.h"
#include "audio/Sound.h"
#include "base/hexception.h"

using namespace voxtest;

namespace
{
// Checks the audio manager by its visible effects: player states, log lines, exception texts and
// the samples pulled from the output. Tests on the plain VoxTest fixture call vox::init()
// themselves and meet the real update thread, so they have to wait for it. Tests on this fixture
// start with a DirectSound manager, a full-buffer category "sfx" and two sound files, and move
// time on by hand with step() or play(). The internal player lists are read with the manager's
// mutex held.
class AudioManagerTest : public VoxTest
{
protected:
    vox::AudioManager* manager = nullptr;

    void SetUp() override
    {
        VoxTest::SetUp();
        manager = directSound();
        manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
        // Both files are stereo at 44100 Hz: 4410 frames make a.wav 0.1 s long, and 44100 frames
        // make b.wav 1 s long, enough to outlast the short steps of the tests.
        write("a.wav", wav(2, 44100, ramp(4410 * 2)));
        write("b.wav", wav(2, 44100, ramp(44100 * 2)));
    }

    // Only the engine's own exceptions are caught. An action that throws nothing yields no
    // message, so the comparison with an expected text fails as it should.
    std::string exceptionText(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const stratum::_Exception& e)
        {
            return e.getMessage();
        }
        return "";
    }
};
} // namespace

TEST_F(VoxTest, InitChoosesTheBackEnd)
{
    struct Case
    {
        int type;
        const char* name;
        bool thread;
        std::vector<std::string> logged;
    };
    // Types 0 and 2 both end in DirectSound with an update thread. Type 7 cannot be created and
    // falls back to the disabled system, with warnings that type 1 does not give.
    const Case cases[] = {
        {1, "Disabled", false, {"Initializing VOX.", "Initializing NoAudio.", "Audio is disabled."}},
        {7, "Disabled", false, {"WARNING: Could not create given audio system!", "WARNING: Audio is disabled."}},
        {0, "DirectSound", true, {"Audio system created: DirectSound", "Starting audio update thread."}},
        {2, "DirectSound", true, {"Audio system created: DirectSound", "Starting audio update thread."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Made anew for each case and before init(), so that it holds the start-up lines of this
        // case alone.
        LogCapture capture;
        vox::init(c.type, nullptr, 0.01f, "");
        ASSERT_NE(nullptr, vox::mainAudioManager);
        EXPECT_EQ(stratum::String(c.name), vox::mainAudioManager->getName());
        EXPECT_EQ(c.thread, vox::mainAudioManager->_isThreadRunning());
        for (const std::string& line : c.logged)
        {
            EXPECT_TRUE(capture.contains(line)) << line;
        }
        vox::destroy();
        EXPECT_EQ(nullptr, vox::mainAudioManager);
        EXPECT_TRUE(capture.contains("Destroying VOX."));
        // The stop line has to appear exactly when a thread was running, so the disabled cases
        // also check that it is absent.
        EXPECT_EQ(c.thread, capture.contains("Stopping audio update thread."));
    }
}

TEST_F(VoxTest, UpdateThreadPlaysAndUpdateOnTheMainThreadDoesNothing)
{
    // 441 frames last 10 ms, and the single pull below takes all of them.
    write("a.wav", wav(2, 44100, ramp(441 * 2)));
    vox::init(0, nullptr, 0.01f, "");
    vox::AudioManager* manager = vox::mainAudioManager;
    ASSERT_TRUE(manager->isEnabled());
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    manager->createSound("a.wav", "sfx", "");
    manager->play("a", 0.0f, 1.0f);
    EXPECT_TRUE(manager->isAnyPlaying("a"));
    output->pull(441); // the sound ends
    // The thread works in its own time, so the test polls: at most 2000 waits of 2 ms, about 4 s,
    // before the check below fails.
    for (int i = 0; i < 2000 && manager->isAnyPlaying("a"); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(manager->isAnyPlaying("a"));
    // The update thread has released the managed player that ended.
    for (int i = 0; i < 2000; ++i)
    {
        stratum::Mutex::ScopeLock lock(&manager->getMutex());
        if (manager->_getAllPlayers().size() == 0)
        {
            break;
        }
        // Released before the sleep, or the update thread could not take the mutex to remove the
        // player. On the break above, the lock's destructor releases it.
        lock.release();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    EXPECT_EQ(0, manager->_getAllPlayers().size());
}

TEST_F(AudioManagerTest, UpdateOnTheMainThreadDoesNothingWhileTheThreadObjectExists)
{
    manager->createSound("b.wav", "sfx", "");
    vox::Player* player = manager->createPlayer("b");
    player->play(1.0f, false);
    // A direct update() leaves the fade at 0. The same 0.5 s through step() takes the 1 s fade-in
    // to 0.5.
    manager->update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, player->getFadeLevel());
    step(0.5f);
    EXPECT_FLOAT_EQ(0.5f, player->getFadeLevel());
}

TEST_F(AudioManagerTest, LookupsOfUnknownNamesThrow)
{
    // The number in brackets is part of the compared text, and it differs by call: getSound()
    // reports 288, while createPlayer() and play() report 422 for the same unknown name.
    EXPECT_EQ("[AudioManager:249] Audio Manager: Category 'music' does not exist!",
              exceptionText([&] { manager->getCategory("music"); }));
    EXPECT_EQ("[AudioManager:249] Audio Manager: Category 'music' does not exist!",
              exceptionText([&] { manager->createSound("a.wav", "music", ""); }));
    EXPECT_EQ("[AudioManager:288] Audio Manager: Sound 'x' does not exist!",
              exceptionText([&] { manager->getSound("x"); }));
    EXPECT_EQ("[AudioManager:422] Audio Manager: Sound 'x' does not exist!",
              exceptionText([&] { manager->createPlayer("x"); }));
    EXPECT_EQ("[AudioManager:422] Audio Manager: Sound 'x' does not exist!",
              exceptionText([&] { manager->play("x", 0.0f, 1.0f); }));
    // The failed createSound() with an unknown category must leave no half-registered sound
    // behind.
    EXPECT_EQ(0u, manager->getSounds().size());
}

TEST_F(AudioManagerTest, CategoriesKeepTheirFirstModesAndGains)
{
    vox::Category* first = manager->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_MEMORY);
    // Creating a category that exists returns the same object and ignores the new modes.
    vox::Category* again = manager->createCategory("music", vox::BUFFER_FULL, vox::SOURCE_DISK);
    EXPECT_EQ(first, again);
    EXPECT_EQ(vox::BUFFER_STREAMED, again->getBufferMode());
    EXPECT_EQ(vox::SOURCE_MEMORY, again->getSourceMode());
    EXPECT_TRUE(manager->hasCategory("music"));
    EXPECT_FALSE(manager->hasCategory("voice"));
    // A gain above 1 is stored as given, not cut to 1.
    first->setGain(1.5f);
    EXPECT_FLOAT_EQ(1.5f, first->getGain());
}

TEST_F(AudioManagerTest, SoundsNeedAKnownTypeAndAFreeName)
{
    write("notes.txt", Bytes(10, 'a'));
    vox::Sound* sound = manager->createSound("a.wav", "sfx", "p.");
    ASSERT_NE(nullptr, sound);
    // A sound's name is the prefix followed by the file name without its extension.
    EXPECT_EQ(stratum::String("p.a"), sound->getName());
    EXPECT_EQ(sound, manager->getSound("p.a"));
    // These refusals return null where an unknown category throws: first a name already taken,
    // then a text file, then the file name in capitals. The count of one below shows that none of
    // them registered anything.
    EXPECT_EQ(nullptr, manager->createSound("a.wav", "sfx", "p."));
    EXPECT_EQ(nullptr, manager->createSound("notes.txt", "sfx", ""));
    EXPECT_EQ(nullptr, manager->createSound("A.WAV", "sfx", ""));
    EXPECT_EQ(1u, manager->getSounds().size());
    // A full-mode sound is decoded as it is registered.
    EXPECT_TRUE(sound->getBuffer()->isLoaded());
    // 4410 frames of two channels with two bytes per sample: 17640 bytes.
    EXPECT_EQ(4410 * 4, sound->getBuffer()->getStream().streamSize());
}

TEST_F(AudioManagerTest, SoundsFromFolders)
{
    write("audio/fx/click.ogg", ogg(1, 22050, 2205));
    write("audio/fx/door.ogg", ogg(1, 22050, 2205));
    write("audio/fx/door.wav", wav(1, 22050, ramp(100)));
    write("audio/fx/readme.txt", Bytes(3, 'r'));
    write("audio/music/theme.wav", wav(2, 44100, ramp(200)));
    manager->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_DISK);
    // Five files give three sounds: readme.txt is no audio file, and door.ogg and door.wav share
    // one name, for which the .ogg is taken.
    harray<stratum::String> names = manager->createSoundsFromPath("audio", "intro.");
    EXPECT_EQ((harray<stratum::String>(std::vector<stratum::String>{"intro.click", "intro.door", "intro.theme"})),
              names);
    EXPECT_EQ(stratum::String("audio/fx/door.ogg"), manager->getSound("intro.door")->getFilename());
    // Each folder's name becomes the category of its sounds. "fx" did not exist before, so it is
    // created, with the full buffer mode.
    EXPECT_EQ(stratum::String("fx"), manager->getSound("intro.click")->getCategory()->getName());
    EXPECT_EQ(vox::BUFFER_FULL, manager->getCategory("fx")->getBufferMode());
    // A folder named like an existing category keeps that category's modes.
    EXPECT_EQ(vox::BUFFER_STREAMED, manager->getSound("intro.theme")->getCategory()->getBufferMode());
    EXPECT_TRUE(manager->hasSound("intro.door"));
    EXPECT_FALSE(manager->hasSound("intro.splash"));
    // A missing sound says where sounds of its prefix were looked for and the category rule; a prefix nothing was
    // loaded for says that.
    EXPECT_EQ("[AudioManager:422] Audio Manager: Sound 'intro.splash' does not exist! Looked for 'splash.ogg' (or "
              ".wav, .flac) in the category folders of 'audio': a sound is a file 'audio/<category>/splash.ogg', "
              "e.g. 'audio/fx/splash.ogg'.",
              exceptionText([&] { manager->play("intro.splash", 0.0f, 1.0f); }));
    EXPECT_EQ("[AudioManager:288] Audio Manager: Sound 'outro.splash' does not exist! No sounds were loaded with the "
              "prefix 'outro.'.",
              exceptionText([&] { manager->getSound("outro.splash"); }));
    // This also forgets where the prefix was loaded from, so the message changes from the places
    // searched to no sounds loaded.
    manager->destroySoundsWithPrefix("intro.");
    EXPECT_EQ("[AudioManager:288] Audio Manager: Sound 'intro.door' does not exist! No sounds were loaded with the "
              "prefix 'intro.'.",
              exceptionText([&] { manager->getSound("intro.door"); }));
}

TEST_F(AudioManagerTest, DestroyingByPrefix)
{
    manager->createSound("a.wav", "sfx", "ch1.");
    manager->createSound("b.wav", "sfx", "ch1.");
    manager->createSound("a.wav", "sfx", "ch2.");
    // A prefix that matches nothing is logged but is no error, and all three sounds stay.
    manager->destroySoundsWithPrefix("nothing.");
    EXPECT_TRUE(log->contains("Destroying sounds with prefix: nothing."));
    EXPECT_EQ(3u, manager->getSounds().size());

    // ch1.a has only a managed player, which does not stand in the way of destroying it. ch1.b
    // also has a player made by createPlayer(), and that one blocks it.
    manager->play("ch1.a", 0.0f, 1.0f);
    vox::Player* kept = manager->createPlayer("ch1.b");
    kept->play(0.0f, true);
    manager->play("ch1.b", 0.0f, 1.0f);
    EXPECT_EQ("[AudioManager:363] Audio Manager: Following sounds cannot be destroyed (there are one or more "
              "manually created players that haven't been destroyed): ch1.b",
              exceptionText([&] { manager->destroySoundsWithPrefix("ch1."); }));
    // The exception does not undo anything: ch1.a is gone, while ch1.b stays with its own player
    // still running. Its managed play has ended, and isAnyPlaying() does not count the player that
    // was created by hand.
    EXPECT_FALSE(manager->getSounds().count("ch1.a"));
    EXPECT_TRUE(manager->getSounds().count("ch1.b"));
    EXPECT_TRUE(manager->getSounds().count("ch2.a"));
    EXPECT_FALSE(manager->isAnyPlaying("ch1.b"));
    EXPECT_TRUE(kept->isPlaying());
    EXPECT_EQ(1, manager->getPlayers().size());
}

TEST_F(AudioManagerTest, DestroyingASoundStopsAndRemovesItsPlayers)
{
    vox::Sound* sound = manager->createSound("b.wav", "sfx", "");
    vox::Player* own = manager->createPlayer("b");
    own->play(0.0f, true);
    manager->play("b", 0.0f, 1.0f);
    // Suspending first puts players on the suspended list too, so the test can see that they are
    // removed from there as well.
    manager->suspendAudio();
    // Unlike destroying by prefix, destroying a sound directly takes manually created players with
    // it.
    manager->destroySound(sound);
    EXPECT_TRUE(log->contains("Destroying sound: b"));
    {
        stratum::Mutex::ScopeLock lock(&manager->getMutex());
        EXPECT_EQ(0, manager->_getAllPlayers().size());
        EXPECT_EQ(0, manager->_getManagedPlayers().size());
        EXPECT_EQ(0, manager->_getSuspendedPlayers().size());
    }
    manager->resumeAudio();
    // Resuming must not bring back a destroyed player: 100 stereo frames are 200 samples of
    // silence.
    EXPECT_EQ(std::vector<int16_t>(200, 0), output->pull(100));
    manager->destroyPlayer(own); // already gone with its sound: ignored, never touched
    step();
}

TEST_F(AudioManagerTest, ManagedPlaysEndWithinOneUpdate)
{
    manager->createSound("a.wav", "sfx", "");
    manager->play("a", 0.0f, 3.0f);
    EXPECT_TRUE(manager->isAnyPlaying("a"));
    EXPECT_EQ(0, manager->getPlayers().size()); // managed players are not listed
    // Exactly the length of a.wav, so the sound has just ended when the checks run.
    play(4410);
    EXPECT_FALSE(manager->isAnyPlaying("a"));
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    EXPECT_EQ(0, manager->_getAllPlayers().size());
}

TEST_F(AudioManagerTest, StopWithoutFadeOnlyEndsManagedPlayers)
{
    manager->createSound("b.wav", "sfx", "");
    vox::Player* own = manager->createPlayer("b");
    own->play(0.0f, false);
    manager->play("b", 0.0f, 1.0f);
    // Without a fade only the managed play ends. The stop with a fade further down reaches the
    // manually created player too.
    manager->stop("b", 0.0f);
    EXPECT_FALSE(manager->isAnyPlaying("b"));
    EXPECT_TRUE(own->isPlaying());
    manager->stop("b", 0.5f);
    EXPECT_FALSE(own->isPlaying()); // fading out counts as not playing
    EXPECT_TRUE(own->isFadingOut());
    // 52 steps of 0.01 s make 0.52 s, just past the 0.5 s fade, so rounding cannot leave it
    // unfinished.
    for (int i = 0; i < 52; ++i)
    {
        step(0.01f);
    }
    EXPECT_FALSE(own->isFadingOut());
    EXPECT_FALSE(own->_systemIsPlaying());
}

TEST_F(AudioManagerTest, PlayWhileSuspendedIsForgotten)
{
    manager->createSound("a.wav", "sfx", "");
    manager->suspendAudio();
    EXPECT_TRUE(log->contains("Suspending VOX."));
    // A managed play asked for during suspension is dropped, not queued, so after resuming there
    // is no player and ten frames of silence.
    manager->play("a", 0.0f, 1.0f);
    step();
    manager->resumeAudio();
    EXPECT_TRUE(log->contains("Resuming VOX."));
    EXPECT_FALSE(manager->isAnyPlaying("a"));
    EXPECT_EQ(std::vector<int16_t>(20, 0), output->pull(10));
}

TEST_F(AudioManagerTest, SuspendAndResumeContinueWhereTheyWere)
{
    manager->createSound("b.wav", "sfx", "");
    vox::Player* looping = manager->createPlayer("b");
    vox::Player* fading = manager->createPlayer("b");
    looping->play(0.0f, true);
    fading->play(0.0f, false);
    fading->setGain(0.0f); // keep it out of the mix; only its state matters here
    std::vector<int16_t> before = output->pull(1000);
    // 1000 stereo frames are the first 2000 samples of the ramp.
    EXPECT_EQ(std::vector<int16_t>(ramp(2000)), before);
    fading->stop(1.0f);
    manager->suspendAudio();
    EXPECT_FALSE(looping->_systemIsPlaying());
    EXPECT_TRUE(looping->isPaused());
    EXPECT_EQ(std::vector<int16_t>(20, 0), output->pull(10));
    manager->resumeAudio();
    // The ramp goes on at sample 2000, so the ten silent frames pulled during suspension did not
    // move the position.
    EXPECT_EQ(std::vector<int16_t>(ramp(200, 2000)), output->pull(100));
    EXPECT_TRUE(looping->isLooping());
    EXPECT_FALSE(fading->_systemIsPlaying()); // its fade-out was finished at suspension, not resumed
}

TEST_F(AudioManagerTest, LoopingPlayRequestedWhileSuspendedStartsAtResume)
{
    write("short.wav", wav(2, 44100, ramp(200)));
    manager->createSound("short.wav", "sfx", "");
    // Unlike a managed play, a play on a created player is remembered during suspension and begins
    // at resume.
    vox::Player* player = manager->createPlayer("short");
    manager->suspendAudio();
    player->play(0.0f, true);
    EXPECT_FALSE(player->isPlaying());
    manager->resumeAudio();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_FLOAT_EQ(1.0f, player->getFadeLevel());
    std::vector<int16_t> twice = ramp(200);
    twice.insert(twice.end(), twice.begin(), twice.end());
    // 200 frames are twice the 100 frames of the file, so this also checks that the loop joins
    // without a gap or a lost sample.
    EXPECT_EQ(twice, output->pull(200));
}

TEST_F(AudioManagerTest, FindAudioFile)
{
    // Four zero bytes are not valid audio, so the lookup goes by name and does not decode. A full
    // name, a name without extension and one with another extension all lead to the same .ogg.
    write("music/theme.ogg", Bytes(4, 0));
    EXPECT_EQ(stratum::String("music/theme.ogg"), manager->findAudioFile("music/theme.ogg"));
    EXPECT_EQ(stratum::String("music/theme.ogg"), manager->findAudioFile("music/theme"));
    EXPECT_EQ(stratum::String("music/theme.ogg"), manager->findAudioFile("music/theme.mp3"));
    EXPECT_EQ(stratum::String(""), manager->findAudioFile("music/other"));
}

TEST_F(AudioManagerTest, GlobalGainIsStoredButTheVolumeStaysAtMostFull)
{
    manager->createSound("b.wav", "sfx", "");
    vox::Player* player = manager->createPlayer("b");
    player->play(0.0f, false);
    manager->setGlobalGain(2.0f);
    EXPECT_FLOAT_EQ(2.0f, manager->getGlobalGain());
    // With the gain at 2 the samples are still the plain ramp, neither doubled nor clipped; the
    // gain of 0 below silences them.
    EXPECT_EQ(std::vector<int16_t>(ramp(200)), output->pull(100));
    manager->setGlobalGain(0.0f);
    EXPECT_EQ(std::vector<int16_t>(200, 0), output->pull(100));
}

TEST_F(AudioManagerTest, ClearFreesEverything)
{
    // A streamed and a full sound, a created and a managed player, and a suspension on top:
    // clear() has to cope with each of these at once.
    manager->createCategory("music", vox::BUFFER_STREAMED, vox::SOURCE_DISK);
    manager->createSound("a.wav", "sfx", "");
    manager->createSound("b.wav", "music", "");
    manager->createPlayer("b")->play(0.0f, true);
    manager->play("a", 0.0f, 1.0f);
    manager->suspendAudio();
    manager->clear();
    EXPECT_EQ(0u, manager->getSounds().size());
    EXPECT_FALSE(manager->hasCategory("sfx"));
    // The update thread object goes as well, not just the sounds, categories, players and buffers.
    EXPECT_FALSE(manager->_hasUpdateThread());
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    EXPECT_EQ(0, manager->_getAllPlayers().size());
    EXPECT_EQ(0, manager->_getBuffers().size());
}
