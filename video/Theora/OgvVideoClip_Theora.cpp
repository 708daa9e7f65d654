/*
 * Turns an Ogg file into timed pictures with libogg and libtheora. Bytes from the data source
 * become pages, the pages of one Theora stream become packets, and decoded packets fill frames of
 * the clip's queue. load must come first: it reads the headers, checks the limits, creates the
 * decoder and queue and looks for the length at the file's end. Then decodeNextFrame produces at
 * most one picture a call and rewinds a looping clip, while doSeek bisects the file and decodes up
 * to its target. All of them work on one State, so calls must not overlap.
 */
#include "video/Theora/OgvVideoClip_Theora.h"

#include "video/OgvDataSource.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvLog.h"
#include "video/OgvOutputMode.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{

constexpr int blockSize = 4096;
// 50 times blockSize, so findDuration tries at most 50 windows.
constexpr int durationWindowLimit = 204800;
// A late frame whose number is a multiple of this is still shown, so that a slow machine shows something.
constexpr int lateFrameKeep = 16;
constexpr int maxPacketAttempts = 100;
constexpr int maxSeekSteps = 100;
// Frame numbers beyond this come only from damaged granules; they are treated as unknown.
constexpr int64_t maxFrameNumber = INT_MAX / 2;

} // namespace

struct OgvVideoClip_Theora::State
{
    ogg_sync_state sync;
    ogg_page page;
    ogg_stream_state stream;
    bool streamOpen = false;
    th_info info;
    th_comment comment;
    // Allocated by th_decode_headerin and kept for the clip's whole life, because resetDecoder
    // builds each new decoder from it.
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    int theoraHeaders = 0;
    // The number of the last frame output, to learn the length of a clip whose pages carry no frame count.
    int64_t lastFrameNumber = -1;
    // The stream's last page was read: data that ends before it was cut short.
    bool endOfStreamSeen = false;
    bool cutShortLogged = false;
    // Frames output since the start or the last rewind: a looping clip with none would rewind for ever.
    int64_t framesThisPass = 0;

    State()
    {
        ogg_sync_init(&sync);
        std::memset(&page, 0, sizeof(page));
        std::memset(&stream, 0, sizeof(stream));
        th_info_init(&info);
        th_comment_init(&comment);
    }

    ~State()
    {
        // Loading can throw at any stage, so the decoder, the set-up and the stream are released
        // only if they came to exist.
        if (decoder != nullptr)
        {
            th_decode_free(decoder);
        }
        if (setup != nullptr)
        {
            th_setup_free(setup);
        }
        th_comment_clear(&comment);
        th_info_clear(&info);
        if (streamOpen)
        {
            ogg_stream_clear(&stream);
        }
        ogg_sync_clear(&sync);
    }

    // The next packet of the Theora stream, passing over gaps; false when the stream has none buffered.
    bool nextPacket(ogg_packet& packet)
    {
        for (int attempt = 0; attempt < maxPacketAttempts; ++attempt)
        {
            int result = ogg_stream_packetout(&stream, &packet);
            if (result > 0)
            {
                return true;
            }
            // 0 means that more pages are needed. A negative result reports a gap in the data, and
            // the loop tries again behind it.
            if (result == 0)
            {
                return false;
            }
        }
        return false;
    }

    // The page just taken out, into the Theora stream.
    void pageIn()
    {
        // Once seen, the end stays noted through rewinds and seeks, as it is a property of the
        // file.
        endOfStreamSeen = endOfStreamSeen || ogg_page_eos(&page) != 0;
        ogg_stream_pagein(&stream, &page);
    }

    // Tells the decoder which frame it stands at. A newly allocated decoder cannot know this after
    // a jump in the file, and frame numbers and times are derived from it.
    void setGranule(int64_t granule)
    {
        ogg_int64_t value = granule;
        th_decode_ctl(decoder, TH_DECCTL_SET_GRANPOS, &value, sizeof(value));
    }
};

OgvVideoClip_Theora::OgvVideoClip_Theora(std::unique_ptr<OgvDataSource> source, int outputMode,
                                         int numPrecachedFrames, bool usePower2Stride)
    : OgvVideoClip(std::move(source), outputMode, numPrecachedFrames, usePower2Stride),
      state(std::make_unique<State>())
{
}

OgvVideoClip_Theora::~OgvVideoClip_Theora()
{
    // The decoder state goes only once no worker is inside it.
    stratum::Mutex::ScopeLock lock(&threadAccessMutex);
    state.reset();
}

stratum::String OgvVideoClip_Theora::getDecoderName()
{
    return "Theora";
}

int OgvVideoClip_Theora::readBlock()
{
    char* buffer = ogg_sync_buffer(&state->sync, blockSize);
    if (buffer == nullptr)
    {
        return 0;
    }
    int count = dataSource->read(buffer, blockSize);
    // The end of the data and a failed read both return 0, and nothing is committed to the sync
    // state.
    if (count <= 0)
    {
        return 0;
    }
    ogg_sync_wrote(&state->sync, count);
    return count;
}

void OgvVideoClip_Theora::readHeaders()
{
    State& s = *state;
    ogg_packet packet;
    // Identification: the beginning-of-stream pages, one per logical stream, come first.
    bool identifying = true;
    while (identifying)
    {
        if (readBlock() == 0)
        {
            break;
        }
        while (ogg_sync_pageout(&s.sync, &s.page) > 0)
        {
            // The first page that does not begin a stream ends this phase. If it belongs to the
            // Theora stream it must be kept, since it can already carry the next header packets.
            if (!ogg_page_bos(&s.page))
            {
                if (s.theoraHeaders > 0 && ogg_page_serialno(&s.page) == s.stream.serialno)
                {
                    s.pageIn();
                }
                identifying = false;
                break;
            }
            // Each beginning page is tried in a stream of its own, as the file may hold other
            // streams, such as audio, whose first packet is no Theora header.
            ogg_stream_state candidate;
            ogg_stream_init(&candidate, ogg_page_serialno(&s.page));
            ogg_stream_pagein(&candidate, &s.page);
            if (s.theoraHeaders == 0 && ogg_stream_packetout(&candidate, &packet) > 0 &&
                th_decode_headerin(&s.info, &s.comment, &s.setup, &packet) >= 1)
            {
                // A plain struct copy moves the stream's buffers to the state, so the candidate is
                // not cleared on this path; doing so would free them twice.
                s.stream = candidate;
                s.streamOpen = true;
                s.theoraHeaders = 1;
            }
            else
            {
                ogg_stream_clear(&candidate);
            }
        }
    }
    if (s.theoraHeaders == 0)
    {
        OGV_THROW("No Theora video stream found in: " + name);
    }
    // Three header packets are needed and the first is already counted, so this loop collects the
    // comment and set-up headers.
    while (s.theoraHeaders < 3)
    {
        int result;
        while (s.theoraHeaders < 3 && (result = ogg_stream_packetout(&s.stream, &packet)) != 0)
        {
            if (result < 0)
            {
                OGV_THROW("Error parsing Theora stream headers.");
            }
            int header = th_decode_headerin(&s.info, &s.comment, &s.setup, &packet);
            // 0 means that a video data packet arrived while headers were still due.
            if (header == 0)
            {
                OGV_THROW("invalid theora stream");
            }
            // A header the library refuses would leave the decoder without a set-up.
            if (header < 0)
            {
                OGV_THROW("Error parsing Theora stream headers.");
            }
            ++s.theoraHeaders;
        }
        if (s.theoraHeaders < 3)
        {
            // Pages already buffered are used up before another block is read; the last block may
            // hold several.
            if (ogg_sync_pageout(&s.sync, &s.page) > 0)
            {
                if (ogg_page_serialno(&s.page) == s.stream.serialno)
                {
                    s.pageIn();
                }
            }
            else if (readBlock() == 0)
            {
                OGV_THROW("End of file found prematurely");
            }
        }
    }
}

int OgvVideoClip_Theora::checkHeader()
{
    const th_info& info = state->info;
    int side = std::min(maxSide, 16384);
    if (info.frame_width == 0 || info.frame_height == 0 || info.frame_width > static_cast<unsigned>(side) ||
        info.frame_height > static_cast<unsigned>(side))
    {
        OGV_THROW(stratum::format("Invalid video size %ux%u in: %s (the largest side is %d)", info.frame_width,
                                  info.frame_height, name.c_str(), side));
    }
    // A zero denominator gives the rate 0 instead of a division by zero.
    double rate = info.fps_denominator != 0 ? static_cast<double>(info.fps_numerator) / info.fps_denominator : 0.0;
    if (!(rate >= minFps && rate <= maxFps))
    {
        OGV_THROW(stratum::format("Invalid frame rate %u/%u in: %s (%g to %g frames per second are played)",
                                  info.fps_numerator, info.fps_denominator, name.c_str(), static_cast<double>(minFps),
                                  static_cast<double>(maxFps)));
    }
    if (info.pixel_fmt != TH_PF_420 && info.pixel_fmt != TH_PF_422 && info.pixel_fmt != TH_PF_444)
    {
        OGV_THROW(stratum::format("Unsupported pixel format %d in: %s", static_cast<int>(info.pixel_fmt),
                                  name.c_str()));
    }
    int w = static_cast<int>(info.frame_width);
    int outputWidth = useAlpha ? w / 2 : w;
    int64_t rowPixels = outputWidth;
    if (usePower2Stride)
    {
        // The smallest power of two that holds the row: a width of 640 doubles up from 1 to 1024.
        // load computes the stride the same way, so the size checked here is the size allocated.
        rowPixels = 1;
        while (rowPixels < outputWidth)
        {
            rowPixels *= 2;
        }
    }
    int64_t frameBytes = ogvBytesPerPixel(outputMode) * rowPixels * static_cast<int64_t>(info.frame_height);
    int frames = numPrecachedFrames;
    int64_t fitting = frameBytes > 0 ? maxRingBytes / frameBytes : 0;
    // At least two frames must fit, or one if only one was asked for; otherwise the clip is
    // refused.
    if (frames > 0 && fitting < std::min(frames, 2))
    {
        OGV_THROW(stratum::format("Video too large: %ux%u in: %s needs %lld MiB a frame, the frame ring may use "
                                  "%lld MiB",
                                  info.frame_width, info.frame_height, name.c_str(),
                                  static_cast<long long>(frameBytes >> 20), static_cast<long long>(maxRingBytes >> 20)));
    }
    // Example: 1920x1088 at 4 bytes per pixel takes 8355840 bytes, so 64 MiB hold 8 frames and a
    // request for 16 is cut to 8.
    if (frames > fitting)
    {
        ogvLogMessage(stratum::format("%s: %d precached frames of %lld KiB do not fit %lld MiB, keeping %lld",
                                      name.c_str(), frames, static_cast<long long>(frameBytes >> 10),
                                      static_cast<long long>(maxRingBytes >> 20), static_cast<long long>(fitting)));
        frames = static_cast<int>(fitting);
    }
    return frames;
}

void OgvVideoClip_Theora::load()
{
    State& s = *state;
    readHeaders();
    // Checked before the decoder and the frame ring are allocated, so an oversized picture is
    // refused before memory is spent on it.
    int frames = checkHeader();
    s.decoder = th_decode_alloc(&s.info, s.setup);
    if (s.decoder == nullptr)
    {
        OGV_THROW("Unable to create a Theora decoder for: " + name);
    }
    width = static_cast<int>(s.info.frame_width);
    height = static_cast<int>(s.info.frame_height);
    subFrameWidth = static_cast<int>(s.info.pic_width);
    subFrameHeight = static_cast<int>(s.info.pic_height);
    subFrameX = static_cast<int>(s.info.pic_x);
    subFrameY = static_cast<int>(s.info.pic_y);
    int w = useAlpha ? width / 2 : width;
    stride = w;
    if (usePower2Stride)
    {
        stride = 1;
        while (stride < w)
        {
            stride *= 2;
        }
    }
    fps = static_cast<float>(s.info.fps_numerator) / static_cast<float>(s.info.fps_denominator);
    frameDuration = 1.0f / fps;
    // A frame's constructor reads the clip's stride and height, so the geometry must be set before
    // the queue gets its size.
    frameQueue = std::make_unique<OgvFrameQueue>(this);
    frameQueue->setSize(frames);
    // Needs the decoder, to read granules, and fps. It leaves the source near the end of the file,
    // hence the reset and the seek to 0 that follow.
    findDuration();
    ogg_sync_reset(&s.sync);
    // Playback reads the header pages again; the decoder refuses header packets and
    // decodeNextFrame passes over them.
    dataSource->seek(0);
}

void OgvVideoClip_Theora::findDuration()
{
    State& s = *state;
    int64_t size = dataSource->getSize();
    int64_t frames = -1;
    // Looks at the last 4 KiB, then the last 8 KiB and so on, rereading the tail until a page
    // gives a frame number. Most of the file is left unread unless it is small.
    for (int window = blockSize; window <= durationWindowLimit; window += blockSize)
    {
        ogg_sync_reset(&s.sync);
        dataSource->seek(size < window ? 0 : size - window);
        char* buffer = ogg_sync_buffer(&s.sync, window);
        int count = buffer != nullptr ? dataSource->read(buffer, window) : 0;
        if (count > 0)
        {
            ogg_sync_wrote(&s.sync, count);
        }
        int result;
        while ((result = ogg_sync_pageout(&s.sync, &s.page)) != 0)
        {
            // A negative result means that bytes were skipped to find a page start, which is
            // normal because a window can begin in the middle of a page.
            if (result < 0 || ogg_page_serialno(&s.page) != s.stream.serialno)
            {
                continue;
            }
            int64_t granule = ogg_page_granulepos(&s.page);
            if (granule >= 0)
            {
                // Frame numbers start at 0, so a last frame numbered 299 means 300 frames. Later
                // pages overwrite earlier ones, and the last one counts.
                frames = th_granule_frame(s.decoder, granule) + 1;
            }
            else if (frames > 0)
            {
                ++frames;
            }
        }
        // Once the window is larger than the file, all of it has been searched and a bigger window
        // would find nothing new.
        if (frames > 0 || size < window)
        {
            break;
        }
    }
    if (frames <= 0 || frames > maxFrameNumber)
    {
        // The duration is left unset; readData fills it in when playback reaches the end of the
        // data.
        ogvLogMessage(name + ": unable to determine file duration!");
        return;
    }
    numFrames.store(static_cast<int>(frames));
    duration.store(static_cast<float>(frames) / fps);
}

// Reads one block and passes on the pages it completes. True says only that bytes arrived, not
// that a packet is ready, so callers loop. False means the data has ended.
bool OgvVideoClip_Theora::readData()
{
    State& s = *state;
    if (readBlock() == 0)
    {
        if (!s.endOfStreamSeen && !s.cutShortLogged)
        {
            s.cutShortLogged = true;
            ogvLogMessage(name + " ended early: the file is cut short, its last frames are missing");
        }
        // Without a frame count found at the file's end, the length is known now: it ends with the last frame. A
        // looping clip learns it before it rewinds too, or its next pass would be timed from 0 on a clock that ran
        // on, and no frame of it would ever be due.
        if (duration.load() < 0.0f && s.lastFrameNumber >= 0 && s.lastFrameNumber < maxFrameNumber)
        {
            // A last frame numbered 89 at 30 fps gives 90 frames and 3 seconds.
            numFrames.store(static_cast<int>(s.lastFrameNumber + 1));
            duration.store(static_cast<float>(s.lastFrameNumber + 1) / fps);
        }
        // A looping clip is not marked as ended here; decodeNextFrame decides whether it rewinds.
        if (!autoRestart.load())
        {
            if (!endOfFile.exchange(true))
            {
                ogvLogMessage(name + " finished playing");
            }
        }
        return false;
    }
    while (ogg_sync_pageout(&s.sync, &s.page) > 0)
    {
        if (ogg_page_serialno(&s.page) == s.stream.serialno)
        {
            s.pageIn();
        }
    }
    return true;
}

// Returns false if the clip has ended or no frame is free, which sends the worker to wait for a
// signal. Reaching the end of the data during the call still returns true, so the worker asks for
// work again at once, which a rewound clip needs.
bool OgvVideoClip_Theora::decodeNextFrame()
{
    State& s = *state;
    if (endOfFile.load() || frameQueue == nullptr)
    {
        return false;
    }
    // From here the frame is reserved: it must either be decoded and marked ready or be given back
    // by clearing inUse.
    OgvVideoFrame* frame = frameQueue->requestEmptyFrame();
    if (frame == nullptr)
    {
        return false;
    }
    bool restart = false;
    ogg_packet packet;
    while (true)
    {
        if (s.nextPacket(packet))
        {
            ogg_int64_t granule = -1;
            int result = th_decode_packetin(s.decoder, &packet, &granule);
            // A duplicate-frame result means that the picture repeats the previous one; it still
            // has its own number and time, so it is output like any other.
            if (result != 0 && result != TH_DUPFRAME)
            {
                continue;
            }
            double endTime = -1.0;
            double length = static_cast<double>(s.info.fps_denominator) / s.info.fps_numerator;
            int64_t number = th_granule_frame(s.decoder, granule);
            if (granule >= 0)
            {
                endTime = static_cast<double>(number + 1) * length;
                // Before a late frame is passed over: the last one decoded gives the length.
                s.lastFrameNumber = number;
            }
            // Late frames are decoded, since later ones build on them, but not converted. At 30
            // fps with the clock at 2 s, frame 50 ends at 1.7 s and is dropped, while frame 48, a
            // multiple of 16, is kept. After a rewind nothing is dropped, because the clock may
            // still be in the previous pass.
            if (endTime < getTimer()->getTime() && !restarted.load() && number % lateFrameKeep != 0)
            {
                continue;
            }
            // In double precision, so that frame n starts at exactly the float nearest n / fps.
            frame->timeToDisplay = static_cast<float>(endTime - length);
            frame->iteration = iteration.load();
            frame->frameNumber = static_cast<int>(number);
            // The count is -1 after a seek and stays there, so a pass begun in mid-file is not
            // taken for a whole pass without frames.
            if (s.framesThisPass >= 0)
            {
                ++s.framesThisPass;
            }
            th_ycbcr_buffer planes;
            // The planes point into the decoder's own memory, so they must be converted before the
            // next packet is decoded.
            th_decode_ycbcr_out(s.decoder, planes);
            OgvConversionParams params;
            params.y = planes[0].data;
            params.cb = planes[1].data;
            params.cr = planes[2].data;
            params.yStride = planes[0].stride;
            params.cbStride = planes[1].stride;
            params.crStride = planes[2].stride;
            // Chroma planes are half as wide except in 4:4:4, and half as high only in 4:2:0: a
            // 640x480 picture in 4:2:0 has chroma planes of 320x240.
            params.chromaShiftX = s.info.pixel_fmt == TH_PF_444 ? 0 : 1;
            params.chromaShiftY = s.info.pixel_fmt == TH_PF_420 ? 1 : 0;
            // decode takes the queue's mutex itself, so it must not be held here.
            frame->decode(params);
            break;
        }
        if (!readData())
        {
            stratum::Mutex::ScopeLock lock(&frameQueue->getMutex());
            // No picture came, so the reserved frame goes back to the queue; otherwise one slot
            // would be lost at each end of the data.
            frame->inUse = false;
            restart = autoRestart.load();
            // A whole pass from the start gave no frame: looping would rewind for ever without showing one.
            if (restart && s.framesThisPass == 0)
            {
                restart = false;
                if (!endOfFile.exchange(true))
                {
                    ogvLogMessage(name + ": no frame decodes, the clip does not loop");
                }
            }
            break;
        }
    }
    if (restart)
    {
        // Raised before any frame of the new pass is decoded, so that those frames carry the new
        // pass number.
        ++iteration;
        rewind();
    }
    return true;
}

// Drops the old reference pictures by building a new decoder. The header data is kept in the
// state, so the headers need not be read again.
void OgvVideoClip_Theora::resetDecoder()
{
    State& s = *state;
    th_decode_free(s.decoder);
    s.decoder = th_decode_alloc(&s.info, s.setup);
}

int64_t OgvVideoClip_Theora::startGranule() const
{
    // Streams before 3.2.1 count granules from 0, later ones from 1.
    const th_info& info = state->info;
    bool old = info.version_major == 3 && info.version_minor == 2 && info.version_subminor == 0;
    return old ? 0 : 1;
}

void OgvVideoClip_Theora::rewind()
{
    State& s = *state;
    resetDecoder();
    // Packets and pages buffered from the old position must go, or they would be decoded ahead of
    // the file's start.
    ogg_stream_reset(&s.stream);
    ogg_sync_reset(&s.sync);
    dataSource->seek(0);
    // Granule 0 would number the first frame of a 3.2.1 stream -1.
    s.setGranule(startGranule());
    s.framesThisPass = 0;
    endOfFile.store(false);
    restarted.store(true);
}

// Bisects the file by byte position for a page that ends shortly before targetFrame. With
// returnKeyFrame it returns the key frame named in that page's granule; otherwise it leaves the
// source positioned to read from there and returns -1.
int64_t OgvVideoClip_Theora::seekPage(int64_t targetFrame, bool returnKeyFrame)
{
    State& s = *state;
    uint64_t low = 0;
    uint64_t high = static_cast<uint64_t>(dataSource->getSize());
    int64_t granule = 0;
    // Frame 0 needs no search; granule stays 0, so the key frame returned is 0 too.
    if (targetFrame == 0)
    {
        dataSource->seek(0);
    }
    else
    {
        bool found = false;
        // The step limit ends the search when no page lies within range of the target.
        for (int step = 0; step < maxSeekSteps && !found; ++step)
        {
            ogg_sync_reset(&s.sync);
            uint64_t middle = high / 2 + low / 2;
            dataSource->seek(static_cast<int64_t>(middle));
            std::memset(&s.page, 0, sizeof(s.page));
            ogg_sync_pageseek(&s.sync, &s.page);
            while (true)
            {
                if (ogg_sync_pageout(&s.sync, &s.page) > 0)
                {
                    // Pages of other streams, and pages on which no packet ends, say nothing about
                    // the position, so reading goes on to the next page.
                    if (ogg_page_serialno(&s.page) != s.stream.serialno || ogg_page_granulepos(&s.page) < 0)
                    {
                        continue;
                    }
                    granule = ogg_page_granulepos(&s.page);
                    int64_t frame = th_granule_frame(s.decoder, granule);
                    // For target 100, pages ending at frames 91 to 99 are accepted. 90 or less
                    // moves the lower bound up, and 100 or more moves the upper bound down.
                    if (frame < targetFrame && targetFrame - frame < 10)
                    {
                        found = true;
                    }
                    else if (targetFrame - 1 > frame)
                    {
                        low = middle;
                    }
                    else
                    {
                        high = middle;
                    }
                    break;
                }
                if (readBlock() == 0)
                {
                    break;
                }
            }
        }
    }
    if (returnKeyFrame)
    {
        // The upper bits of a granule hold the key frame and the lower bits the frames since it.
        // With a shift of 6, granule 4106 is 64 * 64 + 10, and the result is 64.
        return granule >> s.info.keyframe_granule_shift;
    }
    ogg_sync_reset(&s.sync);
    std::memset(&s.page, 0, sizeof(s.page));
    ogg_sync_pageseek(&s.sync, &s.page);
    if (targetFrame != 0)
    {
        // The search has read ahead, so the source is set back. The step that finds a page moves
        // neither bound, so this is its middle again, or one byte further through rounding.
        dataSource->seek(static_cast<int64_t>((low + high) / 2));
    }
    return -1;
}

// Searches twice: once near the target to learn which key frame it depends on, then for a page
// before that key frame. From there it decodes forward without output, so that the reference
// pictures are in place when decodeNextFrame takes over.
void OgvVideoClip_Theora::doSeek()
{
    State& s = *state;
    int target = seekFrame.load();
    if (target < 0)
    {
        return;
    }
    // The clock was set by the main thread's seek and holds while seekFrame is pending; it is not touched here.
    s.framesThisPass = -1;
    // Frames decoded before the seek say nothing of where the data ends.
    s.lastFrameNumber = -1;
    // Must be cleared, as decodeNextFrame does nothing for a clip at its end.
    endOfFile.store(false);
    restarted.store(false);
    // The queued frames belong to the old position and must not be shown after the seek.
    frameQueue->clear();
    iteration.store(0);
    playbackIteration.store(0);
    ogg_stream_reset(&s.stream);
    resetDecoder();
    int64_t keyFrame = seekPage(target, true);
    seekPage(keyFrame - 1 <= 0 ? 0 : keyFrame - 1, false);
    bool granuleKnown = false;
    // At the start of the file the position is known. Elsewhere it is taken from the first packet
    // that carries a granule.
    if (keyFrame <= 1)
    {
        s.setGranule(startGranule());
        granuleKnown = true;
    }
    if (target != 0)
    {
        ogg_packet packet;
        while (true)
        {
            if (!s.nextPacket(packet))
            {
                if (!readData())
                {
                    // The data ends before the target (a cut-off file, or a frame count the file does not hold):
                    // the seek is given up rather than retried for ever, and the clip stays at its end.
                    ogvLogMessage(name + " [seek]: fineseeking failed, _readData failed!");
                    break;
                }
                continue;
            }
            if (!granuleKnown)
            {
                // Ogg gives a granule only to the last packet that ends on a page, so the packets
                // before it cannot be numbered and are passed over.
                if (packet.granulepos < 0)
                {
                    continue;
                }
                s.setGranule(packet.granulepos);
                granuleKnown = true;
            }
            ogg_int64_t granule = -1;
            int result = th_decode_packetin(s.decoder, &packet, &granule);
            if (result != 0 && result != TH_DUPFRAME)
            {
                continue;
            }
            // For target 100 this stops at the first frame numbered 99 or more, and the next
            // packet is left for decodeNextFrame.
            if (th_granule_frame(s.decoder, granule) >= target - 1)
            {
                break;
            }
        }
    }
    // A newer seek asked for meanwhile stays pending.
    seekFrame.compare_exchange_strong(target, -1);
}
