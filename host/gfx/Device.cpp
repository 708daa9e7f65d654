// The device front: rules, state caching, fault script and call log shared by the GL and recording backends.
#include "host/gfx/Device.h"

#include "host/gfx/GLDevice.h"

#include <algorithm>
#include <iterator>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace host::gfx
{

namespace
{

// n & (n - 1) clears the lowest set bit, so only a power of two gives 0: 64 & 63 is 0, but 96 & 95
// is 64. The n > 0 test keeps 0 out, which would otherwise pass.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Rows are padded so that the pitch always exceeds the packed row: a reader that assumes tightly packed rows
// shows up at once.
int pitchFor(int width, Format format)
{
    // Rounds row + 1 up to a multiple of 64. With 4 bytes per pixel, a width of 10 gives a row of
    // 40 and a pitch of 64; a width of 16 gives a row of exactly 64 and a pitch of 128.
    int row = width * bytesPerPixel(format);
    return (row + 1 + 63) / 64 * 64;
}

std::string hex(std::uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return buffer;
}

// Right and bottom are exclusive, so they may equal the size. Empty and inverted rectangles are
// refused.
bool validRect(const Rect& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width && r.bottom <= height;
}

// Atomic, so the sink can be exchanged while another thread reports.
std::atomic<DiagnosticSink> diagnosticSink{nullptr};

} // namespace

void setDiagnosticSink(DiagnosticSink sink)
{
    diagnosticSink.store(sink);
}

void reportDiagnostic(Severity severity, const std::string& text)
{
    // Loaded once into a local, so that the pointer tested is the pointer called even if the sink
    // is changed in between. Without a sink the text goes to standard error.
    if (DiagnosticSink sink = diagnosticSink.load())
        sink(severity, text);
    else
        std::fprintf(stderr, "%s: %s\n", severity == Severity::Error ? "ERROR" : "WARNING", text.c_str());
}

// ---- Surface --------------------------------------------------------------------------------------------------

Surface::Surface(Device* device, const SurfaceDesc& desc, Texture* owner, bool keepPixels)
    : device_(device), desc_(desc), owner_(owner), keepsPixels_(keepPixels)
{
    // Set even when no pixels are kept, because a later lock allocates its temporary memory from
    // this pitch.
    pitch_ = pitchFor(desc.width, desc.format);
    if (keepPixels)
        allocate();
}

void Surface::allocate()
{
    // Zeroes the whole surface, so earlier contents are lost. The cast makes the multiplication
    // run in size_t instead of int.
    memory_.assign(static_cast<std::size_t>(pitch_) * desc_.height, 0);
}

Surface::~Surface()
{
    // The link is null for the back buffer, for a texture surface whose creation failed and for a
    // surface that outlived its device. None of these has a registration to undo.
    if (device_)
        device_->forget(this);
}

Result Surface::lockRect(LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    // Cleared first, so a refused lock never leaves an old pointer in the caller's hands.
    out = LockedRect{};
    if (!device_ || locked_)
        return Result::InvalidCall;
    // Outside the default pool every surface can be locked. Inside it only a dynamic one that is
    // not a render target can.
    bool lockable =
        desc_.pool != Pool::Default || ((desc_.usage & Usage::Dynamic) && !(desc_.usage & Usage::RenderTarget));
    if (!lockable)
        return Result::InvalidCall;
    Rect area = rect ? *rect : Rect{0, 0, desc_.width, desc_.height};
    if (!validRect(area, desc_.width, desc_.height))
        return Result::InvalidCall;
    // The fault script is asked only after the rules have passed, so a call that is invalid anyway
    // does not reach it.
    Result scripted = device_->faults().take(Op::LockRect);
    if (scripted != Result::Ok)
        return scripted;
    if (!keepsPixels_)
    {
        // Memory for the time of the lock; it holds the device's pixels unless they are to be discarded.
        allocate();
        // Only the locked area is read back; the rest of the temporary memory stays zero. With
        // Discard the caller sees zeros everywhere.
        if (!(flags & Lock::Discard))
            device_->readForLock(*this, area);
    }
    // Marked as locked only when nothing can fail any more. The area and flags are kept for
    // unlockSurface, which decides from them whether to upload and which part.
    locked_ = true;
    lockRect_ = area;
    lockFlags_ = flags;
    out.pitch = pitch_;
    // Points at the area's first pixel, while the pitch remains that of the full row. With a pitch
    // of 128 and 4 bytes per pixel, a lock at left 2, top 3 starts at byte 3 * 128 + 2 * 4 = 392.
    out.bits = memory_.data() + static_cast<std::size_t>(area.top) * pitch_ + area.left * bytesPerPixel(desc_.format);
    return Result::Ok;
}

Result Surface::unlockRect()
{
    if (!device_ || !locked_)
        return Result::InvalidCall;
    locked_ = false;
    return device_->unlockSurface(*this);
}

// ---- Texture --------------------------------------------------------------------------------------------------

Texture::~Texture() = default;

Result Texture::getSurfaceLevel(int level, Surface*& out)
{
    // Level 0 is the only one, as createTexture accepts no more than one level. The pointer stays
    // owned by the texture.
    out = level == 0 ? surface_.get() : nullptr;
    return out ? Result::Ok : Result::InvalidCall;
}

Result Texture::lockRect(int level, LockedRect& out, const Rect* rect, std::uint32_t flags)
{
    if (level != 0)
        return Result::InvalidCall;
    return surface_->lockRect(out, rect, flags);
}

Result Texture::unlockRect(int level)
{
    if (level != 0)
        return Result::InvalidCall;
    return surface_->unlockRect();
}

// ---- Shader ---------------------------------------------------------------------------------------------------

Shader::Shader(Device* device, ShaderKind kind, std::string source)
    : device_(device), kind_(kind), source_(std::move(source))
{
}

Shader::~Shader()
{
    // As with surfaces, the link is null after a failed compilation or once the device is gone.
    if (device_)
        device_->forget(this);
}

// ---- Device ---------------------------------------------------------------------------------------------------

Device::Device(const char* backendName, std::shared_ptr<FaultScript> faults, const PresentParameters& params,
               std::uint64_t memoryBudget, int maxTextureSize)
    : backendName_(backendName), faults_(faults ? std::move(faults) : std::make_shared<FaultScript>()), params_(params),
      memoryBudget_(memoryBudget), maxTextureSize_(maxTextureSize)
{
}

// Completes what the constructor leaves out. The back buffer and the render target are null until
// this has run, and the other calls dereference them without a test, so it must come before any
// use of the device.
void Device::initialise()
{
    SurfaceDesc desc{params_.backBufferFormat, Pool::Default, Usage::RenderTarget, params_.backBufferWidth,
                     params_.backBufferHeight};
    // The back buffer gets no device link and is never put into surfaces_. It therefore cannot be
    // locked, does not block reset as a default-pool resource, and does not call forget when
    // destroyed.
    backBuffer_.reset(new Surface(nullptr, desc, nullptr, backendKeepsPixels(desc)));
    renderTarget_ = backBuffer_.get();
    setDefaultStates();
}

Device::~Device()
{
    // A backend detaches its objects in its own destructor, while its context still exists; what remains here
    // only loses its link to the device.
    for (Surface* surface : surfaces_)
    {
        // Objects may outlive the device: with the link gone their destructors skip forget, and a
        // lock returns InvalidCall.
        surface->device_ = nullptr;
        surface->backend.reset();
    }
    for (Shader* shader : shaders_)
    {
        shader->device_ = nullptr;
        shader->backend.reset();
    }
}

// Drops only the backend's part of each object. The objects stay registered and linked, so forget
// and ~Device still find them afterwards.
void Device::releaseBackendObjects()
{
    for (Surface* surface : surfaces_)
        surface->backend.reset();
    for (Shader* shader : shaders_)
        shader->backend.reset();
}

void Device::log(const std::string& line)
{
    // Nothing is recorded without a log. Callers that assemble a longer line test logging() first,
    // to save building the string.
    if (log_)
        log_->calls.push_back(line);
}

void Device::report(Severity severity, const std::string& text)
{
    // Warnings are passed on but do not replace the last error.
    if (severity == Severity::Error)
        lastError_ = text;
    reportDiagnostic(severity, text);
}

// Writes the stored values directly, with neither a flush nor a call to the backend. A caller with
// vertices queued must flush first, as reset does, and params_ and the back buffer must already be
// up to date because the depth state and the viewport come from them.
void Device::setDefaultStates()
{
    auto rs = [this](RenderState s, std::uint32_t v) { renderStates_[static_cast<int>(s)] = v; };
    rs(RenderState::Lighting, 1);
    rs(RenderState::CullMode, static_cast<std::uint32_t>(Cull::CounterClockwise));
    rs(RenderState::AlphaBlendEnable, 0);
    rs(RenderState::BlendOp, static_cast<std::uint32_t>(BlendOp::Add));
    rs(RenderState::SrcBlend, static_cast<std::uint32_t>(Blend::One));
    rs(RenderState::DestBlend, static_cast<std::uint32_t>(Blend::Zero));
    rs(RenderState::SeparateAlphaBlendEnable, 0);
    rs(RenderState::BlendOpAlpha, static_cast<std::uint32_t>(BlendOp::Add));
    rs(RenderState::SrcBlendAlpha, static_cast<std::uint32_t>(Blend::One));
    rs(RenderState::DestBlendAlpha, static_cast<std::uint32_t>(Blend::Zero));
    rs(RenderState::TextureFactor, 0xFFFFFFFFu);
    // Depth testing starts enabled only if the device has a depth buffer.
    rs(RenderState::ZEnable, params_.enableAutoDepthStencil ? 1 : 0);
    rs(RenderState::ZWriteEnable, 1);
    rs(RenderState::AlphaTestEnable, 0);
    rs(RenderState::AlphaRef, 0);
    rs(RenderState::AlphaFunc, static_cast<std::uint32_t>(Compare::Always));

    auto ts = [this](StageState s, std::uint32_t v) { stageStates_[static_cast<int>(s)] = v; };
    ts(StageState::ColorOp, static_cast<std::uint32_t>(TextureOp::Modulate));
    ts(StageState::ColorArg1, static_cast<std::uint32_t>(TextureArg::Texture));
    ts(StageState::ColorArg2, static_cast<std::uint32_t>(TextureArg::Current));
    ts(StageState::ColorArg0, static_cast<std::uint32_t>(TextureArg::Current));
    ts(StageState::AlphaOp, static_cast<std::uint32_t>(TextureOp::SelectArg1));
    ts(StageState::AlphaArg1, static_cast<std::uint32_t>(TextureArg::Texture));
    ts(StageState::AlphaArg2, static_cast<std::uint32_t>(TextureArg::Current));
    ts(StageState::TextureTransformFlags, static_cast<std::uint32_t>(TextureTransform::Disable));

    samplerStates_[static_cast<int>(SamplerState::MinFilter)] = static_cast<std::uint32_t>(Filter::Point);
    samplerStates_[static_cast<int>(SamplerState::MagFilter)] = static_cast<std::uint32_t>(Filter::Point);
    samplerStates_[static_cast<int>(SamplerState::AddressU)] = static_cast<std::uint32_t>(Address::Wrap);
    samplerStates_[static_cast<int>(SamplerState::AddressV)] = static_cast<std::uint32_t>(Address::Wrap);

    for (auto& m : transforms_)
        m = Matrix::identity();
    // Covers the whole back buffer, which becomes the render target again at the end of this
    // function.
    viewport_ = Viewport{0, 0, params_.backBufferWidth, params_.backBufferHeight, 0.0f, 1.0f};
    fvf_ = 0;
    texture_ = nullptr;
    pixelShader_ = vertexShader_ = nullptr;
    psConstants_ = ShaderConstants{};
    vsConstants_ = ShaderConstants{};
    renderTarget_ = backBuffer_.get();
}

// A lost device answers DeviceNotReset at once, meaning that reset may be tried. Only the fault
// script can make it answer anything else while it is lost.
Result Device::testCooperativeLevel()
{
    Result scripted = faults_->take(Op::TestCooperativeLevel);
    if (scripted != Result::Ok)
        return scripted;
    return lost_ ? Result::DeviceNotReset : Result::Ok;
}

// All refusals come before the first change, so after a failed reset the old parameters and the
// lost state still hold and the caller can release its resources and try again.
Result Device::reset(const PresentParameters& params)
{
    Result scripted = faults_->take(Op::Reset);
    if (scripted != Result::Ok)
    {
        log(std::string("Reset failed ") + toString(scripted));
        return scripted;
    }
    if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0)
        return Result::InvalidCall;
    // The caller must have destroyed its default-pool textures and surfaces by now; those of the
    // other pools survive. The back buffer is in the default pool too, but it is not in this list.
    for (Surface* surface : surfaces_)
        if (surface->desc_.pool == Pool::Default)
        {
            log("Reset refused: default-pool resources alive");
            return Result::InvalidCall;
        }
    // Queued vertices belong to the old parameters and states, so they go out before either
    // changes.
    flush();
    params_ = params;
    lost_ = false;
    inScene_ = false;
    SurfaceDesc desc{params_.backBufferFormat, Pool::Default, Usage::RenderTarget, params_.backBufferWidth,
                     params_.backBufferHeight};
    // The surface object is altered in place, so pointers to the back buffer stay valid. At an
    // unchanged size its pixels are left alone.
    if (desc.width != backBuffer_->desc_.width || desc.height != backBuffer_->desc_.height)
    {
        backBuffer_->desc_ = desc;
        backBuffer_->pitch_ = pitchFor(desc.width, desc.format);
        if (backBuffer_->keepsPixels_)
            backBuffer_->allocate();
        backendBackBufferResized();
    }
    // Needs the new params_ and comes before backendReset, so the backend meets the default
    // states.
    setDefaultStates();
    backendReset(params_);
    log("Reset " + std::to_string(params.backBufferWidth) + "x" + std::to_string(params.backBufferHeight));
    return Result::Ok;
}

// The light alternative to reset: states, bindings and default-pool resources all stay, and the
// fault script is not asked. The pixels of a back buffer kept in memory are cleared.
Result Device::resizeBackBuffer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return Result::InvalidCall;
    if (width == params_.backBufferWidth && height == params_.backBufferHeight)
        return Result::Ok;
    flush();
    params_.backBufferWidth = width;
    params_.backBufferHeight = height;
    backBuffer_->desc_.width = width;
    backBuffer_->desc_.height = height;
    backBuffer_->pitch_ = pitchFor(width, backBuffer_->desc_.format);
    if (backBuffer_->keepsPixels_)
        backBuffer_->allocate();
    backendBackBufferResized();
    // While a texture is the target, the viewport belongs to that texture and must not change. The
    // back buffer gets its full-size viewport when setRenderTarget selects it again. The depth
    // range is kept.
    if (renderTarget_ == backBuffer_.get())
        viewport_ = Viewport{0, 0, width, height, viewport_.minZ, viewport_.maxZ};
    log("ResizeBackBuffer " + std::to_string(width) + "x" + std::to_string(height));
    return Result::Ok;
}

Result Device::present()
{
    if (inScene_)
        return Result::InvalidCall;
    // Tested before the fault script, so presents on a device already lost do not reach the
    // script.
    if (lost_)
        return Result::DeviceLost;
    Result scripted = faults_->take(Op::Present);
    // The loss lasts beyond this call: every later present fails until a reset succeeds.
    if (scripted == Result::DeviceLost)
        lost_ = true;
    if (scripted != Result::Ok)
    {
        log(std::string("Present ") + toString(scripted));
        return scripted;
    }
    flush();
    log("Present");
    return backendPresent();
}

// Scenes do not nest. The flag is what drawPrimitiveUP requires and what present refuses, so each
// frame has to run begin, draw, end, present.
Result Device::beginScene()
{
    if (inScene_)
        return Result::InvalidCall;
    inScene_ = true;
    log("BeginScene");
    return Result::Ok;
}

Result Device::endScene()
{
    if (!inScene_)
        return Result::InvalidCall;
    inScene_ = false;
    log("EndScene");
    return Result::Ok;
}

Result Device::clear(int count, const Rect* rects, std::uint32_t flags, std::uint32_t color, float z, std::uint32_t)
{
    if ((flags & (ClearFlag::ZBuffer | ClearFlag::Stencil)) && !params_.enableAutoDepthStencil)
        return Result::InvalidCall;
    if (count > 0 && !rects)
        return Result::InvalidCall;
    // Draws queued earlier must reach the target before the clear, or they would appear on top of
    // it.
    flush();
    Rect view{viewport_.x, viewport_.y, viewport_.x + viewport_.width, viewport_.y + viewport_.height};
    // Clips to the viewport. With a viewport from (100, 100) to (300, 200), the rectangle (0,
    // 0)-(150, 150) clears (100, 100)-(150, 150); one that lies wholly outside ends up empty and
    // is skipped.
    auto clearOne = [&](Rect r)
    {
        r.left = std::max(r.left, view.left);
        r.top = std::max(r.top, view.top);
        r.right = std::min(r.right, view.right);
        r.bottom = std::min(r.bottom, view.bottom);
        if (r.left < r.right && r.top < r.bottom)
            backendClear(r, flags, color, z);
    };
    // A count of 0 or less clears the whole viewport, whether or not rectangles were passed.
    if (count <= 0)
        clearOne(view);
    else
        for (int i = 0; i < count; ++i)
            clearOne(rects[i]);
    if (logging())
        log("Clear " + std::to_string(flags) + " " + hex(color) + " rects=" + std::to_string(count));
    return Result::Ok;
}

Result Device::setViewport(const Viewport& viewport)
{
    // The bounds are those of the current render target, which may be a texture of another size
    // than the back buffer. An empty viewport is accepted.
    const SurfaceDesc& target = renderTarget_->getDesc();
    if (viewport.x < 0 || viewport.y < 0 || viewport.width < 0 || viewport.height < 0 ||
        viewport.x + viewport.width > target.width || viewport.y + viewport.height > target.height)
        return Result::InvalidCall;
    // An unchanged value returns before the flush, so that repeating a state does not break up the
    // queued vertices. The other state setters follow the same pattern.
    if (viewport == viewport_)
        return Result::Ok;
    flush();
    viewport_ = viewport;
    if (logging())
        log("SetViewport " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
            std::to_string(viewport.width) + " " + std::to_string(viewport.height));
    return Result::Ok;
}

Result Device::setTransform(TransformType type, const Matrix& matrix)
{
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(TransformType::Count))
        return Result::InvalidCall;
    if (transforms_[index] == matrix)
        return Result::Ok;
    // Queued vertices still need the old matrix, so the flush has to come before the assignment.
    flush();
    transforms_[index] = matrix;
    if (logging())
        log(std::string("SetTransform ") + toString(type));
    return Result::Ok;
}

Result Device::setRenderState(RenderState state, std::uint32_t value)
{
    // The index is checked because the enum value addresses an array directly.
    int index = static_cast<int>(state);
    if (index < 0 || index >= static_cast<int>(RenderState::Count))
        return Result::InvalidCall;
    if (renderStates_[index] == value)
        return Result::Ok;
    // Flushing after the write would draw the queued vertices under the new state.
    flush();
    renderStates_[index] = value;
    if (logging())
        log(std::string("SetRenderState ") + toString(state) + " " + std::to_string(value));
    return Result::Ok;
}

Result Device::setTextureStageState(int stage, StageState state, std::uint32_t value)
{
    int index = static_cast<int>(state);
    if (stage < 0 || stage > 7 || index < 0 || index >= static_cast<int>(StageState::Count))
        return Result::InvalidCall;
    // Only stage 0 takes part in drawing; later stages stay disabled.
    if (stage != 0 || stageStates_[index] == value)
        return Result::Ok;
    if (backendHoldsVertices())
    {
        // The held vertices keep the value they were queued under; no flush yet, as the change is often undone
        // before the next draw (a mode set around each draw).
        if (!stageHeld_[index])
        {
            // Only the first change since the vertices were queued records a value; later ones
            // must not overwrite it. If ColorOp goes from Modulate to SelectArg1 and back, the
            // held value is Modulate throughout and equals the current one again, so no flush is
            // needed.
            stageHeld_[index] = true;
            heldStageStates_[index] = stageStates_[index];
            ++heldStageCount_;
        }
    }
    else
        flush();
    stageStates_[index] = value;
    if (logging())
        log(std::string("SetTextureStageState ") + toString(state) + " " + std::to_string(value));
    return Result::Ok;
}

// The value the held vertices must be drawn with: the recorded one if the state has changed since
// they were queued, otherwise the current one. getTextureStageState returns the latest value
// instead.
std::uint32_t Device::drawnStageState(StageState state) const
{
    int index = static_cast<int>(state);
    return stageHeld_[index] ? heldStageStates_[index] : stageStates_[index];
}

// Tells whether the held vertices were queued under stage states other than the present ones, in
// which case new vertices cannot be drawn together with them. It is not const because it drops the
// records when all of them match again.
bool Device::stageStatesDifferFromHeld()
{
    if (heldStageCount_ == 0)
        return false;
    for (int i = 0; i < static_cast<int>(StageState::Count); ++i)
        if (stageHeld_[i] && heldStageStates_[i] != stageStates_[i])
            return true;
    releaseHeldStageStates(); // every change was undone
    return false;
}

// Clearing the marks is enough, as a recorded value is read only where its mark is set. The
// records must go once the held vertices are drawn; otherwise drawnStageState would apply old
// values to the next ones.
void Device::releaseHeldStageStates()
{
    if (heldStageCount_ == 0)
        return;
    std::fill(std::begin(stageHeld_), std::end(stageHeld_), false);
    heldStageCount_ = 0;
}

std::uint32_t Device::getTextureStageState(int stage, StageState state) const
{
    // Other stages read as 0, since the setter stores nothing for them.
    return stage == 0 ? stageStates_[static_cast<int>(state)] : 0;
}

Result Device::setSamplerState(int sampler, SamplerState state, std::uint32_t value)
{
    int index = static_cast<int>(state);
    if (sampler < 0 || sampler > 15 || index < 0 || index >= static_cast<int>(SamplerState::Count))
        return Result::InvalidCall;
    // Samplers 1 to 15 are accepted but ignored, as only stage 0 draws. Unlike stage states, a
    // change here flushes at once.
    if (sampler != 0 || samplerStates_[index] == value)
        return Result::Ok;
    flush();
    samplerStates_[index] = value;
    if (logging())
        log(std::string("SetSamplerState ") + toString(state) + " " + std::to_string(value));
    return Result::Ok;
}

std::uint32_t Device::getSamplerState(int sampler, SamplerState state) const
{
    return sampler == 0 ? samplerStates_[static_cast<int>(state)] : 0;
}

Result Device::setFVF(std::uint32_t fvf)
{
    if (fvf_ == fvf)
        return Result::Ok;
    // The queued vertices are laid out in the old format, so they cannot wait for the change.
    flush();
    fvf_ = fvf;
    if (logging())
        log("SetFVF " + std::to_string(fvf));
    return Result::Ok;
}

Result Device::drawPrimitiveUP(PrimitiveType type, int primitiveCount, const void* vertices, int stride)
{
    // The stride may exceed the size of the vertex format, for vertices that carry extra data, but
    // must not fall below it. A format without a position cannot be drawn.
    if (!inScene_ || primitiveCount <= 0 || !vertices || !(fvf_ & Fvf::Xyz) || stride < fvfStride(fvf_))
        return Result::InvalidCall;
    int count = vertexCount(type, primitiveCount);
    if (count == 0)
        return Result::InvalidCall;
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    // The log takes its own copy of the vertex bytes, count * stride of them, because the pointer
    // is the caller's and may be invalid after the call.
    if (log_)
    {
        log(std::string("DrawPrimitiveUP ") + toString(type) + " " + std::to_string(primitiveCount));
        log_->draws.push_back(CallLog::Draw{type, primitiveCount, fvf_, stride,
                                            std::vector<std::uint8_t>(bytes, bytes + std::size_t(count) * stride)});
    }
    backendDraw(type, primitiveCount, bytes, stride, fvf_);
    return Result::Ok;
}

std::uint64_t Device::surfaceBytes(const SurfaceDesc& desc) const
{
    // Widened before multiplying: 32768 x 32768 pixels of 4 bytes are 2^32 bytes, which 32 bits
    // cannot hold. This is the packed size, without the padding of the pitch.
    return std::uint64_t(desc.width) * desc.height * bytesPerPixel(desc.format);
}

Result Device::createTexture(int width, int height, int levels, std::uint32_t usage, Format format, Pool pool,
                             std::unique_ptr<Texture>& out)
{
    out.reset();
    // The result is emptied before any check, so the caller never keeps an old texture after a
    // failure. Levels 0 and 1 both give a single level, and the depth format D16 cannot be a
    // texture.
    if (width <= 0 || height <= 0 || levels > 1 || bytesPerPixel(format) == 0 || format == Format::D16)
        return Result::InvalidCall;
    if (pool == Pool::SystemMem && (usage & Usage::RenderTarget))
        return Result::InvalidCall;
    if (pool == Pool::Managed && (usage & (Usage::Dynamic | Usage::RenderTarget)))
        return Result::InvalidCall;
    if (width > maxTextureSize_ || height > maxTextureSize_)
        return Result::InvalidCall;
    // The same switch drives getDeviceCaps, so what is refused here matches the reported
    // capability.
    if (!faults_->npotSupported && (!isPowerOfTwo(width) || !isPowerOfTwo(height)))
        return Result::InvalidCall;
    Result scripted = faults_->take(Op::CreateTexture);
    if (scripted != Result::Ok)
    {
        log(std::string("CreateTexture failed ") + toString(scripted));
        return scripted;
    }
    SurfaceDesc desc{format, pool, usage, width, height};
    // System memory costs no video memory. forget applies the same rule when it gives the bytes
    // back, so the two must change together.
    std::uint64_t bytes = pool == Pool::SystemMem ? 0 : surfaceBytes(desc);
    // A texture that fills the budget exactly still fits.
    if (memoryUsed_ + bytes > memoryBudget_)
    {
        log("CreateTexture failed OutOfVideoMemory");
        return Result::OutOfVideoMemory;
    }
    auto texture = std::unique_ptr<Texture>(new Texture());
    texture->surface_.reset(new Surface(this, desc, texture.get(), backendKeepsPixels(desc)));
    Result made = backendCreateSurface(*texture->surface_);
    if (made != Result::Ok)
    {
        // The surface is neither registered nor counted yet, so it is unlinked and its destructor
        // leaves the device alone.
        texture->surface_->device_ = nullptr;
        log(std::string("CreateTexture failed ") + toString(made));
        return made;
    }
    // Counted and registered only after the backend has succeeded. The list holds plain pointers:
    // the caller owns the texture, and the surface's destructor takes its entry out through
    // forget.
    memoryUsed_ += bytes;
    surfaces_.push_back(texture->surface_.get());
    if (logging())
        log("CreateTexture " + std::to_string(width) + "x" + std::to_string(height) + " " + toString(format) + " " +
            toString(pool) + " usage=" + std::to_string(usage));
    out = std::move(texture);
    return Result::Ok;
}

Result Device::createOffscreenPlainSurface(int width, int height, Format format, Pool pool,
                                           std::unique_ptr<Surface>& out)
{
    out.reset();
    if (width <= 0 || height <= 0 || bytesPerPixel(format) == 0 || pool == Pool::Managed)
        return Result::InvalidCall;
    Result scripted = faults_->take(Op::CreateOffscreenPlainSurface);
    if (scripted != Result::Ok)
        return scripted;
    // Without an owning texture the surface is not charged to the memory budget, and unlocking it
    // uploads nothing. In the default pool it cannot be locked, as it is not dynamic, but
    // updateSurface can fill it.
    SurfaceDesc desc{format, pool, Usage::None, width, height};
    out.reset(new Surface(this, desc, nullptr, backendKeepsPixels(desc)));
    surfaces_.push_back(out.get());
    if (logging())
        log("CreateOffscreenPlainSurface " + std::to_string(width) + "x" + std::to_string(height) + " " +
            toString(format) + " " + toString(pool));
    return Result::Ok;
}

void Device::forget(Surface* surface)
{
    auto it = std::find(surfaces_.begin(), surfaces_.end(), surface);
    if (it == surfaces_.end())
        return;
    // Queued vertices may still use this surface, so they are drawn while its backend part exists.
    flush();
    surfaces_.erase(it);
    // Mirrors createTexture: only surfaces that belong to a texture outside system memory were
    // counted.
    if (surface->owner_ && surface->desc_.pool != Pool::SystemMem)
        memoryUsed_ -= surfaceBytes(surface->desc_);
    // The device keeps plain pointers, so the bindings are cleared here, before the object goes
    // away.
    if (texture_ && texture_->surface() == surface)
        texture_ = nullptr;
    if (renderTarget_ == surface)
    {
        // There must always be a render target, so drawing falls back to the back buffer and the
        // backend is told.
        renderTarget_ = backBuffer_.get();
        backendSetRenderTarget(renderTarget_);
    }
    surface->backend.reset();
}

void Device::forget(Shader* shader)
{
    auto it = std::find(shaders_.begin(), shaders_.end(), shader);
    if (it == shaders_.end())
        return;
    // The queued vertices may need this shader, so they go out before it is unbound and its
    // backend part freed.
    flush();
    shaders_.erase(it);
    if (pixelShader_ == shader)
        pixelShader_ = nullptr;
    if (vertexShader_ == shader)
        vertexShader_ = nullptr;
    shader->backend.reset();
}

Result Device::unlockSurface(Surface& surface)
{
    // Only a texture's pixels outside system memory have a copy in the backend to refresh, and a
    // read-only lock changed nothing. The flush lets draws queued before the unlock use the old
    // pixels. Just the locked rectangle is uploaded.
    if (surface.owner_ && surface.desc_.pool != Pool::SystemMem && !(surface.lockFlags_ & Lock::ReadOnly))
    {
        flush();
        const Rect& r = surface.lockRect_;
        backendUpload(surface, r,
                      surface.memory_.data() + std::size_t(r.top) * surface.pitch_ +
                          r.left * bytesPerPixel(surface.desc_.format),
                      surface.pitch_);
    }
    // Swapping with an empty vector really returns the memory, whereas clear() would keep the
    // capacity.
    if (!surface.keepsPixels_)
        std::vector<std::uint8_t>().swap(surface.memory_);
    return Result::Ok;
}

void Device::readForLock(Surface& surface, const Rect& rect)
{
    // Brings pending draws into the pixels before they are read. They are written at the same
    // offset that lockRect then hands out.
    flush();
    int bpp = bytesPerPixel(surface.desc_.format);
    backendReadRect(surface, rect, surface.memory_.data() + std::size_t(rect.top) * surface.pitch_ + rect.left * bpp,
                    surface.pitch_);
}

Result Device::getRenderTarget(int index, Surface*& out)
{
    // There is a single target, index 0. The pointer is lent, not owned by the caller.
    out = index == 0 ? renderTarget_ : nullptr;
    return out ? Result::Ok : Result::NotAvailable;
}

Result Device::setRenderTarget(int index, Surface* surface)
{
    if (index != 0 || !surface || !(surface->desc_.usage & Usage::RenderTarget))
        return Result::InvalidCall;
    // A surface of another device is refused. The back buffer has to be exempted, as its device
    // link is null.
    if (surface != backBuffer_.get() && surface->device_ != this)
        return Result::InvalidCall;
    // A new target always gets the full-size viewport.
    Viewport full{0, 0, surface->desc_.width, surface->desc_.height, 0.0f, 1.0f};
    // Choosing the current target again is skipped only if the viewport is full-size too. After a
    // smaller viewport, the same call restores the full one.
    if (surface == renderTarget_ && viewport_ == full)
        return Result::Ok;
    flush();
    renderTarget_ = surface;
    viewport_ = full;
    backendSetRenderTarget(surface);
    log(surface == backBuffer_.get() ? "SetRenderTarget back buffer" : "SetRenderTarget texture");
    return Result::Ok;
}

Result Device::getRenderTargetData(Surface* renderTarget, Surface* destination)
{
    // The copy is of the whole surface without scaling or conversion, so size and format must be
    // equal and the destination must be in system memory.
    if (!renderTarget || !destination || !(renderTarget->desc_.usage & Usage::RenderTarget) ||
        destination->desc_.pool != Pool::SystemMem || destination->desc_.width != renderTarget->desc_.width ||
        destination->desc_.height != renderTarget->desc_.height ||
        destination->desc_.format != renderTarget->desc_.format)
        return Result::InvalidCall;
    Result scripted = faults_->take(Op::GetRenderTargetData);
    if (scripted != Result::Ok)
        return scripted;
    // Draws still queued have to be part of the picture that is read.
    flush();
    backendRead(*renderTarget, *destination);
    log("GetRenderTargetData");
    return Result::Ok;
}

Result Device::readRenderTargetPixel(Surface* renderTarget, int x, int y, std::uint32_t& pixel)
{
    if (!renderTarget || !(renderTarget->desc_.usage & Usage::RenderTarget) || x < 0 || y < 0 ||
        x >= renderTarget->desc_.width || y >= renderTarget->desc_.height)
        return Result::InvalidCall;
    flush();
    std::uint8_t bytes[4] = {};
    backendReadPixel(*renderTarget, x, y, bytes);
    // The bytes come in the surface's own format, unconverted. A format of fewer than 4 bytes
    // fills only the first ones, and the rest of the value stays 0.
    pixel = 0;
    std::memcpy(&pixel, bytes, std::size_t(bytesPerPixel(renderTarget->desc_.format)));
    log("ReadRenderTargetPixel");
    return Result::Ok;
}

Result Device::updateSurface(Surface* source, const Rect* sourceRect, Surface* destination, const Point* destPoint)
{
    if (!source || !destination || source->desc_.pool != Pool::SystemMem || destination->desc_.pool != Pool::Default ||
        source->desc_.format != destination->desc_.format)
        return Result::InvalidCall;
    Rect from = sourceRect ? *sourceRect : Rect{0, 0, source->desc_.width, source->desc_.height};
    // Without a destination point the pixels keep their place: a source rectangle starting at (8,
    // 4) lands at (8, 4).
    Point to = destPoint ? *destPoint : Point{from.left, from.top};
    if (!destPoint && !sourceRect)
        to = Point{0, 0};
    int w = from.right - from.left, h = from.bottom - from.top;
    // The target has the size of the source rectangle, as nothing is scaled, and must fit in the
    // destination completely; it is refused, not clipped.
    Rect target{to.x, to.y, to.x + w, to.y + h};
    if (!validRect(from, source->desc_.width, source->desc_.height) ||
        !validRect(target, destination->desc_.width, destination->desc_.height))
        return Result::InvalidCall;
    int bpp = bytesPerPixel(source->desc_.format);
    const std::uint8_t* bits = source->memory_.data() + std::size_t(from.top) * source->pitch_ + from.left * bpp;
    // A destination that keeps its pixels in memory is updated there as well, so that copy agrees
    // with the upload below. Rows are copied one by one because the two pitches may differ.
    if (!destination->memory_.empty())
        for (int row = 0; row < h; ++row)
            std::memcpy(destination->memory_.data() + std::size_t(to.y + row) * destination->pitch_ + to.x * bpp,
                        bits + std::size_t(row) * source->pitch_, std::size_t(w) * bpp);
    // Draws queued earlier must still see the destination's old pixels.
    flush();
    backendUpload(*destination, target, bits, source->pitch_);
    if (logging())
        log("UpdateSurface " + std::to_string(w) + "x" + std::to_string(h));
    return Result::Ok;
}

Result Device::setTexture(int stage, Texture* texture)
{
    if (stage < 0 || stage > 7)
        return Result::InvalidCall;
    // Stages 1 to 7 are accepted without effect, as only stage 0 draws.
    if (stage != 0)
        return Result::Ok;
    if (texture_ == texture)
        return Result::Ok;
    flush();
    // Only a plain pointer is kept; the caller still owns the texture, and forget unbinds it when
    // it is destroyed.
    texture_ = texture;
    log(texture ? "SetTexture texture" : "SetTexture null");
    return Result::Ok;
}

Result Device::getDeviceCaps(Caps& caps) const
{
    caps.maxTextureWidth = caps.maxTextureHeight = maxTextureSize_;
    // Pow2 tells the caller to use power-of-two sizes, which createTexture then insists on.
    caps.textureCaps = faults_->npotSupported ? 0 : TextureCaps::Pow2;
    return Result::Ok;
}

std::uint64_t Device::backendAvailableTextureMem() const
{
    // The comparison keeps the unsigned subtraction from wrapping round to a huge value.
    return memoryBudget_ > memoryUsed_ ? memoryBudget_ - memoryUsed_ : 0;
}

std::uint32_t Device::getAvailableTextureMem() const
{
    // Limited instead of truncated: exactly 8 GiB free would otherwise be reported as 0.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(backendAvailableTextureMem(), 0xFFFFFFFFu));
}

Result Device::createShader(ShaderKind kind, const void* bytes, std::size_t size, std::unique_ptr<Shader>& out)
{
    out.reset();
    if (!bytes || size == 0)
        return Result::InvalidCall;
    Result scripted = faults_->take(Op::CreateShader);
    if (scripted != Result::Ok)
        return scripted;
    const char* text = static_cast<const char*>(bytes);
    // The source may come with or without a terminating zero. The text ends at the first zero or
    // after size bytes, so 10 bytes whose last is zero give 9 characters.
    std::string source(text, strnlen(text, size));
    auto shader = std::unique_ptr<Shader>(new Shader(this, kind, std::move(source)));
    Result compiled = backendCompileShader(*shader);
    if (compiled != Result::Ok)
    {
        // The shader was never registered, so its destructor must not turn to the device.
        shader->device_ = nullptr;
        return compiled;
    }
    shaders_.push_back(shader.get());
    log(kind == ShaderKind::Pixel ? "CreatePixelShader" : "CreateVertexShader");
    out = std::move(shader);
    return Result::Ok;
}

Result Device::createPixelShader(const void* bytes, std::size_t size, std::unique_ptr<Shader>& out)
{
    return createShader(ShaderKind::Pixel, bytes, size, out);
}

Result Device::createVertexShader(const void* bytes, std::size_t size, std::unique_ptr<Shader>& out)
{
    return createShader(ShaderKind::Vertex, bytes, size, out);
}

Result Device::setPixelShader(Shader* shader)
{
    // Null is allowed and unbinds the shader; a vertex shader is refused here.
    if (shader && shader->kind_ != ShaderKind::Pixel)
        return Result::InvalidCall;
    if (pixelShader_ == shader)
        return Result::Ok;
    flush();
    pixelShader_ = shader;
    log(shader ? "SetPixelShader shader" : "SetPixelShader null");
    return Result::Ok;
}

Result Device::setVertexShader(Shader* shader)
{
    if (shader && shader->kind_ != ShaderKind::Vertex)
        return Result::InvalidCall;
    if (vertexShader_ == shader)
        return Result::Ok;
    flush();
    vertexShader_ = shader;
    log(shader ? "SetVertexShader shader" : "SetVertexShader null");
    return Result::Ok;
}

// kind: 0 float, 1 int, 2 bool.
Result Device::setConstants(ShaderConstants& target, const char* name, int kind, int start, const void* data, int count)
{
    // Start and count are in registers, not bytes, and the range must end within the limit of its
    // kind. A count of 0 is accepted.
    int limit = kind == 0 ? ShaderFloatConstants : kind == 1 ? ShaderIntConstants : ShaderBoolConstants;
    if (!data || start < 0 || count < 0 || start + count > limit)
        return Result::InvalidCall;
    // The values are not compared with the stored ones, so each valid call flushes, even one that
    // repeats the same constants.
    flush();
    // Float and int registers hold four values each, bool registers a single int. Three float
    // registers from start 2 fill f[2] to f[4], 48 bytes with a 4-byte float.
    if (kind == 0)
        std::memcpy(target.f[start], data, sizeof(float) * 4 * count);
    else if (kind == 1)
        std::memcpy(target.i[start], data, sizeof(int) * 4 * count);
    else
        std::memcpy(&target.b[start], data, sizeof(int) * count);
    if (logging())
        log(std::string(name) + " " + std::to_string(start) + " " + std::to_string(count));
    return Result::Ok;
}

Result Device::setPixelShaderConstantF(int start, const float* data, int count)
{
    return setConstants(psConstants_, "SetPixelShaderConstantF", 0, start, data, count);
}

Result Device::setPixelShaderConstantI(int start, const int* data, int count)
{
    return setConstants(psConstants_, "SetPixelShaderConstantI", 1, start, data, count);
}

Result Device::setPixelShaderConstantB(int start, const int* data, int count)
{
    return setConstants(psConstants_, "SetPixelShaderConstantB", 2, start, data, count);
}

Result Device::setVertexShaderConstantF(int start, const float* data, int count)
{
    // Vertex constants are a separate set, so the same register number never collides with a pixel
    // constant.
    return setConstants(vsConstants_, "SetVertexShaderConstantF", 0, start, data, count);
}

Result Device::setVertexShaderConstantI(int start, const int* data, int count)
{
    return setConstants(vsConstants_, "SetVertexShaderConstantI", 1, start, data, count);
}

Result Device::setVertexShaderConstantB(int start, const int* data, int count)
{
    return setConstants(vsConstants_, "SetVertexShaderConstantB", 2, start, data, count);
}

// ---- Adapter --------------------------------------------------------------------------------------------------

namespace
{
Adapter::Factory installedFactory = nullptr;
void* installedContext = nullptr;
} // namespace

std::unique_ptr<Adapter> Adapter::create()
{
    // An installed factory replaces the GL adapter entirely: whatever it returns is the result,
    // with no fall-back.
    if (installedFactory)
        return installedFactory(installedContext);
    return createGLAdapter(nullptr);
}

void Adapter::fail(const std::string& reason)
{
    // Stored for the caller to ask for later and also reported at once.
    lastError_ = reason;
    reportDiagnostic(Severity::Error, reason);
}

void Adapter::setFactory(Factory factory, void* context)
{
    // A null factory brings the GL adapter back. The context is only stored and handed to the
    // factory at each create, so it must stay valid as long as the factory is installed.
    installedFactory = factory;
    installedContext = context;
}

} // namespace host::gfx
