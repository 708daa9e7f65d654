// ogv_make_clip: writes a Theora clip with moving content, for the benchmarks and the sample game.
//   ogv_make_clip WIDTH HEIGHT SECONDS FPS OUTPUT [KEY_FRAME_INTERVAL [PICTURES]]
// PICTURES is a file of the frames' RGB pixels (3 bytes a pixel, rows top down, frame after frame), as a script
// paints them; without it the clip shows a moving test pattern.
#include "video/tools/OgvClipEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Rings drifting across a scrolling chequerboard with a soft gradient: every block moves every frame, at the
// detail and bit rate of ordinary footage rather than of noise.
int luma(int x, int y, int i)
{
    int cx = (i * 7) % 1600 - 160;
    int cy = 200 + (i * 3) % 300;
    int dx = x - cx;
    int dy = y - cy;
    int rings = ((dx * dx + dy * dy) >> 9) & 0x3F;
    int chequer = (((x + i * 2) / 48 + (y + i) / 48) % 2) * 40;
    return 16 + rings + chequer + (x + y) / 32 % 64;
}

int cb(int x, int, int i)
{
    return 128 + ((x + i) % 96) / 2 - 24;
}

int cr(int, int y, int i)
{
    return 128 + ((y + i * 2) % 80) / 2 - 20;
}

// Frames read from a file of RGB pixels, sampled as studio-range YCbCr (BT.601). The coded frame is larger than
// the picture (rounded up to 16), so its edges repeat the picture's last row and column.
class Pictures
{
public:
    Pictures(std::vector<unsigned char> bytes, int width, int height)
        : bytes(std::move(bytes)), width(width), height(height)
    {
    }

    int luma(int x, int y, int i) const
    {
        const unsigned char* p = at(x, y, i);
        return 16 + (65738 * p[0] + 129057 * p[1] + 25064 * p[2]) / 256000;
    }

    // Chroma is taken at half resolution from the 2 x 2 pixels it covers.
    int cb(int x, int y, int i) const { return 128 + chroma(x, y, i, -37945, -74494, 112439); }
    int cr(int x, int y, int i) const { return 128 + chroma(x, y, i, 112439, -94154, -18285); }

private:
    std::vector<unsigned char> bytes;
    int width;
    int height;

    const unsigned char* at(int x, int y, int i) const
    {
        const size_t cx = static_cast<size_t>(std::clamp(x, 0, width - 1));
        const size_t cy = static_cast<size_t>(std::clamp(y, 0, height - 1));
        const size_t w = static_cast<size_t>(width);
        const size_t h = static_cast<size_t>(height);
        return bytes.data() + ((static_cast<size_t>(i) * h + cy) * w + cx) * 3;
    }

    int chroma(int x, int y, int i, int r, int g, int b) const
    {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
        {
            for (int dx = 0; dx < 2; ++dx)
            {
                const unsigned char* p = at(2 * x + dx, 2 * y + dy, i);
                sum += r * p[0] + g * p[1] + b * p[2];
            }
        }
        return sum / (4 * 256000);
    }
};

// The whole file, or false with the reason on standard error when it cannot be read or holds another number of
// frames than the clip needs.
bool readPictures(const char* path, const ogvtools::ClipSpec& spec, std::vector<unsigned char>& bytes)
{
    const unsigned long long expected = 3ull * static_cast<unsigned long long>(spec.width) *
                                        static_cast<unsigned long long>(spec.height) *
                                        static_cast<unsigned long long>(spec.frames);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
    {
        std::perror(path);
        return false;
    }
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) != expected)
    {
        std::fprintf(stderr, "%s: %lld bytes, but %d frames of %d x %d RGB pixels are %llu\n", path,
                     static_cast<long long>(size), spec.frames, spec.width, spec.height, expected);
        return false;
    }
    file.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return bytes.size() == expected;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT SECONDS FPS OUTPUT [KEY_FRAME_INTERVAL [PICTURES]]\n", argv[0]);
        return 2;
    }
    ogvtools::ClipSpec spec;
    spec.width = std::atoi(argv[1]);
    spec.height = std::atoi(argv[2]);
    spec.fpsNumerator = std::atoi(argv[4]);
    spec.frames = static_cast<int>(std::atof(argv[3]) * spec.fpsNumerator);
    spec.keyFrameInterval = argc > 6 ? std::atoi(argv[6]) : 64;
    spec.luma = luma;
    spec.cb = cb;
    spec.cr = cr;
    if (spec.width <= 0 || spec.height <= 0 || spec.fpsNumerator <= 0 || spec.frames <= 0)
    {
        std::fprintf(stderr, "%s: sizes, length and rate must be positive\n", argv[0]);
        return 2;
    }
    if (argc > 7)
    {
        std::vector<unsigned char> bytes;
        if (!readPictures(argv[7], spec, bytes))
        {
            return 1;
        }
        auto pictures = std::make_shared<const Pictures>(std::move(bytes), spec.width, spec.height);
        spec.luma = [pictures](int x, int y, int i) { return pictures->luma(x, y, i); };
        spec.cb = [pictures](int x, int y, int i) { return pictures->cb(x, y, i); };
        spec.cr = [pictures](int x, int y, int i) { return pictures->cr(x, y, i); };
    }
    try
    {
        std::vector<unsigned char> bytes = ogvtools::encodeClip(spec);
        std::FILE* file = std::fopen(argv[5], "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        {
            std::perror(argv[5]);
            return 1;
        }
        std::fclose(file);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
