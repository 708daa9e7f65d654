// lumen::DirectX9_RenderSystem: the render system on the Direct3D-9-shaped device of the host layer.
#pragma once

#include "host/gfx/Types.h"
#include "platform/rendersystems/DirectX/DirectX_RenderSystem.h"

#include <memory>

namespace host::gfx
{
class Adapter;
class Device;
class Surface;
} // namespace host::gfx

namespace lumen
{

// Drives one device through a fixed order: create() finds the adapter, assignWindow() makes the
// device, and drawing then runs between presentFrame() calls, with a scene left open throughout. A
// lost device or a new display mode unloads the textures, resets the device and sends the kept
// states again. Calls that need the device mostly do nothing while there is none.
class DirectX9_RenderSystem : public DirectX_RenderSystem
{
public:
    DirectX9_RenderSystem();
    // Defined in the .cpp, where the forward-declared device types held by unique_ptr are
    // complete.
    ~DirectX9_RenderSystem() override;

    bool create(Options options) override;
    bool destroy() override;
    void assignWindow(Window* window) override;
    // 1 (the default) waits for the display's refresh when presenting, 0 does not; read when a window is
    // assigned. Benchmarks turn it off to measure frames rather than the refresh rate.
    void setPresentationInterval(int value) { presentationInterval = value; }
    void reset() override;
    stratum::String getBackendName() const override;
    float getPixelOffset() override;
    int getVRam() override;
    harray<DisplayMode> getSupportedDisplayModes() override;
    void setViewport(const planar::Rectangle& rect) override;
    void setTextureBlendMode(BlendMode mode) override;
    void setTextureColorMode(ColorMode mode, float factor = 1.0f) override;
    void setTextureFilter(Texture::Filter filter) override;
    void setTextureAddressMode(Texture::AddressMode mode) override;
    void setTexture(Texture* texture) override;
    Texture* getRenderTarget() override;
    void setRenderTarget(Texture* texture) override;
    void setVertexShader(VertexShader* shader) override;
    void setPixelShader(PixelShader* shader) override;
    void setDepthBuffer(bool enabled, bool writeEnabled = true) override;
    PixelShader* createPixelShader(const stratum::String& filename) override;
    PixelShader* createPixelShader() override;
    VertexShader* createVertexShader(const stratum::String& filename) override;
    VertexShader* createVertexShader() override;
    void clear(bool depth, const planar::Rectangle& rect, const Color& color) override;
    void clear(bool color = true, bool depth = false) override;
    void render(RenderOperation operation, ColoredTexturedVertex* vertices, int count) override;
    void render(RenderOperation operation, ColoredVertex* vertices, int count) override;
    void render(RenderOperation operation, TexturedVertex* vertices, int count, const Color& color) override;
    void render(RenderOperation operation, TexturedVertex* vertices, int count) override;
    void render(RenderOperation operation, PlainVertex* vertices, int count, const Color& color) override;
    void render(RenderOperation operation, PlainVertex* vertices, int count) override;
    Image::Format getNativeTextureFormat(Image::Format format) override;
    unsigned int getNativeColorUInt(const Color& color) override;
    Image* takeScreenshot(Image::Format format) override;
    bool readPixel(int x, int y, Color& color) override;
    void presentFrame() override;
    Texture* newTexture(bool fromResource) override;
    void setModelviewMatrix(const planar::Matrix4x4& matrix) override;
    void setProjectionMatrix(const planar::Matrix4x4& matrix) override;
    void setupCaps() override;
    void setResolution(int width, int height, bool fullscreen) override;

    // Borrowed; null before assignWindow() and after destroy().
    host::gfx::Device* getDevice() const { return device.get(); }
    // Meaningful once a window has been assigned, since the probe needs a device.
    bool areAlphaSurfacesSupported() const { return alphaSurfacesSupported; }
    Texture* getActiveTexture() const { return activeTexture; }

protected:
    // Changing it does not affect a device that already exists.
    int presentationInterval = 1;
    // Declared before device: members are destroyed in reverse order, so the device goes first and
    // its adapter after it.
    std::unique_ptr<host::gfx::Adapter> d3d;
    std::unique_ptr<host::gfx::Device> device;
    // Last texture given to setTexture(), not owned. The untextured render() forms test it to skip
    // a needless unbind.
    Texture* activeTexture = nullptr;
    // Not owned; null means drawing goes to the back buffer.
    Texture* renderTarget = nullptr;
    // Owned by the device. Null between unloadTextures() and the next getRenderTarget(), and
    // takeScreenshot() and readPixel() fail while it is.
    host::gfx::Surface* backBuffer = nullptr;
    // Filled by the first getSupportedDisplayModes() call that finds modes.
    harray<DisplayMode> displayModes;
    // The settings of the current device, kept because each reset passes them again.
    // setResolution() edits them in place.
    std::unique_ptr<host::gfx::PresentParameters> presentParameters;
    bool alphaSurfacesSupported = false;

    // Overwrites blend, colour and sampler choices, so callers set their own again afterwards.
    void setDefaultDeviceStates();
    void unloadTextures();
    // Needs a device that was already reset, since it sends the states straight to it.
    void reapplyStates();
    // Throws for the reset failures nothing can recover from; false for the others.
    bool checkResetResult(host::gfx::Result result, const char* context);
    // Pumps the window's messages and waits a little, between attempts to get the device back.
    void waitForDevice(int passes, unsigned int milliseconds);
    // The fvf and stride must both describe the struct that vertices points to; count is in
    // vertices, not primitives.
    void draw(RenderOperation operation, const void* vertices, int count, std::uint32_t fvf, int stride);
};

} // namespace lumen
