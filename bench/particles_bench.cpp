// One particle system kept at N living particles (16x16 soft dot, alpha-blended, lives of 1 to 3 s, speeds,
// gravity, spin, a size change and a colour fade, emitted inside a 480x360 area of a 1024x768 window), updated at
// dt = 1/60 and drawn every frame; each frame ends with a one-pixel read-back so that it is really drawn.
// Prints the median frame time and, as update_median_ms, the median of the simulation update alone.
//   particles_bench [N]   (default 10000; SDL_VIDEODRIVER=offscreen)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BenchStage.h"
#include "host/sys/Clock.h"
#include "particles/Emitter.h"
#include "particles/Space.h"
#include "particles/affectors/Forces.h"
#include "particles/affectors/TimedAffectors.h"
#include "particles/lumenparticle.h"
#include "platform/RenderSystem.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

namespace
{

constexpr int Width = 1024;
constexpr int Height = 768;
constexpr int Warmup = 10;
constexpr int Frames = 120;

// A size x size dot: a colour gradient with alpha falling off from the centre, so every texel blends.
std::vector<unsigned char> softDot(int size)
{
    std::vector<unsigned char> pixels(size * size * 4);
    const float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float r = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (size / 2.0f);
            unsigned char* p = &pixels[(y * size + x) * 4];
            p[0] = 255;
            p[1] = static_cast<unsigned char>(x * 255 / (size - 1));
            p[2] = static_cast<unsigned char>(y * 255 / (size - 1));
            p[3] = static_cast<unsigned char>(std::max(0.0f, 1.0f - r) * 255.0f + 0.5f);
        }
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    bench::Stage stage(Width, Height, "particles bench");
    if (!stage.ok())
        return 1;
    lumen::DirectX9_RenderSystem* rs = stage.renderSystem;
    lumenparticle::init();
    std::vector<unsigned char> pixels = softDot(16);
    lumen::Texture* dot = rs->newTexture(false);
    dot->create(16, 16, pixels.data(), lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED);
    lumen::Texture* probe = rs->newTexture(false);
    probe->create(1, 1, lumen::Color::Clear, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_RENDER_TARGET);

    // Affectors as a particle file would give them: gravity of 30 to 60, a spin of +-2 rad/s, the size going
    // 1.5, 1, 0.5 and the colour fading from white over orange to transparent red.
    lumenparticle::Affectors::LinearForce gravity("gravity");
    gravity.setProperty("direction", "0,45,0");
    gravity.setProperty("randomness", "0.6667;1.3333");
    lumenparticle::Affectors::Rotator spin("spin");
    spin.setProperty("rotation_speed", "114.59");
    spin.setProperty("randomness", "-1;1");
    lumenparticle::Affectors::ScalerTimed sizes("sizes");
    sizes.setProperty("timings", "0:1.5 0.5:1 1:0.5");
    lumenparticle::Affectors::ColorChangerTimed colors("colors");
    colors.setProperty("timings", "0:FFFFFFFF 0.5:FF9933CC 1:FF331A00");

    lumenparticle::Space space("bench");
    lumenparticle::Emitter* emitter = new lumenparticle::Emitter("dots");
    space.addEmitter(emitter);
    emitter->setProperty("type", "Box");
    emitter->setProperty("position", "512,384,0");
    emitter->setProperty("dimensions", "480,360,0");
    emitter->setProperty("limit", stratum::String(count));
    // Births outpace deaths, so the buffer stays full.
    emitter->setProperty("emission_rate", stratum::String(count * 2));
    emitter->setProperty("life", "1;3");
    // Speeds of 20 to 120 units a second: an emitter draws one random number along its direction range.
    emitter->setProperty("direction", "-85,-85,0;85,85,0");
    emitter->setProperty("blend_mode", "alpha");
    emitter->setTexture(dot);
    for (lumenparticle::Affector* affector :
         std::initializer_list<lumenparticle::Affector*>{&gravity, &spin, &sizes, &colors})
        space.addAffector(affector);
    space.update(1.0f); // fills the space, as the peer's initial burst does

    host::sys::Clock& clock = host::sys::clock();
    std::vector<double> frames;
    std::vector<double> updates;
    int minLive = count;
    for (int frame = 0; frame < Warmup + Frames; ++frame)
    {
        const double start = clock.milliseconds();
        stage.window->checkEvents();
        space.update(1.0f / 60.0f);
        const double updated = clock.milliseconds();
        rs->setOrthoProjection(planar::Rectangle(0, 0, Width, Height));
        rs->clear(false, planar::Rectangle(0, 0, Width, Height), lumen::Color(25, 25, 25, 255));
        space.draw(lumen::Color::White, planar::Vector2());
        rs->presentFrame();
        rs->setRenderTarget(probe);
        rs->clear(true, false);
        rs->setRenderTarget(nullptr);
        lumen::Texture::Lock lock = probe->tryLockSystem(0, 0, 1, 1);
        probe->unlockSystem(lock, false);
        if (frame >= Warmup)
        {
            frames.push_back(clock.milliseconds() - start);
            updates.push_back(updated - start);
            minLive = std::min(minLive, emitter->getAlive());
        }
    }
    double sum = 0.0;
    for (double time : frames)
        sum += time;
    const double mean = sum / frames.size();
    std::printf("BENCH name=tarn_particles_%d frames=%d mean_ms=%.3f median_ms=%.3f items_per_s=%.1f "
                "min_live=%d update_median_ms=%.3f\n",
                count, Frames, mean, bench::median(frames), count / (mean / 1000.0), minLive,
                bench::median(updates));
    std::fflush(stdout);
    delete probe;
    delete dot;
    lumenparticle::destroy();
    return 0;
}
