// The render system on the recording device over the test's main window, for engine tests whose datasets hold
// textures: the background loader reads and decodes them as in a game, without a GPU.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "platform/RenderSystem.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace tarn::test
{

class RecordingRenderer
{
public:
    // Needs lumen::mainWindow.
    RecordingRenderer()
    {
        if (lumen::textureExtensions.size() == 0)
        {
            lumen::textureExtensions.add(".png");
        }
        host::gfx::Adapter::setFactory(
            [](void* context) {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &setup);
        renderSystem = std::make_unique<lumen::DirectX9_RenderSystem>();
        lumen::mainRenderSystem = renderSystem.get();
        EXPECT_TRUE(renderSystem->create(lumen::RenderSystem::Options()));
        renderSystem->assignWindow(lumen::mainWindow);
    }

    // The textures must be gone by now; the loader's threads are waited for so that none outlives them.
    ~RecordingRenderer()
    {
        lumen::RenderSystem::waitForAsyncTextures(0.0f);
        lumen::mainRenderSystem = nullptr;
        renderSystem.reset();
        host::gfx::Adapter::setFactory(nullptr, nullptr);
    }

    RecordingRenderer(const RecordingRenderer&) = delete;
    RecordingRenderer& operator=(const RecordingRenderer&) = delete;

    std::shared_ptr<host::gfx::RecordingSetup> setup = std::make_shared<host::gfx::RecordingSetup>();
    std::unique_ptr<lumen::DirectX9_RenderSystem> renderSystem;
};

} // namespace tarn::test
