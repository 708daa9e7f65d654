// Dataset textures: extension scales, idle unloading, links, reloads and a texture whose reload failed.
#include "ImageFixture.h"
#include "base/hexception.h"
#include "platform/TextureAsync.h"
#include "platform/lumen.h"
#include "ui/Image.h"

namespace lumenui_test
{

using lumenui::Texture;
using Rect = planar::Rectangle;

// Follows dataset textures through scaling, idle unloading, linking and reloading. Time passes
// only through the seconds given to update(), so the idle checks do not depend on a clock. Results
// are read from the Texture itself or from the platform texture behind it, which a reload may
// replace or leave null. The extension list, its factors and the idle limit are global settings
// that tests change before using the textures concerned.
class TextureTest : public ImageFixture
{
protected:
    // Extension settings outlive a test, so they are reset before the fixture takes down the rest.
    // With no factors given, every extension scales by 1.
    void TearDown() override
    {
        // Back to the platform's own list with no scales.
        lumenui::setTextureExtensionScales(harray<stratum::String>({".jpt", ".png", ".jpg"}), harray<float>());
        ImageFixture::TearDown();
    }

    // How many log lines contain text.
    int logLines(const char* text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds 1. This lets a test
        // prove that a message was logged just once.
        int count = 0;
        for (const stratum::String& line : log.all().split("\n"))
            count += line.contains(text) ? 1 : 0;
        return count;
    }
};

TEST_F(TextureTest, ExtensionScaleIsTheFirstMatchingExtensionsFactor)
{
    // One factor for two extensions: .jpg has none and falls back to 1. The call also replaces the
    // platform's own extension list.
    lumenui::setTextureExtensionScales(harray<stratum::String>({".png", ".jpg"}), harray<float>({0.5f}));
    EXPECT_EQ(lumen::textureExtensions, harray<stratum::String>({".png", ".jpg"}));
    struct Case
    {
        const char* name;
        float scale;
    };
    // The match needs the dot and the exact case, so "png" and "b.PNG" get 1, as does the unlisted
    // .jpt.
    const Case cases[] = {{"a/b.png", 0.5f}, {"b.jpg", 1.0f}, {"b.jpt", 1.0f}, {"b.PNG", 1.0f}, {"png", 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(lumenui::getTextureExtensionScale(c.name), c.scale) << c.name;
    // A later duplicate overwrites the earlier factor; extra factors are ignored.
    lumenui::setTextureExtensionScales(harray<stratum::String>({".png", ".png"}), harray<float>({0.5f, 2.0f, 3.0f}));
    EXPECT_FLOAT_EQ(lumenui::getTextureExtensionScale("c.png"), 2.0f);
}

TEST_F(TextureTest, LogicalSizeIsPlatformSizeTimesTheScaleTruncated)
{
    lumenui::setTextureExtensionScales(harray<stratum::String>({".jpt", ".png", ".jpg"}),
                                       harray<float>({2.0f, 1.5f}));
    struct Case
    {
        const char* name;
        int w, h, width, height;
    };
    // Fractions are cut, not rounded: 333 * 1.5 = 499.5 gives 499. The .jpg has no factor and
    // keeps 333.
    const Case cases[] = {{"bg.jpt", 512, 256, 1024, 512}, {"bg.png", 333, 10, 499, 15}, {"bg.jpg", 333, 10, 333, 10}};
    for (const Case& c : cases)
    {
        Texture* texture = makeTexture(c.w, c.h, c.name);
        EXPECT_EQ(texture->getWidth(), c.width) << c.name;
        EXPECT_EQ(texture->getHeight(), c.height) << c.name;
    }
}

TEST_F(TextureTest, ManagedTexturesUnloadAfterTheIdleTimeUnlessUsed)
{
    struct Case
    {
        const char* label;
        float idleLimit;
        bool managed;
        bool usedHalfway;
        bool loadedAfter;
    };
    const Case cases[] = {
        {"managed and idle", 30.0f, true, false, false},
        {"managed and used", 30.0f, true, true, true},
        {"unmanaged", 30.0f, false, false, true},
        {"no idle limit", 0.0f, true, false, true},
    };
    for (const Case& c : cases)
    {
        lumenui::textureIdleUnloadTime = c.idleLimit;
        Texture* texture = makeTexture(8, 8, "idle", c.managed);
        ASSERT_TRUE(texture->getTexture()->isLoaded());
        // 59 steps of 0.5 s stop at 29.5 s, just short of the limit. The single step after the
        // loop reaches exactly 30 s, so the limit itself already unloads.
        for (int frame = 0; frame < 59; ++frame)
        {
            texture->update(0.5f);
            // load() after 31 steps, at 15.5 s, restarts the idle time; the 29 steps that remain
            // add only 14.5 s.
            if (c.usedHalfway && frame == 30)
                texture->load();
        }
        EXPECT_TRUE(texture->getTexture()->isLoaded()) << c.label << " at 29.5 s";
        texture->update(0.5f);
        EXPECT_EQ(texture->getTexture()->isLoaded(), c.loadedAfter) << c.label << " at 30 s";
    }
    // An unloaded texture does not count idle time; loading it again starts from 0.
    lumenui::textureIdleUnloadTime = 30.0f;
    Texture* texture = makeTexture(8, 8, "idle", true);
    texture->unload();
    // If these 100 s counted, the 29 s after the next load would pass the limit of 30 and unload
    // the texture.
    texture->update(100.0f);
    EXPECT_FLOAT_EQ(texture->getIdleTime(), 0.0f);
    EXPECT_TRUE(texture->load());
    texture->update(29.0f);
    EXPECT_TRUE(texture->getTexture()->isLoaded());
}

TEST_F(TextureTest, DrawingOneTextureOfAGroupPrefetchesAndKeepsTheOthers)
{
    Texture* a = makeTexture(8, 8, "a", true);
    Texture* b = makeFileTexture(lumen::Texture::LOAD_ON_DEMAND, true);
    // A link works both ways and is stored once: after these three calls each texture lists the
    // other a single time.
    a->addLink(b);
    a->addLink(b);
    b->addLink(a);
    EXPECT_EQ(a->getLinks(), harray<Texture*>({b}));
    EXPECT_EQ(b->getLinks(), harray<Texture*>({a}));

    lumenui::Image image(a, "img", Rect(0, 0, 8, 8));
    ASSERT_FALSE(b->getTexture()->isLoaded());
    image.draw(Rect(0, 0, 8, 8), lumen::Color::White);
    // The background load may already have finished by now, so either state proves that the draw
    // started it.
    EXPECT_TRUE(b->getTexture()->isAsyncLoadQueued() || b->getTexture()->isLoadedAsync());
    // The prefetch has to finish before its result can be judged.
    b->getTexture()->waitForAsyncLoad(0.0f);
    const bool decoded = b->getTexture()->isLoadedAsync() || b->getTexture()->isLoaded();
    EXPECT_TRUE(decoded);
    // Another draw queues nothing again, and keeps the linked texture from going idle.
    lumenui::textureIdleUnloadTime = 30.0f;
    // Leaves b idle for 20 s. The draw of a sets that back to 0, so the next 20 s stay below the
    // limit; without the reset they would make 40.
    b->update(20.0f);
    image.draw(Rect(0, 0, 8, 8), lumen::Color::White);
    EXPECT_FALSE(b->getTexture()->isAsyncLoadQueued());
    EXPECT_FLOAT_EQ(b->getIdleTime(), 0.0f);
    b->update(20.0f);
    EXPECT_TRUE(b->getTexture()->isLoadedAsync() || b->getTexture()->isLoaded());
    // load ignoring links leaves them alone.
    b->update(5.0f);
    a->load(true);
    // 20 s from before plus 5 s: a load that used the links would have reset this to 0.
    EXPECT_FLOAT_EQ(b->getIdleTime(), 25.0f);
}

TEST_F(TextureTest, DestroyedTextureLeavesTheLinksOfOthers)
{
    Texture* a = makeTexture(8, 8, "a");
    Texture* b = makeTexture(8, 8, "b");
    Texture* c = makeTexture(8, 8, "c");
    a->addLink(b);
    a->addLink(c);
    b->addLink(c);
    // The container owns the textures in order of creation. Deleting a must remove it from the
    // lists of b and c, or they would keep a dangling pointer, while the link between b and c
    // stays.
    textures.erase(textures.begin()); // deletes a
    EXPECT_EQ(b->getLinks(), harray<Texture*>({c}));
    EXPECT_EQ(c->getLinks(), harray<Texture*>({b}));
}

TEST_F(TextureTest, ReloadKeepsFilterAndAddressModeAndRescales)
{
    lumenui::setTextureExtensionScales(harray<stratum::String>({".jpt", ".png"}), harray<float>({1.0f, 0.5f}));
    Texture* texture = makeTexture(64, 64, "old.jpt");
    // Set before the reload, to see both settings carried over to the new platform texture.
    texture->setFilter(lumen::Texture::FILTER_NEAREST);
    texture->setAddressMode(lumen::Texture::ADDRESS_WRAP);
    lumen::Texture* before = texture->getTexture();
    // Reloading the file already in use keeps the same platform texture.
    texture->reload("old.jpt");
    EXPECT_EQ(texture->getTexture(), before);

    // The name is given without an extension and resolves to a .png, so the factor changes from 1
    // to 0.5. The file name follows the reload; the texture's own name does not.
    texture->reload("halves");
    ASSERT_NE(texture->getTexture(), nullptr);
    EXPECT_NE(texture->getFilename(), "old.jpt");
    EXPECT_TRUE(texture->getFilename().endsWith("halves.png"));
    EXPECT_EQ(texture->getName(), "old.jpt");
    EXPECT_EQ(texture->getTexture()->getFilter(), lumen::Texture::FILTER_NEAREST);
    EXPECT_EQ(texture->getTexture()->getAddressMode(), lumen::Texture::ADDRESS_WRAP);
    EXPECT_EQ(texture->getWidth(), 4); // 8 pixels at half scale
}

TEST_F(TextureTest, TextureWhoseReloadFailedCopesWithEveryLaterUse)
{
    Texture* texture = makeTexture(64, 64, "old");
    lumenui::Image image(texture, "img", Rect(0, 0, 32, 32));
    image.draw(Rect(0, 0, 32, 32), lumen::Color::White);
    // takeDraws() also empties the record, which the later check for no draws relies on.
    ASSERT_EQ(takeDraws().size(), 1u);
    EXPECT_THROW(texture->reload("missing"), stratum::_FileCouldNotOpenException);
    // The old platform texture is not restored after a failed reload, so every later call has to
    // cope with null.
    EXPECT_EQ(texture->getTexture(), nullptr);

    image.setClipRect(Rect(1, 1, 8, 8)); // new coordinates are needed
    image.draw(Rect(0, 0, 32, 32), lumen::Color::White);
    image.draw(harray<lumen::TexturedVertex>({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}),
               lumen::Color::White);
    // Neither the rectangle draw nor the vertex draw reaches the device, and neither throws.
    EXPECT_TRUE(takeDraws().empty());
    EXPECT_FALSE(texture->load());
    EXPECT_FALSE(texture->loadAsync());
    texture->unload();
    texture->update(1.0f);
    EXPECT_EQ(texture->getWidth(), 0);
    EXPECT_EQ(texture->getHeight(), 0);
    // Logged once in all, although several of the calls above met the missing platform texture.
    EXPECT_EQ(logLines("has no platform texture"), 1);

    // A later reload that succeeds brings the texture back.
    texture->reload("halves");
    // The Image made before the failure draws again; it need not be recreated.
    image.draw(Rect(0, 0, 32, 32), lumen::Color::White);
    EXPECT_EQ(takeDraws().size(), 1u);
}

} // namespace lumenui_test
