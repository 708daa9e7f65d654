// Path arithmetic over names from data files and scripts: normalising, splitting, joining and confinement.
#include "base/hdir.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\n');
    const stratum::String first(bytes.substr(0, cut).c_str());
    const stratum::String second(cut == std::string::npos ? "" : bytes.substr(cut + 1).c_str());
    const stratum::String normal = stratum::Path::normalise(first);
    // Normalising is idempotent.
    if (stratum::Path::normalise(normal) != normal)
    {
        std::abort();
    }
    stratum::Path::unifySeparators(first);
    stratum::Path::splitSegments(first);
    stratum::Path::join(first, second, true);
    stratum::Path::joinAll(harray<stratum::String>{first, second, normal});
    stratum::Path::directoryOf(first);
    stratum::Path::fileNameOf(first);
    stratum::Path::extensionOf(first);
    stratum::Path::withoutExtension(first);
    // A confined name never leaves the folder it is joined to.
    const stratum::String raw(bytes.data(), static_cast<int>(bytes.size()));
    if (stratum::Path::isConfinedName(raw))
    {
        const stratum::String inside = stratum::Path::normalise(raw);
        if (inside.startsWith("/") || inside == ".." || inside.startsWith("../"))
        {
            std::abort();
        }
    }
    return 0;
}
