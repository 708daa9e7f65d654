// The OpenGL 3.3 core backend: fixed-function stages emulated by generated shader programs, draws batched.
#include "host/gfx/GLDevice.h"

#include "host/gfx/GLFrameThrottle.h"
#include "host/gfx/GLFunctions.h"
#include "host/gfx/GLPixels.h"
#include "host/gfx/GLProgramCache.h"
#include "host/gfx/GLSurface.h"
#include "host/sys/SystemFacts.h"
#include "host/window/DisplayLoss.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace host::gfx
{

namespace
{

// Where the texture-memory figure comes from.
enum class MemorySource
{
    NvidiaAvailable, // GL_NVX_gpu_memory_info: what is free now
    AtiFree,         // GL_ATI_meminfo: what is free now for textures
    RendererTotal,   // the GLX renderer query: the card's size, less what live textures take
    SystemMemory     // nothing from the driver: half the installed memory, less what live textures take
};

constexpr GLenum nvxCurrentAvailable = 0x9049; // GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, KB
constexpr GLenum atiTextureFree = 0x87FC;      // GL_TEXTURE_FREE_MEMORY_ATI, KB
constexpr int glxRendererVideoMemory = 0x8187; // GLX_RENDERER_VIDEO_MEMORY_MESA, MB

// The card's memory in bytes through GLX_MESA_query_renderer, when the current context is a GLX one; 0 otherwise.
// Only a libGL the process already loaded is asked: under EGL there is none and nothing is looked up.
std::uint64_t glxRendererMemory()
{
    void* library = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return 0;
    using CurrentContext = void* (*)();
    using CurrentDisplay = void* (*)();
    using QueryExtensions = const char* (*)(void*, int);
    using QueryRenderer = int (*)(int, unsigned int*);
    auto currentContext = reinterpret_cast<CurrentContext>(dlsym(library, "glXGetCurrentContext"));
    auto currentDisplay = reinterpret_cast<CurrentDisplay>(dlsym(library, "glXGetCurrentDisplay"));
    auto queryExtensions = reinterpret_cast<QueryExtensions>(dlsym(library, "glXQueryExtensionsString"));
    auto queryRenderer = reinterpret_cast<QueryRenderer>(dlsym(library, "glXQueryCurrentRendererIntegerMESA"));
    std::uint64_t bytes = 0;
    void* display = currentContext && currentDisplay && currentContext() ? currentDisplay() : nullptr;
    const char* extensions = display && queryExtensions ? queryExtensions(display, 0) : nullptr;
    unsigned int megabytes = 0;
    if (extensions && std::strstr(extensions, "GLX_MESA_query_renderer") && queryRenderer &&
        queryRenderer(glxRendererVideoMemory, &megabytes) && megabytes > 0)
        bytes = std::uint64_t(megabytes) << 20;
    dlclose(library);
    return bytes;
}

// The estimate when the driver tells nothing: half the installed memory (at least 256 MB). Software and integrated
// renderers keep textures in system memory, and half of it leaves room for the game itself.
std::uint64_t systemMemoryEstimate()
{
    return std::max<std::uint64_t>(host::sys::physicalMemoryBytes() / 2, std::uint64_t(256) << 20);
}

// How queued vertices reach the stream buffer (TARN_GL_STREAM=ring or rewrite).
enum class StreamMode
{
    Ring,   // consecutive ranges of a ring, unsynchronised maps, orphaned when full
    Rewrite // glBufferSubData at offset 0 every flush
};
constexpr std::size_t streamRingBytes = 4u << 20;


// Vertices per GL draw call: a multiple of 6, so triangles, lines and points never straddle two calls.
constexpr int drawChunk = 6 * 1024;
// Queued vertices that are drawn and submitted without waiting for a state change or the end of the frame.
constexpr std::size_t submitVertices = 3072;

// The one vertex layout the GL side draws: every device format is widened to it.
struct GLVertex
{
    float x, y, z;
    std::uint32_t color; // 0xAARRGGBB, bytes B, G, R, A in memory
    float u, v;
};
static_assert(sizeof(GLVertex) == 24);

// Leaves elements a vector grows by uninitialised: queued vertices are written right after the growth, so
// zero-filling them first would only double the memory traffic of every draw.
template <typename T>
struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Column-major product a * b; the device's row-vector matrices read as column-major are the GL matrices.
void multiply(const float* a, const float* b, float* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

GLenum glBlend(std::uint32_t blend)
{
    switch (static_cast<Blend>(blend))
    {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLenum glBlendOp(std::uint32_t op)
{
    switch (static_cast<BlendOp>(op))
    {
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Add:
        break;
    }
    return GL_FUNC_ADD;
}

GLint glFilter(std::uint32_t filter)
{
    return static_cast<Filter>(filter) == Filter::Linear ? GL_LINEAR : GL_NEAREST;
}

GLint glAddress(std::uint32_t address)
{
    return static_cast<Address>(address) == Address::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
}

class GLDevice : public Device
{
public:
    GLDevice(std::shared_ptr<FaultScript> faults, const PresentParameters& params, SDL_Window* window,
             SDL_GLContext context, const GLFunctions& gl, int maxTextureSize)
        : Device("opengl", std::move(faults), params, UnlimitedBudget, maxTextureSize), window_(window),
          context_(context), gl_(gl),
          programs_(gl_, [this](Severity severity, const std::string& text) { report(severity, text); }),
          feeding_(chooseGLFeeding(reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER)),
                                   std::getenv("TARN_GL_STREAM"), std::getenv("TARN_GL_EARLY_SUBMIT"))),
          pbuffer_(currentSurfaceIsPbuffer()),
          throttle_(gl_, [this](Severity severity, const std::string& text) { report(severity, text); },
                    GLFrameThrottle::Bound{pbuffer_, feeding_.presentsPerFence, feeding_.flushFence})
    {
        if (hasExtension(gl_, "GL_NVX_gpu_memory_info"))
            memorySource_ = MemorySource::NvidiaAvailable;
        else if (hasExtension(gl_, "GL_ATI_meminfo"))
            memorySource_ = MemorySource::AtiFree;
        else if ((memoryTotal_ = glxRendererMemory()) > 0)
            memorySource_ = MemorySource::RendererTotal;
        else
            memoryTotal_ = systemMemoryEstimate();
        gl_.GenVertexArrays(1, &vao_);
        gl_.BindVertexArray(vao_);
        gl_.GenBuffers(1, &vbo_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        gl_.EnableVertexAttribArray(0);
        gl_.EnableVertexAttribArray(1);
        gl_.EnableVertexAttribArray(2);
        gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(0));
        gl_.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GLVertex), reinterpret_cast<void*>(12));
        gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GLVertex), reinterpret_cast<void*>(16));
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
        gl_.ActiveTexture(GL_TEXTURE0);
        const auto glText = [this](GLenum name)
        {
            const GLubyte* text = gl_.GetString(name);
            return text ? std::string(reinterpret_cast<const char*>(text)) : std::string("unknown");
        };
        driverFacts_ = DriverFacts{glText(GL_VERSION), glText(GL_RENDERER), glText(GL_VENDOR)};
        earlySubmit_ = feeding_.earlySubmit;
        streamMode_ = feeding_.ringStream ? StreamMode::Ring : StreamMode::Rewrite;
        SDL_GL_SetSwapInterval(params.presentationInterval > 0 ? 1 : 0);
        initialise();
        if (pbuffer_)
            makeOwnBackBuffer();
    }

    ~GLDevice() override
    {
        releaseBackendObjects();
        programs_.clear();
        throttle_.clear();
        if (backFramebuffer_)
        {
            gl_.DeleteFramebuffers(1, &backFramebuffer_);
            gl_.DeleteRenderbuffers(2, backStorage_);
        }
        gl_.DeleteBuffers(1, &vbo_);
        gl_.DeleteVertexArrays(1, &vao_);
        SDL_GL_DeleteContext(context_);
    }

    const GLFunctions& gl() const { return gl_; }

    std::uint64_t backendAvailableTextureMem() const override
    {
        GLint kilobytes[4] = {};
        switch (memorySource_)
        {
        case MemorySource::NvidiaAvailable:
            gl_.GetIntegerv(nvxCurrentAvailable, kilobytes);
            return std::uint64_t(std::max(kilobytes[0], 0)) << 10;
        case MemorySource::AtiFree:
            gl_.GetIntegerv(atiTextureFree, kilobytes);
            return std::uint64_t(std::max(kilobytes[0], 0)) << 10;
        case MemorySource::RendererTotal:
        case MemorySource::SystemMemory:
            break;
        }
        return memoryTotal_ > textureMemoryUsed() ? memoryTotal_ - textureMemoryUsed() : 0;
    }

protected:
    bool backendHoldsVertices() const override { return !vertices_.empty(); }

    void flush() override
    {
        if (vertices_.empty())
        {
            releaseHeldStageStates();
            return;
        }
        Surface* target = currentRenderTarget();
        bindTarget(target);
        const Viewport& vp = getViewport();
        int targetHeight = target->getDesc().height;
        bool flipped = target != backBuffer();
        gl_.Viewport(vp.x, flipped ? vp.y : targetHeight - vp.y - vp.height, vp.width, vp.height);
        gl_.DepthRange(vp.minZ, vp.maxZ);
        applyBlendAndDepth(flipped);

        Texture* texture = getTexture(0);
        auto* texObject = texture ? dynamic_cast<GLSurfaceObject*>(texture->surface()->backend.get()) : nullptr;
        ProgramKey key;
        key.colorOp = drawnStageState(StageState::ColorOp);
        key.colorArg0 = drawnStageState(StageState::ColorArg0);
        key.colorArg1 = drawnStageState(StageState::ColorArg1);
        key.colorArg2 = drawnStageState(StageState::ColorArg2);
        key.alphaOp = drawnStageState(StageState::AlphaOp);
        key.alphaArg1 = drawnStageState(StageState::AlphaArg1);
        key.alphaArg2 = drawnStageState(StageState::AlphaArg2);
        key.alphaFunc = getRenderState(RenderState::AlphaTestEnable) ? getRenderState(RenderState::AlphaFunc) : 0;
        if (key.alphaFunc == static_cast<std::uint32_t>(Compare::Always))
            key.alphaFunc = 0;
        key.hasTexture = texObject != nullptr;
        key.pixelShader = getPixelShader();
        key.vertexShader = getVertexShader();
        const Program* program = programs_.use(key);
        if (!program)
        {
            vertices_.clear();
            releaseHeldStageStates();
            return;
        }
        setUniforms(*program, flipped);

        if (texObject)
        {
            gl_.BindTexture(GL_TEXTURE_2D, texObject->texture);
            applySampler(*texObject);
        }

        const GLint base = streamVertices();
        // Bounded draws keep the driver's per-draw scratch memory small enough to be reused rather than freshly
        // mapped (and page-faulted) for every frame.
        const GLsizei total = static_cast<GLsizei>(vertices_.size());
        // No flush between the parts of one batch: early submission already splits long runs of draws (see
        // backendDraw), and a flush late in one big draw (a particle emitter's) made a software rasteriser pass
        // over the target once more for little overlap, about a tenth of such a frame.
        for (GLsizei first = 0; first < total; first += drawChunk)
            gl_.DrawArrays(pendingMode_, base + first, std::min<GLsizei>(drawChunk, total - first));
        vertices_.clear();
        releaseHeldStageStates();
        TARN_GL_CHECK("drawing");
    }

    Result backendPresent() override
    {
        // Nothing shows a frame once the display is gone, and SDL's Wayland swap would wait for it without end.
        if (host::window::displayConnectionLost(window_))
            return Result::Ok;
        SDL_GL_SwapWindow(window_);
        throttle_.framePresented();
        TARN_GL_CHECK("presenting");
        submitAt_ = submitVertices;
        return Result::Ok;
    }

    void backendClear(const Rect& rect, std::uint32_t flags, std::uint32_t color, float z) override
    {
        Surface* target = currentRenderTarget();
        bindTarget(target);
        bool flipped = target != backBuffer();
        int h = target->getDesc().height;
        // A clear of the whole target stays unscissored: the rasteriser then clears without drawing anything.
        bool whole = rect.left == 0 && rect.top == 0 && rect.right == target->getDesc().width && rect.bottom == h;
        if (!whole)
        {
            gl_.Enable(GL_SCISSOR_TEST);
            gl_.Scissor(rect.left, flipped ? rect.top : h - rect.bottom, rect.right - rect.left,
                        rect.bottom - rect.top);
        }
        GLbitfield mask = 0;
        if (flags & ClearFlag::Target)
        {
            gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl_.ClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                           (color >> 24) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & ClearFlag::ZBuffer)
        {
            gl_.DepthMask(GL_TRUE);
            depthWrite_ = -1;
            gl_.ClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        gl_.Clear(mask);
        if (!whole)
            gl_.Disable(GL_SCISSOR_TEST);
        TARN_GL_CHECK("clearing");
    }

    void backendDraw(PrimitiveType type, int primitiveCount, const std::uint8_t* data, int stride,
                     std::uint32_t fvf) override
    {
        GLenum mode = type == PrimitiveType::PointList                                      ? GL_POINTS
                      : type == PrimitiveType::LineList || type == PrimitiveType::LineStrip ? GL_LINES
                                                                                            : GL_TRIANGLES;
        if (!vertices_.empty() && (mode != pendingMode_ || stageStatesDifferFromHeld()))
            flush();
        pendingMode_ = mode;

        int colorOffset = (fvf & Fvf::Diffuse) ? 12 : -1;
        int uvOffset = (fvf & Fvf::Tex1) ? 12 + ((fvf & Fvf::Diffuse) ? 4 : 0) : -1;
        auto fetch = [&](int i, GLVertex& out)
        {
            const std::uint8_t* v = data + std::size_t(i) * stride;
            std::memcpy(&out.x, v, 12);
            if (colorOffset >= 0)
                std::memcpy(&out.color, v + colorOffset, 4);
            else
                out.color = 0xFFFFFFFFu;
            if (uvOffset >= 0)
                std::memcpy(&out.u, v + uvOffset, 8);
            else
                out.u = out.v = 0.0f;
        };

        std::size_t start = vertices_.size();
        switch (type)
        {
        case PrimitiveType::PointList:
        case PrimitiveType::LineList:
        case PrimitiveType::TriangleList:
        {
            int n = vertexCount(type, primitiveCount);
            vertices_.resize(start + n);
            if (stride == 24 && colorOffset == 12 && uvOffset == 16)
                std::memcpy(&vertices_[start], data, std::size_t(n) * 24);
            else
                for (int i = 0; i < n; ++i)
                    fetch(i, vertices_[start + i]);
            break;
        }
        case PrimitiveType::LineStrip:
            vertices_.resize(start + std::size_t(primitiveCount) * 2);
            for (int i = 0; i < primitiveCount; ++i)
            {
                fetch(i, vertices_[start + 2 * i]);
                fetch(i + 1, vertices_[start + 2 * i + 1]);
            }
            break;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan:
        {
            vertices_.resize(start + std::size_t(primitiveCount) * 3);
            GLVertex* out = &vertices_[start];
            for (int i = 0; i < primitiveCount; ++i, out += 3)
            {
                if (type == PrimitiveType::TriangleFan)
                {
                    fetch(0, out[0]);
                    fetch(i + 1, out[1]);
                    fetch(i + 2, out[2]);
                }
                else if (i % 2 == 0) // keep the winding of odd strip triangles
                {
                    fetch(i, out[0]);
                    fetch(i + 1, out[1]);
                    fetch(i + 2, out[2]);
                }
                else
                {
                    fetch(i + 1, out[0]);
                    fetch(i, out[1]);
                    fetch(i + 2, out[2]);
                }
            }
            break;
        }
        }
        // Hand a long run of draws to the driver part by part: the rasteriser's threads then draw the first part
        // while the rest is still being built, instead of everything waiting for the end of the frame. Each
        // submission costs the rasteriser a pass over the target, so the parts double in size within a frame.
        if (earlySubmit_ && vertices_.size() >= submitAt_)
        {
            flush();
            gl_.Flush();
            submitAt_ *= 2;
        }
    }

    Result backendCreateSurface(Surface& surface) override
    {
        const SurfaceDesc& desc = surface.getDesc();
        if (desc.pool == Pool::SystemMem)
            return Result::Ok;
        // A surface that keeps no pixels in memory starts with the driver's own storage, like the device's
        // default pool; a managed one starts from its (cleared) memory.
        auto object = GLSurfaceObject::create(gl_, desc, surface.pitch(), surface.memory());
        boundTexture_ = 0;
        // Checked in every build: the driver's own out-of-memory is the only reason a texture creation fails.
        if (checkErrors("creating a texture", __FILE__, __LINE__))
            return Result::OutOfVideoMemory;
        surface.backend = std::move(object);
        return Result::Ok;
    }

    bool backendKeepsPixels(const SurfaceDesc& desc) const override { return desc.pool != Pool::Default; }

    void backendUpload(Surface& surface, const Rect& rect, const std::uint8_t* bits, int pitch) override
    {
        auto* object = dynamic_cast<GLSurfaceObject*>(surface.backend.get());
        if (!object)
            return;
        uploadPixels(gl_, object->texture, surface.getDesc().format, rect, bits, pitch);
        TARN_GL_CHECK("uploading pixels");
    }

    void backendReadRect(Surface& surface, const Rect& rect, std::uint8_t* bits, int pitch) override
    {
        if (!dynamic_cast<GLSurfaceObject*>(surface.backend.get()))
            return;
        // Through the surface's framebuffer: a texture's rows lie in GL as they were uploaded, top row first.
        bindTarget(&surface);
        readPixels(gl_, surface.getDesc().format, rect, bits, pitch);
        TARN_GL_CHECK("reading a locked surface");
    }

    void backendRead(Surface& renderTarget, Surface& destination) override
    {
        bindTarget(&renderTarget);
        const SurfaceDesc& desc = renderTarget.getDesc();
        readPixels(gl_, desc.format, Rect{0, 0, desc.width, desc.height}, destination.memory(), destination.pitch());
        TARN_GL_CHECK("reading pixels");
        if (&renderTarget == backBuffer())
        {
            // GL counts rows from the bottom of the window.
            flipRows(destination.memory(), destination.pitch(), std::size_t(desc.width) * bytesPerPixel(desc.format),
                     desc.height, rowBuffer_);
        }
    }

    void backendReadPixel(Surface& renderTarget, int x, int y, std::uint8_t* bytes) override
    {
        bindTarget(&renderTarget);
        PixelTransfer transfer = transferFor(renderTarget.getDesc().format);
        // GL counts the window's rows from the bottom, a texture's as they were uploaded.
        int row = &renderTarget == backBuffer() ? renderTarget.getDesc().height - 1 - y : y;
        gl_.ReadPixels(x, row, 1, 1, transfer.format, transfer.type, bytes);
        TARN_GL_CHECK("reading a pixel");
    }

    void backendSetRenderTarget(Surface*) override {}

    Result backendCompileShader(Shader& shader) override
    {
        bool pixel = shader.kind() == ShaderKind::Pixel;
        GLuint id = programs_.compile(pixel ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER, shader.source().c_str(),
                                      pixel ? "Pixel shader" : "Vertex shader");
        if (!id)
            return Result::Fail;
        auto object = std::make_unique<GLShaderObject>();
        object->gl = &gl_;
        object->programs = &programs_;
        object->shader = &shader;
        object->id = id;
        shader.backend = std::move(object);
        return Result::Ok;
    }

    void backendBackBufferResized() override
    {
        if (backFramebuffer_)
            sizeOwnBackBuffer();
    }

    void backendReset(const PresentParameters& params) override
    {
        SDL_GL_SetSwapInterval(params.presentationInterval > 0 ? 1 : 0);
        boundFramebuffer_ = ~0u;
        depthWrite_ = -1;
        boundTexture_ = 0;
        programs_.forgetCurrent();
    }

private:
    // Puts the queued vertices into the stream buffer and returns the index of the first. The buffer is a ring
    // written through unsynchronised maps: every flush takes the next free range, so the driver never waits for
    // a draw still reading an earlier one; a full ring is orphaned (fresh storage, the old one lives on until its
    // draws are done). The one-range form rewrites offset 0 every flush (see chooseGLFeeding for which is used).
    GLint streamVertices()
    {
        std::size_t bytes = vertices_.size() * sizeof(GLVertex);
        gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
        bool ring = streamMode_ == StreamMode::Ring;
        if (bytes > vboCapacity_ || (ring && vboOffset_ + bytes > vboCapacity_))
        {
            vboCapacity_ = std::max({bytes * (ring ? 4 : 1), vboCapacity_ * (bytes > vboCapacity_ ? 2 : 1),
                                     std::size_t(ring ? streamRingBytes : 0)});
            gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
            vboOffset_ = 0;
        }
        if (!ring)
        {
            gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
            return 0;
        }
        std::size_t offset = vboOffset_;
        void* target = gl_.MapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                                          GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (target)
        {
            std::memcpy(target, vertices_.data(), bytes);
            gl_.UnmapBuffer(GL_ARRAY_BUFFER);
        }
        else
            gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                              vertices_.data());
        vboOffset_ += bytes;
        return static_cast<GLint>(offset / sizeof(GLVertex));
    }

    // Reports every pending GL error with where it was noticed; true when one of them was GL_OUT_OF_MEMORY.
    bool checkErrors(const char* what, const char* file, int line)
    {
        return checkGLErrors(gl_, [this](Severity severity, const std::string& text) { report(severity, text); },
                             what, file, line);
    }

    // SDL's offscreen driver draws into an EGL pbuffer made at the window's first size, which no later size of the
    // window changes: a larger back buffer drawn there would lose all but that first size's corner. There the back
    // buffer is a framebuffer of the device's own, sized with it; a pbuffer is shown nowhere, only read back.
    void makeOwnBackBuffer()
    {
        // Destination alpha reads as the surface's would: stored where it has alpha, else always full.
        gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint alphaBits = 0;
        gl_.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                                &alphaBits);
        while (gl_.GetError() != GL_NO_ERROR)
            alphaBits = 0;
        backColorFormat_ = alphaBits > 0 ? GL_RGBA8 : GL_RGB8;
        gl_.GenFramebuffers(1, &backFramebuffer_);
        gl_.GenRenderbuffers(2, backStorage_);
        sizeOwnBackBuffer();
    }

    void sizeOwnBackBuffer()
    {
        const SurfaceDesc& desc = backBuffer()->getDesc();
        const bool depth = presentParameters().enableAutoDepthStencil;
        gl_.BindRenderbuffer(GL_RENDERBUFFER, backStorage_[0]);
        gl_.RenderbufferStorage(GL_RENDERBUFFER, backColorFormat_, desc.width, desc.height);
        if (depth)
        {
            gl_.BindRenderbuffer(GL_RENDERBUFFER, backStorage_[1]);
            gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, desc.width, desc.height);
        }
        gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        boundFramebuffer_ = backFramebuffer_;
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backStorage_[0]);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth ? backStorage_[1] : 0);
        if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            report(Severity::Error, "The back buffer's framebuffer is not complete at " + std::to_string(desc.width) +
                                        " x " + std::to_string(desc.height) + ": nothing drawn will show");
        TARN_GL_CHECK("sizing the back buffer");
    }

    void bindTarget(Surface* target)
    {
        GLuint framebuffer = backFramebuffer_;
        if (target != backBuffer())
        {
            auto* object = dynamic_cast<GLSurfaceObject*>(target->backend.get());
            if (object)
            {
                if (!object->framebuffer)
                {
                    gl_.GenFramebuffers(1, &object->framebuffer);
                    gl_.BindFramebuffer(GL_FRAMEBUFFER, object->framebuffer);
                    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, object->texture, 0);
                    object->boundFramebuffer = &boundFramebuffer_;
                    boundFramebuffer_ = object->framebuffer;
                }
                framebuffer = object->framebuffer;
            }
        }
        if (framebuffer != boundFramebuffer_)
        {
            gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            boundFramebuffer_ = framebuffer;
        }
    }

    void applyBlendAndDepth(bool flipped)
    {
        if (getRenderState(RenderState::AlphaBlendEnable))
        {
            gl_.Enable(GL_BLEND);
            GLenum src = glBlend(getRenderState(RenderState::SrcBlend));
            GLenum dst = glBlend(getRenderState(RenderState::DestBlend));
            GLenum op = glBlendOp(getRenderState(RenderState::BlendOp));
            GLenum srcAlpha = src, dstAlpha = dst, opAlpha = op;
            if (getRenderState(RenderState::SeparateAlphaBlendEnable))
            {
                srcAlpha = glBlend(getRenderState(RenderState::SrcBlendAlpha));
                dstAlpha = glBlend(getRenderState(RenderState::DestBlendAlpha));
                opAlpha = glBlendOp(getRenderState(RenderState::BlendOpAlpha));
            }
            gl_.BlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
            gl_.BlendEquationSeparate(op, opAlpha);
        }
        else
            gl_.Disable(GL_BLEND);

        bool depth = presentParameters().enableAutoDepthStencil && getRenderState(RenderState::ZEnable);
        if (depth)
        {
            gl_.Enable(GL_DEPTH_TEST);
            gl_.DepthFunc(GL_LEQUAL);
        }
        else
            gl_.Disable(GL_DEPTH_TEST);
        int write = getRenderState(RenderState::ZWriteEnable) ? 1 : 0;
        if (write != depthWrite_)
        {
            gl_.DepthMask(write ? GL_TRUE : GL_FALSE);
            depthWrite_ = write;
        }

        auto cull = static_cast<Cull>(getRenderState(RenderState::CullMode));
        if (cull == Cull::None)
            gl_.Disable(GL_CULL_FACE);
        else
        {
            // Screen y grows downwards on the emulated device; the back buffer's rows are flipped for GL, a
            // texture target's are not, so the winding seen by GL flips with the target.
            GLenum culled = cull == Cull::CounterClockwise ? GL_CW : GL_CCW;
            if (flipped)
                culled = culled == GL_CW ? GL_CCW : GL_CW;
            gl_.Enable(GL_CULL_FACE);
            gl_.CullFace(GL_BACK);
            gl_.FrontFace(culled == GL_CW ? GL_CCW : GL_CW);
        }
    }

    void applySampler(GLSurfaceObject& object)
    {
        object.applySampler(glFilter(getSamplerState(0, SamplerState::MinFilter)),
                            glFilter(getSamplerState(0, SamplerState::MagFilter)),
                            glAddress(getSamplerState(0, SamplerState::AddressU)),
                            glAddress(getSamplerState(0, SamplerState::AddressV)));
    }

    void setUniforms(const Program& p, bool flipped)
    {
        float view[16], matrix[16];
        multiply(getTransform(TransformType::View).m, getTransform(TransformType::World).m, view);
        multiply(getTransform(TransformType::Projection).m, view, matrix);
        const Viewport& vp = getViewport();
        if (p.uMatrix >= 0)
            gl_.UniformMatrix4fv(p.uMatrix, 1, GL_FALSE, matrix);
        if (p.uPixelFix >= 0)
            gl_.Uniform3f(p.uPixelFix, vp.width ? 1.0f / vp.width : 0.0f, vp.height ? -1.0f / vp.height : 0.0f,
                          flipped ? -1.0f : 1.0f);
        if (p.uTexMatrix >= 0)
            gl_.UniformMatrix4fv(p.uTexMatrix, 1, GL_FALSE, getTransform(TransformType::Texture0).m);
        if (p.uTexTransform >= 0)
            gl_.Uniform1i(p.uTexTransform, drawnStageState(StageState::TextureTransformFlags) ==
                                               static_cast<std::uint32_t>(TextureTransform::Count2));
        if (p.uTexture >= 0)
            gl_.Uniform1i(p.uTexture, 0);
        std::uint32_t factor = getRenderState(RenderState::TextureFactor);
        if (p.uFactor >= 0)
            gl_.Uniform4f(p.uFactor, ((factor >> 16) & 255) / 255.0f, ((factor >> 8) & 255) / 255.0f,
                          (factor & 255) / 255.0f, (factor >> 24) / 255.0f);
        if (p.uAlphaRef >= 0)
            gl_.Uniform1f(p.uAlphaRef, static_cast<float>(getRenderState(RenderState::AlphaRef) & 255));
        const ShaderConstants& ps = pixelConstants();
        const ShaderConstants& vs = vertexConstants();
        if (p.psC >= 0)
            gl_.Uniform4fv(p.psC, ShaderFloatConstants, &ps.f[0][0]);
        if (p.psCi >= 0)
            gl_.Uniform4iv(p.psCi, ShaderIntConstants, &ps.i[0][0]);
        if (p.psCb >= 0)
            gl_.Uniform1iv(p.psCb, ShaderBoolConstants, ps.b);
        if (p.vsC >= 0)
            gl_.Uniform4fv(p.vsC, ShaderFloatConstants, &vs.f[0][0]);
        if (p.vsCi >= 0)
            gl_.Uniform4iv(p.vsCi, ShaderIntConstants, &vs.i[0][0]);
        if (p.vsCb >= 0)
            gl_.Uniform1iv(p.vsCb, ShaderBoolConstants, vs.b);
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    GLFunctions gl_;
    GLProgramCache programs_;
    GLFeeding feeding_;
    bool pbuffer_;
    GLFrameThrottle throttle_;
    MemorySource memorySource_ = MemorySource::SystemMemory;
    std::uint64_t memoryTotal_ = 0;
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t vboCapacity_ = 0;
    std::size_t vboOffset_ = 0;
    StreamMode streamMode_ = StreamMode::Ring;
    bool earlySubmit_ = false;
    // Reused from flush to flush, so drawing touches no fresh memory once warmed up.
    std::vector<GLVertex, UninitialisedAllocator<GLVertex>> vertices_;
    std::size_t submitAt_ = submitVertices;
    std::vector<std::uint8_t> rowBuffer_;
    GLenum pendingMode_ = GL_TRIANGLES;
    GLuint boundFramebuffer_ = ~0u;
    // The back buffer's own framebuffer, with its colour and depth storage; 0 where the window's surface is drawn.
    GLuint backFramebuffer_ = 0;
    GLuint backStorage_[2] = {0, 0};
    GLenum backColorFormat_ = GL_RGBA8;
    GLuint boundTexture_ = 0;
    int depthWrite_ = -1;
};

class GLAdapter : public Adapter
{
public:
    explicit GLAdapter(std::shared_ptr<FaultScript> faults) : faults_(std::move(faults))
    {
        videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }

    ~GLAdapter() override
    {
        if (videoReady_)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Result createDevice(VertexProcessing, const PresentParameters& params, std::unique_ptr<Device>& out) override
    {
        out.reset();
        if (faults_)
        {
            Result scripted = faults_->take(Op::CreateDevice);
            if (scripted != Result::Ok)
                return scripted;
        }
        auto* window = static_cast<SDL_Window*>(params.deviceWindow);
        if (!videoReady_)
        {
            fail(std::string("Could not start SDL's video: ") + SDL_GetError());
            return Result::NotAvailable;
        }
        if (!window || params.backBufferWidth <= 0 || params.backBufferHeight <= 0)
        {
            fail("No window or no back-buffer size for the OpenGL device");
            return Result::InvalidCall;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, params.enableAutoDepthStencil ? 16 : 0);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
        {
            std::string reason = SDL_GetError();
            fail("Could not create an OpenGL 3.3 core context: " + reason + "; " + versionFound(window));
            return Result::NotAvailable;
        }
        SDL_GL_MakeCurrent(window, context);
        GLFunctions gl;
        if (!gl.load())
        {
            SDL_GL_DeleteContext(context);
            fail("The OpenGL 3.3 core context lacks functions it must have (" + std::string(SDL_GetError()) + ")");
            return Result::NotAvailable;
        }
        lastError_.clear();
        GLint maxSize = 0;
        gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        out = std::make_unique<GLDevice>(faults_, params, window, context, gl, maxSize > 0 ? maxSize : 2048);
        return Result::Ok;
    }

    int getAdapterModeCount(Format format) override
    {
        if (!videoReady_ || format != Format::X8R8G8B8)
            return 0;
        int n = SDL_GetNumDisplayModes(0);
        return n > 0 ? n : 0;
    }

    Result enumAdapterModes(Format format, int index, DisplayMode& out) override
    {
        SDL_DisplayMode mode;
        if (!videoReady_ || format != Format::X8R8G8B8 || SDL_GetDisplayMode(0, index, &mode) != 0)
            return Result::InvalidCall;
        out = DisplayMode{mode.w, mode.h, mode.refresh_rate ? mode.refresh_rate : 60, Format::X8R8G8B8};
        return Result::Ok;
    }

private:
    // What the system offers when no 3.3 core context can be had: a context of any version, asked for its version.
    static std::string versionFound(SDL_Window* window)
    {
        SDL_GL_ResetAttributes();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context)
            return std::string("no OpenGL context of any version either (") + SDL_GetError() + ")";
        SDL_GL_MakeCurrent(window, context);
        auto getString = reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString"));
        const char* version = getString ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr;
        const char* renderer = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
        std::string found = std::string("the system offers OpenGL ") + (version ? version : "of an unknown version") +
                            " on " + (renderer ? renderer : "an unknown renderer") + ", 3.3 core is needed";
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        return found;
    }

    std::shared_ptr<FaultScript> faults_;
    bool videoReady_ = false;
};

} // namespace

GLFeeding chooseGLFeeding(const char* renderer, const char* streamSwitch, const char* earlySubmitSwitch)
{
    // A software rasteriser reads a draw's vertices while the draw call runs, so rewriting one range costs it a
    // copy, while a ring orphaned when full costs it fresh, page-faulted storage every few frames; early parts
    // let its threads start sooner. A GPU may still read a rewritten range (a stall or a copy) and gains
    // nothing from extra flushes. Where presents are fenced, a GPU driver may hold a fence back until a flush,
    // while a software rasteriser's fence submits the frame itself; there a fence after every present made the
    // driver's memory be handed back and faulted in afresh every frame (7 times the page faults of a particle
    // frame, a fifth to a third of its time), and one every other present already did not. The switches, when set
    // to a known value, override the guess for the stream and the early parts.
    const bool software = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    auto is = [](const char* value, const char* text) { return value && std::strcmp(value, text) == 0; };
    GLFeeding feeding;
    feeding.ringStream = is(streamSwitch, "ring") || (!is(streamSwitch, "rewrite") && !software);
    feeding.earlySubmit = is(earlySubmitSwitch, "on") || (!is(earlySubmitSwitch, "off") && software);
    feeding.presentsPerFence = software ? 4 : 1;
    feeding.flushFence = !software;
    return feeding;
}

std::unique_ptr<Adapter> createGLAdapter(std::shared_ptr<FaultScript> faults)
{
    return std::make_unique<GLAdapter>(std::move(faults));
}

} // namespace host::gfx
