// The poly object on the recording device: its points with normalised texture coordinates, the render operation
// and blend mode, the quads of each poly image kind from their formulas, the rebuild and the alpha tinting.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "engine/objects/PolyImage.h"
#include "engine/objects/PolyObject.h"
#include "tests/ui/ImageFixture.h"
#include "ui/Image.h"

namespace tarn::test
{
namespace
{

// A poly object showing the image "tex" over a 64 x 64 texture.
class PolyObjectTest : public lumenui_test::ImageFixture
{
protected:
    void SetUp() override
    {
        ImageFixture::SetUp();
        // The image covers the whole 64 x 64 texture, so a texture coordinate in pixels is divided
        // by 64: 64 becomes 1 and 32 becomes 0.5.
        image = std::make_unique<lumenui::Image>(makeTexture(64, 64), "tex", planar::Rectangle(0, 0, 64, 64));
        poly = std::make_unique<PolyObject>("poly");
        poly->setImage(image.get());
    }
    void TearDown() override
    {
        // The object was given a bare pointer to the image, so it goes before the image, and both
        // go before the base fixture that made the texture.
        poly.reset();
        image.reset();
        ImageFixture::TearDown();
    }

    // Adds an image of the given kind with texture area 64 x 32, which gives u from 0 to 1 and v
    // from 0 to 0.5. The object takes ownership; the returned pointer is for adjusting fields and
    // is dead after clearPolyImages().
    template <typename Kind> Kind* attach(float x, float y, float w, float h)
    {
        auto made = std::make_unique<Kind>();
        made->x = x, made->y = y, made->w = w, made->h = h;
        made->u = 0, made->v = 0, made->uw = 64, made->vh = 32;
        Kind* kept = made.get();
        poly->addPolyImage(std::move(made));
        return kept;
    }
    // The vertex positions as "x,y" joined by spaces, rounded to hundredths.
    stratum::String positions() const
    {
        harray<stratum::String> texts;
        for (const lumen::ColoredTexturedVertex& v : poly->getVertices())
        {
            // Rounding hides the small float errors that sines and rotations leave, so the
            // expected text can hold whole numbers.
            texts += stratum::format("%g,%g", std::round(v.x * 100) / 100, std::round(v.y * 100) / 100);
        }
        return texts.joined(" ");
    }
    stratum::String texCoords() const
    {
        harray<stratum::String> texts;
        for (const lumen::ColoredTexturedVertex& v : poly->getVertices())
        {
            texts += stratum::format("%g,%g", v.u, v.v);
        }
        return texts.joined(" ");
    }
    // The alpha bytes of the one draw since the last call.
    harray<int> drawnAlphas()
    {
        harray<int> alphas;
        for (const lumenui_test::RecordedVertex& v : drawnVertices())
        {
            // The alpha sits in the top byte of the recorded colour.
            alphas += static_cast<int>(v.color >> 24);
        }
        return alphas;
    }

    std::unique_ptr<lumenui::Image> image;
    std::unique_ptr<PolyObject> poly;
};

TEST_F(PolyObjectTest, PointsStoreNormalisedTextureCoordinatesAndReadBack)
{
    // The empty piece between the two semicolons is skipped, leaving three points. The fifth value
    // is an optional colour with its alpha last; a point without one takes the object's colour.
    ASSERT_TRUE(poly->setProperty("points", "0,0,0,0;100,0,64,0;;100,100,64,64,FF000080"));
    ASSERT_EQ(poly->getVertices().size(), 3);
    EXPECT_FLOAT_EQ(poly->getVertices()[1].u, 1.0f);
    EXPECT_FLOAT_EQ(poly->getVertices()[2].v, 1.0f);
    // The property reads back the stored, normalised coordinates with six decimals and leaves out
    // the colour, so it is not the text that was set.
    EXPECT_EQ(poly->getProperty("points"), "0.000000,0.000000,0.000000,0.000000;100.000000,0.000000,1.000000,"
                                           "0.000000;100.000000,100.000000,1.000000,1.000000");
    EXPECT_EQ(poly->getVertexColors()[0].hex(), poly->getColor().hex());
    EXPECT_EQ(poly->getVertexColors()[2].hex(), lumen::Color(255, 0, 0, 128).hex());
    // Without an image the coordinates are kept as given.
    PolyObject bare("bare");
    bare.setProperty("points", "1,2,32,16");
    EXPECT_EQ(bare.getProperty("points"), "1.000000,2.000000,32.000000,16.000000");
}

TEST_F(PolyObjectTest, MalformedPointsRaiseAndKeepTheVerticesBeforeThem)
{
    // The exception is caught by hand because its message is checked too; endsWith allows for a
    // prefix before the engine's own words.
    try
    {
        poly->setProperty("points", "0,0,0,0;1,2,3");
        ADD_FAILURE() << "taken";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().endsWith("PolyObject: invalid point definition: 1,2,3")) << e.getMessage();
    }
    // Points are stored as they are parsed, so the valid one before "1,2,3" stays in the object
    // after the throw.
    EXPECT_EQ(poly->getVertices().size(), 1);
    EXPECT_THROW(poly->setProperty("points", "0,0,0,0,reddish"), stratum::_Exception);
}

TEST_F(PolyObjectTest, RenderOperationAndBlendModeWords)
{
    EXPECT_EQ(poly->getProperty("render_op"), "triangle_list");
    // The default comes last in the list so that setting it is also tested from another value.
    for (const char* word : {"line_list", "line_strip", "triangle_strip", "triangle_fan", "triangle_list"})
    {
        EXPECT_TRUE(poly->setProperty("render_op", word));
        EXPECT_EQ(poly->getProperty("render_op"), word);
    }
    try
    {
        poly->setProperty("render_op", "point_list");
        ADD_FAILURE() << "taken";
    }
    catch (const stratum::_Exception& e)
    {
        EXPECT_TRUE(e.getMessage().endsWith("PolyObject: invalid render op 'point_list'")) << e.getMessage();
    }
    EXPECT_EQ(poly->getProperty("blend_mode"), "default");
    EXPECT_TRUE(poly->setProperty("blend_mode", "add"));
    // An unknown blend mode is reported as handled but changes nothing, whereas an unknown render
    // operation raises.
    EXPECT_TRUE(poly->setProperty("blend_mode", "multiply"));
    EXPECT_EQ(poly->getProperty("blend_mode"), "add");
}

TEST_F(PolyObjectTest, QuadsOfTheKindsFollowTheirFormulas)
{
    attach<PolyImage>(10, 20, 30, 40);
    poly->update(0.0f);
    // A quad is two triangles of three vertices: top left, top right, bottom right, then bottom
    // right, bottom left, top left. Here 10 + 30 = 40 and 20 + 40 = 60.
    EXPECT_EQ(positions(), "10,20 40,20 40,60 40,60 10,60 10,20");
    EXPECT_EQ(texCoords(), "0,0 1,0 1,0.5 1,0.5 0,0.5 0,0");

    poly->clearPolyImages();
    auto* sway = attach<PolyImageOscillate>(10, 20, 30, 40);
    sway->amplitudeX = 5, sway->amplitudeY = -2, sway->speed = 0.25f, sway->phase = 0;
    poly->update(1.0f);  // a quarter turn: sin 90 = 1
    // At the peak of the sine the whole amplitude is added: 10 + 5 = 15 and 20 - 2 = 18, with the
    // size unchanged.
    EXPECT_EQ(positions(), "15,18 45,18 45,58 45,58 15,58 15,18");

    poly->clearPolyImages();
    auto* turn = attach<PolyImageOscillateRotate>(0, 0, 20, 10);
    turn->angle = 90;
    poly->update(0.0f);
    // Turned a quarter about the centre (10, 5): the top-left corner goes to the top-right of the turned box.
    EXPECT_EQ(positions(), "15,-5 15,15 5,15 5,15 5,-5 15,-5");

    poly->clearPolyImages();
    auto* scroll = attach<PolyImageScroll>(0, 0, 100, 10);
    scroll->speed = 25;
    poly->update(1.0f);
    // An offset of 25 in a width of 100 splits the image into two quads, hence twelve vertices.
    // The left 25 units show its last quarter, u 0.75 to 1, and the remaining 75 show u 0 to 0.75.
    EXPECT_EQ(positions(), "0,0 25,0 25,10 25,10 0,10 0,0 25,0 100,0 100,10 100,10 25,10 25,0");
    EXPECT_EQ(texCoords(), "0.75,0 1,0 1,0.5 1,0.5 0.75,0.5 0.75,0 0,0 0.75,0 0.75,0.5 0.75,0.5 0,0.5 0,0");
}

TEST_F(PolyObjectTest, ScrollOffsetsWrapBothWays)
{
    struct Case
    {
        float speed;
        float offsets[5];
    };
    // The offset is kept within the width of 100: going up, 90 + 30 = 120 wraps to 20; going down,
    // 0 - 30 wraps to 70 and later 10 - 30 to 80.
    for (const Case& c : {Case{30, {30, 60, 90, 20, 50}}, Case{-30, {70, 40, 10, 80, 50}}})
    {
        PolyImageScroll scroll;
        scroll.w = 100;
        scroll.speed = c.speed;
        for (float expected : c.offsets)
        {
            EXPECT_TRUE(scroll.update(1.0f));
            EXPECT_NEAR(scroll.offset, expected, 1e-4) << c.speed;
        }
    }
}

TEST_F(PolyObjectTest, ScrollWithoutWidthAndParallaxWithoutParentStayPut)
{
    // With a width of zero there is no range to wrap in, so the offset must stay at 0.
    auto* scroll = attach<PolyImageScroll>(0, 0, 0, 10);
    scroll->speed = 30;
    auto* drift = attach<PolyImageParallax>(7, 0, 10, 10);
    drift->factor = 50;
    poly->update(1.0f);
    EXPECT_EQ(scroll->offset, 0.0f);
    // Vertices follow the order in which images were attached, so the parallax quad is at the end
    // and endsWith ignores whatever the scroll adds before it.
    EXPECT_TRUE(positions().endsWith("7,0 17,0 17,10 17,10 7,10 7,0")) << positions();
    lumenui::Object flat("flat");
    // A parent without width must also cause no shift, even though it stands at x = 100.
    flat.setRect(100, 0, 0, 0);
    flat.addChild(poly.get());
    poly->update(0.0f);
    EXPECT_TRUE(positions().endsWith("7,0 17,0 17,10 17,10 7,10 7,0")) << positions();
    // The fixture owns the poly object, so it is taken off the local parent before that parent is
    // destroyed.
    flat.removeChild(poly.get());
}

TEST_F(PolyObjectTest, ParallaxShiftsWithTheParentAndFactorZeroIsPlain)
{
    lumenui::Object parent("parent");
    parent.setRect(40, 0, 200, 100);
    parent.addChild(poly.get());
    auto* drift = attach<PolyImageParallax>(10, 0, 10, 10);
    poly->update(0.0f);
    EXPECT_EQ(positions(), "10,0 20,0 20,10 20,10 10,10 10,0");
    // With x = 10 this gives 15 + 20 = 35. The width stays 10, as the shift moves the quad without
    // scaling it.
    drift->factor = 100;  // k = 0.5: x × 1.5 + 40 × 0.5
    poly->update(0.0f);
    EXPECT_EQ(positions(), "35,0 45,0 45,10 45,10 35,10 35,0");
    // The shift is worked out anew from x and never written back, otherwise it would pile up with
    // each update.
    EXPECT_EQ(drift->x, 10.0f);
    parent.removeChild(poly.get());
}

TEST_F(PolyObjectTest, GlowSweepsItsAlphaBetweenItsLimits)
{
    auto* glow = attach<PolyImageGlow>(0, 0, 10, 10);
    glow->minAlpha = 50, glow->maxAlpha = 250, glow->speed = 1, glow->phase = 0;
    int lowest = 255, highest = 0;
    // Forty steps of 0.025 make one second, a full cycle at speed 1, with samples landing on both
    // extremes.
    for (int step = 0; step < 40; ++step)
    {
        poly->update(0.025f);
        const int alpha = poly->getVertexColors()[0].a;
        lowest = std::min(lowest, alpha);
        highest = std::max(highest, alpha);
    }
    EXPECT_EQ(lowest, 50);
    // One below the maximum is allowed, since a float just under 250 becomes 249 as a byte.
    EXPECT_GE(highest, 249);
    // Phase 0 is the middle of the sweep: (50 + 250) / 2 = 150.
    glow->phase = 0;
    poly->update(0.0f);
    EXPECT_EQ(poly->getVertexColors()[0].a, 150);
}

TEST_F(PolyObjectTest, AnimatedVerticesAreDrawnAtTheObjectsAlphaEveryFrame)
{
    auto* sway = attach<PolyImageOscillate>(0, 0, 10, 10);
    sway->speed = 1;
    sway->color = lumen::Color(255, 255, 255, 200);
    poly->setAlpha(128);
    for (int frame = 0; frame < 3; ++frame)
    {
        poly->update(0.1f);
        poly->draw();
        // 200 × 128 / 255 is about 100.4, cut to 100. Several frames are drawn because tinting
        // colours that were already tinted would give about 50 in the second.
        EXPECT_EQ(drawnAlphas(), harray<int>({100, 100, 100, 100, 100, 100})) << frame;
    }
}

TEST_F(PolyObjectTest, SecondPointsAreTintedWithTheirOwnColours)
{
    poly->setProperty("points", "0,0,0,0,FF0000FF;1,0,0,0,FF0000FF;1,1,0,0,FF0000FF");
    // The second text replaces the points and their colours, so the draw must show alpha 128 from
    // the new ones and not 255 from the old.
    poly->setProperty("points", "0,0,0,0,00FF0080;1,0,0,0,00FF0080;1,1,0,0,00FF0080");
    poly->setAlpha(255);
    poly->draw();
    EXPECT_EQ(drawnAlphas(), harray<int>({128, 128, 128}));
    poly->setAlpha(51);
    poly->draw();
    const std::vector<lumenui_test::RecordedVertex> drawn = drawnVertices();
    ASSERT_EQ(drawn.size(), 3u);
    // The tint starts from the point's own alpha again, not from the previous draw: 128 × 51 / 255
    // = 25.6, cut to 25.
    EXPECT_EQ(drawn[0].color, rs->getNativeColorUInt(lumen::Color(0, 255, 0, 25)));
}

TEST_F(PolyObjectTest, AttachedImagesRebuildAtTheDrawWhileAwakeAndClearKeepsThem)
{
    attach<PolyImage>(0, 0, 10, 10);
    EXPECT_TRUE(poly->isDirty());
    // There has been no update() yet, so the six vertices of the quad come from the draw itself,
    // which also clears the dirty mark.
    poly->draw();
    EXPECT_EQ(poly->getVertices().size(), 6);
    EXPECT_FALSE(poly->isDirty());
    poly->clearVertices();
    EXPECT_EQ(poly->getPolyImages().size(), 1u);
    std::unique_ptr<PolyObject> copy(poly->clone());
    ASSERT_EQ(copy->getPolyImages().size(), 1u);
    // A clone gets its own copies of the poly images, and their owner must be the clone, not the
    // object they were copied from.
    EXPECT_EQ(copy->getPolyImages()[0]->owner, copy.get());
    EXPECT_EQ(copy->getClassName(), "tarn.PolyObject");
    poly->clearPolyImages();
    EXPECT_TRUE(poly->getPolyImages().empty());
}

} // namespace
} // namespace tarn::test
