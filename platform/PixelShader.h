// lumen::PixelShader: the interface of a programmable pixel stage, filled from compiled shader bytes.
#pragma once

#include "base/hstring.h"

namespace lumen
{

class PixelShader
{
public:
    PixelShader() = default;
    PixelShader(const PixelShader&) = delete;
    PixelShader& operator=(const PixelShader&) = delete;
    virtual ~PixelShader() = default;

    virtual bool loadFile(const stratum::String& filename) = 0;
    virtual bool loadResource(const stratum::String& filename) = 0;
    // Constants are 16-byte records, one per register, counted from register 0.
    virtual void setConstantsB(const int* quads, unsigned int count) = 0;
    virtual void setConstantsI(const int* quads, unsigned int count) = 0;
    virtual void setConstantsF(const float* quads, unsigned int count) = 0;
};

} // namespace lumen
