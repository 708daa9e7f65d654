// vox::Category: a named group of sounds with its own gain and loading modes.
#pragma once

#include "base/hstring.h"

namespace vox
{
class Category
{
public:
    Category(const stratum::String& name, int bufferMode, int sourceMode);

    const stratum::String& getName() const { return name; }
    float getGain() const { return gain; }
    // Stored unclamped; every player's volume is reapplied at once.
    void setGain(float value);
    int getBufferMode() const { return bufferMode; }
    int getSourceMode() const { return sourceMode; }

protected:
    stratum::String name;
    float gain = 1.0f;
    int bufferMode;
    int sourceMode;
};
} // namespace vox
