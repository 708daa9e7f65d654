// Compares a drawn picture with a reference picture of the same size, channel by channel within a tolerance,
// reporting the first few differing pixels as test failures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Image.h"

namespace tarn::test
{

// The number of pixels whose red, green or blue differs by more than tolerance; both pictures are RGBA.
inline int countDifferingPixels(const lumen::Image& drawn, const lumen::Image& reference, int tolerance)
{
    int differing = 0;
    for (int y = 0; y < reference.height; ++y)
    {
        for (int x = 0; x < reference.width; ++x)
        {
            const unsigned char* got = drawn.data + (y * reference.width + x) * 4;
            const unsigned char* wanted = reference.data + (y * reference.width + x) * 4;
            for (int channel = 0; channel < 3; ++channel)
            {
                if (std::abs(got[channel] - wanted[channel]) > tolerance)
                {
                    if (++differing <= 5)
                    {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << channel << ": drawn "
                                      << (int)got[channel] << ", reference " << (int)wanted[channel];
                    }
                    break;
                }
            }
        }
    }
    return differing;
}

} // namespace tarn::test
