// Reading localised texts: a folder of text files whose entries may span files, then formatted keys
// evaluated against what was read.
#include "base/hexception.h"
#include "base/hmap.h"
#include "base/hstring.h"
#include "fuzz/FuzzSupport.h"
#include "ui/FormattedTextKey.h"
#include "ui/TextEntryReader.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
// The input's parts are split at NUL bytes into this many files (the missing ones empty), so that an entry
// left open at the end of one file goes on in the next.
constexpr int Files = 3;
// Formatted keys tried: the key lines of the input that start with a brace, and every key read.
constexpr int MaxKeys = 64;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > 1 << 18)
    {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string folder;
    std::size_t start = 0;
    for (int i = 0; i < Files; ++i)
    {
        std::size_t end = i + 1 < Files ? input.find('\0', start) : std::string::npos;
        end = std::min(end, input.size());
        const std::size_t from = std::min(start, input.size());
        const std::string part = input.substr(from, end - from);
        const std::string path = tarn::fuzz::writeInput(reinterpret_cast<const std::uint8_t*>(part.data()),
                                                        part.size(), "texts/" + std::to_string(i) + ".txt");
        folder = std::filesystem::path(path).parent_path().string();
        start = end + 1;
    }
    stratum::Map<stratum::String, stratum::String> texts;
    try
    {
        lumenui::TextEntryReader(texts).readFolder(folder.c_str());
    }
    catch (const stratum::_Exception&)
    {
        // A file that cannot be read is refused with an exception.
        return 0;
    }
    const lumenui::FormattedTextKey formatter(
        [&texts](const stratum::String& key) {
            auto found = texts.find(key);
            return found != texts.end() ? found->second : "ERROR: Text '" + key + "' not found!";
        },
        [&texts](const stratum::String& key) { return texts.find(key) != texts.end(); });
    std::string lines = input;
    std::replace(lines.begin(), lines.end(), '\0', '\n');
    harray<stratum::String> keys;
    for (const stratum::String& line : stratum::String(lines.c_str()).split('\n'))
    {
        if (line.startsWith("{") && keys.size() < MaxKeys)
        {
            keys.add(line);
        }
    }
    for (const auto& entry : texts)
    {
        if (keys.size() < MaxKeys)
        {
            keys.add(entry.first);
        }
    }
    for (const stratum::String& key : keys)
    {
        formatter.evaluate(key);
    }
    return 0;
}
