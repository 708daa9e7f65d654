// Text through the renderer: 200 wrapped lines of about 60 characters per frame in 16 px DejaVu Sans (five
// paragraphs of 40 lines, drawn side by side) in a 1024x768 window, each frame ended by a one-pixel
// read-back so that it is really drawn. Prints the median frame time with the caches warm ("cached") and
// with the caches off so that every frame lays the text out again ("layout").
//   text_bench [cached|layout...]      (default both; SDL_VIDEODRIVER=offscreen for a headless run)
#include "base/hlog.h"
#include "bench/BenchStage.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "text/Renderer.h"
#include "text/scrib.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Five paragraphs that each wrap into 40 lines of about 60 characters.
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
    for (int p = 0; p < 5; ++p)
    {
        stratum::String paragraph = word();
        while (true)
        {
            stratum::String longer = paragraph + " " + word();
            if (lineCount(renderer, longer, text.limit) > 40)
            {
                break;
            }
            paragraph = longer;
        }
        text.paragraphs.push_back(paragraph);
        text.chars += static_cast<int>(paragraph.size());
    }
    renderer->clearCache();
    return text;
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
        rs->setOrthoProjection(planar::Rectangle(0, 0, Width, Height));
        rs->clear(false, planar::Rectangle(0, 0, Width, Height), lumen::Color(0, 0, 0, 255));
        rs->setTextureBlendMode(lumen::BlendMode::Alpha);
        for (int p = 0; p < 5; ++p)
        {
            renderer->drawText("sans", text.paragraphs[p], scrib::Horizontal::LeftWrapped, scrib::Vertical::Top,
                               lumen::Color(255, 255, 255, 255),
                               planar::Rectangle(10.0f + p * 110.0f, 4.0f, text.limit, Height - 4.0f));
        }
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
    scrib::mainRenderer->registerFont(new scribttf::FontTtf(FontFile, "sans", 16.0f, 1.0f, 0.0f), true);
    const Text text = makeText(scrib::mainRenderer);
    for (const char* mode : modes)
    {
        run(mode, scrib::mainRenderer, text, rs, window);
    }
    scrib::destroy();
    scribttf::destroy();
    return 0;
}
