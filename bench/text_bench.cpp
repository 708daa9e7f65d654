// Text through the renderer: 200 wrapped lines of about 60 characters per frame in DejaVu Sans with a 16 px
// em (five paragraphs of 40 lines, drawn side by side) in a 1024x768 window, each frame ended by a one-pixel
// read-back so that it is really drawn. Prints the median frame time with the caches warm ("cached") and
// with the caches off so that every frame lays the text out again ("layout").
//   text_bench [cached|layout...]      (default both; SDL_VIDEODRIVER=offscreen for a headless run)
//   text_bench bbox [FILE.png]         the bounding box of the drawn text, from a read-back of one frame, or
//                                      of the text in a screenshot (everything not the most common colour)
//   text_bench memory                  the memory a cache entry of one line of the text holds
#include "base/hlog.h"
#include "bench/BenchStage.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/Image.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "text/CacheEntry.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Warmup = 10;
constexpr int Frames = 120;
const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The font's height is ascender + descender: DejaVu Sans has (1901 + 483) / 2048 em, so a 16 px em is
// 18.6 px, which the whole-pixel size request makes 19 (and the face's whole-pixel em 16 again).
constexpr float FontHeight = 19.0f;
const char* const Words[] = {"the",     "old",   "lighthouse", "keeper",     "found",   "a",       "brass", "key",
                             "under",   "dusty", "map",        "of",         "harbour", "while",   "storm", "rolled",
                             "in",      "from",  "north",      "and",        "gulls",   "circled", "above", "quiet",
                             "village", "where", "nobody",     "remembered", "ship"};

struct Text
{
    std::vector<stratum::String> paragraphs;
    float limit = 0.0f;
    int chars = 0;
};

int lineCount(scrib::Renderer* renderer, const stratum::String& text, float limit)
{
    return renderer
        ->makeRenderLines("sans", text, scrib::Horizontal::LeftWrapped, scrib::Vertical::Top, lumen::Color(),
                          planar::Rectangle(0, 0, limit, 100000))
        .size();
}

// Five paragraphs that each wrap into 40 lines of about 60 characters: each one takes as many words of a
// random stream as still wrap into 40 lines, found by halving (adding words never takes lines away), and
// the word after it is dropped.
Text makeText(scrib::Renderer* renderer)
{
    std::mt19937 random(7);
    auto word = [&random] { return stratum::String(Words[random() % (sizeof(Words) / sizeof(Words[0]))]); };
    stratum::String sample;
    for (int i = 0; i < 400; ++i)
    {
        sample += (i > 0 ? " " : "") + word();
    }
    Text text;
    text.limit = renderer->getTextWidth("sans", sample) / sample.size() * 64.0f;
    std::vector<stratum::String> stream;
    // 40 lines of 64 characters hold fewer than 1024 words of two or more characters.
    for (int i = 0; i < 5 * 1024; ++i)
    {
        stream.push_back(word());
    }
    auto join = [&stream](int first, int count)
    {
        stratum::String result = stream[first];
        for (int i = first + 1; i < first + count; ++i)
        {
            result += " " + stream[i];
        }
        return result;
    };
    int first = 0;
    for (int p = 0; p < 5; ++p)
    {
        int fits = 1, tooMany = 1024;
        while (tooMany - fits > 1)
        {
            const int middle = (fits + tooMany) / 2;
            (lineCount(renderer, join(first, middle), text.limit) > 40 ? tooMany : fits) = middle;
            renderer->clearCache();
        }
        text.paragraphs.push_back(join(first, fits));
        text.chars += static_cast<int>(text.paragraphs.back().size());
        first += fits + 1;
    }
    return text;
}

void drawFrame(scrib::Renderer* renderer, const Text& text, lumen::RenderSystem* rs)
{
    rs->setOrthoProjection(planar::Rectangle(0, 0, Width, Height));
    rs->clear(false, planar::Rectangle(0, 0, Width, Height), lumen::Color(0, 0, 0, 255));
    rs->setTextureBlendMode(lumen::BlendMode::Alpha);
    for (int p = 0; p < 5; ++p)
    {
        renderer->drawText("sans", text.paragraphs[p], scrib::Horizontal::LeftWrapped, scrib::Vertical::Top,
                           lumen::Color(255, 255, 255, 255),
                           planar::Rectangle(10.0f + p * 110.0f, 4.0f, text.limit, Height - 4.0f));
    }
}

// Prints the bytes a cache entry of the text's first line holds, in the text cache and in the lines cache.
void printEntryBytes(scrib::Renderer* renderer, const Text& text)
{
    const planar::Rectangle rect(10.0f, 4.0f, text.limit, Height - 4.0f);
    const lumen::Color white(255, 255, 255, 255);
    const harray<scrib::RenderLine> paragraph =
        renderer->makeRenderLines("sans", text.paragraphs[0], scrib::Horizontal::LeftWrapped, scrib::Vertical::Top,
                                  white, rect);
    const stratum::String line = paragraph[0].text;
    stratum::String plain = line;
    const harray<scrib::FormatTag> tags = renderer->prepareFormatting(plain, "sans", white);
    scrib::CacheEntryLines lines;
    lines.set(line, "sans", rect, scrib::Horizontal::LeftWrapped, scrib::Vertical::Top, white, planar::Vector2());
    lines.value = renderer->createRenderLines(plain, tags, scrib::Horizontal::LeftWrapped, scrib::Vertical::Top, rect,
                                              planar::Vector2());
    scrib::CacheEntryText quads;
    quads.set(line, "sans", rect, scrib::Horizontal::LeftWrapped, scrib::Vertical::Top, white, planar::Vector2());
    quads.value = renderer->createRenderSequences(line, lines.value, tags, rect);
    // Cached entries are copies, which hold exactly what they need.
    const scrib::CacheEntryLines linesCopy = lines;
    const scrib::CacheEntryText quadsCopy = quads;
    std::printf("ENTRY chars=%d text_cache_bytes=%zu lines_cache_bytes=%zu\n", static_cast<int>(line.size()),
                quadsCopy.bytes(), linesCopy.bytes());
}

// Prints "BBOX x0 y0 x1 y1" (inclusive) of the pixels whose colour is not the most common one.
int printBoundingBox(const lumen::Image* image)
{
    if (image == nullptr || lumen::Image::getFormatBpp(image->format) < 3)
    {
        std::fprintf(stderr, "no picture to measure\n");
        return 1;
    }
    const int bpp = lumen::Image::getFormatBpp(image->format);
    auto colour = [&](int x, int y)
    {
        const unsigned char* p = image->data + (static_cast<size_t>(y) * image->width + x) * bpp;
        return static_cast<unsigned int>(p[0]) << 16 | static_cast<unsigned int>(p[1]) << 8 | p[2];
    };
    std::map<unsigned int, int> counts;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            ++counts[colour(x, y)];
    unsigned int background = 0;
    int most = 0;
    for (const auto& [value, count] : counts)
        if (count > most)
        {
            background = value;
            most = count;
        }
    int x0 = image->width, y0 = image->height, x1 = -1, y1 = -1;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
            if (colour(x, y) != background)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    std::printf("BBOX %d %d %d %d size=%dx%d\n", x0, y0, x1, y1, x1 - x0 + 1, y1 - y0 + 1);
    return 0;
}

void run(const char* mode, scrib::Renderer* renderer, const Text& text, lumen::RenderSystem* rs, lumen::Window* window)
{
    const bool layout = std::strcmp(mode, "layout") == 0;
    renderer->clearCache();
    renderer->setCacheSize(layout ? 0 : 1000);
    lumen::Texture* probe = rs->newTexture(false);
    probe->create(1, 1, lumen::Color::Clear, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_RENDER_TARGET);
    host::sys::Clock& clock = host::sys::clock();
    std::vector<double> times;
    for (int frame = 0; frame < Warmup + Frames; ++frame)
    {
        double start = clock.milliseconds();
        window->checkEvents();
        drawFrame(renderer, text, rs);
        rs->presentFrame();
        // The read-back waits until everything queued before it is drawn.
        rs->setRenderTarget(probe);
        rs->clear(true, false);
        rs->setRenderTarget(nullptr);
        lumen::Texture::Lock lock = probe->tryLockSystem(0, 0, 1, 1);
        probe->unlockSystem(lock, false);
        if (frame >= Warmup)
        {
            times.push_back(clock.milliseconds() - start);
        }
    }
    double sum = 0.0;
    for (double time : times)
    {
        sum += time;
    }
    const double mean = sum / times.size();
    std::printf("BENCH name=tarn_text_%s frames=%d mean_ms=%.3f median_ms=%.3f items_per_s=%.1f chars_per_line=%.3f "
                "lines=200\n",
                mode, Frames, mean, bench::median(times), text.chars / (mean / 1000.0), text.chars / 200.0);
    std::fflush(stdout);
    delete probe;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "bbox") == 0 && std::strstr(argv[2], ".png") != nullptr)
    {
        lumen::init();
        std::unique_ptr<lumen::Image> shot(lumen::Image::createFromFile(argv[2], lumen::Image::FORMAT_RGB));
        return printBoundingBox(shot.get());
    }
    std::vector<const char*> modes;
    for (int i = 1; i < argc; ++i)
    {
        modes.push_back(argv[i]);
    }
    if (modes.empty())
    {
        modes = {"cached", "layout"};
    }
    bench::Stage stage(Width, Height, "text bench");
    if (!stage.ok())
        return 1;
    lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
    lumen::Win32_Window* window = stage.window;
    scrib::init();
    scribttf::init();
    scrib::mainRenderer->registerFont(new scribttf::FontTtf(FontFile, "sans", FontHeight, 1.0f, 0.0f), true);
    const Text text = makeText(scrib::mainRenderer);
    int result = 0;
    for (const char* mode : modes)
    {
        if (std::strcmp(mode, "memory") == 0)
        {
            printEntryBytes(scrib::mainRenderer, text);
            continue;
        }
        if (std::strcmp(mode, "bbox") == 0)
        {
            drawFrame(scrib::mainRenderer, text, rs);
            std::unique_ptr<lumen::Image> shot(rs->takeScreenshot(lumen::Image::FORMAT_RGB));
            result |= printBoundingBox(shot.get());
            continue;
        }
        run(mode, scrib::mainRenderer, text, rs, window);
    }
    scrib::destroy();
    scribttf::destroy();
    return result;
}
