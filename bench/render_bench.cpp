// Sprites through the render system: N alpha-blended 64x64 quads per frame in a 1024x768 window, each frame
// ended by a one-pixel read-back so that it is really drawn. Prints the median frame time.
//   render_bench [quads|still|image|tree] [N...]   (default quads, 1000 5000 20000; SDL_VIDEODRIVER=offscreen)
// quads: rotating quads by direct render calls; still: the same quads unrotated (1:1), by direct render calls;
// image: the unrotated quads drawn through a UI image of the sprite texture; tree: an object tree of N image
// boxes showing that image, each turned by a rotation animator and faded by an alpha animator, updated and
// drawn through the tree every frame.
#include "base/hlog.h"
#include "bench/BenchStage.h"
#include "host/sys/Clock.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "ui/Image.h"
#include "ui/Texture.h"
#include "ui/animators/Animators.h"
#include "ui/objects/ImageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Warmup = 10;
constexpr int Frames = 120;

// A 64 x 64 dot: a colour gradient with alpha falling off from the centre, so every texel blends.
std::vector<unsigned char> softDot()
{
    const int size = 64;
    std::vector<unsigned char> pixels(size * size * 4);
    const float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (size / 2.0f);
            unsigned char* p = &pixels[(y * size + x) * 4];
            p[0] = 255;
            p[1] = static_cast<unsigned char>(x * 255 / (size - 1));
            p[2] = static_cast<unsigned char>(y * 255 / (size - 1));
            p[3] = static_cast<unsigned char>(std::max(0.0f, 1.0f - r) * 255.0f + 0.5f);
        }
    return pixels;
}

enum class Mode
{
    Quads,
    Still,
    Image,
    Tree
};

// The tree of the tree mode: a root object over one image box per sprite, each with a rotation animator
// (60 degrees a second from its own start angle) and a fade animator (alpha 191 +- 64, one wave in 2 s).
struct SpriteTree
{
    SpriteTree(lumenui::Image* image, const std::vector<float>& xs, const std::vector<float>& ys,
               const std::vector<float>& angles)
        : root("root")
    {
        root.setSize(planar::Vector2(Width, Height));
        for (size_t i = 0; i < xs.size(); ++i)
        {
            const stratum::String index(static_cast<int>(i));
            auto box = std::make_unique<lumenui::ImageBox>("box" + index);
            box->setImage(image);
            box->setPosition(planar::Vector2(xs[i] - 32.0f, ys[i] - 32.0f));
            box->setAngle(angles[i] * 57.2958f);
            box->setAlpha(191);
            auto turn = std::make_unique<lumenui::Animators::Rotator>("turn" + index);
            turn->setProperty("function", "linear");
            turn->setProperty("amplitude", "60");
            turn->setProperty("speed", "1");
            auto fade = std::make_unique<lumenui::Animators::AlphaChanger>("fade" + index);
            fade->setProperty("function", "sine");
            fade->setProperty("amplitude", "64");
            fade->setProperty("speed", "0.5");
            box->addChild(turn.get());
            box->addChild(fade.get());
            root.addChild(box.get());
            boxes.push_back(std::move(box));
            animators.push_back(std::move(turn));
            animators.push_back(std::move(fade));
        }
    }
    ~SpriteTree()
    {
        for (auto& box : boxes)
        {
            for (lumenui::Animator* animator : harray<lumenui::Animator*>(box->getChildAnimators()))
                box->removeChild(animator);
            root.removeChild(box.get());
        }
    }

    lumenui::Object root;
    std::vector<std::unique_ptr<lumenui::ImageBox>> boxes;
    std::vector<std::unique_ptr<lumenui::Animator>> animators;
};

void run(Mode mode, int count, lumen::RenderSystem* rs, lumen::Window* window)
{
    std::vector<unsigned char> pixels = softDot();
    lumen::Texture* sprite = rs->newTexture(false);
    sprite->create(64, 64, pixels.data(), lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED);
    // The UI image owns nothing; its dataset texture takes the sprite over for the image mode only.
    std::unique_ptr<lumenui::Texture> uiTexture;
    std::unique_ptr<lumenui::Image> image;
    if (mode == Mode::Image || mode == Mode::Tree)
    {
        uiTexture = std::make_unique<lumenui::Texture>("sprite", sprite, false);
        image = std::make_unique<lumenui::Image>(uiTexture.get(), "sprite", planar::Rectangle(0, 0, 64, 64));
    }
    lumen::Texture* probe = rs->newTexture(false);
    probe->create(1, 1, lumen::Color::Clear, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_RENDER_TARGET);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> xs(count), ys(count), angles(count);
    for (int i = 0; i < count; ++i)
    {
        xs[i] = unit(random) * Width;
        ys[i] = unit(random) * Height;
        angles[i] = unit(random) * 6.28f;
    }
    std::unique_ptr<SpriteTree> tree;
    if (mode == Mode::Tree)
        tree = std::make_unique<SpriteTree>(image.get(), xs, ys, angles);

    host::sys::Clock& clock = host::sys::clock();
    std::vector<double> times;
    double t = 0.0;
    lumen::ColoredTexturedVertex quad[4];
    const float cornerX[4] = {-32, 32, -32, 32}, cornerY[4] = {-32, -32, 32, 32};
    const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
    for (int frame = 0; frame < Warmup + Frames; ++frame)
    {
        double start = clock.milliseconds();
        window->checkEvents();
        t += 1.0 / 60.0;
        rs->setOrthoProjection(planar::Rectangle(0, 0, Width, Height));
        rs->clear(false, planar::Rectangle(0, 0, Width, Height), lumen::Color(25, 25, 25, 255));
        rs->setTextureBlendMode(lumen::BlendMode::Alpha);
        rs->setTextureColorMode(lumen::ColorMode::Multiply);
        rs->setTexture(sprite);
        if (tree)
        {
            tree->root.update(1.0f / 60.0f);
            tree->root.draw();
        }
        const float dx = static_cast<float>(t * 60.0), dr = static_cast<float>(t);
        for (int i = 0; i < count && !tree; ++i)
        {
            float x = std::fmod(xs[i] + dx, static_cast<float>(Width)), y = ys[i];
            if (mode == Mode::Image)
            {
                image->draw(planar::Rectangle(x - 32, y - 32, 64, 64), lumen::Color::White);
                continue;
            }
            const bool still = mode == Mode::Still;
            float c = still ? 1.0f : std::cos(angles[i] + dr), s = still ? 0.0f : std::sin(angles[i] + dr);
            for (int k = 0; k < 4; ++k)
                quad[k] = {x + cornerX[k] * c - cornerY[k] * s,
                           y + cornerX[k] * s + cornerY[k] * c,
                           0.0f,
                           0xFFFFFFFFu,
                           us[k],
                           vs[k]};
            rs->render(lumen::RenderOperation::TriangleStrip, quad, 4);
        }
        rs->presentFrame();
        // The read-back waits until everything queued before it is drawn.
        rs->setRenderTarget(probe);
        rs->clear(true, false);
        rs->setRenderTarget(nullptr);
        lumen::Texture::Lock lock = probe->tryLockSystem(0, 0, 1, 1);
        probe->unlockSystem(lock, false);
        if (frame >= Warmup)
            times.push_back(clock.milliseconds() - start);
    }
    double sum = 0.0;
    for (double time : times)
        sum += time;
    double mean = sum / times.size();
    const char* names[] = {"draw", "still", "image", "tree"};
    std::printf("BENCH name=tarn_sprites_%s_n%d_64px frames=%d mean_ms=%.3f median_ms=%.3f items_per_s=%.1f\n",
                names[static_cast<int>(mode)], count, Frames, mean, bench::median(times), count / (mean / 1000.0));
    std::fflush(stdout);
    delete probe;
    if (!uiTexture)
        delete sprite; // otherwise the dataset texture deletes it
}

} // namespace

int main(int argc, char** argv)
{
    Mode mode = Mode::Quads;
    int first = 1;
    const char* modes[] = {"quads", "still", "image", "tree"};
    for (int m = 0; m < 4 && argc > 1; ++m)
    {
        if (std::strcmp(argv[1], modes[m]) == 0)
        {
            mode = static_cast<Mode>(m);
            first = 2;
        }
    }
    std::vector<int> counts;
    for (int i = first; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {1000, 5000, 20000};
    bench::Stage stage(Width, Height, "render bench");
    if (!stage.ok())
        return 1;
    lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
    lumen::Win32_Window* window = stage.window;
    for (int count : counts)
        run(mode, count, rs, window);
    return 0;
}
