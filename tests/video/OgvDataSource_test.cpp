/*
 * Checks that the data sources a video clip can read from, a memory block, a cached file, a plain
 * file and a resource, agree on reading, seeking, size and name. Small inputs whose bytes tell
 * their own offset are read through each source, so a wrong position shows up as a wrong value.
 * Reads near the end must come back short and then give 0, which is how a reader learns that the
 * stream is over. The files are written to the system's temporary folder and removed again by the
 * test that made them.
 */
#include "base/hexception.h"
#include "base/hresource.h"
#include "host/sys/Files.h"
#include "tests/video/VideoTestSupport.h"
#include "video/LumenVideoDataSource.h"
#include "video/OgvDataSource.h"
#include "video/OgvException.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

enum class Backing
{
    Block,
    CachedFile,
};

// Bytes 0, 1, 2, ... held in a block, or in a file the source reads through the system's cache.
std::unique_ptr<OgvMemoryFileDataSource> memorySource(int size, const char* name = "video/intro.ogv",
                                                      Backing backing = Backing::Block)
{
    auto data = std::make_unique<unsigned char[]>(size);
    for (int i = 0; i < size; ++i)
    {
        // Each byte equals its offset, which the checks below rely on. The cast wraps at 256, so
        // this holds for sizes up to 256.
        data[i] = static_cast<unsigned char>(i);
    }
    if (backing == Backing::Block)
    {
        return std::make_unique<OgvMemoryFileDataSource>(std::move(data), size, name);
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarn-video-cached.ogv";
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before it is opened for reading.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.get()), size);
    auto file = host::sys::File::open(path.string(), "rb");
    // EXPECT, since ASSERT cannot be used in a function that returns a value. If the file did not
    // open, the source made from null reports size 0 and the callers' checks fail.
    EXPECT_NE(file, nullptr);
    auto source = OgvMemoryFileDataSource::overCachedFile(std::move(file), size, name);
    std::filesystem::remove(path); // the open file stays readable
    return source;
}

TEST(OgvDataSource, MemoryReadsStopAtTheEnd)
{
    struct Case
    {
        int64_t position;
        int count;
        int expected;
        int64_t positionAfter;
    };
    // For a source of 10 bytes: from 6, a request for 8 gives the 4 that are left and ends at 10.
    // Seeking to 25 or -1 is accepted and not clamped; reading there gives 0 bytes and leaves the
    // position as it was.
    const Case cases[] = {
        {6, 8, 4, 10}, {0, 10, 10, 10}, {0, 3, 3, 3}, {10, 1, 0, 10}, {25, 4, 0, 25}, {-1, 4, 0, -1}, {2, 0, 0, 2},
    };
    for (Backing backing : {Backing::Block, Backing::CachedFile})
    {
        for (const Case& c : cases)
        {
            // A new source for each case, so no position carries over from the one before.
            auto source = memorySource(10, "video/intro.ogv", backing);
            source->seek(c.position);
            unsigned char buffer[16] = {};
            EXPECT_EQ(source->read(buffer, c.count), c.expected) << "at " << c.position;
            EXPECT_EQ(source->getPosition(), c.positionAfter) << "at " << c.position;
            for (int i = 0; i < c.expected; ++i)
            {
                EXPECT_EQ(buffer[i], c.position + i);
            }
        }
        auto source = memorySource(10, "video/intro.ogv", backing);
        source->seek(6);
        unsigned char buffer[8];
        EXPECT_EQ(source->read(buffer, 8), 4);
        // The first read stopped at the end, and asking again gives 0 rather than an error or old
        // bytes.
        EXPECT_EQ(source->read(buffer, 8), 0);
        EXPECT_EQ(source->getSize(), 10);
        // Back to the start, as a looping clip does, and on in steps.
        source->seek(0);
        EXPECT_EQ(source->read(buffer, 5), 5);
        EXPECT_EQ(source->read(buffer, 5), 5);
        // The second read overwrote the buffer with bytes 5 to 9, so its first byte is 5.
        EXPECT_EQ(buffer[0], 5);
        EXPECT_EQ(source->getName(), "MEM:video/intro.ogv");
    }
}

// A file longer than the source's chunk and cut short after it was opened: the stream ends early, nothing more.
TEST(OgvDataSource, CachedFileCutShortEndsTheStream)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tarn-video-cut.ogv";
    std::string bytes(200000, 'x');
    std::ofstream(path, std::ios::binary) << bytes;
    auto source =
        OgvMemoryFileDataSource::overCachedFile(host::sys::File::open(path.string(), "rb"), 200000, "cut.ogv");
    // The source still believes in the 200000 bytes it was told at creation. Only 1000 are left,
    // so a read of 4096 gives 1000 and the next one 0. It also shows that no data was read ahead
    // when the source was made.
    std::filesystem::resize_file(path, 1000);
    std::vector<char> buffer(4096);
    EXPECT_EQ(source->read(buffer.data(), 4096), 1000);
    EXPECT_EQ(source->read(buffer.data(), 4096), 0);
    std::filesystem::remove(path);
    EXPECT_EQ(OgvMemoryFileDataSource::overCachedFile(nullptr, 10, "none.ogv")->getSize(), 0) << "no file, no bytes";
}

TEST(OgvDataSource, NamesTellTheKindOfSource)
{
    EXPECT_EQ(memorySource(1)->getName(), "MEM:video/intro.ogv");
    EXPECT_EQ(OgvFileDataSource("video/intro.ogv").getName(), "video/intro.ogv");

    std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarn-video-resource";
    std::filesystem::create_directories(folder / "video");
    std::ofstream(folder / "video" / "intro.ogv", std::ios::binary) << "0123456789";
    // The working directory is shared by the whole process, so it is saved here and put back at
    // the end for the tests that follow.
    stratum::String previous = stratum::Resource::getWorkingDirectory();
    stratum::Resource::setWorkingDirectory(folder.string());
    {
        // The inner scope destroys the source, and with it any hold on the file, before the folder
        // is deleted.
        LumenVideoDataSource source("video/intro.ogv");
        EXPECT_EQ(source.getName(), "HRESOURCE:video/intro.ogv");
        EXPECT_EQ(source.getSize(), 10);
        source.seek(6);
        char buffer[8] = {};
        EXPECT_EQ(source.read(buffer, 8), 4);
        EXPECT_EQ(std::string(buffer, 4), "6789");
        EXPECT_EQ(source.getPosition(), 10);
        // A missing resource already fails in the constructor, unlike OgvFileDataSource, which
        // waits until the file is needed.
        EXPECT_THROW(LumenVideoDataSource("video/missing.ogv"), stratum::_Exception);
    }
    stratum::Resource::setWorkingDirectory(previous);
    std::filesystem::remove_all(folder);
}

TEST(OgvDataSource, FileOpensOnFirstUse)
{
    std::filesystem::path path = std::filesystem::temp_directory_path() / "tarn-video-source.ogv";
    std::ofstream(path, std::ios::binary) << "abcdefghij";
    OgvFileDataSource source(path.string());
    EXPECT_EQ(source.getPosition(), 0);
    EXPECT_EQ(source.getSize(), 10);
    // Three of the ten bytes lie behind position 7, so the request for 4 comes back with 3.
    source.seek(7);
    char buffer[4] = {};
    EXPECT_EQ(source.read(buffer, 4), 3);
    EXPECT_EQ(std::string(buffer, 3), "hij");
    EXPECT_EQ(source.getPosition(), 10);
    std::filesystem::remove(path);
}

TEST(OgvDataSource, MissingFileIsLoggedAndThrownOnFirstUse)
{
    tarn::test::LogCapture log;
    OgvFileDataSource source("/nonexistent/tarn/clip.ogv");
    // Neither the constructor nor getPosition() touches the file, so a wrong path stays unnoticed
    // until getSize() has to open it.
    EXPECT_EQ(source.getPosition(), 0);
    try
    {
        source.getSize();
        FAIL() << "no exception";
    }
    catch (const _OgvGenericException& e)
    {
        EXPECT_EQ(e.getMessage(), "Can't open video file: /nonexistent/tarn/clip.ogv");
        // Only the start of the text is compared, so the line number after the colon may change
        // freely.
        EXPECT_EQ(e.getErrorText().find("[OgvDataSource.cpp:"), 0u) << e.getErrorText();
    }
    EXPECT_TRUE(log.contains("Can't open video file: /nonexistent/tarn/clip.ogv"));
}

} // namespace
