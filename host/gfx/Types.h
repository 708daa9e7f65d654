// Values, records and enumerations of the graphics device (results, formats, states, caps).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::gfx
{

// Outcome of a device call. The failures are the ones a caller must tell apart to recover.
enum class Result
{
    Ok,
    DeviceLost,          // the device is lost and cannot be reset yet
    DeviceNotReset,      // the device is lost and may be reset now
    WasStillDrawing,     // present could not be queued yet; try again
    OutOfVideoMemory,    // no room for the resource
    InvalidCall,         // a rule of the device was broken (bad argument, wrong state, NPOT size, ...)
    DriverInternalError, // the driver gave up
    DeviceRemoved,       // the adapter went away
    NotAvailable,        // the requested feature or format does not exist
    Fail                 // anything else (e.g. shader source that does not compile)
};

const char* toString(Result result);
inline bool succeeded(Result result)
{
    return result == Result::Ok;
}

// Pixel formats. Four-byte formats are stored B, G, R, A in memory (a 0xAARRGGBB word).
enum class Format
{
    Unknown,
    A8R8G8B8,
    X8R8G8B8,
    A8,
    L8,
    D16
};
const char* toString(Format format);
int bytesPerPixel(Format format);

enum class Pool
{
    Default,  // device memory; lost with the device; lockable only with Usage::Dynamic
    Managed,  // device memory with a system copy; survives resets; always lockable
    SystemMem // system memory; lockable; source and destination of copies
};
const char* toString(Pool pool);

namespace Usage
{
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Dynamic = 1;
constexpr std::uint32_t RenderTarget = 2;
} // namespace Usage

namespace Lock
{
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Discard = 1;
constexpr std::uint32_t DoNotWait = 2;
constexpr std::uint32_t ReadOnly = 4;
} // namespace Lock

namespace ClearFlag
{
constexpr std::uint32_t Target = 1;
constexpr std::uint32_t ZBuffer = 2;
constexpr std::uint32_t Stencil = 4;
} // namespace ClearFlag

// Flexible vertex format bits; fields appear in memory in this order: position, diffuse, tex coords.
namespace Fvf
{
constexpr std::uint32_t Xyz = 1;     // three floats
constexpr std::uint32_t Diffuse = 2; // one 0xAARRGGBB word
constexpr std::uint32_t Tex1 = 4;    // two floats
} // namespace Fvf
int fvfStride(std::uint32_t fvf);

enum class PrimitiveType
{
    PointList = 1,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    TriangleFan
};
const char* toString(PrimitiveType type);
// Number of vertices that primitiveCount primitives of a type use.
int vertexCount(PrimitiveType type, int primitiveCount);

enum class RenderState
{
    Lighting,
    CullMode,
    AlphaBlendEnable,
    BlendOp,
    SrcBlend,
    DestBlend,
    SeparateAlphaBlendEnable,
    BlendOpAlpha,
    SrcBlendAlpha,
    DestBlendAlpha,
    TextureFactor,
    ZEnable,
    ZWriteEnable,
    AlphaTestEnable,
    AlphaRef,
    AlphaFunc,
    Count
};
const char* toString(RenderState state);

enum class Cull : std::uint32_t
{
    None = 1,
    Clockwise,
    CounterClockwise
};

enum class Blend : std::uint32_t
{
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor
};

enum class BlendOp : std::uint32_t
{
    Add = 1,
    Subtract,   // source - destination
    RevSubtract // destination - source
};

enum class Compare : std::uint32_t
{
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};

enum class StageState
{
    ColorOp,
    ColorArg1,
    ColorArg2,
    ColorArg0,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TextureTransformFlags,
    Count
};
const char* toString(StageState state);

enum class TextureOp : std::uint32_t
{
    Disable = 1,
    SelectArg1,
    SelectArg2,
    Modulate,
    Lerp // arg0 * arg1 + (1 - arg0) * arg2
};

enum class TextureArg : std::uint32_t
{
    Diffuse = 0,
    Current,
    Texture,
    TFactor
};

enum class TextureTransform : std::uint32_t
{
    Disable = 0,
    Count2 = 2 // the first two texture coordinates go through the texture matrix
};

enum class SamplerState
{
    MinFilter,
    MagFilter,
    AddressU,
    AddressV,
    Count
};
const char* toString(SamplerState state);

enum class Filter : std::uint32_t
{
    None = 0,
    Point,
    Linear
};

enum class Address : std::uint32_t
{
    Wrap = 1,
    Clamp = 3
};

enum class TransformType
{
    World,
    View,
    Projection,
    Texture0,
    Count
};
const char* toString(TransformType type);

// A 4x4 matrix of row vectors (a point p maps to p * m); translation is in m[12], m[13], m[14].
struct Matrix
{
    float m[16];
    static Matrix identity();
    bool operator==(const Matrix& other) const;
};

struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Point
{
    int x = 0, y = 0;
};

struct Viewport
{
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    bool operator==(const Viewport& other) const;
};

struct LockedRect
{
    int pitch = 0; // bytes from one row to the next
    std::uint8_t* bits = nullptr;
};

struct SurfaceDesc
{
    Format format = Format::Unknown;
    Pool pool = Pool::Default;
    std::uint32_t usage = Usage::None;
    int width = 0, height = 0;
};

namespace TextureCaps
{
constexpr std::uint32_t Pow2 = 1;               // sides must be powers of two ...
constexpr std::uint32_t NonPow2Conditional = 2; // ... unless this is set too (then with restrictions)
} // namespace TextureCaps

struct Caps
{
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    std::uint32_t textureCaps = 0;
};

struct DisplayMode
{
    int width = 0, height = 0, refreshRate = 0;
    Format format = Format::X8R8G8B8;
};

enum class VertexProcessing
{
    Hardware,
    Software
};

struct PresentParameters
{
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    Format backBufferFormat = Format::X8R8G8B8;
    void* deviceWindow = nullptr; // the SDL window the device draws into
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    int presentationInterval = 1; // 0: do not wait for the display's refresh
};

// Packs colour bytes as the device's 32-bit colour word.
constexpr std::uint32_t makeColor(int a, int r, int g, int b)
{
    return (std::uint32_t(a & 255) << 24) | (std::uint32_t(r & 255) << 16) | (std::uint32_t(g & 255) << 8) |
           std::uint32_t(b & 255);
}

} // namespace host::gfx
