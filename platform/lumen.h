// The platform library's front: start and shut-down, the main window and render system, system information.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "base/planar/Vector2.h"

namespace lumen
{

class RenderSystem;
class Window;

struct SystemInfo
{
    stratum::String name;
    stratum::String architecture = "x86";
    int architectureBits = 32;
    float osVersion = 1.0f;
    // The version as the system states it (the kernel release), for people to read: the number above cannot tell
    // 6.1 from 6.10.
    stratum::String osRelease;
    int cpuCores = 1;
    int ram = 256; // MB
    planar::Vector2 displayResolution;
    float displayDpi = 0.0f;
    stratum::String locale;
    stratum::String localeVariant;
};

extern Window* mainWindow;
extern RenderSystem* mainRenderSystem;
extern stratum::String logTag;
extern SystemInfo systemInfo;
extern harray<stratum::String> textureExtensions;

void init();
// Throws stratum::_Exception when no render system can be made.
void createRenderSystem();
// Throws stratum::_Exception when no window can be made.
void createWindow();
void logStartupInfo();
void destroy();
// Filled on the first call; later calls return the stored values.
SystemInfo getSystemInfo();
stratum::String getWindowSystemName();
stratum::String getRenderSystemName();
harray<stratum::String> getTextureExtensions();
stratum::String getPackageName();

} // namespace lumen
