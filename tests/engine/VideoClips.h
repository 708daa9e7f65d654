// Small Theora clips for the engine's video tests: grey frames whose brightness climbs frame by frame, so a frame
// is told by one pixel.
#pragma once

#include <string>

#include "video/tools/OgvClipEncoder.h"

namespace tarn::test
{

// The luma of frame i.
inline int greyLuma(int i)
{
    return 40 + 12 * i;
}

// frames frames of 64 × 48 at 25 fps.
inline std::string greyClip(int frames)
{
    ogvtools::ClipSpec spec;
    spec.frames = frames;
    spec.quality = 63;
    spec.luma = [](int, int, int i) { return greyLuma(i); };
    spec.cb = [](int, int, int) { return 128; };
    spec.cr = [](int, int, int) { return 128; };
    const std::vector<unsigned char> bytes = ogvtools::encodeClip(spec);
    return std::string(bytes.begin(), bytes.end());
}

// The grey a luma value converts to (studio range to full range).
inline int greyOf(int luma)
{
    return static_cast<int>((luma - 16) * 255.0 / 219.0 + 0.5);
}

} // namespace tarn::test
