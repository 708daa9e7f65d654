/*
 * Samples frames from functions, encodes them with libtheora and packs the packets into Ogg pages
 * in one memory buffer. encodeClip sends the header packets first, then fills three planes per
 * frame, hands them to the encoder and moves its packets through the Ogg stream into the output.
 * The planes have the coded size, so samplers are also called for coordinates beyond the picture.
 */
#include "video/tools/OgvClipEncoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <stdexcept>

namespace ogvtools
{

namespace
{

using Bytes = std::vector<unsigned char>;

void appendPage(Bytes& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// The smallest shift whose power of two reaches the interval: 64 gives 6, 48 also gives 6, and 1
// or less gives 0.
int shiftOf(int interval)
{
    int shift = 0;
    while ((1 << shift) < interval)
    {
        ++shift;
    }
    return shift;
}

// Rows are packed without padding, so the stride is w. A sample keeps its low 8 bits and is not
// clamped: 256 would be stored as 0.
void fillPlane(Bytes& plane, int w, int h, int i, const std::function<int(int, int, int)>& sample)
{
    for (int row = 0; row < h; ++row)
    {
        for (int x = 0; x < w; ++x)
        {
            plane[static_cast<size_t>(row) * w + x] = static_cast<unsigned char>(sample(x, row, i));
        }
    }
}

} // namespace

// Stays within 16 ... 215 for coordinates from 0 up; a step of 5 per frame repeats the pattern
// after 40 frames.
int movingLuma(int x, int y, int i)
{
    return 16 + ((x * 3 + y * 2 + i * 5) % 200);
}

int movingCb(int x, int, int i)
{
    return 64 + (x * 4 + i) % 128;
}

int movingCr(int, int y, int i)
{
    return 64 + (y * 4 + i * 3) % 128;
}

std::vector<unsigned char> encodeClip(const ClipSpec& spec)
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 macroblocks; 50 becomes 64, while 64 stays.
    info.frame_width = (spec.width + 15) & ~15;
    info.frame_height = (spec.height + 15) & ~15;
    info.pic_width = spec.width;
    info.pic_height = spec.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = spec.pixelFormat == 444 ? TH_PF_444 : spec.pixelFormat == 422 ? TH_PF_422 : TH_PF_420;
    info.fps_numerator = spec.fpsNumerator;
    info.fps_denominator = spec.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.quality = spec.quality;
    // The low bits of a granule position count the frames since the last key frame, so the shift
    // must leave room for the whole interval.
    info.keyframe_granule_shift = shiftOf(spec.keyFrameInterval);
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (encoder == nullptr)
    {
        th_info_clear(&info);
        throw std::runtime_error("th_encode_alloc refused the clip");
    }
    ogg_uint32_t interval = static_cast<ogg_uint32_t>(spec.keyFrameInterval);
    th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7461726e);
    th_comment comment;
    th_comment_init(&comment);
    Bytes out;
    ogg_packet packet;
    ogg_page page;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        ogg_stream_packetin(&stream, &packet);
        // The identification header alone on the first page, as readers expect.
        if (first)
        {
            while (ogg_stream_flush(&stream, &page) > 0)
            {
                appendPage(out, page);
            }
            first = false;
        }
    }
    // The remaining headers must end their page here, since the first frame has to begin on a
    // fresh one.
    while (ogg_stream_flush(&stream, &page) > 0)
    {
        appendPage(out, page);
    }
    int w = static_cast<int>(info.frame_width);
    int h = static_cast<int>(info.frame_height);
    // For a 64 x 48 frame the chroma planes are 32 x 24 in 420, 32 x 48 in 422 and 64 x 48 in 444.
    int cw = info.pixel_fmt == TH_PF_444 ? w : w / 2;
    int ch = info.pixel_fmt == TH_PF_420 ? h / 2 : h;
    Bytes y(static_cast<size_t>(w) * h), cb(static_cast<size_t>(cw) * ch), cr(cb.size());
    for (int i = 0; i < spec.frames; ++i)
    {
        fillPlane(y, w, h, i, spec.luma ? spec.luma : movingLuma);
        fillPlane(cb, cw, ch, i, spec.cb ? spec.cb : movingCb);
        fillPlane(cr, cw, ch, i, spec.cr ? spec.cr : movingCr);
        th_ycbcr_buffer planes;
        planes[0] = {w, h, w, y.data()};
        planes[1] = {cw, ch, cw, cb.data()};
        planes[2] = {cw, ch, cw, cr.data()};
        th_encode_ycbcr_in(encoder, planes);
        bool last = i == spec.frames - 1;
        // The encoder is drained before the next frame goes in; the flag on the last frame marks
        // the end of the stream.
        while (th_encode_packetout(encoder, last ? 1 : 0, &packet) > 0)
        {
            ogg_stream_packetin(&stream, &packet);
        }
        while (ogg_stream_pageout(&stream, &page) > 0)
        {
            appendPage(out, page);
        }
    }
    // pageout holds back a partly filled page, so the tail of the clip needs this flush.
    while (ogg_stream_flush(&stream, &page) > 0)
    {
        appendPage(out, page);
    }
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    th_encode_free(encoder);
    return out;
}

} // namespace ogvtools
