// What the window and the platform front need of the render system, in one place.
#pragma once

#include "base/hstring.h"

namespace lumen
{

class RenderSystem;
class Window;

// A new render system of this platform, or null when the library was built without one.
RenderSystem* newRenderSystem();
void deleteRenderSystem(RenderSystem* renderSystem);
stratum::String renderSystemName(RenderSystem* renderSystem);
bool destroyRenderSystem(RenderSystem* renderSystem);
// These act on the main render system and do nothing without one.
void presentMainRenderSystem();
void clearMainRenderSystem();
void resizeMainRenderSystem(int width, int height, bool fullscreen);
// Runs the background texture uploads of this frame.
void updateAsyncTextures();

} // namespace lumen
