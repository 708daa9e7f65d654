// A particle object in a dataset drawn into an offscreen window on the GL device and compared with a reference
// picture worked out by hand (fixtures/screen/reference.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "base/hresource.h"
#include "particles/lumenparticle.h"
#include "particles/ui/lumenuiparticle.h"
#include "platform/Image.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "ui/Dataset.h"
#include "tests/ui/ReferencePicture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace
{

class ParticleScreenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions = harray<stratum::String>({".jpt", ".png", ".jpg"});
        }
        previousResources = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(TARN_TEST_FIXTURES);
        window = std::make_unique<lumen::Win32_Window>();
        lumen::mainWindow = window.get();
        ASSERT_TRUE(window->create(80, 60, false, "particle test", lumen::Window::Options()));
        rs = std::make_unique<lumen::DirectX9_RenderSystem>();
        lumen::mainRenderSystem = rs.get();
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window.get());
        rs->setOrthoProjection(planar::Rectangle(0, 0, 80, 60));
        lumenui::init();
        lumenparticle::init();
        lumenuiparticle::init();
    }

    void TearDown() override
    {
        lumenparticle::destroy();
        lumenui::destroy();
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        rs.reset();
        lumen::mainRenderSystem = nullptr;
        if (window != nullptr)
        {
            window->destroy();
        }
        window.reset();
        lumen::mainWindow = nullptr;
        stratum::Resource::setWorkingDirectory(previousResources);
    }

    stratum::String previousResources;
    std::unique_ptr<lumen::Win32_Window> window;
    std::unique_ptr<lumen::DirectX9_RenderSystem> rs;
};

TEST_F(ParticleScreenGLTest, DrawsLikeTheReferencePicture)
{
    lumenui::Dataset* screen = new lumenui::Dataset("screen/screen.dts");
    screen->load();
    ASSERT_NE(screen->getRoot(), nullptr);
    lumenui::update(0.1f);
    rs->clear(false, planar::Rectangle(0, 0, 80, 60), lumen::Color(0, 0, 0));
    screen->getRoot()->draw();
    std::unique_ptr<lumen::Image> picture(rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
    ASSERT_NE(picture, nullptr);
    std::unique_ptr<lumen::Image> reference(lumen::Image::createFromFile(
        stratum::String(TARN_TEST_FIXTURES) + "/screen/reference.png", lumen::Image::FORMAT_RGBA));
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(picture->width, reference->width);
    ASSERT_EQ(picture->height, reference->height);
    const int tolerance = 3;
    const int differing = tarn::test::countDifferingPixels(*picture, *reference, tolerance);
    EXPECT_EQ(differing, 0) << "pixels beyond the tolerance of " << tolerance;
}

} // namespace
