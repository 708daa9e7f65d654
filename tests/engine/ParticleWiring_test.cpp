// The engine's use of the particle library: the chapter change clears its cache and unloads the textures only the
// old scene drew with, and scripts restart particle objects with object.Particle.reset and object.System.reset.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/MemoryBudget.h"
#include "particles/Space.h"
#include "particles/System.h"
#include "particles/lumenparticle.h"
#include "particles/ui/ParticleObjects.h"
#include "particles/ui/lumenuiparticle.h"
#include "platform/Texture.h"
#include "tests/TestPaths.h"
#include "tests/engine/GameFixture.h"
#include "tests/engine/RecordingRenderer.h"

namespace tarn::test
{
namespace
{

// Each test runs a small game whose intro chapter holds one particle file, glow.xml, with one
// space, one emitter and one texture. That is why the tests can take the first space and the first
// entry of the texture cache without searching.
class ParticleWiring : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        game.write("data/chapters/intro/particles/glow.xml",
                   "<S><Space name=\"s\"><Emitter emission_rate=\"20\" limit=\"5\">"
                   "<Texture filename=\"dot.png\"/></Emitter></Space></S>");
        // A real PNG is copied in because the tests load this texture for real before they look at
        // whether it is unloaded.
        std::filesystem::copy_file(std::filesystem::path(testpaths::data) / "pngsuite/basn6a08.png",
                                   game.path("data/chapters/intro/particles/dot.png"));
        start();
        lumenparticle::init();
        lumenuiparticle::init();
    }

    void TearDown() override
    {
        // The game goes down before the particle library, since objects the tests created may
        // still sit in its chapters and use the library until then.
        GameFixture::TearDown();
        lumenparticle::destroy();
    }

    RecordingRenderer renderer;
};

TEST_F(ParticleWiring, ChapterChangeClearsTheCacheAndUnloadsTheOldSceneTextures)
{
    ASSERT_EQ(run("local p = object.create('lumenuiparticle.Particle', 'glow', nil, {w = 10, h = 10}); "
                  "object.setProperty(p, 'filename', 'glow.xml'); return 'made'"),
              "made");
    // The cache is keyed by the full path, while the script gave just 'glow.xml': the name was
    // resolved against the particles folder of the current chapter.
    const stratum::String path = "data/chapters/intro/particles/glow.xml";
    ASSERT_NE(lumenparticle::findSystem(path), nullptr);
    // The pointer is taken before the switch and read after the cache has been cleared, so the
    // test relies on the texture outliving its cache entry and losing just its loaded state.
    lumen::Texture* texture = lumenparticle::textureCache.begin()->second->getTexture();
    texture->load();
    ASSERT_TRUE(texture->isLoaded());

    // A scene name without a chapter stays in the current one, so this first switch must leave the
    // cache alone; "my-chapter.room" below crosses into another chapter and must clear it.
    tarn::switchScene("board", "", 0.0f, "");
    EXPECT_NE(lumenparticle::findSystem(path), nullptr) << "within the chapter the cache stays";
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    EXPECT_EQ(lumenparticle::findSystem(path), nullptr);
    EXPECT_FALSE(texture->isLoaded());
}

// Here no scene is switched, so the cache can have been emptied by cleanMemory() alone.
TEST_F(ParticleWiring, MemoryCleanUpClearsTheCache)
{
    run("local p = object.create('lumenuiparticle.Particle', 'glow', nil, {w = 10, h = 10}); "
        "object.setProperty(p, 'filename', 'glow.xml')");
    ASSERT_NE(lumenparticle::findSystem("data/chapters/intro/particles/glow.xml"), nullptr);
    tarn::cleanMemory();
    EXPECT_EQ(lumenparticle::findSystem("data/chapters/intro/particles/glow.xml"), nullptr);
}

TEST_F(ParticleWiring, ScriptsResetParticleObjectsOfTheirClassOnly)
{
    run("object.create('lumenuiparticle.Particle', 'glow', nil, {w = 10, h = 10}); "
        "object.setProperty('glow', 'filename', 'glow.xml'); "
        "object.create('lumenuiparticle.System', 'held', nil, {}); object.setProperty('held', 'filename', 'glow.xml')");
    auto* glow = dynamic_cast<lumenuiparticle::Particle*>(chapter("intro")->getObject("glow"));
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->getSystem(), nullptr);
    lumenparticle::Space* space = glow->getSystem()->getSpaces()[0];
    // Half a second at an emission rate of 20 is ample time for particles to appear. The check
    // asks for more than none, so it does not depend on how the limit of 5 is applied.
    space->update(0.5f);
    ASSERT_GT(space->getParticles().size(), 0);
    EXPECT_EQ(errorOf("object.Particle.reset", "'glow'"), "");
    EXPECT_EQ(space->getParticles().size(), 0);
    // Fills the space again, because otherwise it would still be empty from the first reset and
    // the check after the method call would prove nothing.
    space->update(0.5f);
    EXPECT_EQ(run("local o = object.getObject('glow'); o:reset(); return 'done'"), "done") << "as a method";
    EXPECT_EQ(space->getParticles().size(), 0);
    EXPECT_EQ(errorOf("object.System.reset", "'held'"), "");
    // The two resets are separate functions that check the class of their object, so each is tried
    // on the other's object and must name the class it was handed.
    EXPECT_TRUE(errorOf("object.System.reset", "'glow'")
                    .contains("LuaCppFunction: Class mismatch, object class is 'lumenuiparticle.Particle'"));
    EXPECT_TRUE(errorOf("object.Particle.reset", "'held'")
                    .contains("LuaCppFunction: Class mismatch, object class is 'lumenuiparticle.System'"));
}

// A particle object of the UI drawing a chapter's particle file has its own copy of the system, whose texture is the
// particle library's until its stop: leaving the chapter (its unload, the cache cleared) leaves it drawing.
TEST_F(ParticleWiring, AUiParticleObjectDrawsOnFromAChaptersFileOnceTheChapterHasGone)
{
    // The parent 'ui.root' places the object in the UI's chapter, which survives the switch, while
    // its file belongs to the chapter being left.
    ASSERT_EQ(run("local p = object.create('lumenuiparticle.Particle', 'glow', 'ui.root', {w = 10, h = 10}); "
                  "object.setProperty(p, 'filepath', '../chapters/intro/particles/glow.xml'); return 'made'"),
              "made");
    auto* glow = dynamic_cast<lumenuiparticle::Particle*>(chapter("ui")->getObject("glow"));
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(glow->getSystem(), nullptr);
    // The texture is loaded up front so that the chapter change has something to unload beneath an
    // object that is still drawing with it.
    lumenparticle::textureCache.begin()->second->getTexture()->load();
    ui->update(0.5f);
    ui->draw();
    ASSERT_GT(glow->getSystem()->getSpaces()[0]->getParticles().size(), 0);
    tarn::switchScene("my-chapter.room", "", 0.0f, "");
    // Several frames run after the switch because a system still tied to the cleared cache would
    // show it when updated and drawn, not at the switch itself.
    for (int i = 0; i < 3; ++i)
    {
        ui->update(0.5f);
        ui->draw();
    }
    EXPECT_EQ(tarn::activeScene->getFullName(), "my-chapter.room");
    // A chapter that is no longer registered and one that is registered but unloaded both count as
    // gone.
    EXPECT_FALSE(chapter("intro") != nullptr && chapter("intro")->isLoaded());
    EXPECT_EQ(lumenparticle::findSystem("data/chapters/intro/particles/glow.xml"), nullptr);
    ASSERT_NE(glow->getSystem(), nullptr);
    EXPECT_GT(glow->getSystem()->getSpaces()[0]->getParticles().size(), 0);
}

} // namespace
} // namespace tarn::test
