// The recording device: texture memory and a call log instead of pixels.
#include "host/gfx/RecordingDevice.h"

#include <cstring>

namespace host::gfx
{

namespace
{

// Draws nothing, yet keeps enough real state for logic tests to check. The adapter logs a device
// request, applies scripted faults and a size check, then builds a device on the same shared
// setup, so the test, the adapter and its devices see one log and one fault script. The base
// Device reaches this code through the backend hooks: clears write into surface memory and reads
// copy out of it, while draws and uploads do nothing here.
class RecordingDevice : public Device
{
public:
    RecordingDevice(std::shared_ptr<RecordingSetup> setup, const PresentParameters& params)
        : Device("recording", setup->faults, params, setup->textureMemory, setup->maxTextureSize),
          setup_(std::move(setup))
    {
        // setup has been moved from by now, so setup_ is used. Calling initialise() in this
        // constructor means that virtual calls made inside it already reach the overrides below.
        setCallLog(&setup_->log);
        initialise();
    }

protected:
    Result backendPresent() override { return Result::Ok; }

    void backendClear(const Rect& rect, std::uint32_t flags, std::uint32_t color, float) override
    {
        // A clear of only depth or stencil changes no memory here.
        if (!(flags & ClearFlag::Target))
            return;
        Surface* target = currentRenderTarget();
        int bpp = bytesPerPixel(target->getDesc().format);
        // right and bottom are exclusive. Nothing is clipped here, so the rectangle must already
        // lie inside the target.
        for (int y = rect.top; y < rect.bottom; ++y)
        {
            std::uint8_t* row = target->memory() + std::size_t(y) * target->pitch();
            for (int x = rect.left; x < rect.right; ++x)
            {
                // Four-byte formats take the whole word; A8 keeps its alpha and L8 its green byte.
                // For 0x80FF4020 that is 0x80 and 0x40.
                if (bpp == 4)
                    std::memcpy(row + x * 4, &color, 4);
                else if (bpp == 1)
                    row[x] =
                        target->getDesc().format == Format::A8 ? std::uint8_t(color >> 24) : std::uint8_t(color >> 8);
            }
        }
    }

    void backendDraw(PrimitiveType, int, const std::uint8_t*, int, std::uint32_t) override {}
    Result backendCreateSurface(Surface&) override { return Result::Ok; }
    void backendUpload(Surface&, const Rect&, const std::uint8_t*, int) override {}

    void backendRead(Surface& renderTarget, Surface& destination) override
    {
        const SurfaceDesc& desc = renderTarget.getDesc();
        // Only the pixels of a row are copied, as the two surfaces may differ in pitch. The
        // destination must have room for the source's width and height in the same format.
        std::size_t row = std::size_t(desc.width) * bytesPerPixel(desc.format);
        for (int y = 0; y < desc.height; ++y)
            std::memcpy(destination.memory() + std::size_t(y) * destination.pitch(),
                        renderTarget.memory() + std::size_t(y) * renderTarget.pitch(), row);
    }

    void backendReadPixel(Surface& renderTarget, int x, int y, std::uint8_t* bytes) override
    {
        const int bpp = bytesPerPixel(renderTarget.getDesc().format);
        std::memcpy(bytes, renderTarget.memory() + std::size_t(y) * renderTarget.pitch() + std::size_t(x) * bpp,
                    std::size_t(bpp));
    }

    void backendSetRenderTarget(Surface*) override {}

    Result backendCompileShader(Shader& shader) override
    {
        return shader.source().find("main") != std::string::npos ? Result::Ok : Result::Fail;
    }

    void backendReset(const PresentParameters&) override {}

private:
    std::shared_ptr<RecordingSetup> setup_;
};

class RecordingAdapter : public Adapter
{
public:
    explicit RecordingAdapter(std::shared_ptr<RecordingSetup> setup) : setup_(std::move(setup)) {}

    Result createDevice(VertexProcessing processing, const PresentParameters& params,
                        std::unique_ptr<Device>& out) override
    {
        // Cleared first, so every refusal below leaves the caller with null.
        out.reset();
        // Logged before the checks, so refused requests show up too, while devicesCreated counts
        // just those that passed.
        setup_->log.calls.push_back(processing == VertexProcessing::Hardware ? "CreateDevice Hardware"
                                                                             : "CreateDevice Software");
        Result scripted = setup_->faults->take(Op::CreateDevice);
        if (scripted != Result::Ok)
            return scripted;
        if (params.backBufferWidth <= 0 || params.backBufferHeight <= 0)
            return Result::InvalidCall;
        ++setup_->devicesCreated;
        setup_->lastProcessing = processing;
        out = std::make_unique<RecordingDevice>(setup_, params);
        return Result::Ok;
    }

    int getAdapterModeCount(Format format) override
    {
        int n = 0;
        for (const auto& mode : setup_->modes)
            n += mode.format == format;
        return n;
    }

    Result enumAdapterModes(Format format, int index, DisplayMode& out) override
    {
        // index counts down only on modes of the wanted format, because && skips the decrement for
        // others. With the default modes, index 1 for X8R8G8B8 passes 1024x768 and gives 800x600.
        for (const auto& mode : setup_->modes)
            if (mode.format == format && index-- == 0)
            {
                out = mode;
                return Result::Ok;
            }
        return Result::InvalidCall;
    }

private:
    std::shared_ptr<RecordingSetup> setup_;
};

} // namespace

std::unique_ptr<Adapter> createRecordingAdapter(std::shared_ptr<RecordingSetup> setup)
{
    // The adapter uses setup_ without checking it, so a null setup is replaced by a default one.
    return std::make_unique<RecordingAdapter>(setup ? std::move(setup) : std::make_shared<RecordingSetup>());
}

} // namespace host::gfx
