// Textures on the recording device: types and their memory copies, locks, pixel writes, NPOT padding, loss.
#include "RenderFixture.h"

#include "platform/rendersystems/DirectX/9/DirectX9_Texture.h"

#include <cstring>
#include <fstream>
#include <iterator>

using lumen::Texture;
using lumen_test::RenderFixture;
namespace gfx = host::gfx;

namespace
{

// The device texture's pixel at x, y as 0xAARRGGBB.
std::uint32_t devicePixel(Texture* texture, int x, int y)
{
    // The cast is unchecked, so the texture must come from the DirectX 9 render system.
    gfx::Surface* surface = static_cast<lumen::DirectX9_Texture*>(texture)->getSurface();
    std::uint32_t value = 0;
    // Rows are pitch bytes apart, which may be more than width * 4, so pixel 5, 7 starts at 7 *
    // pitch + 20. The bytes lie as B, G, R, A and read as 0xAARRGGBB on a little-endian machine.
    std::memcpy(&value, surface->memory() + y * surface->pitch() + x * 4, 4);
    return value;
}

} // namespace

TEST_F(RenderFixture, TypesDecideWhatMayBeReadWrittenAndLocked)
{
    struct Case
    {
        Texture::Type type;
        bool readable, writable, alterable;
    };
    // Writable and alterable are separate: a volatile texture takes writes but cannot be locked.
    const Case cases[] = {
        {Texture::TYPE_MANAGED, true, true, true},
        {Texture::TYPE_IMMUTABLE, false, false, false},
        {Texture::TYPE_VOLATILE, false, true, false},
        {Texture::TYPE_RENDER_TARGET, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Texture* texture = rs->newTexture(false);
        ASSERT_TRUE(texture->create(4, 4, lumen::Color::Red, lumen::Image::FORMAT_RGBA, c.type));
        EXPECT_EQ(texture->isReadable(), c.readable);
        EXPECT_EQ(texture->isWritable(), c.writable);
        EXPECT_EQ(texture->isAlterable(), c.alterable);
        EXPECT_EQ(texture->lock(), c.alterable);
        // The second lock fails in every row, either because the first one is still held or
        // because the type cannot be locked at all. The unlock then succeeds only where the first
        // lock did.
        EXPECT_FALSE(texture->lock()) << "never twice";
        EXPECT_EQ(texture->unlock(), c.alterable);
    }
    EXPECT_TRUE(log.contains("lumen", "Cannot use locking, texture is not alterable: "));
}

TEST_F(RenderFixture, ImmutableFileTextureKeepsNoCopyAndRefusesWrites)
{
    stratum::String file = copyPng("basn6a08.png", "dot.png");
    Texture* texture = rs->createTexture(false, file, Texture::LOAD_IMMEDIATE);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isLoaded());
    // Once uploaded, an immutable texture read from a file drops its memory copy. That is why the
    // format below is the device's and setPixel is refused.
    EXPECT_EQ(texture->getData(), nullptr);
    EXPECT_EQ(texture->getWidth(), 32);
    EXPECT_EQ(texture->getFormat(), lumen::Image::FORMAT_BGRA) << "the native format once the copy is gone";
    EXPECT_FALSE(texture->setPixel(0, 0, lumen::Color::Red));
    EXPECT_TRUE(log.contains("lumen", "Cannot write texture: '"));
    EXPECT_NE(devicePixel(texture, 1, 1), 0u) << "the picture reached the device";
}

TEST_F(RenderFixture, ManagedTextureSurvivesDeviceLossFromItsCopy)
{
    stratum::String file = copyPng("basn6a08.png", "managed.png");
    Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(file, Texture::TYPE_MANAGED, Texture::LOAD_IMMEDIATE));
    ASSERT_TRUE(texture->load());
    ASSERT_NE(texture->getData(), nullptr);
    std::uint32_t before = devicePixel(texture, 5, 7);
    // With the file gone, only the memory copy can supply the pixels for the reload.
    std::filesystem::remove(folder / "managed.png");

    // The scripted fault makes the next Present report a lost device. The texture is then
    // unloaded, and binding it with setTexture brings it back.
    setup->faults->add(gfx::Op::Present, gfx::Result::DeviceLost);
    rs->presentFrame();
    EXPECT_FALSE(texture->isLoaded());
    rs->setTexture(texture);
    ASSERT_TRUE(texture->isLoaded()) << "reloaded without the file";
    EXPECT_EQ(devicePixel(texture, 5, 7), before);
}

// Unlike a texture read from a file, this one has no other source to reload from, so its copy must
// outlive the upload even though the type is immutable.
TEST_F(RenderFixture, ImmutableTextureMadeFromPixelsKeepsItsCopy)
{
    // Two rows of two RGBA pixels: red and green, then blue and dark grey. Pixel 1, 0 is therefore
    // green and pixel 0, 1 blue.
    const unsigned char pixels[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
    Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(2, 2, pixels, lumen::Image::FORMAT_RGBA, Texture::TYPE_IMMUTABLE));
    EXPECT_NE(texture->getData(), nullptr);
    EXPECT_EQ(devicePixel(texture, 1, 0), gfx::makeColor(255, 0, 255, 0));
    texture->unload();
    ASSERT_TRUE(texture->load());
    EXPECT_EQ(devicePixel(texture, 0, 1), gfx::makeColor(255, 0, 0, 255));
}

TEST_F(RenderFixture, FillWhileLockedChangesTheCopyAndUnlockUploadsOnce)
{
    Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(8, 8, lumen::Color::Black, lumen::Image::FORMAT_RGBA, Texture::TYPE_MANAGED));
    ASSERT_TRUE(texture->lock());
    // Drops the entries made by create, so the counts below cover only the writes and the unlock.
    setup->log.clear();
    EXPECT_TRUE(texture->fillRect(0, 0, 4, 4, lumen::Color(10, 20, 30, 255)));
    EXPECT_TRUE(texture->setPixel(7, 7, lumen::Color(1, 2, 3, 255)));
    EXPECT_EQ(setup->log.count("UpdateSurface"), 0) << "nothing reaches the device while locked";
    EXPECT_EQ(texture->getData()[0], 10) << "the copy holds the write";
    EXPECT_EQ(devicePixel(texture, 0, 0), gfx::makeColor(255, 0, 0, 0));
    ASSERT_TRUE(texture->unlock());
    // Both writes travel in one upload of the whole 8x8 surface; the second count, which matches
    // any size, rules out further partial ones.
    EXPECT_EQ(setup->log.count("UpdateSurface 8x8"), 1);
    EXPECT_EQ(setup->log.count("UpdateSurface"), 1);
    // The filled rectangle spans 0 to 3 on both axes, so 3, 3 is its last pixel and 4, 4 the first
    // one outside, still black.
    EXPECT_EQ(devicePixel(texture, 3, 3), gfx::makeColor(255, 10, 20, 30));
    EXPECT_EQ(devicePixel(texture, 7, 7), gfx::makeColor(255, 1, 2, 3));
    EXPECT_EQ(devicePixel(texture, 4, 4), gfx::makeColor(255, 0, 0, 0));
}

TEST_F(RenderFixture, WritesNeedALoadedTexture)
{
    Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(4, 4, lumen::Color::Black, lumen::Image::FORMAT_RGBA, Texture::TYPE_VOLATILE));
    texture->unload();
    EXPECT_FALSE(texture->fillRect(0, 0, 2, 2, lumen::Color::Red));
    EXPECT_TRUE(log.contains("lumen", "Cannot write texture '<0x"));
    EXPECT_TRUE(log.contains("lumen", "not loaded!"));
    // A zero dimension makes create return false and log the size it was given.
    EXPECT_FALSE(texture->create(0, 4, lumen::Color::Black, lumen::Image::FORMAT_RGBA, Texture::TYPE_MANAGED));
    EXPECT_TRUE(log.contains("lumen", "Cannot create texture with dimensions 0,4!"));
}

// A picture that cannot be loaded is asked for every frame while it is drawn: it is read and reported once, and
// read again only when its file changes, in size or in modification time alone. A changed file that is still
// broken is reported once more; a mended one loads.
TEST_F(RenderFixture, AFailedLoadIsReportedOnceUntilTheFileChanges)
{
    const std::filesystem::path path = std::filesystem::path(std::string(copyPng("basn6a08.png", "broken.png")));
    std::ifstream in(path, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file is later cut to 100 and 150 bytes, and both must be shorter than the whole picture
    // to count as truncated.
    ASSERT_GT(whole.size(), 150u);
    const auto writeFile = [&](const std::string& bytes)
    { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; };
    writeFile(whole.substr(0, 100));
    Texture* texture = rs->createTexture(false, path.string().c_str(), Texture::LOAD_ON_DEMAND);
    ASSERT_NE(texture, nullptr);
    const stratum::String failed = "Failed to load texture: '" + stratum::String(path.string().c_str()) + "'";
    // Each pass asks as a frame would: a direct load, a prefetch and the size. After 100 passes
    // the log must still show a single read.
    const auto drawFrames = [&](int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            EXPECT_FALSE(texture->load());
            EXPECT_FALSE(texture->loadAsync()) << "a linked texture's prefetch does not read it either";
            EXPECT_EQ(texture->getWidth(), 0);
            EXPECT_EQ(texture->getHeight(), 0);
        }
    };
    drawFrames(100);
    EXPECT_EQ(log.count("lumen", failed.c_str()), 1) << log.all();
    EXPECT_EQ(log.count("lumen", "the file is truncated (it ends early)"), 1) << log.all();
    EXPECT_EQ(log.count("lumen", "Loading texture: "), 1) << log.all();
    EXPECT_EQ(log.count("lumen", "possibly not loaded yet"), 0) << "the failure was told, with its cause";
    EXPECT_FALSE(texture->isAsyncLoadQueued());

    // The same size, another modification time.
    std::string changed = whole.substr(0, 100);
    // Flipping bits in the last byte changes the content but keeps the length at 100. The time is
    // then moved on by five seconds, so the test does not hang on how finely the file system
    // stamps writes.
    changed[99] ^= 0x55;
    writeFile(changed);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    drawFrames(100);
    EXPECT_EQ(log.count("lumen", failed.c_str()), 2) << log.all();

    // Another size, the same modification time.
    const auto time = std::filesystem::last_write_time(path);
    writeFile(whole.substr(0, 150));
    // Writing the file moved its time, so the old one is put back and the growth from 100 to 150
    // bytes is the only sign of change.
    std::filesystem::last_write_time(path, time);
    drawFrames(100);
    EXPECT_EQ(log.count("lumen", failed.c_str()), 3) << log.all();

    // The length changes once more, so the remembered failure no longer holds and the file is read
    // again. The count stays at 3 because this load succeeds.
    writeFile(whole);
    EXPECT_TRUE(texture->load());
    EXPECT_EQ(texture->getWidth(), 32);
    EXPECT_EQ(log.count("lumen", failed.c_str()), 3) << log.all();
}

class NoNpotFixture : public RenderFixture
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which copies the flag into the fault script before the
        // render system is created.
        npot = false;
        RenderFixture::SetUp();
    }
};

TEST_F(NoNpotFixture, TextureIsPaddedToPowersOfTwoRepeatingItsEdges)
{
    // Each pixel stores its column in red and its row in green, so a pixel read from the device
    // tells which source pixel it came from. Both fit a byte, as the largest are 99 and 59.
    std::vector<unsigned char> pixels(100 * 60 * 4);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
        {
            unsigned char* p = &pixels[(y * 100 + x) * 4];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = 7;
            p[3] = 255;
        }
    Texture* texture = rs->newTexture(false);
    // Wrap is asked for first to show that padding overrides it: wrapping at the surface's edge
    // would bring the padding into view.
    texture->setAddressMode(Texture::ADDRESS_WRAP);
    ASSERT_TRUE(texture->create(100, 60, pixels.data(), lumen::Image::FORMAT_RGBA, Texture::TYPE_MANAGED));
    const gfx::SurfaceDesc& desc = static_cast<lumen::DirectX9_Texture*>(texture)->getDeviceTexture()->getDesc();
    // Each side grows to the next power of two, 100 to 128 and 60 to 64. The UV scales are the
    // used shares: 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
    EXPECT_EQ(desc.width, 128);
    EXPECT_EQ(desc.height, 64);
    EXPECT_FLOAT_EQ(texture->getUvScaleX(), 0.78125f);
    EXPECT_FLOAT_EQ(texture->getUvScaleY(), 0.9375f);
    EXPECT_EQ(texture->getAddressMode(), Texture::ADDRESS_CLAMP);
    EXPECT_EQ(devicePixel(texture, 50, 30), gfx::makeColor(255, 50, 30, 7));
    // Column 120 lies in the padding, so it holds column 99, the last real one, while row 10 is
    // kept. The corner 127, 63 falls back on both axes, to 99, 59.
    EXPECT_EQ(devicePixel(texture, 120, 10), gfx::makeColor(255, 99, 10, 7)) << "last column repeated";
    EXPECT_EQ(devicePixel(texture, 20, 63), gfx::makeColor(255, 20, 59, 7)) << "last row repeated";
    EXPECT_EQ(devicePixel(texture, 127, 63), gfx::makeColor(255, 99, 59, 7));

    rs->setTexture(texture);
    // Binding puts the UV scales on the diagonal of the texture matrix, so a u of 1 lands at
    // 0.78125, the picture's right edge, and not at the end of the padding.
    const gfx::Matrix& m = device->getTransform(gfx::TransformType::Texture0);
    EXPECT_FLOAT_EQ(m.m[0], 0.78125f);
    EXPECT_FLOAT_EQ(m.m[5], 0.9375f);
    EXPECT_EQ(device->getTextureStageState(0, gfx::StageState::TextureTransformFlags),
              std::uint32_t(gfx::TextureTransform::Count2));
}
