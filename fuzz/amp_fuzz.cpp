// Reading an action map file (header, region records and their masks), then looking up, painting and saving it.
#include <cstdlib>
#include <vector>

#include "base/hexception.h"
#include "base/hresource.h"
#include "engine/objects/ActionMap.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tarn::fuzz::quietLog();
    if (size > 1 << 20)
    {
        return 0;
    }
    const std::string path = tarn::fuzz::writeInput(data, size, "amp/map.amp");
    stratum::Resource::setWorkingDirectory(path.substr(0, path.size() - std::string("map.amp").size()));
    ActionMap map("map.amp");
    try
    {
        map.load();
    }
    catch (const stratum::_Exception&)
    {
        // Refused files load nothing.
        if (map.isLoaded())
        {
            std::abort();
        }
        return 0;
    }
    // Every lookup stays inside the masks, including around and beyond each rectangle.
    for (const ActionMap::Region& region : map.getRegions())
    {
        for (int y = region.top - 1; y <= region.top + 2; ++y)
        {
            for (int x = region.left - 1; x <= region.left + 9; ++x)
            {
                map.getColorAt(x, y);
            }
        }
        map.getColorAt(region.right, region.bottom);
        std::vector<unsigned char> raster(8 * 8 * 4);
        region.paint(raster.data(), 8, 8);
    }
    // What the map saves reads back as the same regions.
    map.save("copy.amp");
    ActionMap copy("copy.amp");
    const harray<ActionMap::Region>& saved = copy.getRegions();
    const harray<ActionMap::Region>& original = map.getRegions();
    if (saved.size() != original.size())
    {
        std::abort();
    }
    for (int i = 0; i < saved.size(); ++i)
    {
        if (saved[i].colour != (original[i].colour & 0xFFFFFF00u) || saved[i].maskSize != original[i].maskSize ||
            saved[i].left != original[i].left || saved[i].bottom != original[i].bottom)
        {
            std::abort();
        }
    }
    return 0;
}
