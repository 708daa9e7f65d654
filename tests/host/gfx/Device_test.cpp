// Device rules on the recording backend: state caching, pools and locks, NPOT, loss and reset, memory, read-back.
#include "host/gfx/Device.h"
#include "host/gfx/GLDevice.h"
#include "host/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace host::gfx
{
namespace
{

// Runs the device through its rules on a recording backend and compares both the results and the
// calls that reached the backend. Each fixture test starts with a new 50 by 20 device and an empty
// log. Tests share one setup object with the backend: its faults script failures before a call,
// and its log and counters are read after it. Most expectations depend on the calls before them,
// since locks, scenes, loss and bound targets are device state. The final cases build their own
// adapter, or check the pure choice of how GL is fed.
class RecordingDeviceTest : public ::testing::Test
{
protected:
    // The device is made here so that a creation failure ends the test before its body uses a null
    // device: a fatal assertion in SetUp skips the body.
    void SetUp() override
    {
        setup = std::make_shared<RecordingSetup>();
        adapter = createRecordingAdapter(setup);
        params.backBufferWidth = 50;
        params.backBufferHeight = 20;
        ASSERT_EQ(adapter->createDevice(VertexProcessing::Hardware, params, device), Result::Ok);
        // Cleared last, so that anything logged while the device was made stays out of the counts
        // a test checks.
        setup->log.clear();
    }

    // Shared with the backend, so a fault added or a switch changed after the device exists still
    // takes effect on its next calls.
    std::shared_ptr<RecordingSetup> setup;
    std::unique_ptr<Adapter> adapter;
    PresentParameters params;
    // Declared after the adapter and so destroyed before it. Textures and surfaces local to a test
    // body are gone by then too, which means no resource outlives its device.
    std::unique_ptr<Device> device;
};

// Every setter is called twice with the same value, and the log must hold one entry for each. The
// filter covers render, stage and sampler states, transforms and the vertex format alike.
TEST_F(RecordingDeviceTest, RepeatedStatesReachTheDeviceOnce)
{
    EXPECT_EQ(device->setRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha)), Result::Ok);
    EXPECT_EQ(device->setRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha)), Result::Ok);
    device->setTextureStageState(0, StageState::ColorOp, uint32_t(TextureOp::Lerp));
    device->setTextureStageState(0, StageState::ColorOp, uint32_t(TextureOp::Lerp));
    device->setSamplerState(0, SamplerState::MinFilter, uint32_t(Filter::Linear));
    device->setSamplerState(0, SamplerState::MinFilter, uint32_t(Filter::Linear));
    Matrix m = Matrix::identity();
    // Moves the matrix off identity, so the first call carries a real change and the one logged
    // entry is not in doubt.
    m.m[12] = 3.0f;
    device->setTransform(TransformType::View, m);
    device->setTransform(TransformType::View, m);
    device->setFVF(Fvf::Xyz | Fvf::Diffuse);
    device->setFVF(Fvf::Xyz | Fvf::Diffuse);

    EXPECT_EQ(setup->log.count("SetRenderState SrcBlend"), 1);
    EXPECT_EQ(setup->log.count("SetTextureStageState ColorOp"), 1);
    EXPECT_EQ(setup->log.count("SetSamplerState MinFilter"), 1);
    EXPECT_EQ(setup->log.count("SetTransform View"), 1);
    EXPECT_EQ(setup->log.count("SetFVF"), 1);
    // A state equal to the device default is not sent at all.
    device->setRenderState(RenderState::CullMode, uint32_t(Cull::CounterClockwise));
    EXPECT_EQ(setup->log.count("SetRenderState CullMode"), 0);
    // Reading back gives the value set, even though the second call for it was filtered out.
    EXPECT_EQ(device->getRenderState(RenderState::SrcBlend), uint32_t(Blend::SrcAlpha));
}

// The reset has to clear the remembered values as well as the device's own. If the old 1 were
// still remembered, setting 1 again would be dropped as a repeat and blending would stay off.
TEST_F(RecordingDeviceTest, ResetReturnsStatesToTheirDefaults)
{
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    ASSERT_EQ(device->reset(params), Result::Ok);
    EXPECT_EQ(device->getRenderState(RenderState::AlphaBlendEnable), 0u);
    setup->log.clear();
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    EXPECT_EQ(setup->log.count("SetRenderState AlphaBlendEnable 1"), 1);
}

// Walks pool and usage pairs through creation, lock, second lock and unlock, to fix which textures
// the processor may write directly.
TEST_F(RecordingDeviceTest, PoolsDecideWhichSurfacesLock)
{
    struct Case
    {
        Pool pool;
        std::uint32_t usage;
        Result create;
        // Read only when creation succeeds; for a refused pair the value is never compared.
        Result lock;
    };
    // Managed and system memory lock without any usage flag, while the default pool locks only
    // when dynamic. Dynamic and render target usage belong to the default pool, so the other pools
    // refuse them at creation.
    const Case cases[] = {
        {Pool::Managed, Usage::None, Result::Ok, Result::Ok},
        {Pool::SystemMem, Usage::None, Result::Ok, Result::Ok},
        {Pool::Default, Usage::Dynamic, Result::Ok, Result::Ok},
        {Pool::Default, Usage::None, Result::Ok, Result::InvalidCall},
        {Pool::Default, Usage::RenderTarget, Result::Ok, Result::InvalidCall},
        {Pool::Managed, Usage::Dynamic, Result::InvalidCall, Result::InvalidCall},
        {Pool::Managed, Usage::RenderTarget, Result::InvalidCall, Result::InvalidCall},
        {Pool::SystemMem, Usage::RenderTarget, Result::InvalidCall, Result::InvalidCall},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(toString(c.pool)) + " usage " + std::to_string(c.usage));
        std::unique_ptr<Texture> texture;
        ASSERT_EQ(device->createTexture(16, 8, 1, c.usage, Format::A8R8G8B8, c.pool, texture), c.create);
        // A refused creation leaves the pointer null, and there is nothing to lock.
        if (!texture)
            continue;
        LockedRect locked;
        EXPECT_EQ(texture->lockRect(0, locked, nullptr, Lock::None), c.lock);
        if (c.lock == Result::Ok)
        {
            // A row of 16 pixels at 4 bytes needs 64 bytes. The pitch may be larger because rows
            // can be padded, hence the lower bound instead of an exact value.
            EXPECT_GE(locked.pitch, 16 * 4);
            EXPECT_NE(locked.bits, nullptr);
            EXPECT_EQ(texture->lockRect(0, locked, nullptr, Lock::None), Result::InvalidCall) << "locked twice";
            EXPECT_EQ(texture->unlockRect(0), Result::Ok);
        }
        // Reached by both kinds of texture: after a matched unlock, and after a lock that was
        // refused. Neither may leave a lock behind.
        EXPECT_EQ(texture->unlockRect(0), Result::InvalidCall) << "unlock without lock";
    }
}

TEST_F(RecordingDeviceTest, LockedRectanglePointsIntoTheRowsByPitch)
{
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 1, Usage::None, Format::A8R8G8B8, Pool::Managed, texture), Result::Ok);
    LockedRect whole;
    ASSERT_EQ(texture->lockRect(0, whole, nullptr, Lock::None), Result::Ok);
    // Kept past the unlock to compare addresses only. The test relies on the next lock giving the
    // same memory.
    std::uint8_t* base = whole.bits;
    ASSERT_EQ(texture->unlockRect(0), Result::Ok);
    Rect area{2, 3, 4, 5};
    LockedRect part;
    ASSERT_EQ(texture->lockRect(0, part, &area, Lock::None), Result::Ok);
    // The rectangle is left 2, top 3, right 4, bottom 5, so its first byte lies three full rows
    // down and 2 * 4 = 8 bytes in. Rows are stepped by pitch, not by width times 4.
    EXPECT_EQ(part.bits, base + 3 * whole.pitch + 2 * 4);
    texture->unlockRect(0);
    // Starts inside the 8 by 8 texture but ends at column 9. The lock before was released first,
    // so the refusal comes from the rectangle and not from a lock still held.
    Rect outside{6, 6, 9, 7};
    EXPECT_EQ(texture->lockRect(0, part, &outside, Lock::None), Result::InvalidCall);
}

TEST_F(RecordingDeviceTest, WithoutNpotSupportOnlyPowerOfTwoSidesAreMade)
{
    // Switched on a device that already exists: capabilities and the size check follow the setting
    // at the time of each call.
    setup->faults->npotSupported = false;
    Caps caps;
    device->getDeviceCaps(caps);
    // The power-of-two bit set with the conditional bit clear means no other size is accepted at
    // all, not even with restrictions.
    EXPECT_EQ(caps.textureCaps & TextureCaps::Pow2, TextureCaps::Pow2);
    EXPECT_EQ(caps.textureCaps & TextureCaps::NonPow2Conditional, 0u);
    std::unique_ptr<Texture> texture;
    EXPECT_EQ(device->createTexture(100, 60, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture),
              Result::InvalidCall);
    EXPECT_EQ(device->createTexture(128, 64, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
    setup->faults->npotSupported = true;
    device->getDeviceCaps(caps);
    // Full support is told by both bits being absent, and the 100 by 60 texture refused above is
    // now made.
    EXPECT_EQ(caps.textureCaps, 0u);
    EXPECT_EQ(device->createTexture(100, 60, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
}

// Only default-pool textures are charged here. One of 256 by 256 at 4 bytes takes 262144 bytes,
// and destroying it gives them back at once.
TEST_F(RecordingDeviceTest, TextureMemoryRunsOutAndComesBack)
{
    std::uint32_t before = device->getAvailableTextureMem();
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device->createTexture(256, 256, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
    EXPECT_EQ(device->getAvailableTextureMem(), before - 256 * 256 * 4);
    std::unique_ptr<Texture> system;
    ASSERT_EQ(device->createTexture(256, 256, 1, Usage::None, Format::A8R8G8B8, Pool::SystemMem, system), Result::Ok);
    EXPECT_EQ(device->getAvailableTextureMem(), before - 256 * 256 * 4) << "system memory is not video memory";
    texture.reset();
    EXPECT_EQ(device->getAvailableTextureMem(), before);

    auto small = std::make_shared<RecordingSetup>();
    // Room for exactly one 64 by 64 texture, 16384 bytes. Once that is made, even a single pixel
    // of 4 bytes no longer fits.
    small->textureMemory = 64 * 64 * 4;
    std::unique_ptr<Device> tight;
    // The adapter is a temporary that dies with this statement, so the device has to work on
    // without it.
    ASSERT_EQ(createRecordingAdapter(small)->createDevice(VertexProcessing::Hardware, params, tight), Result::Ok);
    std::unique_ptr<Texture> first, second;
    EXPECT_EQ(tight->createTexture(64, 64, 1, Usage::None, Format::A8R8G8B8, Pool::Default, first), Result::Ok);
    EXPECT_EQ(tight->createTexture(1, 1, 1, Usage::None, Format::A8R8G8B8, Pool::Default, second),
              Result::OutOfVideoMemory);
    first.reset();
    EXPECT_EQ(tight->createTexture(1, 1, 1, Usage::None, Format::A8R8G8B8, Pool::Default, second), Result::Ok);
}

TEST_F(RecordingDeviceTest, ScriptedOutOfMemoryFailsOnceThenCreates)
{
    // Without a count the fault is used up by one call, so the same creation passes the second
    // time.
    setup->faults->add(Op::CreateTexture, Result::OutOfVideoMemory);
    std::unique_ptr<Texture> texture;
    EXPECT_EQ(device->createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture),
              Result::OutOfVideoMemory);
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
}

// Follows a loss from the failed present to a working one: wait while the level test says lost,
// release default-pool resources, then reset until it succeeds.
TEST_F(RecordingDeviceTest, LostDeviceWaitsThenResets)
{
    setup->faults->add(Op::Present, Result::DeviceLost);
    // Two scripted losses keep the device unavailable for two polls. The third poll finds none
    // left and reports that a reset is now possible.
    setup->faults->add(Op::TestCooperativeLevel, Result::DeviceLost, 2);
    EXPECT_EQ(device->present(), Result::DeviceLost);
    EXPECT_TRUE(device->isLost());
    // The present fault was used up by the first call, so this failure comes from the device's own
    // lost state.
    EXPECT_EQ(device->present(), Result::DeviceLost) << "stays lost until reset";
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceLost);
    EXPECT_EQ(device->testCooperativeLevel(), Result::DeviceNotReset);

    // Default-pool resources must be released before the reset.
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device->createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
    std::unique_ptr<Texture> managed;
    // Stays alive through the successful reset below, which shows that only default-pool textures
    // stand in its way.
    ASSERT_EQ(device->createTexture(4, 4, 1, Usage::None, Format::A8R8G8B8, Pool::Managed, managed), Result::Ok);
    EXPECT_EQ(device->reset(params), Result::InvalidCall);
    texture.reset();
    // A reset that fails leaves the device lost, and a caller may simply try again with the same
    // parameters.
    setup->faults->add(Op::Reset, Result::DriverInternalError);
    EXPECT_EQ(device->reset(params), Result::DriverInternalError);
    EXPECT_TRUE(device->isLost());
    EXPECT_EQ(device->reset(params), Result::Ok);
    EXPECT_FALSE(device->isLost());
    EXPECT_EQ(device->testCooperativeLevel(), Result::Ok);
    EXPECT_EQ(device->present(), Result::Ok);
}

TEST_F(RecordingDeviceTest, SceneRulesGuardDrawingAndPresenting)
{
    // One triangle of three positions, three floats each: 9 floats, 36 bytes, with a stride of 12.
    float vertices[9] = {};
    device->setFVF(Fvf::Xyz);
    EXPECT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, vertices, 12), Result::InvalidCall);
    ASSERT_EQ(device->beginScene(), Result::Ok);
    EXPECT_EQ(device->beginScene(), Result::InvalidCall);
    // Presenting inside an open scene is refused, and the scene stays open for the draw that
    // follows.
    EXPECT_EQ(device->present(), Result::InvalidCall);
    EXPECT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, vertices, 12), Result::Ok);
    EXPECT_EQ(device->drawPrimitiveUP(PrimitiveType::TriangleList, 1, vertices, 8), Result::InvalidCall)
        << "stride below the vertex format";
    ASSERT_EQ(device->endScene(), Result::Ok);
    EXPECT_EQ(device->present(), Result::Ok);
    // Of three draw attempts only the valid one is recorded. The one outside a scene and the one
    // with a stride of 8 leave no entry.
    ASSERT_EQ(setup->log.draws.size(), 1u);
    EXPECT_EQ(setup->log.draws[0].vertices.size(), 36u);
}

// A busy present is not a loss: the device stays usable and the same call is repeated until it
// passes, here on the third try.
TEST_F(RecordingDeviceTest, StillDrawingIsReportedAsScripted)
{
    setup->faults->add(Op::Present, Result::WasStillDrawing, 2);
    EXPECT_EQ(device->present(), Result::WasStillDrawing);
    EXPECT_EQ(device->present(), Result::WasStillDrawing);
    EXPECT_EQ(device->present(), Result::Ok);
    EXPECT_FALSE(device->isLost());
}

TEST_F(RecordingDeviceTest, ClearAndReadBackKeepEachSurfacesPitch)
{
    // Right and bottom are exclusive, so this clears columns 10 and 11 of rows 5 and 6. The reads
    // at column 12 and at row 7 check those edges.
    Rect rect{10, 5, 12, 7};
    ASSERT_EQ(device->clear(1, &rect, ClearFlag::Target, makeColor(255, 1, 2, 3), 1.0f, 0), Result::Ok);
    std::unique_ptr<Surface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(50, 20, Format::X8R8G8B8, Pool::SystemMem, copy), Result::Ok);
    // A borrowed pointer: the device owns the back buffer, so nothing here releases it.
    Surface* target = nullptr;
    ASSERT_EQ(device->getRenderTarget(0, target), Result::Ok);
    ASSERT_EQ(device->getRenderTargetData(target, copy.get()), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(copy->lockRect(locked, nullptr, Lock::ReadOnly), Result::Ok);
    ASSERT_GT(locked.pitch, 50 * 4) << "rows are padded, so a tightly packed reader would fail";
    auto pixel = [&](int x, int y)
    {
        std::uint32_t value;
        // Copied byte by byte, since the address comes from a byte pointer and need not be read as
        // an aligned integer.
        std::memcpy(&value, locked.bits + y * locked.pitch + x * 4, 4);
        return value;
    };
    EXPECT_EQ(pixel(10, 5), makeColor(255, 1, 2, 3));
    EXPECT_EQ(pixel(11, 6), makeColor(255, 1, 2, 3));
    EXPECT_EQ(pixel(12, 6), 0u);
    EXPECT_EQ(pixel(10, 7), 0u);
    copy->unlockRect();

    // The copy does not scale or crop, so a destination of another size is refused.
    std::unique_ptr<Surface> wrongSize;
    ASSERT_EQ(device->createOffscreenPlainSurface(10, 10, Format::X8R8G8B8, Pool::SystemMem, wrongSize), Result::Ok);
    EXPECT_EQ(device->getRenderTargetData(target, wrongSize.get()), Result::InvalidCall);
}

TEST_F(RecordingDeviceTest, OnePixelOfTheTargetIsReadAtItsPlaceAndNothingOutside)
{
    Rect rect{10, 5, 12, 7};
    ASSERT_EQ(device->clear(1, &rect, ClearFlag::Target, makeColor(255, 1, 2, 3), 1.0f, 0), Result::Ok);
    Surface* target = nullptr;
    ASSERT_EQ(device->getRenderTarget(0, target), Result::Ok);
    const struct
    {
        int x, y;
        Result result;
        std::uint32_t pixel;
    } cases[] = {{10, 5, Result::Ok, makeColor(255, 1, 2, 3)}, {11, 6, Result::Ok, makeColor(255, 1, 2, 3)},
                 {12, 6, Result::Ok, 0u},  {11, 7, Result::Ok, 0u}, {49, 19, Result::Ok, 0u},
                 {50, 0, Result::InvalidCall, 7u}, {0, 20, Result::InvalidCall, 7u}, {-1, 0, Result::InvalidCall, 7u},
                 {0, -1, Result::InvalidCall, 7u}};
    for (const auto& c : cases)
    {
        // A marker that no valid read here returns. A refused read must leave it untouched, which
        // is why the failing cases expect 7.
        std::uint32_t pixel = 7;
        EXPECT_EQ(device->readRenderTargetPixel(target, c.x, c.y, pixel), c.result) << c.x << "," << c.y;
        EXPECT_EQ(pixel, c.pixel) << c.x << "," << c.y;
    }
    std::unique_ptr<Surface> plain;
    ASSERT_EQ(device->createOffscreenPlainSurface(4, 4, Format::X8R8G8B8, Pool::SystemMem, plain), Result::Ok);
    // The place is valid for both calls below, so the refusals come from the surface: one is
    // plain, the other null.
    std::uint32_t pixel = 0;
    EXPECT_EQ(device->readRenderTargetPixel(plain.get(), 0, 0, pixel), Result::InvalidCall) << "not a render target";
    EXPECT_EQ(device->readRenderTargetPixel(nullptr, 0, 0, pixel), Result::InvalidCall);
}

TEST_F(RecordingDeviceTest, UpdateSurfaceCopiesARectangleIntoADefaultTexture)
{
    std::unique_ptr<Surface> source;
    ASSERT_EQ(device->createOffscreenPlainSurface(4, 4, Format::A8R8G8B8, Pool::SystemMem, source), Result::Ok);
    LockedRect locked;
    ASSERT_EQ(source->lockRect(locked, nullptr, Lock::None), Result::Ok);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // Each pixel carries its own column and row, so a copy taken from the wrong place
            // shows up in its colour.
            std::uint32_t value = makeColor(255, x, y, 7);
            std::memcpy(locked.bits + y * locked.pitch + x * 4, &value, 4);
        }
    source->unlockRect();
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
    Surface* level = nullptr;
    ASSERT_EQ(texture->getSurfaceLevel(0, level), Result::Ok);
    // Takes a 2 by 2 block, columns and rows 1 and 2, to column 5, row 6. Source pixel (1, 1)
    // lands on (5, 6) and (2, 2) on (6, 7).
    Rect from{1, 1, 3, 3};
    Point to{5, 6};
    ASSERT_EQ(device->updateSurface(source.get(), &from, level, &to), Result::Ok);
    auto pixel = [&](int x, int y)
    {
        std::uint32_t value;
        // Read through the surface's memory because a default-pool texture without dynamic usage
        // refuses a lock.
        std::memcpy(&value, level->memory() + y * level->pitch() + x * 4, 4);
        return value;
    };
    EXPECT_EQ(pixel(5, 6), makeColor(255, 1, 1, 7));
    EXPECT_EQ(pixel(6, 7), makeColor(255, 2, 2, 7));
    EXPECT_EQ(pixel(4, 6), 0u);
    // Two pixels from column 7 would end at 9, past the width of 8. The copy is refused, not
    // clipped.
    Point tooFar{7, 7};
    EXPECT_EQ(device->updateSurface(source.get(), &from, level, &tooFar), Result::InvalidCall);
}

TEST_F(RecordingDeviceTest, RenderTargetsSwitchAndResetTheViewport)
{
    std::unique_ptr<Texture> target;
    ASSERT_EQ(device->createTexture(16, 16, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target),
              Result::Ok);
    Surface* surface = nullptr;
    target->getSurfaceLevel(0, surface);
    Surface* back = nullptr;
    device->getRenderTarget(0, back);
    // Smaller than either target, so a width of 16 afterwards can only come from the switch of
    // target.
    device->setViewport(Viewport{1, 1, 10, 10, 0, 1});
    ASSERT_EQ(device->setRenderTarget(0, surface), Result::Ok);
    EXPECT_EQ(device->getViewport().width, 16);
    Surface* current = nullptr;
    device->getRenderTarget(0, current);
    EXPECT_EQ(current, surface);
    // The limit is the current target's 16 columns, though 17 would fit the 50 wide back buffer.
    EXPECT_EQ(device->setViewport(Viewport{0, 0, 17, 16, 0, 1}), Result::InvalidCall);
    target.reset(); // a destroyed target falls back to the back buffer
    device->getRenderTarget(0, current);
    EXPECT_EQ(current, back);
    // The first target slot cannot be emptied; going back to the back buffer means naming it.
    EXPECT_EQ(device->setRenderTarget(0, nullptr), Result::InvalidCall);
}

TEST_F(RecordingDeviceTest, ShadersTakeSourceAndFailWithout)
{
    const char source[] = "void main() {}";
    std::unique_ptr<Shader> shader;
    EXPECT_EQ(device->createPixelShader(source, sizeof source, shader), Result::Ok);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(device->setVertexShader(shader.get()), Result::InvalidCall) << "a pixel shader is no vertex shader";
    EXPECT_EQ(device->setPixelShader(shader.get()), Result::Ok);
    float constants[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    EXPECT_EQ(device->setPixelShaderConstantF(0, &constants[0][0], 3), Result::Ok);
    EXPECT_EQ(device->pixelConstants().f[2][3], 12.0f);
    // Begins at the last register and asks for two, so the second would fall past the end.
    EXPECT_EQ(device->setPixelShaderConstantF(ShaderFloatConstants - 1, &constants[0][0], 2), Result::InvalidCall);
    // Destroying a bound shader unbinds it, so the device keeps no dangling pointer.
    shader.reset();
    EXPECT_EQ(device->getPixelShader(), nullptr);
    const char garbage[] = "\x01\x02\x03";
    EXPECT_EQ(device->createVertexShader(garbage, sizeof garbage, shader), Result::Fail);
    EXPECT_EQ(shader, nullptr);
}

TEST(RecordingAdapterTest, ScriptedDeviceCreationFailureAndModes)
{
    auto setup = std::make_shared<RecordingSetup>();
    auto adapter = createRecordingAdapter(setup);
    PresentParameters params;
    params.backBufferWidth = 8;
    params.backBufferHeight = 8;
    // Fails one creation only. The next attempt, with software processing, succeeds, as for a
    // caller that falls back.
    setup->faults->add(Op::CreateDevice, Result::NotAvailable);
    std::unique_ptr<Device> device;
    EXPECT_EQ(adapter->createDevice(VertexProcessing::Hardware, params, device), Result::NotAvailable);
    EXPECT_EQ(adapter->createDevice(VertexProcessing::Software, params, device), Result::Ok);
    EXPECT_EQ(setup->lastProcessing, VertexProcessing::Software);
    ASSERT_EQ(adapter->getAdapterModeCount(Format::X8R8G8B8), 2);
    DisplayMode mode;
    EXPECT_EQ(adapter->enumAdapterModes(Format::X8R8G8B8, 1, mode), Result::Ok);
    EXPECT_EQ(mode.width, 800);
    // Two modes are counted, so the indices are 0 and 1, and 2 is the first one past the end.
    EXPECT_EQ(adapter->enumAdapterModes(Format::X8R8G8B8, 2, mode), Result::InvalidCall);
}

TEST(RecordingAdapterTest, InstalledFactoryIsWhatCreateGives)
{
    // Handed to the factory as its context, so a repeated run starts from a fresh count.
    auto setup = std::make_shared<RecordingSetup>();
    // The factory is a plain function pointer, so the lambda captures nothing and reaches the
    // setup through the context. That context points at a local, which must live until the adapter
    // is created.
    Adapter::setFactory(
        [](void* context) { return createRecordingAdapter(*static_cast<std::shared_ptr<RecordingSetup>*>(context)); },
        &setup);
    auto adapter = Adapter::create();
    // Removed before any assertion can end the test, since the factory is static state and its
    // context dies with this function.
    Adapter::setFactory(nullptr, nullptr);
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 4;
    std::unique_ptr<Device> device;
    ASSERT_EQ(adapter->createDevice(VertexProcessing::Hardware, params, device), Result::Ok);
    EXPECT_STREQ(device->backendName(), "recording");
    EXPECT_EQ(setup->devicesCreated, 1);
}

// Resizing the back buffer changes its size, the stored parameters and the viewport, but keeps
// textures, bindings and states. It also works while default-pool textures live.
TEST_F(RecordingDeviceTest, BackBufferResizeKeepsResourcesAndStates)
{
    std::unique_ptr<Texture> texture;
    ASSERT_EQ(device->createTexture(8, 8, 1, Usage::None, Format::A8R8G8B8, Pool::Default, texture), Result::Ok);
    device->setRenderState(RenderState::SrcBlend, uint32_t(Blend::SrcAlpha));
    device->setTexture(0, texture.get());
    PresentParameters bigger = params;
    bigger.backBufferWidth = 120;
    bigger.backBufferHeight = 90;
    // A reset refuses while default-pool textures live; a resize does not need one.
    EXPECT_EQ(device->reset(bigger), Result::InvalidCall);
    setup->log.clear();
    ASSERT_EQ(device->resizeBackBuffer(120, 90), Result::Ok);
    EXPECT_EQ(device->backBuffer()->getDesc().width, 120);
    EXPECT_EQ(device->backBuffer()->getDesc().height, 90);
    EXPECT_EQ(device->presentParameters().backBufferWidth, 120);
    EXPECT_EQ(device->getViewport(), (Viewport{0, 0, 120, 90, 0.0f, 1.0f}));
    EXPECT_EQ(device->getRenderState(RenderState::SrcBlend), uint32_t(Blend::SrcAlpha));
    EXPECT_EQ(device->getTexture(0), texture.get());
    EXPECT_EQ(setup->log.count("Reset"), 0);
    // The whole new back buffer can be cleared and read.
    ASSERT_EQ(device->beginScene(), Result::Ok);
    ASSERT_EQ(device->clear(0, nullptr, ClearFlag::Target, 0xFF102030u, 1.0f, 0), Result::Ok);
    std::unique_ptr<Surface> copy;
    ASSERT_EQ(device->createOffscreenPlainSurface(120, 90, Format::X8R8G8B8, Pool::SystemMem, copy), Result::Ok);
    ASSERT_EQ(device->getRenderTargetData(device->backBuffer(), copy.get()), Result::Ok);
    std::uint32_t corner = 0;
    // The last pixel, column 119 of row 89, lies outside the old 50 by 20 area, so it proves that
    // the clear covered the new size.
    std::memcpy(&corner, copy->memory() + 89 * copy->pitch() + 119 * 4, 4);
    EXPECT_EQ(corner, 0xFF102030u);
    // While a texture is the target its viewport stays.
    std::unique_ptr<Texture> target;
    ASSERT_EQ(device->createTexture(16, 16, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, target),
              Result::Ok);
    ASSERT_EQ(device->setRenderTarget(0, target->surface()), Result::Ok);
    ASSERT_EQ(device->resizeBackBuffer(60, 40), Result::Ok);
    EXPECT_EQ(device->getViewport(), (Viewport{0, 0, 16, 16, 0.0f, 1.0f}));
    // A side of zero is refused.
    EXPECT_EQ(device->resizeBackBuffer(0, 40), Result::InvalidCall);
    device->endScene();
}

// Checks the choice made from the renderer's name and two optional switches. A switch overrides
// its own part of the guess, while the fence values follow the renderer alone.
TEST(GLFeedingTest, SoftwareRasterisersRewriteOneRangeSubmitEarlyAndFenceSeldomUnlessSwitchedOtherwise)
{
    struct Case
    {
        const char* renderer;
        const char* stream;
        const char* early;
        bool ring, earlySubmit;
        int presentsPerFence; // the switches leave the fences alone
        bool flushFence;
    };
    const char* const llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // This name also mentions LLVM, as the software one does, so that word alone must not mark a
    // renderer as software.
    const char* const gpu = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)";
    // Unset and empty switches count the same. The fifth and sixth rows reverse both guesses, yet
    // keep 4 presents per fence for llvmpipe and 1 for the GPU.
    const Case cases[] = {
        {llvmpipe, nullptr, nullptr, false, true, 4, false},
        {"softpipe", "", "", false, true, 4, false},
        {gpu, nullptr, nullptr, true, false, 1, true},
        {nullptr, nullptr, nullptr, true, false, 1, true}, // no renderer string: treated as a GPU
        {llvmpipe, "ring", "off", true, false, 4, false},
        {gpu, "rewrite", "on", false, true, 1, true},
        {llvmpipe, "sideways", "maybe", false, true, 4, false}, // unknown values leave the guess
        {gpu, "Rewrite", "ON", true, false, 1, true},          // the switches are lower case
    };
    for (const Case& c : cases)
    {
        // Null pointers are replaced by words here, because building a string from null is
        // undefined.
        SCOPED_TRACE(std::string(c.renderer ? c.renderer : "(null)") + " stream=" + (c.stream ? c.stream : "(unset)") +
                     " early=" + (c.early ? c.early : "(unset)"));
        const GLFeeding feeding = chooseGLFeeding(c.renderer, c.stream, c.early);
        EXPECT_EQ(feeding.ringStream, c.ring);
        EXPECT_EQ(feeding.earlySubmit, c.earlySubmit);
        EXPECT_EQ(feeding.presentsPerFence, c.presentsPerFence);
        EXPECT_EQ(feeding.flushFence, c.flushFence);
    }
}

} // namespace
} // namespace host::gfx
