// Decoding PNG, JPEG and JPT by name: real files against libpng's own reader, malformed files refused.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/base/LogCapture.h"
#include "platform/Image.h"
#include "tests/TestPaths.h"

using tarn::test::LogCapture;

using lumen::Image;
using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

namespace
{

// A fixture's bytes; a missing or unreadable file fails the test with its path instead of handing on
// an empty buffer that later indexing would run past.
Bytes readFile(const fs::path& path)
{
    // Binary mode keeps the bytes as stored; text mode on Windows would change line endings and
    // damage the pictures.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        ADD_FAILURE() << "missing test fixture: " << path.string();
        return {};
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> pngFiles(const char* folder)
{
    std::vector<fs::path> files;
    const fs::path root = fs::path(testpaths::data) / folder;
    std::error_code error;
    // The error_code overloads turn a missing folder into a reported failure with its path instead
    // of an exception. An error from the constructor ends the loop before its first pass.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
    {
        if (it->path().extension() == ".png")
        {
            files.push_back(it->path());
        }
    }
    if (error)
    {
        ADD_FAILURE() << "missing test fixture folder: " << root.string() << " (" << error.message() << ")";
    }
    // Directory order is unspecified, so sorting keeps runs and their traces comparable between
    // machines.
    std::sort(files.begin(), files.end());
    return files;
}

std::unique_ptr<Image> decode(const Bytes& bytes, const char* name)
{
    // Takes ownership of the returned image. A refused picture comes back as null, which is what
    // the tests compare against.
    return std::unique_ptr<Image>(Image::createFromMemory(bytes.data(), bytes.size(), name));
}

std::unique_ptr<Image> decode(const Bytes& bytes, const char* name, Image::Format format)
{
    return std::unique_ptr<Image>(Image::createFromMemory(bytes.data(), bytes.size(), name, format));
}

Bytes pixelsOf(const Image& image)
{
    // Treats the image as tightly packed rows and getFormatBpp as bytes per pixel: 2 x 1 in RGB
    // gives 6 bytes. The cast comes first so that the product is computed in size_t and not in
    // int.
    return Bytes(image.data, image.data + (size_t)image.width * image.height * Image::getFormatBpp(image.format));
}

// Writes one PNG chunk: a big-endian length, four letters of type, the data and a checksum.
// Thirteen bytes of IHDR data get the length 00 00 00 0D and take up 12 + 13 = 25 bytes.
void appendChunk(Bytes& out, const char* type, const Bytes& data)
{
    const uint32_t length = (uint32_t)data.size();
    const unsigned char header[8] = {(unsigned char)(length >> 24), (unsigned char)(length >> 16),
                                     (unsigned char)(length >> 8),  (unsigned char)length,
                                     (unsigned char)type[0],        (unsigned char)type[1],
                                     (unsigned char)type[2],        (unsigned char)type[3]};
    out.insert(out.end(), header, header + 8);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum starts at header + 4, the type: PNG leaves the length in front out of it.
    uLong crc = crc32(0, header + 4, 4);
    crc = crc32(crc, data.data(), (uInt)data.size());
    const unsigned char crcBytes[4] = {(unsigned char)(crc >> 24), (unsigned char)(crc >> 16),
                                       (unsigned char)(crc >> 8), (unsigned char)crc};
    out.insert(out.end(), crcBytes, crcBytes + 4);
}

bool hasChunk(const Bytes& png, const char* wanted)
{
    // Starts behind the 8-byte signature. The 12 is what a chunk takes besides its data (length,
    // type, checksum), so a 13-byte IHDR at 8 leads to the next chunk at 8 + 12 + 13 = 33.
    for (size_t position = 8; position + 12 <= png.size();)
    {
        const uint32_t length = ((uint32_t)png[position] << 24) | ((uint32_t)png[position + 1] << 16) |
                                ((uint32_t)png[position + 2] << 8) | png[position + 3];
        if (memcmp(&png[position + 4], wanted, 4) == 0)
        {
            return true;
        }
        position += 12 + (size_t)length;
    }
    return false;
}

// The decoder hands samples on as stored; libpng's reader manages colour. Marking the file as sRGB (and
// dropping its other colour chunks) makes the reference reader keep the stored values too.
Bytes withoutColourManagement(const Bytes& png)
{
    Bytes out(png.begin(), png.begin() + 8);
    size_t position = 8;
    while (position + 12 <= png.size())
    {
        const uint32_t length = ((uint32_t)png[position] << 24) | ((uint32_t)png[position + 1] << 16) |
                                ((uint32_t)png[position + 2] << 8) | png[position + 3];
        const std::string type(png.begin() + position + 4, png.begin() + position + 8);
        const size_t end = position + 12 + length;
        if (type != "gAMA" && type != "sRGB" && type != "iCCP" && type != "cHRM" && type != "sBIT")
        {
            out.insert(out.end(), png.begin() + position, png.begin() + end);
        }
        // Placed directly behind IHDR, because gAMA has to come before the palette and the image
        // data.
        if (type == "IHDR")
        {
            // PNG stores gamma times 100000: 0xB18F is 45455, or 0.45455.
            appendChunk(out, "gAMA", {0x00, 0x00, 0xB1, 0x8F}); // 1 / 2.2
        }
        position = end;
    }
    return out;
}

// libpng's simplified reader of the same file for the same target format.
Bytes referencePixels(const Bytes& png, png_uint_32 format, int keepChannel = -1)
{
    const Bytes neutral = withoutColourManagement(png);
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    EXPECT_NE(png_image_begin_read_from_memory(&image, neutral.data(), neutral.size()), 0) << image.message;
    // The format has to be set between the two calls: the first fills in the file's own size and
    // format, and the buffer size and the conversion in the second follow from the format set
    // here.
    image.format = format;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    EXPECT_NE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr), 0) << image.message;
    if (keepChannel < 0)
    {
        return pixels;
    }
    const size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    Bytes one;
    // Picks one channel out of interleaved pixels: for grey and alpha with keepChannel 0 it takes
    // bytes 0, 2, 4 and so on.
    for (size_t i = (size_t)keepChannel; i < pixels.size(); i += channels)
    {
        one.push_back(pixels[i]);
    }
    return one;
}

Bytes encodePng(int width, int height, png_uint_32 format, const Bytes& pixels)
{
    png_image image;
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // Asks for the encoded size first, without writing; the second call then fills a buffer of
    // that size and reports what it used.
    EXPECT_NE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr), 0);
    Bytes out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
    out.resize(size);
    return out;
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the output itself and hands it over through buffer and size, so it has
    // to be released with free once it has been copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (progressive)
    {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // The library moves next_scanline on with each row written, which both selects the row
        // here and ends the loop. Its interface takes non-const rows, hence the const_cast.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + (size_t)info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

void appendUint32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        // Lowest byte first, unlike the numbers inside a PNG: 0x01020304 is written as 04 03 02
        // 01.
        out.push_back((unsigned char)(value >> (8 * i)));
    }
}

// Builds "JPT1", the colour size, the JPEG, the alpha size and the PNG. The JPEG thus starts at
// offset 8 and the alpha size stands at 8 + jpeg.size(), which the tests with broken parts rely
// on.
Bytes makeJpt(const Bytes& jpeg, const Bytes& png)
{
    Bytes out = {'J', 'P', 'T', '1'};
    appendUint32(out, (uint32_t)jpeg.size());
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    appendUint32(out, (uint32_t)png.size());
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

// A smooth colour gradient that survives JPEG at full quality within a few levels.
Bytes gradient(int width, int height, int components)
{
    Bytes pixels;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            for (int c = 0; c < components; ++c)
            {
                // At 16 x 8 with three components the largest value is 40 + 120 + 28 + 60 = 248,
                // so nothing wraps. At 64 x 64 the cast does wrap and leaves hard edges, so that
                // size suits tests which do not compare pixels.
                pixels.push_back((unsigned char)(40 + x * 8 + y * 4 + c * 30));
            }
        }
    }
    return pixels;
}

int maxDifference(const Bytes& a, const Bytes& b)
{
    EXPECT_EQ(a.size(), b.size());
    int result = 0;
    // Stops at the shorter buffer, so a size mismatch is reported above without reading past the
    // end.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    {
        result = std::max(result, std::abs((int)a[i] - (int)b[i]));
    }
    return result;
}

} // namespace

TEST(ImageDecoders, PngSuiteMatchesLibpngsReader)
{
    const std::vector<fs::path> files = pngFiles("pngsuite");
    // Keeps a missing or half-empty folder from passing as a test with nothing to check.
    ASSERT_GE(files.size(), 60u);
    for (const fs::path& path : files)
    {
        SCOPED_TRACE(path.filename().string());
        const Bytes bytes = readFile(path);
        // 33 bytes are the signature and the whole IHDR chunk (8 + 25), so the fixed offsets used
        // below lie inside the file.
        ASSERT_GT(bytes.size(), 33u);
        // IHDR's data starts at 16: width at 16, height at 20, bit depth at 24, colour type at 25
        // and interlacing at 28.
        const int colorType = bytes[25];
        const bool interlaced = bytes[28] != 0;
        const bool transparency = hasChunk(bytes, "tRNS");
        // libpng's simplified reader gets interlaced 16-bit files wrong (pixel 0 of ibasn0g16 comes out 132
        // instead of 0); their non-interlaced twins hold the same pixels.
        Bytes reference = bytes;
        if (interlaced && bytes[24] == 16)
        {
            // The twin's name is the same without its first letter: ibasn0g16.png becomes
            // basn0g16.png.
            reference = readFile(path.parent_path() / path.filename().string().substr(1));
            ASSERT_FALSE(reference.empty());
        }

        std::unique_ptr<Image> image = decode(bytes, path.filename().string().c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, (int)((bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19]));
        if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        {
            // Grey with alpha keeps its grey values as a mask.
            EXPECT_EQ(image->format, Image::FORMAT_ALPHA);
            EXPECT_EQ(pixelsOf(*image), referencePixels(reference, PNG_FORMAT_GA, 0));
            // The mask holds no alpha to compare with the four-channel reference, so the BGRA
            // comparison at the end is skipped for these files.
            continue;
        }
        // Has to be asked before the grey branch: a tRNS chunk gives grey and palette pictures
        // transparency too, and they are then expected as RGBA instead of a mask or RGB.
        if (transparency || colorType == PNG_COLOR_TYPE_RGB_ALPHA)
        {
            EXPECT_EQ(image->format, Image::FORMAT_RGBA);
            EXPECT_EQ(pixelsOf(*image), referencePixels(reference, PNG_FORMAT_RGBA));
        }
        else if (colorType == PNG_COLOR_TYPE_GRAY)
        {
            EXPECT_EQ(image->format, Image::FORMAT_ALPHA);
            EXPECT_EQ(pixelsOf(*image), referencePixels(reference, PNG_FORMAT_GRAY));
        }
        else
        {
            EXPECT_EQ(image->format, Image::FORMAT_RGB);
            EXPECT_EQ(pixelsOf(*image), referencePixels(reference, PNG_FORMAT_RGB));
        }
        // The same file asked for in the render system's native order.
        std::unique_ptr<Image> bgra = decode(bytes, path.filename().string().c_str(), Image::FORMAT_BGRA);
        ASSERT_NE(bgra, nullptr);
        EXPECT_EQ(bgra->format, Image::FORMAT_BGRA);
        EXPECT_EQ(pixelsOf(*bgra), referencePixels(reference, PNG_FORMAT_BGRA));
    }
}

TEST(ImageDecoders, PngCrashersAreRefused)
{
    const std::vector<fs::path> files = pngFiles("png-crashers");
    ASSERT_GE(files.size(), 20u);
    for (const fs::path& path : files)
    {
        SCOPED_TRACE(path.filename().string());
        // A fresh capture per file, so the error found must come from this file and not from an
        // earlier one.
        LogCapture log;
        EXPECT_EQ(decode(readFile(path), "crasher.png"), nullptr);
        EXPECT_TRUE(log.contains("lumen", "ERROR: ")) << log.all();
    }
}

TEST(ImageDecoders, TruncatedPngsAreRefusedAtEveryLength)
{
    for (const char* name : {"basn0g01.png", "basn3p02.png", "ibasn6a16.png"})
    {
        const Bytes whole = readFile(fs::path(testpaths::data) / "pngsuite" / name);
        ASSERT_GT(whole.size(), 100u);
        // Runs from an empty buffer to one byte short of the file. Even the longest cut, which
        // lacks just the last checksum byte, must be refused.
        for (size_t length = 0; length < whole.size(); ++length)
        {
            SCOPED_TRACE(testing::Message() << name << " cut to " << length);
            LogCapture log;
            const Bytes cut(whole.begin(), whole.begin() + length);
            EXPECT_EQ(decode(cut, "cut.png"), nullptr);
            // Short of its signature it is no PNG at all; past it, it is one that ends early.
            EXPECT_TRUE(log.contains("lumen", length < 8
                                                  ? "ERROR: Not a PNG file!"
                                                  : "ERROR: PNG 'cut.png': the file is truncated (it ends early)"))
                << log.all();
        }
    }
}

// A picture cut short is told apart from one whose header claims more than any data could hold: both lack the
// data for their size, but only the whole file ends with its last chunk.
TEST(ImageDecoders, PngFailuresSayWhetherTheFileIsCutShort)
{
    const std::string truncated = "the file is truncated (it ends early)";
    const std::string tooLarge = "PNG picture size does not fit its data";
    // One colour over 2000 x 2000 pixels compresses so far that a few hundred bytes of it can be the whole header
    // and the start of the picture.
    const Bytes plain = encodePng(2000, 2000, PNG_FORMAT_RGB, Bytes(2000 * 2000 * 3, 90));
    // Makes sure that the cut at 300 bytes really lies early in the file, however well the single
    // colour compresses.
    ASSERT_GT(plain.size(), 4000u);
    const Bytes small = readFile(fs::path(testpaths::data) / "pngsuite" / "basn2c08.png");
    ASSERT_GT(small.size(), 100u);
    Bytes lying = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 0x0000EA60 is 60000, for width and height. At four bytes per pixel that would be
    // 14,400,000,000 bytes.
    appendChunk(lying, "IHDR", {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 6, 0, 0, 0});
    appendChunk(lying, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendChunk(lying, "IEND", {});
    // The failure member refers to the two strings above, which outlive the table. Cutting 12
    // bytes removes exactly the IEND chunk, as it has no data. The last row has both problems, and
    // being cut short is the one that must be reported.
    const struct
    {
        const char* what;
        Bytes bytes;
        const std::string& failure;
    } cases[] = {
        {"large picture cut after its first chunks", Bytes(plain.begin(), plain.begin() + 300), truncated},
        {"large picture without its last 100 bytes", Bytes(plain.begin(), plain.end() - 100), truncated},
        {"large picture without its end chunk", Bytes(plain.begin(), plain.end() - 12), truncated},
        {"small picture cut inside its header", Bytes(small.begin(), small.begin() + 20), truncated},
        {"small picture cut inside its data", Bytes(small.begin(), small.begin() + small.size() / 2), truncated},
        {"small picture without its end chunk", Bytes(small.begin(), small.end() - 12), truncated},
        {"header claiming 60000 x 60000 pixels", lying, tooLarge},
        {"header claiming 60000 x 60000 pixels, cut short", Bytes(lying.begin(), lying.end() - 12), truncated},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(decode(c.bytes, "data/lake/shore.png"), nullptr);
        EXPECT_TRUE(log.contains("lumen", ("ERROR: PNG 'data/lake/shore.png': " + c.failure).c_str())) << log.all();
        // One cause gives one line: a second error for the same file would fail here.
        EXPECT_EQ(log.count("lumen", "ERROR: "), 1) << log.all();
    }
}

TEST(ImageDecoders, NotAPng)
{
    LogCapture log;
    // Seven bytes of a correct signature, one short of its length of eight.
    EXPECT_EQ(decode(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, "seven.png"), nullptr);
    EXPECT_TRUE(log.contains("lumen", "ERROR: Not a PNG file!")) << log.all();
    const Bytes jpeg = encodeJpeg(4, 4, 3, gradient(4, 4, 3));
    // The name picks the decoder and the content does not override it: a JPEG called .png is
    // refused.
    EXPECT_EQ(decode(jpeg, "misnamed.png"), nullptr);
}

TEST(ImageDecoders, CorruptPngDataIsRefused)
{
    const Bytes whole = readFile(fs::path(testpaths::data) / "pngsuite" / "basn2c08.png");
    ASSERT_GT(whole.size(), 100u);
    // Flip one byte of the image data: its checksum no longer matches.
    Bytes flipped = whole;
    // XOR with a non-zero value is certain to change the byte. IEND (12 bytes) and the checksum
    // before it (4) make up the last 16, so 40 from the end lies ahead of both.
    flipped[whole.size() - 40] ^= 0x5A;
    LogCapture log;
    EXPECT_EQ(decode(flipped, "flipped.png"), nullptr);
    EXPECT_TRUE(log.contains("lumen", "ERROR: ")) << log.all();
}

TEST(ImageDecoders, PngSizeBeyondItsDataIsRefusedBeforeAllocating)
{
    // A valid header claiming 60000 x 60000 RGBA pixels, followed by a tiny image stream.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(png, "IHDR", {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 6, 0, 0, 0});
    appendChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendChunk(png, "IEND", {});
    LogCapture log;
    EXPECT_EQ(decode(png, "huge.png"), nullptr);
    EXPECT_TRUE(log.contains("lumen", "PNG picture size does not fit its data")) << log.all();
}

TEST(ImageDecoders, PngNamesAreMatchedInLowerCase)
{
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    // The upper-case extension must still reach the PNG decoder. Being lossless, its pixels are
    // compared exactly.
    std::unique_ptr<Image> plain = decode(encodePng(2, 1, PNG_FORMAT_RGB, rgb), "UPPER.PNG");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->format, Image::FORMAT_RGB);
    EXPECT_EQ(pixelsOf(*plain), rgb);
    EXPECT_EQ(plain->dataFormat, 0);
    EXPECT_EQ(plain->compressedSize, 0);
}

TEST(ImageDecoders, JpegRoundTrip)
{
    const Bytes rgb = gradient(16, 8, 3);
    const Bytes jpeg = encodeJpeg(16, 8, 3, rgb);
    for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.Jpeg"})
    {
        SCOPED_TRACE(name);
        std::unique_ptr<Image> image = decode(jpeg, name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format, Image::FORMAT_RGB);
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->height, 8);
        // JPEG loses detail even at quality 100, so up to 6 levels of difference per byte are
        // accepted instead of equal pixels.
        EXPECT_LE(maxDifference(pixelsOf(*image), rgb), 6);
    }
}

TEST(ImageDecoders, GreyscaleJpegFillsEveryRgbByte)
{
    const Bytes grey = gradient(16, 8, 1);
    std::unique_ptr<Image> image = decode(encodeJpeg(16, 8, 1, grey), "grey.jpg");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, Image::FORMAT_RGB);
    Bytes expected;
    for (unsigned char v : grey)
    {
        // A grey value v is expected as v, v, v. The tolerance is tighter than for colour, because
        // a grey JPEG goes through no colour conversion or chroma subsampling.
        expected.insert(expected.end(), {v, v, v});
    }
    EXPECT_LE(maxDifference(pixelsOf(*image), expected), 3);
}

// Each refusal is one error line naming the file and what was wrong with it: decoder threads log at once, so a
// message without its file cannot be told apart from another picture's.
TEST(ImageDecoders, TruncatedAndCorruptJpegsAreRefusedNamingTheFileAndTheCause)
{
    const Bytes jpeg = encodeJpeg(64, 64, 3, gradient(64, 64, 3));
    const std::string endedEarly = "Premature end of JPEG file";
    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string cause;
    };
    // The last two bytes of a JPEG are its end marker, so that row has its picture data complete
    // and must be refused all the same. In the text row, 0x68 0x65 are the letters h and e.
    std::vector<Case> cases = {
        {"empty", {}, "no data"},
        {"header only", Bytes(jpeg.begin(), jpeg.begin() + 200), endedEarly},
        {"half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), endedEarly},
        {"without its end marker", Bytes(jpeg.begin(), jpeg.end() - 2), endedEarly},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file: starts with 0x68 0x65"},
    };
    Bytes scrambled = jpeg;
    // Overwrites 64 bytes from the middle on and keeps the length, so this must be reported as
    // corruption and not as an early end.
    for (size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i)
    {
        scrambled[i] = 0xFF; // markers where entropy-coded data should be
    }
    cases.push_back({"scrambled", scrambled, "Corrupt JPEG data"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(decode(c.bytes, "data/lake/shore.jpg"), nullptr);
        EXPECT_TRUE(log.contains("lumen", ("ERROR: JPEG 'data/lake/shore.jpg': " + c.cause).c_str())) << log.all();
        EXPECT_EQ(log.count("lumen", "ERROR: "), 1) << log.all();
    }
}

TEST(ImageDecoders, JpegSizeBeyondItsDataIsRefusedBeforeAllocating)
{
    // A small progressive picture whose frame header is made to claim 16384 x 16384: the library would set
    // aside its whole-picture buffers (hundreds of megabytes) before finding the data missing.
    Bytes jpeg = encodeJpeg(16, 16, 3, gradient(16, 16, 3), true);
    size_t frame = 0;
    // Looks for the frame header, 0xFF 0xC0 for baseline or 0xFF 0xC2 for progressive, and stops
    // at the first one. The bound on i + 9 keeps the offsets up to frame + 8 inside the buffer.
    for (size_t i = 0; i + 9 < jpeg.size() && frame == 0; ++i)
    {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2))
        {
            frame = i;
        }
    }
    ASSERT_NE(frame, 0u);
    // Behind the marker come two bytes of length and one of precision, so the height stands at 5
    // and 6 and the width at 7 and 8, high byte first: 0x4000 is 16384.
    jpeg[frame + 5] = 0x40; // height 0x4000
    jpeg[frame + 6] = 0x00;
    jpeg[frame + 7] = 0x40; // width 0x4000
    jpeg[frame + 8] = 0x00;
    const Bytes mask = encodePng(16, 16, PNG_FORMAT_GRAY, Bytes(256, 200));
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {{"huge.jpg", jpeg}, {"huge.jpt", makeJpt(jpeg, mask)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(decode(c.bytes, c.name), nullptr);
        // The size named is that of the JPEG part in both cases: for the .jpt it must not be the
        // size of the whole file.
        const std::string expected = "ERROR: JPEG '" + std::string(c.name) + "': JPEG picture of 16384 x 16384 is " +
                                     "larger than its " + std::to_string(jpeg.size()) + " bytes can hold";
        EXPECT_TRUE(log.contains("lumen", expected.c_str())) << log.all();
    }
}

TEST(ImageDecoders, JptCombinesJpegColourWithPngAlpha)
{
    const Bytes rgb = gradient(8, 4, 3);
    Bytes mask;
    for (int i = 0; i < 32; ++i)
    {
        // 32 different values from 0 to 31 * 8 = 248, so a mask that is shifted or read in the
        // wrong order cannot match.
        mask.push_back((unsigned char)(i * 8));
    }
    const Bytes jpt = makeJpt(encodeJpeg(8, 4, 3, rgb), encodePng(8, 4, PNG_FORMAT_GRAY, mask));
    std::unique_ptr<Image> image = decode(jpt, "picture.JPT");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, Image::FORMAT_RGBA);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 4);
    Bytes colour, alpha;
    const Bytes pixels = pixelsOf(*image);
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        colour.insert(colour.end(), pixels.begin() + i, pixels.begin() + i + 3);
        alpha.push_back(pixels[i + 3]);
    }
    // The mask went through PNG and must come back exactly; the colour went through JPEG and gets
    // a tolerance.
    EXPECT_EQ(alpha, mask);
    EXPECT_LE(maxDifference(colour, rgb), 6);

    // A mask saved with colour channels gives its red channel.
    Bytes rgbMask;
    for (unsigned char v : mask)
    {
        // Green and blue are constant, so taking one of them, or an average of the channels, would
        // not give back the mask.
        rgbMask.insert(rgbMask.end(), {v, 0, 255});
    }
    image = decode(makeJpt(encodeJpeg(8, 4, 3, rgb), encodePng(8, 4, PNG_FORMAT_RGB, rgbMask)), "rgbmask.jpt");
    ASSERT_NE(image, nullptr);
    for (size_t i = 0; i < mask.size(); ++i)
    {
        EXPECT_EQ(image->data[i * 4 + 3], mask[i]);
    }
}

// A sprite saved as grey and alpha keeps its specified decoding, an alpha mask of its grey values, so a soft white
// sprite draws as an opaque square: the first load of each such file warns, naming it. The same file again says
// nothing, another file is told again; a plain grey mask and a JPT's grey-and-alpha mask are meant as masks.
TEST(ImageDecoders, AGreyAndAlphaPngIsToldOncePerFileAsReadAsAnAlphaMask)
{
    // White, fading out: grey 255 with alpha 255, 128, 0, 64.
    const Bytes softWhite = encodePng(2, 2, PNG_FORMAT_GA, {255, 255, 255, 128, 255, 0, 255, 64});
    const char* const told = "grey with alpha is read as an alpha mask";
    // The files told are remembered for the process: a repeated run of the test names other files.
    static int runs = 0;
    const std::string folder = "run" + std::to_string(++runs) + "/data/ui/";
    const std::string glow = folder + "glow.png";
    LogCapture log;
    std::unique_ptr<Image> image = decode(softWhite, glow.c_str());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, Image::FORMAT_ALPHA);
    // Four pixels of the grey value 255: the file's own alpha of 255, 128, 0 and 64 is not used.
    EXPECT_EQ(pixelsOf(*image), Bytes(4, 255));
    EXPECT_EQ(log.count("lumen", told), 1) << log.all();
    EXPECT_TRUE(
        log.contains("lumen", ("WARNING: PNG '" + glow + "': grey with alpha is read as an alpha mask").c_str()))
        << log.all();
    EXPECT_TRUE(log.contains("lumen", "save sprites as RGBA")) << log.all();

    struct Case
    {
        const char* what;
        Bytes bytes;
        std::string name;
        // The total since the test began, because one capture runs through the whole table. The
        // count goes from 1 to 2 with the second file and then stays there for the two kinds of
        // intended mask.
        int toldSoFar;
    };
    const Case cases[] = {
        {"the same file again", softWhite, glow, 1},
        {"another file", softWhite, folder + "spark.png", 2},
        {"a plain grey mask", encodePng(2, 2, PNG_FORMAT_GRAY, {0, 64, 128, 255}), folder + "mask.png", 2},
        {"a JPT's mask", makeJpt(encodeJpeg(2, 2, 3, gradient(2, 2, 3)), softWhite), folder + "photo.jpt", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_NE(decode(c.bytes, c.name.c_str()), nullptr);
        EXPECT_EQ(log.count("lumen", told), c.toldSoFar) << log.all();
    }
}

TEST(ImageDecoders, JptWithASmallerMaskWarnsAndKeepsTheRestOpaque)
{
    const Bytes jpt = makeJpt(encodeJpeg(4, 2, 3, gradient(4, 2, 3)), encodePng(2, 2, PNG_FORMAT_GRAY, Bytes(4, 9)));
    LogCapture log;
    std::unique_ptr<Image> image = decode(jpt, "small.jpt");
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(log.contains("lumen", "WARNING: JPT 'small.jpt': alpha mask is 2 x 2, its picture 4 x 2!"))
        << log.all();
    // Alpha of the 4 x 2 picture row by row: the 2 x 2 mask covers columns 0 and 1 with its 9,
    // while columns 2 and 3 lie outside it and get 255.
    const Bytes expected = {9, 9, 255, 255, 9, 9, 255, 255};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(image->data[i * 4 + 3], expected[i]) << i;
    }
}

TEST(ImageDecoders, JptPartsThatDoNotFitAreRefused)
{
    const Bytes jpeg = encodeJpeg(8, 4, 3, gradient(8, 4, 3));
    const Bytes png = encodePng(8, 4, PNG_FORMAT_GRAY, Bytes(32, 1));
    const Bytes good = makeJpt(jpeg, png);
    struct Case
    {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    std::vector<Case> cases;
    // Seven bytes are one short of the magic and the colour size, so not even the first size can
    // be read.
    cases.push_back(
        {"too short", Bytes(good.begin(), good.begin() + 7), "ERROR: JPT 'broken.jpt': the file is too short!"});
    Bytes hugeJpeg = good;
    // Byte 7 is the highest byte of the little-endian colour size, which becomes at least
    // 0x7F000000, over two billion.
    hugeJpeg[7] = 0x7F; // jpegSize far beyond the file
    cases.push_back({"huge colour part", hugeJpeg, "ERROR: JPT 'broken.jpt': colour part of"});
    Bytes overJpeg = good;
    // Behind the first 8 bytes lie jpeg.size() + 4 + png.size() bytes, and 4 of them are needed
    // for the alpha size. The largest colour part that fits is therefore jpeg.size() + png.size(),
    // and this is one more.
    overJpeg[4] = (unsigned char)(jpeg.size() + png.size() + 1);
    overJpeg[5] = (unsigned char)((jpeg.size() + png.size() + 1) >> 8);
    cases.push_back({"colour part one past the end", overJpeg, "ERROR: JPT 'broken.jpt': colour part of"});
    // Keeps three of the four bytes of the alpha size. The colour part itself is complete, but it
    // leaves no room for that size, so it is the part reported.
    cases.push_back({"no alpha size", Bytes(good.begin(), good.begin() + 8 + jpeg.size() + 3),
                     "ERROR: JPT 'broken.jpt': colour part of"});
    cases.push_back({"alpha part cut", Bytes(good.begin(), good.end() - 1), "ERROR: JPT 'broken.jpt': alpha part of"});
    Bytes hugePng = good;
    // The highest byte of the alpha size; read as a signed number, the result would be negative
    // and could slip past a simple comparison.
    hugePng[8 + jpeg.size() + 3] = 0xFF;
    cases.push_back({"huge alpha part", hugePng, "ERROR: JPT 'broken.jpt': alpha part of"});
    // makeJpt writes sizes that match the shortened part, so the container is consistent and the
    // JPEG decoder has to refuse it, naming the .jpt file.
    cases.push_back({"broken colour", makeJpt(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), png),
                     "ERROR: JPEG 'broken.jpt': Premature end of JPEG file"});
    // Thirteen bytes are the IEND chunk and one byte of the checksum before it.
    cases.push_back({"broken alpha", makeJpt(jpeg, Bytes(png.begin(), png.end() - 13)), "ERROR: PNG 'broken.jpt': "});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_EQ(decode(c.bytes, "broken.jpt"), nullptr);
        EXPECT_TRUE(log.contains("lumen", c.message)) << log.all();
        EXPECT_EQ(log.count("lumen", "ERROR: "), 1) << log.all();
    }
    // The undamaged file decodes, so the refusals above come from the damage and not from the way
    // the parts were built.
    EXPECT_NE(decode(good, "good.jpt"), nullptr);
}

namespace
{

Image* decodeFoo(const unsigned char* bytes, size_t size)
{
    // Accepts exactly three bytes starting with f and returns null for others, which is how a
    // registered decoder refuses its input.
    return size == 3 && bytes[0] == 'f' ? Image::create(1, 1, lumen::Color::Red) : nullptr;
}

} // namespace

TEST(ImageDecoders, OtherExtensionsGoToRegisteredDecoders)
{
    const Bytes foo = {'f', 'o', 'o'};
    EXPECT_EQ(decode(foo, "x.foo"), nullptr);
    // The key is the extension in lower case with its dot; the name X.FOO below must still find
    // it.
    Image::extraDecoders()[".foo"] = decodeFoo;
    std::unique_ptr<Image> image = decode(foo, "X.FOO");
    // The table is shared by the process, so the entry is removed before the first ASSERT, which
    // could leave the test early and let the decoder reach other tests.
    Image::extraDecoders().removeKey(".foo");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, Image::FORMAT_RGBA);
    EXPECT_EQ(decode(foo, "x.bmp"), nullptr);
}

TEST(ImageDecoders, RequestedFormatConvertsOnlyWhenNeeded)
{
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    const Bytes png = encodePng(2, 1, PNG_FORMAT_RGB, rgb);
    std::unique_ptr<Image> bgrx = decode(png, "a.png", Image::FORMAT_BGRX);
    ASSERT_NE(bgrx, nullptr);
    EXPECT_EQ(bgrx->format, Image::FORMAT_BGRX);
    // Each pixel is turned round from 1, 2, 3 to 3, 2, 1, and the unused fourth byte is filled
    // with 255.
    EXPECT_EQ(pixelsOf(*bgrx), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
    std::unique_ptr<Image> bgr = decode(png, "a.png", Image::FORMAT_BGR);
    EXPECT_EQ(pixelsOf(*bgr), (Bytes{3, 2, 1, 6, 5, 4}));
    // An RGBA picture serves as RGBX unchanged.
    const Bytes rgba = {1, 2, 3, 4};
    std::unique_ptr<Image> same = decode(encodePng(1, 1, PNG_FORMAT_RGBA, rgba), "b.png", Image::FORMAT_RGBX);
    // The image keeps its own format instead of the one asked for, so a caller has to read the
    // format field and not assume its request.
    EXPECT_EQ(same->format, Image::FORMAT_RGBA);
    EXPECT_EQ(pixelsOf(*same), rgba);
}
