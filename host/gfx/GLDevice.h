// The OpenGL 3.3 core backend of the graphics device, drawing into an SDL2 window.
#pragma once

#include "host/gfx/Device.h"

#include <memory>

namespace host::gfx
{

// The adapter whose devices render with OpenGL 3.3 core into the SDL window given as the device window
// (created with SDL_WINDOW_OPENGL). Faults scripted in faults (may be null) apply to its devices.
std::unique_ptr<Adapter> createGLAdapter(std::shared_ptr<FaultScript> faults);

// How the GL device feeds the driver, chosen from the renderer's name (GL_RENDERER) and the switches
// TARN_GL_STREAM (ring or rewrite) and TARN_GL_EARLY_SUBMIT (on or off), each null or empty when unset.
struct GLFeeding
{
    // Vertices go through a ring of unsynchronised maps; otherwise the stream buffer is rewritten at offset 0
    // every flush.
    bool ringStream = true;
    // Long frames are handed to the driver in parts, so that a software rasteriser's threads start early.
    bool earlySubmit = false;
    // Where presents are fenced (a pbuffer, see GLFrameThrottle): presents from one fence to the next, and
    // whether each fence is flushed to the driver.
    int presentsPerFence = 1;
    bool flushFence = true;
};
GLFeeding chooseGLFeeding(const char* renderer, const char* streamSwitch, const char* earlySubmitSwitch);

} // namespace host::gfx
