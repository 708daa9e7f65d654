// Loading screens over textures that the background loader really reads: the UI's textures waited for at start,
// and scene loadings that end at their time limit when textures never finish.
#include <filesystem>

#include <gtest/gtest.h>

#include <lua.hpp>

#include "platform/Texture.h"
#include "platform/TextureAsync.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"
#include "ui/Texture.h"
#include "ui/objects/Object.h"

namespace tarn::test
{
namespace
{

// A texture file whose bytes are no picture: every load of it fails, so it is never ready.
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

// Hangs an object of the UI dataset under the UI root, as a game's UI script does.
int attachToRoot(lua_State* L)
{
    lumenui::Object* object = tarn::ui->getChapter()->getObject(lua_tostring(L, 1));
    tarn::ui->getRootObject()->addChild(object);
    return 0;
}

// Enters the scene (whose chapter's dataset is in datasetFile) with a texture that never finishes hung in its tree,
// and expects the loading screen to end after exactly that many frames of a quarter second.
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

TEST_F(LoadingScreenTest, TheUIsTexturesAreWaitedForBeforeTheFirstScene)
{
    game.write("data/ui/ui.dts", "<Dataset>\n"
                                 "<Texture filename=\"badge\" load_mode=\"on_demand\">\n"
                                 "  <Image name=\"face\" rect=\"0,0,32,32\"/>\n"
                                 "</Texture>\n"
                                 "<Object type=\"ImageBox\" name=\"badge\" image=\"badge/face\" rect=\"0,0,32,32\"/>\n"
                                 "</Dataset>\n");
    std::filesystem::copy_file(std::filesystem::path(TARN_TEST_DATA) / "pngsuite" / "basn2c08.png",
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

} // namespace
} // namespace tarn::test
