// The action map object's developer view on the recording device: nothing unless switched on, the texture of the
// painted regions with its box and size, the shapes and the centre markers.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/ActionMap.h"
#include "engine/objects/ActionMapObject.h"
#include "platform/Texture.h"
#include "tests/base/TempFolder.h"
#include "tests/engine/AmpFile.h"
#include "tests/ui/ImageFixture.h"

namespace tarn::test
{
namespace
{

using host::gfx::CallLog;

// Exact comparison is enough here, since the boxes are whole numbers of map pixels.
bool sameRect(const planar::Rectangle& a, const planar::Rectangle& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Gives a region's mask as rows of text, with '#' for a painted pixel. Region bounds include their
// last pixel, so x 10 to 310 needs 301 columns.
std::vector<std::string> filled(int width, int height)
{
    return std::vector<std::string>(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '#'));
}

class ActionMapObjectDraw : public lumenui_test::ImageFixture
{
protected:
    void SetUp() override
    {
        ImageFixture::SetUp();
        stratum::Resource::setWorkingDirectory(folder.path());
        // Red makes a box of 300 x 70 map pixels; the two greens differ only in their fourth byte.
        folder.write("view.amp", ampFile(400, 100,
                                         {
                                             AmpRegion{0xFF000000u, 10, 20, 310, 90, 100, 50, filled(301, 71)},
                                             AmpRegion{0x00FF0000u, 350, 0, 359, 9, 355, 5, filled(10, 10)},
                                             AmpRegion{0x00FF0001u, 370, 0, 379, 9, 375, 5, filled(10, 10)},
                                         }));
        // Painted from 1 to 7 in both directions, which is 7 x 7 pixels but a box of 6 x 6, since
        // a box's size is last minus first.
        folder.write("square.amp", ampFile(10, 10, {AmpRegion{0x0000FF00u, 1, 1, 7, 7, 4, 4, filled(7, 7)}}));
        // 800 x 200 units show a map of 400 x 100 pixels, so a map pixel is 2 x 2 units. With the
        // pivot at the corner, map and object coordinates share their origin.
        object.setRect(0.0f, 0.0f, 800.0f, 200.0f);
        object.setPivot(planar::Vector2(0.0f, 0.0f));
        // The switch is static and so holds for all action map objects; TearDown turns it off
        // again for the tests that follow.
        ActionMapObject::debugDraw = true;
    }

    void TearDown() override
    {
        ActionMapObject::debugDraw = false;
        // The object is a member and lives on after TearDown, so its texture is deleted here,
        // before the base fixture is torn down.
        object.deleteDebugTexture();
        ImageFixture::TearDown();
    }

    // The pixel of the debug texture as red, green, blue, alpha.
    std::vector<unsigned char> texel(int x, int y)
    {
        lumen::Texture* texture = object.getDebugTexture();
        const unsigned char* data = texture->getData();
        EXPECT_NE(data, nullptr);
        EXPECT_EQ(texture->getFormat(), lumen::Image::FORMAT_RGBA);
        // A row is as long as the texture, not the box: with a width of 512, texel (0, 20) starts
        // at byte 20 x 512 x 4 = 40960.
        const unsigned char* p = data + (static_cast<std::size_t>(y) * texture->getWidth() + x) * 4;
        return std::vector<unsigned char>(p, p + 4);
    }

    std::vector<CallLog::Draw> drawOnce()
    {
        // Throws away what was recorded earlier, so the result holds just this one draw call's
        // output.
        takeDraws();
        object.draw();
        return takeDraws();
    }

    TempFolder folder;
    ActionMapObject object{"view"};
};

TEST_F(ActionMapObjectDraw, NothingIsDrawnWhileTheViewIsOff)
{
    ActionMap map("view.amp");
    ActionMapObject::debugDraw = false;
    // Each shape is tried with and without a map, in an opaque colour, so that the switch alone
    // accounts for the missing draws.
    for (ActionMap* used : {static_cast<ActionMap*>(nullptr), &map})
    {
        for (ActionMapObject::Shape shape :
             {ActionMapObject::ShapeNone, ActionMapObject::ShapeRect, ActionMapObject::ShapeEllipse})
        {
            object.setActionMap(used);
            object.setShape(shape);
            object.setShapeColor(lumen::Color(255, 0, 0, 255));
            EXPECT_EQ(drawOnce().size(), 0u) << shape;
        }
    }
    // With the view off the texture must not even be built.
    EXPECT_EQ(object.getDebugTexture(), nullptr);
}

TEST_F(ActionMapObjectDraw, TextureShowsTheRegionsOfTheObjectsColourInAPowerOfTwoBox)
{
    ActionMap map("view.amp");
    map.load();
    object.setActionMap(&map);
    struct Case
    {
        lumen::Color colour;
        planar::Rectangle box;
        int textureWidth;
        int textureHeight;
    };
    // Texture sides are the box's sides rounded up to a power of two: 300 x 70 gives 512 x 128,
    // and 9 x 9 gives 16 x 16. The colour 0,0,0,0 selects every region, so its box spans x 10 to
    // 379 and y 0 to 90, which is 369 x 90.
    for (const Case& c : {
             Case{lumen::Color(255, 0, 0, 255), planar::Rectangle(10, 20, 300, 70), 512, 128},
             Case{lumen::Color(0, 255, 0, 255), planar::Rectangle(350, 0, 9, 9), 16, 16},
             Case{lumen::Color(0, 0, 0, 0), planar::Rectangle(10, 0, 369, 90), 512, 128},
         })
    {
        SCOPED_TRACE(c.colour.hex());
        object.setShapeColor(c.colour);
        // Setting the colour has to drop the texture built for the previous one; otherwise the
        // next draw would reuse the old regions.
        EXPECT_EQ(object.getDebugTexture(), nullptr);
        const std::vector<CallLog::Draw> draws = drawOnce();
        ASSERT_NE(object.getDebugTexture(), nullptr);
        EXPECT_TRUE(sameRect(object.getDebugTextureRect(), c.box));
        EXPECT_EQ(object.getDebugTexture()->getWidth(), c.textureWidth);
        EXPECT_EQ(object.getDebugTexture()->getHeight(), c.textureHeight);
        // The texture, then a filled and an outlined marker per region centre.
        ASSERT_EQ(draws.size(), 1u + 2u * 3u);
        // The quad covers the box alone, so its far corner's texture coordinates stop short of 1.
        // For red that corner lies at ((10 + 300) x 2, (20 + 70) x 2) = (620, 180), with u = 300 /
        // 512 and v = 70 / 128.
        const std::vector<lumenui_test::RecordedVertex> quad = vertices(draws[0]);
        ASSERT_EQ(quad.size(), 4u);
        // Map pixels are 2 x 2 units of the 800 x 200 object.
        EXPECT_FLOAT_EQ(quad[0].x, c.box.x * 2.0f);
        EXPECT_FLOAT_EQ(quad[0].y, c.box.y * 2.0f);
        EXPECT_FLOAT_EQ(quad[3].x, (c.box.x + c.box.w) * 2.0f);
        EXPECT_FLOAT_EQ(quad[3].y, (c.box.y + c.box.h) * 2.0f);
        EXPECT_FLOAT_EQ(quad[3].u, c.box.w / c.textureWidth);
        EXPECT_FLOAT_EQ(quad[3].v, c.box.h / c.textureHeight);
        // A second draw reuses the texture.
        lumen::Texture* built = object.getDebugTexture();
        drawOnce();
        EXPECT_EQ(object.getDebugTexture(), built);
    }
    // With every region shown: red's box corner, the green stored with a zero fourth byte, and the other green.
    EXPECT_EQ(texel(0, 20), std::vector<unsigned char>({255, 0, 0, 127}));
    // The texture of the last case is still in place and its box starts at map x 10, so texel 340
    // is map pixel 350 and texel 360 is map pixel 370.
    EXPECT_EQ(texel(340, 0), std::vector<unsigned char>({0, 255, 0, 127}));
    EXPECT_EQ(texel(360, 0), std::vector<unsigned char>({0, 255, 0, 127}));
    // Map pixel (10, 0) lies inside the common box but in no region, so it stays fully
    // transparent.
    EXPECT_EQ(texel(0, 0), std::vector<unsigned char>({0, 0, 0, 0}));
    // Only the regions of the colour with a zero fourth byte for 00FF00.
    object.setShapeColor(lumen::Color(0, 255, 0, 255));
    drawOnce();
    EXPECT_EQ(texel(0, 0), std::vector<unsigned char>({0, 255, 0, 127}));
}

TEST_F(ActionMapObjectDraw, SelectModeOutlinesTheRegionsAndDrawsNoMarkers)
{
    ActionMap map("square.amp");
    map.load();
    object.setActionMap(&map);
    object.setSelectMode(true);
    // One draw is the texture alone: in select mode the region centres get no markers.
    ASSERT_EQ(drawOnce().size(), 1u);
    EXPECT_TRUE(sameRect(object.getDebugTextureRect(), planar::Rectangle(1, 1, 6, 6)));
    // Texture (0, 0) is map pixel (1, 1).
    const std::vector<unsigned char> black = {0, 0, 0, 127};
    const std::vector<unsigned char> white = {255, 255, 255, 127};
    // The outline is two pixels thick: going down the diagonal, 0 and 1 are black, 2 to 4 white,
    // and 5 is black again. Outline and filling have the same alpha of 127.
    EXPECT_EQ(texel(0, 0), black);
    EXPECT_EQ(texel(1, 1), black);
    EXPECT_EQ(texel(2, 2), white);
    EXPECT_EQ(texel(4, 4), white);
    EXPECT_EQ(texel(5, 5), black);
    EXPECT_EQ(texel(2, 0), black);
}

TEST_F(ActionMapObjectDraw, ShapesWithoutAMapAndTheirMarker)
{
    object.setShapeColor(lumen::Color(10, 20, 30, 40));
    struct Case
    {
        ActionMapObject::Shape shape;
        bool selectMode;
        std::vector<int> vertexCounts;
    };
    // Four vertices are a filled rectangle, five its outline with the first corner repeated. 92 is
    // a filled ellipse, its centre plus 91 rim points, and 91 is the outline. The pair 4, 5 at the
    // end of the rows without select mode is the marker; in select mode the shape gets an outline
    // instead.
    for (const Case& c : {
             Case{ActionMapObject::ShapeRect, false, {4, 4, 5}},
             Case{ActionMapObject::ShapeRect, true, {4, 5}},
             Case{ActionMapObject::ShapeEllipse, false, {92, 4, 5}},
             Case{ActionMapObject::ShapeEllipse, true, {92, 91}},
             Case{ActionMapObject::ShapeNone, false, {4, 5}},
             Case{ActionMapObject::ShapeNone, true, {}},
         })
    {
        object.setShape(c.shape);
        object.setSelectMode(c.selectMode);
        std::vector<int> counts;
        for (const CallLog::Draw& draw : drawOnce())
        {
            // The recorded vertices are one raw block, so its size divided by the stride gives
            // their number.
            counts.push_back(static_cast<int>(draw.vertices.size()) / draw.stride);
        }
        EXPECT_EQ(counts, c.vertexCounts) << c.shape << " " << c.selectMode;
    }
    // The marker's side is 0.005 of the size's length, centred on the pivot; the ellipse's first point lies below
    // the centre.
    object.setSelectMode(false);
    object.setPivot(planar::Vector2(100.0f, 50.0f));
    object.setShape(ActionMapObject::ShapeEllipse);
    const std::vector<CallLog::Draw> draws = drawOnce();
    ASSERT_EQ(draws.size(), 3u);
    float centre[2];
    float first[2];
    std::memcpy(centre, draws[0].vertices.data(), sizeof(centre));
    std::memcpy(first, draws[0].vertices.data() + draws[0].stride, sizeof(first));
    // Positions are relative to the pivot: the middle of 800 x 200 is (400, 100), less (100, 50)
    // gives (300, 50). Half the height further down, the first rim point is at y 50 + 100 = 150.
    EXPECT_FLOAT_EQ(centre[0], 300.0f);
    EXPECT_FLOAT_EQ(centre[1], 50.0f);
    EXPECT_FLOAT_EQ(first[0], 300.0f);
    EXPECT_FLOAT_EQ(first[1], 150.0f);
    // The diagonal is about 824.6, so the side is about 4.12 and the marker's first corner lies
    // about 2.06 left of and above the pivot, which is the local origin.
    const float side = 0.005f * std::sqrt(800.0f * 800.0f + 200.0f * 200.0f);
    float marker[3];
    std::memcpy(marker, draws[1].vertices.data(), sizeof(marker));
    EXPECT_FLOAT_EQ(marker[0], -side / 2.0f);
    EXPECT_FLOAT_EQ(marker[1], -side / 2.0f);
}

} // namespace
} // namespace tarn::test
