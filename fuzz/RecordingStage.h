// A window and render system on the recording device, made once per process, and a 2 x 2 picture for
// harnesses whose readers load textures.
#pragma once

#include <memory>

#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "host/window/NullPlatform.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace tarn::fuzz
{

// A 2 x 2 RGBA PNG.
inline const unsigned char picture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x47, 0xca, 0x07,
    0xf9, 0x67, 0x59, 0x6e, 0xb7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A window and render system on the recording device, made once per process.
inline void makeRenderSystem()
{
    static const bool made = []
    {
        host::window::installPlatform(std::make_unique<host::window::NullPlatform>());
        static std::shared_ptr<host::gfx::RecordingSetup> setup = std::make_shared<host::gfx::RecordingSetup>();
        host::gfx::Adapter::setFactory(
            [](void* context) {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &setup);
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions = harray<stratum::String>({".jpt", ".png", ".jpg"});
        }
        lumen::Win32_Window* window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        window->create(64, 48, false, "fuzz", lumen::Window::Options());
        lumen::DirectX9_RenderSystem* renderSystem = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = renderSystem;
        renderSystem->create(lumen::RenderSystem::Options());
        renderSystem->assignWindow(window);
        return true;
    }();
    (void)made;
}

} // namespace tarn::fuzz
