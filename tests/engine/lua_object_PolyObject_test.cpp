// The script methods of poly objects: the class check, adding vertices with and without a colour, adding each kind
// of poly image with its arguments, the refused types and argument lists that add nothing, and emptying.
#include <gtest/gtest.h>

#include "engine/objects/PolyImage.h"
#include "engine/objects/PolyObject.h"
#include "tests/engine/BindingFixture.h"
#include "ui/Dataset.h"
#include "ui/lumenui.h"
#include "ui/objects/ImageBox.h"

namespace tarn::test
{
namespace
{

// The UI dataset with a poly object "poly" and an image box "box" under its root, and "p" naming the poly object.
class PolyObjectMethods : public BindingFixture
{
protected:
    void SetUp() override
    {
        BindingFixture::SetUp();
        start();
        // This local hides the fixture's own member ui within the method and is a dataset found by
        // name.
        lumenui::Dataset* ui = lumenui::getDatasetByName("ui");
        // The pointer is kept so that tests can look at the C++ state after a script call.
        // Registering under the root is what lets scripts find the object as 'ui.poly'.
        poly = new PolyObject("poly");
        ui->getRoot()->registerChild(poly);
        ui->getRoot()->registerChild(new lumenui::ImageBox("box"));
        // p has to be a global, since every later run or failureOf is a script of its own and
        // would not see a local.
        run("p = object.getObject('ui.poly')");
    }

    PolyObject* poly = nullptr;
};

TEST_F(PolyObjectMethods, MethodsReachPolyObjectsOnlyAndThroughTheObjectTable)
{
    // A method can be called on the object with a colon or taken from the class table
    // object.PolyObject, which then needs the object or its name as first argument.
    EXPECT_EQ(run("return type(p.addVertex) .. type(object.PolyObject.clearPolyImages)"), "functionfunction");
    EXPECT_EQ(failureOf("object.PolyObject.clear('ui.box')"),
              "LuaCppFunction: Class mismatch, object class is 'ImageBox'");
    EXPECT_EQ(failureOf("p:addVertex(1, 2, 3, 4)"), "");
    EXPECT_EQ(poly->getVertices().size(), 1);
}

TEST_F(PolyObjectMethods, AddVertexColours)
{
    struct Case
    {
        const char* call;
        const char* error; // "" when it adds a vertex
        // Null marks a row that must be refused; the loop chooses its checks by this member, not
        // by the error.
        const char* color;
    };
    // Without a colour the vertex is opaque white, and six digits are completed with alpha FF, so
    // 'FF0000' reads back as FF0000FF. The bad number is reported as argument 4 because the object
    // counts as the first.
    const Case cases[] = {
        {"p:addVertex(1, 2, 3, 4)", "", "FFFFFFFF"},
        {"p:addVertex(1, 2, 3, 4, 'FF0000')", "", "FF0000FF"},
        {"p:addVertex(1, 2, 3, 4, '0x00FF0080')", "", "00FF0080"},
        {"p:addVertex(1, 2, 3, 4, 'red')",
         "Color format must be either 0xRRGGBBAA or 0xRRGGBB (with or without 0x prefix)", nullptr},
        {"p:addVertex(1, 2, 'x', 4)", "passed argument 4 as a string, expected number", nullptr},
    };
    for (const Case& c : cases)
    {
        // Each row starts without vertices, so a size of 1 or 0 can be blamed on that row alone.
        run("object.PolyObject.clear(p)");
        const stratum::String failure = failureOf(c.call);
        if (c.color != nullptr)
        {
            EXPECT_EQ(failure, "") << c.call;
            // An ASSERT, since the next line reads the first element.
            ASSERT_EQ(poly->getVertexColors().size(), 1) << c.call;
            EXPECT_EQ(poly->getVertexColors()[0].hex(), c.color) << c.call;
        }
        else
        {
            EXPECT_TRUE(failure.contains(c.error)) << c.call << ": " << failure;
            EXPECT_TRUE(poly->getVertices().empty()) << c.call;
        }
    }
}

TEST_F(PolyObjectMethods, AddPolyImageBuildsEachKindFromItsArguments)
{
    // Nine arguments shared by every kind; what follows them depends on the type.
    const stratum::String common = "0, 0, 10, 10, 0, 0, 8, 8, 'FFFFFF'";
    EXPECT_EQ(failureOf("p:addPolyImage(''," + common + ")"), "");
    // The last of the four extra numbers becomes the phase, 45 here. Different values are used so
    // that swapped arguments would show.
    EXPECT_EQ(failureOf("p:addPolyImage('oscillate'," + common + ", 1, 2, 3, 45)"), "");
    EXPECT_EQ(failureOf("p:addPolyImage('oscillate_rotate'," + common + ", 1, 2, 3, 4, 5, 6, 7, 8)"), "");
    EXPECT_EQ(failureOf("p:addPolyImage('scroll'," + common + ", 30)"), "");
    EXPECT_EQ(failureOf("p:addPolyImage('glow'," + common + ", 50, 250, 2)"), "");
    EXPECT_EQ(failureOf("p:addPolyImage('parallax'," + common + ", 0.5)"), "");
    EXPECT_EQ(failureOf("p:addPolyImage('parallaxGlow'," + common + ", 12, 13, 14, 15)"), "");
    // Stops the test if an image is missing, because the indexes below follow the order of the
    // calls above.
    ASSERT_EQ(poly->getPolyImages().size(), 7u);
    EXPECT_TRUE(poly->isDirty());
    const auto& images = poly->getPolyImages();
    // Compares the exact class; a dynamic_cast would also accept a derived kind.
    EXPECT_EQ(typeid(*images[0]), typeid(PolyImage));
    auto* sway = dynamic_cast<PolyImageOscillate*>(images[1].get());
    ASSERT_NE(sway, nullptr);
    EXPECT_EQ(sway->phase, 45.0f);
    auto* turn = dynamic_cast<PolyImageOscillateRotate*>(images[2].get());
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->amplitudeX, 1.0f);
    EXPECT_EQ(turn->anglePhase, 8.0f);
    auto* scroll = dynamic_cast<PolyImageScroll*>(images[3].get());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->speed, 30.0f);
    EXPECT_EQ(scroll->offset, 0.0f);
    auto* glow = dynamic_cast<PolyImageGlow*>(images[4].get());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->maxAlpha, 250.0f);
    // The phase is not among the arguments, so only its range can be checked.
    EXPECT_TRUE(glow->phase >= 0.0f && glow->phase < 360.0f);
    EXPECT_EQ(dynamic_cast<PolyImageParallax*>(images[5].get())->factor, 0.5f);
    auto* shimmer = dynamic_cast<PolyImageParallaxGlow*>(images[6].get());
    ASSERT_NE(shimmer, nullptr);
    EXPECT_EQ(shimmer->factor, 12.0f);
    EXPECT_EQ(shimmer->minAlpha, 13.0f);
    EXPECT_EQ(shimmer->maxAlpha, 14.0f);
    EXPECT_EQ(shimmer->speed, 15.0f);
    EXPECT_EQ(images[0]->owner, poly);
    EXPECT_EQ(images[0]->w, 10.0f);
    EXPECT_EQ(images[0]->uw, 8.0f);
}

TEST_F(PolyObjectMethods, RefusedCallsAddNothing)
{
    const stratum::String common = "0, 0, 10, 10, 0, 0, 8, 8, 'FFFFFF'";
    EXPECT_TRUE(failureOf("p:addPolyImage('wave'," + common + ")").endsWith("PolyObject: Unknown PolyImage type: wave"));
    // Counted from the object: p is 1, the type 2, the nine common values 3 to 11, and the given
    // numbers 12 and 13, so the first missing one is 14.
    const stratum::String missing = failureOf("object.PolyObject.addPolyImage(p, 'oscillate', " + common + ", 1, 2)");
    EXPECT_TRUE(missing.contains("bad argument #14 to 'addPolyImage' (number expected, got no value)")) << missing;
    EXPECT_TRUE(failureOf("p:addPolyImage('', 0, 0, 10, 10, 0, 0, 8, 8, 'pink')").contains("Color format"));
    EXPECT_TRUE(poly->getPolyImages().empty());
    // A refused call must not mark the object as changed either.
    EXPECT_FALSE(poly->isDirty());
}

TEST_F(PolyObjectMethods, ClearKeepsThePolyImagesWhichRebuildAndClearPolyImagesEmptiesBoth)
{
    run("p:addPolyImage('oscillate', 0, 0, 10, 10, 0, 0, 8, 8, 'FFFFFF', 4, 0, 1, 0)");
    poly->update(0.1f);
    // One rectangle is built as two triangles of three vertices each, and this happens in update,
    // not when the image is added.
    EXPECT_EQ(poly->getVertices().size(), 6);
    run("object.PolyObject.clear(p)");
    EXPECT_TRUE(poly->getVertices().empty());
    poly->update(0.1f);
    // The poly image outlived clear, so the next update builds its six vertices again.
    EXPECT_EQ(poly->getVertices().size(), 6);
    // This one removes the source as well as the vertices.
    run("p:clearPolyImages()");
    EXPECT_TRUE(poly->getVertices().empty());
    EXPECT_TRUE(poly->getPolyImages().empty());
    EXPECT_NE(failureOf("object.PolyObject.clear()"), "") << "the object is required";
}

} // namespace
} // namespace tarn::test
