// The "-e" setting: Lua text from the game's own settings files, run at start after the namespaces.
#include <gtest/gtest.h>

#include "EngineFolders.h"
#include "LuaFixture.h"

namespace tarn::test
{
namespace
{

class LuaSettingsLineTest : public ::testing::Test
{
protected:
    void TearDown() override { LuaInterface::destroy(); }

    // Loads the settings (the player's file first written into the user folder) and starts the state.
    void start(const std::string& game, const std::string& player, const std::string& local = "")
    {
        folders.writeGame("cfg/tarn.cfg", "title: Lua Test\n" + game);
        folders.writeGame("cfg/tarn.cfg.local", local);
        folders.folder.write("home/data/Vostra Games/Lua Test/player/tarn.cfg", player);
        ASSERT_TRUE(tarn::loadConfig(false));
        LuaInterface::init();
    }

    stratum::String ranBy()
    {
        harray<stratum::String> results;
        LuaInterface::executeAndGetResults("return ranBy", "", results);
        return results[0];
    }

    EngineFolders folders;
};

TEST_F(LuaSettingsLineTest, RunsOnlyFromTheGamesOwnFiles)
{
    struct Case
    {
        const char* game;
        const char* player;
        const char* local;
        const char* ranBy;
        bool refused; // the player's line was refused with a warning
    };
    const Case cases[] = {
        {"-e: ranBy = 'game'\n", "", "", "game", false},
        {"-e: ranBy = 'game'\n", "-e: ranBy = 'player'\n", "", "game", true},
        {"", "-e: ranBy = 'player'\n", "", "nil", true},
        {"cfg.x: 1\n", "cfg.-e: ranBy = 'player'\n", "", "nil", true},
        {"target: pc\n", "target/pc.-e: ranBy = 'player'\n", "", "nil", true},
        {"-e: ranBy = 'game'\n", "-e: ranBy = 'player'\n", "-e: ranBy = 'local'\n", "local", false},
        {"-e: \n", "", "", "nil", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.player);
        LogCapture log;
        start(c.game, c.player, c.local);
        EXPECT_EQ(ranBy(), c.ranBy);
        EXPECT_EQ(LogCapture::lines().contains(
                      "[tarn] WARNING: '-e' is taken from the game's settings only; the player's settings cannot set it"),
                  c.refused);
        LuaInterface::destroy();
    }
}

// The line runs after every namespace is registered and before the script library folder.
TEST_F(LuaSettingsLineTest, RunsBeforeTheLibraryFolder)
{
    folders.writeGame("data/lib/a.lua", "ranBy = ranBy .. ' library'");
    start("-e: ranBy = type(warning)\n", "");
    EXPECT_EQ(ranBy(), "function library");
}

TEST_F(LuaSettingsLineTest, FailingLineIsFatal)
{
    EXPECT_EXIT(
        {
            writeBoxesToStderr();
            start("-e: x = = 1\n", "");
        },
        ::testing::ExitedWithCode(1), "box: TARN ERROR! \\| An error has ocurred!\n\nDetails:\nSyntax Error: ");
}

} // namespace
} // namespace tarn::test
