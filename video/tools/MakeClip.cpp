// ogv_make_clip: writes a Theora clip with moving content, for the benchmarks and the sample game.
//   ogv_make_clip WIDTH HEIGHT SECONDS FPS OUTPUT [KEY_FRAME_INTERVAL]
#include "video/tools/OgvClipEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT SECONDS FPS OUTPUT [KEY_FRAME_INTERVAL]\n", argv[0]);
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
