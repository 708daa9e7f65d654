// Stand-in game shell until the game's own one exists: opens a window that runs empty frames until it is closed.
// The definitions are weak so that the game shell's own init and destroy replace them.
#include "platform/GameShell.h"

#include "platform/Window.h"
#include "platform/lumen.h"

namespace tarnplayer
{

__attribute__((weak)) void init(const harray<stratum::String>&)
{
    // The render system needs the engine's settings to be created; the stand-in shows the window only.
    lumen::init();
    lumen::createWindow();
    lumen::logStartupInfo();
    lumen::mainWindow->create(800, 600, false, "tarn", lumen::Window::Options());
}

__attribute__((weak)) void destroy()
{
    lumen::destroy();
}

} // namespace tarnplayer
