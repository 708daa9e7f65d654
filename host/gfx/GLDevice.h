// The OpenGL 3.3 core backend of the graphics device, drawing into an SDL2 window.
#pragma once

#include "host/gfx/Device.h"

#include <memory>

namespace host::gfx
{

// The adapter whose devices render with OpenGL 3.3 core into the SDL window given as the device window
// (created with SDL_WINDOW_OPENGL). Faults scripted in faults (may be null) apply to its devices.
std::unique_ptr<Adapter> createGLAdapter(std::shared_ptr<FaultScript> faults);

} // namespace host::gfx
