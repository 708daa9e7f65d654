// The whole engine's start and stop (tarn::init, tarn::destroy) in a test: the display-less window system and the
// recording graphics device stand in for the platform while it exists, and the engine's global state a start leaves
// (the locked variables, the scene factories) is cleared after.
#pragma once

#include <memory>

#include "engine/Scene.h"
#include "engine/VariableDictionary.h"
#include "engine/tarnUtil.h"
#include "host/gfx/Device.h"
#include "host/gfx/RecordingDevice.h"
#include "host/window/NullPlatform.h"

namespace tarn::test
{

class HeadlessEngine
{
public:
    HeadlessEngine()
    {
        auto installed = std::make_unique<host::window::NullPlatform>();
        platform = installed.get();
        previousPlatform = host::window::installPlatform(std::move(installed));
        host::gfx::Adapter::setFactory(
            [](void* context)
            {
                return host::gfx::createRecordingAdapter(
                    *static_cast<std::shared_ptr<host::gfx::RecordingSetup>*>(context));
            },
            &device);
        tarn::variables = VariableDictionary();
    }
    ~HeadlessEngine()
    {
        host::gfx::Adapter::setFactory(nullptr, nullptr);
        host::window::installPlatform(std::move(previousPlatform));
        Scene::factories.clear();
        tarn::variables = VariableDictionary();
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    host::window::NullPlatform* platform = nullptr;
    std::shared_ptr<host::gfx::RecordingSetup> device = std::make_shared<host::gfx::RecordingSetup>();

private:
    std::unique_ptr<host::window::Platform> previousPlatform;
};

} // namespace tarn::test
