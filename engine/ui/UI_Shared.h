// What the UI_*.cpp parts of UI share; not for use outside engine/ui.
#pragma once

#include "base/hstring.h"
#include "engine/EngineLog.h"
#include "engine/lua/LuaLiteral.h"

namespace tarn
{
namespace uishared
{

using tarn::LOG_TAG;

inline stratum::String quoted(const stratum::String& text)
{
    return LuaInterface::toStringLiteral(text);
}

} // namespace uishared
} // namespace tarn
