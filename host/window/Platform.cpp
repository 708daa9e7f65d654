// The installed window system and the file side of cursor loading.
#include "host/window/Platform.h"

#include "host/window/Cursor.h"
#include "host/window/SdlPlatform.h"

#include "host/sys/Files.h"

#include <cerrno>
#include <cstdint>
#include <vector>

namespace host::window
{
namespace
{

// Cursor files are a few kilobytes; anything far larger is not one.
constexpr std::int64_t MaxCursorFile = 16 * 1024 * 1024;

std::unique_ptr<Platform>& installed()
{
    static std::unique_ptr<Platform> current;
    return current;
}

} // namespace

Platform::~Platform() = default;

std::unique_ptr<Cursor> Platform::loadCursor(const std::string& path, std::string& error)
{
    // Through the file layer: a named pipe named as a cursor is refused instead of holding the frame.
    const std::unique_ptr<sys::File> in = sys::File::open(path, "rb");
    if (!in)
    {
        error = errno == sys::kNotRegularFile ? "'" + path + "' is not a regular file" : "cannot open '" + path + "'";
        return nullptr;
    }
    const std::int64_t length = in->size();
    if (length < 0 || length > MaxCursorFile)
    {
        error = "'" + path + "' is not a cursor file";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (length > 0 && in->read(bytes.data(), bytes.size()) != bytes.size())
    {
        error = "cannot read '" + path + "'";
        return nullptr;
    }
    CursorImage image;
    std::string why;
    if (!decodeCursor(bytes.data(), bytes.size(), image, why))
    {
        error = "'" + path + "': " + why;
        return nullptr;
    }
    return makeCursor(std::move(image), error);
}

Platform& platform()
{
    auto& current = installed();
    if (!current)
        current = std::make_unique<SdlPlatform>();
    return *current;
}

std::unique_ptr<Platform> installPlatform(std::unique_ptr<Platform> replacement)
{
    auto previous = std::move(installed());
    installed() = std::move(replacement);
    return previous;
}

} // namespace host::window
