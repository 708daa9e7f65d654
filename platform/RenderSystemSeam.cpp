// The render system calls of the window and the platform front. The render system classes are built apart; until
// they are part of the library the window runs without one (frames are not drawn).
#include "platform/RenderSystemSeam.h"

#include "platform/lumen.h"

#if __has_include("platform/RenderSystem.h") &&                                                                        \
                  __has_include("platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h")
#define LUMEN_HAS_RENDER_SYSTEM 1
#include "platform/RenderSystem.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#if __has_include("platform/TextureAsync.h")
#define LUMEN_HAS_TEXTURE_ASYNC 1
#include "platform/TextureAsync.h"
#endif
#endif

namespace lumen
{

#ifdef LUMEN_HAS_RENDER_SYSTEM

RenderSystem* newRenderSystem()
{
    return new DirectX9_RenderSystem();
}

void deleteRenderSystem(RenderSystem* renderSystem)
{
    delete renderSystem;
}

stratum::String renderSystemName(RenderSystem* renderSystem)
{
    return renderSystem->getName();
}

bool destroyRenderSystem(RenderSystem* renderSystem)
{
    return renderSystem->destroy();
}

void presentMainRenderSystem()
{
    if (mainRenderSystem)
        mainRenderSystem->presentFrame();
}

void clearMainRenderSystem()
{
    if (mainRenderSystem)
        mainRenderSystem->clear(true, false);
}

void resizeMainRenderSystem(int width, int height, bool fullscreen)
{
    if (mainRenderSystem)
        mainRenderSystem->setResolution(width, height, fullscreen);
}

#else

RenderSystem* newRenderSystem()
{
    return nullptr;
}

void deleteRenderSystem(RenderSystem*) {}

stratum::String renderSystemName(RenderSystem*)
{
    return "";
}

bool destroyRenderSystem(RenderSystem*)
{
    return false;
}

void presentMainRenderSystem() {}

void clearMainRenderSystem() {}

void resizeMainRenderSystem(int, int, bool) {}

#endif

void updateAsyncTextures()
{
#ifdef LUMEN_HAS_TEXTURE_ASYNC
    TextureAsync::update();
#endif
}

} // namespace lumen
