/*
 * Drives the session's frame work and checks what it does each second: the autosave, the sync that
 * asks the script whether the game can be saved, and the state that holds them back. Time enters
 * through updateSession(), which the tests call directly with chosen steps, or through the event
 * delegate, which caps long frames first. A counting profile stands in as the current one and
 * notes the tick of each save. Further tests cover queued Lua code, pausing, locking the scene and
 * scene positions. Much of this state is global, so it is put back after each test.
 */
#include <gtest/gtest.h>

#include "engine/DialogManager.h"
#include "engine/Profile.h"
#include "engine/TarnLumenEventDelegate.h"
#include "tests/engine/GameFixture.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// How often the line was logged under the tag "tarn".
int logged(const char* text)
{
    // The whole line has to match, so a line that only begins with the text is not counted.
    const stratum::String line = stratum::String("[tarn] ") + text;
    int count = 0;
    for (const stratum::String& recorded : LogCapture::lines())
    {
        count += recorded == line ? 1 : 0;
    }
    return count;
}

// A profile that records on which one-second tick each save was asked and answers as told.
class CountingProfile : public DummyProfile
{
public:
    bool saveToFile() override
    {
        // Noted before the outcome is decided, so refused and throwing attempts are listed as
        // well.
        saves.push_back(*tick);
        if (diskFull)
        {
            throw stratum::_Exception("No space left on device", __FILE__, __LINE__);
        }
        return canSave;
    }

    std::vector<int> saves;
    bool canSave = true;
    bool diskFull = false;
    // Points to the fixture's counter and is not owned. It must be set before the first save,
    // which reads through it without a check.
    const int* tick = nullptr;
};

class SessionFrameTest : public GameFixture
{
protected:
    void TearDown() override
    {
        // The profile points into this fixture, so it is dropped while the fixture still exists,
        // and before the base class takes the game down.
        tarn::currentProfile.reset();
        tarn::paused = false;
        tarn::sceneLocked = false;
        GameFixture::TearDown();
    }

    // One session frame long enough for exactly one one-second tick.
    void tickOnce()
    {
        // Counted up before the session runs, so a save made during this call is noted under the
        // new number.
        ++tick;
        tarn::updateSession(1.5f);
    }

    CountingProfile& useCountingProfile()
    {
        auto profile = std::make_unique<CountingProfile>();
        profile->tick = &tick;
        // Taken before the pointer is moved away. The object itself does not move, so the
        // reference holds until currentProfile is reset or replaced.
        CountingProfile& result = *profile;
        tarn::currentProfile = std::move(profile);
        return result;
    }

    int tick = 0;
};

TEST_F(SessionFrameTest, LongFramesAreCappedToATenthOfASecond)
{
    game.write("data/chapters/my-chapter/scenes/room.scene",
               "function OnUpdate(dt) steps = (steps or '') .. string.format('%g ', dt) end\n");
    start("my-chapter.room");
    // Starting the game may already have run frames in this scene, so the record is cleared before
    // the measured ones. The chapter's name has a hyphen and can only be reached by index.
    LuaInterface::execute(LuaInterface::mainState, "_G['my-chapter'].room.steps = nil");
    TarnLumenEventDelegate delegate;
    // The steps 0.5 and 3.0 are cut to 0.1, while 0.02 and 0.1 pass unchanged.
    for (float step : {0.5f, 0.02f, 0.1f, 3.0f})
    {
        EXPECT_TRUE(delegate.onUpdate(step));
    }
    EXPECT_EQ(run("return _G['my-chapter'].room.steps"), "0.1 0.02 0.1 0.1 ");
}

TEST_F(SessionFrameTest, AutosaveComesOnThe121stTickAndRetriesAfterAFailure)
{
    start("");
    CountingProfile& profile = useCountingProfile();
    while (tick < 121)
    {
        tickOnce();
    }
    // Just one entry, so no save was tried on the 120 ticks before.
    EXPECT_EQ(profile.saves, std::vector<int>({121}));
    EXPECT_TRUE(logged("Game state autosaved") > 0);

    // A refused save comes back about 111 ticks later, without a log line.
    LogCapture::clear();
    profile.canSave = false;
    // After the good save on tick 121 the next is due on 242. That one is refused, and the retry
    // follows 111 ticks later, on 353.
    while (tick < 121 + 121 + 111)
    {
        tickOnce();
    }
    EXPECT_EQ(profile.saves, std::vector<int>({121, 242, 353}));
    EXPECT_FALSE(logged("Game state autosaved") > 0);
}

TEST_F(SessionFrameTest, AnAutosaveThatThrowsIsLoggedAndRetriedWhileTheGameGoesOn)
{
    start("");
    CountingProfile& profile = useCountingProfile();
    profile.diskFull = true;
    while (tick < 121 + 111)
    {
        // The exception from the profile must be caught inside the session, or a full disk would
        // end the game loop.
        ASSERT_NO_THROW(tickOnce());
    }
    EXPECT_EQ(profile.saves, std::vector<int>({121, 232}));
    int failures = 0;
    for (const stratum::String& line : LogCapture::lines())
    {
        // Each match adds 1. Only the ends of the line are compared, as other text may stand
        // before the cause.
        failures += line.startsWith("[tarn] ERROR: Autosave failed: ") && line.endsWith("No space left on device");
    }
    EXPECT_EQ(failures, 2) << "each failed attempt is logged with its cause";
    EXPECT_FALSE(logged("Game state autosaved") > 0);
}

TEST_F(SessionFrameTest, PausedTicksCountButNeitherSyncNorSave)
{
    start("");
    CountingProfile& profile = useCountingProfile();
    tarn::setPaused(true);
    // Goes past tick 121, where a save would be due, to show that the pause holds it back.
    while (tick < 130)
    {
        tickOnce();
    }
    EXPECT_TRUE(profile.saves.empty());
    tarn::setPaused(false);
    tickOnce();
    // The save comes on the first tick after the pause and not 121 ticks later, because the paused
    // ticks were counted.
    EXPECT_EQ(profile.saves, std::vector<int>({131}));
}

TEST_F(SessionFrameTest, SmallFramesTickOncePerSecondAndNothingRunsBeforeTheViewport)
{
    tarn::queuedLuaCalls.add("never = true");
    // The game is not started, so there is no viewport: a full second passes and the queued entry
    // still waits.
    tarn::updateSession(1.0f);
    EXPECT_EQ(tarn::queuedLuaCalls.size(), 1);
    // Removes the waiting entry, which would otherwise run once the game has started.
    tarn::queuedLuaCalls.clear();

    start("");
    CountingProfile& profile = useCountingProfile();
    // The fixture's start ran 0.1 s; with 0.25 s frames more than 121 s have passed only after frame 484.
    for (int frame = 0; frame < 483; ++frame)
    {
        tarn::updateSession(0.25f);
    }
    EXPECT_TRUE(profile.saves.empty());
    tarn::updateSession(0.25f);
    EXPECT_EQ(profile.saves.size(), 1u);
}

TEST_F(SessionFrameTest, QueuedCodeRunsInOrderAndAFailingEntryIsDropped)
{
    start("");
    LuaInterface::execute(LuaInterface::mainState, "order = ''");
    tarn::queuedLuaCalls.add("order = order .. 'a'");
    tarn::queuedLuaCalls.add("error('broken entry')");
    tarn::queuedLuaCalls.add("order = order .. 'b'");
    ui->update(0.01f);
    EXPECT_TRUE(ui->isScriptErrorScreenShown());
    // The failing entry is gone as well and is not tried again on the next update; the entry
    // behind it has still run.
    EXPECT_EQ(tarn::queuedLuaCalls.size(), 0);
    EXPECT_EQ(run("return order"), "ab");
}

TEST_F(SessionFrameTest, PauseAndLockLogAndNotify)
{
    start("");
    LuaInterface::execute(LuaInterface::mainState, "events = ''\n"
                                                   "function ui.OnGamePaused() events = events .. 'p' end\n"
                                                   "function ui.OnGameUnpaused() events = events .. 'u' end\n");
    tarn::setPaused(true);
    // The repeated call changes nothing, so the script hears of one pause only and the events read
    // "pu".
    tarn::setPaused(true);
    tarn::setPaused(false);
    EXPECT_EQ(run("return events"), "pu");
    EXPECT_EQ(logged("Session paused"), 1);
    EXPECT_EQ(logged("Session unpaused"), 1);
    // Outside debug mode a repeated pause is silent.
    EXPECT_EQ(logged("Warning: Trying to pause an already paused Session."), 0);

    ui->setSelectedItem("key");
    tarn::lockScene();
    EXPECT_EQ(ui->getSelectedItem(), "");
    ui->setSelectedItem("lamp");
    // The scene is locked already, so this call only logs; the item chosen since the first lock
    // stays selected.
    tarn::lockScene();
    EXPECT_EQ(ui->getSelectedItem(), "lamp");
    EXPECT_TRUE(logged("Scene Locked (was previously locked)") > 0);
    tarn::unlockScene();
    tarn::unlockScene();
    EXPECT_FALSE(tarn::sceneLocked);
    EXPECT_TRUE(logged("Scene Unlocked (wasn't previously unlocked)") > 0);
    // Any held item is dropped, whatever its name reads like.
    ui->setSelectedItem("0");
    tarn::lockScene();
    EXPECT_EQ(ui->getSelectedItem(), "");
    tarn::unlockScene();
}

TEST_F(SessionFrameTest, TheSyncWaitsWhileTheSceneIsLockedADialogRunsOrTheGamePaused)
{
    start("");
    useCountingProfile();
    // The sync calls ui.canSaveGame, so counting those calls shows whether it ran on a tick.
    LuaInterface::execute(LuaInterface::mainState, "asked = 0\nfunction ui.canSaveGame() asked = asked + 1 end\n");
    struct Case
    {
        bool locked;
        bool paused;
        bool dialog;
        const char* asked;
    };
    const Case cases[] = {
        {false, false, false, "1"}, {true, false, false, "0"}, {false, true, false, "0"}, {false, false, true, "0"}};
    for (const Case& c : cases)
    {
        LuaInterface::execute(LuaInterface::mainState, "asked = 0");
        // The flags are set directly and not through lockScene() or setPaused(), so each row holds
        // exactly its own combination without the side effects of those calls.
        tarn::sceneLocked = c.locked;
        tarn::paused = c.paused;
        DialogManager::active = c.dialog;
        tickOnce();
        EXPECT_EQ(run("return asked"), c.asked) << c.locked << c.paused << c.dialog;
    }
    // TearDown() does not reset this flag, so it must be cleared here or later tests would seem to
    // have a dialog running.
    DialogManager::active = false;
}

TEST_F(SessionFrameTest, ScenePositionsAreInTheActiveScenesRoot)
{
    // Before the game starts there is no viewport or scene to convert for, and the position comes
    // back unchanged.
    EXPECT_EQ(tarn::toScenePosition(planar::Vector2(5.0f, 6.0f)), planar::Vector2(5.0f, 6.0f));
    start();
    tarn::viewport->setPosition(10.0f, 20.0f);
    EXPECT_EQ(tarn::toScenePosition(planar::Vector2(15.0f, 26.0f)), planar::Vector2(5.0f, 6.0f));
    tarn::activeScene->getRoot()->setPosition(100.0f, 0.0f);
    // The offsets of the viewport and of the scene root are both taken off: 115 - 10 - 100 = 5 and
    // 26 - 20 - 0 = 6.
    EXPECT_EQ(tarn::toScenePosition(planar::Vector2(115.0f, 26.0f)), planar::Vector2(5.0f, 6.0f));
}

} // namespace
} // namespace tarn::test
