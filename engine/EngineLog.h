// The tag of the engine's log lines.
#pragma once

namespace tarn
{

inline constexpr const char* LOG_TAG = "tarn";

} // namespace tarn
