// The game's UI controller: the catalogue folder it picks, the landing scene in front of the first scene on every
// visit, and Escape closing the More-Games screen.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "engine/Chapter.h"
#include "engine/Config.h"
#include "engine/Session.h"
#include "engine/TransitionManager.h"
#include "engine/Scene.h"
#include "engine/lua/LuaInterface.h"
#include "game/NimbraLua.h"
#include "tests/base/LogCapture.h"
#include "tests/game/NimbraFixture.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace
{

using tarn::test::NimbraFixture;

// Starts the game's UI on a throwaway game folder and checks which scene, More-Games screen, log
// lines and script state result. Each test adjusts files or settings first, then calls startGame,
// which builds the engine pieces, creates the UI and runs one frame; reach then steps further
// frames until a scene change has gone through. The tests share the fixture's folder and UI as
// well as the global configuration, Lua state and active scene. Those that start the game several
// times call TearDown and SetUp between cases.
class GameUITest : public NimbraFixture
{
protected:
    // An empty dataset is enough for the chapter of the landing scene "menu.NimbraStart". It is
    // written in the constructor, which gtest runs before SetUp, so a test can still remove the
    // file before it starts the game.
    GameUITest() { game.write("data/chapters/menu/menu.datadef", "<Dataset/>\n"); }

    // The engine pieces as the engine start makes them, with the game's UI.
    void startGame(const stratum::String& firstScene = "intro.hall", const stratum::String& landingPage = "1")
    {
        lumenui::init();
        LuaInterface::init();
        tarn::createTransitions();
        tarn::resetSessionFrame();
        // The settings have to be in place before the UI's init. Other keys, such as
        // nimbra_games_path, are left alone, so a test can set them before calling this.
        tarn::config["scene"] = firstScene;
        tarn::config["landing_page"] = landingPage;
        tarn::config["nimbra_id"] = "P";
        ui = std::make_unique<TarnPlayerVostraNimbraUI>();
        ui->init();
        ui->update(0.1f);
    }

    // Frames of a tenth of a second until the scene is active (at most 50).
    bool reach(const stratum::String& scene)
    {
        for (int i = 0; i < 50 && tarn::getActiveSceneName() != scene; ++i)
        {
            ui->update(0.1f);
        }
        // One more frame lets the transition end.
        ui->update(0.1f);
        // The name is read again after the extra frame, so a scene that was reached but left at
        // once counts as a failure, as does running out of frames. If the scene is active from the
        // beginning, only the extra frame runs.
        return tarn::getActiveSceneName() == scene;
    }
};

TEST_F(GameUITest, TheLandingPageLeadsToTheStartSceneOnEveryVisit)
{
    // Created before the start, so that lines logged while starting are among those searched
    // below.
    const tarn::test::LogCapture recorder;
    startGame();
    EXPECT_EQ(tarn::getActiveSceneName(), "menu.NimbraStart");
    // The landing scene shows no background of its own, and says so without the deprecated 'null' image name.
    ASSERT_NE(tarn::activeScene, nullptr);
    const auto* background = dynamic_cast<lumenui::ImageBox*>(tarn::activeScene->getRoot());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getImage(), nullptr);
    for (const stratum::String& line : tarn::test::LogCapture::lines())
    {
        EXPECT_FALSE(line.contains("deprecated")) << line.c_str();
    }
    // startGame set this to "intro.hall", so the setting follows the active scene. The start scene
    // still has to be known afterwards, as the move to "intro.hall" below shows.
    EXPECT_EQ(tarn::getConfigValue("scene"), "menu.NimbraStart");
    ASSERT_NE(nimbra::moreGamesScreen, nullptr);
    EXPECT_EQ(nimbra::moreGamesScreen->getParent(), ui->getRootObject());
    EXPECT_EQ(nimbra::moreGamesScreen->getZOrder(), 0);
    EXPECT_EQ(nimbra::moreGamesScreen->getY(), 0.0f);
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
    // Half a second of frames without input: the landing scene stays for as long as its screen is
    // showing.
    for (int i = 0; i < 5; ++i)
    {
        ui->update(0.1f);
    }
    EXPECT_EQ(tarn::getActiveSceneName(), "menu.NimbraStart");

    // The key closes the screen within the call, while the scene change needs further frames,
    // hence reach.
    EXPECT_TRUE(ui->onKeyUp(27));
    EXPECT_FALSE(nimbra::isMoreGamesScreenVisible());
    ASSERT_TRUE(reach("intro.hall"));
    EXPECT_EQ(tarn::getConfigValue("scene"), "intro.hall");
    EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
    // A count of one shows that the start scene was not already activated before the landing scene
    // took its place.
    EXPECT_EQ(run("return intro.hall.activations"), "1");

    // A second visit shows the screen again and, once it is closed by its play button, moves on again.
    EXPECT_EQ(tarn::test::thrownMessage([] { tarn::switchScene("menu.NimbraStart", "", 0.0f, ""); }), "");
    ASSERT_TRUE(reach("menu.NimbraStart"));
    ASSERT_TRUE(nimbra::isMoreGamesScreenVisible());
    nimbra::getPlayButton()->triggerEvent("Click", 0);
    ASSERT_TRUE(reach("intro.hall"));
    EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
    EXPECT_EQ(tarn::getConfigValue("scene"), "intro.hall");
}

TEST_F(GameUITest, OnlyTheKeyUpOfEscapeOverAShowingScreenIsKeptFromTheScript)
{
    startGame();
    // Both handlers append the key code and a comma to a global string, so the strings record
    // which keys reached the script and in which order.
    run("function ui.OnKeyUp(k) ups = (ups or '') .. k .. ',' end "
        "function ui.OnKeyDown(k) downs = (downs or '') .. k .. ',' end");
    // Pressing Escape neither closes the screen nor is withheld from the script; only its release
    // does that.
    ui->onKeyDown(27);
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
    ui->onKeyUp(32);
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
    EXPECT_TRUE(ui->onKeyUp(27));
    // The releases were 32 and then 27, but 27 was used up by closing the screen.
    EXPECT_EQ(run("return ups"), "32,");
    EXPECT_EQ(run("return downs"), "27,");
    ASSERT_TRUE(reach("intro.hall"));
    // With the screen gone, the release of Escape is an ordinary key again, and the record grows
    // from "32," to "32,27,".
    ui->onKeyUp(27);
    EXPECT_EQ(run("return ups"), "32,27,");
}

TEST_F(GameUITest, TheLandingPageNeedsTheExactSettingTheSystemFolderAndAStartScene)
{
    struct Case
    {
        const char* what;
        const char* landingPage;
        const char* firstScene;
        bool systemFolder;
        const char* expectedScene;
        const char* logLine;
    };
    // Only the exact text "1" turns the landing page on: "true" and " 1" go straight to the start
    // scene, although the catalogue is still initialized.
    const Case cases[] = {
        {"on", "1", "intro.hall", true, "menu.NimbraStart", "[nimbra] Initializing Nimbra."},
        {"true", "true", "intro.hall", true, "intro.hall", "[nimbra] Initializing Nimbra."},
        {"leading blank", " 1", "intro.hall", true, "intro.hall", "[nimbra] Initializing Nimbra."},
        {"no system folder", "1", "intro.hall", false, "intro.hall",
         "[tarnplayer] Unable to find nimbra games path, disabling nimbra features."},
        {"no start scene", "1", "", true, "",
         "[tarnplayer] WARNING: No start scene set, the landing page is not shown."},
    };
    for (const Case& c : cases)
    {
        if (!c.systemFolder)
        {
            std::filesystem::rename(game.path("data/nimbra/system"), game.path("data/nimbra/elsewhere"));
        }
        startGame(c.firstScene, c.landingPage);
        EXPECT_EQ(tarn::getActiveSceneName(), c.expectedScene) << c.what;
        EXPECT_TRUE(logged(c.logLine)) << c.what;
        // The system path and the Lua table "nimbra" depend on the folder alone, not on the
        // landing page setting, so both exist even where no landing page is shown.
        EXPECT_EQ(nimbra::getSystemPath() != "", c.systemFolder) << c.what;
        EXPECT_EQ(LuaInterface::isTable(LuaInterface::mainState, "nimbra"), c.systemFolder) << c.what;
        TearDown();
        if (!c.systemFolder)
        {
            // The folder gets its name back before SetUp, so the next case finds it again. SetUp
            // also leaves a prepared fixture for gtest's own TearDown after the last case.
            std::filesystem::rename(game.path("data/nimbra/elsewhere"), game.path("data/nimbra/system"));
        }
        SetUp();
    }
}

// A game asking for the landing page without its chapter "menu" does not start: the failure names the file.
TEST_F(GameUITest, WithoutTheMenuChapterTheStartFailsNamingItsFile)
{
    std::filesystem::remove(game.path("data/chapters/menu/menu.datadef"));
    std::string failure;
    try
    {
        startGame();
    }
    catch (const stratum::_Exception& e)
    {
        failure = e.getMessage().c_str();
    }
    // If nothing was thrown, failure is still empty and this check fails too.
    EXPECT_NE(failure.find("'data/chapters/menu/menu.datadef' could not be opened"), std::string::npos) << failure;
    EXPECT_NE(tarn::getActiveSceneName(), "intro.hall");
}

TEST_F(GameUITest, TheCatalogueFolderIsTheOnlyOneOrTestOrTheFirstListed)
{
    struct Case
    {
        const char* base;
        std::vector<const char*> folders;
        const char* chosen;
    };
    // "test" wins over the earlier "alpha", but "tests" is no match, so "b" is taken there.
    // "Alpha" is chosen although "beta" is created first, so the order of creation does not
    // decide.
    const std::vector<Case> cases = {
        {"data/one", {"whatever"}, "data/one/whatever"},
        {"data/three", {"alpha", "test", "zeta"}, "data/three/test"},
        {"data/two", {"beta", "Alpha"}, "data/two/Alpha"},
        {"data/tested", {"b", "tests"}, "data/tested/b"},
        {"data/none", {}, ""},
    };
    for (const Case& c : cases)
    {
        game.makeFolder(c.base);
        for (const char* folder : c.folders)
        {
            game.makeFolder(std::string(c.base) + "/" + folder);
        }
        // Every base gets a plain file, so "data/one" must still count as having a single folder
        // and "data/none" as having none, which gives an empty result.
        game.write(std::string(c.base) + "/not-a-folder.txt", "files do not count\n");
    }
    // The bases are relative paths, and this test does not start the game, so the working
    // directory is set here.
    stratum::Resource::setWorkingDirectory(game.path());
    for (const Case& c : cases)
    {
        EXPECT_EQ(tarnplayer::chooseCatalogueFolder(c.base), c.chosen) << c.base;
    }
}

TEST_F(GameUITest, ASettingNamesTheCatalogueAndAnUnknownGameIdStillStartsTheGame)
{
    game.write("data/other/games/Z/game.cfg", "[g]\nUrlStore:https://store.example/Z\n");
    game.write("data/other/games/Z/images.tex", "<Dataset/>\n");
    // The setting names the base folder; the games path becomes its "games" subfolder, here
    // "data/other/games".
    tarn::config["nimbra_games_path"] = "data/other";
    startGame();
    EXPECT_EQ(nimbra::getGamesPath(), "data/other/games");
    // The id P names no folder there: logged, and the landing page still shows the catalogue.
    EXPECT_TRUE(logged("[tarnplayer] ERROR: Cross-promotion catalogue: [nimbra:141] Game ID 'P' does not match any "
                       "directory in 'data/other/games'!"));
    EXPECT_EQ(tarn::getActiveSceneName(), "menu.NimbraStart");
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
}

TEST_F(GameUITest, WithoutAScreenTheLandingSceneMovesOnAtOnce)
{
    struct Case
    {
        const char* what;
        const char* screenFile;
        const char* logLine;
    };
    // A null screenFile removes the screen's file. The other case keeps a valid file that has the
    // play button but no scroll area, which also leaves no screen and logs an error.
    const Case cases[] = {
        {"no screen file", nullptr, "[nimbra] Initializing Nimbra."},
        {"no scroll area", "<Dataset><Object type=\"ImageBox\" name=\"nimbra_mgs_button_play\"/></Dataset>\n",
         "[tarnplayer] ERROR: The landing page has no More-Games Screen: "},
    };
    for (const Case& c : cases)
    {
        if (c.screenFile == nullptr)
        {
            std::filesystem::remove(game.path("data/nimbra/system/more-games/more_games.gui"));
        }
        else
        {
            game.write("data/nimbra/system/more-games/more_games.gui", c.screenFile);
        }
        startGame();
        EXPECT_EQ(nimbra::moreGamesScreen, nullptr) << c.what;
        EXPECT_TRUE(logged(c.logLine)) << c.what;
        // Nothing is pressed or clicked here: without a screen to close, the landing scene must
        // move on by itself, or the player would be stuck on it.
        EXPECT_TRUE(reach("intro.hall")) << c.what;
        TearDown();
        SetUp();
    }
}

} // namespace
