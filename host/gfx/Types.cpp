// Text forms and helpers of the graphics device's values.
#include "host/gfx/Types.h"

#include <cstring>

namespace host::gfx
{

namespace
{
// Gives the device's values their names, sizes and comparisons. Each toString overload passes its
// own table to lookup, which uses the enumerator's number as the index and answers "?" for a
// number past the end, as for the Count members. A table must therefore keep the order of its
// enumeration in Types.h, and a new enumerator needs its name at the same place. The returned
// texts are static, so callers never free them.
template <typename E, std::size_t N> const char* lookup(const char* const (&names)[N], E value)
{
    auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : "?";
}
} // namespace

const char* toString(Result result)
{
    static const char* const names[] = {
        "Ok",          "DeviceLost",          "DeviceNotReset", "WasStillDrawing", "OutOfVideoMemory",
        "InvalidCall", "DriverInternalError", "DeviceRemoved",  "NotAvailable",    "Fail"};
    return lookup(names, result);
}

const char* toString(Format format)
{
    static const char* const names[] = {"Unknown", "A8R8G8B8", "X8R8G8B8", "A8", "L8", "D16"};
    return lookup(names, format);
}

// Unknown gives 0, so callers that multiply by the result get an empty size. With no default
// label, a compiler that checks enum switches can point out a format not handled here.
int bytesPerPixel(Format format)
{
    switch (format)
    {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return 4;
    case Format::A8:
    case Format::L8:
        return 1;
    case Format::D16:
        return 2;
    case Format::Unknown:
        break;
    }
    return 0;
}

const char* toString(Pool pool)
{
    static const char* const names[] = {"Default", "Managed", "SystemMem"};
    return lookup(names, pool);
}

// Adds the sizes of the fields present: Xyz with Diffuse and Tex1 gives 12 + 4 + 8 = 24 bytes.
// Other bits add nothing.
int fvfStride(std::uint32_t fvf)
{
    int stride = 0;
    if (fvf & Fvf::Xyz)
        stride += 12;
    if (fvf & Fvf::Diffuse)
        stride += 4;
    if (fvf & Fvf::Tex1)
        stride += 8;
    return stride;
}

const char* toString(PrimitiveType type)
{
    // PrimitiveType starts at 1, so slot 0 is filled to keep the rest in step: TriangleList is 4
    // and finds names[4].
    static const char* const names[] = {
        "?", "PointList", "LineList", "LineStrip", "TriangleList", "TriangleStrip", "TriangleFan"};
    return lookup(names, type);
}

int vertexCount(PrimitiveType type, int primitiveCount)
{
    // Without this, a strip of no primitives would still claim its starting vertices.
    if (primitiveCount <= 0)
        return 0;
    switch (type)
    {
    case PrimitiveType::PointList:
        return primitiveCount;
    case PrimitiveType::LineList:
        return primitiveCount * 2;
    case PrimitiveType::LineStrip:
        return primitiveCount + 1;
    case PrimitiveType::TriangleList:
        return primitiveCount * 3;
    // After the first triangle each further one adds a single vertex: 3 triangles need 5 vertices,
    // against 9 in a list.
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitiveCount + 2;
    }
    return 0;
}

const char* toString(RenderState state)
{
    static const char* const names[] = {"Lighting",
                                        "CullMode",
                                        "AlphaBlendEnable",
                                        "BlendOp",
                                        "SrcBlend",
                                        "DestBlend",
                                        "SeparateAlphaBlendEnable",
                                        "BlendOpAlpha",
                                        "SrcBlendAlpha",
                                        "DestBlendAlpha",
                                        "TextureFactor",
                                        "ZEnable",
                                        "ZWriteEnable",
                                        "AlphaTestEnable",
                                        "AlphaRef",
                                        "AlphaFunc"};
    return lookup(names, state);
}

const char* toString(StageState state)
{
    static const char* const names[] = {"ColorOp", "ColorArg1", "ColorArg2", "ColorArg0",
                                        "AlphaOp", "AlphaArg1", "AlphaArg2", "TextureTransformFlags"};
    return lookup(names, state);
}

const char* toString(SamplerState state)
{
    static const char* const names[] = {"MinFilter", "MagFilter", "AddressU", "AddressV"};
    return lookup(names, state);
}

const char* toString(TransformType type)
{
    static const char* const names[] = {"World", "View", "Projection", "Texture0"};
    return lookup(names, type);
}

Matrix Matrix::identity()
{
    Matrix result{};
    // The diagonal of a 4x4 matrix sits at row * 4 + row; the braces above have zeroed the rest.
    result.m[0] = result.m[5] = result.m[10] = result.m[15] = 1.0f;
    return result;
}

bool Matrix::operator==(const Matrix& other) const
{
    // Compares bits, not numbers: 0.0f and -0.0f count as different, and a NaN equals the same
    // NaN.
    return std::memcmp(m, other.m, sizeof(m)) == 0;
}

bool Viewport::operator==(const Viewport& other) const
{
    // Here the depths are compared as numbers, so 0.0f equals -0.0f and a viewport holding a NaN
    // never equals itself.
    return x == other.x && y == other.y && width == other.width && height == other.height && minZ == other.minZ &&
           maxZ == other.maxZ;
}

} // namespace host::gfx
