// How the properties of objects read back as text.
#pragma once

#include "base/hstring.h"

namespace lumenui
{

// "1" or "0".
inline stratum::String boolText(bool value)
{
    return value ? "1" : "0";
}

// printf's "%f".
inline stratum::String floatText(float value)
{
    return stratum::format("%f", value);
}

} // namespace lumenui
