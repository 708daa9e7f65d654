/*
 * Prepares Ogg/Theora input for the video tests and gives them results to compare with. Bytes in
 * memory are loaded either through the clip class or through bare libogg and libtheora, which
 * yields plain copies of the pictures. The page helpers split a file into pages, hand copies to a
 * callback and join what it keeps under fresh checksums. A gated source stops a reading thread at
 * a known point, and captured log lines gather in one mutex-guarded buffer.
 */
#include "tests/video/VideoTestSupport.h"

#include "video/OgvDataSource.h"
#include "video/OgvLog.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace tarn::test
{

namespace
{

// The log hook is a plain function with no object to reach, so the lines live here and all
// LogCapture objects share them.
std::mutex logMutex;
std::vector<stratum::String> logLines;

void captureLine(const stratum::String& text)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logLines.push_back(text);
}

} // namespace

std::unique_ptr<OgvVideoClip_Theora> loadClip(const Bytes& bytes, int outputMode, int precachedFrames,
                                              const stratum::String& name)
{
    auto data = std::make_unique<unsigned char[]>(bytes.size());
    // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
    if (!bytes.empty())
    {
        std::memcpy(data.get(), bytes.data(), bytes.size());
    }
    auto source = std::make_unique<OgvMemoryFileDataSource>(std::move(data), static_cast<int64_t>(bytes.size()), name);
    auto clip = std::make_unique<OgvVideoClip_Theora>(std::move(source), outputMode, precachedFrames, false);
    clip->load();
    return clip;
}

std::vector<Planes> decodeBare(const Bytes& bytes)
{
    std::vector<Planes> frames;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_info_init(&info);
    th_comment_init(&comment);
    ogg_stream_state stream;
    ogg_page page;
    ogg_packet packet;
    bool streamOpen = false;
    int headers = 0;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        if (!streamOpen)
        {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            streamOpen = true;
        }
        // A page whose serial number differs from the first page's is refused and yields no
        // packets, so other streams drop out.
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1)
        {
            if (headers < 3)
            {
                if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0)
                {
                    throw std::runtime_error("not a Theora stream");
                }
                // Info and setup are complete only after the third header; every later packet is
                // taken as a picture.
                if (++headers == 3)
                {
                    decoder = th_decode_alloc(&info, setup);
                }
                continue;
            }
            // A packet that fails to decode adds no picture; a repeated frame returns a positive
            // code and adds another copy.
            if (th_decode_packetin(decoder, &packet, nullptr) < 0)
            {
                continue;
            }
            // The planes point into the decoder's memory, which later packets overwrite, hence the
            // copy.
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            Planes frame;
            frame.width = planes[0].width;
            frame.height = planes[0].height;
            for (int p = 0; p < 3; ++p)
            {
                Bytes& target = p == 0 ? frame.y : p == 1 ? frame.cb : frame.cr;
                for (int row = 0; row < planes[p].height; ++row)
                {
                    // Stride can exceed the width or be negative, so each row is addressed with
                    // signed arithmetic: at stride -80, row 2 starts 160 bytes before data.
                    const unsigned char* line = planes[p].data + static_cast<ptrdiff_t>(row) * planes[p].stride;
                    target.insert(target.end(), line, line + planes[p].width);
                }
            }
            frames.push_back(std::move(frame));
        }
    }
    if (decoder != nullptr)
    {
        th_decode_free(decoder);
    }
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    if (streamOpen)
    {
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return frames;
}

Bytes editPages(const Bytes& bytes, const std::function<bool(int index, Bytes& header, Bytes& body)>& edit)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    Bytes out;
    ogg_page page;
    int index = 0;
    while (ogg_sync_pageout(&sync, &page) == 1)
    {
        Bytes header(page.header, page.header + page.header_len);
        Bytes body(page.body, page.body + page.body_len);
        // The index counts left-out pages too, and the pages kept hold their old sequence numbers,
        // so a reader sees a gap.
        if (edit(index++, header, body))
        {
            ogg_page edited;
            edited.header = header.data();
            edited.header_len = static_cast<long>(header.size());
            edited.body = body.data();
            edited.body_len = static_cast<long>(body.size());
            // Must follow the edit, as the checksum covers header and body; it is written into the
            // header vector before that is appended.
            ogg_page_checksum_set(&edited);
            out.insert(out.end(), header.begin(), header.end());
            out.insert(out.end(), body.begin(), body.end());
        }
    }
    ogg_sync_clear(&sync);
    return out;
}

void setGranule(Bytes& header, int64_t granule)
{
    // Lowest byte first: 0x0102 puts 0x02 at byte 6 and 0x01 at byte 7. The unsigned cast makes -1
    // eight 0xFF bytes.
    for (int i = 0; i < 8; ++i)
    {
        header[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(granule) >> (8 * i));
    }
}

int64_t getGranule(const Bytes& header)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
    {
        value = (value << 8) | header[6 + i];
    }
    return static_cast<int64_t>(value);
}

Bytes editIdentification(const Bytes& bytes, const std::function<void(Bytes& packet)>& edit)
{
    return editPages(bytes, [&](int index, Bytes&, Bytes& body) {
        // The identification header sits alone on the first page, so that page's body is the
        // packet and offsets count from its start.
        if (index == 0)
        {
            edit(body);
        }
        return true;
    });
}

// Overwrites bytes already in the packet and drops higher bits of the value: 300 in 3 bytes at 14
// writes 0x00, 0x01, 0x2C.
void putBigEndian(Bytes& packet, size_t at, int bytes, uint64_t value)
{
    for (int i = 0; i < bytes; ++i)
    {
        packet[at + i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
    }
}

GatedSource::GatedSource(const Bytes& bytes, const stratum::String& name)
{
    auto data = std::make_unique<unsigned char[]>(bytes.size());
    std::memcpy(data.get(), bytes.data(), bytes.size());
    inner = std::make_unique<OgvMemoryFileDataSource>(std::move(data), static_cast<int64_t>(bytes.size()), name);
}

void GatedSource::close()
{
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
}

void GatedSource::open()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = false;
    }
    changed.notify_all();
}

// Call it before open, because the reader clears held once it gets through.
bool GatedSource::waitUntilHeld()
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(20), [this] { return held; });
}

int GatedSource::read(void* buffer, int count)
{
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (closed)
        {
            held = true;
            changed.notify_all();
            // Waiting releases the mutex, which lets waitUntilHeld see held and lets open change
            // the flag.
            changed.wait(lock, [this] { return !closed; });
            held = false;
        }
    }
    // Read outside the lock, so a slow read blocks neither close nor open; a close arriving now
    // affects the next read.
    return inner->read(buffer, count);
}

LogCapture::LogCapture()
{
    {
        std::lock_guard<std::mutex> lock(logMutex);
        // Cleared before the hook is installed, so no line from an earlier capture remains.
        logLines.clear();
    }
    ogvLogFunction.store(captureLine);
}

LogCapture::~LogCapture()
{
    // Restores the default rather than the previous hook, so captures do not nest.
    ogvLogFunction.store(ogvDefaultLogFunction);
}

bool LogCapture::contains(const stratum::String& text) const
{
    for (const auto& line : lines())
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

std::vector<stratum::String> LogCapture::lines() const
{
    // Returns a copy made under the lock, so callers can search it while logging goes on.
    std::lock_guard<std::mutex> lock(logMutex);
    return logLines;
}

} // namespace tarn::test
