// The line object on the recording device: its points and render operation as properties, and what it draws.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/hexception.h"
#include "engine/objects/LineObject.h"
#include "host/gfx/Types.h"
#include "tests/ui/ImageFixture.h"
#include "ui/PropertyDescription.h"

namespace tarn::test
{
namespace
{

// Sets a line object's points and render operation through its string properties, then checks the
// outcome in two places: the vertex array the object keeps and the bytes of the draw calls logged
// by the recording device. The fixture's drawOnce yields the single draw, and points decodes it
// into LinePoint values that are compared with the expected ones field by field. Expected colours
// go through native, so the tests hold for whatever channel order the render system packs.
struct LinePoint
{
    float x, y;
    unsigned int color;
};

class LineObjectTest : public lumenui_test::ImageFixture
{
protected:
    // Draws the object and returns the one draw it made (the test fails when it made another number).
    host::gfx::CallLog::Draw drawOnce(lumenui::Object& object)
    {
        // Starts from an empty log, so that only this object's drawing is counted.
        setup->log.clear();
        object.draw();
        std::vector<host::gfx::CallLog::Draw> draws = takeDraws();
        EXPECT_EQ(draws.size(), 1u);
        // EXPECT_EQ does not leave the function, so an empty list must not be indexed here.
        return draws.empty() ? host::gfx::CallLog::Draw() : draws[0];
    }

    // The untextured coloured vertices of a draw: position (with z) and the native colour.
    static std::vector<LinePoint> points(const host::gfx::CallLog::Draw& draw)
    {
        EXPECT_EQ(draw.stride, 16);
        std::vector<LinePoint> result;
        // The check of the stride above does not stop the test, so the condition repeats it:
        // another layout yields no points instead of misread ones. The second half keeps each read
        // inside the buffer; 48 bytes give the offsets 0, 16 and 32.
        for (std::size_t offset = 0; draw.stride == 16 && offset + 16 <= draw.vertices.size(); offset += 16)
        {
            LinePoint point{};
            // x lies at byte 0, y at 4 and the colour at 12; z at 8 is skipped.
            std::memcpy(&point.x, draw.vertices.data() + offset, 4);
            std::memcpy(&point.y, draw.vertices.data() + offset + 4, 4);
            std::memcpy(&point.color, draw.vertices.data() + offset + 12, 4);
            result.push_back(point);
        }
        return result;
    }

    unsigned int native(const lumen::Color& color) { return rs->getNativeColorUInt(color); }
};

TEST_F(LineObjectTest, PointsTakeTheObjectsColourOrTheirOwnAndReadBackWithoutColours)
{
    const lumen::Color green(0, 255, 0, 255);
    const lumen::Color red(255, 0, 0, 255);
    const lumen::Color halfBlue(0, 0, 255, 128);
    struct Case
    {
        const char* points;
        std::vector<LinePoint> expected;
        const char* readBack;
    };
    // Empty pieces between semicolons add no point, so the second row has two points despite its
    // leading, doubled and trailing semicolons. A colour may carry 0x or not; six digits are
    // opaque and eight end with the alpha, so 0x0000FF80 is blue with alpha 0x80 = 128. Reading
    // back leaves colours out and writes six decimals.
    const Case cases[] = {
        {"0,0;100,0;100,100,FF0000",
         {{0, 0, native(green)}, {100, 0, native(green)}, {100, 100, native(red)}},
         "0.000000,0.000000;100.000000,0.000000;100.000000,100.000000"},
        {";1.5,-2;;3,4,0x0000FF80;", {{1.5f, -2, native(green)}, {3, 4, native(halfBlue)}},
         "1.500000,-2.000000;3.000000,4.000000"},
        // Unreadable numbers count as 0.
        {"x,7;8,y", {{0, 7, native(green)}, {8, 0, native(green)}}, "0.000000,7.000000;8.000000,0.000000"},
        {"", {}, ""},
    };
    for (const Case& c : cases)
    {
        LineObject line("line");
        // Has to come before the points: a point without a colour of its own takes the object's
        // colour when the points are set, not when they are drawn.
        line.setColor(green);
        // Four points go in first to show that the next assignment replaces them instead of
        // appending; the empty string of the last row must bring the count from 4 to 0.
        ASSERT_TRUE(line.setProperty("points", "9,9;9,9;9,9;9,9")) << c.points;
        ASSERT_TRUE(line.setProperty("points", c.points)) << c.points;
        EXPECT_EQ(line.getProperty("points"), c.readBack) << c.points;
        const harray<lumen::ColoredVertex>& vertices = line.getVertices();
        // An ASSERT, because the loop below indexes the vertices by the expected count.
        ASSERT_EQ(static_cast<std::size_t>(vertices.size()), c.expected.size()) << c.points;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
        {
            const lumen::ColoredVertex& vertex = vertices[static_cast<int>(i)];
            EXPECT_FLOAT_EQ(vertex.x, c.expected[i].x) << c.points << " #" << i;
            EXPECT_FLOAT_EQ(vertex.y, c.expected[i].y) << c.points << " #" << i;
            EXPECT_EQ(vertex.z, 0.0f) << c.points << " #" << i;
            EXPECT_EQ(vertex.color, c.expected[i].color) << c.points << " #" << i;
        }
    }
}

TEST_F(LineObjectTest, AMalformedPointThrowsAndKeepsThePointsBeforeIt)
{
    struct Case
    {
        const char* points;
        const char* message; // empty: the colour parser's error
        // How many points the object holds after the exception.
        int kept;
    };
    // A point has two or three parts, so "5" with one and "1,2,FF0000,3" with four are refused,
    // and the message ends with the refused piece. Points read before the error stay: in the
    // second row 0,0 and 1,1 are already in, hence 2. In the third row the colour fails before its
    // point is added, hence 0.
    const Case cases[] = {
        {"0,0;5", "LineObject: invalid point definition: 5", 1},
        {"0,0;1,1;1,2,FF0000,3", "LineObject: invalid point definition: 1,2,FF0000,3", 2},
        {"0,0,reddish", "", 0},
    };
    for (const Case& c : cases)
    {
        // A fresh object for each row, so the points counted at the end come from this assignment
        // alone.
        LineObject line("line");
        try
        {
            line.setProperty("points", c.points);
            ADD_FAILURE() << c.points << " was taken";
        }
        catch (const stratum::_Exception& e)
        {
            if (c.message[0] != '\0')
            {
                EXPECT_TRUE(e.getMessage().endsWith(c.message)) << e.getMessage();
            }
            else
            {
                EXPECT_TRUE(e.getMessage().contains("Color format")) << e.getMessage();
            }
        }
        EXPECT_EQ(line.getVertices().size(), c.kept) << c.points;
    }
}

TEST_F(LineObjectTest, TheRenderOperationIsALineListOrALineStrip)
{
    LineObject line("line");
    EXPECT_EQ(line.getProperty("render_op"), "line_list");
    // Begins with the operation that is not the default, so each assignment has to change the
    // value, and ends on line_strip for the refusals below.
    for (const char* word : {"line_strip", "line_list", "line_strip"})
    {
        EXPECT_TRUE(line.setProperty("render_op", word));
        EXPECT_EQ(line.getProperty("render_op"), word);
    }
    // Words must match exactly, including their case. The value left from the loop above is not
    // the default, so a refused word that reset the operation to line_list would show up as well.
    for (const char* word : {"triangle_list", "LINE_LIST", ""})
    {
        try
        {
            line.setProperty("render_op", word);
            ADD_FAILURE() << word << " was taken";
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().endsWith(stratum::String("LineObject: invalid render op '") + word + "'"))
                << e.getMessage();
        }
        EXPECT_EQ(line.getProperty("render_op"), "line_strip") << word;
    }
    // Other names reach the object; the class answers with the engine's type name.
    EXPECT_TRUE(line.setProperty("x", "12"));
    EXPECT_EQ(line.getX(), 12.0f);
    EXPECT_EQ(line.getClassName(), "tarn.LineObject");
    const harray<lumenui::PropertyDescription> descriptions = line.getPropertyDescriptions();
    for (const char* name : {"points", "render_op", "x"})
    {
        EXPECT_TRUE(descriptions.contains(lumenui::PropertyDescription(
            name, stratum::String(name) == "x" ? lumenui::PropertyDescription::FLOAT
                                               : lumenui::PropertyDescription::STRING)))
            << name;
    }
}

TEST_F(LineObjectTest, DrawsItsPointsUntexturedInTheirOwnColours)
{
    lumenui::Texture* texture = makeTexture(8, 8);
    LineObject line("line");
    line.setRect(40, 30, 10, 10);
    line.setColor(lumen::Color(0, 255, 0, 255));
    ASSERT_TRUE(line.setProperty("render_op", "line_strip"));
    ASSERT_TRUE(line.setProperty("points", "0,0;10,0;10,10,FF000080"));
    // Neither the object's later colour nor its alpha reaches the lines.
    line.setColor(lumen::Color(255, 255, 255, 64));
    // Bound on purpose: the lines must still go out in the 16-byte layout without texture
    // coordinates, which points checks by the stride.
    rs->setTexture(texture->getTexture());

    const host::gfx::CallLog::Draw draw = drawOnce(line);
    EXPECT_EQ(draw.type, host::gfx::PrimitiveType::LineStrip);
    // A strip joins each point to the one before it, so 3 points make 2 segments.
    EXPECT_EQ(draw.primitiveCount, 2);
    const std::vector<LinePoint> drawn = points(draw);
    // The object stands at 40,30, yet the vertices keep the coordinates given in the property: its
    // position is not added to them.
    const std::vector<LinePoint> expected = {{0, 0, native(lumen::Color(0, 255, 0, 255))},
                                             {10, 0, native(lumen::Color(0, 255, 0, 255))},
                                             {10, 10, native(lumen::Color(255, 0, 0, 128))}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ(drawn[i].x, expected[i].x) << i;
        EXPECT_EQ(drawn[i].y, expected[i].y) << i;
        EXPECT_EQ(drawn[i].color, expected[i].color) << i;
    }

    // A list of three points draws one segment; the odd point is left to the device.
    ASSERT_TRUE(line.setProperty("render_op", "line_list"));
    const host::gfx::CallLog::Draw list = drawOnce(line);
    EXPECT_EQ(list.type, host::gfx::PrimitiveType::LineList);
    EXPECT_EQ(list.primitiveCount, 1);
}

TEST_F(LineObjectTest, TheTextureBoundBeforeIsUnboundForTheLines)
{
    lumenui::Texture* texture = makeTexture(8, 8);
    LineObject line("line");
    ASSERT_TRUE(line.setProperty("points", "0,0;5,5"));
    rs->setTexture(texture->getTexture());
    // Cleared after the texture is bound, so the one null binding counted below can only come from
    // draw.
    setup->log.clear();
    line.draw();
    EXPECT_EQ(setup->log.count("SetTexture null"), 1);
}

TEST_F(LineObjectTest, ACopyAndAnObjectWithoutPointsDrawNothing)
{
    LineObject line("line");
    line.setRect(5, 6, 7, 8);
    setup->log.clear();
    line.draw();
    EXPECT_TRUE(takeDraws().empty());

    ASSERT_TRUE(line.setProperty("render_op", "line_strip"));
    ASSERT_TRUE(line.setProperty("points", "0,0;1,1"));
    // The copy takes over the rectangle and the render operation but no points, so it draws
    // nothing until it is given its own. The unique_ptr owns what clone returns.
    const std::unique_ptr<LineObject> copy(line.clone());
    EXPECT_EQ(copy->getProperty("points"), "");
    EXPECT_EQ(copy->getProperty("render_op"), "line_strip");
    EXPECT_EQ(copy->getX(), 5.0f);
    EXPECT_EQ(copy->getHeight(), 8.0f);
    copy->draw();
    EXPECT_TRUE(takeDraws().empty());

    ASSERT_TRUE(copy->setProperty("points", "0,0;2,2"));
    EXPECT_EQ(points(drawOnce(*copy)).size(), 2u);
}

} // namespace
} // namespace tarn::test
