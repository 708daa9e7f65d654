// The Direct3D 9 render system on the recording device, for a Win32 window over the display-less host windows.
#pragma once

#include "tests/base/LogCapture.h"
#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "host/sys/Clock.h"
#include "host/window/NullPlatform.h"
#include "platform/SystemDelegate.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using tarn::test::LogCapture;

namespace lumen_test
{

// Gives a test a Win32_Window on a NullPlatform and a DirectX9_RenderSystem on a recording
// adapter, then takes both down. SetUp installs a platform, a clock, an adapter factory and the
// mainWindow and mainRenderSystem globals, and TearDown resets or restores them. The fields that
// shape the device, such as npot, are read inside SetUp, so a derived fixture must change them
// before calling it. The low-memory delegate counts warnings and can clear the fault script while
// a creation is still failing.
struct LowMemoryCounter : lumen::SystemDelegate
{
    int warnings = 0;
    // A handler that frees memory lets the retried creation succeed.
    host::gfx::FaultScript* faults = nullptr;
    void onLowMemoryWarning() override
    {
        ++warnings;
        // With no script assigned the handler only counts, so the scripted faults stay in force.
        if (faults)
            faults->clear();
    }
};

class RenderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousPlatform = host::window::installPlatform(std::make_unique<host::window::NullPlatform>());
        host::sys::setClock(&clock);
        // The list is a global that outlives the test, so it is filled only when empty; otherwise
        // every test would append the three extensions again.
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions.add(".jpt");
            lumen::textureExtensions.add(".png");
            lumen::textureExtensions.add(".jpg");
        }
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(width, height, false, "Test", lumen::Window::Options()));
        window->setSystemDelegate(&lowMemory);
        setup = std::make_shared<host::gfx::RecordingSetup>();
        setup->faults->npotSupported = npot;
        // A lambda without captures gets at the setup through the context pointer. That pointer is
        // the address of the fixture's own shared_ptr member, so the factory has to be reset
        // before the fixture dies.
        host::gfx::Adapter::setFactory(
            [](void* context) {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &setup);
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        lumen::RenderSystem::Options options;
        options.depthBuffer = depthBuffer;
        ASSERT_TRUE(rs->create(options));
        rs->assignWindow(window);
        device = rs->getDevice();
        folder = std::filesystem::temp_directory_path() /
                 ("tarn-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        // The render system goes before the window assigned to it, and the global still points at
        // it while its destructor runs.
        delete rs;
        lumen::mainRenderSystem = nullptr;
        host::gfx::Adapter::setFactory(nullptr, nullptr);
        lumen::mainWindow = nullptr;
        delete window;
        host::sys::setClock(nullptr);
        host::window::installPlatform(std::move(previousPlatform));
        // With an error code, remove_all reports a failed cleanup here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::uint32_t renderState(host::gfx::RenderState state) const { return device->getRenderState(state); }
    std::uint32_t stageState(host::gfx::StageState state) const { return device->getTextureStageState(0, state); }

    // A copy of a file of the PNG suite in the test's folder.
    stratum::String copyPng(const char* suiteName, const std::string& name)
    {
        std::filesystem::path target = folder / name;
        const std::filesystem::path source = std::filesystem::path(testpaths::data) / "pngsuite" / suiteName;
        std::error_code error;
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
        // The failure is recorded without ending the test, so the target path is returned even
        // when nothing was copied.
        if (error)
        {
            ADD_FAILURE() << "missing test fixture: " << source.string() << " (" << error.message() << ")";
        }
        return target.string().c_str();
    }

    int width = 64;
    int height = 48;
    bool npot = true;
    bool depthBuffer = false;
    host::sys::ManualClock clock{1000.0};
    std::unique_ptr<host::window::Platform> previousPlatform;
    lumen::Win32_Window* window = nullptr;
    LowMemoryCounter lowMemory;
    std::shared_ptr<host::gfx::RecordingSetup> setup;
    lumen::DirectX9_RenderSystem* rs = nullptr;
    host::gfx::Device* device = nullptr;
    std::filesystem::path folder;
    // Built with the fixture, before SetUp runs, so it also collects what creating the window and
    // render system logs.
    LogCapture log;
};

} // namespace lumen_test
