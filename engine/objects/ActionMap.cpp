/*
 * Keeps a file's coloured regions in memory and tells which colour lies under a map pixel. load()
 * reads the file whole and passes it to parse(), which fills local buffers and commits them only
 * once everything fits. The regions' masks all point into the single maskData buffer, so the two
 * live and die together. Colour lookups, centre changes, region access and saving begin with
 * load(), which brings an unloaded map back. Centre changes live in memory alone until save() is
 * called, and unload() discards them.
 */
#include "engine/objects/ActionMap.h"

#include <algorithm>
#include <cstring>

#include "base/hexception.h"
#include "base/hfile.h"
#include "base/hlog.h"
#include "base/hresource.h"
#include "engine/EngineLog.h"

namespace
{

using tarn::LOG_TAG;
const char* const MAGIC = "VostraAMPv3";
const int MAGIC_SIZE = 11;
// 11 bytes of magic and four 32-bit words: 27 bytes.
const int HEADER_SIZE = MAGIC_SIZE + 4 * 4;
// Colour word, six 16-bit coordinates and mask size: 20 bytes, with the mask itself following.
const int REGION_HEADER_SIZE = 4 + 6 * 2 + 4;
const float IDLE_UNLOAD_TIME = 60.0f;
// A map with this path never reads a file: load() returns early and loaded stays false.
const char* const DUMMY = "dummy";

// "maps/door.amp" gives "door"; a path without a slash or without the ending keeps that part as it
// is.
stratum::String nameOf(const stratum::String& path)
{
    stratum::String name = path;
    stratum::String folder;
    stratum::String file;
    if (name.rsplit("/", folder, file))
    {
        name = file;
    }
    if (name.endsWith(".amp"))
    {
        name = name.substring(0, name.size() - 4);
    }
    return name;
}

// Little-endian reads over a byte buffer; the caller checks the bounds first.
std::uint32_t readU32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

int readI32(const unsigned char* p)
{
    return static_cast<std::int32_t>(readU32(p));
}

// The cast through 16 bits restores the sign: bytes FF FF give -1, not 65535, so rectangles may
// begin left of or above the map.
int readI16(const unsigned char* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
}

void appendU32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// Keeps the low 16 bits only, so a value must lie in -32768..32767 to be read back unchanged.
void appendI16(std::string& out, int value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

bool ActionMap::Region::covers(int x, int y) const
{
    if (x < left || x > right || y < top || y > bottom)
    {
        return false;
    }
    // Both edges belong to the row, hence the + 1. With left 10 and right 19 a row has 10 bits; x
    // 12 in the second row is bit 12, which is byte 1 under the bit 0x80 >> 4 = 0x08.
    const std::int64_t rowLength = static_cast<std::int64_t>(right) - left + 1;
    const std::int64_t bit = (static_cast<std::int64_t>(y) - top) * rowLength + (static_cast<std::int64_t>(x) - left);
    // A mask shorter than its rectangle needs reads as clear bits beyond its end.
    if (bit / 8 >= maskSize)
    {
        return false;
    }
    return (mask[bit / 8] & (0x80 >> (bit % 8))) != 0;
}

void ActionMap::Region::paint(unsigned char* raster, int rasterWidth, int rasterHeight) const
{
    // Clipping first keeps the pixel address inside the raster; a rectangle wholly outside leaves
    // an empty range and paints nothing.
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(right, rasterWidth - 1);
    const int y1 = std::min(bottom, rasterHeight - 1);
    for (int y = y0; y <= y1; ++y)
    {
        for (int x = x0; x <= x1; ++x)
        {
            if (covers(x, y))
            {
                unsigned char* pixel = raster + (static_cast<std::size_t>(y) * rasterWidth + x) * 4;
                pixel[0] = static_cast<unsigned char>(colour >> 24);
                pixel[1] = static_cast<unsigned char>(colour >> 16);
                pixel[2] = static_cast<unsigned char>(colour >> 8);
                pixel[3] = 127;
            }
        }
    }
}

ActionMap::ActionMap(const stratum::String& path) : name(path == DUMMY ? stratum::String(DUMMY) : nameOf(path)), path(path)
{
}

ActionMap::~ActionMap()
{
    unload();
}

void ActionMap::load()
{
    // Set ahead of the early return, so using a map that is already loaded prolongs its stay as
    // well.
    idleTime = IDLE_UNLOAD_TIME;
    if (loaded || path == DUMMY)
    {
        return;
    }
    if (!stratum::Resource::exists(path))
    {
        throw stratum::_Exception(stratum::format("Unable to load ActionMap '%s', path '%s' not found", name.c_str(),
                                                  path.c_str()),
                                  __FILE__, __LINE__);
    }
    stratum::Log::writeFormatted(LOG_TAG, "Loading ActionMap %s: %s", name.c_str(), path.c_str());
    stratum::Resource file;
    file.open(path);
    file.requireReadableWhole();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max<std::int64_t>(file.size(), 0)));
    const int read = bytes.empty() ? 0 : file.readData(bytes.data(), static_cast<int>(bytes.size()));
    file.close();
    // A read may deliver less than the reported size or fail with a negative count; parse() must
    // see only the bytes that arrived.
    bytes.resize(static_cast<std::size_t>(std::max(read, 0)));
    parse(bytes);
}

void ActionMap::parse(const std::vector<unsigned char>& bytes)
{
    // One byte longer than the magic and zeroed, so the text is terminated even for a file shorter
    // than 11 bytes, which then simply fails the comparison.
    char magic[MAGIC_SIZE + 1] = {};
    if (!bytes.empty())
    {
        std::memcpy(magic, bytes.data(), std::min<std::size_t>(bytes.size(), MAGIC_SIZE));
    }
    if (std::strcmp(magic, MAGIC) != 0)
    {
        throw stratum::_Exception(path + ": magic string doesn't match: '" + magic + "', should be '" + MAGIC + "'",
                                  __FILE__, __LINE__);
    }
    const std::int64_t total = static_cast<std::int64_t>(bytes.size());
    if (total < HEADER_SIZE)
    {
        throw stratum::_Exception(path + ": the header ends early", __FILE__, __LINE__);
    }
    // Four words follow the magic: region count at 0, width at 4, height at 8, total mask bytes at
    // 12.
    const unsigned char* header = bytes.data() + MAGIC_SIZE;
    const int count = readI32(header);
    const int declaredMaskBytes = readI32(header + 12);
    // Every region record holds at least its header, so the declared mask bytes cannot exceed what is left.
    if (declaredMaskBytes < 0 || declaredMaskBytes > total - HEADER_SIZE)
    {
        throw stratum::_Exception(stratum::format("%s: declares %d mask bytes in a file of %lld bytes", path.c_str(),
                                                  declaredMaskBytes, static_cast<long long>(total)),
                                  __FILE__, __LINE__);
    }
    // Allocated at full size before the loop: growing it later could move the storage and leave
    // earlier regions' mask pointers dangling.
    std::vector<unsigned char> masks(static_cast<std::size_t>(declaredMaskBytes));
    harray<Region> parsed;
    std::int64_t offset = HEADER_SIZE;
    std::int64_t maskOffset = 0;
    for (int index = 0; index < count; ++index)
    {
        if (offset + REGION_HEADER_SIZE > total)
        {
            throw stratum::_Exception(stratum::format("%s: region %d of %d ends early", path.c_str(), index, count),
                                      __FILE__, __LINE__);
        }
        const unsigned char* record = bytes.data() + offset;
        Region region;
        const std::uint32_t stored = readU32(record);
        // Rotates the word left by one byte: a stored 0x00AABBCC becomes 0xAABBCC00, its top byte
        // ending up as the lowest.
        region.colour = stored << 8 | stored >> 24;
        region.left = readI16(record + 4);
        region.top = readI16(record + 6);
        region.right = readI16(record + 8);
        region.bottom = readI16(record + 10);
        region.centerX = readI16(record + 12);
        region.centerY = readI16(record + 14);
        region.maskSize = readI32(record + 16);
        offset += REGION_HEADER_SIZE;
        // The mask must fit both the rest of the file and the rest of the mask buffer. With 8
        // bytes declared and two masks of 5, the second finds 3 left and throws before the copy.
        if (region.maskSize < 0 || region.maskSize > total - offset || region.maskSize > declaredMaskBytes - maskOffset)
        {
            throw stratum::_Exception(stratum::format("%s: region %d's mask of %d bytes does not fit the file",
                                                      path.c_str(), index, region.maskSize),
                                      __FILE__, __LINE__);
        }
        if (region.maskSize > 0)
        {
            std::memcpy(masks.data() + maskOffset, bytes.data() + offset, static_cast<std::size_t>(region.maskSize));
        }
        // Moving the buffer into the map below keeps its storage, so the pointer stays valid.
        region.mask = masks.data() + maskOffset;
        offset += region.maskSize;
        maskOffset += region.maskSize;
        parsed += region;
    }
    maskData = std::move(masks);
    regions = std::move(parsed);
    width = readI32(header + 4);
    height = readI32(header + 8);
    maskDataSize = declaredMaskBytes;
    loaded = true;
}

// Width and height keep their last values; only the regions and masks go.
void ActionMap::unload()
{
    if (loaded)
    {
        stratum::Log::writePlain(LOG_TAG, "Unloading ActionMap " + name);
        maskData.clear();
        // clear() alone keeps the capacity, so the memory is asked back separately.
        maskData.shrink_to_fit();
        regions.clear();
        loaded = false;
    }
    idleTime = 0.0f;
}

std::uint32_t ActionMap::getColorAt(int x, int y)
{
    load();
    for (const Region& region : regions)
    {
        if (region.colour != 0 && region.covers(x, y))
        {
            // With the low byte set, a hit can never be 0, which leaves 0 free to mean "no
            // region".
            return region.colour | 0xFF;
        }
    }
    return 0;
}

void ActionMap::setCenter(std::uint32_t colour, int x, int y)
{
    load();
    for (Region& region : regions)
    {
        // The caller's colour must already end in FF; 0xAABBCC00 would match no region.
        if ((region.colour | 0xFF) == colour)
        {
            region.centerX = x;
            region.centerY = y;
            return;
        }
    }
}

const harray<ActionMap::Region>& ActionMap::getRegions()
{
    load();
    return regions;
}

void ActionMap::save(const stratum::String& target)
{
    load();
    std::string out(MAGIC, MAGIC_SIZE);
    appendU32(out, static_cast<std::uint32_t>(regions.size()));
    appendU32(out, static_cast<std::uint32_t>(width));
    appendU32(out, static_cast<std::uint32_t>(height));
    appendU32(out, static_cast<std::uint32_t>(maskDataSize));
    for (const Region& region : regions)
    {
        // 0xAABBCC00 goes out as 0x00AABBCC, which parse() rotates back to the same word; the top
        // byte is written as 0.
        appendU32(out, region.colour >> 8);
        for (int value : {region.left, region.top, region.right, region.bottom, region.centerX, region.centerY})
        {
            appendI16(out, value);
        }
        appendU32(out, static_cast<std::uint32_t>(region.maskSize));
        out.append(reinterpret_cast<const char*>(region.mask), static_cast<std::size_t>(region.maskSize));
    }
    // Written where the map is read from, through a new file renamed over the old one.
    stratum::File::writeReplacing(stratum::Resource::makeFullPath(target != "" ? target : path), out);
}
