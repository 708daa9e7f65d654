// A texture whose lock a test can hold, to keep the background loader busy for as long as it likes: made while no
// render system is current (so that none knows it), queued, its lock held, the loader blocks on it; once unlocked
// the loader drops it, as it is not queued on the texture itself.
#pragma once

#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_Texture.h"

namespace lumen_test
{

class HeldTexture : public lumen::DirectX9_Texture
{
public:
    HeldTexture() : lumen::DirectX9_Texture(false) {}
    stratum::Mutex& textureMutex() { return mutex; }

    // A held texture unknown to the current render system, or null when creating it from file fails.
    static HeldTexture* createUnknown(const stratum::String& file)
    {
        lumen::RenderSystem* saved = lumen::mainRenderSystem;
        lumen::mainRenderSystem = nullptr;
        HeldTexture* texture = new HeldTexture();
        lumen::mainRenderSystem = saved;
        if (!texture->lumen::Texture::create(file, TYPE_IMMUTABLE, LOAD_ASYNC))
        {
            destroyUnknown(texture);
            return nullptr;
        }
        return texture;
    }

    // Deletes it again without the render system seeing it go.
    static void destroyUnknown(HeldTexture* texture)
    {
        lumen::RenderSystem* saved = lumen::mainRenderSystem;
        lumen::mainRenderSystem = nullptr;
        delete texture;
        lumen::mainRenderSystem = saved;
    }
};

} // namespace lumen_test
