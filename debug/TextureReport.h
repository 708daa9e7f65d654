// TextureReport: one frame of the texture tab: the textures in memory grouped by the owner that holds them and
// sorted by size, the dataset textures waiting for the background loader, and the memory totals.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "platform/Color.h"

class TextureReport
{
public:
    // The fixed budget the RAM figure is coloured against, in bytes (128 MB).
    static constexpr float RAM_BUDGET = 134217728.0f;

    // Walks the UI datasets, the text renderer's fonts and the render system's texture list as they are now.
    static TextureReport collect();
    // Green up to two thirds of the budget, through yellow to red at the budget, then red and yellow taking
    // turns every 10 calls; blinkCounter counts the calls over the budget.
    static lumen::Color ramColor(float ramUsage, int& blinkCounter);

    // The statistics column's text.
    stratum::String formatStats(int& blinkCounter) const;

    // Largest first, each with its size in MB.
    harray<stratum::String> rows;
    // Dataset textures queued for background loading.
    harray<stratum::String> queued;
    // Bytes: every listed texture, and the part of it on the device.
    float ramUsage = 0.0f;
    float vram = 0.0f;
};
