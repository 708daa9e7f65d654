// The 22 converters from 4:2:0, 4:2:2 and 4:4:4 planes to the output layouts: libyuv for the RGB family, loops for
// grey and YUV.
#include "video/OgvOutputMode.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <cstring>

namespace
{

using Converter = void (*)(const OgvConversionParams& p);
using YuvFunction = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int, int);

// One row per output mode: bytes per pixel, the offsets of the alpha and pad bytes inside a pixel
// (-1 for none) and the converter. alphaOffset also decides whether alphaPass runs after the
// converter. padOffset marks a byte the grey and YUV loops leave unwritten; the RGB modes with an
// X have -1, as libyuv fills their fourth byte.
struct ModeInfo
{
    int bytes;
    int alphaOffset;
    int padOffset;
    Converter convert;
};

// libyuv has no 4:4:4 converters to these two word orders: the ARGB one, then the bytes shuffled in place.
int I444ToBGRA(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
               uint8_t* out, int outStride, int width, int height)
{
    // libyuv returns 0 on success, so the shuffle runs only on a finished picture and a failure
    // code is passed on.
    int result = libyuv::I444ToARGB(y, yStride, u, uStride, v, vStride, out, outStride, width, height);
    return result != 0 ? result : libyuv::ARGBToBGRA(out, outStride, out, outStride, width, height);
}

int I444ToRGBA(const uint8_t* y, int yStride, const uint8_t* u, int uStride, const uint8_t* v, int vStride,
               uint8_t* out, int outStride, int width, int height)
{
    int result = libyuv::I444ToARGB(y, yStride, u, uStride, v, vStride, out, outStride, width, height);
    return result != 0 ? result : libyuv::ARGBToRGBA(out, outStride, out, outStride, width, height);
}

// One libyuv function per chroma layout: 4:2:0, 4:2:2 and 4:4:4.
template <YuvFunction f420, YuvFunction f422, YuvFunction f444, int bytes>
void convertYuvToRgb(const OgvConversionParams& p)
{
    // No horizontal shift means 4:4:4, whatever the vertical one is; shifts of 1 and 0 pick 4:2:2,
    // and 1 and 1 pick 4:2:0.
    YuvFunction function = p.chromaShiftX == 0 ? f444 : p.chromaShiftY == 0 ? f422 : f420;
    // Output rows are packed without gaps: 640 pixels of 4 bytes give a stride of 2560.
    function(p.y, p.yStride, p.cb, p.cbStride, p.cr, p.crStride, p.output, p.outputWidth * bytes, p.outputWidth,
             p.outputHeight);
}

void convertCopy(const OgvConversionParams& p)
{
    for (int row = 0; row < p.outputHeight; ++row)
    {
        // Copied row by row because yStride may be larger than the output width, while the output
        // has no gaps.
        std::memcpy(p.output + static_cast<size_t>(row) * p.outputWidth, p.y + static_cast<size_t>(row) * p.yStride,
                    p.outputWidth);
    }
}

template <int bytes, int offset> void convertGrey(const OgvConversionParams& p)
{
    for (int row = 0; row < p.outputHeight; ++row)
    {
        const unsigned char* source = p.y + static_cast<size_t>(row) * p.yStride;
        // An offset of 1 skips a leading alpha or pad byte, so the three greys land in bytes 1 to
        // 3 of the pixel.
        unsigned char* out = p.output + static_cast<size_t>(row) * p.outputWidth * bytes + offset;
        for (int x = 0; x < p.outputWidth; ++x, out += bytes)
        {
            // The luma is copied as it is, without stretching its range.
            out[0] = out[1] = out[2] = source[x];
        }
    }
}

// Pixels share a chroma sample by the layout's shifts (pairs of rows and columns for 4:2:0); odd sizes (never
// coded by Theora) still fill every pixel.
template <int bytes, int offset> void convertYuv(const OgvConversionParams& p)
{
    for (int row = 0; row < p.outputHeight; ++row)
    {
        const unsigned char* ySource = p.y + static_cast<size_t>(row) * p.yStride;
        // With a vertical shift of 1, rows 6 and 7 both read chroma row 3.
        const unsigned char* cbSource = p.cb + static_cast<size_t>(row >> p.chromaShiftY) * p.cbStride;
        const unsigned char* crSource = p.cr + static_cast<size_t>(row >> p.chromaShiftY) * p.crStride;
        unsigned char* out = p.output + static_cast<size_t>(row) * p.outputWidth * bytes + offset;
        for (int x = 0; x < p.outputWidth; ++x, out += bytes)
        {
            out[0] = ySource[x];
            out[1] = cbSource[x >> p.chromaShiftX];
            out[2] = crSource[x >> p.chromaShiftX];
        }
    }
}

// Video-range luma 16 ... 235 stretched to 0 ... 255.
struct AlphaTable
{
    unsigned char values[256];
    AlphaTable()
    {
        for (int a = 0; a < 256; ++a)
        {
            // Luma 126 gives 110 * 255 / 219 = 128, rounded down. The two limits keep the result
            // inside a byte: 250 would otherwise give 272.
            values[a] = a <= 16 ? 0 : a >= 235 ? 255 : static_cast<unsigned char>((a - 16) * 255 / 219);
        }
    }
};

// Fills the alpha byte of each pixel from a mask stored in the luma plane, directly to the right
// of the picture. For alpha modes each luma row must therefore hold at least twice outputWidth
// samples: at width 320, pixel 10 takes its alpha from sample 330.
void alphaPass(const OgvConversionParams& p, int bytes, int offset)
{
    // Built on the first call and shared by later ones; C++ makes this initialisation happen once
    // even with several threads.
    static const AlphaTable table;
    for (int row = 0; row < p.outputHeight; ++row)
    {
        const unsigned char* mask = p.y + static_cast<size_t>(row) * p.yStride + p.outputWidth;
        unsigned char* out = p.output + static_cast<size_t>(row) * p.outputWidth * bytes + offset;
        for (int x = 0; x < p.outputWidth; ++x, out += bytes)
        {
            *out = table.values[mask[x]];
        }
    }
}

using libyuv::I420ToABGR;
using libyuv::I420ToARGB;
using libyuv::I420ToBGRA;
using libyuv::I420ToRAW;
using libyuv::I420ToRGB24;
using libyuv::I420ToRGBA;
using libyuv::I422ToABGR;
using libyuv::I422ToARGB;
using libyuv::I422ToBGRA;
using libyuv::I422ToRAW;
using libyuv::I422ToRGB24;
using libyuv::I422ToRGBA;
using libyuv::I444ToABGR;
using libyuv::I444ToARGB;
using libyuv::I444ToRAW;
using libyuv::I444ToRGB24;

// Indexed by the output mode, so the rows must keep the order of the mode constants. libyuv names
// its 32-bit formats from the highest byte of a little-endian word, so the bytes lie in memory in
// reverse: its ABGR is R, G, B, A and serves TH_RGBA. Likewise its RGB24 is stored as B, G, R and
// its RAW as R, G, B.
const ModeInfo modes[OGV_OUTPUT_MODE_COUNT] = {
    {0, -1, -1, nullptr},                                                       // TH_UNDEFINED
    {3, -1, -1, convertYuvToRgb<I420ToRAW, I422ToRAW, I444ToRAW, 3>},           // TH_RGB
    {4, 3, -1, convertYuvToRgb<I420ToABGR, I422ToABGR, I444ToABGR, 4>},         // TH_RGBA
    {4, -1, -1, convertYuvToRgb<I420ToABGR, I422ToABGR, I444ToABGR, 4>},        // TH_RGBX
    {4, 0, -1, convertYuvToRgb<I420ToBGRA, I422ToBGRA, I444ToBGRA, 4>},         // TH_ARGB
    {4, -1, -1, convertYuvToRgb<I420ToBGRA, I422ToBGRA, I444ToBGRA, 4>},        // TH_XRGB
    {3, -1, -1, convertYuvToRgb<I420ToRGB24, I422ToRGB24, I444ToRGB24, 3>},     // TH_BGR
    {4, 3, -1, convertYuvToRgb<I420ToARGB, I422ToARGB, I444ToARGB, 4>},         // TH_BGRA
    {4, -1, -1, convertYuvToRgb<I420ToARGB, I422ToARGB, I444ToARGB, 4>},        // TH_BGRX
    {4, 0, -1, convertYuvToRgb<I420ToRGBA, I422ToRGBA, I444ToRGBA, 4>},         // TH_ABGR
    {4, -1, -1, convertYuvToRgb<I420ToRGBA, I422ToRGBA, I444ToRGBA, 4>},        // TH_XBGR
    {1, -1, -1, convertCopy},                                                   // TH_GREY
    {3, -1, -1, convertGrey<3, 0>},                                             // TH_GREY3
    {4, 3, -1, convertGrey<4, 0>},                                              // TH_GREY3A
    {4, -1, 3, convertGrey<4, 0>},                                              // TH_GREY3X
    {4, 0, -1, convertGrey<4, 1>},                                              // TH_AGREY3
    {4, -1, 0, convertGrey<4, 1>},                                              // TH_XGREY3
    {3, -1, -1, convertYuv<3, 0>},                                              // TH_YUV
    {4, 3, -1, convertYuv<4, 0>},                                               // TH_YUVA
    {4, -1, 3, convertYuv<4, 0>},                                               // TH_YUVX
    {4, 0, -1, convertYuv<4, 1>},                                               // TH_AYUV
    {4, -1, 0, convertYuv<4, 1>},                                               // TH_XYUV
};

// Mode 0 and numbers outside the table give null, so the row with the null converter is never
// handed out. The public functions below turn null into their own answer: 0 bytes, offset -1 or no
// conversion.
const ModeInfo* find(int outputMode)
{
    return outputMode > 0 && outputMode < OGV_OUTPUT_MODE_COUNT ? &modes[outputMode] : nullptr;
}

} // namespace

int ogvBytesPerPixel(int outputMode)
{
    const ModeInfo* info = find(outputMode);
    return info != nullptr ? info->bytes : 0;
}

bool ogvHasAlpha(int outputMode)
{
    // Offset 0 is a real alpha position, as in TH_ARGB, so the test is against -1 and not 0.
    return ogvAlphaOffset(outputMode) >= 0;
}

int ogvAlphaOffset(int outputMode)
{
    const ModeInfo* info = find(outputMode);
    return info != nullptr ? info->alphaOffset : -1;
}

// Gives 3 for TH_GREY3X but -1 for TH_RGBX, whose fourth byte the converter writes itself.
int ogvPadOffset(int outputMode)
{
    const ModeInfo* info = find(outputMode);
    return info != nullptr ? info->padOffset : -1;
}

void ogvConvertFrame(int outputMode, const OgvConversionParams& params)
{
    const ModeInfo* info = find(outputMode);
    if (info == nullptr)
    {
        return;
    }
    // The converter has to run first: for the RGB modes libyuv writes the alpha byte as opaque,
    // which would wipe out the mask values.
    info->convert(params);
    if (info->alphaOffset >= 0)
    {
        alphaPass(params, info->bytes, info->alphaOffset);
    }
}
