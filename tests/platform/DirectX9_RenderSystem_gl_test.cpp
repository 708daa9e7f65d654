// The render system's pixels on the GL device in an offscreen window: the pixel offset, blend and colour modes.
#include "tests/base/LogCapture.h"
#include "host/gfx/Device.h"
#include "platform/PixelShader.h"
#include "platform/SystemDelegate.h"
#include "platform/Texture.h"
#include "platform/Win32_Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"
#include "tests/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using tarn::test::LogCapture;

namespace
{

// Gives each test its own 80x60 window and render system, both published through the lumen
// globals. Tests draw through rs and read the result back with pixel().
class RenderGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a video driver already chosen in the environment; offscreen is
        // only the default.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // Mesa's shader cache hides the messages of programs linked in an earlier run.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        window = new lumen::Win32_Window();
        lumen::mainWindow = window;
        ASSERT_TRUE(window->create(80, 60, false, "render test", lumen::Window::Options()));
        rs = new lumen::DirectX9_RenderSystem();
        lumen::mainRenderSystem = rs;
        ASSERT_TRUE(rs->create(lumen::RenderSystem::Options()));
        rs->assignWindow(window);
        // The projection matches the window size, so one unit is one pixel and the coordinates in
        // the tests can be read as pixel positions.
        rs->setOrthoProjection(planar::Rectangle(0, 0, 80, 60));
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the render system goes while the window it was assigned to
        // still exists.
        delete rs;
        lumen::mainRenderSystem = nullptr;
        window->destroy();
        delete window;
        lumen::mainWindow = nullptr;
    }

    // The screen as RGBA bytes.
    std::vector<int> pixel(int x, int y)
    {
        // Takes a whole screenshot per call, which the caller owns and must delete. The offset is
        // row times width plus column, times 4 bytes: (19, 10) in an 80 pixel wide image starts at
        // byte 3276. Alpha is left out of the result.
        lumen::Image* image = rs->takeScreenshot(lumen::Image::FORMAT_RGBA);
        EXPECT_NE(image, nullptr);
        if (!image)
            return {};
        const unsigned char* p = image->data + (y * image->width + x) * 4;
        std::vector<int> result{p[0], p[1], p[2]};
        delete image;
        return result;
    }

    static void expectNear(const std::vector<int>& actual, const std::vector<int>& expected)
    {
        // pixel() returns an empty vector when the screenshot fails; stopping here keeps the loop
        // from indexing into it. The tolerance of 1 below allows for rounding in blending.
        ASSERT_EQ(actual.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], 1) << "channel " << i;
    }

    lumen::Win32_Window* window = nullptr;
    lumen::DirectX9_RenderSystem* rs = nullptr;
};

TEST_F(RenderGLTest, TexelsLandOnPixelsOneToOneThroughTheOrthoProjection)
{
    const int n = 6;
    std::vector<unsigned char> texels(n * n * 4);
    // Red encodes the column and green the row, in steps of 40, so each texel has its own colour
    // and a shift by one pixel or any filtering between neighbours shows up. Texel 7 is column 1,
    // row 1: red 40, green 40, blue 255.
    for (int i = 0; i < n * n; ++i)
    {
        texels[i * 4 + 0] = static_cast<unsigned char>((i % n) * 40);
        texels[i * 4 + 1] = static_cast<unsigned char>((i / n) * 40);
        texels[i * 4 + 2] = static_cast<unsigned char>(i % 2 ? 255 : 0);
        texels[i * 4 + 3] = 255;
    }
    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(n, n, texels.data(), lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
    rs->clear(false, planar::Rectangle(0, 0, 80, 60), lumen::Color(0, 0, 0, 255));
    rs->setTexture(texture);
    rs->drawTexturedRect(planar::Rectangle(20, 10, n, n), planar::Rectangle(0, 0, 1, 1));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const unsigned char* t = &texels[(y * n + x) * 4];
            expectNear(pixel(20 + x, 10 + y), {t[0], t[1], t[2]});
        }
    // These two pixels lie just outside the quad, left of its first column and diagonally past its
    // last corner (20 + 6, 10 + 6), so the quad covers no more than its 6x6 pixels.
    expectNear(pixel(19, 10), {0, 0, 0});
    expectNear(pixel(26, 16), {0, 0, 0});
}

TEST_F(RenderGLTest, OnePixelReadAgreesWithTheScreenshot)
{
    rs->clear(false, planar::Rectangle(0, 0, 80, 60), lumen::Color(40, 80, 160, 255));
    rs->clear(false, planar::Rectangle(70, 50, 10, 10), lumen::Color(200, 10, 90, 255));
    // (69, 49) is the last pixel before the second rectangle and (70, 50) its first, so an
    // off-by-one or a flipped row order makes the two readings differ. (79, 59) is the last valid
    // position.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{69, 49}, std::pair{70, 50}, std::pair{79, 59}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        lumen::Color color(1, 2, 3, 4);
        ASSERT_TRUE(rs->readPixel(x, y, color));
        expectNear({color.r, color.g, color.b}, pixel(x, y));
        EXPECT_EQ(color.a, 255);
    }
    lumen::Color color(1, 2, 3, 4);
    lumen::Color unchanged = color;
    // 80 is one past the last column and -1 is before the first row. A refused read must leave the
    // colour as it was.
    EXPECT_FALSE(rs->readPixel(80, 0, color));
    EXPECT_FALSE(rs->readPixel(0, -1, color));
    EXPECT_EQ(color, unchanged);
    expectNear(pixel(75, 55), {200, 10, 90});
}

TEST_F(RenderGLTest, BlendAndColourModesCombineAsTheirTablesSay)
{
    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(4, 4, lumen::Color(200, 100, 40, 255), lumen::Image::FORMAT_RGBA,
                                lumen::Texture::TYPE_MANAGED));
    struct Case
    {
        const char* name;
        lumen::BlendMode blend;
        lumen::ColorMode color;
        float factor;
        lumen::Color vertex;
        std::vector<int> expected; // over a (40, 80, 160) background
    };
    // Ordinary source-alpha blending, rounded to the nearest integer. With a = 128/255, 200 over
    // 40 gives 100.4 + 19.9, so 120.
    auto over = [](int s, int d, double a) { return int(s * a + d * (1 - a) + 0.5); };
    const double a = 128 / 255.0;
    // Multiply scales the texel by the vertex colour first, so green 100 with vertex 128 enters
    // the blend as 50. Subtract takes the source from the background: red 40 - 100 stops at 0,
    // green 80 - 50 leaves 30. The lerp weight for factor 0.5 is 127/255, giving blue 127 + 20 =
    // 147. In the alpha map row only the vertex colour appears; the texel's red, green and blue do
    // not.
    const Case cases[] = {
        {"alpha multiply",
         lumen::BlendMode::Alpha,
         lumen::ColorMode::Multiply,
         1.0f,
         lumen::Color(255, 128, 255, 128),
         {over(200, 40, a), over(50, 80, a), over(40, 160, a)}},
        {"additive",
         lumen::BlendMode::Add,
         lumen::ColorMode::Multiply,
         1.0f,
         lumen::Color(255, 255, 255, 128),
         {int(200 * a + 40 + 0.5), int(100 * a + 80 + 0.5), std::min(255, int(40 * a + 160 + 0.5))}},
        {"subtract",
         lumen::BlendMode::Subtract,
         lumen::ColorMode::Multiply,
         1.0f,
         lumen::Color(255, 255, 255, 128),
         {0, int(80 - 100 * a + 0.5), int(160 - 40 * a + 0.5)}},
        {"overwrite lerp",
         lumen::BlendMode::Overwrite,
         lumen::ColorMode::Lerp,
         0.5f,
         lumen::Color(0, 0, 255, 255),
         {int(200 * (1 - 127 / 255.0) + 0.5), int(100 * (1 - 127 / 255.0) + 0.5),
          int(127 / 255.0 * 255 + 40 * (1 - 127 / 255.0) + 0.5)}},
        {"alpha map",
         lumen::BlendMode::Overwrite,
         lumen::ColorMode::AlphaMap,
         1.0f,
         lumen::Color(10, 20, 30, 255),
         {10, 20, 30}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the clear so that the background isn't laid down under the blend mode left by
        // the previous case.
        rs->setTextureBlendMode(lumen::BlendMode::Overwrite);
        rs->clear(false, planar::Rectangle(0, 0, 80, 60), lumen::Color(40, 80, 160, 255));
        rs->setTextureBlendMode(c.blend);
        rs->setTextureColorMode(c.color, c.factor);
        rs->setTexture(texture);
        // Strip order: top left, top right, bottom left, bottom right, covering pixels 0 to 3 both
        // ways. The texture has a single colour, so the sampled pixel (1, 1) doesn't depend on
        // filtering.
        lumen::TexturedVertex quad[4] = {{0, 0, 0, 0, 0}, {4, 0, 0, 1, 0}, {0, 4, 0, 0, 1}, {4, 4, 0, 1, 1}};
        rs->render(lumen::RenderOperation::TriangleStrip, quad, 4, c.vertex);
        expectNear(pixel(1, 1), c.expected);
    }
}

TEST_F(RenderGLTest, ShaderThatCannotLinkIsLoggedOnceWithTheLinkersMessage)
{
    LogCapture log;
    // The vertex stage hands over vec4 vColor; a vec3 input makes the link fail.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tarn-mismatch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".glsl");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // loadFile opens the file.
    std::ofstream(file) << "#version 330 core\nin vec3 vColor;\nout vec4 fragColor;\n"
                           "void main() { fragColor = vec4(vColor, 1.0); }\n";
    std::unique_ptr<lumen::PixelShader> shader(rs->createPixelShader());
    ASSERT_NE(shader, nullptr);
    // Loading succeeds because the fragment source is valid by itself; the mismatch only appears
    // once it is linked with the vertex stage.
    ASSERT_TRUE(shader->loadFile(file.string().c_str()));
    std::filesystem::remove(file);
    rs->setPixelShader(shader.get());
    // Several frames use the same failing pair, so the single log entry expected below shows that
    // the failure is not reported again on each draw.
    for (int frame = 0; frame < 4; ++frame)
    {
        lumen::PlainVertex quad[4] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}};
        rs->render(lumen::RenderOperation::TriangleStrip, quad, 4, lumen::Color(255, 255, 255, 255));
        rs->presentFrame();
    }
    // Detached before the unique_ptr deletes the shader at the end of the test, so the render
    // system isn't left pointing at it.
    rs->setPixelShader(nullptr);
    EXPECT_EQ(log.count("lumen", "failed to link"), 1) << log.all();
    EXPECT_EQ(log.count("lumen", "vColor"), 1) << log.all();
}

// Counts the low-memory events that reach the window's system delegate.
struct LowMemoryCounter : lumen::SystemDelegate
{
    int warnings = 0;
    void onLowMemoryWarning() override { ++warnings; }
};

TEST_F(RenderGLTest, TwoHundredTexturesOfFourMegabytesLoadWithoutALowMemoryEvent)
{
    LowMemoryCounter counter;
    window->setSystemDelegate(&counter);
    int vram = rs->getVRam();
    EXPECT_GT(vram, 0);
    EXPECT_NE(vram, 512) << "an invented figure";
    std::vector<lumen::Texture*> textures;
    // Each texture takes 1024 * 1024 * 4 bytes, 4 MiB, so together they reserve 800 MiB.
    for (int i = 0; i < 200; ++i)
    {
        lumen::Texture* texture = rs->newTexture(false);
        textures.push_back(texture);
        // Volatile without pixels: the driver's storage is reserved, nothing is written.
        ASSERT_TRUE(texture->create(1024, 1024, nullptr, lumen::Image::FORMAT_BGRA, lumen::Texture::TYPE_VOLATILE))
            << "texture " << i;
    }
    EXPECT_EQ(counter.warnings, 0);
    // The counter is a local object, so the window must let go of it before the test returns.
    window->setSystemDelegate(nullptr);
    for (lumen::Texture* texture : textures)
        delete texture;
}

TEST_F(RenderGLTest, ResizingTheWindowKeepsTexturesAndDrawsThemOnTheNewBackBuffer)
{
    LogCapture log;
    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(std::string(testpaths::data) + "/pngsuite/basn2c08.png", lumen::Texture::TYPE_IMMUTABLE,
                                lumen::Texture::LOAD_IMMEDIATE));
    ASSERT_TRUE(texture->load());
    // The "Loading texture" log line serves as a decode counter. It stands at 1 although both
    // create with LOAD_IMMEDIATE and load() ran, and it must still be 1 after the resize and the
    // draw.
    ASSERT_EQ(log.count("lumen", "Loading texture"), 1);
    // Smaller: the offscreen driver keeps the surface it made at creation, so only a shrink is real there.
    window->setResolution(60, 40, false);
    ASSERT_EQ(window->getWidth(), 60);
    EXPECT_TRUE(texture->isLoaded());
    EXPECT_EQ(log.count("lumen", "Loading texture"), 1) << "no decode after the resize";
    EXPECT_EQ(log.count("lumen", "Resetting device"), 0);
    EXPECT_EQ(rs->getDevice()->getViewport(), (host::gfx::Viewport{0, 0, 60, 40, 0.0f, 1.0f}));
    // The texture's pixels are drawn where the new back buffer says.
    rs->setOrthoProjection(planar::Rectangle(0, 0, 60, 40));
    // Overwrite puts the texels down unblended, so they can be compared directly with the decoded
    // file.
    rs->setTextureBlendMode(lumen::BlendMode::Overwrite);
    rs->clear(false, planar::Rectangle(0, 0, 60, 40), lumen::Color(0, 0, 0, 255));
    rs->setTexture(texture);
    // The 32x32 quad ends at (52, 36), inside the 60x40 back buffer, so nothing is clipped.
    rs->drawTexturedRect(planar::Rectangle(20, 4, 32, 32), planar::Rectangle(0, 0, 1, 1));
    lumen::Image* image = rs->takeScreenshot(lumen::Image::FORMAT_RGBA);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 60);
    EXPECT_EQ(log.count("lumen", "Loading texture"), 1);
    // The file's pixels land at (20, 4) onwards; black stays around them.
    lumen::Image* file = lumen::Image::createFromFile(std::string(testpaths::data) + "/pngsuite/basn2c08.png",
                                                      lumen::Image::FORMAT_RGBA);
    ASSERT_NE(file, nullptr);
    // Points are in the file's own coordinates; (29, 19) is looked up on screen at (49, 23).
    for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{29, 19}})
    {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const unsigned char* drawn = image->data + ((4 + y) * image->width + 20 + x) * 4;
        const unsigned char* source = file->data + (y * file->width + x) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(drawn[c], source[c], 1) << "channel " << c;
    }
    delete file;
    // Pixel (19, 4), just left of the quad's first column. The channels are unsigned, so a sum of
    // 0 means all three are black.
    const unsigned char* before = image->data + (4 * image->width + 19) * 4;
    EXPECT_EQ(before[0] + before[1] + before[2], 0);
    delete image;
    delete texture;
}

} // namespace
