// Every kind of script callback may delete every kind of dataset it can reach, its own among them: the more-games
// screen's datasets, its chapter unloaded by a switch after the frame or at once, a chapter whose initChapter or
// dataset file fails to load. The
// game goes on, and nothing freed is reached (the sanitizer build holds that).
#include <gtest/gtest.h>

#include "engine/DialogManager.h"
#include "game/MoreGamesScreen.h"
#include "game/NimbraLua.h"
#include "game/nimbra.h"
#include "tests/engine/BindingFixture.h"
#include "tests/engine/ScriptCallbacks.h"
#include "tests/game/NimbraFixture.h"

namespace tarn::test
{
namespace
{

// The deferred-destruction game with a catalogue of two games, a chapter whose initChapter fails and one whose dataset
// file does.
class DatasetDeletionTest : public BindingFixture
{
protected:
    DatasetDeletionTest()
    {
        game.write("data/nimbra/system/nimbra.dts", "<Dataset/>\n");
        game.write("data/nimbra/system/more-games/more_games.gui", MORE_GAMES_SCREEN);
        for (const char* name : {"P", "Q"})
        {
            const std::string folder = std::string("data/nimbra/games/set/games/") + name + "/";
            game.write(folder + "game.cfg", std::string("[game]\nUrlStore:https://store.example/") + name + "\n");
            game.write(folder + "images.tex", "<Dataset/>\n");
        }
        writeChaptersThatFailToLoad(game);
        writeScriptCallbackFiles(game);
    }

    void TearDown() override
    {
        // A dialog goes on over a switch; the next row starts without it.
        if (DialogManager::active)
        {
            DialogManager::stop();
        }
        if (nimbra::getSystemPath() != "")
        {
            nimbra::destroy();
        }
        BindingFixture::TearDown();
    }
};

TEST_F(DatasetDeletionTest, EveryScriptCallbackMayDeleteEveryKindOfDataset)
{
    struct Deletion
    {
        const char* what;
        const char* code; // Lua, run by the callback until it succeeds once
    };
    const Deletion deletions[] = {
        {"more-games screen destroyed", "nimbra.destroyMoreGamesScreen()"},
        {"chapter unloaded after the frame", "scene.switch({scene = 'my-chapter.room', time = '0', effect = 'fade'})"},
        {"immediate switch", "scene._queued_switchScene('my-chapter.room', 0, 'none')"},
        {"failed chapter load", "scene._queued_switchScene('cellar.room', 0, 'none')"},
        {"failed dataset load", "scene._queued_switchScene('attic.room', 0, 'none')"},
    };
    const auto run = [this](const stratum::String& code) { return this->run(code); };
    for (const ScriptCallback& c : scriptCallbacks(run, false))
    {
        for (const Deletion& d : deletions)
        {
            SCOPED_TRACE(stratum::String(c.callback) + ", " + d.what);
            start();
            nimbra::init("P", "data/nimbra/system", "data/nimbra/games/set/games");
            nimbra::registerLuaTable();
            ASSERT_EQ(failureOf("local holder = object.create('ImageBox', 'holder', nil, {}) "
                                "object.create('ImageBox', 'box', holder, {w = 400, h = 300}) "
                                "nimbra.createMoreGamesScreen('intro.box')"),
                      "");
            ASSERT_NE(nimbra::moreGamesScreen, nullptr);
            ASSERT_EQ(failureOf(stratum::String("hits, done = 0, false function wreck() hits = hits + 1 "
                                                "if not done then done = pcall(function() ") +
                                d.code + " end) end end"),
                      "");
            ASSERT_EQ(failureOf(c.install), "");
            c.fire(ui.get());
            runFrames(3);
            EXPECT_NE(run("return hits"), "0");
            // The game goes on in a scene, and the screen and its datasets are there or gone together.
            ASSERT_NE(tarn::activeScene, nullptr);
            EXPECT_FALSE(tarn::activeScene->getRoot()->isRetired());
            EXPECT_NE(ui->getRootObject(), nullptr);
            EXPECT_EQ(nimbra::moreGamesScreen == nullptr, lumenui::findDataset("more_games") == nullptr);
            EXPECT_EQ(nimbra::moreGamesScreen == nullptr, lumenui::findDataset("nimbra_Q") == nullptr);
            // A switch is refused while one runs (the loading handlers'); the screen goes from every callback.
            if (stratum::String(d.what).startsWith("more-games"))
            {
                EXPECT_EQ(run("return tostring(done)"), "true");
                EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
            }
            runFrames(3);
            for (const auto& [name, dataset] : lumenui::datasets)
            {
                EXPECT_FALSE(dataset->hasRetired()) << name;
            }
            TearDown();
            SetUp();
        }
    }
}

} // namespace
} // namespace tarn::test
