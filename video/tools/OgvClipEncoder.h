// Makes Theora clips with libtheora's encoder, for the tests, the benchmarks and the sample game's clip.
#pragma once

#include <functional>
#include <vector>

namespace ogvtools
{

struct ClipSpec
{
    int width = 64; // picture size; the coded frame is rounded up to multiples of 16
    int height = 48;
    int frames = 30;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    int keyFrameInterval = 64; // a power of two
    int quality = 48;          // 0 ... 63
    int pixelFormat = 420;     // the chroma layout: 420, 422 or 444
    // The samples at (x, y) of frame i, in coded-frame coordinates (chroma at the layout's resolution); by default
    // a pattern that moves every frame.
    std::function<int(int x, int y, int i)> luma;
    std::function<int(int x, int y, int i)> cb;
    std::function<int(int x, int y, int i)> cr;
};

int movingLuma(int x, int y, int i);
int movingCb(int x, int y, int i);
int movingCr(int x, int y, int i);

// The whole Ogg file; throws std::runtime_error when the encoder refuses the geometry.
std::vector<unsigned char> encodeClip(const ClipSpec& spec);

} // namespace ogvtools
