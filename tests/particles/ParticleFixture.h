// The particle library started over a window and render system on the recording device, with a temporary folder
// as the resources' working directory holding a 32 x 32 picture "dot.png".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/hlog.h"
#include "base/hrand.h"
#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "host/window/NullPlatform.h"
#include "particles/lumenparticle.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/TestPaths.h"
#include "tests/base/LogCapture.h"
#include "tests/ui/ResourceFolder.h"

namespace particles_test
{

using tarn::test::LogCapture;

// Gives each test its own window, render system and resource folder without a real display or
// graphics device. SetUp builds from the bottom up: platform, window, device factory, render
// system, and the particle library last; TearDown goes the opposite way, because each layer uses
// the ones below it. The global pointers mainWindow and mainRenderSystem only borrow what the
// members here own, so they are cleared before the owners are reset. A derived fixture should call
// this SetUp first and this TearDown last.
class ParticleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousPlatform = host::window::installPlatform(std::make_unique<host::window::NullPlatform>());
        // The list is global and outlives a test, so the extension is added only when the list is
        // empty.
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions.add(".png");
        }
        window = std::make_unique<lumen::Win32_Window>();
        lumen::mainWindow = window.get();
        ASSERT_TRUE(window->create(640, 480, false, "particles", lumen::Window::Options()));
        // The factory gets the address of the setup member, so it must be removed before this
        // fixture is gone; TearDown does that.
        host::gfx::Adapter::setFactory(
            [](void* context) {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &setup);
        renderSystem = std::make_unique<lumen::DirectX9_RenderSystem>();
        lumen::mainRenderSystem = renderSystem.get();
        ASSERT_TRUE(renderSystem->create(lumen::RenderSystem::Options()));
        renderSystem->assignWindow(window.get());
        std::filesystem::copy_file(std::filesystem::path(testpaths::data) / "pngsuite/basn6a08.png",
                                   folder.path("dot.png"));
        // A fixed seed makes the random numbers, and so the emitted particles, the same in each
        // run.
        stratum::seedRand15(1);
        lumenparticle::init();
    }

    void TearDown() override
    {
        lumenparticle::destroy();
        // Has to come while the render system still exists.
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        lumen::mainRenderSystem = nullptr;
        renderSystem.reset();
        host::gfx::Adapter::setFactory(nullptr, nullptr);
        lumen::mainWindow = nullptr;
        // gtest runs TearDown even when SetUp stopped early, so the window may not have been made.
        if (window != nullptr)
        {
            window->destroy();
        }
        window.reset();
        host::window::installPlatform(std::move(previousPlatform));
    }

    // Writes a particle file into the folder and returns its resource name.
    stratum::String write(const std::string& name, const std::string& text)
    {
        folder.write(name, text);
        return name.c_str();
    }

    tarn::test::ResourceFolder folder;
    std::shared_ptr<host::gfx::RecordingSetup> setup = std::make_shared<host::gfx::RecordingSetup>();
    std::unique_ptr<host::window::Platform> previousPlatform;
    std::unique_ptr<lumen::Win32_Window> window;
    std::unique_ptr<lumen::DirectX9_RenderSystem> renderSystem;
};

} // namespace particles_test
