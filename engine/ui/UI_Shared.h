// What the UI_*.cpp parts of UI share; not for use outside engine/ui.
#pragma once

#include "base/hstring.h"
#include "engine/lua/LuaLiteral.h"

namespace tarn
{
namespace uishared
{

const char* const LOG_TAG = "tarn";

inline stratum::String quoted(const stratum::String& text)
{
    return LuaInterface::toStringLiteral(text);
}

} // namespace uishared
} // namespace tarn
