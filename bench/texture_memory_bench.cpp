// Resident memory per 1024x1024 RGBA texture: tarn's texture paths against a bare glTexImage2D of the same pixels,
// on the same driver. Each measurement runs in a fresh child of this program; rounds rotate the order.
//
//   texture_memory_bench [textures per round] [rounds]
//
// Prints each round's figures, then the medians with their spread and the ratio to the bare upload.
#include "bench/BenchStage.h"
#include "platform/Texture.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

#include <GL/glcorearb.h>
#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

// One texture of this size is 1024 * 1024 * 4 = 4,194,304 bytes of pixels. The generator, the PNG
// writer and both upload paths take their dimensions from here, so the kinds stay comparable.
constexpr int Side = 1024;

// Pixels no two textures share, so no layer can fold them.
std::vector<unsigned char> pixels(int seed)
{
    std::vector<unsigned char> result(std::size_t(Side) * Side * 4);
    // Unsigned arithmetic wraps, and the odd multiplier gives each seed its own start: seed 0
    // begins at 2463534242. The same seed always yields the same pixels, which lets a PNG stand
    // for an in-memory source.
    std::uint32_t state = 2463534242u + std::uint32_t(seed) * 2654435761u;
    for (std::size_t i = 0; i < result.size(); i += 4)
    {
        // An xorshift step: the state must not be zero, as zero would stay zero and the picture
        // would be uniform.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        result[i] = std::uint8_t(state);
        result[i + 1] = std::uint8_t(state >> 8);
        result[i + 2] = std::uint8_t(state >> 16);
        result[i + 3] = 255;
    }
    return result;
}

// The pointers are unset until load() has run, and load() needs the GL context that the stage
// opens.
struct GL
{
    PFNGLGENTEXTURESPROC genTextures;
    PFNGLDELETETEXTURESPROC deleteTextures;
    PFNGLBINDTEXTUREPROC bindTexture;
    PFNGLTEXIMAGE2DPROC texImage2D;
    PFNGLFINISHPROC finish;
    PFNGLPIXELSTOREIPROC pixelStorei;

    bool load()
    {
        genTextures = reinterpret_cast<PFNGLGENTEXTURESPROC>(SDL_GL_GetProcAddress("glGenTextures"));
        deleteTextures = reinterpret_cast<PFNGLDELETETEXTURESPROC>(SDL_GL_GetProcAddress("glDeleteTextures"));
        bindTexture = reinterpret_cast<PFNGLBINDTEXTUREPROC>(SDL_GL_GetProcAddress("glBindTexture"));
        texImage2D = reinterpret_cast<PFNGLTEXIMAGE2DPROC>(SDL_GL_GetProcAddress("glTexImage2D"));
        finish = reinterpret_cast<PFNGLFINISHPROC>(SDL_GL_GetProcAddress("glFinish"));
        pixelStorei = reinterpret_cast<PFNGLPIXELSTOREIPROC>(SDL_GL_GetProcAddress("glPixelStorei"));
        return genTextures && deleteTextures && bindTexture && texImage2D && finish && pixelStorei;
    }
};

// What count textures add to the resident memory, per texture, in MB. The pixels are made before the first
// reading, so only what the textures themselves keep (and what making them leaves behind) is counted.
template <typename Make>
double perTexture(int count, Make make, GL& gl)
{
    // The sources live until the function returns, so they weigh equally in both readings and
    // cancel out: with 16 textures, 64 MiB of them is already there before the first.
    std::vector<std::vector<unsigned char>> sources;
    for (int i = 0; i < count; ++i)
        sources.push_back(pixels(i));
    double before = bench::residentMegabytes();
    for (int i = 0; i < count; ++i)
        if (!make(i, sources[std::size_t(i)]))
            return -1.0;
    // Waits for queued uploads, so that memory the driver takes late is still in the second
    // reading. A rise from 100 to 164 over 16 textures gives 4.0.
    gl.finish();
    return (bench::residentMegabytes() - before) / count;
}

void writePng(const std::string& path, const std::vector<unsigned char>& rgba)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = Side;
    image.height = Side;
    image.format = PNG_FORMAT_RGBA;
    // The first 0 keeps the 8-bit samples as they are; the second lets libpng derive the row
    // stride from width and format, which fits the tightly packed rows.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

} // namespace

// The values index kindNames and the figures in main, so a new kind goes before KindCount and its
// name at the same position.
enum Kind
{
    Bare,
    FromFile,
    Volatile,
    Managed,
    KindCount
};
const char* const kindNames[KindCount] = {"bare glTexImage2D", "tarn, PNG file (immutable)",
                                          "tarn, pixels (volatile)", "tarn, pixels (managed)"};

// One measurement in a fresh process, so that memory freed by an earlier one cannot be reused and hide a cost.
double measureInChild(Kind kind, int count, const std::filesystem::path& folder)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1.0;
    // The parent never opens a stage itself, so each child starts without an inherited window or
    // GL context.
    pid_t child = fork();
    if (child == 0)
    {
        close(channel[0]);
        double figure = -1.0;
        {
            // The inner block ends the stage before the result is sent. The textures made below
            // are not deleted in it, since they must all exist at the second reading.
            bench::Stage stage(256, 256, "texture memory bench");
            GL gl;
            if (stage.ok() && gl.load())
            {
                lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
                std::vector<lumen::Texture*> textures;
                std::vector<GLuint> names;
                figure = perTexture(
                    count,
                    [&](int i, const std::vector<unsigned char>& source)
                    {
                        if (kind == Bare)
                        {
                            GLuint name = 0;
                            gl.genTextures(1, &name);
                            gl.bindTexture(GL_TEXTURE_2D, name);
                            gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
                            gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Side, Side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                          source.data());
                            names.push_back(name);
                            return true;
                        }
                        lumen::Texture* t = rs->newTexture(false);
                        textures.push_back(t);
                        // The source goes unused here: file i was written from pixels(i), so it
                        // holds the same picture.
                        if (kind == FromFile)
                            return t->create((folder / (std::to_string(i) + ".png")).string().c_str(),
                                             lumen::Texture::TYPE_IMMUTABLE, lumen::Texture::LOAD_IMMEDIATE) &&
                                   t->load();
                        return t->create(Side, Side, source.data(), lumen::Image::FORMAT_RGBA,
                                         kind == Volatile ? lumen::Texture::TYPE_VOLATILE
                                                          : lumen::Texture::TYPE_MANAGED);
                    },
                    gl);
            }
        }
        // If the stage or the GL functions fail, this sends the initial -1.0, the mark for failure
        // that main checks.
        ssize_t written = write(channel[1], &figure, sizeof figure);
        // _exit skips flushing the stdio buffers copied by fork; a normal exit could print the
        // parent's pending "round 0:" a second time.
        _exit(written == sizeof figure ? 0 : 1);
    }
    // The parent must drop its write end before reading, or a child that dies without writing
    // would leave the read waiting forever instead of returning 0 bytes.
    close(channel[1]);
    double figure = -1.0;
    if (child < 0 || read(channel[0], &figure, sizeof figure) != sizeof figure)
        figure = -1.0;
    close(channel[0]);
    // Waiting here reaps the child and keeps measurements from overlapping.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return figure;
}

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, so "abc" and "-3" both become 1, and neither the
    // division by count nor the medians meet an empty set.
    int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    // The process id keeps runs at the same time out of each other's folders.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tarn-texmem-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i)
        writePng((folder / (std::to_string(i) + ".png")).string(), pixels(i));

    std::vector<double> figures[KindCount];
    for (int round = 0; round < rounds; ++round)
    {
        // Rotate the order from round to round.
        std::printf("round %d:", round);
        for (int k = 0; k < KindCount; ++k)
        {
            // Round 1 runs FromFile, Volatile, Managed, Bare; after four rounds each kind has held
            // every position once.
            Kind kind = Kind((k + round) % KindCount);
            double figure = measureInChild(kind, count, folder);
            if (figure < 0)
            {
                std::fprintf(stderr, "\n%s failed\n", kindNames[kind]);
                return 1;
            }
            figures[kind].push_back(figure);
            std::printf(" %s %.2f;", kindNames[kind], figure);
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(folder);

    double bare = bench::median(figures[Bare]);
    std::printf("resident memory per %dx%d RGBA texture, %d textures a process, %d rounds (median, min-max)\n", Side,
                Side, count, rounds);
    for (int k = 0; k < KindCount; ++k)
    {
        // A sorted copy puts the minimum in front and the maximum at the back. A median of 4.4
        // against a bare 4.0 prints the ratio 1.100; a bare median of zero prints 0.000 instead of
        // dividing.
        std::vector<double> sorted = figures[k];
        std::sort(sorted.begin(), sorted.end());
        double median = bench::median(sorted);
        std::printf("%-28s %6.2f MB (%.2f-%.2f)   ratio to bare %.3f\n", kindNames[k], median, sorted.front(),
                    sorted.back(), bare > 0 ? median / bare : 0.0);
    }
    std::printf("managed textures keep a copy of their pixels by design; the bar (<= 1.1 x bare) is for the others\n");
    return 0;
}
