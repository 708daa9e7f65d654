// The body of the picture harnesses: decode by name from memory and touch every pixel decoded.
#pragma once

#include "fuzz/FuzzSupport.h"
#include "platform/Image.h"

#include <memory>

namespace tarn::fuzz
{

// Kept so the pixel reads are not optimised away.
inline volatile unsigned pixelSink = 0;

inline int decodeImage(const std::uint8_t* data, std::size_t size, const char* name)
{
    quietLog();
    std::unique_ptr<lumen::Image> image(lumen::Image::createFromMemory(data, size, name));
    if (image != nullptr)
    {
        // Every pixel the decoder claims is read once: a short buffer shows up here.
        const std::size_t bytes =
            static_cast<std::size_t>(image->width) * image->height * lumen::Image::getFormatBpp(image->format);
        unsigned sum = 0;
        for (std::size_t i = 0; i < bytes; ++i)
        {
            sum += image->data[i];
        }
        pixelSink = sum;
    }
    return 0;
}

} // namespace tarn::fuzz
