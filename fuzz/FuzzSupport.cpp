// The shared parts of the harness bodies.
#include "fuzz/FuzzSupport.h"

#include "base/hcontainer.h"
#include "base/hlog.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace tarn::fuzz
{

void quietLog()
{
    // Being static, this runs its initialiser on the first call only.
    static const bool quiet = []
    {
        // Only lines of this tag pass, and nothing logs under it.
        stratum::Log::setTagFilter(harray<stratum::String>{"fuzz-quiet"});
        return true;
    }();
    (void)quiet;
}

std::string writeInput(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    static const std::filesystem::path folder = []
    {
        // The random number keeps harness processes that run side by side out of each other's
        // files.
        std::random_device random;
        auto path = std::filesystem::temp_directory_path() / ("tarn-fuzz-" + std::to_string(random()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes as this statement ends, so the bytes are written out before a
    // reader opens the path; trunc drops a longer earlier input's tail.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path.string();
}

} // namespace tarn::fuzz
