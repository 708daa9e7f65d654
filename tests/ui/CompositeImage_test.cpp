// Composite images on the recording device, the dataset rectangle reader and the alpha product.
#include "ImageFixture.h"
#include "base/hexception.h"
#include "base/hresource.h"
#include "base/xml/Document.h"
#include "base/xml/Node.h"
#include "tests/TestPaths.h"
#include "ui/CompositeImage.h"
#include "ui/Image.h"

namespace lumenui_test
{

using lumenui::CompositeImage;
using lumenui::Image;
using Rect = planar::Rectangle;

// Draws a composite of two images on a recording device and reads back the quads, then checks the
// rectangle reader and the alpha product as plain functions. The fixture fills a 100 x 20 canvas
// with two halves, each an image of 25 x 10 texture pixels shown at 50 x 20. Tests draw and then
// call takeDraws or drawnQuads, which hand over what was drawn since the last call. The images are
// declared before the composite, so the composite, which refers to them by plain pointer, is
// destroyed first.
class CompositeImageTest : public ImageFixture
{
protected:
    void SetUp() override
    {
        ImageFixture::SetUp();
        texture = makeTexture(100, 100);
        left = std::make_unique<Image>(texture, "left", Rect(0, 0, 25, 10));
        right = std::make_unique<Image>(texture, "right", Rect(50, 50, 25, 10));
        bar.addImageRef(left.get(), Rect(0, 0, 50, 20));
        bar.addImageRef(right.get(), Rect(50, 0, 50, 20));
    }

    // Left, top, right and bottom of every quad drawn since the last call.
    std::vector<Rect> drawnQuads()
    {
        std::vector<Rect> quads;
        for (const host::gfx::CallLog::Draw& draw : takeDraws())
        {
            std::vector<RecordedVertex> v = vertices(draw);
            // The first vertex is read as the top left corner and the fourth as the bottom right,
            // so this depends on the order in which a quad's vertices are written.
            quads.push_back(Rect(v[0].x, v[0].y, v[3].x, v[3].y));
        }
        return quads;
    }

    lumenui::Texture* texture = nullptr;
    std::unique_ptr<Image> left, right;
    CompositeImage bar{"bar", planar::Vector2(100, 20)};
};

TEST_F(CompositeImageTest, PartsScaleAndClipWithTheComposite)
{
    struct Case
    {
        const char* label;
        Rect clip;
        std::vector<Rect> quads; // left, top, right, bottom of each part drawn
    };
    // Drawing the 100 x 20 canvas at 200 x 40 doubles it, and 10,10 shifts it: the first part ends
    // at 10 + 50 * 2 = 110. A clip cuts the parts without stretching the rest. Width 60 leaves 10
    // of the second part's 50 units, drawn from 110 to 130. Width 40 ends the first part at 10 +
    // 40 * 2 = 90 and drops the second.
    const Case cases[] = {
        {"unclipped", Rect(), {Rect(10, 10, 110, 50), Rect(110, 10, 210, 50)}},
        {"clip with zero height draws whole", Rect(0, 0, 60, 0), {Rect(10, 10, 110, 50), Rect(110, 10, 210, 50)}},
        // The first part whole, the second its first fifth.
        {"clip into the second part", Rect(0, 0, 60, 20), {Rect(10, 10, 110, 50), Rect(110, 10, 130, 50)}},
        {"clip before the second part", Rect(0, 0, 40, 20), {Rect(10, 10, 90, 50)}},
        {"clip of the lower half", Rect(0, 10, 100, 10), {Rect(10, 30, 110, 50), Rect(110, 30, 210, 50)}},
    };
    for (const Case& c : cases)
    {
        bar.setClipRect(c.clip);
        bar.draw(Rect(10, 10, 200, 40), lumen::Color::White);
        std::vector<Rect> quads = drawnQuads();
        // The loop below indexes the expected quads by the drawn count, so a differing count has
        // to end the test here.
        ASSERT_EQ(quads.size(), c.quads.size()) << c.label;
        for (std::size_t i = 0; i < quads.size(); ++i)
        {
            EXPECT_FLOAT_EQ(quads[i].x, c.quads[i].x) << c.label << " part " << i;
            EXPECT_FLOAT_EQ(quads[i].y, c.quads[i].y) << c.label << " part " << i;
            EXPECT_FLOAT_EQ(quads[i].w, c.quads[i].w) << c.label << " part " << i;
            EXPECT_FLOAT_EQ(quads[i].h, c.quads[i].h) << c.label << " part " << i;
        }
    }
}

TEST_F(CompositeImageTest, PartsGetTheirClipBackUnlessToldOtherwise)
{
    const Rect own(1, 1, 2, 2);
    right->setClipRect(own);
    bar.setClipRect(Rect(0, 0, 60, 20));
    bar.draw(Rect(0, 0, 100, 20), lumen::Color::White);
    EXPECT_FLOAT_EQ(right->getClipRect().w, own.w);
    EXPECT_FLOAT_EQ(right->getClipRect().x, own.x);

    ASSERT_TRUE(bar.setProperty("restore_clip_rects", "0"));
    EXPECT_EQ(bar.getProperty("restore_clip_rects"), "0");
    bar.draw(Rect(0, 0, 100, 20), lumen::Color::White);
    EXPECT_FLOAT_EQ(right->getClipRect().x, 0.0f);
    // The clip reaches 10 units into the second part's 50, a fifth, so 5 of its 25 source pixels
    // remain, at the full height of 10. With restoring off, this clip stays on the image after the
    // draw.
    EXPECT_FLOAT_EQ(right->getClipRect().w, 5.0f);
    EXPECT_FLOAT_EQ(right->getClipRect().h, 10.0f);
}

TEST_F(CompositeImageTest, NothingIsDrawnForTransparencyEmptyCanvasOrVertices)
{
    bar.draw(Rect(0, 0, 100, 20), lumen::Color(255, 255, 255, 0));
    // A canvas width of 0 gives no scale from canvas units to the drawn size, so the part added to
    // it must not show up.
    CompositeImage empty("empty", planar::Vector2(0, 20));
    empty.addImageRef(left.get(), Rect(0, 0, 10, 10));
    empty.draw(Rect(0, 0, 100, 20), lumen::Color::White);
    bar.draw(harray<lumen::TexturedVertex>({{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}}), lumen::Color::White);
    // The record has not been taken since the test began, so this one check covers the three draws
    // above.
    EXPECT_TRUE(takeDraws().empty());
    EXPECT_TRUE(
        log.contains("lumenui", "CompositeImage::draw(harray<lumen::TexturedVertex>, lumen::Color) is not supported!"));
}

TEST_F(CompositeImageTest, SourceSizeIsTheCanvasAndCloneSharesTheParts)
{
    EXPECT_EQ(bar.getProperty("size"), "100.000000,20.000000");
    bar.setProperty("w", "80");
    EXPECT_FLOAT_EQ(bar.getSrcWidth(), 80.0f);
    bar.setRestoreClipRects(false);
    // The clone is the caller's to free, while the images it points to stay owned by the fixture.
    std::unique_ptr<CompositeImage> copy(bar.clone());
    ASSERT_EQ(copy->getImageRefs().size(), 2);
    EXPECT_EQ(copy->getImageRefs()[1].image, right.get());
    EXPECT_FALSE(copy->isRestoreClipRects());
    EXPECT_FLOAT_EQ(copy->getSrcSize().x, 80.0f);
}

// The elements of the fixture rects.xml: R elements with their rectangles, then malformed Bad elements.
TEST(ReadRectNode, RectWinsThenPositionOrXYAndSizeOrWH)
{
    stratum::String previous = stratum::Resource::getWorkingDirectory();
    // The document is opened by a relative name, so the working directory has to point at the
    // fixtures before that.
    stratum::Resource::setWorkingDirectory(testpaths::fixtures());
    {
        stratxml::Document document("rects.xml");
        const Rect expected[] = {Rect(1, 2, 3, 4), Rect(5, 0, 7, 8), Rect(1, 2, 3, 4), Rect(0, 0, 0, 2.5f), Rect()};
        int index = 0, bad = 0;
        for (stratxml::Node* node = document.getRoot()->firstChild(); node != nullptr; node = node->nextSibling())
        {
            if (*node == "Bad")
            {
                EXPECT_THROW(lumenui::readRectNode(node), stratum::_Exception);
                ++bad;
                continue;
            }
            ASSERT_LT(index, 5);
            const Rect& e = expected[index++];
            Rect r = lumenui::readRectNode(node);
            // The index has already moved past this element, so the number in a failure message
            // counts from 1.
            EXPECT_FLOAT_EQ(r.x, e.x) << index;
            EXPECT_FLOAT_EQ(r.y, e.y) << index;
            EXPECT_FLOAT_EQ(r.w, e.w) << index;
            EXPECT_FLOAT_EQ(r.h, e.h) << index;
        }
        EXPECT_EQ(index, 5);
        EXPECT_EQ(bad, 3);
    }
    stratum::Resource::setWorkingDirectory(previous);
}

TEST(MultiplyAlpha, AlphaIsTheTruncatedProductAndColourStays)
{
    struct Case
    {
        unsigned char a, b, result;
    };
    // 100 * 200 / 255 is 78.43 and gives 78. The pair 255 and 1 pins the divisor: 255 / 255 is 1,
    // while a division by 256 would give 0.
    const Case cases[] = {{100, 200, 78}, {255, 255, 255}, {0, 255, 0}, {255, 1, 1}, {128, 128, 64}};
    for (const Case& c : cases)
    {
        // The two colours differ in red, green and blue, so the checks below show that these come
        // from the first argument.
        lumen::Color result = lumenui::multiplyAlpha(lumen::Color(10, 20, 30, c.a), lumen::Color(1, 2, 3, c.b));
        EXPECT_EQ(result.a, c.result) << int(c.a) << " * " << int(c.b);
        EXPECT_EQ(result.r, 10);
        EXPECT_EQ(result.g, 20);
        EXPECT_EQ(result.b, 30);
    }
}

} // namespace lumenui_test
