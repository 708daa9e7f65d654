// Loading screens over textures that the background loader really reads: the UI's textures waited for at start,
// scene loadings that end at their time limit when textures never finish, and a broken picture that does not hold
// one up.
#include <filesystem>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "host/sys/Clock.h"
#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "tests/TestPaths.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "tests/platform/HeldTexture.h"
#include "ui/Texture.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// A texture file whose bytes are no picture: it is never ready.
const char* const STUCK_TEXTURE = "<Texture filename=\"stuck\" load_mode=\"on_demand\"/>\n"
                                  "<Object type=\"ImageBox\" name=\"stuckBox\" image=\"stuck\" rect=\"0,0,8,8\"/>\n";

class LoadingScreenTest : public GameFixture
{
protected:
    void TearDown() override
    {
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        GameFixture::TearDown();
    }

    // One frame as the main loop runs it: the loader's uploads, then the UI.
    void frame(float seconds)
    {
        lumen::TextureAsync::update();
        ui->update(seconds);
    }

    void expectLoadingEndsAtLimit(const char* scene, const char* chapterName, int frames);

    RecordingRenderer renderer;
};

// A copy of a small test picture at the game folder's relative path.
void copyPicture(TempFolder& game, const std::string& path)
{
    std::filesystem::copy_file(std::filesystem::path(testpaths::data) / "pngsuite" / "basn2c08.png", game.path(path));
}

// Hangs an object of the UI dataset under the UI root, as a game's UI script does.
int attachToRoot(lua_State* L)
{
    lumenui::Object* object = tarn::ui->getChapter()->getObject(lua_tostring(L, 1));
    tarn::ui->getRootObject()->addChild(object);
    return 0;
}

// Keeps the background loader busy, blocked on a held texture, until it goes.
class BusyLoader
{
public:
    explicit BusyLoader(TempFolder& game)
    {
        copyPicture(game, "blocker.png");
        blocker = lumen_test::HeldTexture::createUnknown(game.path("blocker.png"));
        if (blocker != nullptr)
        {
            blocker->textureMutex().lock();
            lumen::TextureAsync::queueLoad(blocker);
        }
    }
    BusyLoader(const BusyLoader&) = delete;
    BusyLoader& operator=(const BusyLoader&) = delete;
    ~BusyLoader()
    {
        if (blocker != nullptr)
        {
            blocker->textureMutex().unlock();
            lumen::RenderSystem::waitForAsyncTextures(0.0f);
            lumen_test::HeldTexture::destroyUnknown(blocker);
        }
    }

private:
    lumen_test::HeldTexture* blocker = nullptr;
};

// Enters the scene (whose chapter's dataset is in datasetFile) with a texture that never finishes hung in its tree,
// as the background loader stays busy, and expects the loading screen to end after exactly that many frames of a
// quarter second.
void LoadingScreenTest::expectLoadingEndsAtLimit(const char* scene, const char* chapterName, int frames)
{
    game.write(std::string("data/chapters/") + chapterName + "/" + chapterName + ".datadef",
               std::string("<Dataset>\n") + STUCK_TEXTURE + "</Dataset>\n");
    game.write(std::string("data/chapters/") + chapterName + "/stuck.png", "no picture here");
    game.write("data/chapters/intro/scenes/cellar.scene", "function OnActivate() _G.entered = true end\n");
    game.write("data/chapters/my-chapter/scenes/room.scene", "function OnActivate() _G.entered = true end\n");
    start();
    ASSERT_FALSE(ui->isLoading());
    run("progress = {} function ui.OnUpdateLoading(p) progress[#progress + 1] = p end");
    BusyLoader busy(game);

    tarn::switchScene(scene, "", 0.0f, "");
    ASSERT_TRUE(ui->isLoading());
    Scene::attachObject(chapter(chapterName)->getObject("stuckBox"));
    int ran = 0;
    while (ui->isLoading() && ran < 100)
    {
        EXPECT_EQ(run("return entered"), "nil") << "frame " << ran;
        frame(0.25f);
        ++ran;
    }
    EXPECT_EQ(ran, frames);
    EXPECT_EQ(run("return entered"), "true");
    EXPECT_EQ(ui->getLoadingProgress(), 1.0f);
    lumenui::Texture* stuck = chapter(chapterName)->getTexture("stuck");
    ASSERT_NE(stuck, nullptr);
    EXPECT_FALSE(stuck->getTexture()->isLoaded());
    // Every report goes up or stays, ending at 1.
    EXPECT_EQ(run("for i = 2, #progress do if progress[i] < progress[i - 1] then return 'down at ' .. i end end "
                  "return progress[#progress]"),
              "1");
}

TEST_F(LoadingScreenTest, AnInGameLoadingEndsAfterThreeSecondsWhateverIsReady)
{
    expectLoadingEndsAtLimit("intro.cellar", "intro", 12);
}

TEST_F(LoadingScreenTest, AFullLoadingEndsAfterTenSecondsWhateverIsReady)
{
    expectLoadingEndsAtLimit("my-chapter.room", "my-chapter", 40);
}

// The broken picture fails when its dataset reads it and is not read again while its file stays the same, so the
// loading screen ends in the first frame, with nothing left to load, instead of waiting out its limit.
TEST_F(LoadingScreenTest, ABrokenPictureDoesNotHoldTheLoadingScreen)
{
    game.write("data/chapters/intro/intro.datadef", std::string("<Dataset>\n") + STUCK_TEXTURE + "</Dataset>\n");
    game.write("data/chapters/intro/stuck.png", "no picture here");
    game.write("data/chapters/intro/scenes/cellar.scene", "function OnActivate() _G.entered = true end\n");
    start();
    tarn::switchScene("intro.cellar", "", 0.0f, "");
    ASSERT_TRUE(ui->isLoading());
    Scene::attachObject(chapter("intro")->getObject("stuckBox"));
    int ran = 0;
    while (ui->isLoading() && ran < 100)
    {
        frame(0.25f);
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        ++ran;
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(run("return entered"), "true");
    int failures = 0;
    int causes = 0;
    for (const stratum::String& line : log.lines())
    {
        failures += line.contains("Failed to load") && line.contains("stuck.png") ? 1 : 0;
        causes += line.contains("Not a PNG file!") ? 1 : 0;
    }
    EXPECT_EQ(failures, 1) << log.lines().joined("\n");
    EXPECT_EQ(causes, 1) << log.lines().joined("\n");
}

TEST_F(LoadingScreenTest, TheUIsTexturesAreWaitedForBeforeTheFirstScene)
{
    game.write("data/ui/ui.dts", "<Dataset>\n"
                                 "<Texture filename=\"badge\" load_mode=\"on_demand\">\n"
                                 "  <Image name=\"face\" rect=\"0,0,32,32\"/>\n"
                                 "</Texture>\n"
                                 "<Object type=\"ImageBox\" name=\"badge\" image=\"badge/face\" rect=\"0,0,32,32\"/>\n"
                                 "</Dataset>\n");
    std::filesystem::copy_file(std::filesystem::path(testpaths::data) / "pngsuite" / "basn2c08.png",
                               game.path("data/ui/badge.png"));
    lumenui::init();
    LuaInterface::init();
    tarn::createTransitions();
    LuaInterface::registerFunction(attachToRoot, "attachToRoot");
    run("function ui.init() attachToRoot('badge') end");
    ui = std::make_unique<UI>();
    ui->init();

    const harray<stratum::String> lines = log.lines();
    const int waiting = lines.indexOf("[tarn] Waiting for async textures to load (max 10.0 second)");
    const int loaded = lines.indexOf("[tarn] Async textures loaded");
    EXPECT_GE(waiting, 0);
    EXPECT_GT(loaded, waiting);
    EXPECT_TRUE(ui->getChapter()->getTexture("badge")->getTexture()->isLoaded());
}

TEST_F(LoadingScreenTest, TheUIsTextureWaitGivesUpAfterTenSecondsAndTheGameStartsAnyway)
{
    // The loader blocks on a texture whose lock the test holds, so it is busy for as long as the wait lasts; the
    // wait's seconds pass on a manual clock.
    copyPicture(game, "blocker.png");
    lumen_test::HeldTexture* blocker = lumen_test::HeldTexture::createUnknown(game.path("blocker.png"));
    ASSERT_NE(blocker, nullptr);
    blocker->textureMutex().lock();
    ASSERT_TRUE(lumen::TextureAsync::queueLoad(blocker));
    host::sys::ManualClock clock(0.0);
    host::sys::setClock(&clock);
    start();
    host::sys::setClock(nullptr);
    const bool stillBusy = lumen::TextureAsync::isRunning();
    blocker->textureMutex().unlock();
    lumen::RenderSystem::waitForAsyncTextures(0.0f);
    lumen_test::HeldTexture::destroyUnknown(blocker);

    EXPECT_TRUE(stillBusy);
    EXPECT_GE(clock.sleptMilliseconds(), 10000.0);
    EXPECT_LT(clock.sleptMilliseconds(), 10100.0) << "the wait ends at its limit";
    const harray<stratum::String> lines = log.lines();
    const int waiting = lines.indexOf("[tarn] Waiting for async textures to load (max 10.0 second)");
    const int failed = lines.indexOf("[tarn] Failed to load all async textures within 10.0 seconds");
    const int firstScene = lines.indexOf("[tarn] UI init done, switching to scene: intro.hall");
    EXPECT_GE(waiting, 0);
    EXPECT_GT(failed, waiting);
    EXPECT_GT(firstScene, failed);
    EXPECT_EQ(lines.indexOf("[tarn] Async textures loaded"), -1);
    EXPECT_EQ(run("return intro.hall.activations"), "1") << "the first scene runs all the same";
}

TEST_F(LoadingScreenTest, TexturesNotYetLoadingStartOnePerFrame)
{
    std::string dataset = "<Dataset>\n";
    for (const char* name : {"a", "b", "c"})
    {
        // With an image inside, the dataset needs no size of the picture, so it does not load it itself.
        dataset += std::string("<Texture filename=\"") + name + "\" load_mode=\"on_demand\">\n" +
                   "  <Image name=\"face\" rect=\"0,0,8,8\"/>\n</Texture>\n" + "<Object type=\"ImageBox\" name=\"" +
                   name + "Box\" image=\"" + name + "/face\" rect=\"0,0,8,8\"/>\n";
        copyPicture(game, std::string("data/chapters/my-chapter/") + name + ".png");
    }
    game.write("data/chapters/my-chapter/my-chapter.datadef", dataset + "</Dataset>\n");
    game.write("data/chapters/my-chapter/scenes/room.scene", "function OnActivate() _G.entered = true end\n");
    start();
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    ASSERT_TRUE(ui->isLoading());
    lumen::RenderSystem::waitForAsyncTextures(0.0f); // whatever the switch itself queued
    for (const char* name : {"aBox", "bBox", "cBox"})
    {
        Scene::attachObject(chapter("my-chapter")->getObject(name));
    }
    // Started: queued, decoded or loaded.
    auto started = [this]()
    {
        int count = 0;
        for (const char* name : {"a", "b", "c"})
        {
            lumen::Texture* texture = chapter("my-chapter")->getTexture(name)->getTexture();
            count += texture->isAsyncLoadQueued() || texture->isLoadedAsync() || texture->isLoaded();
        }
        return count;
    };
    ASSERT_EQ(started(), 0);
    for (int frames = 1; frames <= 3; ++frames)
    {
        frame(0.25f);
        EXPECT_EQ(started(), frames) << "after frame " << frames;
        EXPECT_TRUE(ui->isLoading()) << "after frame " << frames;
        EXPECT_EQ(run("return entered"), "nil") << "after frame " << frames;
        lumen::RenderSystem::waitForAsyncTextures(0.0f); // the loader is idle again before the next frame
    }
    frame(0.25f);
    EXPECT_FALSE(ui->isLoading()) << "every texture is in";
    EXPECT_EQ(run("return entered"), "true");
}

} // namespace
} // namespace tarn::test
