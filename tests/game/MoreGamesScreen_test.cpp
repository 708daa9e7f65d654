// The More-Games screen: its building with the buttons and the scaling, its refusals, its slide in and out with
// the busy rules, its buttons and its teardown (with and without failures part-way).
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "base/hrand.h"
#include "engine/TarnLumenEventDelegate.h"
#include "game/NimbraLua.h"
#include "tests/DocPage.h"
#include "tests/game/NimbraFixture.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"
#include "ui/objects/ImageButton.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/ScrollArea.h"

namespace
{

using tarn::test::NimbraFixture;

// "x,y,w,h" with the shortest number forms.
std::string text(const planar::Rectangle& r)
{
    return stratum::format("%g,%g,%g,%g", r.x, r.y, r.w, r.h);
}

class MoreGamesScreenTest : public NimbraFixture
{
protected:
    lumenui::Object* root() { return ui->getRootObject(); }

    nimbra::MoreGamesScreen* create() { return nimbra::createMoreGamesScreen(root()); }

    // Runs the screen's animators until they are done (at most ten seconds of frames).
    void settle()
    {
        for (int i = 0; i < 300 && nimbra::isMoreGamesScreenBusy(); ++i)
        {
            nimbra::moreGamesScreen->update(1.0f / 30.0f);
        }
    }

    // Clicks an object of the screen as its button does, and runs the queued handlers.
    void click(lumenui::Object* object)
    {
        ASSERT_NE(object, nullptr);
        object->triggerEvent("Click", 0);
        lumenui::processEvents();
    }

    // Whether anything of a screen is left: the module's pointers, its objects in the parent's dataset and its
    // datasets.
    void expectNothingLeft()
    {
        EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
        EXPECT_EQ(nimbra::moreGamesContainer, nullptr);
        EXPECT_EQ(nimbra::moreGamesDataset, nullptr);
        EXPECT_EQ(nimbra::gameDatasets.size(), 0u);
        EXPECT_EQ(ui->getChapter()->tryGetObject("nimbra_mgs"), nullptr);
        EXPECT_EQ(ui->getChapter()->tryGetObject("nimbra_mgs_container"), nullptr);
        for (lumenui::Object* child : root()->getChildObjects())
        {
            EXPECT_NE(child->getName(), "nimbra_mgs");
            EXPECT_NE(child->getName(), "nimbra_mgs_container");
        }
        for (const char* name : {"more_games", "nimbra_P", "nimbra_Q", "nimbra_R"})
        {
            EXPECT_EQ(lumenui::findDataset(name), nullptr) << name;
        }
    }
};

TEST_F(MoreGamesScreenTest, OneButtonPerOtherGameStacksIn196StepsAndOpensItsStore)
{
    startCatalogue();
    // The generator's seed that shuffles P, Q, R into R, P, Q: the running game sits between the other two.
    bool found = false;
    for (unsigned seed = 1; seed < 200 && !found; ++seed)
    {
        nimbra::games = {nimbra::Game("P"), nimbra::Game("Q"), nimbra::Game("R")};
        nimbra::games[1].storeUrl = "https://store.example/Q";
        nimbra::games[2].storeUrl = "https://store.example/R";
        stratum::seedRand15(seed);
        ASSERT_NE(create(), nullptr);
        found = nimbra::games[0].name == "R" && nimbra::games[1].name == "P" && nimbra::games[2].name == "Q";
        if (!found)
        {
            nimbra::destroyMoreGamesScreen();
        }
    }
    ASSERT_TRUE(found);
    lumenui::Dataset* screenData = nimbra::moreGamesDataset;
    auto* area = screenData->getObject<lumenui::ScrollArea*>("nimbra_mgs_scroll_area");
    auto* first = screenData->getObject<lumenui::ImageButton*>("nimbra_mgs_button_0");
    auto* second = screenData->getObject<lumenui::ImageButton*>("nimbra_mgs_button_2");
    EXPECT_EQ(screenData->tryGetObject("nimbra_mgs_button_1"), nullptr);
    EXPECT_EQ(first->getParent(), area);
    EXPECT_EQ(first->getPosition(), planar::Vector2(0.0f, 0.0f));
    EXPECT_EQ(second->getPosition(), planar::Vector2(0.0f, 196.0f));
    EXPECT_EQ(area->getHeight(), 392.0f);
    // The running game's dataset is loaded for its logo although it gets no button.
    EXPECT_EQ(nimbra::gameDatasets.size(), 3u);
    EXPECT_NE(lumenui::findDataset("nimbra_P"), nullptr);

    click(second);
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/Q"});
    click(first);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/Q", "https://store.example/R"}));
}

TEST_F(MoreGamesScreenTest, TheScreenDrawsItsDesignHeightScaledToTheParent)
{
    startCatalogue();
    const float parentWidth = root()->getWidth();
    const float parentHeight = root()->getHeight();
    ASSERT_GT(parentHeight, 0.0f);
    nimbra::MoreGamesScreen* screen = create();
    ASSERT_NE(screen, nullptr);
    const float H = 400.0f;
    const float W = parentWidth / parentHeight * H;
    const float S = parentHeight / H;

    lumenui::Container* container = nimbra::moreGamesContainer;
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getName(), "nimbra_mgs_container");
    EXPECT_EQ(container->getParent(), root());
    EXPECT_EQ(text(container->getRect()), text(planar::Rectangle(0.0f, 0.0f, W, H)));
    EXPECT_EQ(container->getZOrder(), 100000);
    EXPECT_FALSE(container->isVisible());

    EXPECT_EQ(screen->getName(), "nimbra_mgs");
    EXPECT_EQ(screen->getParent(), root());
    EXPECT_EQ(ui->getChapter()->tryGetObject("nimbra_mgs"), screen);
    EXPECT_EQ(text(screen->getRect()), text(planar::Rectangle(0.0f, H, W, H)));
    EXPECT_EQ(screen->getScale(), planar::Vector2(S, S));
    EXPECT_EQ(screen->getPivot(), planar::Vector2(0.0f, 0.0f));
    EXPECT_EQ(screen->getZOrder(), 100000);
    EXPECT_EQ(screen->getAlpha(), 0);
    lumenui::Object* screenRoot = nimbra::moreGamesDataset->getRoot();
    EXPECT_EQ(screenRoot->getParent(), screen);
    EXPECT_EQ(screenRoot->getWidth(), W);
    EXPECT_EQ(screen->getClassName(), "nimbra.MoreGamesScreen");
}

TEST_F(MoreGamesScreenTest, CreationIsRefusedWithoutCatalogueSystemPathLibraryDatasetOrScreenFile)
{
    struct Case
    {
        const char* what;
        void (*prepare)(tarn::test::TempFolder& game);
        const char* systemPath;
        const char* gamesPath;
    };
    const Case cases[] = {
        {"no games", nullptr, "data/nimbra/system", ""},
        {"no system path", nullptr, "", "data/nimbra/games/set/games"},
        {"no library dataset",
         [](tarn::test::TempFolder& game) { std::filesystem::remove(game.path("data/nimbra/system/nimbra.dts")); },
         "data/nimbra/system", "data/nimbra/games/set/games"},
        {"no screen file",
         [](tarn::test::TempFolder& game)
         { std::filesystem::remove(game.path("data/nimbra/system/more-games/more_games.gui")); },
         "data/nimbra/system", "data/nimbra/games/set/games"},
    };
    for (const Case& c : cases)
    {
        if (c.prepare != nullptr)
        {
            c.prepare(game);
        }
        start();
        nimbra::init("P", c.systemPath, c.gamesPath);
        EXPECT_EQ(create(), nullptr) << c.what;
        expectNothingLeft();
        nimbra::destroy();
        TearDown();
        game.write("data/nimbra/system/nimbra.dts", "<Dataset/>\n");
        game.write("data/nimbra/system/more-games/more_games.gui", tarn::test::MORE_GAMES_SCREEN);
        SetUp();
    }
}

TEST_F(MoreGamesScreenTest, ASecondCreateReturnsTheScreenThatExists)
{
    startCatalogue();
    nimbra::MoreGamesScreen* screen = create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(create(), screen);
    EXPECT_TRUE(logged("[nimbra] ERROR: More-Games Screen already exists!"));
    EXPECT_EQ(nimbra::gameDatasets.size(), 3u);
}

TEST_F(MoreGamesScreenTest, ShowAndHideSlideAndRefuseWhileBusy)
{
    startCatalogue();
    nimbra::MoreGamesScreen* screen = create();
    ASSERT_NE(screen, nullptr);
    const float H = screen->getHeight();
    EXPECT_FALSE(nimbra::hideMoreGamesScreen());

    ASSERT_TRUE(nimbra::showMoreGamesScreen());
    EXPECT_EQ(screen->getAlpha(), 255);
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
    EXPECT_TRUE(nimbra::isMoreGamesScreenBusy());
    EXPECT_FALSE(nimbra::showMoreGamesScreen());
    EXPECT_FALSE(nimbra::hideMoreGamesScreen());
    // Play is refused while the screen slides in.
    click(nimbra::getPlayButton());
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
    settle();
    EXPECT_FALSE(nimbra::isMoreGamesScreenBusy());
    EXPECT_NEAR(screen->getY(), 0.0f, 0.5f);
    EXPECT_FALSE(nimbra::showMoreGamesScreen());

    ASSERT_TRUE(nimbra::hideMoreGamesScreen());
    // A hiding screen counts as gone at once, but stays busy until it has faded out.
    EXPECT_FALSE(nimbra::isMoreGamesScreenVisible());
    EXPECT_TRUE(nimbra::isMoreGamesScreenBusy());
    EXPECT_FALSE(nimbra::showMoreGamesScreen());
    settle();
    EXPECT_EQ(screen->getAlpha(), 0);
    EXPECT_NEAR(screen->getY(), H, 0.5f);

    // Speed 0: at once, never busy.
    screen->setProperty("appear_speed", "0");
    ASSERT_TRUE(nimbra::showMoreGamesScreen());
    EXPECT_FALSE(nimbra::isMoreGamesScreenBusy());
    EXPECT_EQ(screen->getY(), 0.0f);
    ASSERT_TRUE(nimbra::hideMoreGamesScreen());
    EXPECT_EQ(screen->getAlpha(), 0);
    EXPECT_EQ(screen->getY(), H);
    ASSERT_TRUE(nimbra::showMoreGamesScreen());

    // The play button hides a shown screen; the splash area acts as the play button.
    click(nimbra::getPlayButton());
    EXPECT_FALSE(nimbra::isMoreGamesScreenVisible());
    ASSERT_TRUE(nimbra::showMoreGamesScreen());
    click(nimbra::moreGamesDataset->getObject("nimbra_mgs_button_splash"));
    EXPECT_FALSE(nimbra::isMoreGamesScreenVisible());
}

// The container is a script's object in the UI dataset: once a script destroys it, the screen reads as not shown
// and every call goes on without it.
TEST_F(MoreGamesScreenTest, AScriptMayDestroyTheContainer)
{
    startCatalogue();
    ASSERT_NE(create(), nullptr);
    ASSERT_TRUE(nimbra::showMoreGamesScreen());
    settle();
    ASSERT_TRUE(nimbra::isMoreGamesScreenVisible());
    EXPECT_EQ(run("local ok, e = pcall(object.destroy, 'ui.nimbra_mgs_container') return ok and '' or e"), "");
    EXPECT_EQ(nimbra::moreGamesContainer, nullptr);
    EXPECT_FALSE(nimbra::isMoreGamesScreenVisible());
    EXPECT_FALSE(nimbra::hideMoreGamesScreen());
    ui->update(0.1f);
    nimbra::destroyMoreGamesScreen();
    expectNothingLeft();
}

// A handler of the screen's own button may destroy the screen: the dataset whose event pass runs the handler is
// retired, not deleted under the pass; everything is gone at once and freed at the frame's end.
TEST_F(MoreGamesScreenTest, AHandlerOfTheScreensOwnButtonMayDestroyTheScreen)
{
    startCatalogue();
    nimbra::registerLuaTable();
    ASSERT_NE(create(), nullptr);
    EXPECT_EQ(run("local ok, e = pcall(object.assignEvent, 'more_games.nimbra_mgs_button_splash', 'Click', "
                  "function() nimbra.destroyMoreGamesScreen() end) return ok and '' or e"),
              "");
    lumenui::Dataset* screenData = nimbra::moreGamesDataset;
    click(screenData->getObject("nimbra_mgs_button_splash"));
    expectNothingLeft();
    tarn::eventDelegate.onUpdate(0.05f);
    // The names are free again: a new screen is built at once.
    ASSERT_NE(create(), nullptr);
    EXPECT_NE(lumenui::findDataset("more_games"), nullptr);
}

// A chapter's object a script gave a catalogue game's picture lets go of it when the screen goes, before the frame's
// end frees the picture with its dataset; the screen's own buttons, which go too, say nothing.
TEST_F(MoreGamesScreenTest, AnObjectShowingTheScreensPictureLetsGoOfItWhenTheScreenGoes)
{
    addGame("Q", "[game]\nUrlStore:https://store.example/Q\n", false);
    // A picture that needs no file (no texture loads without a render system here).
    game.write("data/nimbra/games/set/games/Q/images.tex",
               "<Dataset><CompositeImage name=\"thumbnail/image\" size=\"32,18\"/></Dataset>\n");
    startCatalogue();
    nimbra::registerLuaTable();
    ASSERT_NE(create(), nullptr);
    auto* door = chapter("intro")->getObject<lumenui::ImageBox*>("door");
    EXPECT_EQ(run("local ok, e = pcall(object.setProperty, 'intro.door', 'image', 'nimbra_Q.thumbnail/image') "
                  "return ok and '' or e"),
              "");
    ASSERT_NE(door->getImage(), nullptr);
    EXPECT_EQ(run("local ok, e = pcall(nimbra.destroyMoreGamesScreen) return ok and '' or e"), "");
    EXPECT_EQ(door->getImage(), nullptr);
    EXPECT_TRUE(logged("Object 'intro.door' showed image 'nimbra_Q.thumbnail/image' of dataset 'nimbra_Q'"));
    EXPECT_FALSE(logged("Object 'more_games."));
    tarn::eventDelegate.onUpdate(0.05f);
    expectNothingLeft();
    EXPECT_EQ(door->getImage(), nullptr);
}

// A screen built under a chapter's object goes when a script destroys it or its parent, or the game leaves the
// chapter; the chapter's name sorts before the screen's datasets, which the frame's end frees after it.
TEST_F(MoreGamesScreenTest, AScreenUnderAChaptersObjectGoesWithItAtTheFramesEnd)
{
    struct Case
    {
        const char* what;
        const char* code;
        const char* scene; // active afterwards
    };
    const Case cases[] = {
        {"the screen destroyed", "object.destroy('intro.nimbra_mgs')", "intro.hall"},
        {"its parent destroyed", "object.destroy('intro.door')", "intro.hall"},
        {"destroyed through the table", "nimbra.destroyMoreGamesScreen()", "intro.hall"},
        {"its chapter left", "scene.switch('my-chapter.room')", "my-chapter.room"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        startCatalogue();
        nimbra::registerLuaTable();
        ASSERT_NE(nimbra::createMoreGamesScreen(chapter("intro")->getObject("door")), nullptr);
        ASSERT_TRUE(nimbra::showMoreGamesScreen());
        EXPECT_EQ(run(stratum::String("local ok, e = pcall(function() ") + c.code + " end) return ok and '' or e"), "");
        // The switch fades out and in.
        for (int frame = 0; frame < 30; ++frame)
        {
            tarn::eventDelegate.onUpdate(0.05f);
        }
        EXPECT_EQ(tarn::getActiveSceneName(), c.scene);
        expectNothingLeft();
        EXPECT_FALSE(chapter("intro")->hasRetired());
        nimbra::destroy();
        TearDown();
        SetUp();
    }
}

// A screen built under the UI's root belongs to no chapter: the game's leaving the chapter it was built in keeps
// it, shown, on the next chapter's scene, and only its destruction removes it.
TEST_F(MoreGamesScreenTest, AScreenUnderTheUIRootOutlivesTheChapterItWasBuiltIn)
{
    startCatalogue();
    nimbra::registerLuaTable();
    run("nimbra.createMoreGamesScreen('ui.root') nimbra.showMoreGamesScreen()");
    ASSERT_NE(nimbra::moreGamesScreen, nullptr);
    ASSERT_EQ(tarn::getActiveSceneName(), "intro.hall");
    run("scene.switch('my-chapter.room')");
    for (int frame = 0; frame < 30; ++frame)
    {
        tarn::eventDelegate.onUpdate(0.05f);
    }
    EXPECT_EQ(tarn::getActiveSceneName(), "my-chapter.room");
    EXPECT_FALSE(chapter("intro")->isLoaded()) << "the chapter it was built in is unloaded";
    EXPECT_EQ(run("return tostring(object.exists('ui.nimbra_mgs'))"), "true");
    EXPECT_TRUE(nimbra::isMoreGamesScreenVisible());
    run("nimbra.destroyMoreGamesScreen()");
    tarn::eventDelegate.onUpdate(0.05f);
    expectNothingLeft();
    EXPECT_NE(tarn::test::docsPage("lua-api.md")
                  .find("under the UI (`ui.root`) they belong to no chapter and stay, shown or hidden, through every "
                        "scene switch and chapter unload"),
              std::string::npos);
    EXPECT_NE(tarn::test::docsPage("authoring.md")
                  .find("Built under the UI, it belongs to no chapter: leaving the scene, or the chapter, it was built "
                        "in leaves it standing"),
              std::string::npos);
}

TEST_F(MoreGamesScreenTest, AppearSpeedIsAFloatPropertyAndCloningIsRefused)
{
    startCatalogue();
    nimbra::MoreGamesScreen* screen = create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getProperty("appear_speed"), "3.000000");
    EXPECT_TRUE(screen->setProperty("appear_speed", "2.5"));
    EXPECT_EQ(screen->getProperty("appear_speed"), "2.500000");
    EXPECT_TRUE(screen->setProperty("appear_speed", "fast"));
    EXPECT_EQ(screen->getProperty("appear_speed"), "0.000000");
    EXPECT_TRUE(screen->hasProperty("appear_speed"));
    EXPECT_EQ(screen->clone(), nullptr);
    EXPECT_TRUE(logged("[nimbra] ERROR: nimbra.MoreGamesScreen cannot be cloned, it is a singleton!"));
}

// object.clone refuses every class that cannot be copied with a script error naming it, before it makes anything;
// the screen is the only such class, as the walk over the factories' classes below keeps true.
TEST_F(MoreGamesScreenTest, ObjectCloneRefusesEveryClassThatCannotBeCopied)
{
    startCatalogue();
    ASSERT_NE(create(), nullptr);
    const struct
    {
        const char* object;
        const char* className;
    } refused[] = {
        {"nimbra_mgs", "nimbra.MoreGamesScreen"},
    };
    lumenui::Dataset* dataset = ui->getChapter();
    for (const auto& c : refused)
    {
        lumenui::Object* source = dataset->tryGetObject(c.object);
        ASSERT_NE(source, nullptr) << c.object;
        EXPECT_EQ(source->getClassName(), c.className);
        const std::size_t objects = dataset->getObjects().size();
        const int children = root()->getChildren().size();
        const stratum::String expected = stratum::String("object.clone(): '") + c.object + "' is of class '" +
                                         c.className + "', which cannot be copied.";
        for (const char* arguments : {"", ", 'ui.root'", ", 'ui.root', 'copy'"})
        {
            const stratum::String failure =
                run(stratum::String("local ok, e = pcall(object.clone, 'ui.") + c.object + "'" + arguments +
                    ") return ok and 'copied' or tostring(e)");
            EXPECT_NE(failure.find(expected), -1) << failure;
        }
        EXPECT_EQ(dataset->getObjects().size(), objects);
        EXPECT_EQ(root()->getChildren().size(), children);
        EXPECT_EQ(dataset->tryGetObject("copy"), nullptr);
    }
    for (const auto& [type, factory] : lumenui::objectFactories)
    {
        std::unique_ptr<lumenui::Object> made(factory("probe"));
        ASSERT_NE(made, nullptr) << type;
        EXPECT_TRUE(made->isCopyable()) << type;
        std::unique_ptr<lumenui::Object> copy(made->clone());
        EXPECT_NE(copy, nullptr) << type;
    }
}

TEST_F(MoreGamesScreenTest, DestroyReleasesEveryPartOnceAndASecondDestroyOnlyLogs)
{
    startCatalogue();
    ASSERT_NE(create(), nullptr);
    nimbra::destroyMoreGamesScreen();
    expectNothingLeft();
    EXPECT_FALSE(logged("More-Games Screen does not exist!"));
    nimbra::destroyMoreGamesScreen();
    EXPECT_TRUE(logged("[nimbra] ERROR: More-Games Screen does not exist!"));
    EXPECT_FALSE(nimbra::showMoreGamesScreen());
    // A new screen can be built after the old one is gone.
    ASSERT_NE(create(), nullptr);
}

TEST_F(MoreGamesScreenTest, AScreenLeftStandingIsReleasedWithTheFrameworkOnce)
{
    startCatalogue();
    // A script may build the screen under a scene's object: at the engine stop that chapter goes with the UI
    // framework, which deletes the screen's datasets itself. The sanitizer build sees a second deletion or a leak.
    ASSERT_NE(nimbra::createMoreGamesScreen(chapter("intro")->getObject("door")), nullptr);
    ASSERT_TRUE(nimbra::showMoreGamesScreen());
    nimbra::destroy();
    ui.reset();
    lumenui::destroy();
    EXPECT_EQ(nimbra::moreGamesScreen, nullptr);
    EXPECT_EQ(nimbra::moreGamesDataset, nullptr);
    EXPECT_EQ(nimbra::gameDatasets.size(), 0u);
    lumenui::init();
}

TEST_F(MoreGamesScreenTest, AFailurePartWayLeavesNoHalfScreen)
{
    struct Case
    {
        const char* what;
        const char* screenFile;
        const char* clash;
    };
    const std::string screen = tarn::test::MORE_GAMES_SCREEN;
    const std::string noScrollArea = std::string(screen).replace(screen.find("nimbra_mgs_scroll_area"), 22, "other");
    const std::string noLogo = std::string(screen).replace(screen.find("nimbra_mgs_game_logo"), 20, "other");
    const std::string noPlay = std::string(screen).replace(screen.find("nimbra_mgs_button_play"), 22, "other");
    const Case cases[] = {
        {"scroll area missing", noScrollArea.c_str(), nullptr},
        {"logo missing", noLogo.c_str(), nullptr},
        {"play button missing", noPlay.c_str(), nullptr},
        {"container name taken", screen.c_str(), "nimbra_mgs_container"},
        {"screen name taken", screen.c_str(), "nimbra_mgs"},
    };
    for (const Case& c : cases)
    {
        game.write("data/nimbra/system/more-games/more_games.gui", c.screenFile);
        startCatalogue();
        lumenui::Object* taken = nullptr;
        if (c.clash != nullptr)
        {
            taken = new lumenui::Object(c.clash);
            ui->getChapter()->registerObjects(taken);
        }
        EXPECT_THROW(create(), stratum::_Exception) << c.what;
        if (taken != nullptr)
        {
            ui->getChapter()->unregisterObjects(taken);
            delete taken;
        }
        expectNothingLeft();
        nimbra::destroy();
        TearDown();
        SetUp();
    }
}

TEST_F(MoreGamesScreenTest, AParentWithoutHeightIsRefusedInsteadOfDividingByZero)
{
    startCatalogue();
    lumenui::Object flat("flat");
    flat.setSize(800.0f, 0.0f);
    EXPECT_THROW(nimbra::createMoreGamesScreen(&flat), stratum::_Exception);
    expectNothingLeft();
    EXPECT_EQ(flat.getChildObjects().size(), 0);
}

TEST_F(MoreGamesScreenTest, GamesWithoutStoreAddressOrImagesGetNoButtonAndLogsNameThem)
{
    addGame("T", "[g]\nUrlRateMe:https://rate.example/T\n");
    addGame("U", "[g]\nUrlStore:https://store.example/U\n", false);
    addGame("V", "[g]\nUrlStore:https://store.example/V\n");
    // The running game needs no store address of its own.
    addGame("W", "[g]\nUrlRateMe:https://rate.example/W\n");
    startCatalogue("W");
    ASSERT_NE(create(), nullptr);
    EXPECT_TRUE(logged("[nimbra] WARNING: No Store URL set for: T"));
    EXPECT_TRUE(logged("[nimbra] ERROR: Could not find 'images.tex' for 'T'!"));
    EXPECT_TRUE(logged("[nimbra] ERROR: Could not find 'images.tex' for 'U'!"));
    EXPECT_FALSE(logged("Could not find 'images.tex' for 'W'!"));
    EXPECT_EQ(lumenui::findDataset("nimbra_T"), nullptr);
    EXPECT_EQ(lumenui::findDataset("nimbra_U"), nullptr);
    EXPECT_NE(lumenui::findDataset("nimbra_W"), nullptr);
    // P, Q, R and V have buttons; the empty image files name the missing pictures.
    EXPECT_EQ(nimbra::moreGamesDataset->getObject("nimbra_mgs_scroll_area")->getHeight(), 4 * 196.0f);
    EXPECT_TRUE(logged("[nimbra] WARNING: Could not find the logo 'nimbra_W.logo/image' in: "
                       "data/nimbra/games/set/games/W/images.tex"));
    EXPECT_TRUE(logged("[nimbra] WARNING: Could not find the thumbnail 'nimbra_V.thumbnail/image' in: "
                       "data/nimbra/games/set/games/V/images.tex"));
}

} // namespace
