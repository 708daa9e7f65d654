// Sources: WAV parsing (including malformed files), Ogg Vorbis decoding, memory copies and FLAC stand-ins.
#include "VoxTestSupport.h"

#include "audio/FLAC_Source.h"
#include "audio/OGG_Source.h"
#include "audio/WAV_Source.h"
#include "base/hstream.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace voxtest;

namespace
{
// Copies from the first byte up to the stream's size and ignores the current position, so the
// result is the same before and after seeks.
Bytes streamBytes(stratum::Stream& stream)
{
    return Bytes(stream.data(), stream.data() + stream.streamSize());
}

// Reads a source in chunks the way a streaming buffer does, advancing past each chunk.
Bytes readInChunks(vox::Source& source, int chunk)
{
    stratum::Stream stream(16);
    int got = 0;
    // A chunk is written at the stream's position, and the position is left at the chunk's start.
    // Without the seek by the returned count, each chunk would overwrite the one before. Zero ends
    // the loop, as would a negative count.
    while ((got = source.loadChunk(stream, chunk)) > 0)
    {
        stream.seek(got, stratum::StreamBase::CURRENT);
    }
    return streamBytes(stream);
}

// Adds nothing to the fixture. It only gives these tests a suite name of their own, with the
// temporary folder and captured log of VoxTest.
class SourceTest : public VoxTest
{
};
} // namespace

TEST_F(SourceTest, WavWithAListChunkBeforeTheData)
{
    std::vector<int16_t> samples = ramp(4410 * 2);
    // The 26 bytes of the LIST chunk are not samples, so the reader has to step over them by their
    // size to reach the data chunk.
    write("a.wav", riff({chunk("fmt ", pcmFormat(2, 44100, 16)), chunk("LIST", Bytes(26, 'x')),
                         chunk("data", samplesToBytes(samples))}));
    vox::WAV_Source source("a.wav", 0, 0);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(2, source.getChannels());
    EXPECT_EQ(44100, source.getSamplingRate());
    EXPECT_EQ(16, source.getBitsPerSample());
    // Sizes are in bytes: 4410 frames of two 16-bit channels take 4 bytes each, 17640 in all,
    // which is 0.1 s at 44100 frames per second.
    EXPECT_EQ(4410 * 4, source.getSize());
    EXPECT_FLOAT_EQ(0.1f, source.getDuration());
    stratum::Stream stream(16);
    ASSERT_TRUE(source.load(stream));
    // load() must leave the position at the start, so that a caller can read the samples without
    // seeking back.
    EXPECT_EQ(0, stream.streamPosition());
    EXPECT_EQ(samplesToBytes(samples), streamBytes(stream));
}

TEST_F(SourceTest, WavSkipsThePadByteAfterAnOddChunk)
{
    // An odd-sized chunk before the format and the data: without the pad byte the reader would lose step.
    std::vector<int16_t> samples = ramp(100);
    // The size fields say 7 and 3, but 8 and 4 bytes follow because chunk() pads them. A reader
    // that skipped only 7 would take the pad byte as the first letter of the next id.
    write("odd.wav", riff({chunk("junk", Bytes(7, 0x55)), chunk("fmt ", pcmFormat(1, 22050, 16)),
                           chunk("note", Bytes(3, 'n')), chunk("data", samplesToBytes(samples))}));
    vox::WAV_Source source("odd.wav", 0, 0);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(1, source.getChannels());
    EXPECT_EQ(22050, source.getSamplingRate());
    EXPECT_EQ(200, source.getSize());
    stratum::Stream stream(16);
    ASSERT_TRUE(source.load(stream));
    EXPECT_EQ(samplesToBytes(samples), streamBytes(stream));
}

TEST_F(SourceTest, MalformedWavFilesAreRefusedWithAClearError)
{
    // Each case must fail in open(), leave the source closed and log exactly one expected text.
    // This one has plain PCM values and differs only in its length, 18 bytes instead of 16.
    Bytes fmt18 = pcmFormat(2, 44100, 16);
    fmt18.push_back(0);
    fmt18.push_back(0);
    Bytes floatFormat = pcmFormat(2, 44100, 32);
    // Byte 0 is the low byte of the little-endian format tag. Tag 1 is integer PCM and 3 is
    // floating point.
    floatFormat[0] = 3;
    Bytes noChannels = pcmFormat(0, 44100, 16);
    // A bare chunk header with nothing behind it. Its little-endian size is 0xFFFFFFF0, which is
    // -16 when read as a signed 32-bit number.
    Bytes negative = {'d', 'a', 't', 'a', 0xF0, 0xFF, 0xFF, 0xFF};
    // Rates whose frame rate (rate x bits x channels / 8) leaves a 32-bit int.
    auto withRate = [](int channels, uint32_t rate, int bits)
    {
        // pcmFormat() multiplies its arguments as int, which these extreme values would overflow.
        // The header is therefore built from harmless values and then patched at offset 2
        // (channels), 4 (rate) and 14 (bits). The derived fields at offsets 8 and 12 keep the
        // values for 8000 Hz mono.
        Bytes format = pcmFormat(1, 8000, 16);
        const auto put = [&format](int at, uint32_t value, int bytes)
        {
            for (int i = 0; i < bytes; ++i)
            {
                format[at + i] = static_cast<unsigned char>(value >> (8 * i));
            }
        };
        put(2, static_cast<uint32_t>(channels), 2);
        put(4, rate, 4);
        put(14, static_cast<uint32_t>(bits), 2);
        return format;
    };
    struct Case
    {
        const char* name;
        Bytes file;
        const char* error;
    };
    // Worked frame rates in bytes: productoverflow gives 0x7FFFFFFF x 16 x 2 / 8, about 8.6
    // billion. The case rateabove2g gives 2147483648, just one more than a signed 32-bit int
    // holds. In everyfieldatmost the product before the division is about 1.8e19, which is beyond
    // even a signed 64-bit number.
    const Case cases[] = {
        {"fmt18", riff({chunk("fmt ", fmt18), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: unsupported format (only 16-byte integer PCM headers): fmt18.wav"},
        {"float", riff({chunk("fmt ", floatFormat), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: unsupported format (only 16-byte integer PCM headers): float.wav"},
        {"noformat", riff({chunk("data", Bytes(64, 1))}), "ERROR: WAV: no format chunk: noformat.wav"},
        {"zerochannels", riff({chunk("fmt ", noChannels), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: invalid format chunk: zerochannels.wav"},
        {"negative", riff({chunk("fmt ", pcmFormat(1, 8000, 16)), negative}),
         "ERROR: WAV: corrupt chunk size: negative.wav"},
        {"garbage", Bytes(40, 0xAB), "ERROR: WAV: corrupt chunk size: garbage.wav"},
        {"empty", Bytes(), "ERROR: WAV: no format chunk: empty.wav"},
        {"productoverflow", riff({chunk("fmt ", withRate(2, 0x7FFFFFFF, 16)), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: invalid format chunk: productoverflow.wav"},
        {"rateabove2g", riff({chunk("fmt ", withRate(1, 0x80000000u, 8)), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: invalid format chunk: rateabove2g.wav"},
        {"widestframe", riff({chunk("fmt ", withRate(65535, 48000, 65535)), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: invalid format chunk: widestframe.wav"},
        {"everyfieldatmost", riff({chunk("fmt ", withRate(65535, 0xFFFFFFFFu, 65535)), chunk("data", Bytes(8, 0))}),
         "ERROR: WAV: invalid format chunk: everyfieldatmost.wav"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A capture for each case, so that the last line printed on a failure belongs to this case
        // and not to an earlier one.
        LogCapture capture;
        // The expected errors end with the file name, so the name built here must match the one
        // spelled out in the table.
        std::string name = std::string(c.name) + ".wav";
        write(name, c.file);
        vox::WAV_Source source(name.c_str(), 0, 0);
        EXPECT_FALSE(source.open());
        EXPECT_FALSE(source.isOpen());
        // The last logged line is shown when the check fails. The test for empty is needed because
        // back() on an empty vector is undefined.
        EXPECT_TRUE(capture.contains(c.error)) << (capture.lines().empty() ? "" : capture.lines().back());
    }
}

TEST_F(SourceTest, TruncatedWavPlaysWhatIsThereAndSaysSo)
{
    // wav() puts the data chunk last, so cutting the end removes only samples. The chunk header
    // still says 2000 bytes while 1500 are left, which are the first 750 samples of the same ramp.
    Bytes file = wav(1, 8000, ramp(1000));
    // 250 samples are missing. Erased, not resized: g++ 12 at -O1 takes resize's growing path for a huge memset
    // (-Wstringop-overflow).
    file.erase(file.end() - 500, file.end());
    write("cut.wav", file);
    vox::WAV_Source source("cut.wav", 0, 0);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(1500, source.getSize());
    EXPECT_TRUE(log->contains("ERROR: WAV: data chunk is truncated, playing what is there: cut.wav"));
    stratum::Stream stream(16);
    ASSERT_TRUE(source.load(stream));
    EXPECT_EQ(samplesToBytes(ramp(750)), streamBytes(stream));
}

TEST_F(SourceTest, WavChunksStopAtTheEndOfTheSamplesAndRewind)
{
    std::vector<int16_t> samples = ramp(3000);
    // The chunk after the data is the trap here: a reader that ran on to the end of the file would
    // return its 'z' bytes as sound.
    write("c.wav", riff({chunk("fmt ", pcmFormat(2, 44100, 16)), chunk("data", samplesToBytes(samples)),
                         chunk("LIST", Bytes(100, 'z'))}));
    vox::WAV_Source source("c.wav", 0, 5);
    ASSERT_TRUE(source.open());
    // The 6000 bytes of samples do not divide evenly: five chunks of 1024 leave 880 for the last
    // one.
    EXPECT_EQ(samplesToBytes(samples), readInChunks(source, 1024));
    // The loop above has read to the end, so only a working rewind can make the next call return
    // data again, and it must be the first 1024 bytes.
    source.rewind();
    stratum::Stream stream(16);
    EXPECT_EQ(1024, source.loadChunk(stream, 1024));
    EXPECT_EQ(0, stream.streamPosition());
    const Bytes all = samplesToBytes(samples);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 1024), streamBytes(stream));
}

TEST_F(SourceTest, MissingFileAndDecodingUnopenedAreErrors)
{
    vox::WAV_Source source("nothing.wav", 0, 0);
    EXPECT_FALSE(source.open());
    EXPECT_TRUE(log->contains("ERROR: Unable to open: nothing.wav"));
    stratum::Stream stream(16);
    // Both ways of reading are tried on a source that never opened. load() returns false, while
    // loadChunk() returns 0, the same value as at the end of the samples, and leaves the stream
    // empty.
    EXPECT_FALSE(source.load(stream));
    EXPECT_TRUE(log->contains("ERROR: File not open: nothing.wav"));
    EXPECT_EQ(0, source.loadChunk(stream, 100));
    EXPECT_EQ(0, stream.streamSize());
}

TEST_F(SourceTest, MemoryCopyOutlivesTheFile)
{
    write("m.wav", wav(1, 8000, ramp(64)));
    // The second argument is 1 here and 0 in the other tests. It makes the source keep the file's
    // bytes in memory.
    vox::WAV_Source source("m.wav", 1, 0);
    ASSERT_TRUE(source.open());
    // The order matters: the first open has to happen while the file exists. After the close and
    // the removal, the second open can succeed only from the bytes that were kept.
    source.close();
    remove("m.wav");
    ASSERT_TRUE(source.open());
    stratum::Stream stream(16);
    ASSERT_TRUE(source.load(stream));
    EXPECT_EQ(samplesToBytes(ramp(64)), streamBytes(stream));
}

TEST_F(SourceTest, MonoOggOfTwoSeconds)
{
    write("tone.ogg", ogg(1, 22050, 44100));
    vox::OGG_Source source("tone.ogg", 0, 0);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(1, source.getChannels());
    EXPECT_EQ(22050, source.getSamplingRate());
    EXPECT_EQ(16, source.getBitsPerSample());
    // Two seconds of 22050 samples with 2 bytes each, 88200 bytes.
    EXPECT_EQ(2 * 22050 * 2, source.getSize());
    EXPECT_FLOAT_EQ(2.0f, source.getDuration());
    stratum::Stream stream(16);
    ASSERT_TRUE(source.load(stream));
    ASSERT_EQ(source.getSize(), stream.streamSize());
    // A 0.5 sine: the decoded peak is near half of full scale.
    int peak = 0;
    // The bound i + 1 keeps the two-byte copy inside the stream even if its length were odd.
    for (int64_t i = 0; i + 1 < stream.streamSize(); i += 2)
    {
        int16_t sample;
        std::memcpy(&sample, stream.data() + i, 2);
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    // Half of 32768 is 16384. Vorbis is lossy, so the peak is only required to be within 2000 of
    // it.
    EXPECT_NEAR(16384, peak, 2000);
}

TEST_F(SourceTest, OggChunksAreConsecutiveEndWithZeroAndRewind)
{
    write("s.ogg", ogg(2, 44100, 30000));
    // The reference is a second decoding of the same file and not the encoder's input, since lossy
    // coding does not give back the exact samples. The 30000 stereo frames make 120000 bytes, more
    // than three chunks of 0x8000.
    vox::OGG_Source whole("s.ogg", 0, 0);
    ASSERT_TRUE(whole.open());
    stratum::Stream all(16);
    ASSERT_TRUE(whole.load(all));

    vox::OGG_Source source("s.ogg", 0, 5);
    ASSERT_TRUE(source.open());
    Bytes chunked = readInChunks(source, 0x8000);
    EXPECT_EQ(streamBytes(all), chunked);
    stratum::Stream after(16);
    // Asking again after the end must keep returning 0, with nothing added to the stream. That is
    // why the same stream can take the first chunk after the rewind.
    EXPECT_EQ(0, source.loadChunk(after, 0x8000));
    source.rewind();
    EXPECT_EQ(0x8000, source.loadChunk(after, 0x8000));
    EXPECT_EQ(Bytes(chunked.begin(), chunked.begin() + 0x8000), streamBytes(after));
}

TEST_F(SourceTest, CorruptAndTruncatedOgg)
{
    Bytes good = ogg(1, 22050, 22050);
    Bytes corrupt = good;
    // Overwrites the four letters "OggS" that start every Ogg page, so the first page can't be
    // recognised.
    std::memcpy(corrupt.data(), "Junk", 4);
    write("corrupt.ogg", corrupt);
    vox::OGG_Source bad("corrupt.ogg", 0, 0);
    EXPECT_FALSE(bad.open());
    EXPECT_TRUE(log->contains("ERROR: OGG: error reading data!"));

    Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    write("cut.ogg", cut);
    vox::OGG_Source truncated("cut.ogg", 0, 0);
    // Half a file may be opened or refused, and the test accepts both. What it requires of an
    // opened one is that the reported size and the loaded bytes agree.
    if (truncated.open())
    {
        // Whatever length the decoder reports, loading fills exactly that much and never overruns.
        stratum::Stream stream(16);
        EXPECT_TRUE(truncated.load(stream));
        EXPECT_EQ(truncated.getSize(), stream.streamSize());
        EXPECT_LT(truncated.getSize(), 22050 * 2);
    }
    else
    {
        EXPECT_TRUE(log->contains("ERROR: OGG: error reading data!"));
    }
}

TEST_F(SourceTest, OggLengthClaimsBeyondTheFileAreRefused)
{
    struct Case
    {
        const char* name;
        int64_t claim;
    };
    const Case cases[] = {
        // About 2 GB of samples: once reserved and zero-filled in full.
        {"twogigabytes", 500000000},
        // Overflowed the 64-bit byte count before the size check.
        {"overflow", int64_t(1) << 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The sound underneath is a real second of stereo. Only the end position on the last page
        // is false, so the refusal must come from comparing the claim with the file's size.
        const Bytes forged = oggClaiming(2, 22050, 22050, c.claim);
        const std::string name = std::string(c.name) + ".ogg";
        write(name, forged);
        vox::OGG_Source source(name.c_str(), 0, 0);
        EXPECT_FALSE(source.open());
        EXPECT_FALSE(source.isOpen());
        EXPECT_TRUE(log->contains("ERROR: OGG: claims " + std::to_string(c.claim) + " samples, more than a file of " +
                                  std::to_string(forged.size()) + " bytes holds: " + name))
            << (log->lines().empty() ? "" : log->lines().back());
    }
}

TEST_F(SourceTest, OggLoadHoldsWhatDecodesNotWhatTheLastPageClaims)
{
    // Four times the real length: possible for the file's size, so it opens, but only the real samples load.
    write("long.ogg", oggClaiming(1, 22050, 22050, 4 * 22050));
    vox::OGG_Source source("long.ogg", 0, 0);
    ASSERT_TRUE(source.open());
    // Before loading, the source has only the claim to go by: 88200 samples of 2 bytes, 176400
    // bytes.
    EXPECT_EQ(4 * 22050 * 2, source.getSize());
    stratum::Stream stream(16);
    ASSERT_TRUE(source.load(stream));
    EXPECT_EQ(0, stream.streamPosition());
    // Without a true end on the last page nothing trims the final block: up to one long block (2048
    // samples) more than was encoded decodes.
    EXPECT_LT(stream.streamSize(), (22050 + 2048) * 2);
    // Together with the bound above, this allows from 44100 up to but not including 48196 bytes.
    EXPECT_GE(stream.streamSize(), 22050 * 2);
    // load() has replaced the claimed size with the decoded one, so getSize() gives a different
    // answer than before the load.
    EXPECT_EQ(source.getSize(), stream.streamSize());
    EXPECT_TRUE(log->contains("WARNING: OGG: " + std::to_string(stream.streamSize()) + " of " +
                              std::to_string(4 * 22050 * 2) + " claimed bytes decoded: long.ogg"))
        << (log->lines().empty() ? "" : log->lines().back());
}

// Needs no fixture, because decodedSize() is called on the class without any file or source.
TEST(OggSize, LongFilesAreSizedIn64Bits)
{
    // 30 minutes of 44.1 kHz stereo: the 32-bit product samples × channels × 16 would overflow.
    const int64_t samples = 30LL * 60 * 44100;
    // 79380000 frames x 2 channels x 2 bytes. Counted in bits this is about 2.5 billion, over the
    // signed 32-bit limit of about 2.1 billion.
    EXPECT_EQ(317520000, vox::OGG_Source::decodedSize(samples, 2));
    EXPECT_EQ(samples * 12, vox::OGG_Source::decodedSize(samples, 6));
    // Claims even 64 bits cannot hold saturate instead of overflowing.
    EXPECT_EQ(INT64_MAX, vox::OGG_Source::decodedSize(int64_t(1) << 59, 255));
    // Even one channel doubles the count, since each sample takes 2 bytes, so the largest possible
    // claim must saturate too.
    EXPECT_EQ(INT64_MAX, vox::OGG_Source::decodedSize(INT64_MAX, 1));
}

TEST_F(SourceTest, FlacOpensButDecodesNothing)
{
    // A hundred bytes of 1 are not a FLAC stream, so opening must not depend on the content.
    // Loading then succeeds with an empty stream instead of failing.
    write("x.flac", Bytes(100, 1));
    vox::FLAC_Source source("x.flac", 0, 0);
    ASSERT_TRUE(source.open());
    EXPECT_EQ(0, source.getSize());
    EXPECT_EQ(2, source.getChannels());
    stratum::Stream stream(16);
    EXPECT_TRUE(source.load(stream));
    EXPECT_EQ(0, stream.streamSize());
    EXPECT_EQ(0, source.loadChunk(stream, 100));
}

TEST(SourceFormat, ChosenByTheEnding)
{
    EXPECT_EQ(vox::FORMAT_FLAC, vox::Source::formatOf("a.flac"));
    EXPECT_EQ(vox::FORMAT_OGG, vox::Source::formatOf("b/c.ogg"));
    EXPECT_EQ(vox::FORMAT_WAV, vox::Source::formatOf("d.wav"));
    // The ending is compared with its case, so upper-case WAV is as unknown as mp3.
    EXPECT_EQ(vox::FORMAT_UNKNOWN, vox::Source::formatOf("e.WAV"));
    EXPECT_EQ(vox::FORMAT_UNKNOWN, vox::Source::formatOf("f.mp3"));
}
