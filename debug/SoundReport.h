// SoundReport: one frame of the audio tab: the sounds whose data is loaded with their memory and idle time, then
// the streamed sounds that are playing, and the memory total.
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"

class SoundReport
{
public:
    // Reads the global audio manager's sounds and players as they are now; empty without a manager.
    static SoundReport collect();

    // The statistics column's text.
    stratum::String formatStats() const;

    harray<stratum::String> rows;
    // Megabytes over every row.
    float total = 0.0f;
};
