// A dataset read from the fixtures (a background, a tiled floor, a nine-patch panel, a composite badge and an image
// button) drawn into an offscreen window on the GL device and compared with its reference picture.
#include "base/hresource.h"
#include "platform/Image.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "ui/Dataset.h"
#include "tests/ui/ReferencePicture.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{

class DatasetScreenGLTest : public ::testing::Test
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
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(80, 60, false, "dataset test", lumen::Window::Options()));
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window);
        rs->setOrthoProjection(planar::Rectangle(0, 0, 80, 60));
        lumenui::init();
    }

    void TearDown() override
    {
        lumenui::destroy();
        delete rs;
        lumen::mainRenderSystem = nullptr;
        window->destroy();
        delete window;
        lumen::mainWindow = nullptr;
        stratum::Resource::setWorkingDirectory(previousResources);
    }

    stratum::String previousResources;
    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* rs = nullptr;
};

TEST_F(DatasetScreenGLTest, DrawsLikeTheReferencePicture)
{
    lumenui::Dataset* screen = new lumenui::Dataset("screen/screen.dts");
    screen->load();
    ASSERT_NE(screen->getRoot(), nullptr);
    lumenui::update(0.0f);
    rs->clear(false, planar::Rectangle(0, 0, 80, 60), lumen::Color(0, 0, 0));
    screen->getRoot()->draw();
    std::unique_ptr<lumen::Image> picture(rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 80);
    ASSERT_EQ(picture->height, 60);
    // Writes the drawn pixels (raw RGBA rows) for making a new reference after a checked change.
    if (const char* dump = std::getenv("TARN_DATASET_SCREEN_DUMP"))
    {
        if (FILE* out = std::fopen(dump, "wb"))
        {
            std::fwrite(picture->data, 1, 80 * 60 * 4, out);
            std::fclose(out);
        }
    }
    std::unique_ptr<lumen::Image> reference(lumen::Image::createFromFile(
        stratum::String(TARN_TEST_FIXTURES) + "/screen/reference.png", lumen::Image::FORMAT_RGBA));
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->width, 80);
    ASSERT_EQ(reference->height, 60);
    const int tolerance = 3;
    const int differing = tarn::test::countDifferingPixels(*picture, *reference, tolerance);
    EXPECT_EQ(differing, 0) << "pixels beyond the tolerance of " << tolerance;
}

} // namespace
