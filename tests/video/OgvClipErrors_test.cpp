// Damaged and hostile input: a clear error, or the frames that decode, and never a crash or a hang.
#include "host/sys/Clock.h"
#include "tests/video/VideoTestSupport.h"
#include "video/OgvException.h"
#include "video/OgvFrameQueue.h"
#include "video/OgvTimer.h"
#include "video/OgvVideoFrame.h"
#include "video/Theora/OgvVideoClip_Theora.h"

#include <ogg/ogg.h>

#include <gtest/gtest.h>

#include <cstring>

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

// The valid clip with another frame rate in its header.
Bytes rate(uint32_t numerator, uint32_t denominator)
{
    return tarn::test::editIdentification(validClip(), [&](Bytes& packet) {
        tarn::test::putBigEndian(packet, 22, 4, numerator);
        tarn::test::putBigEndian(packet, 26, 4, denominator);
    });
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
        {"too wide", tarn::test::encodeClip(wide), "Invalid video size 16400x16 in: MEM:bad.ogv (the largest side is 16384)"},
        {"4.29e9 frames a second", rate(0xFFFFFFFFu, 1),
         "Invalid frame rate 4294967295/1 in: MEM:bad.ogv (1 to 1000 frames per second are played)"},
        {"a frame every two seconds", rate(1, 2),
         "Invalid frame rate 1/2 in: MEM:bad.ogv (1 to 1000 frames per second are played)"},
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

// A header claiming 16384 x 16384: 512 MiB a frame in an alpha layout, refused before the decoder or any frame
// buffer is allocated.
TEST(OgvClipErrors, AHugeFrameIsRefusedBeforeAnyPictureMemoryIsAsked)
{
    Bytes huge = tarn::test::editIdentification(validClip(), [](Bytes& packet) {
        tarn::test::putBigEndian(packet, 10, 2, 1024);
        tarn::test::putBigEndian(packet, 12, 2, 1024);
        tarn::test::putBigEndian(packet, 14, 3, 16384);
        tarn::test::putBigEndian(packet, 17, 3, 16384);
        packet[20] = 0;
        packet[21] = 0;
    });
    int64_t before = OgvVideoFrame::getBytesAsked();
    auto data = std::make_unique<unsigned char[]>(huge.size());
    std::memcpy(data.get(), huge.data(), huge.size());
    OgvVideoClip_Theora clip(std::make_unique<OgvMemoryFileDataSource>(std::move(data), huge.size(), "huge.ogv"),
                             TH_RGBA, 16, false);
    try
    {
        clip.load();
        ADD_FAILURE() << "no exception";
    }
    catch (const _OgvGenericException& e)
    {
        EXPECT_EQ(e.getMessage(), "Video too large: 16384x16384 in: MEM:huge.ogv needs 512 MiB a frame, the frame ring "
                                  "may use 256 MiB");
    }
    EXPECT_EQ(clip.getFrameQueue(), nullptr);
    EXPECT_EQ(OgvVideoFrame::getBytesAsked(), before);
}

// A clip cut inside its frames plays what it has and says once that it ended early, also while looping.
TEST(OgvClipErrors, AClipCutShortPlaysWhatItHasAndSaysSoOnce)
{
    tarn::test::LogCapture log;
    size_t headers = keepPages(validClip(), 2).size();
    Bytes cut(validClip().begin(), validClip().begin() + headers + (validClip().size() - headers) / 2);
    auto clip = tarn::test::loadClip(cut, TH_GREY, 4, "cut.ogv");
    clip->setAutoRestart(true);
    std::vector<int> numbers;
    for (int step = 0; step < 400 && clip->getIteration() < 3; ++step)
    {
        clip->decodeNextFrame();
        if (OgvVideoFrame* frame = clip->getNextFrame())
        {
            numbers.push_back(frame->frameNumber);
            clip->popFrame();
        }
        clip->update(0.04f);
    }
    EXPECT_GE(clip->getIteration(), 3);
    EXPECT_GT(numbers.size(), 10u);
    int told = 0;
    for (const auto& line : log.lines())
    {
        told += line == "MEM:cut.ogv ended early: the file is cut short, its last frames are missing" ? 1 : 0;
    }
    EXPECT_EQ(told, 1);

    tarn::test::LogCapture whole;
    auto complete = tarn::test::loadClip(validClip(), TH_GREY, 4, "whole.ogv");
    EXPECT_FALSE(drain(*complete).empty());
    EXPECT_FALSE(whole.contains("ended early"));
}

// Looping a clip whose frames all fail to decode stops instead of rewinding for ever.
TEST(OgvClipErrors, ALoopingClipWithoutFramesStops)
{
    tarn::test::LogCapture log;
    auto clip = tarn::test::loadClip(keepPages(validClip(), 2), TH_GREY, 4, "empty.ogv");
    clip->setAutoRestart(true);
    for (int i = 0; i < 5 && !clip->isEndOfFile(); ++i)
    {
        clip->decodeNextFrame();
    }
    EXPECT_TRUE(clip->isEndOfFile());
    EXPECT_LE(clip->getIteration(), 1);
    EXPECT_TRUE(log.contains("MEM:empty.ogv: no frame decodes, the clip does not loop"));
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

// Waiting for a clip's first frames ends once the decoder is at the end of the data: a clip shorter than the
// wait's target and one whose frames do not decode are not waited for until the timeout. A clip with more to come
// is waited for up to the timeout, counted in whole milliseconds.
TEST(OgvClipErrors, TheWaitForTheFirstFramesEndsWithTheClip)
{
    host::sys::ManualClock clock;
    host::sys::setClock(&clock);
    tarn::test::ClipSpec spec;
    spec.frames = 3;
    const struct
    {
        const char* label;
        Bytes bytes;
        int ready;
    } cases[] = {
        {"three frames", tarn::test::encodeClip(spec), 3},
        {"no frame decodes", keepPages(validClip(), 2), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto clip = tarn::test::loadClip(c.bytes, TH_GREY, 8, "short.ogv");
        for (int i = 0; i < 20 && !clip->isEndOfFile(); ++i)
        {
            clip->decodeNextFrame();
        }
        ASSERT_TRUE(clip->isEndOfFile());
        const int sleeps = clock.sleepCount();
        EXPECT_FLOAT_EQ(clip->waitForCache(0.5f, 5.0f), static_cast<float>(c.ready) / 8.0f);
        EXPECT_EQ(clock.sleepCount(), sleeps) << "no wait at all";
        EXPECT_FALSE(clip->getTimer()->isPaused());
    }
    auto longer = tarn::test::loadClip(validClip(), TH_GREY, 8);
    longer->decodeNextFrame();
    const double slept = clock.sleptMilliseconds();
    EXPECT_FLOAT_EQ(longer->waitForCache(0.5f, 3.0f), 1.0f / 8.0f);
    EXPECT_EQ(clock.sleptMilliseconds() - slept, 3000.0);
    host::sys::setClock(nullptr);
}

} // namespace
