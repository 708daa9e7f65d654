// The small game of GameFixture with sound: a DirectSound manager on a manual output that the test pulls mixed
// samples from, the engine's categories ("fx" decoded on demand, "music" streamed) and chapter sounds in "intro":
// music "theme" (one second of a constant level), music "tick" (10 ms), fx "click" (one second) and fx "beep" (10 ms).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/Buffer.h"
#include "audio/DirectSound_AudioManager.h"
#include "audio/vox.h"
#include "engine/lua/LuaLiteral.h"
#include "engine/objects/LoopSound.h"
#include "host/sound/Device.h"
#include "host/sound/ManualOutput.h"
#include "tests/audio/VoxTestSupport.h"
#include "tests/engine/GameFixture.h"

namespace tarn::test
{

class SoundGameFixture : public GameFixture
{
protected:
    static constexpr int16_t LEVEL = 10000;

    SoundGameFixture()
    {
        writeSound("data/chapters/intro/audio/music/theme.wav", std::vector<int16_t>(2 * 44100, LEVEL));
        writeSound("data/chapters/intro/audio/music/tick.wav", std::vector<int16_t>(2 * 441, LEVEL));
        writeSound("data/chapters/intro/audio/fx/click.wav", std::vector<int16_t>(2 * 44100, LEVEL));
        writeSound("data/chapters/intro/audio/fx/beep.wav", std::vector<int16_t>(2 * 441, LEVEL));
        writeSound("data/chapters/my-chapter/audio/music/room.wav", std::vector<int16_t>(2 * 44100, LEVEL));
    }

    void SetUp() override
    {
        GameFixture::SetUp();
        previousOpener = host::sound::Device::setOpener(
            [this]
            {
                auto manual = std::make_unique<host::sound::ManualOutput>(44100);
                output = manual.get();
                return host::sound::Device::open(std::move(manual));
            });
        vox::mainAudioManager = new vox::DirectSound_AudioManager(nullptr, 0.01f, "");
        vox::mainAudioManager->createCategory("fx", vox::BUFFER_MANAGED, 0);
        vox::mainAudioManager->createCategory("music", vox::BUFFER_STREAMED, 0);
    }

    void TearDown() override
    {
        LoopSound::stopAll();
        GameFixture::TearDown();
        vox::destroy();
        host::sound::Device::setOpener(previousOpener);
    }

    void writeSound(const std::string& path, const std::vector<int16_t>& samples)
    {
        const voxtest::Bytes bytes = voxtest::wav(2, 44100, samples);
        game.write(path, std::string(bytes.begin(), bytes.end()));
    }

    // A background sound under the active scene's root, made as a script makes it, with its properties set.
    LoopSound* background(const stratum::String& name, std::initializer_list<std::pair<const char*, const char*>> properties = {})
    {
        const stratum::String fullName = run("local o = sound.addBackgroundSound(" + LuaInterface::toStringLiteral(name) + "); return o.__name");
        LoopSound* sound = dynamic_cast<LoopSound*>(chapter("intro")->getObject(fullName.split(".", 1)[1]));
        for (const auto& property : properties)
        {
            sound->setProperty(property.first, property.second);
        }
        return sound;
    }

    // One frame of the objects and then of the entries, as the session runs them.
    void frame(LoopSound* sound, float timeDelta)
    {
        sound->update(timeDelta);
        LoopSound::updateAll(timeDelta);
    }

    host::sound::ManualOutput* output = nullptr;
    host::sound::Device::Opener previousOpener;
};

} // namespace tarn::test
