// lumen::Win32_Cursor: loads its file through the host window system.
#include "platform/Win32_Cursor.h"

#include "base/hlog.h"
#include "base/hresource.h"
#include "host/window/Cursor.h"
#include "host/window/Platform.h"
#include "platform/lumen.h"

namespace lumen
{

Win32_Cursor::Win32_Cursor() = default;

Win32_Cursor::~Win32_Cursor()
{
    // The pointer must not keep showing an image that is going away.
    host::window::Platform& platform = host::window::platform();
    if (handle && platform.currentCursor() == handle.get())
        platform.setCursor(platform.arrowCursor());
}

bool Win32_Cursor::load(const stratum::String& name)
{
    if (name == "")
        return false;
    // The same path the window's cursor file search tested, so that a file that was found is also the one read.
    const stratum::String path = stratum::Resource::makeFullPath(name);
    filename = path;
    std::string error;
    handle = host::window::platform().loadCursor(path, error);
    if (!handle)
    {
        stratum::Log::error(logTag, stratum::String("Could not load cursor: ") + error);
        return false;
    }
    return true;
}

} // namespace lumen
