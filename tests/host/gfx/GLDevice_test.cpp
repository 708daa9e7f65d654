// Pixels of the GL device in an offscreen SDL window: clears, texel-exact quads, blending, stage modes, targets.
#include "host/gfx/Device.h"
#include "host/gfx/GLDevice.h"
#include "host/gfx/GLFrameThrottle.h"
#include "host/sys/SystemFacts.h"

#include <GL/glcorearb.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace host::gfx
{
namespace
{

// Each fixture test drives a real GL device on a hidden SDL window and judges it by the pixels it
// reads back. The set-up builds window, adapter and device in that order, sets a projection on the
// pixel grid and opens a scene; the tear-down undoes this in reverse. Tests change device state,
// draw through the small helpers, then copy the target to system memory, where a pixel is found at
// y * width + x. What the device reports goes through a sink into one list shared by the program,
// so it is emptied before a device is made. One further test makes its own window, since it needs
// creation to fail.
struct Vertex
{
    // The member order is the one that Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1 describes: 12 bytes of
    // position, 4 of packed colour, 8 of texture coordinates. The draws pass sizeof(Vertex), 24
    // bytes, as the stride, so a member added here needs a matching format in setFVF.
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Channels as ints from 0 to 255 in the order r, g, b, a, while a packed colour holds alpha in its
// top byte. Signed ints also let expected values be computed and compared without wrapping.
struct Rgba
{
    int r, g, b, a;
};

// The back buffer's size and the row length of the pixels read from it. The sides differ, so an
// index with x and y swapped lands on another pixel.
constexpr int Width = 64;
constexpr int Height = 48;

// Holds the video subsystem from the first test to the last; each test starts and quits it too, and SDL counts the
// starts. Without it every test's quit closed the program's only connection to the display, and an X server that
// resets when its last client leaves (Xvfb's default) refused the next test's connection while it reset.
class VideoForTheProgram : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The last argument 0 keeps a driver already chosen in the environment. It has to be set
        // before the first start of the video subsystem, because SDL picks its driver then; later
        // starts only raise the count.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};
// Registered while the program's globals are initialised, so the environment is in place before
// the tests run. Googletest takes ownership of the object and deletes it.
const ::testing::Environment* const videoForTheProgram =
    ::testing::AddGlobalTestEnvironment(new VideoForTheProgram);

// What the device reported while a test ran.
std::vector<std::pair<Severity, std::string>> diagnostics;

// Installed as the sink by each test's set-up. It appends in order of arrival and drops nothing,
// so the tests can tell one report from a repeated one.
void collectDiagnostic(Severity severity, const std::string& text)
{
    diagnostics.emplace_back(severity, text);
}

// Counts reports, not occurrences: each line adds the bool of its search, 0 or 1, even if it holds
// the text twice. The severity plays no part.
int reportsContaining(const std::string& text)
{
    int n = 0;
    for (const auto& [severity, line] : diagnostics)
        n += line.find(text) != std::string::npos;
    return n;
}

class GLDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Mesa's shader cache hides the messages of programs linked in an earlier run.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        // Emptied before the sink is installed, so the counts in a test include what its own
        // device reports during creation and nothing from an earlier test.
        diagnostics.clear();
        setDiagnosticSink(&collectDiagnostic);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("gfx test", 0, 0, Width, Height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The script is shared with the adapter, so a test can still add a failure to it once the
        // device exists.
        faults = std::make_shared<FaultScript>();
        adapter = createGLAdapter(faults);
        params.backBufferWidth = Width;
        params.backBufferHeight = Height;
        params.deviceWindow = window;
        params.presentationInterval = 0;
        ASSERT_EQ(adapter->createDevice(VertexProcessing::Hardware, params, device), Result::Ok);
        // A projection that puts vertex x, y on the device's pixel grid, moved back by half a pixel so that
        // texels map to pixels one to one (pixel centres lie on integer coordinates).
        Matrix ortho = Matrix::identity();
        // With Width 64, x maps to 2x/64 - 65/64, which the viewport turns into x - 0.5. A quad
        // from x = 10 to 18 therefore spans 9.5 to 17.5 and covers pixels 10 to 17, and pixel 10
        // samples half a texel in, the centre of the first texel.
        float l = 0.5f, r = Width + 0.5f, t = 0.5f, b = Height + 0.5f;
        ortho.m[0] = 2.0f / (r - l);
        // Negative because y grows downwards on the pixel grid and upwards in clip space. The flip
        // also turns the winding of the triangles, which has no effect while culling is off.
        ortho.m[5] = -2.0f / (b - t);
        ortho.m[12] = -(r + l) / (r - l);
        ortho.m[13] = (b + t) / (b - t);
        device->setTransform(TransformType::Projection, ortho);
        device->setFVF(Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1);
        device->setRenderState(RenderState::CullMode, std::uint32_t(Cull::None));
        // With lighting off the vertex colour reaches the texture stages as given; the expected
        // values are computed from it.
        device->setRenderState(RenderState::Lighting, 0);
        ASSERT_EQ(device->beginScene(), Result::Ok);
    }

    // Googletest runs this even when the set-up stopped at a failed assertion, so the window may
    // be null and the pointers empty. The device goes before the adapter and both before the
    // window they draw to; the sink goes last and still hears what the device reports while it is
    // destroyed.
    void TearDown() override
    {
        device.reset();
        adapter.reset();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        setDiagnosticSink(nullptr);
    }

    // Draws a rectangle as a strip of two triangles, corners in the order top left, top right,
    // bottom left, bottom right. On the set-up's projection, whole numbers cover pixels x to x + w
    // - 1 and y to y + h - 1. A failed assertion in here ends only this helper, not the test that
    // called it.
    void quad(float x, float y, float w, float h, std::uint32_t color, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1)
    {
        Vertex v[4] = {{x, y, 0, color, u0, v0},
                       {x + w, y, 0, color, u1, v0},
                       {x, y + h, 0, color, u0, v1},
                       {x + w, y + h, 0, color, u1, v1}};
        ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(Vertex)), Result::Ok);
    }

    // No rectangles means the whole viewport. Only the Target flag is given, so the depth 1.0 and
    // stencil 0 passed along are not written.
    void clear(std::uint32_t color)
    {
        ASSERT_EQ(device->clear(0, nullptr, ClearFlag::Target, color, 1.0f, 0), Result::Ok);
    }

    // Makes a one-level texture from w * h packed colours, row by row from the top. Four bytes are
    // copied per texel, so the format must be a 32-bit one. The checks are EXPECT because
    // googletest's ASSERT returns without a value and cannot stand in a function that returns one.
    std::unique_ptr<Texture> texture(int w, int h, const std::vector<std::uint32_t>& pixels,
                                     Format format = Format::A8R8G8B8)
    {
        std::unique_ptr<Texture> result;
        EXPECT_EQ(device->createTexture(w, h, 1, Usage::None, format, Pool::Managed, result), Result::Ok);
        LockedRect locked;
        EXPECT_EQ(result->lockRect(0, locked, nullptr, Lock::None), Result::Ok);
        // Row by row, because the pitch of the locked memory may be larger than w * 4.
        for (int y = 0; y < h; ++y)
            std::memcpy(locked.bits + y * locked.pitch, &pixels[std::size_t(y) * w], std::size_t(w) * 4);
        EXPECT_EQ(result->unlockRect(0), Result::Ok);
        return result;
    }

    // The back buffer as it is now, read through a system-memory copy.
    std::vector<std::uint32_t> readBack(Surface* target = nullptr)
    {
        // Without an argument the surface bound as target 0 is read, which is the back buffer
        // unless a test has bound another.
        if (!target)
            device->getRenderTarget(0, target);
        // The size comes from the surface, not from Width and Height, so the same helper reads an
        // 8 by 8 target or a grown back buffer. The copy takes the same format, which must have
        // four bytes a pixel for the row copies below.
        const SurfaceDesc& desc = target->getDesc();
        std::unique_ptr<Surface> copy;
        EXPECT_EQ(device->createOffscreenPlainSurface(desc.width, desc.height, desc.format, Pool::SystemMem, copy),
                  Result::Ok);
        EXPECT_EQ(device->getRenderTargetData(target, copy.get()), Result::Ok);
        LockedRect locked;
        EXPECT_EQ(copy->lockRect(locked, nullptr, Lock::ReadOnly), Result::Ok);
        std::vector<std::uint32_t> pixels(std::size_t(desc.width) * desc.height);
        for (int y = 0; y < desc.height; ++y)
            std::memcpy(&pixels[std::size_t(y) * desc.width], locked.bits + y * locked.pitch,
                        std::size_t(desc.width) * 4);
        copy->unlockRect();
        return pixels;
    }

    // Splits a packed colour: 0xFF204080 gives r 32, g 64, b 128, a 255.
    static Rgba rgba(std::uint32_t c)
    {
        return {int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255), int(c >> 24)};
    }

    // Allows one step of difference per channel for rounding in the driver. Alpha is compared only
    // when asked for; otherwise the fourth number of the expected colour has no effect.
    static void expectNear(std::uint32_t actual, Rgba expected, bool alpha = false)
    {
        Rgba a = rgba(actual);
        EXPECT_NEAR(a.r, expected.r, 1);
        EXPECT_NEAR(a.g, expected.g, 1);
        EXPECT_NEAR(a.b, expected.b, 1);
        if (alpha)
        {
            EXPECT_NEAR(a.a, expected.a, 1);
        }
    }

    // Owned by the fixture and destroyed by hand after the device; null until the set-up has made
    // it.
    SDL_Window* window = nullptr;
    std::shared_ptr<FaultScript> faults;
    std::unique_ptr<Adapter> adapter;
    PresentParameters params;
    std::unique_ptr<Device> device;
};

TEST_F(GLDeviceTest, ClearFillsTheViewportOrARectangle)
{
    clear(makeColor(255, 10, 20, 30));
    // Left, top, right, bottom, with right and bottom exclusive: columns 4 and 5, rows 2 to 4. The
    // checks below take the first and last pixel inside, then the neighbour one row below and one
    // column to the right.
    Rect rect{4, 2, 6, 5};
    ASSERT_EQ(device->clear(1, &rect, ClearFlag::Target, makeColor(255, 200, 100, 50), 1.0f, 0), Result::Ok);
    auto pixels = readBack();
    expectNear(pixels[0], {10, 20, 30, 255});
    expectNear(pixels[Width * Height - 1], {10, 20, 30, 255});
    expectNear(pixels[2 * Width + 4], {200, 100, 50, 255});
    expectNear(pixels[4 * Width + 5], {200, 100, 50, 255});
    expectNear(pixels[5 * Width + 5], {10, 20, 30, 255});
    expectNear(pixels[4 * Width + 6], {10, 20, 30, 255});
}

TEST_F(GLDeviceTest, TexturedQuadMapsTexelsToPixelsOneToOne)
{
    const int n = 8;
    std::vector<std::uint32_t> texels(n * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            texels[y * n + x] = makeColor(255, x * 30, y * 30, (x + y) % 2 ? 255 : 0);
    auto tex = texture(n, n, texels);
    for (Filter filter : {Filter::Point, Filter::Linear})
    {
        SCOPED_TRACE(filter == Filter::Point ? "point" : "linear");
        clear(makeColor(255, 0, 0, 0));
        device->setTexture(0, tex.get());
        device->setSamplerState(0, SamplerState::MinFilter, std::uint32_t(filter));
        device->setSamplerState(0, SamplerState::MagFilter, std::uint32_t(filter));
        // White leaves the texels unchanged when the stage multiplies them with the vertex colour.
        quad(10, 7, n, n, 0xFFFFFFFFu);
        auto pixels = readBack();
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                expectNear(pixels[(7 + y) * Width + 10 + x], rgba(texels[y * n + x]));
        // The pixels just outside the quad: above row 7, left of column 10, below row 14 and right
        // of column 17. A quad shifted or widened by one pixel would colour one of them.
        expectNear(pixels[6 * Width + 10], {0, 0, 0, 255});
        expectNear(pixels[7 * Width + 9], {0, 0, 0, 255});
        expectNear(pixels[15 * Width + 10], {0, 0, 0, 255});
        expectNear(pixels[7 * Width + 18], {0, 0, 0, 255});
    }
}

TEST_F(GLDeviceTest, BlendFactorsCombineWithTheTarget)
{
    struct Case
    {
        const char* name;
        Blend src, dst;
        BlendOp op;
        Rgba expected; // source (200, 100, 50) at alpha 128 over (40, 80, 160)
    };
    // Source over target at alpha 128, rounded to the nearest integer. For red, 200 * 128 / 255 is
    // 100.4 and 40 * 127 / 255 is 19.9, so mix(200, 40) gives 120.
    auto mix = [](int s, int d) { return int(s * 128 / 255.0 + d * (1 - 128 / 255.0) + 0.5); };
    // Sums are cut at 255 and differences at 0, as a target with 8 bits a channel stores them.
    // RevSubtract takes the source from the target: red is 40 - 100.4, stored as 0, and green is
    // 80 - 50.2, about 30.
    const Case cases[] = {
        {"alpha", Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, {mix(200, 40), mix(100, 80), mix(50, 160), 0}},
        {"additive",
         Blend::SrcAlpha,
         Blend::One,
         BlendOp::Add,
         {std::min(255, int(200 * 128 / 255.0 + 40 + 0.5)), int(100 * 128 / 255.0 + 80 + 0.5),
          std::min(255, int(50 * 128 / 255.0 + 160 + 0.5)), 0}},
        {"multiply",
         Blend::DestColor,
         Blend::Zero,
         BlendOp::Add,
         {int(200 * 40 / 255.0 + 0.5), int(100 * 80 / 255.0 + 0.5), int(50 * 160 / 255.0 + 0.5), 0}},
        {"subtract",
         Blend::SrcAlpha,
         Blend::One,
         BlendOp::RevSubtract,
         {std::max(0, int(40 - 200 * 128 / 255.0 + 0.5)), std::max(0, int(80 - 100 * 128 / 255.0 + 0.5)),
          int(160 - 50 * 128 / 255.0 + 0.5), 0}},
        {"overwrite", Blend::One, Blend::Zero, BlendOp::Add, {200, 100, 50, 0}},
    };
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    // No texture is bound, so the stage passes the vertex colour on as it is and the source colour
    // of the blend is known exactly.
    device->setTextureStageState(0, StageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
    device->setTextureStageState(0, StageState::ColorArg1, std::uint32_t(TextureArg::Diffuse));
    // The SrcAlpha factors need the vertex's alpha of 128, so the alpha argument is pointed at the
    // vertex colour too.
    device->setTextureStageState(0, StageState::AlphaArg1, std::uint32_t(TextureArg::Diffuse));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, since the blend reads what the target already holds.
        clear(makeColor(255, 40, 80, 160));
        device->setRenderState(RenderState::SrcBlend, std::uint32_t(c.src));
        device->setRenderState(RenderState::DestBlend, std::uint32_t(c.dst));
        device->setRenderState(RenderState::BlendOp, std::uint32_t(c.op));
        quad(0, 0, 4, 4, makeColor(128, 200, 100, 50));
        expectNear(readBack()[Width + 1], c.expected);
    }
}

TEST_F(GLDeviceTest, StageOperationsCombineTextureAndVertexColour)
{
    // A single texel gives the same colour at any coordinate and with any filter, so only the
    // stage's arithmetic decides the result.
    auto tex = texture(1, 1, {makeColor(255, 200, 100, 40)});
    device->setTexture(0, tex.get());
    const std::uint32_t diffuse = makeColor(255, 128, 255, 0);
    struct Case
    {
        const char* name;
        TextureOp op;
        TextureArg arg1, arg2;
        Rgba expected;
    };
    // Modulate multiplies channels as fractions of 255: 200 * 128 / 255 is 100, 100 * 255 / 255
    // stays 100, and 40 * 0 is 0. The lerp gives 182, 139 and 30.
    const Case cases[] = {
        {"modulate", TextureOp::Modulate, TextureArg::Texture, TextureArg::Diffuse, {100, 100, 0, 0}},
        {"texture only", TextureOp::SelectArg1, TextureArg::Texture, TextureArg::Diffuse, {200, 100, 40, 0}},
        {"vertex only", TextureOp::SelectArg1, TextureArg::Diffuse, TextureArg::Diffuse, {128, 255, 0, 0}},
        // factor 0.25: the vertex colour weighted by 0.25, the texture by 0.75
        {"lerp",
         TextureOp::Lerp,
         TextureArg::Diffuse,
         TextureArg::Texture,
         {int(128 * 0.25 + 200 * 0.75 + 0.5), int(255 * 0.25 + 100 * 0.75 + 0.5), int(40 * 0.75 + 0.5), 0}},
    };
    // 64 / 255 is 0.251 rather than 0.25; the difference stays within the tolerance of one step.
    device->setRenderState(RenderState::TextureFactor, makeColor(255, 64, 64, 64));
    // Set once for all cases: of the operations used here only Lerp reads the third argument, as
    // the weight of the first.
    device->setTextureStageState(0, StageState::ColorArg0, std::uint32_t(TextureArg::TFactor));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clear(0);
        device->setTextureStageState(0, StageState::ColorOp, std::uint32_t(c.op));
        device->setTextureStageState(0, StageState::ColorArg1, std::uint32_t(c.arg1));
        device->setTextureStageState(0, StageState::ColorArg2, std::uint32_t(c.arg2));
        quad(0, 0, 2, 2, diffuse);
        expectNear(readBack()[0], c.expected);
    }
}

// Draws are held back and drawn together; a stage state changed in between must still apply only to the draws
// made after it, and a change undone before the next draw must leave the draws as they were.
TEST_F(GLDeviceTest, StageStatesChangedBetweenHeldDrawsApplyToTheLaterDrawsOnly)
{
    auto tex = texture(1, 1, {makeColor(255, 200, 100, 40)});
    device->setTexture(0, tex.get());
    // Pure green has no red, while the texel has 200, so the two selections cannot be mistaken for
    // each other.
    const std::uint32_t diffuse = makeColor(255, 0, 255, 0);
    const Rgba texel{200, 100, 40, 0}, vertex{0, 255, 0, 0};
    auto select = [&](TextureArg arg)
    {
        device->setTextureStageState(0, StageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
        device->setTextureStageState(0, StageState::ColorArg1, std::uint32_t(arg));
    };
    struct Case
    {
        const char* name;
        // The selection made before each of three quads; undone: set back to the first one's right away.
        TextureArg before[3];
        bool undone;
        Rgba expected[3];
    };
    const TextureArg t = TextureArg::Texture, d = TextureArg::Diffuse;
    const Case cases[] = {
        {"changed between draws", {t, d, t}, false, {texel, vertex, texel}},
        {"changed and undone", {t, d, d}, true, {texel, texel, texel}},
        {"first draw under the vertex colour", {d, t, t}, false, {vertex, texel, texel}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clear(0);
        for (int i = 0; i < 3; ++i)
        {
            select(c.before[i]);
            // In the undone case the second and third quads select the vertex colour and at once
            // go back to the texture. All three must show the texel, as if nothing had been set in
            // between.
            if (c.undone && i > 0)
                select(c.before[0]);
            // The quads start at x = 0, 4 and 8 and are three pixels wide, so they do not touch;
            // columns 1, 5 and 9 are the ones checked.
            quad(float(i * 4), 0, 3, 3, diffuse);
        }
        // Changed again after the last draw and before it is drawn.
        select(TextureArg::Diffuse);
        device->setTextureStageState(0, StageState::ColorOp, std::uint32_t(TextureOp::Modulate));
        auto pixels = readBack();
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            expectNear(pixels[Width + i * 4 + 1], c.expected[i]);
        }
    }
}

TEST_F(GLDeviceTest, AlphaTextureModulatesVertexAlpha)
{
    // Made by hand rather than with the texture helper, because A8 has one byte a texel and the
    // helper copies four.
    std::unique_ptr<Texture> alpha;
    ASSERT_EQ(device->createTexture(1, 1, 1, Usage::None, Format::A8, Pool::Managed, alpha), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(alpha->lockRect(0, locked, nullptr, Lock::None), Result::Ok);
    // 51 is a fifth of 255. Times the vertex's full alpha it stays 0.2, and red 250 blended over
    // black at 0.2 gives the 50 checked at the end.
    locked.bits[0] = 51;
    alpha->unlockRect(0);
    clear(makeColor(255, 0, 0, 0));
    device->setTexture(0, alpha.get());
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    device->setRenderState(RenderState::SrcBlend, std::uint32_t(Blend::SrcAlpha));
    device->setRenderState(RenderState::DestBlend, std::uint32_t(Blend::InvSrcAlpha));
    device->setTextureStageState(0, StageState::ColorOp, std::uint32_t(TextureOp::SelectArg1));
    device->setTextureStageState(0, StageState::ColorArg1, std::uint32_t(TextureArg::Diffuse));
    device->setTextureStageState(0, StageState::AlphaOp, std::uint32_t(TextureOp::Modulate));
    // The first alpha argument is left at its default, which must be the texture for this product
    // to come out. With the vertex's alpha on both sides the result would be 250.
    device->setTextureStageState(0, StageState::AlphaArg2, std::uint32_t(TextureArg::Diffuse));
    quad(0, 0, 2, 2, makeColor(255, 250, 0, 0));
    expectNear(readBack()[0], {50, 0, 0, 0});
}

TEST_F(GLDeviceTest, ConsecutiveDrawsKeepTheirOwnTexturesAndOrder)
{
    auto red = texture(1, 1, {makeColor(255, 255, 0, 0)});
    auto blue = texture(1, 1, {makeColor(255, 0, 0, 255)});
    clear(0);
    for (int i = 0; i < 6; ++i)
    {
        // The texture changes before each quad, so draws that are joined must still keep the
        // texture that was bound when they were made.
        device->setTexture(0, i % 2 ? blue.get() : red.get());
        quad(float(i * 2), 0, 3, 3, 0xFFFFFFFFu); // each quad overlaps the one before
    }
    // Corners in order around a square, as a fan needs them: both triangles share the first
    // vertex. It covers pixels 20 to 23 each way, and 22, 22 is checked.
    Vertex fan[4] = {{20, 20, 0, 0xFF00FF00u, 0, 0},
                     {24, 20, 0, 0xFF00FF00u, 0, 0},
                     {24, 24, 0, 0xFF00FF00u, 0, 0},
                     {20, 24, 0, 0xFF00FF00u, 0, 0}};
    // With no texture bound the draw must come out in the plain vertex colour, here green.
    device->setTexture(0, nullptr);
    ASSERT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleFan, 2, fan, sizeof(Vertex)), Result::Ok);
    auto pixels = readBack();
    // Quad i covers columns 2i to 2i + 2. Column 1 lies in the first, red quad, column 3 in the
    // second, blue one, column 11 in the last, blue one, and column 13 just past them all.
    expectNear(pixels[Width + 1], {255, 0, 0, 0});
    expectNear(pixels[Width + 3], {0, 0, 255, 0});
    expectNear(pixels[Width + 11], {0, 0, 255, 0});
    expectNear(pixels[Width + 13], {0, 0, 0, 0});
    expectNear(pixels[22 * Width + 22], {0, 255, 0, 0});
}

TEST_F(GLDeviceTest, RenderTargetKeepsRowsTopDownAndDrawsAsATexture)
{
    std::unique_ptr<Texture> target;
    ASSERT_EQ(device->createTexture(8, 8, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
    Surface* surface = nullptr;
    target->getSurfaceLevel(0, surface);
    // Kept so that the back buffer can be bound again once the texture's surface has been drawn
    // to.
    Surface* back = nullptr;
    device->getRenderTarget(0, back);
    ASSERT_EQ(device->setRenderTarget(0, surface), Result::Ok);
    // The set-up's projection fits a 64 by 48 viewport. The 8 by 8 target needs its own, and the
    // saved one goes back together with the back buffer.
    Matrix saved = device->getTransform(TransformType::Projection);
    Matrix ortho = Matrix::identity();
    ortho.m[0] = 2.0f / 8;
    ortho.m[5] = -2.0f / 8;
    ortho.m[12] = -9.0f / 8; // the pixel grid from 0.5 to 8.5, as above
    ortho.m[13] = 9.0f / 8;
    device->setTransform(TransformType::Projection, ortho);
    clear(makeColor(255, 0, 0, 255));
    device->setTexture(0, nullptr);
    quad(0, 0, 8, 2, makeColor(255, 255, 0, 0)); // the two top rows red
    auto pixels = readBack(surface);
    // Index 8 + 7 is the end of row 1, the last red row, and 2 * 8 the start of row 2, the first
    // blue one. Rows stored bottom up would put blue at index 0.
    expectNear(pixels[0], {255, 0, 0, 0});
    expectNear(pixels[8 + 7], {255, 0, 0, 0});
    expectNear(pixels[2 * 8], {0, 0, 255, 0});
    expectNear(pixels[7 * 8 + 7], {0, 0, 255, 0});

    // The target is unbound before it is used as a texture, so it is never read and written by the
    // same draw.
    ASSERT_EQ(device->setRenderTarget(0, back), Result::Ok);
    device->setTransform(TransformType::Projection, saved);
    clear(0);
    device->setTexture(0, target.get());
    quad(4, 4, 8, 8, 0xFFFFFFFFu);
    auto screen = readBack();
    // The texture's row 0 falls on screen row 4 and its row 2 on screen row 6, so red above blue
    // shows that sampling keeps the same row order as reading back.
    expectNear(screen[4 * Width + 4], {255, 0, 0, 0});
    expectNear(screen[6 * Width + 4], {0, 0, 255, 0});
}

TEST_F(GLDeviceTest, OnePixelIsReadTopDownFromTheWindowAndFromATarget)
{
    clear(makeColor(255, 10, 20, 30));
    // One pixel in the top left corner, in a colour of its own. The bottom left keeps the
    // background, so a read that counts rows from the bottom swaps the two answers.
    Rect corner{0, 0, 1, 1};
    ASSERT_EQ(device->clear(1, &corner, ClearFlag::Target, makeColor(255, 200, 100, 50), 1.0f, 0), Result::Ok);
    device->setTexture(0, nullptr);
    quad(Width - 2, Height - 2, 2, 2, makeColor(255, 0, 255, 0)); // a drawn pixel is waited for, too
    Surface* back = nullptr;
    device->getRenderTarget(0, back);
    std::uint32_t pixel = 0;
    ASSERT_EQ(device->readRenderTargetPixel(back, 0, 0, pixel), Result::Ok);
    expectNear(pixel, {200, 100, 50, 255});
    ASSERT_EQ(device->readRenderTargetPixel(back, 0, Height - 1, pixel), Result::Ok);
    expectNear(pixel, {10, 20, 30, 255});
    ASSERT_EQ(device->readRenderTargetPixel(back, Width - 1, Height - 1, pixel), Result::Ok);
    expectNear(pixel, {0, 255, 0, 255});
    // Columns run from 0 to Width - 1, so Width itself is refused with a result code.
    EXPECT_EQ(device->readRenderTargetPixel(back, Width, 0, pixel), Result::InvalidCall);

    std::unique_ptr<Texture> target;
    ASSERT_EQ(device->createTexture(8, 8, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target), Result::Ok);
    Surface* surface = nullptr;
    target->getSurfaceLevel(0, surface);
    ASSERT_EQ(device->setRenderTarget(0, surface), Result::Ok);
    clear(makeColor(255, 0, 0, 255));
    // Rows 0 and 1 red, the rest blue: the reads at rows 1 and 2 stand on either side of the
    // border.
    Rect top{0, 0, 8, 2};
    ASSERT_EQ(device->clear(1, &top, ClearFlag::Target, makeColor(255, 255, 0, 0), 1.0f, 0), Result::Ok);
    ASSERT_EQ(device->readRenderTargetPixel(surface, 3, 1, pixel), Result::Ok);
    expectNear(pixel, {255, 0, 0, 255});
    ASSERT_EQ(device->readRenderTargetPixel(surface, 3, 2, pixel), Result::Ok);
    expectNear(pixel, {0, 0, 255, 255});
    // The back buffer is bound again before the texture that owns the surface goes at the end of
    // the test.
    ASSERT_EQ(device->setRenderTarget(0, back), Result::Ok);
}

TEST_F(GLDeviceTest, PixelShaderSourceCompilesAndReadsConstants)
{
    const char source[] = "#version 330 core\n"
                          "uniform vec4 psC[32];\n"
                          "in vec4 vColor;\n"
                          "out vec4 fragColor;\n"
                          "void main() { fragColor = psC[1]; }\n";
    std::unique_ptr<Shader> shader;
    // The size passed includes the terminating zero of the string.
    ASSERT_EQ(device->createPixelShader(source, sizeof source, shader), Result::Ok);
    // Two vectors of four floats, from register 0 on. The shader reads the second: 0.2, 0.4 and
    // 0.6 of 255 are 51, 102 and 153. The zeros in the first would show black if the index were
    // off.
    float constants[2][4] = {{0, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 1.0f}};
    // Set before the shader is bound, so the device has to keep constants as its own state and
    // hand them over when it draws.
    device->setPixelShaderConstantF(0, &constants[0][0], 2);
    device->setPixelShader(shader.get());
    clear(0);
    quad(0, 0, 2, 2, 0xFFFFFFFFu);
    expectNear(readBack()[0], {51, 102, 153, 0});

    const char broken[] = "#version 330 core\nvoid main() { this is not glsl }\n";
    std::unique_ptr<Shader> bad;
    // A failed compile leaves the output pointer null and reports once; the same text can then be
    // asked of the device as its last error.
    EXPECT_EQ(device->createPixelShader(broken, sizeof broken, bad), Result::Fail);
    EXPECT_EQ(bad, nullptr);
    // The compiler's own words, under the shader's kind.
    EXPECT_EQ(reportsContaining("Pixel shader failed to compile: "), 1);
    EXPECT_NE(device->lastError().find("Pixel shader failed to compile: "), std::string::npos);
    // More than the bare prefix: at least a few characters of the compiler's message have to
    // follow it.
    EXPECT_GT(device->lastError().size(), std::string("Pixel shader failed to compile: ").size() + 5);
}

TEST_F(GLDeviceTest, ProgramThatFailsToLinkIsReportedOnceAndNotLinkedAgain)
{
    // The fixed vertex stage writes vec4 vColor: a vec3 input is a link failure, not a compile failure.
    const char mismatched[] = "#version 330 core\n"
                              "in vec3 vColor;\n"
                              "out vec4 fragColor;\n"
                              "void main() { fragColor = vec4(vColor, 1.0); }\n";
    std::unique_ptr<Shader> shader;
    ASSERT_EQ(device->createPixelShader(mismatched, sizeof mismatched, shader), Result::Ok);
    // Stage inputs are matched only when a program is linked, so creating the shader succeeds and
    // leaves no error yet.
    EXPECT_EQ(device->lastError(), "");
    device->setPixelShader(shader.get());
    // Five draws need the same failing program, yet the count below must be 1: the device has to
    // remember the failure instead of linking and reporting for each draw.
    for (int frame = 0; frame < 5; ++frame)
    {
        clear(0xFF000000u);
        quad(0, 0, 4, 4, 0xFFFFFFFFu);
        // Reading back flushes the draw, which needs the program.
        readBack();
    }
    ASSERT_EQ(reportsContaining("failed to link"), 1);
    const std::string& error = device->lastError();
    EXPECT_NE(error.find("Program of the pixel shader and the fixed-function vertex stage failed to link"),
              std::string::npos)
        << error;
    // The linker's message follows the colon; it names the variable it stumbled on.
    EXPECT_NE(error.find("vColor", error.find(": ")), std::string::npos) << error;

    // The fixed-function stages still draw afterwards.
    device->setPixelShader(nullptr);
    clear(0xFF000000u);
    quad(0, 0, 4, 4, 0xFF00FF00u);
    expectNear(readBack()[0], {0, 255, 0, 255});
    // Still one: going back to the fixed-function stages neither tries the bad program again nor
    // adds a report.
    EXPECT_EQ(reportsContaining("failed to link"), 1);
}

TEST_F(GLDeviceTest, DefaultPoolPixelsLiveInTheDriverAndComeBackForALock)
{
    struct Case
    {
        Pool pool;
        std::uint32_t usage;
        bool keeps;
    };
    // The Managed and SystemMem pools keep a copy in the program's memory, so their surfaces have
    // a pointer to show. Default-pool surfaces have none, whatever their usage.
    const Case cases[] = {{Pool::Default, Usage::None, false},
                          {Pool::Default, Usage::Dynamic, false},
                          {Pool::Default, Usage::RenderTarget, false},
                          {Pool::Managed, Usage::None, true},
                          {Pool::SystemMem, Usage::None, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.pool) * 100 + int(c.usage));
        std::unique_ptr<Texture> t;
        ASSERT_EQ(device->createTexture(16, 8, 1, c.usage, Format::A8R8G8B8, c.pool, t), Result::Ok);
        EXPECT_EQ(t->surface()->keepsPixels(), c.keeps);
        EXPECT_EQ(t->surface()->memory() != nullptr, c.keeps);
    }
    Surface* back = nullptr;
    device->getRenderTarget(0, back);
    EXPECT_EQ(back->memory(), nullptr) << "the back buffer lives in the driver";

    // A dynamic texture written through one lock reads back through the next, and holds no memory between locks.
    std::unique_ptr<Texture> dynamic;
    ASSERT_EQ(device->createTexture(16, 8, 1, Usage::Dynamic, Format::A8R8G8B8, Pool::Default, dynamic), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(dynamic->lockRect(0, locked, nullptr, Lock::Discard), Result::Ok);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The column goes into red and the row into green, at most 15 * 16 = 240 and 7 * 32 =
            // 224, so neither spills into the next channel and no two texels are equal.
            std::uint32_t value = 0xFF000000u | std::uint32_t(x * 16) << 16 | std::uint32_t(y * 32) << 8 | 7u;
            std::memcpy(locked.bits + y * locked.pitch + x * 4, &value, 4);
        }
    ASSERT_EQ(dynamic->unlockRect(0), Result::Ok);
    EXPECT_EQ(dynamic->surface()->memory(), nullptr);
    // Columns 3 to 8 and rows 2 to 6, six by five texels. The locked pointer starts at the corner
    // of the part, so the first texel read is column 3, row 2: 0xFF304007.
    Rect part{3, 2, 9, 7};
    ASSERT_EQ(dynamic->lockRect(0, locked, &part, Lock::ReadOnly), Result::Ok);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
        {
            std::uint32_t value = 0;
            std::memcpy(&value, locked.bits + y * locked.pitch + x * 4, 4);
            EXPECT_EQ(value, 0xFF000000u | std::uint32_t((x + 3) * 16) << 16 | std::uint32_t((y + 2) * 32) << 8 | 7u)
                << x << "," << y;
        }
    ASSERT_EQ(dynamic->unlockRect(0), Result::Ok);
    EXPECT_EQ(dynamic->surface()->memory(), nullptr);

    // A texture filled from a system-memory surface draws those pixels.
    std::unique_ptr<Texture> plain;
    ASSERT_EQ(device->createTexture(2, 2, 1, Usage::None, Format::A8R8G8B8, Pool::Default, plain), Result::Ok);
    std::unique_ptr<Surface> source;
    ASSERT_EQ(device->createOffscreenPlainSurface(2, 2, Format::A8R8G8B8, Pool::SystemMem, source), Result::Ok);
    ASSERT_EQ(source->lockRect(locked, nullptr, Lock::None), Result::Ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            std::uint32_t value = 0xFF204080u;
            std::memcpy(locked.bits + y * locked.pitch + x * 4, &value, 4);
        }
    source->unlockRect();
    // Null for the source rectangle and for the destination point copies the whole surface to the
    // top left corner.
    ASSERT_EQ(device->updateSurface(source.get(), nullptr, plain->surface(), nullptr), Result::Ok);
    device->setTexture(0, plain.get());
    clear(0xFF000000u);
    quad(0, 0, 2, 2, 0xFFFFFFFFu);
    expectNear(readBack()[0], {0x20, 0x40, 0x80, 255});
    // Taken off the stage while the texture still exists; it is destroyed when the test returns.
    device->setTexture(0, nullptr);
}

TEST_F(GLDeviceTest, TextureMemoryIsTheDriversFigureOrHalfTheInstalledMemory)
{
    // Fetched through SDL, which needs a current context; the device made by the set-up provides
    // it. A core profile lists extensions by index, not as one string.
    auto getString = reinterpret_cast<const GLubyte* (*)(GLenum, GLuint)>(SDL_GL_GetProcAddress("glGetStringi"));
    auto getInteger = reinterpret_cast<void (*)(GLenum, GLint*)>(SDL_GL_GetProcAddress("glGetIntegerv"));
    ASSERT_TRUE(getString && getInteger);
    GLint count = 0;
    getInteger(GL_NUM_EXTENSIONS, &count);
    bool driverTells = false;
    for (GLint i = 0; i < count; ++i)
    {
        std::string name = reinterpret_cast<const char*>(getString(GL_EXTENSIONS, GLuint(i)));
        driverTells = driverTells || name == "GL_NVX_gpu_memory_info" || name == "GL_ATI_meminfo";
    }
    // With either extension the figure comes from the driver and the test has nothing to compare
    // it with, so it is skipped.
    if (driverTells)
        GTEST_SKIP() << "the driver reports its own figure";
    // Half the installed memory, at least 256 MiB, then cut to what 32 bits hold. With 6 GiB
    // installed it is 3 GiB; with 16 GiB the half no longer fits and 0xFFFFFFFF is expected.
    std::uint64_t estimate = std::max<std::uint64_t>(host::sys::physicalMemoryBytes() / 2, 256u << 20);
    EXPECT_EQ(device->getAvailableTextureMem(), std::min<std::uint64_t>(estimate, 0xFFFFFFFFu));
    EXPECT_NE(device->getAvailableTextureMem(), 512u << 20);
    // No invented budget: only the driver can refuse a texture.
    EXPECT_EQ(device->textureMemoryBudget(), Device::UnlimitedBudget);
}

// Stands outside the fixture, whose set-up would already fail on such a window, so it starts
// video, installs the sink and clears up by itself.
TEST(GLAdapterTest, CreationFailureSaysWhy)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    diagnostics.clear();
    setDiagnosticSink(&collectDiagnostic);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // A window made without OpenGL cannot carry a context: SDL says so.
    SDL_Window* window = SDL_CreateWindow("no gl", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    auto adapter = createGLAdapter(nullptr);
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 32;
    params.deviceWindow = window;
    std::unique_ptr<Device> device;
    EXPECT_NE(adapter->createDevice(VertexProcessing::Hardware, params, device), Result::Ok);
    EXPECT_EQ(device, nullptr);
    // No device exists to be asked, so the reason has to come from the adapter.
    const std::string reason = adapter->lastError();
    // A search backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(reason.rfind("Could not create an OpenGL 3.3 core context: ", 0), 0u) << reason;
    // The text has to be longer than the prefix and a separator, so that some reason is really
    // given.
    EXPECT_GT(reason.size(), std::string("Could not create an OpenGL 3.3 core context: ; ").size()) << reason;
    EXPECT_EQ(reportsContaining("Could not create an OpenGL 3.3 core context"), 1);
    adapter.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setDiagnosticSink(nullptr);
}

TEST_F(GLDeviceTest, ScriptedLossWorksOnTheGLDeviceToo)
{
    // The set-up left a scene open; it is closed before presenting and a new one is opened at the
    // end, which leaves the device as the set-up did.
    ASSERT_EQ(device->endScene(), Result::Ok);
    // The entry works once: the next present reports the loss and the device then asks for a
    // reset. After the reset the second present goes through.
    faults->add(Op::Present, Result::DeviceLost);
    EXPECT_EQ(device->present(), Result::DeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceNotReset);
    EXPECT_EQ(device->reset(params), Result::Ok);
    EXPECT_EQ(device->present(), Result::Ok);
    ASSERT_EQ(device->beginScene(), Result::Ok);
}

// A window that grows (fullscreen, a dragged frame) gets its whole new size drawn and read back, by a resize of the
// back buffer and by a reset alike: headless, the surface SDL made at the window's first size must not cut it.
TEST_F(GLDeviceTest, BackBufferOfANewSizeIsDrawnAndReadWhole)
{
    constexpr int grownWidth = Width * 3, grownHeight = Height * 2;
    for (const bool byReset : {false, true})
    {
        SCOPED_TRACE(byReset ? "reset" : "resize");
        SDL_SetWindowSize(window, grownWidth, grownHeight);
        if (byReset)
        {
            ASSERT_EQ(device->endScene(), Result::Ok);
            // A copy, so the fixture's own parameters keep the first size.
            PresentParameters grown = params;
            grown.backBufferWidth = grownWidth;
            grown.backBufferHeight = grownHeight;
            ASSERT_EQ(device->reset(grown), Result::Ok);
            ASSERT_EQ(device->beginScene(), Result::Ok);
        }
        else
        {
            ASSERT_EQ(device->resizeBackBuffer(grownWidth, grownHeight), Result::Ok);
        }
        // The set-up's mapping for the new size, with the half pixel written as 1 / size. Width
        // and height are now 192 and 96.
        Matrix ortho = Matrix::identity();
        ortho.m[0] = 2.0f / grownWidth;
        ortho.m[5] = -2.0f / grownHeight;
        ortho.m[12] = -1.0f - 1.0f / grownWidth;
        ortho.m[13] = 1.0f + 1.0f / grownHeight;
        device->setTransform(TransformType::Projection, ortho);
        // Format and states are given again so that the drawing below does not depend on what a
        // reset leaves of them.
        device->setFVF(Fvf::Xyz | Fvf::Diffuse | Fvf::Tex1);
        device->setRenderState(RenderState::CullMode, std::uint32_t(Cull::None));
        device->setRenderState(RenderState::Lighting, 0);
        device->setTexture(0, nullptr);
        clear(makeColor(255, 10, 20, 30));
        // Columns 188 to 191 of the top rows, far outside the first width of 64. The green quad
        // takes the opposite corner, columns 186 to 191 and rows 90 to 95, beyond the first height
        // of 48.
        Rect farCorner{grownWidth - 4, 0, grownWidth, 4};
        ASSERT_EQ(device->clear(1, &farCorner, ClearFlag::Target, makeColor(255, 200, 100, 50), 1.0f, 0),
                  Result::Ok);
        quad(grownWidth - 6, grownHeight - 6, 6, 6, makeColor(255, 0, 255, 0));
        auto pixels = readBack();
        ASSERT_EQ(pixels.size(), std::size_t(grownWidth) * grownHeight);
        expectNear(pixels[0], {10, 20, 30, 255});
        expectNear(pixels[std::size_t(grownHeight - 1) * grownWidth], {10, 20, 30, 255});
        expectNear(pixels[grownWidth - 1], {200, 100, 50, 255});
        expectNear(pixels[std::size_t(grownHeight) * grownWidth - 1], {0, 255, 0, 255});
        // The middle, pixel 96, 48, already lies outside the first size both ways and must hold
        // the new background.
        expectNear(pixels[std::size_t(grownHeight / 2) * grownWidth + grownWidth / 2], {10, 20, 30, 255});
        Surface* back = nullptr;
        device->getRenderTarget(0, back);
        std::uint32_t pixel = 0;
        ASSERT_EQ(device->readRenderTargetPixel(back, grownWidth - 1, 0, pixel), Result::Ok);
        expectNear(pixel, {200, 100, 50, 255});
        // Back to the first size for the other path.
        SDL_SetWindowSize(window, Width, Height);
        // The second pass has to start from the small size again, or its growth would change
        // nothing.
        ASSERT_EQ(device->resizeBackBuffer(Width, Height), Result::Ok);
    }
}

// A render target that goes lets go of its framebuffer, whatever is bound then: draws to the back buffer after it
// still reach the back buffer.
TEST_F(GLDeviceTest, BackBufferDrawsReachItAfterARenderTargetGoes)
{
    Surface* back = nullptr;
    device->getRenderTarget(0, back);
    device->setTexture(0, nullptr);
    {
        // The inner block destroys the target at its closing brace, while the back buffer is bound
        // and the device lives on.
        std::unique_ptr<Texture> target;
        ASSERT_EQ(device->createTexture(8, 8, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target),
                  Result::Ok);
        Surface* surface = nullptr;
        target->getSurfaceLevel(0, surface);
        ASSERT_EQ(device->setRenderTarget(0, surface), Result::Ok);
        clear(makeColor(255, 0, 0, 255));
        ASSERT_EQ(device->setRenderTarget(0, back), Result::Ok);
        // This background is laid down before the target goes and the quad is drawn after it, so
        // the two checks cover the back buffer on both sides of that moment.
        clear(makeColor(255, 10, 20, 30));
    }
    quad(0, 0, 4, 4, makeColor(255, 0, 255, 0));
    auto pixels = readBack();
    expectNear(pixels[Width + 1], {0, 255, 0, 255});
    expectNear(pixels[Width * Height - 1], {10, 20, 30, 255});
}

TEST_F(GLDeviceTest, OnlyTheOffscreenDriversSurfaceIsTakenForAPbuffer)
{
    // The offscreen driver's surface is a pbuffer, whose swap bounds nothing: only the device's own fence keeps a
    // headless run's memory level. Every other driver's is a window, whose swap holds the program back itself.
    const char* driver = SDL_GetCurrentVideoDriver();
    EXPECT_EQ(currentSurfaceIsPbuffer(), std::strcmp(driver, "offscreen") == 0) << driver;
}

} // namespace
} // namespace host::gfx
