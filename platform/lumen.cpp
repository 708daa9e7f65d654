// The platform library's globals, start and shut-down, and the system information record.
#include "platform/lumen.h"

#include <new>

#include "base/hexception.h"
#include "base/hlog.h"
#include "host/sys/SystemFacts.h"
#include "host/window/Platform.h"
#include "platform/RenderSystem.h"
#include "platform/Win32_Window.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace lumen
{

// Holds the process-wide window and render system, and creates, logs and tears down both. Each
// create function does nothing when its pointer is already set, and destroy nulls the pointers
// after deleting, so a later create call starts afresh. System information is gathered once, on
// the first request, into the shared record; init makes such a request for its log line.
Window* mainWindow = nullptr;
RenderSystem* mainRenderSystem = nullptr;
stratum::String logTag = "lumen";
SystemInfo systemInfo;
harray<stratum::String> textureExtensions;

void init()
{
    const SystemInfo info = getSystemInfo();
    stratum::Log::writePlain(logTag, stratum::format("Initializing LUMEN. (Platform: %s %s, %d bit)", info.name.c_str(),
                                                     info.architecture.c_str(), info.architectureBits));
    // Each call appends, so a second init would list the three extensions twice.
    textureExtensions.add(".jpt");
    textureExtensions.add(".png");
    textureExtensions.add(".jpg");
}

void createRenderSystem()
{
    if (mainRenderSystem)
        return;
    mainRenderSystem = new (std::nothrow) DirectX9_RenderSystem();
    if (!mainRenderSystem)
        throw stratum::_Exception("Could not create given rendersystem!", __FILE__, __LINE__);
}

void createWindow()
{
    if (mainWindow)
        return;
    mainWindow = new Win32_Window();
    if (!mainWindow)
        throw stratum::_Exception("Could not create given windowsystem!", __FILE__, __LINE__);
}

void logStartupInfo()
{
    stratum::Log::writePlain(logTag, "OS Version: " + getSystemInfo().osRelease);
    // A part that has not been created is logged as an empty name, so this may be called before
    // either create function.
    const stratum::String renderName = mainRenderSystem ? mainRenderSystem->getBackendName() : stratum::String();
    const stratum::String windowName = mainWindow ? mainWindow->getBackendName() : stratum::String();
    stratum::Log::writePlain(logTag, stratum::format("Using: %s, %s", renderName.c_str(), windowName.c_str()));
}

void destroy()
{
    if (!mainWindow && !mainRenderSystem)
        return;
    stratum::Log::writePlain(logTag, "Destroying LUMEN.");
    // The window is told first, while the render system still exists.
    if (mainWindow)
        mainWindow->prepareDestroy();
    if (mainWindow && mainRenderSystem)
    {
        // The render system is shut down before the window, and both before either object is
        // deleted. With only one of them present this step is skipped and that one is just
        // deleted.
        mainRenderSystem->destroy();
        mainWindow->destroy();
    }
    if (mainWindow)
    {
        delete mainWindow;
        mainWindow = nullptr;
    }
    if (mainRenderSystem)
    {
        delete mainRenderSystem;
        mainRenderSystem = nullptr;
    }
}

SystemInfo getSystemInfo()
{
    // An empty locale marks the record as not yet filled, so every path below must leave it
    // non-empty; otherwise each call would query the host again.
    if (systemInfo.locale == "")
    {
        systemInfo.name = host::sys::osName();
        systemInfo.architecture = host::sys::architecture();
        systemInfo.architectureBits = host::sys::wordBits();
        const host::sys::OsVersion version = host::sys::osVersion();
        systemInfo.osVersion = stratum::format("%d.%d", version.major, version.minor).toFloat();
        systemInfo.osRelease = host::sys::osRelease();
        if (systemInfo.osRelease == "")
            systemInfo.osRelease = "unknown";
        systemInfo.cpuCores = host::sys::cpuCores();
        // Shifting right by 20 turns bytes into whole megabytes: 8589934592 bytes gives 8192.
        systemInfo.ram = static_cast<int>(static_cast<std::uint32_t>(host::sys::physicalMemoryBytes() >> 20));
        const host::window::Extent display = host::window::platform().displaySize();
        systemInfo.displayResolution.set(static_cast<float>(display.width), static_cast<float>(display.height));
        systemInfo.displayDpi = 96.0f;
        systemInfo.locale = "en";
        host::sys::Locale locale;
        if (host::sys::userLocale(locale))
        {
            systemInfo.locale = locale.language;
            systemInfo.localeVariant = locale.country;
        }
        // The host call can succeed and still give an empty language; falling back here keeps the
        // filled mark valid.
        if (systemInfo.locale == "")
            systemInfo.locale = "en";
        systemInfo.locale = systemInfo.locale.lowerCase();
        systemInfo.localeVariant = systemInfo.localeVariant.upperCase();
    }
    return systemInfo;
}

stratum::String getWindowSystemName()
{
    // Needs createWindow to have run, since the pointer is used directly.
    return mainWindow->getName();
}

stratum::String getRenderSystemName()
{
    return mainRenderSystem->getName();
}

harray<stratum::String> getTextureExtensions()
{
    return textureExtensions;
}

stratum::String getPackageName()
{
    stratum::Log::warning(logTag, "Cannot use getPackageName() on this platform.");
    return "";
}

} // namespace lumen
