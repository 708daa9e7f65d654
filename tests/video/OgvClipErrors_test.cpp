// Damaged and hostile input: a clear error, or the frames that decode, and never a crash or a hang.
#include "tests/video/VideoTestSupport.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <ogg/ogg.h>

#include <gtest/gtest.h>

namespace
{

using tarn::test::Bytes;

const Bytes& validClip()
{
    static const Bytes bytes = [] {
        tarn::test::ClipSpec spec;
        // Big enough for its frames to fill several pages.
        spec.width = 160;
        spec.height = 120;
        spec.frames = 40;
        spec.keyFrameInterval = 16;
        return tarn::test::encodeClip(spec);
    }();
    return bytes;
}

// An Ogg file whose only stream is not Theora.
Bytes otherStream()
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, 5);
    Bytes out;
    unsigned char data[] = "\x01vorbis and some more bytes";
    for (int i = 0; i < 3; ++i)
    {
        ogg_packet packet{data, sizeof(data), i == 0, 0, 0, i};
        ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) > 0)
        {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    }
    ogg_stream_clear(&stream);
    return out;
}

Bytes keepPages(const Bytes& bytes, int count)
{
    return tarn::test::editPages(bytes, [count](int index, Bytes&, Bytes&) { return index < count; });
}

// Decodes everything the clip gives, as a worker would; the frame numbers in decode order.
std::vector<int> drain(OgvVideoClip& clip)
{
    std::vector<int> numbers;
    for (int step = 0; step < 10000 && !clip.isEndOfFile(); ++step)
    {
        clip.decodeNextFrame();
        if (OgvVideoFrame* frame = clip.getNextFrame())
        {
            numbers.push_back(frame->frameNumber);
            clip.popFrame();
        }
        clip.update(0.04f);
    }
    EXPECT_TRUE(clip.isEndOfFile()) << "decoding did not end";
    while (OgvVideoFrame* frame = clip.getNextFrame())
    {
        numbers.push_back(frame->frameNumber);
        clip.popFrame();
        if (numbers.size() > 10000)
        {
            break;
        }
    }
    return numbers;
}

TEST(OgvClipErrors, UnusableFilesAreRefusedWithTheirCause)
{
    tarn::test::ClipSpec wide;
    wide.width = 16400;
    wide.height = 16;
    wide.frames = 1;
    Bytes damagedSetup = tarn::test::editPages(validClip(), [](int index, Bytes&, Bytes& body) {
        if (index == 1)
        {
            // The comment header survives; the set-up header behind it is overwritten.
            for (size_t i = body.size() / 2; i < body.size(); ++i)
            {
                body[i] = static_cast<unsigned char>(i * 37);
            }
        }
        return true;
    });
    const struct
    {
        const char* label;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "No Theora video stream found in: MEM:bad.ogv"},
        {"not Ogg", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'v', 'i', 'd', 'e', 'o'},
         "No Theora video stream found in: MEM:bad.ogv"},
        {"another stream only", otherStream(), "No Theora video stream found in: MEM:bad.ogv"},
        {"headers cut off", keepPages(validClip(), 1), "End of file found prematurely"},
        {"damaged set-up header", damagedSetup, "Error parsing Theora stream headers."},
        {"too wide", tarn::test::encodeClip(wide), "Invalid video size 16400x16 in: MEM:bad.ogv"},
    };
    for (const auto& c : cases)
    {
        try
        {
            tarn::test::loadClip(c.bytes, TH_RGBA, 2, "bad.ogv");
            ADD_FAILURE() << c.label << ": no exception";
        }
        catch (const _OgvGenericException& e)
        {
            EXPECT_EQ(e.getMessage(), c.message) << c.label;
            EXPECT_EQ(e.getErrorText().find("[Theora/OgvVideoClip_Theora.cpp:"), 0u) << e.getErrorText();
        }
    }
}

TEST(OgvClipErrors, DamagedDataGivesTheFramesThatDecode)
{
    Bytes garbageAfterHeaders = keepPages(validClip(), 2);
    for (int i = 0; i < 5000; ++i)
    {
        garbageAfterHeaders.push_back(static_cast<unsigned char>((i * 7919) >> 3));
    }
    Bytes hugeLength = tarn::test::editPages(validClip(), [](int index, Bytes& header, Bytes&) {
        if (index > 2)
        {
            tarn::test::setGranule(header, INT64_MAX - index);
        }
        return true;
    });
    // The file cut inside its frame data, tenths of the way from the headers to the end.
    size_t headers = keepPages(validClip(), 2).size();
    auto cutFrames = [&](double tenths) {
        return Bytes(validClip().begin(),
                     validClip().begin() + headers + static_cast<size_t>((validClip().size() - headers) * tenths / 10));
    };
    const struct
    {
        const char* label;
        Bytes bytes;
        size_t minFrames;
    } cases[] = {
        {"garbage after the headers", garbageAfterHeaders, 0},
        {"huge claimed length", hugeLength, 1},
        {"cut at 30 % of the frames", cutFrames(3), 1},
        {"cut at 75 % of the frames", cutFrames(7.5), 5},
        {"cut one byte short", Bytes(validClip().begin(), validClip().end() - 1), 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::unique_ptr<OgvVideoClip_Theora> clip;
        try
        {
            clip = tarn::test::loadClip(c.bytes, TH_RGB, 4, "damaged.ogv");
        }
        catch (const _OgvGenericException& e)
        {
            FAIL() << e.getErrorText();
        }
        std::vector<int> numbers = drain(*clip);
        EXPECT_GE(numbers.size(), c.minFrames);
        EXPECT_LE(numbers.size(), 40u);
        EXPECT_TRUE(clip->isDone());
        // A seek into the damage ends too, and the clip still plays from the start afterwards.
        clip->seek(1.0f);
        clip->doSeek();
        EXPECT_EQ(clip->getSeekFrame(), -1);
        clip->seek(0.0f);
        clip->doSeek();
        clip->decodeNextFrame();
        if (c.minFrames > 0)
        {
            ASSERT_NE(clip->getNextFrame(), nullptr);
            EXPECT_EQ(clip->getNextFrame()->frameNumber, 0);
        }
    }
}

} // namespace
