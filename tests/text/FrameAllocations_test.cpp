// Text laid out again every frame (caching off) allocates nothing once its buffers have grown: counted by
// replacing the global allocation functions of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "DeviceFixture.h"
#include "tests/text/SystemFonts.h"
#include "text/ttf/FontTtf.h"

namespace
{

std::atomic<long> allocations{0};
std::atomic<long long> allocatedBytes{0};

} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    allocatedBytes += static_cast<long long>(size);
    if (void* result = std::malloc(size > 0 ? size : 1))
    {
        return result;
    }
    throw std::bad_alloc();
}

// These replace the global pair, so memory from operator new does reach free here; GCC sees the malloc/free
// pair only after inlining into new-expressions and calls it a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void operator delete(void* pointer) noexcept
{
    std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    std::free(pointer);
}

#pragma GCC diagnostic pop

namespace
{

using scrib::Horizontal;
using scrib::Vertical;

class FrameAllocations : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        makeRenderer();
    }

    void makeRenderer()
    {
        delete renderer;
        renderer = new scrib::Renderer();
        sans = new scribttf::FontTtf(dejaVuSans, "sans", 19.0f, 1.0f, 0.0f);
        renderer->registerFont(sans, true);
        takeDraws();
    }

    // Wrapped, justified (spaces dropped), a line feed, a run of spaces and lines culled below the rectangle.
    struct Shown
    {
        const char* text;
        Horizontal horizontal;
        lumen::Color color;
        planar::Rectangle rect;
    };
    static const Shown& shown(int which)
    {
        static const Shown texts[] = {
            {"the old lighthouse keeper found a brass key under the dusty map of the harbour",
             Horizontal::LeftWrapped, lumen::Color(255, 255, 255, 255), planar::Rectangle(10, 10, 200, 400)},
            {"while the storm rolled in   from the north\nand gulls circled above the village", Horizontal::Justified,
             lumen::Color(255, 200, 100, 255), planar::Rectangle(300, 10, 180, 400)},
            {"where nobody remembered the ship that brought the keeper there long ago", Horizontal::CenterWrapped,
             lumen::Color(255, 255, 255, 255), planar::Rectangle(500, 10, 150, 30)},
        };
        return texts[which];
    }

    void draw(int which)
    {
        const Shown& each = shown(which);
        renderer->drawText("sans", each.text, each.horizontal, Vertical::Top, each.color, each.rect);
    }

    // Glyphs go into the page in the order they are first drawn: a fresh font gets them in the order a frame
    // draws them, so the texts' texture coordinates match.
    void placeGlyphsInFrameOrder()
    {
        for (int which = 0; which < 3; ++which)
        {
            const stratum::String text(shown(which).text);
            for (int index = 0; index < static_cast<int>(text.size());)
            {
                int bytes = 0;
                sans->getPage(text.codePointAt(index, &bytes));
                index += bytes > 0 ? bytes : 1;
            }
        }
    }

    void frame()
    {
        for (int which = 0; which < 3; ++which)
        {
            draw(which);
        }
    }

    // Allocations made by one frame, and what it drew.
    long countFrame(std::vector<host::gfx::CallLog::Draw>& draws)
    {
        takeDraws();
        const long before = allocations.load();
        frame();
        const long result = allocations.load() - before;
        draws = takeDraws();
        return result;
    }

    scribttf::FontTtf* sans = nullptr;
};

} // namespace

TEST_F(FrameAllocations, LayingOutEveryFrameDrawsTheSameAndAllocatesNoMoreThanDrawingFromTheCache)
{
    // Each text drawn by a renderer of its own, with nothing left over from other layouts.
    std::vector<host::gfx::CallLog::Draw> fresh;
    for (int which = 0; which < 3; ++which)
    {
        makeRenderer();
        placeGlyphsInFrameOrder();
        draw(which);
        for (host::gfx::CallLog::Draw& each : takeDraws())
        {
            fresh.push_back(std::move(each));
        }
    }
    ASSERT_GE(fresh.size(), 3u);

    renderer->setCacheSize(0);
    frame();
    frame();
    std::vector<host::gfx::CallLog::Draw> laidOut;
    const long layoutAllocations = countFrame(laidOut);

    renderer->setCacheSize(1000);
    frame();
    std::vector<host::gfx::CallLog::Draw> cached;
    const long cacheAllocations = countFrame(cached);

    ASSERT_EQ(fresh.size(), laidOut.size());
    ASSERT_EQ(fresh.size(), cached.size());
    for (size_t i = 0; i < fresh.size(); ++i)
    {
        EXPECT_EQ(fresh[i].vertices, laidOut[i].vertices) << i;
        EXPECT_EQ(fresh[i].vertices, cached[i].vertices) << i;
    }
    // All a cached frame allocates is the recording device's log of its draws.
    EXPECT_LE(layoutAllocations, cacheAllocations);
}

// One word longer than any other leaves no trace on the words laid out after it.
TEST_F(FrameAllocations, ALongWordDoesNotMakeLaterWordsHoldItsLength)
{
    std::string shortWords;
    for (int i = 0; i < 1000; ++i)
    {
        shortWords += "map key ";
    }
    const stratum::String many(shortWords);
    const stratum::String longWord(std::string(20000, 'w'));
    const planar::Rectangle wide(0, 0, 1.0e7f, 1000);
    const lumen::Color white(255, 255, 255, 255);
    auto layOut = [&](const stratum::String& text)
    {
        const long long before = allocatedBytes.load();
        const harray<scrib::RenderLine> lines =
            renderer->makeRenderLines("sans", text, Horizontal::Left, Vertical::Top, white, wide);
        EXPECT_EQ(1, lines.size());
        return allocatedBytes.load() - before;
    };
    renderer->setCacheSize(0);
    const long long fresh = layOut(many);

    makeRenderer();
    renderer->setCacheSize(0);
    layOut(longWord);
    const long long afterLongWord = layOut(many);
    // Before, each of the 2,000 words and spaces reserved room for 20,000 widths: 160 MB.
    EXPECT_LE(afterLongWord, fresh + 64 * 1024) << "fresh " << fresh;
}
