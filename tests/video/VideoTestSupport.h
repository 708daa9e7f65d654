// Clips the video tests make themselves with libtheora's encoder, a bare libtheora decode to compare with, and
// Ogg page surgery for damaged files.
#pragma once

#include "base/hstring.h"
#include "video/tools/OgvClipEncoder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class OgvVideoClip_Theora;

namespace tarn::test
{

using Bytes = std::vector<unsigned char>;

using ClipSpec = ogvtools::ClipSpec;

inline Bytes encodeClip(const ClipSpec& spec)
{
    return ogvtools::encodeClip(spec);
}

// A clip loaded from the bytes held in memory (named "MEM:" + name).
std::unique_ptr<OgvVideoClip_Theora> loadClip(const Bytes& bytes, int outputMode, int precachedFrames = 8,
                                              const stratum::String& name = "clip.ogv");

// One decoded picture as libtheora hands it out, the planes copied (coded frame size, chroma halved).
struct Planes
{
    int width = 0;
    int height = 0;
    Bytes y;
    Bytes cb;
    Bytes cr;
};
// Every frame of the first Theora stream, decoded by libtheora alone.
std::vector<Planes> decodeBare(const Bytes& bytes);

// Pages of an Ogg file; the edit may change the header (granule at bytes 6-13) and body, and the checksum is
// set again. Return false from the edit to leave a page out.
Bytes editPages(const Bytes& bytes, const std::function<bool(int index, Bytes& header, Bytes& body)>& edit);
void setGranule(Bytes& header, int64_t granule);
int64_t getGranule(const Bytes& header);

// Collects the video library's log lines while alive.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    bool contains(const stratum::String& text) const;
    std::vector<stratum::String> lines() const;
};

} // namespace tarn::test
