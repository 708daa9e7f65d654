// An 80 × 60 offscreen window on the GL device with the UI framework started and resources read from the test
// fixtures: a dataset from the fixtures is drawn on black and compared with its reference picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "base/hresource.h"
#include "platform/Image.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/TestPaths.h"
#include "tests/ui/ReferencePicture.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/Object.h"

namespace tarn::test
{

class OffscreenScreenTest : public ::testing::Test
{
protected:
    static constexpr int WIDTH = 80;
    static constexpr int HEIGHT = 60;

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions = harray<stratum::String>({".jpt", ".png", ".jpg"});
        }
        previousResources = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(testpaths::fixtures());
        window = std::make_unique<lumen::Win32_Window>();
        lumen::mainWindow = window.get();
        ASSERT_TRUE(window->create(WIDTH, HEIGHT, false, "screen test", lumen::Window::Options()));
        rs = std::make_unique<lumen::DirectX9_RenderSystem>();
        lumen::mainRenderSystem = rs.get();
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window.get());
        rs->setOrthoProjection(planar::Rectangle(0, 0, WIDTH, HEIGHT));
        lumenui::init();
    }

    void TearDown() override
    {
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

    // Loads the dataset (the framework keeps it), updates the framework by the time step and draws the dataset's
    // root on black; the screenshot, or null when the dataset has no root or nothing could be read back.
    std::unique_ptr<lumen::Image> drawDataset(const stratum::String& path, float timeDelta)
    {
        lumenui::Dataset* screen = new lumenui::Dataset(path);
        screen->load();
        if (screen->getRoot() == nullptr)
        {
            return nullptr;
        }
        lumenui::update(timeDelta);
        rs->clear(false, planar::Rectangle(0, 0, WIDTH, HEIGHT), lumen::Color(0, 0, 0));
        screen->getRoot()->draw();
        return std::unique_ptr<lumen::Image>(rs->takeScreenshot(lumen::Image::FORMAT_RGBA));
    }

    // The picture matches the fixture's reference picture within a small tolerance.
    void expectLikeReference(const lumen::Image& picture, const stratum::String& referencePath)
    {
        std::unique_ptr<lumen::Image> reference(lumen::Image::createFromFile(
            stratum::String(testpaths::fixtures()) + "/" + referencePath, lumen::Image::FORMAT_RGBA));
        ASSERT_NE(reference, nullptr);
        ASSERT_EQ(reference->width, WIDTH);
        ASSERT_EQ(reference->height, HEIGHT);
        ASSERT_EQ(picture.width, WIDTH);
        ASSERT_EQ(picture.height, HEIGHT);
        const int tolerance = 3;
        EXPECT_EQ(countDifferingPixels(picture, *reference, tolerance), 0)
            << "pixels beyond the tolerance of " << tolerance;
    }

    stratum::String previousResources;
    std::unique_ptr<lumen::Win32_Window> window;
    std::unique_ptr<lumen::DirectX9_RenderSystem> rs;
};

} // namespace tarn::test
