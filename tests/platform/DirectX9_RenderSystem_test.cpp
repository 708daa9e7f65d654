// The Direct3D 9 render system on the recording device: modes, caching, drawing, loss and reset, screenshots.
#include "RenderFixture.h"
#include "WindowFixture.h"

#include "base/hexception.h"
#include "base/planar/Vector3.h"
#include "platform/FrameHold.h"
#include "platform/PixelShader.h"
#include "platform/rendersystems/DirectX/9/DirectX9_Texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

using lumen_test::RenderFixture;
namespace gfx = host::gfx;
using lumen::BlendMode;
using lumen::ColorMode;

// The table is walked on one render system, so a case has to overwrite whatever the case before it
// left in the states. A state that a mode forgets to set would show up as the previous row's
// value.
TEST_F(RenderFixture, BlendModesSetTheirRenderStates)
{
    struct Case
    {
        BlendMode mode;
        gfx::BlendOp op;
        gfx::Blend src, dest, destAlpha;
    };
    // Overwrite has to stay the last row: the check after the loop expects its SrcBlend of One to
    // be still set. Default and Alpha share the same values, so moving between them should change
    // none of the states compared here.
    const Case cases[] = {
        {BlendMode::Default, gfx::BlendOp::Add, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::Blend::InvSrcAlpha},
        {BlendMode::Alpha, gfx::BlendOp::Add, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha, gfx::Blend::InvSrcAlpha},
        {BlendMode::Add, gfx::BlendOp::Add, gfx::Blend::SrcAlpha, gfx::Blend::One, gfx::Blend::InvSrcAlpha},
        {BlendMode::Subtract, gfx::BlendOp::RevSubtract, gfx::Blend::SrcAlpha, gfx::Blend::One,
         gfx::Blend::InvSrcAlpha},
        {BlendMode::Overwrite, gfx::BlendOp::Add, gfx::Blend::One, gfx::Blend::Zero, gfx::Blend::Zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        rs->setTextureBlendMode(c.mode);
        EXPECT_EQ(renderState(gfx::RenderState::BlendOp), std::uint32_t(c.op));
        EXPECT_EQ(renderState(gfx::RenderState::SrcBlend), std::uint32_t(c.src));
        EXPECT_EQ(renderState(gfx::RenderState::DestBlend), std::uint32_t(c.dest));
        EXPECT_EQ(renderState(gfx::RenderState::DestBlendAlpha), std::uint32_t(c.destAlpha));
        // Alpha is blended by addition with a source factor of One even for Subtract, where colour
        // uses RevSubtract. With InvSrcAlpha as the destination factor, a source alpha of 0.5 over
        // a stored 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        EXPECT_EQ(renderState(gfx::RenderState::BlendOpAlpha), std::uint32_t(gfx::BlendOp::Add));
        EXPECT_EQ(renderState(gfx::RenderState::SrcBlendAlpha), std::uint32_t(gfx::Blend::One));
    }
    // The value 9 is none of the modes in the table. The One checked below is what the Overwrite
    // row left; falling back to Default instead of leaving the states alone would give SrcAlpha
    // and fail.
    rs->setTextureBlendMode(static_cast<BlendMode>(9));
    EXPECT_TRUE(log.contains("lumen", "Trying to set unsupported texture blend mode!"));
    EXPECT_EQ(renderState(gfx::RenderState::SrcBlend), std::uint32_t(gfx::Blend::One)) << "left as it was";
}

TEST_F(RenderFixture, ColorModesSetTheirStageStates)
{
    struct Case
    {
        ColorMode mode;
        gfx::TextureOp op;
        gfx::TextureArg arg1, arg2;
    };
    // Lerp has its arguments the other way round from Modulate. Direct3D computes Arg0 * Arg1 + (1
    // - Arg0) * Arg2, so with the factor as Arg0 a value of 1 gives the diffuse colour and 0 gives
    // the texture.
    const Case cases[] = {
        {ColorMode::Default, gfx::TextureOp::Modulate, gfx::TextureArg::Texture, gfx::TextureArg::Diffuse},
        {ColorMode::Multiply, gfx::TextureOp::Modulate, gfx::TextureArg::Texture, gfx::TextureArg::Diffuse},
        {ColorMode::Lerp, gfx::TextureOp::Lerp, gfx::TextureArg::Diffuse, gfx::TextureArg::Texture},
        {ColorMode::AlphaMap, gfx::TextureOp::SelectArg1, gfx::TextureArg::Diffuse, gfx::TextureArg::Diffuse},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // The factor is passed for each mode, but the operation and the two arguments compared
        // here follow from the mode alone. The alpha stage is expected to be the same in the four
        // rows.
        rs->setTextureColorMode(c.mode, 0.5f);
        EXPECT_EQ(stageState(gfx::StageState::ColorOp), std::uint32_t(c.op));
        EXPECT_EQ(stageState(gfx::StageState::ColorArg1), std::uint32_t(c.arg1));
        EXPECT_EQ(stageState(gfx::StageState::ColorArg2), std::uint32_t(c.arg2));
        EXPECT_EQ(stageState(gfx::StageState::AlphaOp), std::uint32_t(gfx::TextureOp::Modulate));
        EXPECT_EQ(stageState(gfx::StageState::AlphaArg1), std::uint32_t(gfx::TextureArg::Texture));
        EXPECT_EQ(stageState(gfx::StageState::AlphaArg2), std::uint32_t(gfx::TextureArg::Diffuse));
    }
    // The loop ended on AlphaMap, so this is a real change back to Lerp and not a repeat that the
    // mode cache would drop.
    rs->setTextureColorMode(ColorMode::Lerp, 0.5f);
    EXPECT_EQ(stageState(gfx::StageState::ColorArg0), std::uint32_t(gfx::TextureArg::TFactor));
    // The factor goes into the three colour channels and alpha stays at 255: 0.5 * 255 = 127.5,
    // cut off to 127.
    EXPECT_EQ(renderState(gfx::RenderState::TextureFactor), gfx::makeColor(255, 127, 127, 127));
    // The value 7 is none of the tested modes. ColorOp must still be Lerp from the call above, so
    // the rejected mode has changed nothing.
    rs->setTextureColorMode(static_cast<ColorMode>(7), 1.0f);
    EXPECT_TRUE(log.contains("lumen", "Trying to set unsupported texture color mode!"));
    EXPECT_EQ(stageState(gfx::StageState::ColorOp), std::uint32_t(gfx::TextureOp::Lerp));
}

TEST_F(RenderFixture, UnitsArePixelsOnlyUnderAnOrthoProjectionOfTheWindowAtWholeCoordinates)
{
    struct Case
    {
        const char* name;
        planar::Rectangle ortho, viewport;
        planar::Vector3 move, scale; // of the modelview matrix
        // Takes the projection out of the render system's own knowledge of an ortho rectangle, to
        // see whether a matrix set by hand is still accepted.
        bool replaceProjection;      // a projection set directly after the ortho one
        bool expected;
    };
    const planar::Rectangle window(0, 0, 64, 48);
    const planar::Vector3 still(0, 0, 0), unit(1, 1, 1);
    // The second row shows how far the rule bends: an origin of (-5, 7) and a move of (3, -2) are
    // whole, so they only shift by pixels, and the z move of 0.5 does not count. The rows expected
    // to be false each break one condition and keep the others.
    const Case cases[] = {
        {"the window's rectangle", window, window, still, unit, false, true},
        {"moved by whole units", planar::Rectangle(-5, 7, 64, 48), window, planar::Vector3(3, -2, 0.5f), unit, false,
         true},
        {"a fractional origin", planar::Rectangle(0.5f, 0, 64, 48), window, still, unit, false, false},
        {"half the window", planar::Rectangle(0, 0, 32, 24), window, still, unit, false, false},
        {"a smaller viewport", window, planar::Rectangle(0, 0, 32, 24), still, unit, false, false},
        {"a modelview moving by half a unit", window, window, planar::Vector3(0, 0.5f, 0), unit, false, false},
        {"a scaling modelview", window, window, still, planar::Vector3(2, 2, 1), false, false},
        {"a projection set directly", window, window, still, unit, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Viewport, ortho projection and modelview are set afresh for each row, so a row does not
        // depend on what the one before it left behind.
        rs->setViewport(c.viewport);
        rs->setOrthoProjection(c.ortho);
        planar::Matrix4x4 modelview;
        modelview.translate(c.move.x, c.move.y, c.move.z);
        modelview.scale(c.scale.x, c.scale.y, c.scale.z);
        rs->setModelviewMatrix(modelview);
        if (c.replaceProjection)
        {
            planar::Matrix4x4 projection = rs->getProjectionMatrix();
            // Only z is scaled, so x and y would still land on the same pixels. The expected false
            // shows that a projection set directly does not qualify, even when its x and y mapping
            // has not changed.
            projection.scale(1.0f, 1.0f, 0.5f);
            rs->setProjectionMatrix(projection);
        }
        EXPECT_EQ(c.expected, rs->mapsUnitsToPixels());
    }
}

TEST_F(RenderFixture, RepeatedModesAndTextureStatesAreNotSentAgain)
{
    rs->setTextureBlendMode(BlendMode::Add);
    // The first call may send states; clearing the log afterwards makes the counts below cover the
    // repeated calls alone.
    setup->log.clear();
    rs->setTextureBlendMode(BlendMode::Add);
    // This test has not set the colour mode before, so the zero count also requires Default with a
    // factor of 1 to be current from the start.
    rs->setTextureColorMode(ColorMode::Default, 1.0f);
    EXPECT_EQ(setup->log.count("SetRenderState"), 0);
    EXPECT_EQ(setup->log.count("SetTextureStageState"), 0);

    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(4, 4, lumen::Color::Red, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
    rs->setTexture(texture);
    setup->log.clear();
    // Unbinding in between makes the next call a real change of texture. One bind of the texture
    // is therefore expected, while its sampler states, sent at the first bind, must not be sent
    // again.
    rs->setTexture(nullptr);
    rs->setTexture(texture);
    EXPECT_EQ(setup->log.count("SetSamplerState"), 0) << "the texture's filter and address mode are current";
    EXPECT_EQ(setup->log.count("SetTexture texture"), 1);
}

TEST_F(RenderFixture, UnsupportedFilterIsStillRememberedAsCurrent)
{
    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(4, 4, lumen::Color::Red, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
    // The value 5 is answered with an error. The check at the end makes sure such a value cannot
    // leave the sampler stuck: the next texture bound still gets its own filter through.
    rs->setTextureFilter(static_cast<lumen::Texture::Filter>(5));
    EXPECT_TRUE(log.contains("lumen", "Trying to set unsupported texture filter!"));
    rs->setTexture(texture); // linear differs from the remembered 5, so it is applied
    EXPECT_EQ(device->getSamplerState(0, gfx::SamplerState::MinFilter), std::uint32_t(gfx::Filter::Linear));
}

TEST_F(RenderFixture, PrimitiveCountsFollowTheOperation)
{
    // Seven vertices cover the largest count in the table. Their zeroed content does not matter,
    // as only the type and the number of primitives are compared.
    lumen::PlainVertex vertices[7] = {};
    struct Case
    {
        lumen::RenderOperation operation;
        int count;
        gfx::PrimitiveType type;
        int primitives;
    };
    // Lists divide and drop the rest: 5 / 2 = 2 lines, 7 / 3 = 2 triangles. Strips and fans share
    // vertices: 5 - 2 = 3 and 6 - 2 = 4 triangles, 4 - 1 = 3 lines. Points count one for one.
    const Case cases[] = {
        {lumen::RenderOperation::LineList, 5, gfx::PrimitiveType::LineList, 2},
        {lumen::RenderOperation::TriangleList, 7, gfx::PrimitiveType::TriangleList, 2},
        {lumen::RenderOperation::TriangleStrip, 5, gfx::PrimitiveType::TriangleStrip, 3},
        {lumen::RenderOperation::TriangleFan, 6, gfx::PrimitiveType::TriangleFan, 4},
        {lumen::RenderOperation::LineStrip, 4, gfx::PrimitiveType::LineStrip, 3},
        {lumen::RenderOperation::PointList, 7, gfx::PrimitiveType::PointList, 7},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so that the size check sees this call's draw alone and index 0 is
        // that draw.
        setup->log.draws.clear();
        rs->render(c.operation, vertices, c.count, lumen::Color::White);
        ASSERT_EQ(setup->log.draws.size(), 1u);
        EXPECT_EQ(setup->log.draws[0].type, c.type);
        EXPECT_EQ(setup->log.draws[0].primitiveCount, c.primitives);
    }
    setup->log.draws.clear();
    rs->render(static_cast<lumen::RenderOperation>(9), vertices, 7);
    EXPECT_TRUE(setup->log.draws.empty()) << "an unknown operation draws nothing";
}

TEST_F(RenderFixture, LongColouredListsAreCopiedWholeWithTheirColour)
{
    // 70000 vertices are more than a 16-bit count can hold (65535), so a truncated count or a list
    // split into several draws would fail the checks below.
    std::vector<lumen::TexturedVertex> vertices(70000);
    for (int i = 0; i < 70000; ++i)
        vertices[i] = {float(i), 1.0f, 0.0f, 0.25f, 0.5f};
    rs->render(lumen::RenderOperation::TriangleList, vertices.data(), 70000, lumen::Color(10, 20, 30, 40));
    ASSERT_EQ(setup->log.draws.size(), 1u);
    const auto& draw = setup->log.draws[0];
    // 70000 / 3 = 23333 whole triangles; the one vertex left over is not drawn.
    EXPECT_EQ(draw.primitiveCount, 23333);
    // The stride shows that the colour was merged into each vertex: five floats take 20 bytes and
    // the packed colour adds 4.
    ASSERT_EQ(draw.stride, 24);
    lumen::ColoredTexturedVertex last;
    // The recorded vertices are raw bytes, so the vertex is copied out instead of being read
    // through a cast pointer. Index 69998 is the last one drawn, which proves that the copy
    // reached the end of the list.
    std::memcpy(&last, draw.vertices.data() + 69998 * 24, sizeof last); // 23333 triangles use 69999 vertices
    EXPECT_EQ(last.x, 69998.0f);
    // The colour was given as red, green, blue, alpha (10, 20, 30, 40), while makeColor takes
    // alpha first.
    EXPECT_EQ(last.color, gfx::makeColor(40, 10, 20, 30));
    EXPECT_EQ(last.v, 0.5f);
}

TEST_F(RenderFixture, ClearWithoutColourClearsToTransparentBlack)
{
    // Leaves red as the last clear colour, so that a clear without a colour which reused it would
    // show up as something other than zeros.
    rs->clear(false, planar::Rectangle(0, 0, 64, 48), lumen::Color::Red);
    setup->log.clear();
    rs->clear(true, false);
    EXPECT_EQ(setup->log.count("Clear 1 00000000"), 1);
}

TEST_F(RenderFixture, LostDeviceIsRestoredWhileTheWindowPumps)
{
    lumen::Texture* managed = rs->newTexture(false);
    ASSERT_TRUE(managed->create(4, 4, lumen::Color::Blue, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
    // This viewport and the blend mode below differ from what a fresh device has, so the checks
    // after recovery can tell states applied again from ones left at a default.
    rs->setViewport(planar::Rectangle(1, 2, 30, 20));
    rs->setTextureBlendMode(BlendMode::Add);

    // The faults are scripted per operation and used up one by one: the present finds the device
    // lost, the next two status queries still say lost, then three resets fail before the fourth
    // succeeds.
    setup->faults->add(gfx::Op::Present, gfx::Result::DeviceLost);
    setup->faults->add(gfx::Op::TestCooperativeLevel, gfx::Result::DeviceLost, 2);
    setup->faults->add(gfx::Op::Reset, gfx::Result::Fail, 3);
    // The whole recovery takes place inside this one call, which returns once the device works
    // again and a new scene is open.
    rs->presentFrame();

    EXPECT_TRUE(log.contains("lumen", "Direct3D9 Device lost, attempting to restore..."));
    EXPECT_TRUE(log.contains("lumen", "Resetting device..."));
    EXPECT_TRUE(
        log.contains("lumen", "Failed to reset device!, context: DirectX9_RenderSystem::presentFrame() hresult: "));
    EXPECT_TRUE(log.contains("lumen", "Direct3D9 Device restored."));
    EXPECT_FALSE(device->isLost());
    // Two waits for the lost device (ten pumps of 100 ms each) and three short waits after failed resets.
    EXPECT_EQ(clock.sleptMilliseconds(), 2 * 1000 + 3 * 100);
    EXPECT_TRUE(device->isInScene());
    EXPECT_EQ(device->getViewport().width, 30) << "viewport re-applied";
    EXPECT_EQ(renderState(gfx::RenderState::AlphaBlendEnable), 1u) << "default states re-applied";
    EXPECT_FALSE(managed->isLoaded()) << "textures reload lazily";
    // Binding is what brings the content back: after the reset the texture reported itself as not
    // loaded, and setting it must load it and give it a device texture again.
    rs->setTexture(managed);
    EXPECT_TRUE(managed->isLoaded());
    EXPECT_NE(static_cast<lumen::DirectX9_Texture*>(managed)->getDeviceTexture(), nullptr);
}

TEST_F(RenderFixture, ResetFailuresThatCannotBeRecoveredThrow)
{
    struct Case
    {
        gfx::Result result;
        const char* text;
    };
    const Case cases[] = {
        {gfx::Result::DriverInternalError, "Unable to reset Direct3D device, Driver Internal Error!"},
        {gfx::Result::DeviceRemoved, "Unable to reset Direct3D device, 'Device removed' error reported!"},
        {gfx::Result::OutOfVideoMemory, "Unable to reset Direct3D device, Out of Video Memory!"},
        {gfx::Result::InvalidCall, "Unable to reset Direct3D device, device reports 'invalid call'!"},
    };
    for (const Case& c : cases)
    {
        // A single fault is queued, and the one reset below uses it up, so the next case starts
        // without leftovers.
        setup->faults->add(gfx::Op::Reset, c.result);
        try
        {
            rs->reset();
            // Reached only when reset returns normally, which would mean that the failure was
            // swallowed.
            ADD_FAILURE() << "no exception for " << c.text;
        }
        catch (const stratum::_Exception& e)
        {
            EXPECT_TRUE(e.getMessage().contains(c.text)) << e.getMessage().c_str();
        }
    }
    // Covers a failure found while waiting instead of in the reset. The two faults belong to
    // different operations, so the order of adding them is free: Present reports the loss first,
    // then the status query gives an error that waiting cannot cure.
    setup->faults->add(gfx::Op::TestCooperativeLevel, gfx::Result::DriverInternalError);
    setup->faults->add(gfx::Op::Present, gfx::Result::DeviceLost);
    EXPECT_THROW(rs->presentFrame(), stratum::_Exception);
}

TEST_F(RenderFixture, StillDrawingGivesUpAfterAHundredRetries)
{
    // 101 failures are the first attempt plus a hundred retries. With one sleep before each retry,
    // that makes the 100 sleeps expected below.
    setup->faults->add(gfx::Op::Present, gfx::Result::WasStillDrawing, 101);
    setup->log.clear();
    rs->presentFrame();
    EXPECT_EQ(setup->log.count("Present WasStillDrawing"), 101);
    // Giving up on the present must still open the next scene, or later drawing would happen
    // outside of one.
    EXPECT_TRUE(device->isInScene());
    EXPECT_EQ(clock.sleepCount(), 100);
    rs->presentFrame();
    // The scripted failures are used up, so this frame needs one attempt: 101 + 1 = 102 lines.
    EXPECT_EQ(setup->log.count("Present"), 102) << "the next frame presents normally";
}

TEST_F(RenderFixture, OutOfVideoMemoryWarnsOnceAndRetries)
{
    // With this pointer set, a warning ends the queued failures, as if memory had been freed: five
    // are queued, yet the creation succeeds after one warning.
    lowMemory.faults = setup->faults.get();
    setup->faults->add(gfx::Op::CreateTexture, gfx::Result::OutOfVideoMemory, 5);
    lumen::Texture* texture = rs->newTexture(false);
    EXPECT_TRUE(texture->create(8, 8, lumen::Color::Red, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
    EXPECT_EQ(lowMemory.warnings, 1);

    // Without the pointer a warning changes nothing, so the retry runs into the next queued
    // failure and the creation gives up.
    lowMemory.faults = nullptr;
    setup->faults->add(gfx::Op::CreateTexture, gfx::Result::OutOfVideoMemory, 5);
    lumen::Texture* second = rs->newTexture(false);
    EXPECT_FALSE(second->create(8, 8, lumen::Color::Red, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_MANAGED));
    EXPECT_EQ(lowMemory.warnings, 2) << "one warning per creation, then one more try";
    // The first try and the retry after the warning each used up one failure: 5 - 2 = 3. This also
    // shows that the first creation left none of its own behind.
    EXPECT_EQ(setup->faults->pending(gfx::Op::CreateTexture), 3);
    EXPECT_TRUE(log.contains("lumen", "Failed to create DX9 texture: Not enough VRAM!"));
}

TEST_F(RenderFixture, ScreenshotReadsRowsWithTheSurfacePitch)
{
    rs->clear(false, planar::Rectangle(0, 0, 64, 48), lumen::Color(1, 2, 3, 255));
    // The three channels differ, so swapped red and blue would be noticed. The rectangle covers x
    // 10 to 12 and y 20 to 21, and the pixels checked below lie on both sides of its right and
    // bottom edges.
    rs->clear(false, planar::Rectangle(10, 20, 3, 2), lumen::Color(200, 100, 50, 255));
    lumen::Image* image = rs->takeScreenshot(lumen::Image::FORMAT_RGBA);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 64);
    ASSERT_EQ(image->height, 48);
    // Indexes the image as tightly packed rows of 64 * 4 = 256 bytes. If the surface's padding had
    // been copied along, rows would shift further with each line and the points near the edges
    // would miss.
    auto pixel = [&](int x, int y)
    {
        const unsigned char* p = image->data + (y * 64 + x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(10, 20), (std::vector<int>{200, 100, 50}));
    EXPECT_EQ(pixel(12, 21), (std::vector<int>{200, 100, 50}));
    EXPECT_EQ(pixel(13, 21), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pixel(10, 22), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pixel(63, 47), (std::vector<int>{1, 2, 3}));
    // The screenshot belongs to the caller.
    delete image;
}

TEST_F(RenderFixture, DepthStatesNeedTheDepthBufferOption)
{
    rs->setDepthBuffer(true, true);
    EXPECT_FALSE(rs->isDepthEnabled());
    EXPECT_TRUE(
        log.contains("lumen", "Cannot change depth-buffer state, RenderSystem was not created with this option!"));
    // The refused request must not have been applied in part: the alpha test that comes with the
    // depth test is still off.
    EXPECT_EQ(renderState(gfx::RenderState::AlphaTestEnable), 0u);
}

class DepthRenderFixture : public RenderFixture
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, because the depth buffer is an option given when the
        // render system is created and cannot be added later.
        depthBuffer = true;
        RenderFixture::SetUp();
    }
};

TEST_F(DepthRenderFixture, DepthTestWithoutWritesKeepsTheAlphaTest)
{
    // The second argument asks for depth writes. Turning it off must clear the write state alone
    // and leave depth test and alpha test on.
    rs->setDepthBuffer(true, false);
    EXPECT_EQ(renderState(gfx::RenderState::ZEnable), 1u);
    EXPECT_EQ(renderState(gfx::RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(renderState(gfx::RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(renderState(gfx::RenderState::AlphaFunc), std::uint32_t(gfx::Compare::Greater));
    setup->log.clear();
    rs->clear(true, true);
    // The space at the end of the text keeps a longer number starting with 3 from matching. The
    // colour that follows is left open.
    EXPECT_EQ(setup->log.count("Clear 3 "), 1);
}

TEST_F(RenderFixture, CapsAreQueriedOnce)
{
    lumen::RenderSystem::Caps caps = rs->getCaps();
    EXPECT_EQ(caps.maxTextureSize, 4096);
    EXPECT_TRUE(caps.npotTextures);
    ASSERT_EQ(caps.textureFormats.size(), 14);
    EXPECT_EQ(caps.textureFormats[0], lumen::Image::FORMAT_ABGR);
    // Changes what the device would answer from now on. The copy from the first call must be
    // returned, so npotTextures stays true.
    setup->faults->npotSupported = false;
    EXPECT_TRUE(rs->getCaps().npotTextures) << "not queried again";
}

TEST_F(RenderFixture, CreateTextureResolvesNamesOverTheExtensionList)
{
    // Writes a one-byte file. That is enough here, since names are resolved by existence and
    // LOAD_ON_DEMAND puts off reading the picture.
    auto touch = [&](const char* name) { std::ofstream(folder / name) << "x"; };
    stratum::String base = (folder / "picture").string().c_str();
    touch("picture.jpg");
    lumen::Texture* texture = rs->createTexture(false, base, lumen::Texture::LOAD_ON_DEMAND);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getFilename(), base + ".jpg");
    EXPECT_EQ(rs->createTexture(false, base + "-missing", lumen::Texture::LOAD_ON_DEMAND), nullptr);

    touch("scene.jpt");
    stratum::String scene = (folder / "scene").string().c_str();
    // With no scene.png on disk the extension asked for is replaced by one from the list, and
    // scene.jpt is found.
    EXPECT_EQ(rs->findTextureFile(scene + ".png"), scene + ".jpt");
    touch("scene.png");
    // Once the exact name exists it wins over the list.
    EXPECT_EQ(rs->findTextureFile(scene + ".png"), scene + ".png");
    // Without an extension the order of the list decides: both files exist now, and .jpt comes
    // before .png.
    EXPECT_EQ(rs->findTextureFile(scene), scene + ".jpt");
}

TEST_F(RenderFixture, ShadersLoadSourceAndReportMissingOrBadFiles)
{
    lumen::PixelShader* missing = rs->createPixelShader("no-such-shader.psh");
    ASSERT_NE(missing, nullptr) << "a failed load still returns the shader";
    EXPECT_TRUE(log.contains("lumen", "Shader file not found: no-such-shader.psh"));

    // The stream is a temporary that is closed at the end of the statement, so the text is on disk
    // before loadFile opens the file.
    std::ofstream(folder / "good.psh") << "void main() { fragColor = psC[2]; }";
    std::ofstream(folder / "bad.psh") << "\x01\x02";
    lumen::PixelShader* shader = rs->createPixelShader();
    EXPECT_TRUE(shader->loadFile((folder / "good.psh").string().c_str()));
    EXPECT_FALSE(shader->loadFile((folder / "bad.psh").string().c_str()));
    EXPECT_TRUE(log.contains("lumen", "Failed to create pixel shader!"));
    const float records[4][4] = {{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {4, 4, 4, 4}};
    // The count is in records of four floats, not in floats: records 0 to 2 are written, and the
    // fourth record's 4 must not reach the device.
    shader->setConstantsF(&records[0][0], 3);
    EXPECT_EQ(device->pixelConstants().f[2][0], 3.0f);
    EXPECT_EQ(device->pixelConstants().f[3][0], 0.0f);
    rs->setPixelShader(shader);
    // The shader still binds after its second load failed, so the failure has not cost it the
    // program loaded before.
    EXPECT_NE(device->getPixelShader(), nullptr);
    // Unbinds the shader before it is deleted below, so that the device is not left pointing at
    // it.
    rs->setPixelShader(nullptr);
    EXPECT_EQ(device->getPixelShader(), nullptr);
    delete shader;
    delete missing;
}

TEST_F(RenderFixture, RenderTargetKeepsTheFrameDrawing)
{
    lumen::Texture* target = rs->newTexture(false);
    ASSERT_TRUE(
        target->create(16, 16, lumen::Color::Clear, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_RENDER_TARGET));
    rs->setRenderTarget(target);
    EXPECT_EQ(rs->getRenderTarget(), target);
    rs->clear(false, planar::Rectangle(0, 0, 16, 16), lumen::Color(9, 8, 7, 255));
    rs->setRenderTarget(nullptr);
    // Changing targets must not end the scene for good, as the draw below needs an open one.
    EXPECT_TRUE(device->isInScene());
    lumen::PlainVertex vertices[3] = {};
    setup->log.draws.clear();
    rs->render(lumen::RenderOperation::TriangleList, vertices, 3);
    EXPECT_EQ(setup->log.draws.size(), 1u) << "drawing continues on the back buffer";
    // A render target is readable: the cleared colour comes back through the read-back copy.
    lumen::Texture::Lock lock = target->tryLockSystem(0, 0, 16, 16);
    // The lock reports failure through its flag, so the flag is checked before its data is
    // touched.
    ASSERT_FALSE(lock.failed);
    EXPECT_EQ(lock.data[0], 7); // B, G, R, A
    EXPECT_EQ(lock.data[2], 9);
    target->unlockSystem(lock, false);
}

TEST_F(RenderFixture, HighDpiDrawableSizesTheBackBufferViewportAndPointer)
{
    auto* hwnd = static_cast<host::window::NullWindow*>(window->getBackendId());
    ASSERT_NE(hwnd, nullptr);
    lumen::Texture* texture = rs->newTexture(false);
    ASSERT_TRUE(texture->create(4, 4, lumen::Color::Blue, lumen::Image::FORMAT_RGBA, lumen::Texture::TYPE_VOLATILE));
    // Cleared here so that the reset count below covers the resize and not the set-up before it.
    setup->log.clear();
    // A desktop scaled by two: the drawable has twice the window's pixels each way.
    hwnd->fakeDrawableScale(2);
    window->setResolution(80, 60, false);
    EXPECT_EQ(hwnd->clientSize().width, 80);
    EXPECT_EQ(window->getWidth(), 160);
    EXPECT_EQ(device->backBuffer()->getDesc().width, 160);
    EXPECT_EQ(device->backBuffer()->getDesc().height, 120);
    EXPECT_EQ(device->getViewport(), (gfx::Viewport{0, 0, 160, 120, 0.0f, 1.0f}));
    // A resize, not a reset: the texture stays on the device.
    EXPECT_EQ(setup->log.count("Reset"), 0);
    EXPECT_FALSE(log.contains("lumen", "Resetting device..."));
    EXPECT_TRUE(texture->isLoaded());
    // The pointer over window position (30, 20) is over back-buffer pixel (60, 40).
    hwnd->setCursorPosition(30, 20);
    window->updateOneFrame();
    EXPECT_EQ(window->getCursorPosition().x, 60.0f);
    EXPECT_EQ(window->getCursorPosition().y, 40.0f);
    hwnd->fakeDrawableScale(0);
}

// A switch between windowed and fullscreen resets the device, and the reset redraws the window with a frame of no
// time: outside a script's call, as device recovery does. Inside one (the engine holds frames for every script call)
// nothing runs a frame under the caller, neither the reset, nor a size the system reports meanwhile, nor the input
// a reset's wait pumps; the game's own frame draws the new size and handles the input.
TEST_F(RenderFixture, NoFrameRunsWhileFramesAreHeldAndTheResetRedrawsOtherwise)
{
    auto* hwnd = static_cast<host::window::NullWindow*>(window->getBackendId());
    ASSERT_NE(hwnd, nullptr);
    // Stands in as update, mouse and system delegate at once, so frames and the calls made to the
    // game end up in one place and the order of the calls can be checked.
    lumen_test::Recorder recorder;
    recorder.window = window;
    window->setUpdateDelegate(&recorder);
    window->setMouseDelegate(&recorder);
    window->setSystemDelegate(&recorder);
    struct Case
    {
        const char* what;
        bool held;
        std::function<void()> act;
        // Frames counts the update steps run by the action, presents the Present calls it made.
        // They are separate because a reset's redraw steps the game once without presenting, while
        // a reported size does both.
        std::size_t frames;
        int presents;
    };
    // Flips the current mode, so each use is a real switch whatever mode the case before it left.
    const auto toggle = [this] { window->setFullscreen(!window->isFullscreen()); };
    const Case cases[] = {
        {"a switch", false, toggle, 1, 0},
        {"a switch inside a script's call", true, toggle, 0, 0},
        {"a size the system reports", false, [&] { hwnd->setGeometry(0, 0, 300, 200); }, 1, 1},
        {"a size the system reports inside a script's call", true, [&] { hwnd->setGeometry(0, 0, 320, 240); }, 0, 0},
        {"a switch whose reset waits and pumps inside a script's call", true,
         [&]
         {
             setup->faults->add(gfx::Op::Reset, gfx::Result::Fail);
             toggle();
         },
         0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        recorder.steps.clear();
        recorder.calls.clear();
        setup->log.clear();
        log.clear();
        // Queued before the action, to find out whether anything the action triggers handles input
        // before the game's own frame does.
        window->queueMouseEvent(lumen::MouseEventType::MOUSE_DOWN, 5.0f, 6.0f, 1);
        {
            // The optional makes the hold depend on the case. The inner block releases it before
            // the checks, so the updateOneFrame further down runs without a hold.
            std::optional<lumen::FrameHold> hold;
            if (c.held)
                hold.emplace();
            c.act();
        }
        EXPECT_EQ(recorder.steps.size(), c.frames);
        EXPECT_EQ(setup->log.count("Present"), c.presents);
        EXPECT_EQ(log.contains("lumen", "A frame asked for inside a script's call is left to the game's own frame."),
                  c.held);
        // The size reached the game either way, and first.
        ASSERT_FALSE(recorder.calls.empty());
        // rfind with position 0 tests whether the text starts with "size ".
        EXPECT_EQ(recorder.calls.front().rfind("size ", 0), 0u) << recorder.calls.front();
        // The queued press waits for the frame; only a reset's wait outside a hold would have handled it.
        EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "down 1@5,6"), 0);
        window->updateOneFrame();
        EXPECT_EQ(recorder.steps.size(), c.frames + 1) << "the game's own frame runs";
        EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "down 1@5,6"), 1);
    }
}
