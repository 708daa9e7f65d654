// Builds action map files byte by byte: regions drawn as rows of '#' (set) and '.' (clear) over their rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::test
{

struct AmpRegion
{
    // 0xRRGGBBXX as the engine holds it; the file stores it rotated.
    std::uint32_t colour = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int centerX = 0;
    int centerY = 0;
    // One text per row of the rectangle; shorter rows and missing rows are clear.
    std::vector<std::string> rows;
    // The mask bytes written; -1 writes what the rows need.
    int maskSize = -1;
};

inline void appendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The mask bits of a region, rows running on without padding, most significant bit first.
inline std::string ampMask(const AmpRegion& region)
{
    const int width = region.right - region.left + 1;
    const int height = region.bottom - region.top + 1;
    const int bits = width > 0 && height > 0 ? width * height : 0;
    std::string mask(static_cast<std::size_t>((bits + 7) / 8), '\0');
    for (int y = 0; y < height && y < static_cast<int>(region.rows.size()); ++y)
    {
        for (int x = 0; x < width && x < static_cast<int>(region.rows[y].size()); ++x)
        {
            if (region.rows[y][x] == '#')
            {
                const int bit = y * width + x;
                mask[bit / 8] = static_cast<char>(mask[bit / 8] | (0x80 >> (bit % 8)));
            }
        }
    }
    if (region.maskSize >= 0)
    {
        mask.resize(static_cast<std::size_t>(region.maskSize), '\0');
    }
    return mask;
}

// A whole file; declaredMaskBytes -1 declares the sum of the masks written.
inline std::string ampFile(int width, int height, const std::vector<AmpRegion>& regions, int declaredMaskBytes = -1)
{
    std::string body;
    int total = 0;
    for (const AmpRegion& region : regions)
    {
        const std::string mask = ampMask(region);
        appendLittleEndian(body, region.colour >> 8 | region.colour << 24, 4);
        for (int value : {region.left, region.top, region.right, region.bottom, region.centerX, region.centerY})
        {
            appendLittleEndian(body, static_cast<std::uint32_t>(value), 2);
        }
        appendLittleEndian(body, static_cast<std::uint32_t>(mask.size()), 4);
        body += mask;
        total += static_cast<int>(mask.size());
    }
    std::string file = "VostraAMPv3";
    appendLittleEndian(file, static_cast<std::uint32_t>(regions.size()), 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(width), 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(height), 4);
    appendLittleEndian(file, static_cast<std::uint32_t>(declaredMaskBytes >= 0 ? declaredMaskBytes : total), 4);
    return file + body;
}

} // namespace tarn::test
