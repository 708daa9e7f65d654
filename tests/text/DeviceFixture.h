// The render system on the recording device, over a display-less window: real textures kept in memory and a
// log of draw calls, without a GPU.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "host/sys/Clock.h"
#include "host/window/NullPlatform.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "text/Renderer.h"
#include "text/ttf/scribttf.h"

// Builds a whole render stack for a test and takes it apart again. SetUp() installs the platform
// and clock first, then the window, then the adapter factory, and only then the render system that
// draws through it; TearDown() goes back in roughly the reverse order. Draw calls end up in the
// log of the shared setup, where takeDraws() collects them and the vertex helpers decode their raw
// bytes. A derived fixture calls this SetUp() first and then creates the renderer, which is
// deleted here.
class DeviceFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousPlatform = host::window::installPlatform(std::make_unique<host::window::NullPlatform>());
        host::sys::setClock(&clock);
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(1024, 768, false, "Text", lumen::Window::Options()));
        setup = std::make_shared<host::gfx::RecordingSetup>();
        host::gfx::Adapter::setFactory(
            [](void* context) {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &setup);
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window);
        scribttf::init();
    }

    void TearDown() override
    {
        // Goes first, while the render system still exists. In a test that made no renderer this
        // is null and does nothing.
        delete renderer;
        scribttf::destroy();
        delete rs;
        lumen::mainRenderSystem = nullptr;
        host::gfx::Adapter::setFactory(nullptr, nullptr);
        lumen::mainWindow = nullptr;
        delete window;
        // The clock is a member of this fixture, so the global pointer must not outlive it.
        host::sys::setClock(nullptr);
        host::window::installPlatform(std::move(previousPlatform));
    }

    // The draws recorded since the last call.
    std::vector<host::gfx::CallLog::Draw> takeDraws()
    {
        std::vector<host::gfx::CallLog::Draw> draws = std::move(setup->log.draws);
        setup->log.clear();
        return draws;
    }

    // Vertices of a draw: 20-byte textured vertices, or 24-byte ones carrying the native colour.
    static int vertexCount(const host::gfx::CallLog::Draw& draw)
    {
        // For example, 600 bytes at a stride of 20 are 30 vertices. The check avoids dividing by a
        // zero stride.
        return draw.stride > 0 ? static_cast<int>(draw.vertices.size()) / draw.stride : 0;
    }
    static float vertexX(const host::gfx::CallLog::Draw& draw, int index)
    {
        float x = 0.0f;
        std::memcpy(&x, draw.vertices.data() + index * draw.stride, sizeof(float));
        return x;
    }
    // 0xAARRGGBB of a coloured vertex; 0 for a draw without colour.
    static unsigned int vertexColor(const host::gfx::CallLog::Draw& draw, int index)
    {
        if (draw.stride != 24)
        {
            return 0;
        }
        unsigned int color = 0;
        // The colour follows the three position floats, hence the offset of 12.
        std::memcpy(&color, draw.vertices.data() + index * draw.stride + 12, sizeof(unsigned int));
        return color;
    }

    host::sys::ManualClock clock{1000.0};
    std::unique_ptr<host::window::Platform> previousPlatform;
    lumen::Win32_Window* window = nullptr;
    std::shared_ptr<host::gfx::RecordingSetup> setup;
    lumen::DirectX9_RenderSystem* rs = nullptr;
    scrib::Renderer* renderer = nullptr;
};
