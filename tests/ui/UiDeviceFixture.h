// The render system on the recording device over a display-less 1024 x 768 window, for drawing tests without
// a GPU.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "host/sys/Clock.h"
#include "host/window/NullPlatform.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace tarn::test
{

class UiDeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousPlatform = host::window::installPlatform(std::make_unique<host::window::NullPlatform>());
        host::sys::setClock(&clock);
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(1024, 768, false, "UI", lumen::Window::Options()));
        setup = std::make_shared<host::gfx::RecordingSetup>();
        host::gfx::Adapter::setFactory(
            [](void* context)
            {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &setup);
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window);
    }

    void TearDown() override
    {
        delete rs;
        lumen::mainRenderSystem = nullptr;
        host::gfx::Adapter::setFactory(nullptr, nullptr);
        lumen::mainWindow = nullptr;
        delete window;
        host::sys::setClock(nullptr);
        host::window::installPlatform(std::move(previousPlatform));
    }

    host::sys::ManualClock clock{1000.0};
    std::unique_ptr<host::window::Platform> previousPlatform;
    std::shared_ptr<host::gfx::RecordingSetup> setup;
    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* rs = nullptr;
};

} // namespace tarn::test
