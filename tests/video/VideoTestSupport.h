// Clips the video tests make themselves with libtheora's encoder, a bare libtheora decode to compare with, and
// Ogg page surgery for damaged files.
#pragma once

#include "base/hstring.h"
#include "video/OgvDataSource.h"
#include "video/tools/OgvClipEncoder.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
// The clip with its Theora identification header (the first page's packet) changed by the edit: frame size in
// macroblocks at bytes 10-13, picture size at 14-19, frame rate at 22-29, all big-endian.
Bytes editIdentification(const Bytes& bytes, const std::function<void(Bytes& packet)>& edit);
void putBigEndian(Bytes& packet, size_t at, int bytes, uint64_t value);

// A memory source whose reads can be held at a gate, to catch a worker in the middle of reading.
class GatedSource : public OgvDataSource
{
public:
    GatedSource(const Bytes& bytes, const stratum::String& name);
    // From now on every read waits until open.
    void close();
    void open();
    // True once a read waits at the closed gate; false after 20 s.
    bool waitUntilHeld();

    int read(void* buffer, int count) override;
    stratum::String getName() override { return inner->getName(); }
    void seek(int64_t position) override { inner->seek(position); }
    int64_t getSize() override { return inner->getSize(); }
    int64_t getPosition() override { return inner->getPosition(); }

private:
    std::unique_ptr<OgvMemoryFileDataSource> inner;
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool held = false;
};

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
