// Splitting text with formatting tags into plain text and tags; every tag must lie inside the plain text.
#include "fuzz/FuzzSupport.h"
#include "text/FormatTag.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    const stratum::String text(std::string(reinterpret_cast<const char*>(data), size).c_str());
    harray<scrib::FormatTag> tags;
    const stratum::String plain = scrib::parseFormatTags(text, tags);
    for (const scrib::FormatTag& tag : tags)
    {
        if (tag.start < 0 || tag.count < 0 || static_cast<std::size_t>(tag.start) > plain.size())
        {
            std::abort();
        }
    }
    return 0;
}
