// The graphics device: states, resources, drawing from memory, presentation and scripted faults.
#pragma once

#include "host/gfx/Faults.h"
#include "host/gfx/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::gfx
{

class Device;
class Texture;

// What the backends report when something goes wrong: shader compiler and linker messages, GL errors, why a
// device could not be made. The render system routes it into its log; without a sink it goes to standard error.
enum class Severity
{
    Warning,
    Error
};
using DiagnosticSink = void (*)(Severity severity, const std::string& text);
// Installs the sink (null restores standard error); any thread.
void setDiagnosticSink(DiagnosticSink sink);
void reportDiagnostic(Severity severity, const std::string& text);

// Backend-owned object behind a surface or shader (a GL texture, a compiled shader, ...).
struct BackendObject
{
    virtual ~BackendObject() = default;
};

// A two-dimensional picture: a texture level, an offscreen plain surface or the back buffer.
// A surface keeps its pixels in process memory (rows of pitch() bytes) only where the backend needs them: the GL
// backend keeps system-memory and managed surfaces there, and a locked default-pool surface while it is locked;
// everything else lives in the driver alone. The recording backend keeps every surface.
class Surface
{
public:
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    const SurfaceDesc& getDesc() const { return desc_; }
    int pitch() const { return pitch_; }
    // rect null locks the whole surface.
    Result lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags);
    Result unlockRect();
    bool isLocked() const { return locked_; }
    Texture* container() const { return owner_; }
    // Whether the pixels stay in process memory outside locks.
    bool keepsPixels() const { return keepsPixels_; }

private:
    friend class Device;
    friend class Texture;
    Surface(Device* device, const SurfaceDesc& desc, Texture* owner, bool keepPixels);
    void allocate();

    Device* device_;
    SurfaceDesc desc_;
    Texture* owner_;
    int pitch_ = 0;
    bool keepsPixels_ = true;
    std::vector<std::uint8_t> memory_;
    bool locked_ = false;
    Rect lockRect_;
    std::uint32_t lockFlags_ = 0;

public:
    // Internals for the backends; null while the surface keeps no pixels in process memory.
    std::uint8_t* memory() { return memory_.data(); }
    const std::uint8_t* memory() const { return memory_.data(); }
    std::unique_ptr<BackendObject> backend;
};

// A texture of one level.
class Texture
{
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const SurfaceDesc& getDesc() const { return surface_->getDesc(); }
    // The surface of a level (only level 0 exists); owned by the texture.
    Result getSurfaceLevel(int level, Surface*& out);
    Result lockRect(int level, LockedRect& out, const Rect* rect, std::uint32_t flags);
    Result unlockRect(int level);
    Surface* surface() const { return surface_.get(); }

private:
    friend class Device;
    Texture() = default;
    std::unique_ptr<Surface> surface_;
};

enum class ShaderKind
{
    Pixel,
    Vertex
};

// A programmable stage. Its "compiled bytes" are GLSL 3.30 source. A pixel shader reads vColor (vec4) and
// vTexCoord (vec2), samples stage 0 through sampler2D uTexture and writes fragColor; a vertex shader reads
// inPosition (vec3), inColor (vec4) and inTexCoord (vec2) and writes gl_Position, vColor and vTexCoord. Constants
// reach the uniform arrays vec4 psC[32], ivec4 psCi[16], bool psCb[16] (pixel) and vsC, vsCi, vsCb (vertex).
class Shader
{
public:
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ShaderKind kind() const { return kind_; }
    const std::string& source() const { return source_; }

private:
    friend class Device;
    Shader(Device* device, ShaderKind kind, std::string source);
    Device* device_;
    ShaderKind kind_;
    std::string source_;

public:
    std::unique_ptr<BackendObject> backend;
};

constexpr int ShaderFloatConstants = 32;
constexpr int ShaderIntConstants = 16;
constexpr int ShaderBoolConstants = 16;

// The device. Public calls check the rules, consult the fault script, skip state that does not change and log
// what goes through; the backend (GL or recording) does the work in the protected hooks. Main thread only.
// What a driver says about itself, as its context reports it; empty for a backend without one.
struct DriverFacts
{
    std::string version;  // GL_VERSION
    std::string renderer; // GL_RENDERER
    std::string vendor;   // GL_VENDOR
};

class Device
{
public:
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const char* backendName() const { return backendName_; }
    const DriverFacts& driverFacts() const { return driverFacts_; }

    // Ok, DeviceLost (wait) or DeviceNotReset (reset now), or a scripted result.
    Result testCooperativeLevel();
    // Brings the device back with new present parameters: every state returns to its default. Fails with
    // InvalidCall while default-pool resources other than the back buffer are alive.
    Result reset(const PresentParameters& params);
    // Follows a window size change: the back buffer takes the new size and, while it is the render target, the
    // viewport covers it. No state is reset and every resource stays (the drawable is resized, nothing is lost).
    Result resizeBackBuffer(int width, int height);
    Result present();
    Result beginScene();
    Result endScene();
    bool isLost() const { return lost_; }
    const PresentParameters& presentParameters() const { return params_; }

    // Clears the rectangles (or the whole viewport when count is 0) of the render target.
    Result clear(int count, const Rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                 std::uint32_t stencil);
    Result setViewport(const Viewport& viewport);
    const Viewport& getViewport() const { return viewport_; }
    Result setTransform(TransformType type, const Matrix& matrix);
    const Matrix& getTransform(TransformType type) const { return transforms_[static_cast<int>(type)]; }
    Result setRenderState(RenderState state, std::uint32_t value);
    std::uint32_t getRenderState(RenderState state) const { return renderStates_[static_cast<int>(state)]; }
    Result setTextureStageState(int stage, StageState state, std::uint32_t value);
    std::uint32_t getTextureStageState(int stage, StageState state) const;
    Result setSamplerState(int sampler, SamplerState state, std::uint32_t value);
    std::uint32_t getSamplerState(int sampler, SamplerState state) const;
    Result setFVF(std::uint32_t fvf);
    std::uint32_t getFVF() const { return fvf_; }
    // Draws primitives from vertices in memory laid out by the current vertex format.
    Result drawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, int stride);

    Result createTexture(int width, int height, int levels, std::uint32_t usage, Format format, Pool pool,
                         std::unique_ptr<Texture>& out);
    Result createOffscreenPlainSurface(int width, int height, Format format, Pool pool, std::unique_ptr<Surface>& out);
    // The render target of index 0; the back buffer is owned by the device.
    Result getRenderTarget(int index, Surface*& out);
    Result setRenderTarget(int index, Surface* surface);
    Surface* backBuffer() const { return backBuffer_.get(); }
    // Copies a render target into a system-memory surface of the same size and format.
    Result getRenderTargetData(Surface* renderTarget, Surface* destination);
    // Waits until everything drawn so far is done and reads the pixel (x, y) of a render target, (0, 0) at the top
    // left, in the target's format (1 or 4 bytes, as a locked surface holds it): the cheap way to know a frame has
    // really been drawn by a driver that draws behind the caller's back.
    Result readRenderTargetPixel(Surface* renderTarget, int x, int y, std::uint32_t& pixel);
    // Copies a rectangle of a system-memory surface into a default-pool surface.
    Result updateSurface(Surface* source, const Rect* sourceRect, Surface* destination, const Point* destPoint);
    Result setTexture(int stage, Texture* texture);
    Texture* getTexture(int stage) const { return stage == 0 ? texture_ : nullptr; }

    Result getDeviceCaps(Caps& caps) const;
    // Bytes of texture memory still free (at most 4 GB - 1): what the driver says, or an estimate when it says
    // nothing (see the backend).
    std::uint32_t getAvailableTextureMem() const;

    Result createPixelShader(const void* bytes, std::size_t size, std::unique_ptr<Shader>& out);
    Result createVertexShader(const void* bytes, std::size_t size, std::unique_ptr<Shader>& out);
    Result setPixelShader(Shader* shader);
    Result setVertexShader(Shader* shader);
    Shader* getPixelShader() const { return pixelShader_; }
    Shader* getVertexShader() const { return vertexShader_; }
    Result setPixelShaderConstantF(int start, const float* data, int count);
    Result setPixelShaderConstantI(int start, const int* data, int count);
    Result setPixelShaderConstantB(int start, const int* data, int count);
    Result setVertexShaderConstantF(int start, const float* data, int count);
    Result setVertexShaderConstantI(int start, const int* data, int count);
    Result setVertexShaderConstantB(int start, const int* data, int count);

    // The last error this device reported (a compiler or linker message, a GL error), empty when none.
    const std::string& lastError() const { return lastError_; }

    FaultScript& faults() { return *faults_; }
    // Every call that reaches the device is appended here while set (null stops logging).
    void setCallLog(CallLog* log) { log_ = log; }
    // The budget creations are checked against; unlimited on the GL backend, where only the driver can refuse.
    std::uint64_t textureMemoryBudget() const { return memoryBudget_; }
    static constexpr std::uint64_t UnlimitedBudget = ~std::uint64_t(0);

    // Internals shared with surfaces, textures and shaders.
    void forget(Surface* surface);
    void forget(Shader* shader);
    Result unlockSurface(Surface& surface);
    // Fills the memory of a surface locked without keeping pixels with the device's copy of rect.
    void readForLock(Surface& surface, const Rect& rect);
    bool isInScene() const { return inScene_; }

    struct ShaderConstants
    {
        float f[ShaderFloatConstants][4] = {};
        int i[ShaderIntConstants][4] = {};
        int b[ShaderBoolConstants] = {};
    };
    const ShaderConstants& pixelConstants() const { return psConstants_; }
    const ShaderConstants& vertexConstants() const { return vsConstants_; }
    Surface* currentRenderTarget() const { return renderTarget_; }

protected:
    Device(const char* backendName, std::shared_ptr<FaultScript> faults, const PresentParameters& params,
           std::uint64_t memoryBudget, int maxTextureSize);
    // Second step of construction: makes the back buffer through the backend.
    void initialise();

    // Backend hooks. flush draws whatever the backend still holds back; it runs before every change that
    // affects drawing, before reads and before presenting.
    virtual void flush() {}
    // Whether the backend holds vertices back for its next flush. Stage states changed meanwhile are held: the
    // flush draws those vertices with drawnStageState, the values they were queued under.
    virtual bool backendHoldsVertices() const { return false; }
    std::uint32_t drawnStageState(StageState state) const;
    // True when a stage state now differs from what the held vertices were queued under, so that a new draw
    // cannot join them; changes that were undone are forgotten.
    bool stageStatesDifferFromHeld();
    // Forgets the held values; the backend's flush calls it once the held vertices are drawn.
    void releaseHeldStageStates();
    virtual Result backendPresent() = 0;
    // rect is in render-target pixels, already clipped to the viewport.
    virtual void backendClear(const Rect& rect, std::uint32_t flags, std::uint32_t color, float z) = 0;
    virtual void backendDraw(PrimitiveType type, int primitiveCount, const std::uint8_t* vertices, int stride,
                             std::uint32_t fvf) = 0;
    // Makes the backend's object; OutOfVideoMemory when the driver has no room.
    virtual Result backendCreateSurface(Surface& surface) = 0;
    // Whether a surface of this kind keeps its pixels in process memory.
    virtual bool backendKeepsPixels(const SurfaceDesc&) const { return true; }
    // New pixels for rect: bits points at the rectangle's first pixel, rows pitch bytes apart.
    virtual void backendUpload(Surface& surface, const Rect& rect, const std::uint8_t* bits, int pitch) = 0;
    // The device's pixels of rect of a surface that keeps none in process memory, into bits (rows pitch apart).
    virtual void backendReadRect(Surface&, const Rect&, std::uint8_t*, int) {}
    // Render-target contents into the destination's memory.
    virtual void backendRead(Surface& renderTarget, Surface& destination) = 0;
    // One pixel of a render target into bytes (its format's size).
    virtual void backendReadPixel(Surface& renderTarget, int x, int y, std::uint8_t* bytes) = 0;
    virtual void backendSetRenderTarget(Surface* surface) = 0;
    virtual Result backendCompileShader(Shader& shader) = 0;
    virtual void backendReset(const PresentParameters& params) = 0;
    // The back buffer took a new size (a reset or a resize), already in its description.
    virtual void backendBackBufferResized() {}
    virtual bool backendSupportsCompiledShaders() const { return true; }
    // Free texture memory in bytes; by default the budget less what live textures take.
    virtual std::uint64_t backendAvailableTextureMem() const;
    std::uint64_t textureMemoryUsed() const { return memoryUsed_; }

    // Drops every backend object of live surfaces and shaders; a backend calls it while its context still exists.
    void releaseBackendObjects();
    void log(const std::string& line);
    // Reports through the diagnostic sink and keeps an error as lastError().
    void report(Severity severity, const std::string& text);
    bool logging() const { return log_ != nullptr; }
    CallLog* callLog() const { return log_; }

    DriverFacts driverFacts_;

private:
    void setDefaultStates();
    Result createShader(ShaderKind kind, const void* bytes, std::size_t size, std::unique_ptr<Shader>& out);
    Result setConstants(ShaderConstants& target, const char* name, int kind, int start, const void* data, int count);
    std::uint64_t surfaceBytes(const SurfaceDesc& desc) const;

    const char* backendName_;
    std::string lastError_;
    std::shared_ptr<FaultScript> faults_;
    CallLog* log_ = nullptr;
    PresentParameters params_;
    std::uint64_t memoryBudget_;
    std::uint64_t memoryUsed_ = 0;
    int maxTextureSize_;
    bool lost_ = false;
    bool inScene_ = false;

    std::uint32_t renderStates_[static_cast<int>(RenderState::Count)] = {};
    std::uint32_t stageStates_[static_cast<int>(StageState::Count)] = {};
    std::uint32_t heldStageStates_[static_cast<int>(StageState::Count)] = {};
    bool stageHeld_[static_cast<int>(StageState::Count)] = {};
    int heldStageCount_ = 0;
    std::uint32_t samplerStates_[static_cast<int>(SamplerState::Count)] = {};
    Matrix transforms_[static_cast<int>(TransformType::Count)];
    Viewport viewport_;
    std::uint32_t fvf_ = 0;
    Texture* texture_ = nullptr;
    Shader* pixelShader_ = nullptr;
    Shader* vertexShader_ = nullptr;
    ShaderConstants psConstants_;
    ShaderConstants vsConstants_;
    std::unique_ptr<Surface> backBuffer_;
    Surface* renderTarget_ = nullptr;
    std::vector<Surface*> surfaces_;
    std::vector<Shader*> shaders_;
};

// The adapter: makes devices and lists display modes. create() gives the installed backend (the GL one unless a
// test installed another with setFactory).
class Adapter
{
public:
    using Factory = std::unique_ptr<Adapter> (*)(void* context);

    virtual ~Adapter() = default;
    static std::unique_ptr<Adapter> create();
    // Installs the backend create() makes; null restores the GL backend.
    static void setFactory(Factory factory, void* context);

    virtual Result createDevice(VertexProcessing processing, const PresentParameters& params,
                                std::unique_ptr<Device>& out) = 0;
    virtual int getAdapterModeCount(Format format) = 0;
    virtual Result enumAdapterModes(Format format, int index, DisplayMode& out) = 0;
    // Why the last createDevice failed (the system's and the driver's words), empty after a success.
    const std::string& lastError() const { return lastError_; }

protected:
    // Reports the reason through the diagnostic sink and keeps it as lastError().
    void fail(const std::string& reason);
    std::string lastError_;
};

} // namespace host::gfx
