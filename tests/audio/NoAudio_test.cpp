// The silent back-end: everything registers, nothing plays, and one-shot plays are not hoarded.
#include "VoxTestSupport.h"

#include "audio/Buffer.h"
#include "audio/NoAudio_AudioManager.h"
#include "audio/Player.h"
#include "audio/Sound.h"

using namespace voxtest;

TEST_F(VoxTest, SilentManagerRegistersEverythingAndPlaysNothing)
{
    vox::init(vox::AS_DISABLED, nullptr, 0.01f, "");
    vox::AudioManager* manager = vox::mainAudioManager;
    EXPECT_EQ(stratum::String("Disabled"), manager->getName());
    EXPECT_FALSE(manager->isEnabled());
    EXPECT_FALSE(manager->_isThreadRunning());
    write("chapter/fx/a.wav", wav(1, 8000, ramp(10)));
    // Ten filler bytes are enough, because registering a sound here depends on its file and not on
    // its contents.
    write("chapter/fx/b.mp3", Bytes(10, 1));
    write("chapter/fx/c.ogg", Bytes(10, 2)); // not even valid: nothing is decoded
    // Only the top folder is given; the three files lie one level below it, in fx.
    harray<stratum::String> names = manager->createSoundsFromPath("chapter", "");
    EXPECT_EQ(3, names.size());
    // A player can still be created, so callers need not check for the silent back-end.
    vox::Player* player = manager->createPlayer("b");
    player->play(0.0f, true);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(stratum::String(""), manager->findAudioFile("chapter/fx/a.wav"));
}

TEST_F(VoxTest, SilentOneShotPlaysAreReleased)
{
    vox::init(vox::AS_DISABLED, nullptr, 0.01f, "");
    vox::AudioManager* manager = vox::mainAudioManager;
    write("a.wav", wav(1, 8000, ramp(10)));
    manager->createCategory("sfx", vox::BUFFER_FULL, vox::SOURCE_DISK);
    manager->createSound("a.wav", "sfx", "");
    // One play could hide a leak as a single leftover, a hundred cannot.
    for (int i = 0; i < 100; ++i)
    {
        manager->play("a", 0.0f, 1.0f);
    }
    EXPECT_FALSE(manager->isAnyPlaying("a"));
    // The two lists are read directly, so the manager's mutex is held. Both must be empty, the
    // managed one-shots and the list of players in general.
    stratum::Mutex::ScopeLock lock(&manager->getMutex());
    EXPECT_EQ(0, manager->_getManagedPlayers().size());
    EXPECT_EQ(0, manager->_getAllPlayers().size());
}
