// The pixel layouts a clip can store its frames in, and the planes a frame is converted from.
#pragma once

// Byte order in memory per pixel; "X" bytes and the grey/YUV pads keep the 0xFF the buffers start with.
enum TheoraOutputMode
{
    TH_UNDEFINED = 0,
    TH_RGB = 1,
    TH_RGBA = 2,
    TH_RGBX = 3,
    TH_ARGB = 4,
    TH_XRGB = 5,
    TH_BGR = 6,
    TH_BGRA = 7,
    TH_BGRX = 8,
    TH_ABGR = 9,
    TH_XBGR = 10,
    TH_GREY = 11,
    TH_GREY3 = 12,
    TH_GREY3A = 13,
    TH_GREY3X = 14,
    TH_AGREY3 = 15,
    TH_XGREY3 = 16,
    TH_YUV = 17,
    TH_YUVA = 18,
    TH_YUVX = 19,
    TH_AYUV = 20,
    TH_XYUV = 21,
};

constexpr int OGV_OUTPUT_MODE_COUNT = 22;

// A decoded picture and where its converted rows go (packed, outputWidth × bytes per pixel each). The chroma
// planes are subsampled by 2 to the power of the shifts: 1 and 1 for 4:2:0, 1 and 0 for 4:2:2, 0 and 0 for 4:4:4.
struct OgvConversionParams
{
    const unsigned char* y = nullptr;
    const unsigned char* cb = nullptr;
    const unsigned char* cr = nullptr;
    int yStride = 0;
    int cbStride = 0;
    int crStride = 0;
    int chromaShiftX = 1;
    int chromaShiftY = 1;
    unsigned char* output = nullptr;
    int outputWidth = 0;
    int outputHeight = 0;
};

// 0 for TH_UNDEFINED and for codes outside the table.
int ogvBytesPerPixel(int outputMode);
// The layouts with an alpha byte, filled from the mask picture in the right half of the coded frame.
bool ogvHasAlpha(int outputMode);
// The byte of each pixel that holds alpha (0 or 3), -1 for layouts without one.
int ogvAlphaOffset(int outputMode);
// The byte of each pixel the conversion never writes and that must hold 0xFF (0 or 3), -1 for layouts without one.
int ogvPadOffset(int outputMode);

// Converts the picture into params.output in the layout of outputMode, then runs the alpha pass for the alpha
// layouts (the mask's luma is read from columns outputWidth ... 2 × outputWidth − 1). Unknown modes do nothing.
void ogvConvertFrame(int outputMode, const OgvConversionParams& params);
