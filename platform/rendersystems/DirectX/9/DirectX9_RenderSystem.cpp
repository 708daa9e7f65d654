// lumen::DirectX9_RenderSystem: device creation, 2D states, blend and colour modes, drawing, targets, recovery.
#include "platform/rendersystems/DirectX/9/DirectX9_RenderSystem.h"

#include "base/hexception.h"
#include "base/hlog.h"
#include "host/gfx/Device.h"
#include "host/sys/Clock.h"
#include "host/window/Window.h"
#include "platform/Window.h"
#include "platform/lumen.h"
#include "platform/rendersystems/DirectX/9/DirectX9_PixelShader.h"
#include "platform/rendersystems/DirectX/9/DirectX9_Texture.h"
#include "platform/rendersystems/DirectX/9/DirectX9_VertexShader.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace lumen
{

namespace gfx = host::gfx;

namespace
{

// Largest vertex count the two static arrays can take. A list of 65536 vertices still uses them,
// while 65537 makes render() allocate a vector for that call.
constexpr int StaticVertices = 65536;
// The coloured forms copy into these, so that ordinary lists allocate nothing.
ColoredVertex staticColoredVertices[StaticVertices];
// Coloured calls overwrite these arrays from index 0, so nothing may rely on their contents after
// a call, and two threads must not render coloured lists at the same time.
ColoredTexturedVertex staticColoredTexturedVertices[StaticVertices];

// Each mask has to describe the same fields as the vertex struct whose size goes with it to
// draw(). If a struct gains or loses a field, its mask must change too, or the device reads
// attributes from wrong offsets.
constexpr std::uint32_t fvfPlain = gfx::Fvf::Xyz;
constexpr std::uint32_t fvfColored = gfx::Fvf::Xyz | gfx::Fvf::Diffuse;
constexpr std::uint32_t fvfTextured = gfx::Fvf::Xyz | gfx::Fvf::Tex1;
constexpr std::uint32_t fvfColoredTextured = gfx::Fvf::Xyz | gfx::Fvf::Diffuse | gfx::Fvf::Tex1;

// The state setters take raw 32-bit values. One overload per enum, rather than a template, keeps a
// value of some unrelated type from being passed through silently.
std::uint32_t u(gfx::Blend value)
{
    return static_cast<std::uint32_t>(value);
}

std::uint32_t u(gfx::BlendOp value)
{
    return static_cast<std::uint32_t>(value);
}

std::uint32_t u(gfx::TextureOp value)
{
    return static_cast<std::uint32_t>(value);
}

std::uint32_t u(gfx::TextureArg value)
{
    return static_cast<std::uint32_t>(value);
}

// There is no default label, so a compiler can warn when an operation is added without a case.
// PointList, and a value outside the enum, reach the return at the end.
gfx::PrimitiveType primitiveType(RenderOperation operation)
{
    switch (operation)
    {
    case RenderOperation::TriangleList:
        return gfx::PrimitiveType::TriangleList;
    case RenderOperation::TriangleStrip:
        return gfx::PrimitiveType::TriangleStrip;
    case RenderOperation::TriangleFan:
        return gfx::PrimitiveType::TriangleFan;
    case RenderOperation::LineList:
        return gfx::PrimitiveType::LineList;
    case RenderOperation::LineStrip:
        return gfx::PrimitiveType::LineStrip;
    case RenderOperation::PointList:
        break;
    }
    return gfx::PrimitiveType::PointList;
}

gfx::Matrix toDevice(const planar::Matrix4x4& matrix)
{
    // Column-major with the translation in 12..14 is the device's row-vector layout.
    gfx::Matrix result;
    // The byte count comes from the destination, so both m arrays must have the same element type
    // and length. Elements are copied in place, without transposing.
    std::memcpy(result.m, matrix.m, sizeof(result.m));
    return result;
}

// The device's compiler, linker and GL messages reach the log.
void logDeviceDiagnostic(gfx::Severity severity, const std::string& text)
{
    if (severity == gfx::Severity::Error)
        stratum::Log::error(logTag, text.c_str());
    else
        stratum::Log::warning(logTag, text.c_str());
}

} // namespace

// No device work happens here: the adapter comes with create() and the device with assignWindow(),
// so methods that use the device test it for null first.
DirectX9_RenderSystem::DirectX9_RenderSystem()
{
    name = "DirectX9";
    state = new RenderState();
}

DirectX9_RenderSystem::~DirectX9_RenderSystem()
{
    // In a destructor the virtual call resolves to this class's own destroy(), so the device and
    // adapter are released before the members and the base are torn down.
    destroy();
    displayModes.clear();
}

// Prepares the adapter but no device, which needs a window and so waits for assignWindow().
// Returns false when the base refuses, and throws when there is no adapter.
bool DirectX9_RenderSystem::create(Options options)
{
    // The base decides first; when it returns false, an existing device and adapter stay as they
    // are.
    if (!RenderSystem::create(options))
        return false;
    // The device goes before the adapter that created it. The raw pointers are cleared with it,
    // since the back buffer belongs to the device.
    device.reset();
    d3d.reset();
    backBuffer = nullptr;
    activeTexture = renderTarget = nullptr;
    // Installed before the adapter is made, so that messages from its creation already reach the
    // log.
    gfx::setDiagnosticSink(&logDeviceDiagnostic);
    d3d = gfx::Adapter::create();
    if (!d3d)
    {
        // Undoes what the base's create() set up, so the exception does not leave a half-created
        // system behind.
        destroy();
        throw stratum::_Exception("Unable to create Direct3D9 object!", "DirectX9_RenderSystem", __LINE__);
    }
    // A blank set for now; assignWindow() replaces it with one filled from the window.
    presentParameters = std::make_unique<gfx::PresentParameters>();
    return true;
}

bool DirectX9_RenderSystem::destroy()
{
    // Mirrors create(): a false from the base means there is nothing to release, which lets the
    // destructor call this after an explicit destroy().
    if (!RenderSystem::destroy())
        return false;
    presentParameters.reset();
    backBuffer = nullptr;
    activeTexture = renderTarget = nullptr;
    device.reset();
    d3d.reset();
    return true;
}

// Builds the present parameters from the window, creates the device with them, then brings the
// device to the state drawing expects. The parameters are kept as a member because reset() and
// presentFrame() hand the same set to the device again.
void DirectX9_RenderSystem::assignWindow(Window* window)
{
    auto* hostWindow = static_cast<host::window::Window*>(window->getBackendId());
    presentParameters = std::make_unique<gfx::PresentParameters>();
    gfx::PresentParameters& params = *presentParameters;
    // Linux has no child-window trick: the back buffer always follows the window's drawable size (in pixels, more
    // than the window's size under a scaled desktop), and a size change resizes it.
    params.backBufferWidth = window->getWidth();
    params.backBufferHeight = window->getHeight();
    params.backBufferFormat = gfx::Format::X8R8G8B8;
    params.deviceWindow = hostWindow ? hostWindow->nativeHandle() : nullptr;
    params.windowed = !window->isFullscreen();
    // The depth surface and its format follow one option. setDepthBuffer() and both clear() forms
    // test that option too, so depth is not touched when no such surface was asked for.
    params.enableAutoDepthStencil = depthBufferOption;
    params.autoDepthStencilFormat = depthBufferOption ? gfx::Format::D16 : gfx::Format::Unknown;
    params.presentationInterval = presentationInterval;
    // Covers a window assigned while no adapter exists; normally create() has made one.
    if (!d3d)
        d3d = gfx::Adapter::create();
    // The && stops at the first success: software vertex processing is tried only after hardware
    // fails, and the exception needs both to fail.
    if (d3d->createDevice(gfx::VertexProcessing::Hardware, params, device) != gfx::Result::Ok &&
        d3d->createDevice(gfx::VertexProcessing::Software, params, device) != gfx::Result::Ok)
        throw stratum::_Exception("Unable to create Direct3D Device!", "DirectX9_RenderSystem", __LINE__);
    const gfx::DriverFacts& driver = device->driverFacts();
    if (!driver.version.empty())
        stratum::Log::writePlain(logTag, stratum::format("OpenGL %s, renderer: %s, vendor: %s", driver.version.c_str(),
                                                         driver.renderer.c_str(), driver.vendor.c_str()));
    // Support is found by trying: a 16 x 16 A8 surface is created and dropped again at the end of
    // the block. Once true, the flag stays true for windows assigned later, and the probe is
    // skipped.
    if (!alphaSurfacesSupported)
    {
        std::unique_ptr<gfx::Surface> probe;
        if (device->createOffscreenPlainSurface(16, 16, gfx::Format::A8, gfx::Pool::SystemMem, probe) ==
            gfx::Result::Ok)
            alphaSurfacesSupported = true;
    }
    // Shows one cleared frame before anything is drawn, so the window does not start with
    // undefined contents.
    clear(true, false);
    presentFrame();
    // The device keeps ownership of this surface. The pointer has to be fetched again after a
    // reset, because unloadTextures() clears it.
    device->getRenderTarget(0, backBuffer);
    device->beginScene();
    setDefaultDeviceStates();
    clear(true, false);
    setViewport(planar::Rectangle(0.0f, 0.0f, float(params.backBufferWidth), float(params.backBufferHeight)));
    orthoProjection.w = float(params.backBufferWidth);
    orthoProjection.h = float(params.backBufferHeight);
    renderTarget = nullptr;
}

// Puts the device into the fixed 2D setup: no lighting, no culling, alpha blending on, and texture
// multiplied by vertex colour. It runs for a new device and again after a reset, because a
// Direct3D reset discards render states.
void DirectX9_RenderSystem::setDefaultDeviceStates()
{
    if (!device)
        return;
    device->setRenderState(gfx::RenderState::Lighting, 0);
    device->setRenderState(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
    device->setRenderState(gfx::RenderState::BlendOp, u(gfx::BlendOp::Add));
    device->setRenderState(gfx::RenderState::SrcBlend, u(gfx::Blend::SrcAlpha));
    device->setRenderState(gfx::RenderState::DestBlend, u(gfx::Blend::InvSrcAlpha));
    // Alpha gets its own factors so that a translucent draw does not thin out the target's alpha.
    // Drawing alpha 0.5 over alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75; with the colour factors it
    // would be 0.5 * 0.5 + 0.5 * 0.5 = 0.5.
    device->setRenderState(gfx::RenderState::SeparateAlphaBlendEnable, 1);
    device->setRenderState(gfx::RenderState::BlendOpAlpha, u(gfx::BlendOp::Add));
    device->setRenderState(gfx::RenderState::SrcBlendAlpha, u(gfx::Blend::One));
    device->setRenderState(gfx::RenderState::DestBlendAlpha, u(gfx::Blend::InvSrcAlpha));
    device->setTextureStageState(0, gfx::StageState::AlphaOp, u(gfx::TextureOp::Modulate));
    device->setTextureStageState(0, gfx::StageState::ColorOp, u(gfx::TextureOp::Modulate));
    setTextureBlendMode(BlendMode::Default);
    setTextureColorMode(ColorMode::Default, 1.0f);
    // setTexture() sends the filter and address mode only when they differ from these two cached
    // values. Overwriting the cache makes the next texture send its own again, as the sampler
    // states may have gone with a reset.
    textureFilter = 2147483647;
    textureAddressMode = 2147483647;
    Caps current = getCaps();
    // With power-of-two textures only, setTexture() scales the coordinates through the texture
    // matrix. The device ignores that matrix until a transform of two coordinates is switched on
    // here.
    if (!current.npotTexturesLimited && !current.npotTextures)
        device->setTextureStageState(0, gfx::StageState::TextureTransformFlags,
                                     static_cast<std::uint32_t>(gfx::TextureTransform::Count2));
}

// Reads the limits from the device. Without a device, or when the query fails, caps keeps the
// values it had.
void DirectX9_RenderSystem::setupCaps()
{
    gfx::Caps deviceCaps;
    if (!device || device->getDeviceCaps(deviceCaps) != gfx::Result::Ok)
        return;
    caps.maxTextureSize = deviceCaps.maxTextureWidth;
    // Direct3D reports size limits with two flags. Neither set: any size works, and both results
    // are true. Both set: other sizes work with restrictions, so only npotTexturesLimited is true.
    // Pow2 alone: both are false, which turns on the coordinate scaling in setTexture().
    bool pow2 = (deviceCaps.textureCaps & gfx::TextureCaps::Pow2) != 0;
    bool conditional = (deviceCaps.textureCaps & gfx::TextureCaps::NonPow2Conditional) != 0;
    caps.npotTextures = !pow2 && !conditional;
    caps.npotTexturesLimited = caps.npotTextures || (pow2 && conditional);
}

// The string_view makes this a comparison of characters, not of pointers. Without a device the
// OpenGL name is returned as well.
stratum::String DirectX9_RenderSystem::getBackendName() const
{
    // The device is host::gfx's: an OpenGL 3.3 core context unless a test installed another backend.
    if (device && std::string_view(device->backendName()) != "opengl")
        return device->backendName();
    return "OpenGL 3.3 core";
}

float DirectX9_RenderSystem::getPixelOffset()
{
    return 0.5f;
}

int DirectX9_RenderSystem::getVRam()
{
    // Shifting by 20 turns bytes into megabytes, rounded down: 536870912 becomes 512. The result
    // is 0 without a device.
    return device ? static_cast<int>(device->getAvailableTextureMem() >> 20) : 0;
}

// Asks the adapter once and answers from displayModes afterwards; an empty list is queried again
// at the next call. The destructor clears the list, destroy() does not.
harray<RenderSystem::DisplayMode> DirectX9_RenderSystem::getSupportedDisplayModes()
{
    if (displayModes.size() == 0)
    {
        // Lets the modes be listed before create(). It is declared outside the inner block because
        // the adapter pointer below may refer to it until the loop has ended.
        std::unique_ptr<gfx::Adapter> temporary;
        gfx::Adapter* adapter = d3d.get();
        if (!adapter)
        {
            temporary = gfx::Adapter::create();
            if (!temporary)
                throw stratum::_Exception("Unable to create Direct3D9 object!", "DirectX9_RenderSystem", __LINE__);
            adapter = temporary.get();
        }
        int count = adapter->getAdapterModeCount(gfx::Format::X8R8G8B8);
        for (int i = 0; i < count; ++i)
        {
            gfx::DisplayMode mode;
            // A mode that cannot be read is left out, so the list can be shorter than count.
            if (adapter->enumAdapterModes(gfx::Format::X8R8G8B8, i, mode) == gfx::Result::Ok)
                displayModes.add(DisplayMode{mode.width, mode.height, mode.refreshRate});
        }
    }
    return displayModes;
}

void DirectX9_RenderSystem::setViewport(const planar::Rectangle& rect)
{
    RenderSystem::setViewport(rect);
    // The cast drops fractions: an x of 10.9 becomes 10. The depth range stays at the full 0 to 1.
    if (device)
        device->setViewport(gfx::Viewport{int(rect.x), int(rect.y), int(rect.w), int(rect.h), 0.0f, 1.0f});
}

// Picks the factors first and sends them at the end, so an unsupported mode leaves the device's
// blending as it was. The starting values are those of Default and Alpha: source * alpha + target
// * (1 - alpha).
void DirectX9_RenderSystem::setTextureBlendMode(BlendMode mode)
{
    gfx::BlendOp op = gfx::BlendOp::Add;
    gfx::Blend src = gfx::Blend::SrcAlpha, dest = gfx::Blend::InvSrcAlpha, destAlpha = gfx::Blend::InvSrcAlpha;
    switch (mode)
    {
    case BlendMode::Default:
    case BlendMode::Alpha:
        break;
    // Adds source * alpha to the target. A source of 200 at alpha 0.5 over 180 gives 280, which an
    // 8-bit target clamps to 255.
    case BlendMode::Add:
        dest = gfx::Blend::One;
        break;
    // The reversed operation takes the source from the target: 180 - 200 * 0.5 = 80. Plain
    // Subtract would compute it the other way round.
    case BlendMode::Subtract:
        op = gfx::BlendOp::RevSubtract;
        dest = gfx::Blend::One;
        break;
    // Replaces the target whatever the source alpha is. The alpha factor is Zero too, so the
    // target receives the source's alpha unmixed.
    case BlendMode::Overwrite:
        src = gfx::Blend::One;
        dest = gfx::Blend::Zero;
        destAlpha = gfx::Blend::Zero;
        break;
    default:
        stratum::Log::warning(logTag, "Trying to set unsupported texture blend mode!");
        return;
    }
    if (!device)
        return;
    // Alpha is added in Subtract mode as well; subtracting it would make the target more
    // transparent wherever something dark is drawn.
    device->setRenderState(gfx::RenderState::BlendOpAlpha, u(gfx::BlendOp::Add));
    device->setRenderState(gfx::RenderState::SrcBlendAlpha, u(gfx::Blend::One));
    device->setRenderState(gfx::RenderState::BlendOp, u(op));
    device->setRenderState(gfx::RenderState::SrcBlend, u(src));
    device->setRenderState(gfx::RenderState::DestBlend, u(dest));
    device->setRenderState(gfx::RenderState::DestBlendAlpha, u(destAlpha));
}

// Configures how texture stage 0 mixes the texture with the vertex colour. Alpha is texture *
// vertex in all four modes; they differ in how colour is made. An unsupported mode returns before
// a state changes.
void DirectX9_RenderSystem::setTextureColorMode(ColorMode mode, float factor)
{
    // Turns a factor from 0 to 1 into a byte, rounding down: 0.5 becomes 127. Lerp is the one mode
    // that uses it.
    int b = static_cast<int>(factor * 255.0f);
    if (mode != ColorMode::Default && mode != ColorMode::Multiply && mode != ColorMode::Lerp &&
        mode != ColorMode::AlphaMap)
    {
        stratum::Log::warning(logTag, "Trying to set unsupported texture color mode!");
        return;
    }
    if (!device)
        return;
    device->setTextureStageState(0, gfx::StageState::AlphaOp, u(gfx::TextureOp::Modulate));
    device->setTextureStageState(0, gfx::StageState::AlphaArg1, u(gfx::TextureArg::Texture));
    device->setTextureStageState(0, gfx::StageState::AlphaArg2, u(gfx::TextureArg::Diffuse));
    switch (mode)
    {
    // The stage computes Arg0 * Arg1 + (1 - Arg0) * Arg2, here factor * vertex colour + (1 -
    // factor) * texture. A factor of 0 shows the texture's colour and 1 the vertex colour;
    // swapping Arg1 and Arg2 would reverse that.
    case ColorMode::Lerp:
        device->setTextureStageState(0, gfx::StageState::ColorOp, u(gfx::TextureOp::Lerp));
        device->setTextureStageState(0, gfx::StageState::ColorArg0, u(gfx::TextureArg::TFactor));
        device->setTextureStageState(0, gfx::StageState::ColorArg1, u(gfx::TextureArg::Diffuse));
        device->setTextureStageState(0, gfx::StageState::ColorArg2, u(gfx::TextureArg::Texture));
        // Red, green and blue carry the same value so that the channels blend by equal amounts.
        // The 255 in alpha has no effect, since the alpha stage reads only the texture and the
        // vertex.
        device->setRenderState(gfx::RenderState::TextureFactor, gfx::makeColor(255, b, b, b));
        break;
    // Colour comes from the vertex alone and the texture contributes just its alpha, which suits
    // textures that hold a shape rather than colours.
    case ColorMode::AlphaMap:
        device->setTextureStageState(0, gfx::StageState::ColorOp, u(gfx::TextureOp::SelectArg1));
        device->setTextureStageState(0, gfx::StageState::ColorArg1, u(gfx::TextureArg::Diffuse));
        device->setTextureStageState(0, gfx::StageState::ColorArg2, u(gfx::TextureArg::Diffuse));
        break;
    // Default and Multiply are the same: texture * vertex colour. A texel of 200 under a vertex
    // value of 128 gives 200 * 128 / 255, about 100.
    default:
        device->setTextureStageState(0, gfx::StageState::ColorOp, u(gfx::TextureOp::Modulate));
        device->setTextureStageState(0, gfx::StageState::ColorArg1, u(gfx::TextureArg::Texture));
        device->setTextureStageState(0, gfx::StageState::ColorArg2, u(gfx::TextureArg::Diffuse));
        break;
    }
}

void DirectX9_RenderSystem::setTextureFilter(Texture::Filter filter)
{
    // Remembered before it is checked, so setTexture() does not call here again, and does not
    // repeat the warning, while the following textures ask for the same filter.
    textureFilter = filter;
    gfx::Filter value;
    if (filter == Texture::FILTER_NEAREST)
        value = gfx::Filter::Point;
    else if (filter == Texture::FILTER_LINEAR)
        value = gfx::Filter::Linear;
    else
    {
        stratum::Log::warning(logTag, "Trying to set unsupported texture filter!");
        return;
    }
    if (!device)
        return;
    // Minification and magnification share one filter; a texture has no separate setting for each.
    device->setSamplerState(0, gfx::SamplerState::MinFilter, static_cast<std::uint32_t>(value));
    device->setSamplerState(0, gfx::SamplerState::MagFilter, static_cast<std::uint32_t>(value));
}

void DirectX9_RenderSystem::setTextureAddressMode(Texture::AddressMode mode)
{
    // Cached first, for the same reason as in setTextureFilter().
    textureAddressMode = mode;
    gfx::Address value;
    if (mode == Texture::ADDRESS_WRAP)
        value = gfx::Address::Wrap;
    else if (mode == Texture::ADDRESS_CLAMP)
        value = gfx::Address::Clamp;
    else
    {
        stratum::Log::warning(logTag, "Trying to set unsupported texture address mode!");
        return;
    }
    if (!device)
        return;
    // Both axes get the same mode, so wrapping in one direction and clamping in the other is not
    // available.
    device->setSamplerState(0, gfx::SamplerState::AddressU, static_cast<std::uint32_t>(value));
    device->setSamplerState(0, gfx::SamplerState::AddressV, static_cast<std::uint32_t>(value));
}

// Binds a texture to stage 0, or none for null, after making it usable: sampler settings, loading
// and unlocking all come before the bind. The texture is recorded as active even when there is no
// device.
void DirectX9_RenderSystem::setTexture(Texture* texture)
{
    Caps current = getCaps();
    activeTexture = texture;
    gfx::Matrix matrix = gfx::Matrix::identity();
    bool noNpot = !current.npotTexturesLimited && !current.npotTextures;
    if (!device)
        return;
    if (texture)
    {
        // Comparing with the cached value spares a device call when textures with equal settings
        // follow each other.
        if (texture->getFilter() != textureFilter)
            setTextureFilter(texture->getFilter());
        if (texture->getAddressMode() != textureAddressMode)
            setTextureAddressMode(texture->getAddressMode());
        // Loading on first use also brings textures back after a device loss: unloadTextures()
        // drops their contents, and the next bind loads them again.
        if (!texture->isLoaded())
            texture->load();
        // Direct3D does not draw from a locked texture, and pending writes reach it through the
        // unlock, so this must come before the bind.
        if (texture->isLocked())
            texture->unlock();
        // The cast is unchecked; the texture must be one made by newTexture() or another
        // DirectX9_Texture.
        auto* dx9 = static_cast<DirectX9_Texture*>(texture);
        device->setTexture(0, dx9->getDeviceTexture());
        if (noNpot)
        {
            // Elements 0 and 5 scale u and v. With a scale of 0.5, a coordinate of 1 samples at
            // 0.5, so callers can keep using 0 to 1 when the image fills only part of its texture.
            matrix.m[0] = texture->getUvScaleX();
            matrix.m[5] = texture->getUvScaleY();
            device->setTransform(gfx::TransformType::Texture0, matrix);
        }
    }
    else
    {
        device->setTexture(0, nullptr);
        // The identity removes the scale left by the texture bound before.
        if (noNpot)
            device->setTransform(gfx::TransformType::Texture0, matrix);
    }
}

Texture* DirectX9_RenderSystem::getRenderTarget()
{
    return renderTarget;
}

// Redirects drawing to a texture, or back to the window for null. The device must be inside a
// scene when this returns, since callers go on drawing without opening one.
void DirectX9_RenderSystem::setRenderTarget(Texture* texture)
{
    if (!device)
        return;
    // The scene is closed only when a texture target is being left. Going from the back buffer to
    // a texture keeps the open scene, and the isInScene() test below then avoids a second
    // beginScene().
    if (renderTarget)
        device->endScene();
    if (texture)
    {
        auto* dx9 = static_cast<DirectX9_Texture*>(texture);
        // The surface is asked for after loading, because an unloaded texture may not have one
        // yet.
        if (!dx9->isLoaded())
            dx9->load();
        if (dx9->getSurface())
            device->setRenderTarget(0, dx9->getSurface());
    }
    else if (backBuffer)
        device->setRenderTarget(0, backBuffer);
    // Null stands for the back buffer. setResolution() reads this to decide whether the viewport
    // may follow the window.
    renderTarget = texture;
    // The scene stays open on the back buffer too, so the rest of the frame still draws.
    if (!device->isInScene())
        device->beginScene();
}

// Null switches back to fixed-function vertex processing. The cast is unchecked, so the shader
// must come from this render system's createVertexShader().
void DirectX9_RenderSystem::setVertexShader(VertexShader* shader)
{
    if (device)
        device->setVertexShader(shader ? static_cast<DirectX9_VertexShader*>(shader)->getDeviceShader() : nullptr);
}

// Works like setVertexShader(); with null, the stage set up by setTextureColorMode() decides the
// pixel's colour again.
void DirectX9_RenderSystem::setPixelShader(PixelShader* shader)
{
    if (device)
        device->setPixelShader(shader ? static_cast<DirectX9_PixelShader*>(shader)->getDeviceShader() : nullptr);
}

// Does nothing on the device unless the depth buffer option was set at creation, since there is
// then no depth surface to test against.
void DirectX9_RenderSystem::setDepthBuffer(bool enabled, bool writeEnabled)
{
    RenderSystem::setDepthBuffer(enabled, writeEnabled);
    if (!depthBufferOption || !device)
        return;
    device->setRenderState(gfx::RenderState::ZEnable, enabled ? 1 : 0);
    // Writing needs testing switched on as well: a request of enabled false and writeEnabled true
    // ends up as 0.
    device->setRenderState(gfx::RenderState::ZWriteEnable, enabled && writeEnabled ? 1 : 0);
    // Alpha testing goes along with depth. With Greater and a reference of 0, pixels of alpha 0
    // are discarded and those of alpha 1 kept, so the transparent corners of a sprite do not write
    // depth and hide what is drawn behind them later.
    device->setRenderState(gfx::RenderState::AlphaTestEnable, enabled ? 1 : 0);
    device->setRenderState(gfx::RenderState::AlphaRef, 0);
    device->setRenderState(gfx::RenderState::AlphaFunc, static_cast<std::uint32_t>(gfx::Compare::Greater));
}

PixelShader* DirectX9_RenderSystem::createPixelShader(const stratum::String& filename)
{
    // The caller receives the object as a raw pointer; this method keeps no reference to it.
    auto* shader = new DirectX9_PixelShader();
    shader->loadResource(filename);
    return shader;
}

PixelShader* DirectX9_RenderSystem::createPixelShader()
{
    return new DirectX9_PixelShader();
}

VertexShader* DirectX9_RenderSystem::createVertexShader(const stratum::String& filename)
{
    auto* shader = new DirectX9_VertexShader();
    shader->loadResource(filename);
    return shader;
}

VertexShader* DirectX9_RenderSystem::createVertexShader()
{
    return new DirectX9_VertexShader();
}

void DirectX9_RenderSystem::clear(bool color, bool depth)
{
    if (!device)
        return;
    std::uint32_t flags = color ? gfx::ClearFlag::Target : 0;
    if (depth && depthBufferOption)
        flags |= gfx::ClearFlag::ZBuffer;
    // A count of 0 with no rectangles clears the whole viewport, to colour 0 and to depth 1, the
    // farthest value.
    device->clear(0, nullptr, flags, 0, 1.0f, 0);
}

void DirectX9_RenderSystem::clear(bool depth, const planar::Rectangle& rect, const Color& color)
{
    if (!device)
        return;
    // The device wants edges, not sizes: x 10 and w 20 become 10 to 30. The sum is formed before
    // the fraction is dropped, so 10.6 + 20.6 ends at 31, not at 30.
    gfx::Rect area{int(rect.x), int(rect.y), int(rect.x + rect.w), int(rect.y + rect.h)};
    std::uint32_t flags = gfx::ClearFlag::Target;
    // Depth is cleared only when the device was created with a depth surface; Direct3D rejects the
    // whole clear otherwise.
    if (depth && depthBufferOption)
        flags |= gfx::ClearFlag::ZBuffer;
    device->clear(1, &area, flags, getNativeColorUInt(color), 1.0f, 0);
}

// The render() overloads all end here, each with the format and stride of its vertex struct.
// Nothing is kept in a vertex buffer: the vertices are read straight from the caller's memory.
void DirectX9_RenderSystem::draw(RenderOperation operation, const void* vertices, int count, std::uint32_t fvf,
                                 int stride)
{
    if (!device)
        return;
    device->setFVF(fvf);
    // The device counts primitives, not vertices: six vertices are two triangles in a list, but
    // four in a strip.
    device->drawPrimitiveUP(primitiveType(operation), primitiveCount(operation, count), vertices, stride);
}

void DirectX9_RenderSystem::render(RenderOperation operation, ColoredTexturedVertex* vertices, int count)
{
    // The vertices already hold colour and coordinates in device layout, so they go through
    // without a copy. The texture is whatever setTexture() bound last.
    draw(operation, vertices, count, fvfColoredTextured, sizeof(ColoredTexturedVertex));
}

void DirectX9_RenderSystem::render(RenderOperation operation, ColoredVertex* vertices, int count)
{
    // These vertices have no texture coordinates, so a bound texture would tint them with an
    // arbitrary texel. It is not bound again afterwards: a textured draw that follows needs its
    // own setTexture().
    if (activeTexture)
        setTexture(nullptr);
    draw(operation, vertices, count, fvfColored, sizeof(ColoredVertex));
}

// Gives a whole list one colour by copying it into vertices that carry a colour each, since this
// pipeline takes colour from the vertex. The caller's vertices are not changed.
void DirectX9_RenderSystem::render(RenderOperation operation, TexturedVertex* vertices, int count, const Color& color)
{
    unsigned int native = getNativeColorUInt(color);
    // Declared outside the branch because target may point into it until draw() has returned.
    std::vector<ColoredTexturedVertex> heap;
    ColoredTexturedVertex* target = staticColoredTexturedVertices;
    if (count > StaticVertices)
    {
        heap.resize(count);
        target = heap.data();
    }
    for (int i = 0; i < count; ++i)
        target[i] = {vertices[i].x, vertices[i].y, vertices[i].z, native, vertices[i].u, vertices[i].v};
    draw(operation, target, count, fvfColoredTextured, sizeof(ColoredTexturedVertex));
}

void DirectX9_RenderSystem::render(RenderOperation operation, TexturedVertex* vertices, int count)
{
    // No colour is supplied; Direct3D then uses opaque white, and multiplying by it leaves the
    // texture as it is.
    draw(operation, vertices, count, fvfTextured, sizeof(TexturedVertex));
}

// Copies like the textured form above, into the smaller struct without texture coordinates.
void DirectX9_RenderSystem::render(RenderOperation operation, PlainVertex* vertices, int count, const Color& color)
{
    if (activeTexture)
        setTexture(nullptr);
    unsigned int native = getNativeColorUInt(color);
    std::vector<ColoredVertex> heap;
    ColoredVertex* target = staticColoredVertices;
    if (count > StaticVertices)
    {
        heap.resize(count);
        target = heap.data();
    }
    for (int i = 0; i < count; ++i)
        target[i] = {vertices[i].x, vertices[i].y, vertices[i].z, native};
    draw(operation, target, count, fvfColored, sizeof(ColoredVertex));
}

void DirectX9_RenderSystem::render(RenderOperation operation, PlainVertex* vertices, int count)
{
    if (activeTexture)
        setTexture(nullptr);
    // With neither colour nor texture, the vertices are drawn in Direct3D's default opaque white.
    draw(operation, vertices, count, fvfPlain, sizeof(PlainVertex));
}

// Names the layout in which a texture of the given format is stored. The range tests depend on the
// order of the Image::Format enum, so a value inserted or moved there changes the result here.
Image::Format DirectX9_RenderSystem::getNativeTextureFormat(Image::Format format)
{
    if (format >= Image::FORMAT_RGBA && format <= Image::FORMAT_ABGR)
        return Image::FORMAT_BGRA;
    // Formats without alpha, three-byte ones such as BGR included, are widened to four bytes with
    // an unused fourth.
    if (format >= Image::FORMAT_RGBX && format <= Image::FORMAT_BGR)
        return Image::FORMAT_BGRX;
    if (format == Image::FORMAT_ALPHA || format == Image::FORMAT_GRAYSCALE || format == Image::FORMAT_PASSTHROUGH)
        return format;
    return Image::FORMAT_INVALID;
}

unsigned int DirectX9_RenderSystem::getNativeColorUInt(const Color& color)
{
    // Alpha comes first here, while the Color constructor takes it last.
    return gfx::makeColor(color.a, color.r, color.g, color.b);
}

// Copies the back buffer to system memory, packs its rows and converts them to the wanted format.
// On a failure it returns null; on success the caller gets a new Image that holds the converted
// pixels.
Image* DirectX9_RenderSystem::takeScreenshot(Image::Format format)
{
    if (!device || !backBuffer)
        return nullptr;
    const gfx::SurfaceDesc& desc = backBuffer->getDesc();
    // The copy below assumes four bytes per pixel in BGRX order, so another format has to stop
    // here.
    if (desc.format != gfx::Format::X8R8G8B8)
    {
        stratum::Log::error(logTag, stratum::format("Failed to grab screenshot, backbuffer format not supported, "
                                                    "expected X8R8G8B8, got: %d",
                                                    static_cast<int>(desc.format)));
        return nullptr;
    }
    // The pixels are fetched through a second surface in system memory. Direct3D requires it to
    // match the source in size and format, hence the values taken from desc.
    std::unique_ptr<gfx::Surface> copy;
    if (device->createOffscreenPlainSurface(desc.width, desc.height, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem,
                                            copy) != gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to grab screenshot, CreateOffscreenPlainSurface() call failed.");
        return nullptr;
    }
    if (device->getRenderTargetData(backBuffer, copy.get()) != gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to grab screenshot, GetRenderTargetData() call failed.");
        return nullptr;
    }
    gfx::LockedRect locked;
    if (copy->lockRect(locked, nullptr, gfx::Lock::DoNotWait) != gfx::Result::Ok)
    {
        stratum::Log::error(logTag, "Failed to grab screenshot, surface lock failed.");
        return nullptr;
    }
    // Rows are read with the surface's own pitch, which may exceed the packed row.
    const std::size_t row = std::size_t(desc.width) * 4;
    std::vector<unsigned char> packed(row * desc.height);
    for (int y = 0; y < desc.height; ++y)
        std::memcpy(packed.data() + y * row, locked.bits + std::size_t(y) * locked.pitch, row);
    // The packed copy is complete, so the surface is unlocked before the conversion, whose early
    // return then leaves no lock behind.
    copy->unlockRect();
    unsigned char* converted = nullptr;
    if (!Image::convertToFormat(desc.width, desc.height, packed.data(), Image::FORMAT_BGRX, &converted, format, false))
    {
        stratum::Log::errorFormatted(logTag, "Conversion from %d BPP to %d BPP is not supported!", 4,
                                     Image::getFormatBpp(format));
        return nullptr;
    }
    auto* image = new Image();
    // The image takes the buffer over as it is, without another copy.
    image->data = converted;
    image->width = desc.width;
    image->height = desc.height;
    image->format = format;
    return image;
}

// Reads from the back buffer even while a texture is the render target. On failure it returns
// false and color keeps its old value.
bool DirectX9_RenderSystem::readPixel(int x, int y, Color& color)
{
    std::uint32_t pixel = 0;
    if (!device || !backBuffer || device->readRenderTargetPixel(backBuffer, x, y, pixel) != gfx::Result::Ok)
        return false;
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x00102030 gives 16, 32, 48.
    // Alpha is set to 255 because the top byte of an X8 format carries none.
    color = Color((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, 255);
    return true;
}

bool DirectX9_RenderSystem::checkResetResult(gfx::Result result, const char* context)
{
    switch (result)
    {
    case gfx::Result::Ok:
        return true;
    case gfx::Result::DriverInternalError:
        throw stratum::_Exception("Unable to reset Direct3D device, Driver Internal Error!", "DirectX9_RenderSystem",
                                  __LINE__);
    case gfx::Result::DeviceRemoved:
        throw stratum::_Exception("Unable to reset Direct3D device, 'Device removed' error reported!",
                                  "DirectX9_RenderSystem", __LINE__);
    case gfx::Result::OutOfVideoMemory:
        throw stratum::_Exception("Unable to reset Direct3D device, Out of Video Memory!", "DirectX9_RenderSystem",
                                  __LINE__);
    case gfx::Result::InvalidCall:
        throw stratum::_Exception("Unable to reset Direct3D device, device reports 'invalid call'!",
                                  "DirectX9_RenderSystem", __LINE__);
    // Other results, a device that is still lost among them, may pass with time. False tells the
    // caller's loop to wait and try again.
    default:
        stratum::Log::errorFormatted(logTag, "Failed to reset device!, context: %s hresult: %u", context,
                                     static_cast<unsigned int>(result));
        return false;
    }
}

// Splits a wait into short sleeps with event handling between them, so the window keeps
// responding: 10 passes of 100 ms wait about a second. Handling events is also what lets
// isRunning() turn false and end the callers' loops.
void DirectX9_RenderSystem::waitForDevice(int passes, unsigned int milliseconds)
{
    for (int i = 0; i < passes; ++i)
    {
        if (mainWindow)
            mainWindow->checkEvents();
        host::sys::clock().sleep(milliseconds);
    }
}

// Must run before a device reset, which Direct3D refuses while such resources exist. Textures load
// again when setTexture() next binds them.
void DirectX9_RenderSystem::unloadTextures()
{
    for (Texture* texture : getTextures())
        texture->unload();
    // The surface belongs to the back buffer that the reset replaces, so both callers fetch a new
    // pointer afterwards.
    backBuffer = nullptr;
}

// Passing the kept values to their own setters sends them to the device again, since a reset
// returned its viewport and transforms to defaults. That is why the setters store the values as
// well as forwarding them.
void DirectX9_RenderSystem::reapplyStates()
{
    setViewport(viewport);
    setOrthoProjection(orthoProjection);
    setModelviewMatrix(modelviewMatrix);
    setProjectionMatrix(projectionMatrix);
    stratum::Log::writePlain(logTag, "Direct3D9 Device restored.");
}

// Ends the scene, shows the frame and opens the next scene, so drawing code does not have to open
// one itself. If the device was lost, it stays here until the device is back or the window stops
// running.
void DirectX9_RenderSystem::presentFrame()
{
    // Frames are counted even when there is no device to show them.
    countPresentedFrame();
    if (!device)
        return;
    // Direct3D does not allow presenting inside an open scene.
    device->endScene();
    gfx::Result result = device->present();
    if (result != gfx::Result::DeviceLost)
    {
        // A busy device is asked again up to 100 times with 1 ms sleeps, so this costs about a
        // tenth of a second at most. After that the frame is given up and work continues.
        for (int i = 0; i < 100 && result == gfx::Result::WasStillDrawing; ++i)
        {
            result = device->present();
            if (result != gfx::Result::Ok)
                host::sys::clock().sleep(1);
        }
        device->beginScene();
        return;
    }
    stratum::Log::writePlain(logTag, "Direct3D9 Device lost, attempting to restore...");
    // Released before the first reset attempt, since a reset would fail while they are held.
    unloadTextures();
    while (mainWindow && mainWindow->isRunning())
    {
        gfx::Result level = device->testCooperativeLevel();
        // The device came back by itself, so no reset is needed.
        if (level == gfx::Result::Ok)
            break;
        // The device can be reset now. While it is merely lost, a reset cannot succeed, and the
        // last branch waits about a second before asking again.
        if (level == gfx::Result::DeviceNotReset)
        {
            stratum::Log::writePlain(logTag, "Resetting device...");
            if (checkResetResult(device->reset(*presentParameters), "DirectX9_RenderSystem::presentFrame()"))
                break;
            // A reset that keeps failing must not spin: pump the window and wait a little before the next try.
            waitForDevice(1, 100);
        }
        else if (level == gfx::Result::DriverInternalError)
            throw stratum::_Exception(
                "Unable to reset Direct3D device, Driver Internal Error while testing cooperative level!",
                "DirectX9_RenderSystem", __LINE__);
        else
            waitForDevice(10, 100);
    }
    setDefaultDeviceStates();
    // Fetched anew because unloadTextures() cleared the pointer.
    device->getRenderTarget(0, backBuffer);
    device->beginScene();
    reapplyStates();
}

// Rebuilds the device with the current presentParameters, as setResolution() does for a change
// between windowed and fullscreen. It releases and restores the same things as the recovery in
// presentFrame(), but without a lost device as the cause.
void DirectX9_RenderSystem::reset()
{
    RenderSystem::reset();
    if (!device)
        return;
    // The scene opened by the last presentFrame() must be closed before the device is reset.
    device->endScene();
    unloadTextures();
    while (mainWindow && mainWindow->isRunning())
    {
        stratum::Log::writePlain(logTag, "Resetting device...");
        // A size such as 800 x 0 ends in an exception with the numbers in it. setResolution()
        // already turns down sizes below 1, so this concerns parameters taken from the window.
        if (presentParameters->backBufferWidth == 0 || presentParameters->backBufferHeight == 0)
            throw stratum::_Exception(stratum::format("Backbuffer size is invalid: %d x %d",
                                                      presentParameters->backBufferWidth,
                                                      presentParameters->backBufferHeight),
                                      "DirectX9_RenderSystem", __LINE__);
        if (checkResetResult(device->reset(*presentParameters), "DirectX9_RenderSystem::reset()"))
            break;
        waitForDevice(1, 100);
    }
    device->getRenderTarget(0, backBuffer);
    device->beginScene();
    // Defaults go first; reapplyStates() then puts the program's own viewport and matrices on top.
    setDefaultDeviceStates();
    reapplyStates();
    if (mainWindow)
        mainWindow->performUpdate(0.0f);
}

// Takes one of two routes: a plain size change resizes the back buffer and keeps the textures,
// while a switch between windowed and fullscreen goes through reset().
void DirectX9_RenderSystem::setResolution(int width, int height, bool fullscreen)
{
    if (!backBuffer || !presentParameters)
        return;
    if (width < 1 || height < 1)
    {
        stratum::Log::warningFormatted(logTag, "Cannot set resolution to: %d x %d", width, height);
        return;
    }
    bool windowed = !fullscreen;
    if (device && windowed == presentParameters->windowed)
    {
        // A window size change: GL loses nothing, so no reset and no texture is unloaded; the back buffer and the
        // viewport take the new size.
        stratum::Log::writePlain(logTag, stratum::format("Resizing back buffer: %d x %d", width, height));
        // Stored before the attempt, so that a later reset() or recovery uses the new size.
        presentParameters->backBufferWidth = width;
        presentParameters->backBufferHeight = height;
        if (device->resizeBackBuffer(width, height) == gfx::Result::Ok)
        {
            // While a texture is the target, the viewport describes that texture and must not take
            // the window's size.
            if (!renderTarget)
                setViewport(planar::Rectangle(0.0f, 0.0f, float(width), float(height)));
            return;
        }
    }
    // Also reached when the resize above failed; the full reset then tries the same size.
    presentParameters->windowed = windowed;
    presentParameters->backBufferWidth = width;
    presentParameters->backBufferHeight = height;
    reset();
}

Texture* DirectX9_RenderSystem::newTexture(bool fromResource)
{
    return new DirectX9_Texture(fromResource);
}

// The matrix is kept even without a device, so that reapplyStates() can send it again after a
// reset. The device knows it as the view transform.
void DirectX9_RenderSystem::setModelviewMatrix(const planar::Matrix4x4& matrix)
{
    modelviewMatrix = matrix;
    if (device)
        device->setTransform(gfx::TransformType::View, toDevice(matrix));
}

void DirectX9_RenderSystem::setProjectionMatrix(const planar::Matrix4x4& matrix)
{
    // Kept for reapplyStates(), like the modelview matrix.
    projectionMatrix = matrix;
    if (device)
        device->setTransform(gfx::TransformType::Projection, toDevice(matrix));
}

} // namespace lumen
