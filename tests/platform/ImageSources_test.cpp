// lumen::Image decoding from plain files, game data and streams.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "tests/base/LogCapture.h"
#include "base/hresource.h"
#include "base/hstream.h"
#include "platform/Image.h"

using tarn::test::LogCapture;

using lumen::Image;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

namespace
{

// Makes a 2 x 1 RGB picture with pixels (1, 2, 3) and (4, 5, 6) in memory, so the tests need no
// picture file of their own. libpng's simplified write API is called twice: once to learn the
// size, once to fill the buffer.
Bytes tinyPng()
{
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6};
    png_image image;
    // libpng needs the struct zeroed and the version set before its first use; stray bytes in the
    // opaque pointer would make the call fail.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_get_memory_size(image, size, 0, rgb, 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgb, 0, nullptr);
    // The second call stores the number of bytes really written in size, so the vector is cut to
    // exactly the PNG.
    out.resize(size);
    return out;
}

// A fresh folder holding the files of one test; resource names resolve inside it.
class ImageSources : public testing::Test
{
protected:
    void SetUp() override
    {
        // The test's own name is part of the path, so two tests of this fixture don't share files.
        folder = fs::temp_directory_path() /
                 ("tarn_image_sources_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Files left by an interrupted run would otherwise still be there, and a name meant to be
        // missing could be found.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The old directory must be read before it is replaced, because TearDown puts it back for
        // the tests that follow.
        previous = stratum::Resource::getWorkingDirectory();
        stratum::Resource::setWorkingDirectory(folder.string().c_str());
    }
    void TearDown() override
    {
        stratum::Resource::setWorkingDirectory(previous);
        fs::remove_all(folder);
    }
    void writeFile(const char* name, const Bytes& bytes)
    {
        // Binary mode matters because a PNG contains line-feed bytes, which text mode would expand
        // on Windows. The stream closes when the method returns, so the file is complete before a
        // test loads it.
        std::ofstream out(folder / name, std::ios::binary);
        out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }

    fs::path folder;

private:
    stratum::String previous;
};

} // namespace

TEST_F(ImageSources, ResourceByNameWithConversion)
{
    writeFile("picture.PNG", tinyPng());
    // The bare name resolves through the working directory set in SetUp, and the upper-case
    // extension must still lead to the PNG decoder.
    std::unique_ptr<Image> image(Image::createFromResource("picture.PNG", Image::FORMAT_BGRA));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, Image::FORMAT_BGRA);
    // Pixel (1, 2, 3) turns into 3, 2, 1 in BGRA order, and 255 is added because the RGB picture
    // has no alpha.
    EXPECT_EQ(Bytes(image->data, image->data + 8), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
}

TEST_F(ImageSources, PlainFileByPath)
{
    writeFile("a.png", tinyPng());
    // A full path is passed here, and no wanted format, so the image keeps the RGB layout of the
    // file.
    std::unique_ptr<Image> image(Image::createFromFile((folder / "a.png").string().c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, Image::FORMAT_RGB);
    EXPECT_EQ(image->width, 2);
}

TEST_F(ImageSources, MissingOrShortFilesGiveNullAndALogLine)
{
    {
        LogCapture log;
        EXPECT_EQ(Image::createFromResource("missing.png"), nullptr);
        EXPECT_TRUE(log.contains("lumen", "could not be opened")) << log.all();
    }
    {
        LogCapture log;
        EXPECT_EQ(Image::createFromFile((folder / "missing.jpg").string().c_str()), nullptr);
        EXPECT_TRUE(log.contains("lumen", "could not be opened")) << log.all();
    }
    const Bytes png = tinyPng();
    // A PNG signature has eight bytes, so seven correct ones are still not enough to accept the
    // file.
    writeFile("seven.png", Bytes(png.begin(), png.begin() + 7));
    LogCapture log;
    EXPECT_EQ(Image::createFromResource("seven.png"), nullptr);
    EXPECT_TRUE(log.contains("lumen", "ERROR: Not a PNG file!")) << log.all();
}

TEST_F(ImageSources, StreamDecodesFromItsPosition)
{
    Bytes bytes = {'x', 'y', 'z'};
    const Bytes png = tinyPng();
    bytes.insert(bytes.end(), png.begin(), png.end());
    stratum::Stream stream(bytes.data(), (int64_t)bytes.size());
    // Skips x, y and z, so the PNG signature is the next thing read.
    stream.seek(3, stratum::StreamBase::START);
    std::unique_ptr<Image> image(Image::createFromStream(stream, ".png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Bytes(image->data, image->data + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    stream.rewind();
    // From position 0 the decoder meets x, y, z instead of a signature. The same stream that just
    // decoded now gives null: the data isn't searched for a picture.
    EXPECT_EQ(Image::createFromStream(stream, ".png"), nullptr);
}
