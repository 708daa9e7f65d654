// Glyph memory of one large font: DejaVu Sans at 512 px (the largest height font.create takes) showing 1,000
// characters, ten a frame, each its own text, in a 1024x768 window. Each round runs in a fresh child of this
// program; it reports the glyph pages' pixels at their most (the textures the render system holds: the font's
// pages alone), their count, the growth of the resident memory and the time to show all the characters.
//   glyph_memory_bench [rounds] [characters]        (defaults 5 and 1000; SDL_VIDEODRIVER=offscreen headless)
// Prints each round, then the medians with their spread, beside the glyph page budget when the build has one.
// One frame's text needing more than the budget, five frames at 512 px, once (bench/run_glyph_thrash.sh):
//   glyph_memory_bench thrash label      one text of 1,200 characters
//   glyph_memory_bench thrash fonts      70 fonts, a text of six characters each
//   glyph_memory_bench thrash measure    font.getTextWidth of the 1,200 characters, five times
// Prints "BENCH scenario=<s> total_ms=<all five> later_ms=<the median of frames two to five>".
#include "bench/BenchStage.h"
#include "host/sys/Clock.h"
#include "platform/Texture.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "text/Renderer.h"
#include "text/ttf/FontTtf.h"
#include "text/ttf/scribttf.h"
#if __has_include("text/GlyphPages.h")
#include "text/GlyphPages.h"
#define GLYPH_PAGE_BUDGET scrib::kMaxGlyphPageBytes
#endif

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

const char* const FontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float FontHeight = 512.0f;
constexpr int PerFrame = 10;

struct Figures
{
    double peakPageMegabytes = -1.0;
    double peakPages = 0.0;
    double residentGrowthMegabytes = 0.0;
    double milliseconds = 0.0;
};

// The first count characters the font has past ASCII.
std::vector<unsigned int> characters(int count)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::vector<unsigned int> codes;
    if (FT_Init_FreeType(&library) != 0)
        return codes;
    if (FT_New_Face(library, FontFile, 0, &face) == 0)
    {
        FT_UInt index = 0;
        for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0 && int(codes.size()) < count;
             code = FT_Get_Next_Char(face, code, &index))
            if (code >= 0x100)
                codes.push_back(unsigned(code));
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return codes;
}

Figures measure(const std::vector<unsigned int>& codes)
{
    Figures figures;
    bench::Stage stage(1024, 768, "glyph memory bench");
    if (!stage.ok())
        return figures;
    lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
    rs->setOrthoProjection(planar::Rectangle(0, 0, 1024, 768));
    scribttf::init();
    {
        scrib::Renderer renderer;
        const double before = bench::residentMegabytes();
        const double start = host::sys::milliseconds();
        renderer.registerFont(new scribttf::FontTtf(FontFile, "big", FontHeight, 0.25f, 0.0f), true);
        double peak = 0.0;
        for (std::size_t i = 0; i < codes.size(); i += PerFrame)
        {
            rs->clear();
            for (std::size_t k = i; k < std::min(codes.size(), i + PerFrame); ++k)
            {
                const float x = float((k - i) % 5) * 200.0f;
                const float y = float((k - i) / 5) * 300.0f;
                renderer.drawText("big", stratum::String::fromCodePoint(codes[k]), scrib::Horizontal::Left,
                                  scrib::Vertical::Top, lumen::Color(), planar::Rectangle(x, y, 200, 300));
            }
            lumen::Color pixel;
            rs->readPixel(0, 0, pixel);
            rs->presentFrame();
            double bytes = 0.0;
            int pages = 0;
            for (lumen::Texture* texture : rs->getTextures())
            {
                if (texture->getWidth() == 1024 && texture->getHeight() == 1024)
                {
                    bytes += texture->getByteSize();
                    ++pages;
                }
            }
            if (bytes > peak)
            {
                peak = bytes;
                figures.peakPages = pages;
            }
        }
        figures.milliseconds = host::sys::milliseconds() - start;
        figures.peakPageMegabytes = peak / (1024.0 * 1024.0);
        figures.residentGrowthMegabytes = bench::residentMegabytes() - before;
        renderer.destroyAllFonts();
    }
    scribttf::destroy();
    return figures;
}

// One measurement in a fresh process, so that memory an earlier one freed cannot be reused and hide a cost.
Figures measureInChild(const std::vector<unsigned int>& codes)
{
    Figures figures;
    int channel[2];
    if (pipe(channel) != 0)
        return figures;
    pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        Figures measured = measure(codes);
        ssize_t written = write(channel[1], &measured, sizeof measured);
        _exit(written == sizeof measured ? 0 : 1);
    }
    close(channel[1]);
    if (child < 0 || read(channel[0], &figures, sizeof figures) != sizeof figures)
        figures.peakPageMegabytes = -1.0;
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return figures;
}

// Five frames of the scenario; false when it cannot run.
bool thrash(const std::string& scenario)
{
    constexpr int ThrashFrames = 5;
    bench::Stage stage(1024, 768, "glyph thrash bench");
    if (!stage.ok() || (scenario != "label" && scenario != "fonts" && scenario != "measure"))
        return false;
    lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
    rs->setOrthoProjection(planar::Rectangle(0, 0, 1024, 768));
    scribttf::init();
    std::vector<double> frames;
    {
        scrib::Renderer renderer;
        const std::vector<unsigned int> codes = characters(1200);
        const stratum::String label = stratum::String::fromCodePoints(harray<unsigned int>(codes.begin(), codes.end()));
        const int fontCount = scenario == "fonts" ? 70 : 1;
        for (int i = 0; i < fontCount; ++i)
            renderer.registerFont(new scribttf::FontTtf(FontFile, stratum::format("big%d", i), FontHeight, 0.25f, 0.0f),
                                  i == 0);
        const planar::Rectangle everywhere(0, 0, 1e6f, 1e6f);
        for (int frame = 0; frame < ThrashFrames; ++frame)
        {
            const double start = host::sys::milliseconds();
            rs->clear();
            if (scenario == "label")
                renderer.drawText("big0", label, scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(),
                                  everywhere);
            else if (scenario == "measure")
                renderer.getTextWidth("big0", label + stratum::String(frame));
            else
                for (int i = 0; i < fontCount; ++i)
                    renderer.drawText(stratum::format("big%d", i), stratum::String::fromCodePoints(harray<unsigned int>(
                                                                        codes.begin() + 6 * i, codes.begin() + 6 * i + 6)),
                                      scrib::Horizontal::Left, scrib::Vertical::Top, lumen::Color(), everywhere);
            lumen::Color pixel;
            rs->readPixel(0, 0, pixel);
            rs->presentFrame();
            frames.push_back(host::sys::milliseconds() - start);
        }
        renderer.destroyAllFonts();
    }
    scribttf::destroy();
    double total = 0.0;
    for (double each : frames)
        total += each;
    std::printf("BENCH scenario=%s total_ms=%.1f later_ms=%.1f\n", scenario.c_str(), total,
                bench::median(std::vector<double>(frames.begin() + 1, frames.end())));
    return true;
}

void summary(const char* what, std::vector<double> values, const char* unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%-34s %8.1f %s (%.1f-%.1f)\n", what, bench::median(values), unit, values.front(), values.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "thrash")
        return thrash(argv[2]) ? 0 : 1;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const std::vector<unsigned int> codes = characters(count);
    std::vector<double> pageMegabytes, pages, growth, milliseconds;
    for (int round = 0; round < rounds; ++round)
    {
        Figures figures = measureInChild(codes);
        if (figures.peakPageMegabytes < 0.0)
        {
            std::fprintf(stderr, "round %d failed\n", round);
            return 1;
        }
        std::printf("round %d: glyph pages at most %.1f MB in %.0f pages; resident +%.1f MB; %.0f ms\n", round,
                    figures.peakPageMegabytes, figures.peakPages, figures.residentGrowthMegabytes,
                    figures.milliseconds);
        pageMegabytes.push_back(figures.peakPageMegabytes);
        pages.push_back(figures.peakPages);
        growth.push_back(figures.residentGrowthMegabytes);
        milliseconds.push_back(figures.milliseconds);
    }
    std::printf("%zu characters of DejaVu Sans at %.0f px, %d a frame, %d rounds (median, min-max)\n", codes.size(),
                double(FontHeight), PerFrame, rounds);
    summary("glyph page pixels at their most", pageMegabytes, "MB");
    summary("glyph pages at their most", pages, "");
    summary("resident memory growth", growth, "MB");
    summary("time to show every character", milliseconds, "ms");
#ifdef GLYPH_PAGE_BUDGET
    std::printf("glyph page budget                  %8.1f MB\n", double(GLYPH_PAGE_BUDGET) / (1024.0 * 1024.0));
#else
    std::printf("glyph page budget                      none\n");
#endif
    return 0;
}
